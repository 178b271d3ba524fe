#include "dib.h"

#include <cmath>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "win_crt.h"

namespace quarnix {

bool TileAdmitted(int column, int row, int tileType) {
  int parity = (column + row) & 1;
  if (tileType == 1) return parity == 1;
  if (tileType == 2) return parity == 0;
  return true;
}

void RotatePoint(POINT& p, float angle) {
  double c = std::cos(static_cast<double>(angle)), s = std::sin(static_cast<double>(angle));
  double x = p.x, y = p.y;
  p.x = static_cast<LONG>(std::trunc(x * c + y * s));
  p.y = static_cast<LONG>(std::trunc(-x * s + y * c));
}

void CopyRingToTiles(HDC dc, int tilesX, int tilesY, int tileW, int tileH, int tileType, int ringW, int ringH,
                     int left, int top, int right, int bottom, int left0, int top0, int right0, int bottom0) {
  bool skip = left != 0;
  int dx = right0 - left0, dy = bottom0 - top0;
  for (int j = 0; j < tilesY; ++j)
    for (int i = 0; i < tilesX; ++i) {
      if (!TileAdmitted(i, j, tileType)) continue;
      if (skip) {
        skip = false;
        continue;
      }
      int X = left0 + i * tileW, Y = top0 + j * tileH;
      bool oddC = i & 1, oddR = j & 1;
      auto row = [&](int srcY, int dstX, int dstY) {
        if (oddC)
          StretchBlt(dc, dstX + ringW - 1, dstY, -ringW, 1, dc, left, srcY, ringW, 1, SRCCOPY);
        else
          BitBlt(dc, dstX, dstY, ringW, 1, dc, left, srcY, SRCCOPY);
      };
      auto col = [&](int srcX, int dstX, int dstY) {
        if (oddR)
          StretchBlt(dc, dstX, dstY + ringH - 1, 1, -ringH, dc, srcX, top, 1, ringH, SRCCOPY);
        else
          BitBlt(dc, dstX, dstY, 1, ringH, dc, srcX, top, SRCCOPY);
      };
      // Rows: flipped top to bottom on odd rows; columns: swapped on odd columns.
      row(oddR ? bottom : top, X, Y);
      row(oddR ? top : bottom, X, Y + dy);
      col(oddC ? right : left, X, Y);
      col(oddC ? left : right, X + dx, Y);
    }
}

void BoxBlur(std::uint8_t* bits, int S, int width, int height) {
  if (width < 4 || height < 4) return;
  for (int x = 1; x <= width - 3; ++x)
    for (int y = 1; y <= height - 3; ++y) {
      int sum = 0;
      for (int b = -1; b <= 1; ++b) {
        const std::uint8_t* r = bits + static_cast<std::ptrdiff_t>(y + b) * S + x;
        sum += r[-1] + r[0] + r[1];
      }
      bits[static_cast<std::ptrdiff_t>(y) * S + x] = static_cast<std::uint8_t>(sum / 9);
    }
}

namespace {

// The checkered exchange: f flips at each row start and before each pixel; a pixel is
// exchanged when f is set after its flip.
template <class Partner>
void checkered(std::uint8_t* bits, int S, int rows, int cols, Partner partner) {
  bool f = false;
  for (int y = 0; y < rows; ++y) {
    f = !f;
    for (int x = 0; x < cols; ++x) {
      f = !f;
      if (!f) continue;
      auto [px, py] = partner(x, y);
      std::swap(bits[static_cast<std::ptrdiff_t>(y) * S + x], bits[static_cast<std::ptrdiff_t>(py) * S + px]);
    }
  }
}

}  // namespace

void TransformPixels(std::uint8_t* bits, int lastX, int lastY, int mode) {
  int S = DibStride8(lastX + 1);
  if (mode == 0) mode = crt_rand() % 20;
  if (mode > 10) {
    BoxBlur(bits, S, lastX, lastY);
    mode -= 10;
  }
  if (mode < 1 || mode > 10) return;
  std::vector<std::uint8_t> copy;
  if (mode >= 4 && mode <= 9) {
    try {
      copy.assign(bits, bits + static_cast<std::size_t>(lastY + 1) * static_cast<std::size_t>(S));
    } catch (const std::bad_alloc&) {
      return;
    }
  }
  auto C = [&](int x, int y) { return copy[static_cast<std::size_t>(y) * S + x]; };
  auto take = [&](auto src) {
    for (int y = 0; y < lastY; ++y)
      for (int x = 0; x < lastX; ++x) {
        std::uint8_t& p = bits[static_cast<std::ptrdiff_t>(y) * S + x];
        if (p > 127) p = src(x, y);
      }
  };
  auto mode1 = [&] {
    checkered(bits, S, lastY, lastX / 2 + 1, [&](int x, int y) { return std::pair{lastX - x, lastY - y}; });
  };
  switch (mode) {
    case 1: mode1(); break;
    case 2: checkered(bits, S, lastY, lastX / 2 + 1, [&](int x, int y) { return std::pair{lastX - x, y}; }); break;
    case 3:
      if (lastY >= 2)
        checkered(bits, S, lastY / 2, lastX - 1, [&](int x, int y) { return std::pair{x, lastY - y}; });
      break;
    case 4: case 7: take([&](int x, int y) { return C(lastX - x, lastY - y); }); break;
    case 5: case 8: take([&](int x, int y) { return C(lastX - x, y); }); break;
    case 6: case 9: take([&](int x, int y) { return C(x, lastY - y); }); break;
    case 10: BoxBlur(bits, S, lastX, lastY); break;
  }
  if (mode >= 7 && mode <= 9) mode1();
}

std::uint16_t ColourTableSize(const void* header) {
  std::uint32_t size;
  std::memcpy(&size, header, 4);
  if (size == sizeof(BITMAPCOREHEADER)) {
    BITMAPCOREHEADER h;
    std::memcpy(&h, header, sizeof h);
    return h.bcBitCount <= 8 ? static_cast<std::uint16_t>(3u << h.bcBitCount) : 0;
  }
  BITMAPINFOHEADER h;
  std::memcpy(&h, header, sizeof h);
  unsigned colours = h.biClrUsed & 0xFFFF;
  if (!colours && h.biBitCount <= 8) colours = 1u << h.biBitCount;
  unsigned bytes = 4 * colours;
  if (h.biCompression == BI_BITFIELDS) bytes += 12;
  return static_cast<std::uint16_t>(bytes);
}

HBITMAP CreateDib8(HDC dc, bool grey, int width, int height, BITMAPINFO** info, void** bits) {
  auto* bi = static_cast<BITMAPINFO*>(LocalAlloc(LPTR, sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD)));
  if (info) *info = bi;
  if (!bi) return nullptr;
  BITMAPINFOHEADER& h = bi->bmiHeader;
  h.biSize = 40;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = 8;
  h.biCompression = BI_RGB;
  h.biClrUsed = 256;
  RGBQUAD* table = bi->bmiColors;
  if (grey) {
    for (int i = 0; i < 256; ++i) {
      BYTE v = static_cast<BYTE>(i);
      table[i] = RGBQUAD{v, v, v, 0};
    }
  } else {
    GetDIBColorTable(dc, 0, 256, table);
  }
  return CreateDIBSection(dc, bi, DIB_RGB_COLORS, bits, nullptr, 0);
}

