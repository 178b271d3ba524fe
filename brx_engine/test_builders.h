// Fixtures for the engine's tests, made by code: a RIFF palette writer, a DataDrive
// archive writer, a small GIF encoder, and a test fixture on a palette screen.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "brx.h"
#include "datadrive.h"
#include "objects.h"
#include "kernel/state.h"
#include "testing/core/fixture.h"

namespace brx_test {

using Bytes = std::vector<std::uint8_t>;

inline void put32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void put16(Bytes& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}

// The colours of the test palette: entry i is (i, 255 - i, 77), which no static
// colour matches.
inline PALETTEENTRY test_colour(int i) {
  return {static_cast<BYTE>(i), static_cast<BYTE>(255 - i), 77, 0};
}

// A RIFF palette file of `count` entries (the header says so; 256 are always written
// unless `truncate_to` cuts the file). Entries 10 to 245 are the test colours; the
// others are the screen's static colours, as in a palette made for identity.
inline Bytes palette_file(int count = 256, std::size_t truncate_to = 0) {
  PALETTEENTRY sys[256] = {};
  HDC screen = GetDC(nullptr);
  const bool statics = GetSystemPaletteEntries(screen, 0, 256, sys) == 256;
  ReleaseDC(nullptr, screen);
  Bytes b;
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  put32(b, 4 + 8 + 4 + 4 * 256);
  b.insert(b.end(), {'P', 'A', 'L', ' ', 'd', 'a', 't', 'a'});
  put32(b, 4 + 4 * 256);
  put16(b, 0x300);
  put16(b, static_cast<std::uint16_t>(count));
  for (int i = 0; i < 256; ++i) {
    PALETTEENTRY e = statics && (i < 10 || i > 245) ? sys[i] : test_colour(i);
    b.insert(b.end(), {e.peRed, e.peGreen, e.peBlue, 0});
  }
  if (truncate_to) b.resize(truncate_to);
  return b;
}

// A DataDrive archive of the members, sorted by the archive's compare rule, with an
// end marker named "~~~~" after them.
inline Bytes archive(std::vector<std::pair<std::string, std::string>> members) {
  std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) {
    return brx::compare_names(a.first.c_str(), b.first.c_str(), 13) < 0;
  });
  members.emplace_back("~~~~", "");
  const std::uint32_t n = static_cast<std::uint32_t>(members.size());
  Bytes b;
  put32(b, n);
  std::uint32_t offset = 4 + 17 * n;
  for (const auto& [name, data] : members) {
    put32(b, offset);
    char field[13] = {};
    std::memcpy(field, name.data(), std::min<std::size_t>(name.size(), 12));
    b.insert(b.end(), field, field + 13);
    offset += static_cast<std::uint32_t>(data.size());
  }
  for (const auto& m : members) b.insert(b.end(), m.second.begin(), m.second.end());
  return b;
}

struct GifOptions {
  int table_bits = 8;        // global table of 2^table_bits entries
  bool global_table = true;
  bool extension_first = false;
  bool interlaced_flag = false;
  bool sort_flag = false;
  int min_code_size = 0;     // 0: max(2, table_bits)
  bool trailer = true;
  bool test_palette = false;  // table colours are test_colour(i), else (10+i, 20+i, 30+i)
};

// An LZW encoder of GIF flavour: variable code sizes up to 12 bits, a clear code
// when the table fills.
inline Bytes lzw(const std::vector<std::uint8_t>& pixels, int min_size) {
  const int clear = 1 << min_size, end = clear + 1;
  int size = min_size + 1, next = clear + 2;
  std::map<std::pair<int, int>, int> table;
  Bytes out;
  std::uint32_t acc = 0;
  int bits = 0;
  auto emit = [&](int code) {
    acc |= static_cast<std::uint32_t>(code) << bits;
    bits += size;
    while (bits >= 8) {
      out.push_back(static_cast<std::uint8_t>(acc));
      acc >>= 8;
      bits -= 8;
    }
  };
  emit(clear);
  int prefix = -1;
  for (std::uint8_t p : pixels) {
    if (prefix < 0) {
      prefix = p;
      continue;
    }
    auto it = table.find({prefix, p});
    if (it != table.end()) {
      prefix = it->second;
      continue;
    }
    emit(prefix);
    if (next < 4096) {
      table[{prefix, p}] = next++;
      if (next > (1 << size) && size < 12) ++size;
    } else {
      emit(clear);
      table.clear();
      size = min_size + 1;
      next = clear + 2;
    }
    prefix = p;
  }
  if (prefix >= 0) emit(prefix);
  emit(end);
  if (bits > 0) out.push_back(static_cast<std::uint8_t>(acc));
  return out;
}

