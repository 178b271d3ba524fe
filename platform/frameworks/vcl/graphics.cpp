// The canvas, bitmaps, icons and pictures of the forms library.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "frameworks/vcl/vcl.h"

namespace vcl {

// Draws shapes, text and pictures on Windows device contexts and loads pictures from files or
// bytes. A canvas keeps pen, brush and font as plain settings and turns them into GDI objects when
// a drawing call needs them. It must release those objects before its device context goes away,
// which SetHandle(nullptr) does. Graphics paint themselves into a rectangle through DrawOn, and
// their loaders replace the old picture only after the new data proved usable. Round follows the
// current rounding mode, by default halves to even: 2.5 gives 2 and 3.5 gives 4.
int Round(double v) { return static_cast<int>(std::nearbyint(v)); }

// ---- TCanvas ------------------------------------------------------------------------------

TCanvas::~TCanvas() { release_objects(); }

void TCanvas::release_objects() {
  // GDI doesn't delete a pen, brush or font properly while it is selected, so the context's
  // original objects are put back first.
  if (dc_) {
    if (old_pen_) SelectObject(dc_, old_pen_);
    if (old_brush_) SelectObject(dc_, old_brush_);
    if (old_font_) SelectObject(dc_, old_font_);
  }
  old_pen_ = old_brush_ = old_font_ = nullptr;
  if (pen_) DeleteObject(pen_);
  if (brush_) DeleteObject(brush_);
  if (font_) DeleteObject(font_);
  pen_ = nullptr;
  brush_ = nullptr;
  font_ = nullptr;
  // Forgetting what was made forces new objects at the next drawing call even if the settings are
  // unchanged.
  made_pen_.reset();
  made_brush_.reset();
  made_font_.reset();
}

// The canvas doesn't own the context. Its objects belong to the old one and are dropped on a
// change, while the Pen, Brush and Font settings stay. Passing the current handle keeps the
// objects.
void TCanvas::SetHandle(HDC dc) {
  if (dc == dc_) return;
  release_objects();
  dc_ = dc;
}

void TCanvas::require_pen() {
  if (!dc_) return;
  if (!made_pen_ || !(*made_pen_ == Pen)) {
    HPEN p = CreatePen(Pen.Style, Pen.Width, Pen.Color);
    HGDIOBJ prev = SelectObject(dc_, p);
    // Only the first selection returns the context's original pen; later ones return a pen made
    // here. The same holds for the brush and font below.
    if (!old_pen_) old_pen_ = prev;
    // The former pen can be deleted now because the new one has taken its place in the context.
    if (pen_) DeleteObject(pen_);
    pen_ = p;
    made_pen_ = Pen;
  }
  // The drawing mode belongs to the context, not to the pen, so it is set on each call even when
  // the pen is reused.
  SetROP2(dc_, Pen.Mode);
}

void TCanvas::require_brush() {
  if (!dc_ || (made_brush_ && *made_brush_ == Brush)) return;
  HBRUSH b = Brush.Style == TBrushStyle::Clear ? static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))
                                               : CreateSolidBrush(Brush.Color);
  HGDIOBJ prev = SelectObject(dc_, b);
  if (!old_brush_) old_brush_ = prev;
  if (brush_) DeleteObject(brush_);
  // The null brush is a stock object that this class doesn't own, so it is not kept for deletion.
  brush_ = Brush.Style == TBrushStyle::Clear ? nullptr : b;
  made_brush_ = Brush;
}

void TCanvas::require_font() {
  if (!dc_ || (made_font_ && *made_font_ == Font)) return;
  LOGFONT lf{};
  int dpi = GetDeviceCaps(dc_, LOGPIXELSY);
  if (dpi <= 0) dpi = 96;
  // A negative height asks for the character height without internal leading. Adding 36, half of
  // 72, rounds to the nearest pixel: size 8 at 96 dpi gives (768 + 36) / 72 = 11, where plain
  // division would give 10.
  lf.lfHeight = -((Font.Size * dpi + 36) / 72);
  lf.lfWeight = Font.Bold ? FW_BOLD : FW_NORMAL;
  // The structure starts zeroed, so copying one character less than the field holds leaves a
  // terminator even for a long name.
  std::strncpy(lf.lfFaceName, Font.Name.c_str(), LF_FACESIZE - 1);
  HFONT f = CreateFontIndirectA(&lf);
  HGDIOBJ prev = SelectObject(dc_, f);
  if (!old_font_) old_font_ = prev;
  if (font_) DeleteObject(font_);
  font_ = f;
  made_font_ = Font;
}

