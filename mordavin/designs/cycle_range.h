// The palette stretch that the 3-D designs cycle through, and the step of the index
// that walks it back and forth.
#pragma once
#include <algorithm>

#include "engine/arith.h"
#include "engine/paint_util.h"
#include "ftrandom.h"

namespace design {

// Two indices trunc(u P) drawn until the first is below the second or a message
// waits. A palette of one entry or none has no such pair, so the tries are bounded;
// without a pair the stretch is the whole palette (at least 0..1).
inline void draw_cycle_range(ft_Random& rand, int P, int& lo, int& hi) {
  for (int tries = 0; tries < 1000; ++tries) {
    lo = trunc_i32(rand.next() * 1e-9 * P);
    hi = trunc_i32(rand.next() * 1e-9 * P);
    if (lo < hi || paint::msg_waits()) break;
  }
  if (!(lo < hi)) {
    lo = 0;
    hi = std::max(P - 1, 1);
  }
}

// The index moves by step; past either end it turns back inside the stretch.
inline void move_cycle(int& index, int& step, int lo, int hi) {
  index += step;
  if (step > 0 && index > hi) {
    step = -1;
    index = hi - 1;
  } else if (step < 0 && index < lo) {
    step = 1;
    index = lo + 1;
  }
}

}  // namespace design