// A GIF of one image, its pixels given row by row.
inline Bytes gif(int w, int h, const std::vector<std::uint8_t>& pixels, GifOptions o = {}) {
  Bytes b;
  b.insert(b.end(), {'G', 'I', 'F', '8', '9', 'a'});
  put16(b, static_cast<std::uint16_t>(w));
  put16(b, static_cast<std::uint16_t>(h));
  std::uint8_t packed = static_cast<std::uint8_t>((o.table_bits - 1) & 7);
  if (o.global_table) packed |= 0x80;
  if (o.sort_flag) packed |= 0x08;
  b.push_back(packed);
  b.push_back(0);
  b.push_back(0);
  if (o.global_table) {
    for (int i = 0; i < (1 << o.table_bits); ++i) {
      if (o.test_palette) {
        PALETTEENTRY e = test_colour(i);
        b.insert(b.end(), {e.peRed, e.peGreen, e.peBlue});
      } else {
        b.insert(b.end(), {static_cast<std::uint8_t>(10 + i), static_cast<std::uint8_t>(20 + i),
                           static_cast<std::uint8_t>(30 + i)});
      }
    }
  }
  if (o.extension_first) {
    b.insert(b.end(), {0x21, 0xF9, 4, 0x01, 0, 0, 3, 0});              // graphic control
    b.insert(b.end(), {0x21, 0xFE, 5, 'h', 'e', 'l', 'l', 'o', 0});    // comment
  }
  b.push_back(0x2C);
  put16(b, 0);
  put16(b, 0);
  put16(b, static_cast<std::uint16_t>(w));
  put16(b, static_cast<std::uint16_t>(h));
  b.push_back(o.interlaced_flag ? 0x40 : 0);
  const int min_size = o.min_code_size ? o.min_code_size : std::max(2, o.table_bits);
  b.push_back(static_cast<std::uint8_t>(min_size));
  Bytes data = lzw(pixels, min_size);
  for (std::size_t i = 0; i < data.size(); i += 255) {
    const std::size_t n = std::min<std::size_t>(255, data.size() - i);
    b.push_back(static_cast<std::uint8_t>(n));
    b.insert(b.end(), data.begin() + static_cast<std::ptrdiff_t>(i),
             data.begin() + static_cast<std::ptrdiff_t>(i + n));
  }
  b.push_back(0);
  if (o.trailer) b.push_back(0x3B);
  return b;
}

// A temporary root on an 8-bit screen of 64 x 48 (or the screen given).
class Engine : public plat::testing::TempRoot {
 protected:
  void SetUp() override {
    setenv("SAVERS_SCREEN", screen_spec(), 1);
    unsetenv("SAVERS_DESKTOP");
    TempRoot::SetUp();
  }
  void TearDown() override {
    TempRoot::TearDown();
    unsetenv("SAVERS_SCREEN");
  }
  virtual const char* screen_spec() const { return "64x48x8"; }

  static void use_screen(const char* spec) {
    setenv("SAVERS_SCREEN", spec, 1);
    plat::reset_all();
  }
};

// A plain visible popup window of the given place and size, with its own class.
inline HWND plain_window(int x, int y, int w, int h, const char* title = "scene") {
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "BrxTestWindow";
  RegisterClass(&wc);
  return CreateWindowEx(0, "BrxTestWindow", title, WS_POPUP | WS_VISIBLE, x, y, w, h, nullptr,
                        nullptr, nullptr, nullptr);
}

// Pixels of a bitmap object in image coordinates (row 0 at the top).
inline std::uint8_t& px(KNHANDLE h, int x, int y) {
  brx::Dib* d = brx::find<brx::Dib>(h);
  return d->bits[static_cast<std::ptrdiff_t>(d->height() - 1 - y) * d->stride + x];
}

// A bitmap filled with one index, its colour table the test palette's colours.
inline KNHANDLE filled_dib(int w, int h, std::uint8_t index) {
  KNHANDLE d = KN_CreateDibObject(w, h);
  brx::Dib* o = brx::find<brx::Dib>(d);
  for (int i = 0; i < 256; ++i) {
    PALETTEENTRY e = test_colour(i);
    o->colorTable[i] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
  }
  std::memset(o->bits, index, o->image_bytes());
  return d;
}

}  // namespace brx_test
