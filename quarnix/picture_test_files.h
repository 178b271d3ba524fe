// Picture files written by the tests: 8-bit BMP files (plain or RLE8), 24-bit ones and
// the ".qxp" files of the tests' import filter, plus the filter's registration.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "import_filter.h"
#include "testing/core/fixture.h"
#include "winapi.h"

namespace quarnix::testing {

// `bytes` little-endian bytes of v (up to 8).
inline void put(std::string& s, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// pixel(x, y) gives the byte (8 bits) or the 0xRRGGBB colour (24 bits) of row y, counted
// from the bottom. An 8-bit file has a colour table with entry i = (i, 255 - i, i / 2).
template <class Pixel>
std::string MakeBmp(int w, int h, int bpp, bool rle, Pixel pixel) {
  std::string pixels;
  if (bpp == 8 && rle) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w;) {
        int run = 1;
        while (x + run < w && run < 255 && pixel(x + run, y) == pixel(x, y)) ++run;
        put(pixels, static_cast<std::uint32_t>(run), 1);
        put(pixels, static_cast<std::uint32_t>(pixel(x, y)), 1);
        x += run;
      }
      put(pixels, 0, 2);  // end of line
    }
    pixels.push_back(0);
    pixels.push_back(1);  // end of bitmap
  } else {
    const int stride = ((w * bpp + 31) / 32) * 4;
    for (int y = 0; y < h; ++y) {
      std::string row;
      for (int x = 0; x < w; ++x) put(row, static_cast<std::uint32_t>(pixel(x, y)), bpp / 8);
      row.resize(static_cast<std::size_t>(stride), 0);
      pixels += row;
    }
  }
  const std::uint32_t table = bpp == 8 ? 1024 : 0;
  std::string f = "BM";
  put(f, static_cast<std::uint32_t>(14 + 40 + table + pixels.size()), 4);
  put(f, 0, 4);
  put(f, 14 + 40 + table, 4);
  put(f, 40, 4);
  put(f, static_cast<std::uint32_t>(w), 4);
  put(f, static_cast<std::uint32_t>(h), 4);
  put(f, 1, 2);
  put(f, static_cast<std::uint32_t>(bpp), 2);
  put(f, rle ? 1 : 0, 4);
  put(f, rle ? static_cast<std::uint32_t>(pixels.size()) : 0, 4);
  put(f, 0, 8);
  put(f, 0, 8);
  for (std::uint32_t i = 0; i < table / 4; ++i) put(f, i | ((255 - i) << 8) | ((i / 2) << 16), 4);
  return f + pixels;
}

// A ".qxp" picture: grey pixels, bottom row first; mode 'G', 'B', 'N' or 'F'.
template <class Pixel>
std::string MakeQxp(int w, int h, char mode, Pixel pixel) {
  std::string f = "QXPIC";
  f.push_back(mode);
  put(f, static_cast<std::uint32_t>(w), 2);
  put(f, static_cast<std::uint32_t>(h), 2);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) f.push_back(static_cast<char>(pixel(x, y)));
  return f;
}

// Copies the built test filter to `win_path` in the root.
inline bool InstallTestFilter(const std::string& win_path) {
  const char* bin = std::getenv("SAVERS_BIN");
  if (!bin) return false;
  auto host = plat::testing::host_path(win_path);
  std::error_code ec;
  std::filesystem::create_directories(host.parent_path(), ec);
  std::filesystem::copy_file(std::filesystem::path(bin) / "qxpimp.flt", host,
                             std::filesystem::copy_options::overwrite_existing, ec);
  return !ec;
}

inline void RegisterFilter(const char* key, const char* name, const char* extensions, const char* path) {
  HKEY h;
  const std::string sub = std::string(kImportFilterKey) + "\\" + key;
  RegCreateKeyEx(HKEY_LOCAL_MACHINE, sub.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr);
  auto set = [&](const char* value, const char* text) {
    RegSetValueEx(h, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), static_cast<DWORD>(std::strlen(text) + 1));
  };
  set("Name", name);
  set("Extensions", extensions);
  set("Path", path);
  RegCloseKey(h);
}

}  // namespace quarnix::testing
