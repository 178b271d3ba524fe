// Area shapes: the bounds of the region of the unit square that a design paints.
#include <algorithm>
#include <cmath>

#include "engine/saver.h"

namespace {
// Rounds a bound to the pixel grid of step s counted from -1.
float snap(float b, float s) {
  // A zero, negative, NaN or infinite step defines no grid, so the bound comes back unrounded.
  if (!(s > 0) || !std::isfinite(s)) return b;
  // Takes the nearest step: bound 0.3 with step 0.5 is 2.6 steps from -1, rounds to 3 and returns
  // 0.5.
  return static_cast<float>(std::floor((b + 1) / s + 0.5f) * s - 1);
}

// The cap keeps the square root real: t beyond -1 to 1 gives 0.
float disc(float t) { return std::sqrt(1 - std::min(t * t, 1.0f)); }
}  // namespace

// Smallest u of row v. As a horizontal bound it snaps to the x scale, the design's own when `area`
// is null.
float Saver::lower_edge(float v, const Area* area) const {
  float b;
  const float t = v;
  switch (at) {
    case 0: return -1;  // the whole square is exact at any scale
    case 1: b = (wave1.eval(t) - 1) / 2; break;
    case 2: b = (wave1.eval(t) - 1) / 2; break;
    case 3: b = (wave1.eval(t) - 1) / 2; break;
    case 4: b = -disc(t); break;
    case 5: b = -0.25f * t - 0.75f; break;
    case 7: {
      const float p0 = random_values[0], p3 = random_values[3];
      // p0 sets the band's width and slant, p3 shifts it: both at 0.5 give -0.25 to 0.25 in every
      // row.
      b = std::max(-1.0f, (t * (2 * p0 - 1) - p0) / 2 + (2 * p3 - 1));
      break;
    }
    case 8: b = -t; break;
    case 9: b = -1; break;
    // upper_edge also gives 0 here, so an unlisted shape has no width.
    default: b = 0; break;
  }
  return snap(b, area ? area->scale_x : units_per_pixel_x);
}

float Saver::upper_edge(float v, const Area* area) const {
  float b;
  const float t = v;
  switch (at) {
    case 0: return 1;
    // Shape 1 keeps width 1 and shape 2 mirrors the lower edge about 0: a wave value of 0.4 gives
    // -0.3 to 0.7 and -0.3 to 0.3.
    case 1: b = (wave1.eval(t) + 1) / 2; break;
    case 2: b = (1 - wave1.eval(t)) / 2; break;
    case 3: b = (wave2.eval(t) + 1) / 2; break;
    case 4: b = disc(t); break;
    case 5: b = 0.25f * t + 0.75f; break;
    case 7: {
      const float p0 = random_values[0], p3 = random_values[3];
      b = std::min(1.0f, (t * (2 * p0 - 1) + p0) / 2 + (2 * p3 - 1));
      break;
    }
    case 8: b = 1; break;
    case 9: b = -t; break;
    default: b = 0; break;
  }
  return snap(b, area ? area->scale_x : units_per_pixel_x);
}

float Saver::left_edge(float u, const Area* area) const {
  float b;
  const float t = u;
  switch (at) {
    case 0: return -1;  // the whole square is exact at any scale
    case 1: case 2: case 3: b = (wave1.eval(t) - 1) / 2; break;
    case 4: b = -disc(t); break;
    // Solves the slanted sides of the row bounds for v: u = -0.75 gives 0, where lower_edge(0) is
    // -0.75.
    case 5: b = t < -0.5f ? -4 * t - 3 : (t > 0.5f ? 4 * t - 3 : -1); break;
    case 7: {
      const float e = random_values[0];
      if (e == 0) b = -1;
      else if (t < -e) b = 1;
      else if (t < 0) b = -(e + 2 * t) / e;
      else if (t < e) b = -1;
      else b = 1;
      break;
    }
    case 8: b = -t; break;
    case 9: b = -1; break;
    default: b = 0; break;
  }
  return snap(b, area ? area->scale_y : units_per_pixel_y);
}

float Saver::right_edge(float u, const Area* area) const {
  float b;
  const float t = u;
  switch (at) {
    case 0: return 1;
    case 1: b = (wave1.eval(t) + 1) / 2; break;
    case 2: b = (1 - wave1.eval(t)) / 2; break;
    case 3: b = (wave2.eval(t) + 1) / 2; break;
    case 4: b = disc(t); break;
    case 5: b = 1; break;
    case 7: {
      const float e = random_values[0];
      if (e == 0) b = -1;
      else if (t < -e) b = -1;
      else if (t < 0) b = 1;
      else if (t < e) b = -(2 * t - e) / e;
      else b = -1;
      break;
    }
    case 8: b = 1; break;
    case 9: b = -t; break;
    default: b = 0; break;
  }
  return snap(b, area ? area->scale_y : units_per_pixel_y);
}

bool Saver::inside(float u, float v) const {
  // Needed even for shape 0, whose bounds ignore v; written so that NaN fails too.
  if (!(v >= -1 && v <= 1)) return false;
  return lower_edge(v, nullptr) <= u && u <= upper_edge(v, nullptr);
}