namespace {

int lowest_bit(DWORD m) {
  int n = 0;
  while (m && !(m & 1u)) m >>= 1, ++n;
  return n;
}
int bit_count(DWORD m) {
  int n = 0;
  for (; m; m &= m - 1) ++n;
  return n;
}
// At most 8 bits: the lowest set bits go first.
DWORD narrowed(DWORD m) {
  while (bit_count(m) > 8) m &= m - 1;
  return m;
}
int stride(int width, int bpp) { return ((width * bpp + 31) / 32) * 4; }

}  // namespace

void ConvertToGrey8(const DibSectionInfo& src, const DibSectionInfo& dst) {
  if (src.bpp != 16 && src.bpp != 24 && src.bpp != 32) return;
  if (!src.bits || !dst.bits || src.width <= 0 || src.height <= 0) return;
  const int ss = stride(src.width, src.bpp), ds = stride(src.width, 8);
  const auto* in = static_cast<const std::uint8_t*>(src.bits);
  auto* out = static_cast<std::uint8_t*>(dst.bits);
  DWORD m[3];
  if (src.compression != BI_RGB)
    for (int c = 0; c < 3; ++c) m[c] = src.masks[c];
  else if (src.bpp == 16)
    m[0] = 0x7C00, m[1] = 0x03E0, m[2] = 0x001F;
  else
    m[0] = 0xFF0000, m[1] = 0x00FF00, m[2] = 0x0000FF;
  int shift[3], up[3];
  for (int c = 0; c < 3; ++c) {
    m[c] = narrowed(m[c]);
    shift[c] = lowest_bit(m[c]);
    up[c] = 8 - bit_count(m[c]);
  }
  for (int y = 0; y < src.height; ++y) {
    const std::uint8_t* r = in + static_cast<std::ptrdiff_t>(y) * ss;
    std::uint8_t* o = out + static_cast<std::ptrdiff_t>(y) * ds;
    if (src.bpp == 24) {
      for (int x = 0; x < src.width; ++x, r += 3) o[x] = static_cast<std::uint8_t>((r[0] + r[1] + r[2]) / 3);
      continue;
    }
    for (int x = 0; x < src.width; ++x) {
      DWORD p = src.bpp == 16 ? static_cast<DWORD>(r[2 * x] | r[2 * x + 1] << 8)
                              : static_cast<DWORD>(r[4 * x] | r[4 * x + 1] << 8 | r[4 * x + 2] << 16 |
                                                   static_cast<DWORD>(r[4 * x + 3]) << 24);
      unsigned sum = 0;
      for (int c = 0; c < 3; ++c) sum += (((p & m[c]) >> shift[c]) << up[c]) & 0xFF;
      o[x] = static_cast<std::uint8_t>(sum / 3);
    }
  }
}

}  // namespace quarnix
