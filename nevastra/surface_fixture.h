// Tests: a DrawSurface over a 32-bit memory bitmap (black), in a temporary root.
#pragma once
#include <gtest/gtest.h>

#include "surface.h"
#include "testing/core/fixture.h"

class MemorySurfaceTest : public plat::testing::TempRoot {
 protected:
  void Open(int w, int h) {
    width = w;
    height = h;
    dc = CreateCompatibleDC(nullptr);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    // A negative height makes the bitmap's rows run from the top down.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    old = SelectObject(dc, bmp);
    surface.Attach(dc, w, h, 0);
    surface.Clear();
  }
  void SetUp() override {
    TempRoot::SetUp();
    Open(64, 48);
  }
  // The surface lets go first, while the context still exists, since Release selects the earlier
  // pen back into it. The bitmap is then swapped out before it is deleted.
  void TearDown() override {
    surface.Release();
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
    TempRoot::TearDown();
  }
  // Pixels that are not black.
  int lit() const {
    // The loops stay within the bitmap's own size, because GetPixel gives CLR_INVALID outside it
    // and that would count as lit.
    int n = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) n += GetPixel(dc, x, y) != 0;
    return n;
  }
  int width = 0, height = 0;
  HDC dc = nullptr;
  HBITMAP bmp = nullptr;
  HGDIOBJ old = nullptr;
  DrawSurface surface;
};
