// The stand-ins of the outside controls: sheet cells, the window hook, the value split.
#include <gtest/gtest.h>

#include "frameworks/ole/ole.h"
#include "testing/core/fixture.h"

namespace {

class OleControls : public plat::testing::TempRoot {};

// A w × h sheet whose pixel (x, y) is RGB(x, y, 7).
forms::Picture ramp(int w, int h) {
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(mem, bmp);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) SetPixel(mem, x, y, RGB(x, y, 7));
  SelectObject(mem, old);
  DeleteDC(mem);
  return forms::Picture::FromBitmap(bmp);
}

COLORREF pixel_of(const forms::Picture& p, int x, int y) {
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(mem, p.Bitmap());
  COLORREF c = GetPixel(mem, x, y);
  SelectObject(mem, old);
  DeleteDC(mem);
  return c;
}

// Cells run along each row, row after row; a sheet whose size does not divide evenly
// gives cells of the rounded-down size; indices outside the grid are errors.
TEST_F(OleControls, PictureClipCutsCellsAlongRowsThenDown) {
  ole::PictureClip clip(ramp(21, 10), 2, 2);
  EXPECT_EQ(clip.CellWidth(), 10);
  EXPECT_EQ(clip.CellHeight(), 5);
  forms::Picture c3 = clip.GraphicCell(3);
  EXPECT_EQ(c3.WidthPixels(), 10);
  EXPECT_EQ(c3.HeightPixels(), 5);
  EXPECT_EQ(pixel_of(c3, 0, 0), RGB(10, 5, 7));
  EXPECT_EQ(pixel_of(clip.GraphicCell(1), 2, 1), RGB(12, 1, 7));
  EXPECT_EQ(pixel_of(clip.GraphicCell(2), 0, 4), RGB(0, 9, 7));
  EXPECT_TRUE(clip.GraphicCell(3) == c3);  // made once
  for (int bad : {-1, 4}) EXPECT_THROW(clip.GraphicCell(bad), forms::RuntimeError) << bad;
  EXPECT_THROW(ole::PictureClip().GraphicCell(0), forms::RuntimeError);
  EXPECT_THROW(clip.Set(ramp(4, 4), 0, 1), forms::RuntimeError);
}

LRESULT CALLBACK counting_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg >= WM_USER) SetWindowLongPtr(hwnd, GWLP_USERDATA, GetWindowLongPtr(hwnd, GWLP_USERDATA) + 1);
  return DefWindowProc(hwnd, msg, wp, lp);
}

// Only the chosen messages reach Event9, with their parameters; a discarded one never
// reaches the window; switching the hook off restores the window's own procedure.
TEST_F(OleControls, WinHookReportsChosenMessagesAndDiscards) {
  WNDCLASS wc{};
  wc.lpfnWndProc = counting_proc;
  wc.hInstance = GetModuleHandle(nullptr);
  wc.lpszClassName = "HookTarget";
  RegisterClass(&wc);
  HWND w = CreateWindowEx(0, "HookTarget", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
  ole::WinHook hook;
  hook.Window = w;
  hook.Messages = {WM_USER + 1};
  std::vector<std::pair<UINT, LPARAM>> seen;
  hook.Event9 = [&](HWND h, UINT& msg, WPARAM wp, LPARAM lp, bool& discard) {
    EXPECT_EQ(h, w);
    seen.emplace_back(msg, lp);
    if (wp == 9) msg = 0, discard = true;
  };
  hook.SetHookEnabled(true);
  SendMessage(w, WM_USER + 1, 0, 11);
  SendMessage(w, WM_USER + 1, 9, 12);  // dropped
  SendMessage(w, WM_USER + 2, 9, 13);  // not chosen: passes
  EXPECT_EQ(GetWindowLongPtr(w, GWLP_USERDATA), 2);
  EXPECT_EQ(seen, (std::vector<std::pair<UINT, LPARAM>>{{WM_USER + 1, 11}, {WM_USER + 1, 12}}));
  hook.SetHookEnabled(false);
  EXPECT_EQ(GetWindowLongPtr(w, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(counting_proc));
  SendMessage(w, WM_USER + 1, 9, 14);
  EXPECT_EQ(seen.size(), 2u);
  DestroyWindow(w);
}

TEST(OleRoutines, SplitGivesSignedLowThenHighHalves) {
  struct { std::uint32_t v; std::int16_t lo, hi; } cases[] = {
      {0xC3B60004u, 4, -15434}, {0x05650004u, 4, 0x0565}, {0xFFFF8000u, -32768, -1}, {0, 0, 0}};
  for (auto c : cases) {
    std::int16_t lo = 1, hi = 1;
    ole::dwDWORDto2Integers(c.v, lo, hi);
    EXPECT_EQ(lo, c.lo) << std::hex << c.v;
    EXPECT_EQ(hi, c.hi) << std::hex << c.v;
  }
}

}  // namespace
