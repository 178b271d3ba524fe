// Test pictures made in memory: JPEG through libjpeg-turbo's encoder, GIF through
// giflib's, Windows metafiles record by record.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "win_types.h"

#include <gif_lib.h>
#include <jpeglib.h>

namespace picture_fixtures {

// A JPEG of w x h whose pixel (x, y) is colour(x, y) as 0x00RRGGBB.
template <class F>
std::string jpeg(int w, int h, F colour, int quality = 95) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = static_cast<JDIMENSION>(w);
  c.image_height = static_cast<JDIMENSION>(h);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, 1);
  jpeg_start_compress(&c, 1);
  std::vector<unsigned char> row(static_cast<std::size_t>(w) * 3);
  while (c.next_scanline < c.image_height) {
    for (int x = 0; x < w; ++x) {
      std::uint32_t v = colour(x, static_cast<int>(c.next_scanline));
      row[x * 3] = static_cast<unsigned char>(v >> 16);
      row[x * 3 + 1] = static_cast<unsigned char>(v >> 8);
      row[x * 3 + 2] = static_cast<unsigned char>(v);
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::string bytes(reinterpret_cast<char*>(out), size);
  std::free(out);
  return bytes;
}

struct GifSpec {
  int screen_w = 0, screen_h = 0;  // 0: the image's size
  int left = 0, top = 0, w = 0, h = 0;
  std::vector<std::uint32_t> palette;  // 0x00RRGGBB, 2 to 256 entries (a power of two)
  std::vector<std::uint8_t> indices;   // w x h, top-down
  int transparent = -1;
  bool interlace = false;
  int background = 0;
  int frames = 1;  // further frames repeat the first with every index + 1
};

inline int gif_write(GifFileType* gif, const GifByteType* data, int n) {
  auto* out = static_cast<std::string*>(gif->UserData);
  out->append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(n));
  return n;
}

inline std::string gif(const GifSpec& s) {
  std::string out;
  int err = 0;
  GifFileType* g = EGifOpen(&out, gif_write, &err);
  EGifSetGifVersion(g, true);
  ColorMapObject* map = GifMakeMapObject(static_cast<int>(s.palette.size()), nullptr);
  for (std::size_t i = 0; i < s.palette.size(); ++i)
    map->Colors[i] = GifColorType{static_cast<GifByteType>(s.palette[i] >> 16),
                                  static_cast<GifByteType>(s.palette[i] >> 8), static_cast<GifByteType>(s.palette[i])};
  EGifPutScreenDesc(g, s.screen_w ? s.screen_w : s.w, s.screen_h ? s.screen_h : s.h, 8, s.background, map);
  for (int f = 0; f < s.frames; ++f) {
    if (s.transparent >= 0) {
      GraphicsControlBlock gcb{};
      gcb.TransparentColor = s.transparent;
      GifByteType ext[4];
      EGifGCBToExtension(&gcb, ext);
      EGifPutExtension(g, GRAPHICS_EXT_FUNC_CODE, 4, ext);
    }
    EGifPutImageDesc(g, s.left, s.top, s.w, s.h, s.interlace, nullptr);
    // Interlaced images are written in giflib's pass order.
    std::vector<int> rows;
    if (s.interlace) {
      for (int p : {0, 4, 2, 1})
        for (int y = p; y < s.h; y += (p == 0 || p == 4) ? 8 : (p == 2 ? 4 : 2)) rows.push_back(y);
    } else {
      for (int y = 0; y < s.h; ++y) rows.push_back(y);
    }
    for (int y : rows) {
      std::vector<GifPixelType> line(s.indices.begin() + y * s.w, s.indices.begin() + (y + 1) * s.w);
      for (auto& p : line) p = static_cast<GifPixelType>((p + f) % s.palette.size());
      EGifPutLine(g, line.data(), s.w);
    }
  }
  EGifCloseFile(g, &err);
  GifFreeMapObject(map);
  return out;
}

// Appends a little-endian 16-bit word.
inline void put_word(std::string& s, int v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>((v >> 8) & 0xFF));
}

