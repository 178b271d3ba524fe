#include "art.h"

namespace dresmond {

bool LoadArt(const ArtPicture& art, vcl::TBitmap& into) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = art.width;
  bi.bmiHeader.biHeight = -art.height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  HDC screen = GetDC(nullptr);
  HBITMAP bmp = CreateDIBitmap(screen, &bi.bmiHeader, CBM_INIT, art.pixels, &bi, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  if (!bmp) return false;
  into.SetHandle(bmp);
  return true;
}

}  // namespace dresmond
