// Design 3: the close of a long stretch of the show. After at least 150 minutes of
// design run time since its last run it fades the whole screen's palette towards one
// colour (palette displays only), fills the screen with one colour, builds a new
// palette and starts a new regime; before that it declines at once. The shell also
// runs it once, without delay, to clear the screen on a restart.
#pragma once
#include "engine/saver.h"

class PaletteFadeSaver : public Saver {
 public:
  PaletteFadeSaver();

  std::int32_t number() const override { return 3; }
  void draw() override;

  // Fades the display palette: towards the design's colour one unit a sweep (stepwise,
  // chances[0] >= 0.5) or entry by entry to it (wipe). Stops when a message waits;
  // answers whether the fade ran to its end.
  bool fade_palette();

  // The next entry of the wipe.
  std::int32_t entry_index = 0;
  // The fill colour of the last draw (0 when it painted nothing).
  std::uint32_t fill_colour = 0;
  bool filled = false;

 private:
  bool stepwise_sweep(int r, int g, int b, bool& stopped);
};
