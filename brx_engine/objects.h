// The engine's drawing objects (bitmaps, palettes, sprites, scenes) and the helpers
// the families share. The functions of brx.h are thin wrappers over these.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "brx.h"
#include "handles.h"

namespace brx {

inline constexpr int kPackedHeader = 1064;  // header and 256 colour entries

// Bytes per row of an 8-bit bitmap: the width rounded up to a multiple of 4.
constexpr int stride_of(int width) { return ((width * 8 + 31) / 32) * 4; }

// The largest bitmap the engine makes or wraps (each side, and the pixel bytes).
inline constexpr int kMaxSide = 32767;
inline constexpr std::int64_t kMaxImageBytes = 256ll << 20;

struct Dib : Object {
  static constexpr Kind kKind = Kind::Dib;
  ~Dib() override;

  HPALETTE palette = nullptr;
  std::uint8_t* buffer = nullptr;  // malloc'd packed bitmap, freed unless borrowed
  BITMAPINFOHEADER* header = nullptr;
  std::uint8_t* bits = nullptr;
  RGBQUAD* colorTable = nullptr;
  int stride = 0;
  void* sectionBits = nullptr;
  HBITMAP sectionBitmap = nullptr;
  int borrowed = 0;
  int transparentIndex = 0;

  int width() const { return header->biWidth; }
  int height() const { return header->biHeight; }
  std::size_t image_bytes() const {
    return static_cast<std::size_t>(stride) * static_cast<std::size_t>(height());
  }
};

struct Pal : Object {
  static constexpr Kind kKind = Kind::Pal;
  ~Pal() override;

  HPALETTE handle = nullptr;
  // The logical palette record: version, count, 256 entries.
  struct Base {
    WORD version = 0;
    WORD count = 0;
    PALETTEENTRY entries[256] = {};
  };
  std::unique_ptr<Base> base = std::make_unique<Base>();
  std::uint8_t fadeStep = 16;
  PALETTEENTRY current[256] = {};
};
static_assert(sizeof(Pal::Base) == 1028);

struct Anim : Object {
  static constexpr Kind kKind = Kind::Anim;
  struct Frame {
    KNHANDLE bitmap = 0;
    RECT source{};
  };
  Frame frames[100];
  KNHANDLE target = 0;
  int x = -9000, y = -9000, z = 0;
  int dx = 0, dy = 0;
  int pendingMove = 1;
  int pendingX = -9000, pendingY = -9000;
  int zChanged = 0;
  int drawMode = KN_DrawTransparent;
  int state = KN_AnimShown;
  int frameCount = 0, currentFrame = 0, previousFrame = 0;
  int frameWidth = 0, frameHeight = 0;
  int fadePercent = 0;
  int updateDelay = 0, frameDelay = 0;
  int data = 0, tag = 0;
  int dirty = 0;

  RECT bounds() const { return {x, y, x + frameWidth, y + frameHeight}; }
  int step();
  void draw(const RECT* clip);
};

struct Scene : Object {
  static constexpr Kind kKind = Kind::Scene;
  ~Scene() override;

  std::vector<KNHANDLE> list;  // sprites in list order (the linked nodes)
  RECT dirtyRects[100] = {};
  HWND window = nullptr;
  KNHANDLE background = 0;
  KNHANDLE work = 0;
  KNHANDLE palette = 0;
  std::uint8_t* sectionHeader = nullptr;
  void* sectionBits = nullptr;
  HBITMAP sectionBitmap = nullptr;
  int sortOnUpdate = 1;
  RECT bounds{};
  POINT location{};

  void update(bool full);
};

// Rectangles: empty when right <= left or bottom <= top.
bool rect_empty(const RECT& r);
bool rect_intersect(const RECT& a, const RECT& b, RECT* out);
RECT rect_union(const RECT& a, const RECT& b);
bool rect_unused(const RECT& r);  // all four coordinates 0

// Bitmaps.
std::unique_ptr<Dib> make_blank_dib(int width, int height);
// Points the object at a packed bitmap (header, colour table, bits, stride).
void point_at(Dib& d, std::uint8_t* packed);
void bind_to_palette(Dib& d, const Pal* pal);
// Opaque or transparent transfer; clipped to both bitmaps.
void transfer(const Dib& src, Dib& dst, int dx, int dy, int w, int h, int sx, int sy,
              bool transparent);
void dissolve(const Dib& src, Dib& dst, int dx, int dy, int w, int h, int sx, int sy, int fade);
// The library's own 15-bit generator (never seeded) used by the dissolve.
int next_random();
void reset_random_for_tests();

// Palettes: 1 when synchronised with the device.
bool palette_data_ok(const std::uint8_t* data, std::size_t size);
// The same for palette data in memory, sized by its RIFF header and, inside an archive
// the engine holds, by its member.
bool palette_image_ok(const std::uint8_t* data);
int load_palette(Pal& p, HDC dc, const std::uint8_t* data);

// The GIF decoder: a malloc'd packed bitmap, or null.
std::uint8_t* decode_gif(const std::uint8_t* data, std::size_t size);

}  // namespace brx
