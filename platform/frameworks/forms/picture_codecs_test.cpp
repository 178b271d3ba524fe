// JPEG, GIF and PNG pictures: made here with the same libraries, read back through
// LoadPicture; truncated and lying files give error 481, never a crash.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// The platform's headers first: jpeglib.h defines TRUE and FALSE as macros when they
// are not macros yet.
#include "frameworks/forms/forms.h"
#include "gdi/pictures/eps_fixtures.h"
#include "testing/core/fixture.h"

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

namespace {

using namespace forms;

// A w × h JPEG of one colour.
std::string make_jpeg(int w, int h, unsigned char r, unsigned char g, unsigned char b) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &mem, &size);
  c.image_width = static_cast<JDIMENSION>(w);
  c.image_height = static_cast<JDIMENSION>(h);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 95, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<unsigned char> row(static_cast<size_t>(w) * 3);
  for (int x = 0; x < w; ++x) row[3 * x] = r, row[3 * x + 1] = g, row[3 * x + 2] = b;
  while (c.next_scanline < c.image_height) {
    unsigned char* p = row.data();
    jpeg_write_scanlines(&c, &p, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::string out(reinterpret_cast<char*>(mem), size);
  std::free(mem);
  return out;
}

int gif_write(GifFileType* g, const GifByteType* data, int n) {
  static_cast<std::string*>(g->UserData)->append(reinterpret_cast<const char*>(data), static_cast<size_t>(n));
  return n;
}

// A 4 × 4 GIF, interlaced or not: the left half colour 1 (red), the right half colour
// 2 (blue), the bottom row colour 0, which is transparent.
std::string make_gif(bool interlace) {
  std::string out;
  int err = 0;
  GifFileType* g = EGifOpen(&out, gif_write, &err);
  GifColorType cols[4] = {{0, 255, 0}, {255, 0, 0}, {0, 0, 255}, {9, 9, 9}};
  ColorMapObject* map = GifMakeMapObject(4, cols);
  EGifSetGifVersion(g, true);
  EGifPutScreenDesc(g, 4, 4, 2, 0, map);
  GraphicsControlBlock gcb{};
  gcb.TransparentColor = 0;
  GifByteType ext[4];
  size_t n = EGifGCBToExtension(&gcb, ext);
  EGifPutExtension(g, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), ext);
  EGifPutImageDesc(g, 0, 0, 4, 4, interlace, nullptr);
  // Rows in the order the file holds them.
  std::vector<int> order = interlace ? std::vector<int>{0, 2, 1, 3} : std::vector<int>{0, 1, 2, 3};
  for (int y : order) {
    GifPixelType line[4];
    for (int x = 0; x < 4; ++x) line[x] = static_cast<GifPixelType>(y == 3 ? 0 : x < 2 ? 1 : 2);
    EGifPutLine(g, line, 4);
  }
  EGifCloseFile(g, &err);
  GifFreeMapObject(map);
  return out;
}

// A 3 × 2 PNG: opaque green on top, fully transparent below.
std::string make_png() {
  std::uint8_t rgba[3 * 2 * 4];
  for (int i = 0; i < 6; ++i) {
    bool top = i < 3;
    rgba[4 * i] = 0, rgba[4 * i + 1] = 200, rgba[4 * i + 2] = 0, rgba[4 * i + 3] = top ? 255 : 0;
  }
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  img.width = 3, img.height = 2, img.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&img, nullptr, &size, 0, rgba, 0, nullptr);
  std::string out(size, '\0');
  png_image_write_to_memory(&img, out.data(), &size, 0, rgba, 0, nullptr);
  out.resize(size);
  return out;
}

COLORREF pixel(const Picture& p, int x, int y) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, p.Bitmap());
  COLORREF c = GetPixel(dc, x, y);
  SelectObject(dc, old);
  DeleteDC(dc);
  return c;
}

class FormsPictures : public plat::testing::TempRoot {};

