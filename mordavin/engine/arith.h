// Float-to-int conversions of the engine: truncation toward zero that saturates at the
// ends of the target type (NaN gives 0), so that no conversion is undefined.
#pragma once
#include <cmath>
#include <cstdint>
#include <limits>

inline std::int32_t trunc_i32(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

inline std::int64_t trunc_i64(double v) {
  if (!(v == v)) return 0;
  if (v >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
  if (v <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(v);
}

// A 64-bit value cut to the i32 range.
inline std::int32_t clamp_i32(std::int64_t v) {
  if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

// Limits to [-1, 1]; NaN gives 0.
inline float clamp_unit(float v) {
  if (!(v == v)) return 0;
  return v > 1 ? 1 : (v < -1 ? -1 : v);
}
