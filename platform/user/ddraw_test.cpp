/*
 * Drives the DirectDraw object through its second interface against a virtual screen set up by
 * environment variables. The fixture makes a full-size window and holds one reference for each of
 * the two interfaces. The tests then check which modes are listed and that switching needs
 * exclusive level and can be undone.
 */
#include "win_ddraw.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "testing/core/fixture.h"
#include "winapi.h"

namespace {

class DirectDrawTest : public plat::testing::TempRoot {
 protected:
  void SetUp() override {
    ::setenv("SAVERS_SCREEN", "800x600x32", 1);
    ::setenv("SAVERS_DISPLAY_MODES", "640x480x8,1024x768x32,bogus,320x200x7", 1);
    TempRoot::SetUp();
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "DDTest";
    RegisterClass(&wc);
    hwnd = CreateWindowEx(0, "DDTest", "t", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
    void* p = nullptr;
    // Adds a second reference to the same object, which is why TearDown releases both pointers.
    ASSERT_EQ(dd->QueryInterface(DDInterface::DirectDraw2, &p), DD_OK);
    dd2 = static_cast<LPDIRECTDRAW2>(p);
  }
  void TearDown() override {
    if (dd2) dd2->Release();
    if (dd) dd->Release();
    TempRoot::TearDown();
    ::unsetenv("SAVERS_SCREEN");
    ::unsetenv("SAVERS_DISPLAY_MODES");
  }
  HWND hwnd = nullptr;
  LPDIRECTDRAW dd = nullptr;
  LPDIRECTDRAW2 dd2 = nullptr;
};

TEST_F(DirectDrawTest, ListsTheConfiguredModes) {
  std::vector<std::string> modes;
  // The callback captures nothing, so it converts to a plain function pointer; the vector reaches
  // it through the context argument.
  dd2->EnumDisplayModes(0, nullptr, &modes, [](const DDMODEDESC* d, LPVOID ctx) -> HRESULT {
    static_cast<std::vector<std::string>*>(ctx)->push_back(std::to_string(d->dwWidth) + "x" + std::to_string(d->dwHeight) +
                                                           "x" + std::to_string(d->dwRGBBitCount));
    return DDENUMRET_OK;
  });
  // "bogus" does not parse and 320x200x7 has a depth that is not allowed, so two of the four
  // configured items remain, in their order.
  EXPECT_EQ(modes, (std::vector<std::string>{"640x480x8", "1024x768x32"}));
}

TEST_F(DirectDrawTest, SetsAndRestoresAModeOnlyWhenExclusive) {
  EXPECT_EQ(dd2->SetDisplayMode(640, 480, 8, 0, 0), DDERR_NOEXCLUSIVEMODE);
  // Refused for want of a window, so the level stays non-exclusive until the next call.
  EXPECT_EQ(dd2->SetCooperativeLevel(nullptr, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DDERR_INVALIDPARAMS);
  ASSERT_EQ(dd2->SetCooperativeLevel(hwnd, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN | DDSCL_NOWINDOWCHANGES), DD_OK);
  // One line off a common size: the mode must be in the list exactly, with no rounding to a near
  // one.
  EXPECT_EQ(dd2->SetDisplayMode(800, 601, 32, 0, 0), DDERR_INVALIDMODE);
  ASSERT_EQ(dd2->SetDisplayMode(640, 480, 8, 0, 0), DD_OK);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 480);
  HDC dc = GetDC(nullptr);
  // At 8 bits per pixel the screen must report itself as a palette device.
  EXPECT_TRUE(GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE);
  ReleaseDC(nullptr, dc);
  // A second switch without a restore between, so the check below can tell the first mode from the
  // previous one.
  ASSERT_EQ(dd2->SetDisplayMode(1024, 768, 32, 0, 0), DD_OK);
  ASSERT_EQ(dd2->RestoreDisplayMode(), DD_OK);  // back to the mode before the first switch
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 600);
  // A driver argument is refused without writing to `dd`, so TearDown still releases the object
  // made in SetUp.
  EXPECT_EQ(DirectDrawCreate(reinterpret_cast<void*>(1), &dd, nullptr), DDERR_INVALIDPARAMS);
}

}  // namespace
