/*
 * Fills an 8-bit buffer of palette indices with a plasma cloud, a bounded number of rectangles per
 * step, and paints it in stages. Start reads the controls, allocates the buffers if there are
 * none, and seeds four corners and one rectangle on a work stack. Step subdivides from that stack,
 * shows the picture when enough of it is new, then holds it until its time is up. A zero pixel
 * means not computed yet, which both the subdivision and the progress measure rely on. The state
 * lives in g_plasma, so modules with these operations share one cloud.
 */
#include "plasma.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "dib.h"
#include "win_crt.h"

namespace quarnix {

PlasmaState g_plasma;

namespace {

constexpr std::size_t kInfoBytes = 1064;

// Slot 0 stays unused because the count rises before the write. Room on the stack is the caller's
// concern.
void push(PlasmaState& s, PlasmaRect r) { s.work[++s.count] = r; }

// A displaced edge midpoint between two end pixels, kept to the animated entries.
std::uint8_t displaced(const PlasmaState& s, int a, int b, int length) {
  const float r = static_cast<float>(crt_rand()) * (1.0f / 32767.0f);
  // The offset is at most half the edge length times the roughness: length 32 at roughness 1.0
  // moves the average by up to 16 either way, so detail gets finer as rectangles shrink.
  const float v = (r - 0.5f) * static_cast<float>(length) * s.roughness + static_cast<float>((a + b) / 2);
  int value = crt::to_int(v);
  // Entry 0 also marks an uncomputed pixel, so an undershoot becomes 5 instead of 0.
  if (value < 0) value = 5;
  if (value > 235) value = 231;
  return static_cast<std::uint8_t>(value);
}

bool allocate_buffers(PlasmaState& s, int width, int height) {
  s.lastX = width - 1;
  s.lastY = height - 1;
  s.halfWidth = width / 2;
  s.halfHeight = height / 2;
  s.stride = DibStride8(width);
  const std::size_t bytes = static_cast<std::size_t>(height + 3) * static_cast<std::size_t>(s.stride);
  s.pixels.reset(new (std::nothrow) std::uint8_t[bytes]());
  s.info.reset(new (std::nothrow) std::uint8_t[kInfoBytes]());
  // Either both buffers exist or neither does.
  if (!s.pixels || !s.info) {
    s.pixels.reset();
    s.info.reset();
    return false;
  }
  auto* bi = reinterpret_cast<BITMAPINFO*>(s.info.get());
  bi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi->bmiHeader.biWidth = width;
  bi->bmiHeader.biHeight = height;
  bi->bmiHeader.biPlanes = 1;
  bi->bmiHeader.biBitCount = 8;
  bi->bmiHeader.biCompression = BI_RGB;
  bi->bmiHeader.biClrUsed = 236;
  auto* entries = reinterpret_cast<std::uint16_t*>(s.info.get() + sizeof(BITMAPINFOHEADER));
  // With DIB_PAL_COLORS the table holds 16-bit palette indices instead of colours. The identity
  // mapping makes pixel value i select palette entry i.
  for (std::uint16_t i = 0; i < 236; ++i) entries[i] = i;
  return true;
}

void show(EffectModule* m, PlasmaState& s, int progress, bool whole) {
  const auto* bi = reinterpret_cast<const BITMAPINFO*>(s.info.get());
  const int width = s.lastX + 1, height = s.lastY + 1;
  HDC dc = m->dc;
  if (whole) {
    SetDIBitsToDevice(dc, 0, 0, width, height, 0, 0, 0, height, s.pixels.get(), bi, DIB_PAL_COLORS);
    return;
  }
  // The top progress rows as seen on the screen, counted from the DIB's bottom.
  StretchDIBits(dc, 0, 0, s.halfWidth, s.halfHeight, 0, height - progress, progress, progress, s.pixels.get(), bi,
                DIB_PAL_COLORS, SRCCOPY);
  // Negative extents mirror the copy: at width 320 the target starts at column 319 and runs 160
  // columns to the left. The source is the quarter just drawn on the DC, so StretchDIBits must
  // come first.
  StretchBlt(dc, s.lastX, s.lastY, -s.halfWidth, -s.halfHeight, dc, 0, 0, s.halfWidth, s.halfHeight, SRCCOPY);
  StretchBlt(dc, s.lastX, 0, -s.halfWidth, s.halfHeight, dc, 0, 0, s.halfWidth, s.halfHeight, SRCCOPY);
  StretchBlt(dc, 0, s.lastY, s.halfWidth, -s.halfHeight, dc, 0, 0, s.halfWidth, s.halfHeight, SRCCOPY);
}

}  // namespace

void InstallPlasmaOps(EffectModule* m) {
  m->Allocate = NoModuleOp;
  m->Start = PlasmaStart;
  m->Step = PlasmaStep;
  m->Release = PlasmaRelease;
  m->state = &g_plasma;
}

float PlasmaRoughness(int control) {
  const int r = control == 100 ? 20 + crt_rand() % 60 : control;
  return static_cast<float>(r) * 0.05f;
}

// Walks from column 0 of buffer row lastY and stops at the first zero pixel, or at lastY: a
// complete 33 by 17 cloud gives 16.
int PlasmaProgress(PlasmaState& s) {
  if (s.p(0, s.lastY) == 0) return 0;
  int k = 1;
  while (k < s.lastY && s.p(k, s.lastY - k) != 0) ++k;
  return k;
}

void SeedPlasma(PlasmaState& s) {
  s.count = 0;
  push(s, PlasmaRect{0, 0, s.lastX, s.lastY});
  // The old cloud must be wiped, because PlasmaSubdivide keeps nonzero edge midpoints.
  std::memset(s.pixels.get(), 0, static_cast<std::size_t>(s.lastY + 1) * static_cast<std::size_t>(s.stride));
  s.allocated = true;
  s.p(0, 0) = static_cast<std::uint8_t>(crt_rand() % 236);
  s.p(0, s.lastY) = static_cast<std::uint8_t>(crt_rand() % 236);
  s.p(s.lastX, 0) = static_cast<std::uint8_t>(crt_rand() % 236);
  s.p(s.lastX, s.lastY) = static_cast<std::uint8_t>(crt_rand() % 236);
  // No tick count exceeds this value, so the restart test in PlasmaStep stays off while the cloud
  // grows.
  s.endTime = kPlasmaGrowing;
}

void PlasmaSubdivide(PlasmaState& s, int rounds) {
  for (int round = 0; round < rounds; ++round) {
    if (s.count == 0) continue;
    const PlasmaRect r = s.work[s.count--];
    if (r.x1 - r.x0 < 2 && r.y1 - r.y0 < 2) continue;
    const int mx = (r.x0 + r.x1) >> 1, my = (r.y0 + r.y1) >> 1;
    const int w = std::abs(r.x0 - r.x1), h = std::abs(r.y0 - r.y1);
    // Neighbouring rectangles share edges. Keeping a midpoint that is already set lets both sides
    // build on the same value.
    if (s.p(mx, r.y0) == 0) s.p(mx, r.y0) = displaced(s, s.p(r.x0, r.y0), s.p(r.x1, r.y0), w);
    if (s.p(r.x1, my) == 0) s.p(r.x1, my) = displaced(s, s.p(r.x1, r.y0), s.p(r.x1, r.y1), h);
    if (s.p(mx, r.y1) == 0) s.p(mx, r.y1) = displaced(s, s.p(r.x1, r.y1), s.p(r.x0, r.y1), w);
    if (s.p(r.x0, my) == 0) s.p(r.x0, my) = displaced(s, s.p(r.x0, r.y0), s.p(r.x0, r.y1), h);
    s.p(mx, my) = static_cast<std::uint8_t>(
        (s.p(r.x0, r.y0) + s.p(r.x1, r.y0) + s.p(r.x1, r.y1) + s.p(r.x0, r.y1)) / 4);
    // A stack without room for the four quarters leaves this rectangle as it is: only
    // areas far beyond any screen nest that deep.
    if (s.count + 4 > kPlasmaStack) continue;
    // The last quarter pushed is popped first. It has low x and high y, the top-left of the screen
    // in this bottom-up buffer, where PlasmaProgress measures. One pop and four pushes add three
    // entries per level.
    push(s, PlasmaRect{mx, r.y0, r.x1, my});
    push(s, PlasmaRect{r.x0, r.y0, mx, my});
    push(s, PlasmaRect{mx, my, r.x1, r.y1});
    push(s, PlasmaRect{r.x0, my, mx, r.y1});
  }
}

std::int32_t PlasmaStart(EffectModule* m) {
  PlasmaState& s = g_plasma;
  RandomizeControls(m);
  ApplyControlSources(m);
  s.roughness = PlasmaRoughness(m->value(0));
  s.updateMs = static_cast<std::uint32_t>(m->value(1)) * 1000u;
  s.effect = m->value(2);
  s.durationMs = static_cast<std::uint32_t>(m->value(3)) * 1000u;
  if (!s.allocated) {
    // An area under two pixels either way has no cloud to grow.
    if (m->width < 2 || m->height < 2 || !allocate_buffers(s, m->width, m->height)) {
      OutputDebugStringA("Could not allocate buffers");
      return 0;
    }
  }
  SetStretchBltMode(m->dc, COLORONCOLOR);
  SeedPlasma(s);
  return 0;
}

std::int32_t PlasmaStep(EffectModule* m) {
  PlasmaState& s = g_plasma;
  if (GetTickCount() > s.endTime) {
    // PlasmaStart leaves shownRows alone. Without this reset a new cloud would stay hidden until
    // it outgrew the previous one.
    s.shownRows = 32;
    s.done = false;
    s.endTime = kPlasmaGrowing;
    PlasmaStart(m);
  }
  if (!s.allocated || s.done) return 0;
  const int progress = PlasmaProgress(s);
  const std::uint32_t now = GetTickCount();
  // From the initial 32, the first partial picture needs a progress of at least 63.
  if ((progress > s.shownRows + 30 || s.count == 0) && now > s.nextUpdate) {
    bool finish = false;
    // Past half the shorter side, one partial showing in four ends the cloud early, and its
    // mirrored picture is held.
    if (s.count != 0 && progress > std::min(s.lastX, s.lastY) / 2) finish = crt_rand() % 4 == 0;
    if (s.count == 0) {
      finish = true;
      // This changes the buffer in place, so it must run once per cloud. Setting done below
      // ensures that.
      TransformPixels(s.pixels.get(), s.lastX, s.lastY, s.effect);
      show(m, s, progress, true);
    } else {
      show(m, s, progress, false);
    }
    s.shownRows = progress;
    if (finish) {
      s.done = true;
      s.endTime = now + s.durationMs;
      return 0;
    }
    s.nextUpdate = now + s.updateMs;
  }
  PlasmaSubdivide(s, 512);
  return 0;
}

std::int32_t PlasmaRelease(EffectModule*) {
  PlasmaState& s = g_plasma;
  s.info.reset();
  s.pixels.reset();
  s.shownRows = 32;
  s.allocated = false;
  s.nextUpdate = 0;
  s.done = false;
  return 0;
}

}  // namespace quarnix