TEST_F(FormsPictures, JpegGifAndPngFilesAreRead) {
  write_win("C:\\P\\a.jpg", make_jpeg(40, 30, 250, 10, 10));
  Picture j = LoadPicture("C:\\P\\a.jpg");
  ASSERT_FALSE(j.Empty());
  EXPECT_EQ(j.WidthPixels(), 40);
  EXPECT_EQ(j.HeightPixels(), 30);
  COLORREF c = pixel(j, 20, 15);
  EXPECT_GT(GetRValue(c), 230);
  EXPECT_LT(GetGValue(c), 30);

  write_win("C:\\P\\c.png", make_png());
  Picture png = LoadPicture("C:\\P\\c.png");
  ASSERT_FALSE(png.Empty());
  EXPECT_EQ(png.WidthPixels(), 3);
  EXPECT_EQ(pixel(png, 2, 0), RGB(0, 200, 0));
  EXPECT_EQ(pixel(png, 2, 1), RGB(0, 0, 0));

  for (bool interlace : {false, true}) {
    write_win("C:\\P\\b.gif", make_gif(interlace));
    Picture g = LoadPicture("C:\\P\\b.gif");
    ASSERT_FALSE(g.Empty()) << interlace;
    EXPECT_EQ(g.WidthPixels(), 4);
    EXPECT_EQ(pixel(g, 0, 0), RGB(255, 0, 0)) << interlace;
    EXPECT_EQ(pixel(g, 3, 1), RGB(0, 0, 255)) << interlace;
    EXPECT_EQ(pixel(g, 1, 2), RGB(255, 0, 0)) << interlace;
    EXPECT_EQ(pixel(g, 0, 3), RGB(0, 0, 0)) << interlace;  // transparent shows black
  }
}

// EPS through Ghostscript, plain and DOS-wrapped; PostScript it refuses is error 481.
TEST_F(FormsPictures, EpsFilesAreRendered) {
  std::string ps = eps_fixtures::red_on_white(40, 30);
  for (const std::string& bytes : {ps, eps_fixtures::dos_eps(ps)}) {
    write_win("C:\\P\\a.eps", bytes);
    Picture p = LoadPicture("C:\\P\\a.eps");
    ASSERT_FALSE(p.Empty());
    EXPECT_EQ(p.WidthPixels(), 40);
    EXPECT_EQ(p.HeightPixels(), 30);
    EXPECT_EQ(pixel(p, 20, 15), RGB(255, 0, 0));
    EXPECT_EQ(pixel(p, 2, 2), RGB(255, 255, 255));
  }
  write_win("C:\\P\\b.eps", eps_fixtures::eps("0 0 10 10", "(/etc/passwd) (r) file"));
  try {
    LoadPicture("C:\\P\\b.eps");
    ADD_FAILURE();
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number(), 481);
  }
}

TEST_F(FormsPictures, DamagedFilesRaiseInvalidPicture) {
  std::string jpeg = make_jpeg(16, 16, 1, 2, 3), gif = make_gif(false);
  std::string huge_gif = gif;
  huge_gif[6] = huge_gif[7] = huge_gif[8] = huge_gif[9] = '\xff';  // 65535 × 65535
  struct { const char* name; std::string bytes; } cases[] = {
      {"t.jpg", jpeg.substr(0, 20)}, {"e.jpg", ""}, {"t.gif", gif.substr(0, 13)},
      {"h.gif", huge_gif},           {"x.gif", "GIF89a"}, {"n.jpg", "not a picture at all"},
      {"t.png", make_png().substr(0, 30)},
  };
  for (auto& c : cases) {
    std::string path = std::string("C:\\P\\") + c.name;
    write_win(path, c.bytes);
    try {
      LoadPicture(path);
      ADD_FAILURE() << c.name;
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.Number(), 481) << c.name;
    }
  }
  // The kind comes from the bytes, not the name: a JPEG named .tga loads.
  write_win("C:\\P\\a.tga", jpeg);
  EXPECT_NO_THROW(LoadPicture("C:\\P\\a.tga"));
}

}  // namespace
