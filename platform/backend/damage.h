// What a back end sends to the display after a change: the changed tiles of the screen
// as a few rectangles, and where a part of the screen shows in a window (1:1, or scaled
// to fit with black bars, nearest pixel).
#pragma once
#include <cstdint>
#include <vector>

namespace plat::gdi {
struct ScreenDamage;
}

namespace plat::backend {

struct Box {
  int x = 0, y = 0, w = 0, h = 0;
  bool empty() const { return w <= 0 || h <= 0; }
  friend bool operator==(const Box&, const Box&) = default;
};

// The changed tiles as rectangles within a screen of `width` x `height`: runs of
// changed tiles in a tile row, joined across gaps of up to `gap` unchanged tiles
// (one larger transfer costs less than many small ones), and runs of the same columns
// in successive rows joined into one rectangle.
void damage_boxes(const gdi::ScreenDamage& d, int width, int height, std::vector<Box>& out, int gap = 2);

// What a present sends once more at the next one: the tiles drawn on since the one
// before (a pixel written without the screen's lock just as the picture was taken shows
// then), never those of a palette change alone. True when there are any.
bool settle_after(const gdi::ScreenDamage& taken, gdi::ScreenDamage& settle);

// A part of the screen (`src`) shown in a window area (`dst`): 1:1 when the sizes
// agree, else each window pixel shows the screen pixel under its position (nearest).
struct View {
  Box src;  // screen pixels
  Box dst;  // window pixels
  bool one_to_one() const { return src.w == dst.w && src.h == dst.h; }
  // The window pixels that show the screen pixels of `screen` (clipped to the view).
  Box to_window(const Box& screen) const;
  // The screen pixel a window pixel shows, clamped into the view (black bars and
  // outside positions give the nearest edge).
  int screen_x(int wx) const;
  int screen_y(int wy) const;
  // The middle of the window pixels that show a screen pixel.
  int window_x(int sx) const;
  int window_y(int sy) const;
};

// The whole screen (`sw` x `sh`) fitted into a window of `ww` x `wh`, its shape kept
// and centred (1:1 when the sizes agree).
View fit_view(int sw, int sh, int ww, int wh);

}  // namespace plat::backend
