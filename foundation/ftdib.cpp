/*
 * Reads a .bmp file into one locked global memory block, leaving out its 14-byte file header, and
 * draws it straight from there. The constructor checks the sizes, reads in chunks and keeps the
 * block only if validate() accepts it, so the getters need just a null check. They decode the
 * header anew on each call, and paint() gives GDI the same block as both header and pixels.
 */
#include "ftdib.h"

#include <algorithm>
#include <cstring>

#include "ftdc.h"

namespace {

// Built byte by byte, lowest first, so neither the alignment of p nor the machine's byte order
// matters.
std::uint32_t rd32(const BYTE* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t rd16(const BYTE* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

ft_Dib::ft_Dib(const char* path) {
  if (!path) return;
  HANDLE f = CreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  BYTE head[14] = {};
  DWORD got = 0;
  if (!ReadFile(f, head, 14, &got, nullptr) || got != 14 || head[0] != 'B' || head[1] != 'M') {
    CloseHandle(f);
    return;
  }
  const std::uint32_t stated = rd32(head + 2);
  // The stated size must fit what is really there, and stay within the cap.
  const DWORD real = GetFileSize(f, nullptr);
  // More than 18 bytes means that size_ is at least 5, so the header's own size field can be read.
  if (stated <= 14 + 4 || stated > max_file_size || real == INVALID_FILE_SIZE || stated > real) {
    CloseHandle(f);
    return;
  }
  size_ = stated - 14;
  memory_ = GlobalAlloc(GMEM_MOVEABLE, size_);
  data_ = memory_ ? static_cast<BYTE*>(GlobalLock(memory_)) : nullptr;
  if (!data_) {
    if (memory_) GlobalFree(memory_);
    memory_ = nullptr;
    CloseHandle(f);
    return;
  }
  std::uint32_t done = 0;
  bool ok = true;
  while (done < size_) {
    const DWORD chunk = std::min<std::uint32_t>(32768u, size_ - done);
    DWORD n = 0;
    // A short read counts as a failure, since size_ was already checked against the real file
    // size.
    if (!ReadFile(f, data_ + done, chunk, &n, nullptr) || n != chunk) {
      ok = false;
      break;
    }
    done += n;
  }
  CloseHandle(f);
  loaded_ = ok && validate();
  if (!loaded_) {
    // Clearing both pointers keeps the destructor from freeing the block again and makes the
    // getters return zero or null.
    GlobalUnlock(memory_);
    GlobalFree(memory_);
    memory_ = nullptr;
    data_ = nullptr;
    size_ = 0;
  }
}

ft_Dib::~ft_Dib() {
  if (memory_) {
    GlobalUnlock(memory_);
    GlobalFree(memory_);
  }
}

std::uint32_t ft_Dib::header_size() const { return data_ ? rd32(data_) : 0; }

int ft_Dib::width() const {
  if (!data_) return 0;
  return header_size() == 12 ? rd16(data_ + 4) : static_cast<std::int32_t>(rd32(data_ + 4));
}

// Negative for a top-down bitmap with the longer header; the 12-byte header has only unsigned
// 16-bit sizes.
int ft_Dib::height() const {
  if (!data_) return 0;
  return header_size() == 12 ? rd16(data_ + 6) : static_cast<std::int32_t>(rd32(data_ + 8));
}

// At 8 bits the table ends at 12 + 256 * 3 = 780 or 40 + 256 * 4 = 1064; with 16 colours used, the
// latter becomes 104.
std::size_t ft_Dib::bits_offset() const {
  if (!data_) return 0;
  const std::uint32_t hs = header_size();
  if (hs == 12) {
    const unsigned bpp = rd16(data_ + 10);
    const std::size_t entries = bpp >= 24 ? 0 : (std::size_t{1} << bpp);
    return hs + entries * 3;
  }
  const unsigned bpp = rd16(data_ + 14);
  std::size_t entries = 0;
  const std::uint32_t used = hs >= 36 ? rd32(data_ + 32) : 0;
  if (used != 0) {
    entries = used;
  } else if (bpp < 24) {
    entries = std::size_t{1} << bpp;
  }
  return hs + entries * 4;
}

const BYTE* ft_Dib::bits() const { return data_ ? data_ + bits_offset() : nullptr; }

bool ft_Dib::validate() const {
  if (size_ < 4) return false;
  const std::uint32_t hs = rd32(data_);
  // The longer header must reach byte 16, where the depth field ends.
  if (hs < 12 || (hs > 12 && hs < 16) || hs > size_) return false;
  std::int64_t w, h;
  unsigned bpp, planes;
  std::uint32_t used = 0;
  if (hs == 12) {
    w = rd16(data_ + 4);
    h = rd16(data_ + 6);
    planes = rd16(data_ + 8);
    bpp = rd16(data_ + 10);
  } else {
    if (hs < 16) return false;
    w = static_cast<std::int32_t>(rd32(data_ + 4));
    h = static_cast<std::int32_t>(rd32(data_ + 8));
    planes = rd16(data_ + 12);
    bpp = rd16(data_ + 14);
    // Compressed bitmaps are not read.
    if (hs >= 20 && rd32(data_ + 16) != BI_RGB) return false;
    if (hs >= 36) used = rd32(data_ + 32);
    // Done in 64 bits, so even the lowest 32-bit height can be negated.
    if (h < 0) h = -h;  // top-down rows
  }
  if (planes != 1 || w <= 0 || h <= 0 || w > 32768 || h > 32768) return false;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24) return false;
  if (bpp <= 8 && used > (1u << bpp)) return false;
  if (bpp == 24 && used > 256) return false;
  // Must follow the depth check, because bits_offset() shifts by the depth.
  const std::uint64_t table_end = bits_offset();
  // Rows are padded to 4 bytes: 5 pixels of 8 bits take 8 bytes.
  const std::uint64_t stride = ((static_cast<std::uint64_t>(w) * bpp + 31) / 32) * 4;
  return table_end + stride * static_cast<std::uint64_t>(h) <= size_;
}

void ft_Dib::paint(ft_Dc& dc, int x, int y) const {
  if (!loaded_) return;
  const int w = width();
  int h = height();
  // GDI wants a positive row count here and takes the row direction from the header.
  if (h < 0) h = -h;
  SetDIBitsToDevice(dc.handle, x, y, static_cast<DWORD>(w), static_cast<DWORD>(h), 0, 0, 0,
                    static_cast<UINT>(h), bits(), reinterpret_cast<const BITMAPINFO*>(data_),
                    DIB_RGB_COLORS);
}