void TCanvas::FillRect(const TRect& r) {
  if (!dc_ || Brush.Style == TBrushStyle::Clear) return;
  // Uses a brush of its own, so the one selected in the context and its cached settings are
  // untouched. No outline is drawn, and the right and bottom edges are left out.
  HBRUSH b = CreateSolidBrush(Brush.Color);
  ::FillRect(dc_, &r, b);
  DeleteObject(b);
}

void TCanvas::Rectangle(int l, int t, int r, int b) {
  require_pen();
  require_brush();
  ::Rectangle(dc_, l, t, r, b);
}

void TCanvas::Ellipse(int l, int t, int r, int b) {
  require_pen();
  require_brush();
  ::Ellipse(dc_, l, t, r, b);
}

void TCanvas::Polygon(const std::vector<TPoint>& pts) {
  if (pts.empty()) return;
  require_pen();
  require_brush();
  ::Polygon(dc_, pts.data(), static_cast<int>(pts.size()));
}

// The position is kept in the context. LineTo starts there and moves it to its end point, so it
// doesn't follow the canvas to another handle.
void TCanvas::MoveTo(int x, int y) { MoveToEx(dc_, x, y, nullptr); }

void TCanvas::LineTo(int x, int y) {
  require_pen();
  ::LineTo(dc_, x, y);
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
  if (!dc_) return;
  require_font();
  SetTextColor(dc_, Font.Color);
  // The brush serves as the background of the text: Clear lets what is underneath show between the
  // letters, otherwise each character cell is filled.
  if (Brush.Style == TBrushStyle::Clear) {
    SetBkMode(dc_, TRANSPARENT);
  } else {
    SetBkMode(dc_, OPAQUE);
    SetBkColor(dc_, Brush.Color);
  }
  TextOutA(dc_, x, y, text.c_str(), static_cast<int>(text.size()));
}

TColor TCanvas::Pixel(int x, int y) const { return GetPixel(dc_, x, y); }
void TCanvas::SetPixel(int x, int y, TColor c) { ::SetPixelV(dc_, x, y, c); }

void TCanvas::Draw(int x, int y, const TGraphic& g) {
  // A rectangle of the graphic's own size makes bitmaps and raster images take the unscaled copy
  // in DrawOn.
  g.DrawOn(dc_, TRect{x, y, x + g.Width(), y + g.Height()});
}

void TCanvas::StretchDraw(const TRect& r, const TGraphic& g) { g.DrawOn(dc_, r); }

void TCanvas::CopyRect(const TRect& dest, const TCanvas& src, const TRect& source) {
  int dw = dest.right - dest.left, dh = dest.bottom - dest.top;
  int sw = source.right - source.left, sh = source.bottom - source.top;
  if (dw == sw && dh == sh) {
    BitBlt(dc_, dest.left, dest.top, dw, dh, src.dc_, source.left, source.top, SRCCOPY);
  } else {
    // Shrinking in this mode drops rows and columns. The default mode would combine their colours
    // with AND and darken the picture.
    SetStretchBltMode(dc_, COLORONCOLOR);
    StretchBlt(dc_, dest.left, dest.top, dw, dh, src.dc_, source.left, source.top, sw, sh,
               SRCCOPY);
  }
}

TRect TCanvas::ClipRect() const {
  TRect r{0, 0, 0, 0};
  if (dc_) GetClipBox(dc_, &r);
  return r;
}

// ---- TBitmap ------------------------------------------------------------------------------

TBitmap::TBitmap() {
  // A new memory context holds a 1 by 1 monochrome bitmap; adopt keeps that one in old_ so it can
  // be put back.
  dc_ = CreateCompatibleDC(nullptr);
  canvas_.SetHandle(dc_);
}

TBitmap::~TBitmap() {
  // The order matters: the canvas removes its objects, the original bitmap replaces ours, and only
  // then can ours and the context be deleted.
  canvas_.SetHandle(nullptr);
  if (old_) SelectObject(dc_, old_);
  if (bmp_) DeleteObject(bmp_);
  DeleteDC(dc_);
}

