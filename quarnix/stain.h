// The Stain module: a picture spreads from the middle of each tile outwards, one-pixel
// rings at a time. Every pixel's palette index comes from one of ten generators over
// its distances to two to four random nodes; the tiling copies each ring into the
// other tiles, mirrored by tile parity.
#pragma once
#include <cstdint>
#include <memory>

#include "controls.h"

namespace quarnix {

inline constexpr int kStainGenerators = 10;
inline constexpr int kStainTableWidth = 5;  // entries per row of the distance tables

struct StainNode {
  std::int32_t x = 0, y = 0, colour = 0;
};

struct StainState {
  int lastX = -1, lastY = -1;
  StainNode nodes[4];
  int N = 2, F = 0, T = 0;
  float fx = 0, fy = 0;
  int diag = 0;
  std::unique_ptr<std::int32_t[]> dx2, dy2;  // (width + 2) and (height + 2) rows
  std::unique_ptr<std::uint8_t[]> rowBuffer;
  std::size_t rowBytes = 0;
  std::unique_ptr<std::uint8_t[]> info;  // header and 236 palette-relative entries
  int growth = 0;
  std::uint32_t durationMs = 0;
  int tilesX = 1, tilesY = 1, tileType = 0;
  std::uint32_t nextStart = 0;
  bool drawable = false;  // the area is large enough for the nodes

  bool allocated() const { return dx2 && dy2 && rowBuffer && info; }
};
extern StainState g_stain;

void InstallStainOps(EffectModule* m);

// Takes the tables and buffers for an area; false (and none taken) when they cannot be had.
bool AllocateStainTables(StainState& s, int width, int height);
// The squared distances of every column and row to the first N nodes.
void FillStainTables(StainState& s);
// A generator's value at (x, y), 32-bit two's complement arithmetic with wrap-around.
std::int32_t StainValue(const StainState& s, int T, int x, int y);
// The palette index of a value: the low 8 bits of its remainder by 236.
inline std::uint8_t StainIndex(std::int32_t v) { return static_cast<std::uint8_t>(v % 236); }
// The square root used by the field generator: a negative square gives INT32_MIN.
std::int32_t FieldRoot(std::int32_t q);
// The samples of a folded edge: entry k of `length` for stretches of `stretch` samples
// going forwards and backwards.
inline int FoldedSample(int k, int stretch) {
  return (k / stretch) % 2 == 0 ? k % stretch : stretch - k % stretch;
}

}  // namespace quarnix
