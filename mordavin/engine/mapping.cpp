// Point mapping: the design's transform of a unit point (3-D turn, warp chain, or the
// two point expressions), and the small geometric helpers.
#include "engine/mapping.h"

#include <cmath>

#include "engine/arith.h"
#include "engine/geom3d.h"
#include "engine/saver.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kHalfRoot2 = 0.7071067811865475;

float frac(float v) { return v - std::trunc(v); }
}  // namespace

// Both products are taken before either argument is written, since r and t hold the polar input
// and also receive the point: r = 1, t = 0 becomes (0.707, 0.707).
void rotate45(float& r, float& t) {
  const double b = r * std::cos(t * kPi), c = r * std::sin(t * kPi);
  r = static_cast<float>((b - c) * kHalfRoot2);
  t = static_cast<float>((b + c) * kHalfRoot2);
}

float sign(float x) { return x > 0 ? 1.0f : (x < 0 ? -1.0f : 0.0f); }

// w = 0 halves the point; a divisor near 0 makes it very large, so map_point clamps after the
// call.
void normalise2(float& u, float& v, float w) {
  const float d = w + 2;
  if (d != 0) {
    u /= d;
    v /= d;
  }
}

void Saver::rotate(float& u, float& v) const {
  const float nu = u * angle_cos - v * angle_sin;
  const float nv = u * angle_sin + v * angle_cos;
  u = nu;
  v = nv;
}

// The unsigned count keeps the remainder in 0..99. Variant 1 falls from 1 at frame 0 through 0 at
// frame 50 to -0.98 at frame 99, then jumps back; variant 2 is a sine with a period of 200 frames.
float Saver::direction() const {
  const auto s = static_cast<std::uint32_t>(frame_count);
  switch (variant) {
    case 1: return -(static_cast<float>(s % 100) * 0.02f - 1);
    case 2: return static_cast<float>(std::sin(s * 0.01 * kPi));
    case 3: return wave3.eval(static_cast<float>(s * 0.01));
    default: return -1;
  }
}

