// The GIF decoder: the first image of a GIF held in memory becomes an 8-bit packed
// bitmap. Only the global colour table is read; local tables and interlacing are
// ignored (interlaced rows come out in their stored order).
#include <cstdlib>
#include <cstring>

#include "objects.h"

namespace brx {

namespace {

constexpr int kRowBuffer = 32000;  // the widest image the decoder takes

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool has(std::size_t n) const { return size_ - pos_ >= n; }
  int byte() { return pos_ < size_ ? data_[pos_++] : -1; }
  const std::uint8_t* take(std::size_t n) {
    if (!has(n)) return nullptr;
    const std::uint8_t* p = data_ + pos_;
    pos_ += n;
    return p;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// Codes of `size` bits, least significant bit first, from the image's sub-blocks.
class CodeReader {
 public:
  explicit CodeReader(Input& in) : in_(in) {}
  // -1 when the data has ended.
  int read(int size) {
    while (bit_count_ < size) {
      int b = next_byte();
      if (b < 0) return -1;
      bits_ |= static_cast<std::uint32_t>(b) << bit_count_;
      bit_count_ += 8;
    }
    const int code = static_cast<int>(bits_ & ((1u << size) - 1));
    bits_ >>= size;
    bit_count_ -= size;
    return code;
  }

 private:
  int next_byte() {
    if (ended_) return -1;
    if (left_ == 0) {
      const int count = in_.byte();
      if (count <= 0) {
        ended_ = true;
        return -1;
      }
      left_ = count;
    }
    const int b = in_.byte();
    if (b < 0) {
      ended_ = true;
      return -1;
    }
    --left_;
    return b;
  }

  Input& in_;
  std::uint32_t bits_ = 0;
  int bit_count_ = 0;
  int left_ = 0;
  bool ended_ = false;
};

// Fills rows top-down into the bottom-up bitmap until the data or the rows run out.
void decode_pixels(Input& in, std::uint8_t* bits, int width, int height, int stride) {
  const int min_size = in.byte();
  if (min_size < 2 || min_size > 9) return;
  CodeReader reader(in);
  const int clear = 1 << min_size;
  const int end = clear + 1;
  int size = min_size + 1;
  int next = clear + 2;
  int limit = 1 << size;
  static thread_local std::uint16_t prefix[4096];
  static thread_local std::uint8_t suffix[4096];
  static thread_local std::uint8_t stack[4097];
  int old = -1;
  std::uint8_t first = 0;
  int col = 0, row = 0;
  std::uint8_t* out = bits + static_cast<std::ptrdiff_t>(height - 1) * stride;
  auto emit = [&](std::uint8_t v) {
    out[col] = v;
    if (++col == width) {
      col = 0;
      if (++row < height) out -= stride;
    }
  };
  while (row < height) {
    int code = reader.read(size);
    if (code < 0 || code == end) return;
    if (code == clear) {
      size = min_size + 1;
      next = clear + 2;
      limit = 1 << size;
      old = -1;
      continue;
    }
    if (old < 0) {
      if (code >= clear) return;  // a string code with no table behind it
      first = static_cast<std::uint8_t>(code);
      emit(first);
      old = code;
      continue;
    }
    const int in_code = code;
    int depth = 0;
    // The next free code, and any code above it, is the previous string plus its own
    // first character.
    if (code >= next) {
      stack[depth++] = first;
      code = old;
    }
    while (code > end) {
      if (depth >= 4096) return;  // a cycle in the table
      stack[depth++] = suffix[code];
      code = prefix[code];
    }
    if (code >= clear) return;
    first = static_cast<std::uint8_t>(code);
    stack[depth++] = first;
    while (depth > 0 && row < height) emit(stack[--depth]);
    const int made = next;
    if (next < 4096) {
      prefix[next] = static_cast<std::uint16_t>(old);
      suffix[next] = first;
      ++next;
      if (next >= limit && size < 12) {
        ++size;
        limit <<= 1;
      }
    }
    // A code at or beyond the table stands for the entry made now.
    old = in_code < made ? in_code : made;
  }
}

}  // namespace

std::uint8_t* decode_gif(const std::uint8_t* data, std::size_t size) {
  if (!data) return nullptr;
  Input in(data, size);
  const std::uint8_t* screen = in.take(13);
  if (!screen) return nullptr;
  const std::uint8_t packed = screen[10];
  if (!(packed & 0x80)) return nullptr;
  const int entries = 2 << (packed & 7);
  const std::uint8_t* table = in.take(3 * static_cast<std::size_t>(entries));
  if (!table) return nullptr;
  for (;;) {
    const int b = in.byte();
    if (b == 0x21) {
      if (in.byte() < 0) return nullptr;
      for (;;) {
        const int count = in.byte();
        if (count < 0) return nullptr;
        if (count == 0) break;
        if (!in.take(static_cast<std::size_t>(count))) return nullptr;
      }
      continue;
    }
    if (b != 0x2C) return nullptr;
    const std::uint8_t* desc = in.take(9);
    if (!desc) return nullptr;
    const int width = desc[4] | (desc[5] << 8);
    const int height = desc[6] | (desc[7] << 8);
    if (width <= 0 || height <= 0 || width > kRowBuffer) return nullptr;
    const int stride = stride_of(width);
    const std::int64_t bytes = static_cast<std::int64_t>(stride) * height;
    if (bytes > kMaxImageBytes) return nullptr;
    auto* out = static_cast<std::uint8_t*>(std::calloc(1, kPackedHeader + bytes));
    if (!out) return nullptr;
    auto* h = reinterpret_cast<BITMAPINFOHEADER*>(out);
    h->biSize = 40;
    h->biWidth = width;
    h->biHeight = height;
    h->biPlanes = 1;
    h->biBitCount = 8;
    h->biSizeImage = static_cast<DWORD>(bytes);
    // Always a full table, so the pixels lie at byte 1064 as every bitmap's do;
    // entries past the file's table are black.
    h->biClrUsed = 256;
    h->biClrImportant = 256;
    auto* colours = reinterpret_cast<RGBQUAD*>(out + 40);
    for (int i = 0; i < entries; ++i) {
      colours[i].rgbRed = table[3 * i];
      colours[i].rgbGreen = table[3 * i + 1];
      colours[i].rgbBlue = table[3 * i + 2];
    }
    decode_pixels(in, out + kPackedHeader, width, height, stride);
    return out;
  }
}

}  // namespace brx

extern "C" KNHANDLE KN_GIF2Dib(const void* data, std::uint32_t size) {
  std::uint8_t* packed = brx::decode_gif(static_cast<const std::uint8_t*>(data), size);
  if (!packed) return 0;
  KNHANDLE h = KN_CreateDibObjectFromData(packed);
  if (!h) std::free(packed);
  return h;
}