// Takes ownership of the bitmap, deletes the one before it and reads the size from the new one.
void TBitmap::adopt(HBITMAP bmp) {
  // The canvas lets go of its objects while the bitmap changes.
  canvas_.SetHandle(nullptr);
  HGDIOBJ prev = SelectObject(dc_, bmp);
  if (!old_) old_ = prev;
  if (bmp_) DeleteObject(bmp_);
  bmp_ = bmp;
  BITMAP info{};
  GetObject(bmp, sizeof info, &info);
  w_ = info.bmWidth;
  h_ = info.bmHeight;
  canvas_.SetHandle(dc_);
}

void TBitmap::SetSize(int w, int h) {
  w = std::max(w, 0);
  h = std::max(h, 0);
  HDC screen = GetDC(nullptr);
  // Made for the screen because a bitmap made for a fresh memory context would be monochrome. A
  // size of 0 still gets one real pixel: 0 by 5 makes a 1 by 5 bitmap, while the width below is
  // recorded as 0.
  HBITMAP bmp = CreateCompatibleBitmap(screen, std::max(w, 1), std::max(h, 1));
  ReleaseDC(nullptr, screen);
  if (!bmp) return;
  adopt(bmp);
  w_ = w;
  h_ = h;
  // The content of a new bitmap is undefined, so it is cleared to black. The old picture is not
  // carried over.
  PatBlt(dc_, 0, 0, w_, h_, BLACKNESS);
}

