// The Plasma module: grows a plasma cloud by midpoint displacement in an 8-bit buffer
// of palette indices, showing the finished top-left part enlarged and mirrored into
// the four quarters while it grows; the complete cloud is transformed, shown whole
// and held before a new one starts.
#pragma once
#include <cstdint>
#include <memory>

#include "controls.h"

namespace quarnix {

inline constexpr int kPlasmaStack = 49;  // usable work-stack entries
inline constexpr std::uint32_t kPlasmaGrowing = 0xFFFFFFFFu;

struct PlasmaRect {
  std::int32_t x0, y0, x1, y1;
};

struct PlasmaState {
  int lastX = 0, lastY = 0, halfWidth = 0, halfHeight = 0;
  int stride = 0;
  std::unique_ptr<std::uint8_t[]> pixels;  // (height + 3) * stride bytes, bottom-up
  std::unique_ptr<std::uint8_t[]> info;    // BITMAPINFO with 236 palette-index entries
  bool allocated = false;
  float roughness = 0.5f;
  std::uint32_t updateMs = 0;
  int effect = 0;
  std::uint32_t durationMs = 0;
  PlasmaRect work[kPlasmaStack + 1] = {};  // entries 1..count
  int count = 0;
  int shownRows = 32;
  std::uint32_t nextUpdate = 0;
  bool done = false;
  std::uint32_t endTime = kPlasmaGrowing;

  std::uint8_t& p(int x, int y) { return pixels[static_cast<std::size_t>(y) * stride + x]; }
};
extern PlasmaState g_plasma;

void InstallPlasmaOps(EffectModule* m);

// "Roughness" 1..99 times 0.05; 100 draws a factor 1.0..3.95.
float PlasmaRoughness(int control);
// How far the cloud is complete along the diagonal from the screen's top-left corner.
int PlasmaProgress(PlasmaState& s);
// Up to `rounds` rectangles of the work stack, depth first from the top-left corner.
void PlasmaSubdivide(PlasmaState& s, int rounds);
// A new cloud in allocated buffers: one rectangle to work on and four random corners.
void SeedPlasma(PlasmaState& s);
std::int32_t PlasmaStart(EffectModule* m);
std::int32_t PlasmaStep(EffectModule* m);
std::int32_t PlasmaRelease(EffectModule* m);

}  // namespace quarnix