// Replaces the point in place; a transform_kind other than 1, 2 or 3 leaves it as it was.
void Saver::map_point(float& u, float& v) {
  switch (transform_kind) {
    case 1: {
      // The point starts on the plane z = 1, and its depth after the turn sets the perspective
      // divisor z + 2.
      Point4 p(u, v, 1);
      p.rotate(angle_a, angle_b, angle_c);
      u = p.x();
      v = p.y();
      normalise2(u, v, p.z());
      u = clamp_unit(u);
      v = clamp_unit(v);
      break;
    }
    case 2: {
      const double W = screen_width(), H = screen_height();
      const int n = warp_count < 0 ? 0 : (warp_count > kMaxWarps ? kMaxWarps : warp_count);
      for (int i = 0; i < n; ++i) {
        // Radius and angle are taken afresh for each warp, from the previous warp's result. The
        // angle is measured from the negative v axis: (1, 0) gives pi / 2.
        const double r = std::sqrt(static_cast<double>(u) * u + static_cast<double>(v) * v);
        const double th = u == 0 ? 0.0 : std::atan2(u, -v);
        auto P = [&](int k) { return static_cast<double>(random_values[k]); };
        // Starting from the current point lets a warp set one coordinate and keep the other, while
        // both formulas still read the old u and v.
        double nu = u, nv = v;
        switch (warp_ops.in_range(i) ? warp_ops[i] : 0) {
          case 1: {
            const double a = (v + 1) * kPi;
            nv = -std::sin(a) * u;
            nu = std::cos(a) * u;
            break;
          }
          case 2: {
            // The parameter u hides the member function, hence this->. A draw of 0.5 gives no
            // shift; 0 and 1 shift by 8 * P(i) pixels either way.
            const double d1 = this->u(), d2 = this->u();
            nu = clamp_unit(static_cast<float>(u + (2 * d1 - 1) * (units_per_pixel_x * 8 * P(i))));
            nv = clamp_unit(static_cast<float>(v + (2 * d2 - 1) * (units_per_pixel_y * 8 * P(i))));
            break;
          }
          case 3: {
            // Both angles run over 0..pi, which bends the square into the unit disc: the edge v =
            // -1 shrinks to the point (0, -1).
            const double a = (u + 1) * kPi / 2, b = (v + 1) * kPi / 2;
            nu = std::sin(b) * -std::cos(a);
            nv = -std::cos(b);
            break;
          }
          case 4:
            nu = sign(u) * std::sqrt(std::fabs(u));
            nv = sign(v) * std::sqrt(std::fabs(v));
            break;
          case 5:
            if (P(5) < 0.5) {
              // The + 1 keeps the divisor from being 0 when P(5) is 0. With W = 1920 and P(5) =
              // 0.25 the step is 16, so u = 0.01 (pixel 969.6) snaps to 960, which is 0.
              const int step = trunc_i32(static_cast<int>(W) / 32 * P(5) + 1);
              double p = (u + 1) * 0.5 * W;
              p = step * static_cast<double>(trunc_i64(p / step));
              nu = 2 * p / W - 1;
            }
            if (P(6) < 0.5) {
              const int step = trunc_i32(static_cast<int>(H) / 16 * P(6) + 1);
              double p = (v + 1) * 0.5 * H;
              p = step * static_cast<double>(trunc_i64(p / step));
              nv = 2 * p / H - 1;
            }
            break;
          case 6: {
            // The turn grows with the radius, giving a swirl; kHalfRoot2 then brings a corner's
            // radius of 1.414 to 1.
            const double phi = r * P(0) + th;
            nu = std::cos(phi) * r * kHalfRoot2;
            nv = -std::sin(phi) * r * kHalfRoot2;
            break;
          }
          case 7: {
            double rho = r * kHalfRoot2;
            // Earlier warps such as 16 can leave the square, and asin has no value above 1, so 1.3
            // is cut to 0.3.
            if (std::fabs(rho) > 1) rho = rho - std::trunc(rho);
            const double sc = std::asin(rho) * 2 / kPi;
            nu = u * sc;
            nv = v * sc;
            break;
          }
          case 8:
            if (P(5) < 0.5) nu = -u;
            if (P(6) < 0.5) nv = -v;
            break;
          case 9: {
            // Warps 9 and 10 both take radius 0 to 0 and a corner to 1; in between, this one
            // pushes points outward and 10 pulls them inward.
            const double rho = std::sqrt(r * std::sqrt(2.0));
            nu = std::cos(th) * rho * kHalfRoot2;
            nv = -std::sin(th) * rho * kHalfRoot2;
            break;
          }
          case 10: {
            const double rho = r * r * kHalfRoot2;
            nu = std::cos(th) * rho * kHalfRoot2;
            nv = -std::sin(th) * rho * kHalfRoot2;
            break;
          }
          case 11: nv = -std::cos((v + 1) * kPi / 2); break;
          case 12: nu = std::cos((u + 1) * kPi / 2); break;
          case 13: {
            const double a = (u + 1) * kPi / 2, b = (v + 1) * kPi;
            nu = std::sin(b) * (std::cos(a) + 1) * 0.36;
            nv = std::cos(b) * (std::cos(a) + 1) * -0.5;
            break;
          }
          case 14:
            nu = sign(u) * u * u;
            nv = sign(v) * v * v;
            break;
          case 15:
            nu = th / kPi;
            // Unrolls the disc: the angle becomes the column, and the radius the row, from 1 at
            // the centre to -1 at a corner.
            nv = -(r * kHalfRoot2 - 0.5) * 2;
            break;
          case 16:
            nu = u + std::sin(u * kPi) * P(0);
            nv = v + std::sin(v * kPi) * P(2);
            break;
          case 17:
            // The remainder of the point's pixel column modulo the step, as a unit distance.
            if (P(5) < 0.5) {
              const std::int64_t step = trunc_i64(W * P(5) + 1);
              const std::int64_t col = trunc_i64((u + 1) * 0.5 * W);
              // Adds the remainder instead of snapping: W = 1000 and step 101 put u = 0 at column
              // 500, remainder 96, so nu = 0.192.
              if (step > 0) nu = u + static_cast<double>(col % step) * 2 / W;
            }
            if (P(6) < 0.5) {
              const std::int64_t step = trunc_i64(H * P(6) + 1);
              const std::int64_t row = trunc_i64((v + 1) * 0.5 * H);
              if (step > 0) nv = v + static_cast<double>(row % step) * 2 / H;
            }
            break;
          default: break;
        }
        u = static_cast<float>(nu);
        v = static_cast<float>(nv);
      }
      // The turn follows the whole chain, even an empty one, and can carry corners outside the
      // square, so the clamp comes last.
      rotate(u, v);
      u = clamp_unit(u);
      v = clamp_unit(v);
      break;
    }
    case 3: {
      // Both expressions must see the old point, so neither result is stored until both are known.
      const float nu = colour_at(0, u, v);
      const float nv = colour_at(1, u, v);
      u = nu;
      v = nv;
      break;
    }
    default: break;
  }
  (void)frac;
}