bool TBitmap::LoadFromFile(const std::string& path) {
  auto bmp = static_cast<HBITMAP>(LoadImage(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  if (!bmp) return false;
  adopt(bmp);
  return true;
}

void TBitmap::SetHandle(HBITMAP bmp) {
  if (bmp) {
    adopt(bmp);
    return;
  }
  canvas_.SetHandle(nullptr);
  if (old_) SelectObject(dc_, old_);
  // Cleared so that the next adopt records the original bitmap again.
  old_ = nullptr;
  if (bmp_) DeleteObject(bmp_);
  bmp_ = nullptr;
  w_ = h_ = 0;
  canvas_.SetHandle(dc_);
}

void TBitmap::DrawOn(HDC dc, const TRect& r) const {
  int dw = r.right - r.left, dh = r.bottom - r.top;
  if (dw == w_ && dh == h_) {
    BitBlt(dc, r.left, r.top, w_, h_, dc_, 0, 0, SRCCOPY);
  } else {
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchBlt(dc, r.left, r.top, dw, dh, dc_, 0, 0, w_, h_, SRCCOPY);
  }
}

// ---- TIcon --------------------------------------------------------------------------------

namespace {

// Reads four bytes, lowest first; the caller checks that they exist. Going through unsigned char
// matters: a byte of 0x80 would otherwise extend its sign over the higher bytes.
std::uint32_t le32(const std::string& b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
unsigned le16(const std::string& b, std::size_t at) {
  return static_cast<unsigned>(static_cast<unsigned char>(b[at])) |
         static_cast<unsigned>(static_cast<unsigned char>(b[at + 1])) << 8;
}

std::optional<std::string> read_file(const std::string& path) {
  HANDLE f = CreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return std::nullopt;
  DWORD size = GetFileSize(f, nullptr);
  std::string data;
  // Files above 16 MiB are refused before any memory is taken. These, an empty file and a short
  // read all end as nullopt.
  if (size != INVALID_FILE_SIZE && size <= (16u << 20)) {
    data.resize(size);
    DWORD got = 0;
    if (!ReadFile(f, data.data(), size, &got, nullptr) || got != size) data.clear();
  }
  CloseHandle(f);
  if (data.empty()) return std::nullopt;
  return data;
}

}  // namespace

TIcon::~TIcon() {
  if (icon_) DestroyIcon(icon_);
}

bool TIcon::LoadFromFile(const std::string& path) {
  auto data = read_file(path);
  return data && LoadFromBytes(*data);
}

bool TIcon::LoadFromBytes(const std::string& b) {
  // Directory: reserved 0, type 1, count; then 16-byte entries; the first image is used.
  if (b.size() < 6 + 16 || le16(b, 0) != 0 || le16(b, 2) != 1 || le16(b, 4) == 0) return false;
  std::uint32_t size = le32(b, 6 + 8), offset = le32(b, 6 + 12);
  // The offset is tested first, so the subtraction after it can't wrap below zero.
  if (offset > b.size() || size > b.size() - offset || size < 40) return false;
  if (le32(b, offset) != 40) return false;  // only the DIB form
  int w = static_cast<int>(le32(b, offset + 4));
  int h2 = static_cast<int>(le32(b, offset + 8));
  unsigned bpp = le16(b, offset + 14);
  std::uint32_t compression = le32(b, offset + 16);
  std::uint32_t used = le32(b, offset + 32);
  // The height in an icon's header counts the colour image and the mask together, so it must be
  // even: 64 stands for an icon 32 high.
  if (w <= 0 || w > 1024 || h2 <= 0 || h2 > 2048 || h2 % 2 || compression != 0) return false;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return false;
  int h = h2 / 2;
  // Up to 8 bits per pixel a colour table follows the header. At 4 bits, a stated count of 10 is
  // used as it is, while 0 or anything from 16 up gives 16.
  std::size_t colours = bpp <= 8 ? (used && used < (1u << bpp) ? used : (1u << bpp)) : 0;
  // Rows are padded to 4 bytes. At 17 pixels of 24 bits, (408 + 31) / 32 = 13 units make 52 bytes;
  // a mask row of 17 bits takes 4.
  std::size_t colour_stride = ((static_cast<std::size_t>(w) * bpp + 31) / 32) * 4;
  std::size_t mask_stride = ((static_cast<std::size_t>(w) + 31) / 32) * 4;
  std::size_t bits_at = offset + 40 + colours * 4;
  // Header, colour table, image and mask together. For 32 by 32 at 4 bits this is 40 + 64 + 512 +
  // 128 = 744 bytes. The test below keeps the copies that follow inside the entry.
  std::size_t need = bits_at - offset + colour_stride * h + mask_stride * h;
  if (need > size) return false;

  // The colour image as a DIB section of the file's format.
  std::vector<unsigned char> info_bytes(40 + 256 * 4, 0);
  std::memcpy(info_bytes.data(), b.data() + offset, 40);
  auto* info = reinterpret_cast<BITMAPINFO*>(info_bytes.data());
  // The section covers only the colour image, so the doubled height is halved. A positive height
  // keeps the rows bottom-up as in the file.
  info->bmiHeader.biHeight = h;
  info->bmiHeader.biSizeImage = 0;
  info->bmiHeader.biClrUsed = static_cast<DWORD>(colours);
  std::memcpy(info_bytes.data() + 40, b.data() + offset + 40, colours * 4);
  void* bits = nullptr;
  HBITMAP colour = CreateDIBSection(nullptr, info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!colour || !bits) return false;
  std::memcpy(bits, b.data() + bits_at, colour_stride * h);

  // The mask: bottom-up rows of 4-byte multiples in the file, top-down rows of 2-byte
  // multiples in a monochrome bitmap.
  std::size_t mono_stride = ((static_cast<std::size_t>(w) + 15) / 16) * 2;
  std::vector<unsigned char> mono(mono_stride * h);
  const char* mask = b.data() + bits_at + colour_stride * h;
  // Turns the rows over and drops the extra padding: at a width of 16 a file row has 4 bytes, of
  // which 2 are copied.
  for (int y = 0; y < h; ++y)
    std::memcpy(mono.data() + mono_stride * y, mask + mask_stride * (h - 1 - y), mono_stride);
  HBITMAP mono_bmp = CreateBitmap(w, h, 1, 1, mono.data());
  ICONINFO ii{TRUE, 0, 0, mono_bmp, colour};
  HICON icon = CreateIconIndirect(&ii);
  // CreateIconIndirect copies both bitmaps, so they are deleted whether or not it succeeded.
  DeleteObject(mono_bmp);
  DeleteObject(colour);
  if (!icon) return false;
  if (icon_) DestroyIcon(icon_);
  icon_ = icon;
  w_ = w;
  h_ = h;
  return true;
}

void TIcon::DrawOn(HDC dc, const TRect& r) const {
  if (icon_) DrawIconEx(dc, r.left, r.top, icon_, r.right - r.left, r.bottom - r.top, 0, nullptr, DI_NORMAL);
}

// ---- TMetafile, TGIFImage, TJPEGImage ------------------------------------------------------

bool TMetafile::LoadFromFile(const std::string& path) {
  auto data = read_file(path);
  return data && LoadFromBytes(*data);
}

bool TMetafile::LoadFromBytes(const std::string& bytes) {
  plat::gdi::WinMetafile m;
  // Read into a local object, so data that can't be parsed leaves the present metafile as it was.
  if (!m.read(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())) return false;
  metafile_ = std::move(m);
  return true;
}

void TMetafile::DrawOn(HDC dc, const TRect& r) const { metafile_.play(dc, RECT{r.left, r.top, r.right, r.bottom}); }

TRasterImage::~TRasterImage() {
  if (bmp_) DeleteObject(bmp_);
  if (mask_) DeleteObject(mask_);
}

bool TRasterImage::LoadFromFile(const std::string& path) {
  auto data = read_file(path);
  return data && LoadFromBytes(*data);
}

bool TRasterImage::adopt(const plat::gdi::RasterPicture& pic) {
  HBITMAP bmp = plat::gdi::bitmap_from_raster(pic);
  if (!bmp) return false;
  if (bmp_) DeleteObject(bmp_);
  if (mask_) DeleteObject(mask_);
  bmp_ = bmp;
  // Without a mask, DrawOn copies the picture as opaque.
  mask_ = plat::gdi::mask_from_raster(pic);
  w_ = pic.w;
  h_ = pic.h;
  return true;
}

void TRasterImage::DrawOn(HDC dc, const TRect& r) const {
  if (!bmp_) return;
  int dw = r.right - r.left, dh = r.bottom - r.top;
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, mask_ ? mask_ : bmp_);
  SetStretchBltMode(dc, COLORONCOLOR);
  auto blit = [&](DWORD rop) {
    if (dw == w_ && dh == h_) BitBlt(dc, r.left, r.top, w_, h_, mem, 0, 0, rop);
    else StretchBlt(dc, r.left, r.top, dw, dh, mem, 0, 0, w_, h_, rop);
  };
  if (mask_) {
    // Transparent pixels are black in the bitmap: keep the canvas under the mask, then
    // add the picture's colours.
    // The mask's bits become colours through the DC's text (0) and background (1).
    COLORREF text = SetTextColor(dc, RGB(0, 0, 0)), back = SetBkColor(dc, RGB(255, 255, 255));
    // White mask pixels keep the canvas and black ones clear it; the second pass then adds the
    // colours with OR. A canvas byte of 0x40 stays 0x40 under a transparent pixel (0x40 AND 0xFF,
    // OR 0) and becomes the picture's value under an opaque one.
    blit(SRCAND);
    SetTextColor(dc, text);
    SetBkColor(dc, back);
    SelectObject(mem, bmp_);
    blit(SRCPAINT);
  } else {
    blit(SRCCOPY);
  }
  // Takes the bitmap out of the temporary context, so it can be selected again or deleted later.
  SelectObject(mem, old);
  DeleteDC(mem);
}

bool TGIFImage::LoadFromBytes(const std::string& bytes) {
  plat::gdi::RasterPicture pic;
  return plat::gdi::decode_gif(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), pic) && adopt(pic);
}

bool TJPEGImage::LoadFromBytes(const std::string& bytes) {
  plat::gdi::RasterPicture pic;
  return plat::gdi::decode_jpeg(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), pic) && adopt(pic);
}

