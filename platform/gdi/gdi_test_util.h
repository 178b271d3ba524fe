// Shared helpers of the GDI core tests: choosing the screen and small memory DCs.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "gdi/gdi_internal.h"
#include "kernel/state.h"
#include "win_gdi.h"

namespace gdi_test {

// Sets SAVERS_SCREEN and rebuilds the layer's state.
inline void use_screen(const std::string& spec) {
  setenv("SAVERS_SCREEN", spec.c_str(), 1);
  unsetenv("SAVERS_DESKTOP");
  plat::reset_all();
}

// A memory DC holding a compatible bitmap of w x h, cleared to black.
struct MemDc {
  HDC dc = nullptr;
  HBITMAP bmp = nullptr;
  HGDIOBJ old = nullptr;
  MemDc(int w, int h) {
    HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    dc = CreateCompatibleDC(screen);
    bmp = CreateCompatibleBitmap(screen, w, h);
    old = SelectObject(dc, bmp);
    DeleteDC(screen);
  }
  ~MemDc() {
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
  MemDc(const MemDc&) = delete;
  MemDc& operator=(const MemDc&) = delete;
};

// Fixture run at both depths: GetParam() is the screen's bits per pixel.
class BothDepths : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { use_screen("32x32x" + std::to_string(GetParam())); }
  void TearDown() override { use_screen("32x32x32"); }
};

inline std::string depth_name(const ::testing::TestParamInfo<int>& i) {
  return "bpp" + std::to_string(i.param);
}

}  // namespace gdi_test
