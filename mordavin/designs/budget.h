// Small helpers of the line and pattern designs: paying a long pass's budget in
// advance, the regime's option values, and the step sizes of scanning designs.
#pragma once
#include <cstdint>

#include "designs/design_util.h"
#include "engine/host.h"
#include "engine/layout.h"
#include "engine/saver.h"

namespace design {

// Adds decr + 1 to the design's budget and to the layout's, so that the next step
// costs nothing.
inline void top_up(Saver& s) {
  s.ic = add_sat(s.ic, static_cast<std::int64_t>(s.decr) + 1);
  layout_budget = add_sat(layout_budget, static_cast<std::int64_t>(s.decr) + 1);
}

// Entry i of the regime's option values (0 outside the table).
inline float regime(int i) {
  const auto& r = host().regime_values;
  return r.in_range(i) ? r[i] : 0.0f;
}

// A positive step; a step that is not a positive number becomes `floor`, so a scan
// always moves forward.
inline float forward(float step, float floor = 1e-4f) { return step >= floor ? step : floor; }

}  // namespace design