// ---- TPicture -----------------------------------------------------------------------------

bool TPicture::LoadFromFile(const std::string& path) {
  // The old graphic goes first, so after a failed load the picture is empty.
  graphic_.reset();
  std::string upper = path;
  // Makes the extension test ignore case. The cast is needed because toupper is undefined for
  // negative values other than EOF.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  auto ends = [&](const char* ext) {
    std::size_t n = std::strlen(ext);
    // The length test comes first; a path shorter than the extension would make the subtraction
    // wrap.
    return upper.size() >= n && upper.compare(upper.size() - n, n, ext) == 0;
  };
  if (ends(".BMP")) {
    auto bmp = std::make_unique<TBitmap>();
    if (!bmp->LoadFromFile(path)) return false;
    graphic_ = std::move(bmp);
    return true;
  }
  if (ends(".ICO")) {
    auto icon = std::make_unique<TIcon>();
    if (!icon->LoadFromFile(path)) return false;
    graphic_ = std::move(icon);
    return true;
  }
  // Takes any of the graphic types passed below and stores it only once it has loaded.
  auto load = [&](auto graphic) {
    if (!graphic->LoadFromFile(path)) return false;
    graphic_ = std::move(graphic);
    return true;
  };
  if (ends(".WMF")) return load(std::make_unique<TMetafile>());
  if (ends(".GIF")) return load(std::make_unique<TGIFImage>());
  if (ends(".JPG") || ends(".JPEG")) return load(std::make_unique<TJPEGImage>());
  // The type is chosen by extension alone, so a file with another ending is refused without being
  // opened.
  return false;
}

}  // namespace vcl
