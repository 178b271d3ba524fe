// The palette of the single-design savers: colour runs that fade in entry by entry.
#pragma once
#include "ftdisplay.h"

// True while the display palette is being constructed (no fade-in waits then).
extern bool palette_building;

// The size, mode and fill rules these savers give the library's palette.
ft_PaletteRules palette_rules();

// Fills the palette: system entries outside palette mode, else colour runs from a
// fresh seed of app.rand (stored in palette_seed, run count in ramp_count).
void make_palette(ft_Palette& p);
// Puts the colours of the last make_palette back into the entries (palette mode).
void apply_palette(ft_Palette& p);

// The colour list of the last make_palette: R | G << 8 | B << 16 per entry, with the
// palette-relative bit unless the screen has more than 8 bits per pixel.
const std::vector<std::uint32_t>& palette_colours();

// The colour runs of the last make_palette in palette mode, for checks: each run's first
// entry, length and end colours (R | G << 8 | B << 16), and the draws that shaped them.
struct PaletteRun {
  int start = 0, length = 0;
  std::uint32_t from = 0, to = 0;
};
struct PaletteLayout {
  bool smooth = false, stripes = false;
  int min_run = 0, max_run = 0;
  std::uint32_t first = 0;
  std::vector<PaletteRun> runs;
};
const PaletteLayout& palette_layout();
