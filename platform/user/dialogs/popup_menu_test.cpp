// The popup menu a display shows, painted headless and read back from the screen.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "testing/core/fixture.h"
#include "user/dialogs/popup_menu.h"
#include "winapi.h"

namespace {

class PopupMenuTest : public plat::testing::TempRoot {};

struct Seen {
  int ink = 0;     // menu-text pixels on the first line
  bool found = false;
};
Seen g_seen;

void CALLBACK read_menu(HWND owner, UINT, UINT_PTR id, DWORD) {
  KillTimer(owner, id);
  if (HWND pop = FindWindow("PlatPopupMenu", nullptr)) {
    g_seen.found = true;
    RECT r;
    GetWindowRect(pop, &r);
    HDC dc = GetDC(nullptr);
    const COLORREF ink = GetSysColor(COLOR_MENUTEXT);
    for (LONG y = r.top + 3; y < r.top + 3 + 18; ++y)
      for (LONG x = r.left + 3; x < r.right - 3; ++x) g_seen.ink += GetPixel(dc, x, y) == ink;  // inside the edge
    ReleaseDC(nullptr, dc);
  }
  PostMessage(owner, WM_KEYDOWN, VK_ESCAPE, 0);
}

// The pixels of a text drawn whole in the menu's font.
int ink_of(const char* text, bool bold) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateCompatibleBitmap(GetDC(nullptr), 300, 30);
  HGDIOBJ ob = SelectObject(dc, bmp);
  RECT all{0, 0, 300, 30};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HFONT f = CreateFont(-11, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
  HGDIOBJ of = SelectObject(dc, f);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  TextOut(dc, 5, 5, text, static_cast<int>(std::strlen(text)));
  int n = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 300; ++x) n += GetPixel(dc, x, y) == RGB(0, 0, 0);
  SelectObject(dc, of);
  DeleteObject(f);
  SelectObject(dc, ob);
  DeleteObject(bmp);
  DeleteDC(dc);
  return n;
}

TEST_F(PopupMenuTest, ItemsDrawWholeInTheFontTheyAreMeasuredWith) {
  HWND owner = CreateWindowEx(0, "#32770", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                              nullptr, nullptr);
  ASSERT_TRUE(owner);
  for (bool bold : {false, true}) {
    HMENU m = CreatePopupMenu();
    AppendMenu(m, MF_STRING, 7, "Properties for Kwenlo");
    AppendMenu(m, MF_STRING, 8, "About Kwenlo");
    if (bold) SetMenuDefaultItem(m, 7, FALSE);
    g_seen = {};
    SetTimer(owner, 1, 10, read_menu);
    EXPECT_EQ(plat::user::track_menu_on_display(m, 0, 100, 100, owner), 0u);
    ASSERT_TRUE(g_seen.found);
    EXPECT_EQ(g_seen.ink, ink_of("Properties for Kwenlo", bold)) << (bold ? "bold" : "normal");
    DestroyMenu(m);
  }
  DestroyWindow(owner);
}

}  // namespace
