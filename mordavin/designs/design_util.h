// What the designs share beyond the engine: the shell's vote-weighted picks (plain
// regime picks while no saver window exists), the background flag, the colour of the
// last whole-screen fill, and small numeric guards.
#pragma once
#include <cstdint>

#include "engine/arith.h"
#include "engine/saver.h"
#include "ftcolor.h"

// Set when a background has been painted under a picture; a design that ends a section
// of its own clears it so that the next picture gets its background again.
extern bool background_done;
// The colour of the last fill of the whole screen (black at program start).
extern ft_Color screen_colour;

namespace design {

// A vote-weighted choice 0..count-1 of table `slot`, recorded in that slot's history.
int pick_voted(int count, int slot);
void remember_in(int slot, int value);
void remember_a(int value);
// The regime's rare mode (0..3).
int regime_mode();
// The design's background, at most once; marks the background as painted.
void paint_background(Saver& s);
// a + b within the i32 range (work budgets that long passes raise).
inline std::int32_t add_sat(std::int32_t a, std::int64_t b) { return clamp_i32(static_cast<std::int64_t>(a) + b); }
// The refusing draw form: the section ends and the next design starts afresh.
void refuse(Saver& s);

// A memory device context compatible with a paint context, with the display palette
// selected (not as background) and realised, and a compatible bitmap of w by h selected
// into it (zero-filled, as every new bitmap). Everything is released with the object.
class MemoryBitmap {
 public:
  MemoryBitmap(HDC paint, int w, int h);
  ~MemoryBitmap();
  MemoryBitmap(const MemoryBitmap&) = delete;
  MemoryBitmap& operator=(const MemoryBitmap&) = delete;
  // Whether the context and the bitmap exist.
  bool ok() const { return dc != nullptr && bitmap != nullptr; }
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;

 private:
  HGDIOBJ old_bitmap_ = nullptr;
  HPALETTE old_palette_ = nullptr;
};

// A pixel read from a device context as a colour value of the family: bit 25 added
// unless rgb_mode is set.
std::uint32_t read_pixel(HDC h, int x, int y);

}  // namespace design
