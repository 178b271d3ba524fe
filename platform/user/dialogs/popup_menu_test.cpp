// The popup menu a display shows, painted headless and read back from the screen.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "backend/backend.h"
#include "testing/core/fixture.h"
#include "user/host.h"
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

// The pixels of the second line of the menu showing, inside its edge.
struct Line {
  int width = 0, height = 0;
  std::vector<COLORREF> px;
  COLORREF at(int x, int y) const {
    return x < 0 || y < 0 || x >= width || y >= height ? CLR_INVALID : px[static_cast<std::size_t>(y * width + x)];
  }
};
Line g_line;

void CALLBACK read_second_line(HWND owner, UINT, UINT_PTR id, DWORD) {
  KillTimer(owner, id);
  if (HWND pop = FindWindow("PlatPopupMenu", nullptr)) {
    g_seen.found = true;
    RECT r;
    GetWindowRect(pop, &r);
    HDC dc = GetDC(nullptr);
    g_line.width = r.right - r.left - 6;
    g_line.height = 18;
    g_line.px.clear();
    for (int y = 0; y < g_line.height; ++y)
      for (int x = 0; x < g_line.width; ++x) g_line.px.push_back(GetPixel(dc, r.left + 3 + x, r.top + 3 + 18 + y));
    ReleaseDC(nullptr, dc);
  }
  PostMessage(owner, WM_KEYDOWN, VK_ESCAPE, 0);
}

// A greyed item looks as greyed dialog text does: the text in the shadow colour over a
// light copy of it one pixel down and right.
TEST_F(PopupMenuTest, AGreyedItemIsEtched) {
  HWND owner = CreateWindowEx(0, "#32770", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                              nullptr, nullptr);
  ASSERT_TRUE(owner);
  HMENU m = CreatePopupMenu();
  AppendMenu(m, MF_STRING, 7, "Properties for Kwenlo");
  AppendMenu(m, MF_STRING | MF_GRAYED, 8, "Screen Saver");
  g_seen = {};
  g_line = {};
  SetTimer(owner, 1, 10, read_second_line);
  EXPECT_EQ(plat::user::track_menu_on_display(m, 0, 100, 100, owner), 0u);
  ASSERT_TRUE(g_seen.found);
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), light = GetSysColor(COLOR_BTNHIGHLIGHT);
  int dark = 0, lit = 0, bare = 0, text = 0;
  for (int y = 0; y < g_line.height; ++y)
    for (int x = 0; x < g_line.width; ++x) {
      const COLORREF c = g_line.at(x, y);
      dark += c == shadow;
      text += c == GetSysColor(COLOR_MENUTEXT);
      if (c == shadow && g_line.at(x + 1, y + 1) != shadow && g_line.at(x + 1, y + 1) != light) ++bare;
      if (c == light) {
        ++lit;
        bare += g_line.at(x - 1, y - 1) != shadow;
      }
    }
  EXPECT_EQ(dark, ink_of("Screen Saver", false)) << "the text, whole, in the shadow colour";
  EXPECT_GT(lit, 0) << "the light copy";
  EXPECT_EQ(bare, 0) << "pixels of either copy without the other one down and right";
  EXPECT_EQ(text, 0);
  DestroyMenu(m);
  DestroyWindow(owner);
}

// The point the program gives stays at one of the menu's corners: a side that does not
// fit goes to the point's other side; what fits nowhere is kept on the screen.
TEST_F(PopupMenuTest, TheMenuOpensBesideItsPointAndStaysOnTheScreen) {
  struct Case {
    UINT flags;
    int x, y, width;
    RECT want;
  } cases[] = {
      {0, 10, 10, 100, {10, 10, 110, 70}},
      {0, 600, 440, 100, {500, 380, 600, 440}},    // the bottom right corner: up and left
      {0, 600, 10, 100, {500, 10, 600, 70}},
      {0, 30, 470, 100, {30, 410, 130, 470}},
      {TPM_RIGHTALIGN, 50, 10, 100, {50, 10, 150, 70}},  // no room on the left: to the right
      {TPM_RIGHTALIGN, 300, 10, 100, {200, 10, 300, 70}},
      {TPM_BOTTOMALIGN, 10, 30, 100, {10, 30, 110, 90}},
      {TPM_CENTERALIGN, 20, 100, 100, {0, 100, 100, 160}},
      {0, 600, 440, 700, {0, 380, 700, 440}},      // wider than the screen: at its left edge
  };
  for (const Case& c : cases) {
    const RECT r = plat::user::menu_place(c.width, 60, c.flags, c.x, c.y, 640, 480);
    EXPECT_EQ(r.left, c.want.left) << c.flags << " at " << c.x << "," << c.y;
    EXPECT_EQ(r.top, c.want.top) << c.flags << " at " << c.x << "," << c.y;
    EXPECT_EQ(r.right, c.want.right) << c.flags << " at " << c.x << "," << c.y;
    EXPECT_EQ(r.bottom, c.want.bottom) << c.flags << " at " << c.x << "," << c.y;
  }
}

plat::backend::InputEvent g_end;  // what ends the menu in the case at hand
bool g_rescued = false;           // it did not, and a posted Escape did

void CALLBACK rescue_menu(HWND owner, UINT, UINT_PTR id, DWORD) {
  KillTimer(owner, id);
  g_rescued = true;
  PostMessage(owner, WM_KEYDOWN, VK_ESCAPE, 0);
}

void CALLBACK end_menu(HWND owner, UINT, UINT_PTR id, DWORD) {
  KillTimer(owner, id);
  g_seen.found = FindWindow("PlatPopupMenu", nullptr) != nullptr;
  plat::user::inject(g_end);
  if (g_end.kind == plat::backend::InputEvent::ButtonDown) {
    plat::backend::InputEvent up = g_end;
    up.kind = plat::backend::InputEvent::ButtonUp;
    plat::user::inject(up);
  }
}

// Escape, a click outside the menu and the program losing the focus each end the menu
// with no choice and take it off the screen, in every run of the layer in a process.
TEST_F(PopupMenuTest, EscapeAClickElsewhereOrLosingTheFocusEndsTheMenu) {
  using K = plat::backend::InputEvent;
  struct Case {
    const char* what;
    K::Kind kind;
    int vk, x, y;
  } cases[] = {
      {"Escape", K::KeyDown, VK_ESCAPE, 0, 0},
      {"a click elsewhere", K::ButtonDown, 0, 20, 20},
      {"the focus lost", K::FocusLost, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plat::reset_all();  // a new run: the layer forgets its classes
    HWND owner = CreateWindowEx(0, "#32770", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                                nullptr, nullptr);
    ASSERT_TRUE(owner);
    SetForegroundWindow(owner);
    HMENU m = CreatePopupMenu();
    AppendMenu(m, MF_STRING, 7, "Properties");
    g_seen = {};
    g_end = K{};
    g_end.kind = c.kind;
    g_end.vk = c.vk;
    g_end.x = c.x;
    g_end.y = c.y;
    g_rescued = false;
    SetTimer(owner, 1, 10, end_menu);
    SetTimer(owner, 2, 5000, rescue_menu);
    EXPECT_EQ(plat::user::track_menu_on_display(m, 0, 100, 100, owner), 0u);
    KillTimer(owner, 2);
    EXPECT_TRUE(g_seen.found) << "the menu did not show";
    EXPECT_FALSE(g_rescued) << "the menu went on tracking";
    EXPECT_EQ(FindWindow("PlatPopupMenu", nullptr), nullptr);
    DestroyMenu(m);
    DestroyWindow(owner);
  }
}

}  // namespace