// A Windows metafile written record by record. Parameters are 16-bit words in the
// order they are stored.
class Wmf {
 public:
  void record(std::uint16_t fn, std::vector<std::int32_t> words) {
    put32(static_cast<std::uint32_t>(3 + words.size()));
    put16(fn);
    for (auto w : words) put16(static_cast<std::uint16_t>(w));
  }
  // A record with raw parameter bytes (padded to a whole word).
  void record_bytes(std::uint16_t fn, std::string bytes) {
    if (bytes.size() % 2) bytes.push_back('\0');
    put32(static_cast<std::uint32_t>(3 + bytes.size() / 2));
    put16(fn);
    body_ += bytes;
  }
  static std::vector<std::int32_t> colour(std::uint32_t rgb) {  // a COLORREF as two words
    return {static_cast<std::int32_t>(rgb & 0xFFFF), static_cast<std::int32_t>(rgb >> 16)};
  }
  std::string& body() { return body_; }
  // The whole file: a placeable header (when inch > 0) with the bounds, the metafile
  // header, the records and the end record.
  std::string file(int objects, int inch = 0, int left = 0, int top = 0, int right = 0, int bottom = 0,
                   bool end = true) const {
    std::string recs = body_;
    if (end) recs += std::string("\x03\0\0\0\0\0", 6);
    std::string out;
    if (inch > 0) {
      std::string p;
      auto p16 = [&](int v) { put_word(p, v); };
      p16(0xCDD7), p16(0x9AC6), p16(0), p16(left), p16(top), p16(right), p16(bottom), p16(inch), p16(0), p16(0);
      std::uint16_t sum = 0;
      for (int i = 0; i < 10; ++i)
        sum ^= static_cast<std::uint16_t>(static_cast<unsigned char>(p[i * 2]) |
                                          static_cast<unsigned char>(p[i * 2 + 1]) << 8);
      p16(sum);
      out += p;
    }
    std::string h;
    auto h16 = [&](unsigned v) { put_word(h, static_cast<int>(v)); };
    std::uint32_t words = static_cast<std::uint32_t>(9 + recs.size() / 2);
    h16(1), h16(9), h16(0x0300), h16(words & 0xFFFF), h16(words >> 16), h16(static_cast<unsigned>(objects)), h16(0),
        h16(0), h16(0);
    return out + h + recs;
  }

 private:
  void put16(std::uint16_t v) { put_word(body_, v); }
  void put32(std::uint32_t v) { put16(static_cast<std::uint16_t>(v)), put16(static_cast<std::uint16_t>(v >> 16)); }
  std::string body_;
};

// A packed 24-bit bottom-up DIB of w x h whose pixel (x, y) (top-down) is colour(x, y).
template <class F>
std::string packed_dib24(int w, int h, F colour) {
  std::size_t stride = (static_cast<std::size_t>(w) * 3 + 3) / 4 * 4;
  std::string d(40 + stride * static_cast<std::size_t>(h), '\0');
  auto p32 = [&](std::size_t at, std::uint32_t v) { std::memcpy(&d[at], &v, 4); };
  p32(0, 40), p32(4, static_cast<std::uint32_t>(w)), p32(8, static_cast<std::uint32_t>(h));
  std::uint16_t planes = 1, bpp = 24;
  std::memcpy(&d[12], &planes, 2), std::memcpy(&d[14], &bpp, 2);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint32_t v = colour(x, y);
      std::size_t at = 40 + stride * static_cast<std::size_t>(h - 1 - y) + static_cast<std::size_t>(x) * 3;
      d[at] = static_cast<char>(v), d[at + 1] = static_cast<char>(v >> 8), d[at + 2] = static_cast<char>(v >> 16);
    }
  return d;
}

// A 24-bit .bmp file of w x h in one colour (0x00RRGGBB).
inline std::string bmp24(int w, int h, std::uint32_t rgb) {
  std::string dib = packed_dib24(w, h, [rgb](int, int) { return rgb; });
  const std::uint32_t size = static_cast<std::uint32_t>(14 + dib.size()), bits = 14 + 40;
  std::string file = "BM";
  file.append(reinterpret_cast<const char*>(&size), 4).append(4, '\0').append(reinterpret_cast<const char*>(&bits), 4);
  return file + dib;
}

}  // namespace picture_fixtures
