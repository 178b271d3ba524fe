/*
 * Fills a bitmap of the requested size with `back`, scales a natural-size drawing of the picture
 * over it unless the picture is empty, and returns the bitmap as a new Picture.
 */
#include "stretch.h"

#include <algorithm>

namespace forms {

Picture StretchPicture(const Picture& p, int width, int height, COLORREF back) {
  width = std::max(width, 1), height = std::max(height, 1);
  HDC screen = GetDC(nullptr);
  HBITMAP out = CreateCompatibleBitmap(screen, width, height);
  HDC dst = CreateCompatibleDC(screen);
  HGDIOBJ old_dst = SelectObject(dst, out);
  RECT all{0, 0, width, height};
  HBRUSH b = CreateSolidBrush(back);
  FillRect(dst, &all, b);
  DeleteObject(b);
  const int sw = p.WidthPixels(), sh = p.HeightPixels();
  if (!p.Empty() && sw > 0 && sh > 0) {
    // The picture at its own size first (icons draw with their mask), then scaled.
    HBITMAP mid = CreateCompatibleBitmap(screen, sw, sh);
    HDC src = CreateCompatibleDC(screen);
    HGDIOBJ old_src = SelectObject(src, mid);
    RECT r{0, 0, sw, sh};
    HBRUSH bb = CreateSolidBrush(back);
    FillRect(src, &r, bb);
    DeleteObject(bb);
    p.Draw(src, 0, 0);
    // COLORONCOLOR drops surplus rows and columns when shrinking; the default mode would AND them
    // into the kept ones and darken colours.
    SetStretchBltMode(dst, COLORONCOLOR);
    StretchBlt(dst, 0, 0, width, height, src, 0, 0, sw, sh, SRCCOPY);
    SelectObject(src, old_src);
    DeleteDC(src);
    DeleteObject(mid);
  }
  // Takes the bitmap out of the context before handing it on, since a bitmap can be selected into
  // only one context.
  SelectObject(dst, old_dst);
  DeleteDC(dst);
  ReleaseDC(nullptr, screen);
  return Picture::FromBitmap(out);
}

}  // namespace forms
