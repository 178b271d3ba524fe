// The division of the screen into areas: the global list `areas`, its spread type and
// the work budget after which the layout is made again.
#pragma once
#include <cstdint>

#include "ftlist.h"
#include "ftrect.h"

class Area : public ft_Rect {
 public:
  // Raises right to left + 1 and bottom to top + 1 when smaller; the flags, the group,
  // last_row and the scales are the caller's.
  Area(int l, int t, int r, int b);

  bool flip_x = false;
  bool flip_y = false;
  std::int32_t group = 0;
  std::int32_t last_row = -1;
  float half_width = 0;
  float half_height = 0;
  float centre_x = 0;
  float centre_y = 0;
  float scale_x = 1.0f;
  float scale_y = 1.0f;
};

// The current layout; owns its areas. Never hold an Area across Saver::step: a step
// may make a new layout.
extern List<Area*> areas;
extern std::int32_t spread;            // spread type of the current layout; 0 before the first
extern float horizon_fraction;         // in [0.1, 0.9), drawn by the shell's reshuffle
extern std::int32_t layout_budget;     // work left before the layout is made again
extern bool gap_mode;                  // the areas were shrunk by gaps
extern float max_area_width;           // widest area of a design's current group, pixels
extern float max_area_height;          // tallest area of that group
extern std::int32_t layout_mark;       // raw app.rand value drawn before every new layout

// Deletes the current layout and builds a new one from app.rand.
void make_spread();
// Deletes every area and empties the list.
void clear_areas();

// Screen size used by the layout and the engine: the display description's.
int screen_width();
int screen_height();

// The largest number of tries of the spread-type choice for a phase outside 0..2.
inline constexpr int kSpreadRetries = 64;
