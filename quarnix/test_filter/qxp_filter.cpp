// A graphics import filter for ".qxp" files: "QXPIC", a mode letter, the width and
// height (16 bits each) and one byte a pixel, bottom row first. The picture comes back
// as an 8-bit grey DIB inside a metafile block. The mode letter makes it misbehave on
// purpose: 'G' good, 'B' a DIB header that claims more rows than the block holds, 'N'
// a metafile without a DIB record, 'F' a failed import, 'W' a slow import that waits
// (up to 30 s) until a file of the picture's name followed by ".go" exists.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "import_filter.h"
#include "win_crt.h"
#include "win_file.h"
#include "win_time.h"

using quarnix::FilterFileSpec;
using quarnix::FilterPicture;

namespace {

void put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

}  // namespace

extern "C" int WINAPI GetFilterInfo(short version, char*, HGLOBAL* preferences, void*) {
  if (preferences) *preferences = GlobalAlloc(GHND, 16);
  return version == quarnix::kFilterInterfaceVersion ? 2 : 0;
}

extern "C" int WINAPI ImportGr(HDC, FilterFileSpec* spec, FilterPicture* picture, HGLOBAL) {
  FILE* f = plat_fopen(spec->fullName, "rb");
  if (!f) return 1;
  std::vector<std::uint8_t> file;
  std::uint8_t buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) file.insert(file.end(), buf, buf + n);
  std::fclose(f);
  if (file.size() < 10 || std::memcmp(file.data(), "QXPIC", 5) != 0) return 1;
  const char mode = static_cast<char>(file[5]);
  if (mode == 'W') {
    const std::string go = std::string(spec->fullName) + ".go";
    for (int i = 0; i < 3000 && GetFileAttributes(go.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(10);
  }
  const int w = file[6] | (file[7] << 8), h = file[8] | (file[9] << 8);
  if (mode == 'F' || w == 0 || h == 0 || file.size() < 10u + static_cast<std::size_t>(w) * h) return 1;
  const int stride = (w + 3) & ~3;
  std::vector<std::uint8_t> dib;
  put32(dib, 40);
  put32(dib, static_cast<std::uint32_t>(w));
  put32(dib, static_cast<std::uint32_t>(mode == 'B' ? h * 100 : h));
  put16(dib, 1);
  put16(dib, 8);
  for (int i = 0; i < 6; ++i) put32(dib, 0);
  for (int i = 0; i < 256; ++i) put32(dib, static_cast<std::uint32_t>(i * 0x010101));
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* row = file.data() + 10 + static_cast<std::size_t>(y) * w;
    dib.insert(dib.end(), row, row + w);
    dib.insert(dib.end(), static_cast<std::size_t>(stride - w), 0);
  }
  std::vector<std::uint8_t> meta(18, 0);
  std::vector<std::uint8_t> record;
  if (mode == 'N') {
    put32(record, 5);
    put16(record, 0x0201);  // a background colour, no picture
    put32(record, 0);
  } else {
    put32(record, static_cast<std::uint32_t>((6 + 22 + dib.size()) / 2));
    put16(record, quarnix::kMetaStretchDib);
    record.insert(record.end(), 22, 0);
    record.insert(record.end(), dib.begin(), dib.end());
  }
  meta.insert(meta.end(), record.begin(), record.end());
  put32(meta, 3);
  put16(meta, 0);
  meta[0] = 1;
  meta[2] = 9;
  meta[4] = 0x00;
  meta[5] = 0x03;
  const std::uint32_t words = static_cast<std::uint32_t>(meta.size() / 2);
  std::memcpy(meta.data() + 6, &words, 4);
  HGLOBAL block = GlobalAlloc(GHND, meta.size());
  if (!block) return 1;
  std::memcpy(GlobalLock(block), meta.data(), meta.size());
  GlobalUnlock(block);
  picture->metafile = block;
  return 0;
}
