/*
 * Divides the screen into rectangular areas and leaves them in the global list, together with a
 * drawing budget and a few random settings. make_spread empties the list and runs a new Builder
 * for each attempt; the attempt draws a grid, chooses an arrangement and hands over to one cell
 * routine. Most routines collect cells in placed, at random positions, and the attempt then moves
 * them to areas; others append directly. Random draws share one generator, so adding or reordering
 * a draw changes every later result. A waiting message ends building early, with whatever cells
 * exist by then.
 */
#include "engine/layout.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/arith.h"
#include "engine/host.h"
#include "ftapp.h"
#include "ftglobals.h"

// The list owns its Area objects through raw pointers: entries come from new and are deleted by
// clear_areas.
List<Area*> areas;
// Holds the last grid type, which choose_grid reuses when layout_phase is outside 0 to 2.
std::int32_t spread = 0;
float horizon_fraction = 0.5f;
std::int32_t layout_budget = -1;
// During an attempt this is a wish for gaps; once make_spread returns, it is true only if some
// cell was really cut smaller.
bool gap_mode = false;
float max_area_width = 0;
float max_area_height = 0;
std::int32_t layout_mark = 0;

// Edges are inclusive and each side spans at least two pixels, since right and bottom are pushed
// past left and top. Area(0, 0, 99, 49) gets half sizes 50 and 25 and its centre at 50.5, 25.5.
// The subtraction is done in 64 bits so that far-apart edges cannot overflow.
Area::Area(int l, int t, int r, int b) {
  if (r < l + 1) r = l + 1;
  if (b < t + 1) b = t + 1;
  left = l;
  top = t;
  right = r;
  bottom = b;
  half_width = static_cast<float>(static_cast<std::int64_t>(r) - l + 1) / 2;
  half_height = static_cast<float>(static_cast<std::int64_t>(b) - t + 1) / 2;
  centre_x = static_cast<float>(l) + half_width + 0.5f;
  centre_y = static_cast<float>(t) + half_height + 0.5f;
}

int screen_width() { return app.display.width; }
int screen_height() { return app.display.height; }

// The objects are deleted first because the list holds plain pointers; clearing it afterwards
// keeps dangling entries from staying behind.
void clear_areas() {
  ListIter<Area*> it(areas);
  for (Area** a = it.first(); a; a = it.next()) delete *a;
  areas.clear();
}

namespace {

constexpr double kPi = 3.14159265358979323846;

double draw() { return app_draw(); }
bool coin() { return static_cast<int>(draw() * 2) != 0; }
int rnd_range(int n, int k) { return app.rand.range(n, k); }
double pow_n(double v, int n) {
  double r = 1;
  for (int i = 0; i < n; ++i) r *= v;
  return r;
}
bool message_waits() { return !host().no_msg(); }

// One run of the generator: the grid, the switches and the cells.
class Builder {
 public:
  // R is a reference to the host's values, not a copy, so the host's array must outlive the
  // Builder.
  Builder(int w, int h) : W(w), H(h), R(host().regime_values) {}

  // Steps 2 to 10 of one attempt; false when the cell size never reached 8 pixels.
  bool attempt(int tries_left);

  bool stopped = false;   // a message waits: building ends with what it has
  bool full_screen = false;
  // Areas placed at random positions, moved into `areas` when the cells are built
  // (a vector keeps the random insertion cheap for thousands of cells).
  std::vector<Area*> placed;

 private:
  // An index outside the table reads as 0, so a short table switches effects off or to their plain
  // form instead of reading past its end.
  float reg(int i) const { return R.in_range(i) ? R[i] : 0.0f; }
  bool choose_grid();
  void gap_step(double& x, double& y, double& w, double& h, bool forced_two);
  Area* make_area(double x, double y, double w, double h);
  void add_random(Area* a);
  // Once set, stopped stays set for this Builder, and the host is not asked again.
  void check_queue() {
    if (!stopped && message_waits()) stopped = true;
  }
  void ordinary_grid(bool full, bool random_groups);
  void point_cells(const std::vector<POINT>& pts, bool test_points);
  void ring();
  void line();
  void centred_box();
  void quadrants();
  void packed_blocks();
  void scattered();
  void bands();
  void assign_random_groups();

  int W, H;
  const Array<float>& R;
  int type = 0;
  int rows = 1, cols = 1;
  // Origin and cell size of the type's own grid in pixels; fractional until attempt rounds them
  // down.
  double x_off = 0, cw = 0, y_off = 0, ch = 0;
  bool mirror_x = false, mirror_y = false;
  double brick = 0;
  int arrangement = 0;
  bool same_gap = false, centred_gap = false;
  // Share of a cell's width and height cut off at its left and top edges.
  double g = 0;
  bool gapped = false;
  bool en_x = false, en_y = false;
};

// Draws one candidate grid and returns false when a cell would be under 8 pixels either way;
// attempt then simply draws again.
bool Builder::choose_grid() {
  const double hf = horizon_fraction;
  switch (layout_phase) {
    // For draws below 1, phase 0 gives type 1, phase 1 gives 4 or 5, and phase 2 gives 8 to 12.
    case 0: spread = 1 + static_cast<int>(1 * draw()); break;
    case 1: spread = 4 + static_cast<int>(2 * draw()); break;
    case 2: spread = 8 + static_cast<int>(5 * draw()); break;
    default: break;  // keeps the previous type
  }
  type = spread;
  if (has_switch("-f")) {
    full_screen = true;
    rows = cols = 1;
    x_off = y_off = 0;
    cw = W;
    ch = H;
    return cw >= 8 && ch >= 8;
  }
  rows = (type >= 8 && type <= 12) ? 1 : 1 << rnd_range(7, 3);
  if (type == 8 || type == 12)
    cols = 2;
  else if (type == 9 || type == 11)
    cols = 1;
  else if (type == 10)
    cols = 1 + static_cast<int>(2 * draw());
  else if (coin())
    cols = 1 << rnd_range(7, 3);
  else {
    // The aspect factor makes full-screen cells about square: 1280x1024 with 8 rows gives 10
    // columns, each cell 128x128. With a factor of 1 there are as many columns as rows.
    double a = coin() ? static_cast<double>(W) / H : 1.0;
    cols = trunc_i32(a * rows);
  }
  // A portrait screen can give no column at all: such a grid is no grid.
  if (cols < 1) return false;
  // The eighth power pulls draws towards 0: 0.5 becomes about 0.004, or 4 pixels on a width of
  // 1024. Most grids therefore start near the corner and nearly fill the rest.
  auto u8 = [] { return pow_n(draw(), 8); };
  switch (type) {
    case 1:
      x_off = u8() * W;
      // Dividing what is left after the offset keeps the last column on the screen: W 1000, offset
      // 200 and 4 columns allow at most 200 per cell.
      cw = (1 - u8()) * (W - x_off) / cols;
      y_off = u8() * H;
      ch = (1 - u8()) * (H - y_off) / rows;
      break;
    case 4:
      x_off = u8() * W;
      cw = (1 - u8()) * (W - x_off) / cols;
      // The grid starts at the horizon and fills the part below it; a draw under 0.1 starts it at
      // the top instead.
      y_off = draw() >= 0.1 ? H * hf : 0;
      ch = (1 - u8()) * (H - y_off) / rows;
      break;
    case 5:
      x_off = u8() * W;
      cw = (1 - u8()) * (W - x_off) / cols;
      y_off = 0;
      // Dividing H * hf by the rows keeps all of them above the horizon.
      ch = (1 - u8()) * (H * hf / rows);
      break;
    case 8:
      x_off = pow_n(reg(10), 4) * W / 2;
      // ordinary_grid puts the second cell half a screen further right, so a cell may only use its
      // own half. With W 800 and x_off 100 the width is at most 300, giving cells from 100 and
      // from 500.
      cw = (1 - pow_n(reg(11), 4)) * (W / 2.0 - x_off);
      y_off = 0.33 * H * hf;
      ch = (H * hf - y_off) * 0.5;
      break;
    case 9:
      x_off = pow_n(reg(12), 2) * W / 2;
      cw = W - 2 * x_off;
      // Slides the top edge from the horizon, when reg(13) is 0, to the bottom of the screen, when
      // it is 1. With hf 0.5 and reg(13) 0.5 it lies at three quarters of H.
      y_off = ((1 - hf) * reg(13) + hf) * H;
      ch = (1 - pow_n(reg(14), 4)) * (H - y_off);
      break;
    case 10: {
      double a = pow_n(reg(10), 4) * W / 2;
      cw = W * 0.125;
      x_off = cw / 2 + a + (W / 2.0 - a) / 2;
      y_off = H * hf * 0.5;
      ch = H * hf - y_off;
      break;
    }
    case 11:
      x_off = 0;
      cw = W;
      y_off = 0;
      ch = H;
      break;
    case 12:
      x_off = pow_n(reg(10), 6) * W / 2;
      cw = (1 - pow_n(reg(11), 6)) * (W / 2.0 - x_off);
      y_off = 0;
      ch = (1 - pow_n(reg(12), 8)) * (H * hf * 0.25);
      break;
    default:  // no type yet: no cell
      x_off = cw = y_off = ch = 0;
      break;
  }
  return cw >= 8 && ch >= 8;
}

// Shrinks the cell in place, but only if the cut is over 8 pixels both ways. With w 100 and g 0.2,
// x moves by 20; a factor of 2 leaves width 60 and equal margins, while 1.5 leaves 70 and a right
// margin of 10.
void Builder::gap_step(double& x, double& y, double& w, double& h, bool forced_two) {
  // This draw is taken even when gap_mode is off, so the random sequence advances either way.
  if (!same_gap) g = draw() * 0.5;
  if (gap_mode && w * g > 8 && h * g > 8) {
    gapped = true;
    double f = (forced_two || centred_gap || same_gap) ? 2 : 2 - draw();
    x += w * g;
    w -= f * w * g;
    double f2 = (forced_two || centred_gap || same_gap) ? 2 : 2 - draw();
    y += h * g;
    h -= f2 * h * g;
  }
}

// Subtracts 1 because Area edges are inclusive: x 100 and w 50 give 100 to 149. The result is null
// when memory runs out; otherwise the caller owns it.
Area* make_area_box(double x, double y, double w, double h) {
  auto* a = new (std::nothrow) Area(trunc_i32(x), trunc_i32(y), trunc_i32(x + w - 1), trunc_i32(y + h - 1));
  if (a) {
    a->last_row = -1;
    a->scale_x = a->scale_y = 1.0f;
  }
  return a;
}

Area* Builder::make_area(double x, double y, double w, double h) { return make_area_box(x, y, w, h); }

void Builder::add_random(Area* a) {
  if (!a) return;  // no memory: no entry
  // With 3 entries the index runs from 0 to 3, so the new cell can go before any of them or at the
  // end. The limit below covers a draw of exactly 1.
  auto idx = static_cast<std::size_t>(draw() * static_cast<double>(placed.size() + 1));
  if (idx > placed.size()) idx = placed.size();
  placed.insert(placed.begin() + static_cast<std::ptrdiff_t>(idx), a);
  check_queue();
}

// Grid cells: the type's own grid, or (full) W/cols x H/rows cells from the corner;
// groups by chequer or counter, or (random_groups) drawn per cell.
void Builder::ordinary_grid(bool full, bool random_groups) {
  const bool phase2_rule = !full && layout_phase == 2 && type != 10;
  int group_count = 1;
  bool chequer = false;
  if (random_groups) {
    group_count = rows * cols;
  } else {
    chequer = draw() < reg(39) * 0.5;
    if (!full && layout_phase == 2)
      group_count = 1;
    else if (chequer)
      group_count = 2;
    else
      group_count = rnd_range(rows * cols, 3) + 1;
  }
  // The + 1 on the drawn count keeps it above 0 when rnd_range gives 0, because counter %
  // group_count divides by it.
  host().group_count = group_count;
  const double cell_w = full ? static_cast<double>(W) / cols : cw;
  const double cell_h = full ? static_cast<double>(H) / rows : ch;
  const double ox = full ? 0 : x_off, oy = full ? 0 : y_off;
  int counter = 0;
  for (int c = 0; c < cols && !stopped; ++c) {
    for (int r = 0; r < rows && !stopped; ++r) {
      double x, y = oy + r * cell_h, w = cell_w, h = cell_h;
      bool fx, fy;
      if (phase2_rule) {
        // The second column sits half a screen to the right of the first, not one cell width.
        x = c == 0 ? x_off : x_off + (W / 2);
        fx = fy = false;
      } else {
        x = ox + c * cell_w + ((r & 1) ? brick : 0);
        fx = (c & 1) && mirror_x;
        fy = (r & 1) && mirror_y && type != 4;
      }
      Area* a = make_area(x, y, w, h);
      if (a) {
        a->flip_x = fx;
        a->flip_y = fy;
        // The counter runs down the columns: with 4 rows and 3 groups the first column gets 0, 1,
        // 2, 0 and the next starts at 1. The chequer gives group 1 where column and row are both
        // even or both odd.
        if (random_groups)
          a->group = static_cast<int>(draw() * rows * cols);
        else if (chequer)
          a->group = ((c & 1) == (r & 1)) ? 1 : 0;
        else
          a->group = counter % group_count;
      }
      // Counts a cell even if its allocation failed, so later cells keep their groups.
      ++counter;
      add_random(a);
    }
    check_queue();
  }
}

// Cells of the full grid with the gap step; with test_points only the cells that hold
// at least one of the points.
void Builder::point_cells(const std::vector<POINT>& pts, bool test_points) {
  host().group_count = 1;
  const double cell_w = static_cast<double>(W) / cols, cell_h = static_cast<double>(H) / rows;
  for (int c = 0; c < cols && !stopped; ++c) {
    for (int r = 0; r < rows && !stopped; ++r) {
      double x = c * cell_w, y = r * cell_h, w = cell_w, h = cell_h;
      // The gap is cut before the point test, so a point that falls in the gap does not keep the
      // cell.
      gap_step(x, y, w, h, false);
      Area* a = make_area(x, y, w, h);
      if (!a) continue;
      if (test_points) {
        bool hit = false;
        for (const POINT& p : pts)
          if (p.x >= a->left && p.x <= a->right && p.y >= a->top && p.y <= a->bottom) {
            hit = true;
            break;
          }
        if (!hit) {
          // The cell has not been added to placed yet, so this is the only pointer to it.
          delete a;
          continue;
        }
      }
      a->flip_x = (c & 1) && en_x;
      a->flip_y = (r & 1) && en_y;
      a->group = 0;
      add_random(a);
    }
    check_queue();
  }
}

// Keeps the grid cells touched by points on an ellipse around the screen centre. The 2 to 256
// points are separate, so a small count leaves isolated cells, not a closed ring.
void Builder::ring() {
  double r0 = draw();
  int n = 1 << (static_cast<int>(8 * draw()) + 1);
  std::vector<POINT> pts;
  for (int k = 0; k < n; ++k) {
    double a = k * 2 * kPi / n;
    // Maps -1..1 to pixels: with W 801 and r0 0.5 the points run from x 200 to x 600.
    pts.push_back(POINT{trunc_i32((W - 1) * (r0 * std::cos(a) + 1) * 0.5),
                        trunc_i32((H - 1) * (r0 * std::sin(a) + 1) * 0.5)});
  }
  point_cells(pts, true);
}

// Keeps the cells crossed by a random line, sampled along x or, in the other branch, along y.
// Samples off the screen are dropped; if none remain, no cell is made and make_spread can try
// again.
void Builder::line() {
  std::vector<POINT> pts;
  if (coin()) {
    int k = rnd_range(10, 3);
    double slope = (2 * draw() - 1) * k;
    double inner = draw();
    double b = (2 * draw() - 1) * trunc_i32(inner * H);
    // Without the minimum of 1, a screen narrower than 64 pixels would give a step of 0 and an
    // endless loop.
    int step = W / 64 > 0 ? W / 64 : 1;
    for (int x = 0; x < W; x += step) {
      int y = trunc_i32(x * slope + b);
      if (y >= 0 && y < H) pts.push_back(POINT{x, y});
    }
  } else {
    int k = rnd_range(10, 3);
    double slope = (2 * draw() - 1) * k;
    double inner = draw();
    double b = (2 * draw() - 1) * trunc_i32(inner * W);
    int step = H / 64 > 0 ? H / 64 : 1;
    for (int y = 0; y < H; y += step) {
      int x = trunc_i32(y * slope + b);
      if (x >= 0 && x < W) pts.push_back(POINT{x, y});
    }
  }
  point_cells(pts, true);
}

// Flips the right cells across and the lower cells down, so the four quarters mirror each other
// about the centre.
void Builder::quadrants() {
  host().group_count = 1;
  const double w = W / 2.0, h = H / 2.0;
  for (int c = 0; c < 2 && !stopped; ++c)
    for (int r = 0; r < 2 && !stopped; ++r) {
      Area* a = make_area(c * w, r * h, w, h);
      if (a) {
        a->flip_x = c == 1;
        a->flip_y = r == 1;
        a->group = 0;
      }
      add_random(a);
    }
}

void Builder::centred_box() {
  gap_mode = false;
  host().group_count = 1;
  double d = 0;
  bool fits = false;
  for (int tries = 0; tries < 100; ++tries) {
    // d is the margin on each side as a share of the screen: 0.25 on a width of 640 gives a box
    // 320 wide starting at 160.
    d = draw() * 0.5;
    if ((1 - 2 * d) * W > 8 && (1 - 2 * d) * H > 8) {
      fits = true;
      break;
    }
  }
  if (!fits) d = 0;  // a screen too small for any margin
  Area* a = make_area(W * d, H * d, (1 - 2 * d) * W, (1 - 2 * d) * H);
  if (a) a->group = 0;
  add_random(a);
}

// Must run after the list is filled, since the number of areas bounds the number of groups. Used
// by the routines that append to areas directly.
void Builder::assign_random_groups() {
  int gc = areas.count > 0 ? rnd_range(areas.count, 3) + 1 : 1;
  host().group_count = gc;
  ListIter<Area*> it(areas);
  for (Area** a = it.first(); a; a = it.next()) (*a)->group = static_cast<int>(draw() * gc);
}

// Covers a grid of blocks with rectangles that share no block. Each pass starts on a free block
// and takes at least that one, so the loop ends when left reaches 0 or a message waits.
void Builder::packed_blocks() {
  const int bcols = 1 << rnd_range(8, 3);
  const int brows = 1 << rnd_range(8, 3);
  const double pY = draw(), pX = draw();
  const int bw = W / bcols, bh = H / brows;
  std::vector<char> taken(static_cast<std::size_t>(bcols) * brows, 0);
  auto is_free = [&](int c, int r) { return !taken[static_cast<std::size_t>(r) * bcols + c]; };
  std::size_t left = taken.size();
  while (left > 0 && !stopped) {
    const int bw_max = static_cast<int>(draw() * bcols) + 1;
    const int bh_max = static_cast<int>(draw() * brows) + 1;
    int c0 = 0, r0 = 0;
    bool found = false;
    // Random cells first; after many misses the first free cell in order.
    for (std::size_t tries = 0; tries < 4 * taken.size() + 16; ++tries) {
      c0 = static_cast<int>(draw() * bcols);
      r0 = static_cast<int>(draw() * brows);
      if (is_free(c0, r0)) {
        found = true;
        break;
      }
    }
    if (!found) {
      for (std::size_t k = 0; k < taken.size() && !found; ++k)
        if (!taken[k]) {
          c0 = static_cast<int>(k % bcols);
          r0 = static_cast<int>(k / bcols);
          found = true;
        }
    }
    // Grows to the right column by column, and height can only shrink on the way, so every block
    // in the rectangle is free. If the first column has 3 free blocks and the second only 2, the
    // result is 2 wide and 2 high.
    int width = 0, height = bh_max;
    for (int c = c0; c < bcols && width < bw_max && is_free(c, r0); ++c) {
      int run = 0;
      while (r0 + run < brows && run < height && is_free(c, r0 + run)) ++run;
      height = run;
      ++width;
    }
    if (height < 1) height = 1;
    for (int c = c0; c < c0 + width; ++c)
      for (int r = r0; r < r0 + height; ++r) {
        std::size_t k = static_cast<std::size_t>(r) * bcols + c;
        if (!taken[k]) {
          taken[k] = 1;
          --left;
        }
      }
    // These limits matter when there are more blocks than pixels: W 100 with 128 columns makes bw
    // 0, and the width still becomes 2.
    double x = std::min(std::max(c0 * bw, 0), W - 1);
    double y = std::min(std::max(r0 * bh, 0), H - 1);
    double w = std::max(std::min(width * bw, W - 1), 2);
    double h = std::max(std::min(height * bh, H - 1), 2);
    gap_step(x, y, w, h, true);
    auto* a = new (std::nothrow) Area(trunc_i32(x), trunc_i32(y), trunc_i32(x + w), trunc_i32(y + h));
    if (a) {
      a->flip_y = draw() < pY;
      a->flip_x = draw() < pX;
      areas.append(a);
    }
    check_queue();
  }
  assign_random_groups();
}

// Drops random rectangles, which may overlap, until their summed sizes pass the target. On 800x600
// with both draws at 0.5 the target is 120000 pixels. The test comes at the end, so at least one
// rectangle is tried.
void Builder::scattered() {
  const auto budget = static_cast<std::int64_t>(draw() * W * H);
  const auto target = static_cast<std::int64_t>(draw() * static_cast<double>(budget));
  const double pY = draw(), pX = draw();
  std::int64_t covered = 0;
  for (;;) {
    int x = rnd_range(W - 8, 2);
    int w = static_cast<int>(draw() * (W - x)) + 8;
    int y = rnd_range(H - 8, 2);
    int h = static_cast<int>(draw() * (H - y)) + 8;
    auto* a = new (std::nothrow) Area(x, y, x + w, y + h);
    if (a) {
      a->flip_y = draw() < pY;
      a->flip_x = draw() < pX;
      areas.append(a);
    }
    // Added even when the allocation failed, so that the loop still comes to an end.
    covered += static_cast<std::int64_t>(w) * h;
    check_queue();
    if (stopped || covered > target) break;
  }
  assign_random_groups();
}

// Lays full-height columns and full-width rows over each other; add_random mixes the two sets in
// the list.
void Builder::bands() {
  const int gc = static_cast<int>(draw() * rows * cols) + 1;
  host().group_count = gc;
  const double cell_w = static_cast<double>(W) / cols, cell_h = static_cast<double>(H) / rows;
  for (int c = 0; c < cols && !stopped; ++c) {
    double x = c * cell_w, y = 0, w = cell_w, h = H;
    gap_step(x, y, w, h, false);
    Area* a = make_area(x, y, w, h);
    if (a) {
      a->flip_x = (c & 1) && en_x;
      a->flip_y = en_y;
      a->group = static_cast<int>(draw() * gc);
    }
    add_random(a);
  }
  check_queue();
  for (int r = 0; r < rows && !stopped; ++r) {
    double x = 0, y = r * cell_h, w = W, h = cell_h;
    gap_step(x, y, w, h, false);
    Area* a = make_area(x, y, w, h);
    if (a) {
      a->flip_x = en_x;
      a->flip_y = (r & 1) && en_y;
      a->group = static_cast<int>(draw() * gc);
    }
    add_random(a);
  }
}

// Returns false only if no usable grid was drawn. True can still come with an empty list, which
// make_spread must check.
bool Builder::attempt(int tries_left) {
  // Step 2: type and grid, until the cell is 8 pixels both ways.
  bool ok = false;
  for (; tries_left > 0; --tries_left) {
    if (choose_grid()) {
      ok = true;
      break;
    }
    if (message_waits()) break;
  }
  if (!ok) return false;
  if (full_screen) {
    auto* a = new (std::nothrow) Area(0, 0, W - 1, H - 1);
    if (a) {
      a->group = 1;
      areas.append(a);
    }
    return true;
  }
  // Step 4.
  x_off = std::floor(x_off);
  // The 8 pixel minimum survives the rounding, because the unrounded size was already at least 8.
  cw = std::floor(cw);
  y_off = std::floor(y_off);
  ch = std::floor(ch);
  // Step 5.
  mirror_x = (coin() && rows > 1 && layout_phase != 2) || ((type == 10 || type == 11) && cols == 2);
  mirror_y = coin() && rows > 1 && layout_phase != 2;
  brick = 0;
  // Odd rows are shifted only if half a cell fits to the right of the grid. With W 1000, x_off 100
  // and 4 columns, cw 190 needs 955 and passes, while cw 200 needs exactly 1000 and does not.
  if (W > cols * cw + x_off + cw / 2) {
    double d = draw();
    if (d < 0.33 && layout_phase != 2) brick = trunc_i32(cw * 0.5);
  }
  // Step 6.
  if (host().speed == 1) {
    arrangement = 3;
  } else {
    // Votes by arrangement number, 528 in total: 0 and 2 to 5 hold 100 each, while arrangement 1
    // holds only 5.
    static const int base[12] = {100, 5, 100, 100, 100, 100, 4, 2, 1, 6, 7, 3};
    Array<std::int32_t> votes(12u, 0);
    for (int i = 0; i < 12; ++i) votes[i] = base[i];
    // Takes packed_blocks and scattered out of the choice; the next line does the same for
    // centred_box while run_total is at most 1.
    if (host().mirror_mode == 3) votes[7] = votes[8] = 0;
    if (run_total <= 1) votes[5] = 0;
    Array<float> probs(12u, 0);
    host().normalise_votes(votes, probs);
    arrangement = host().pick_weighted(probs, 1000);
    if (arrangement < 0 || arrangement > 11) arrangement = 0;
  }
  // Step 7.
  gap_mode = rnd_range(3, 2) != 0;
  same_gap = coin();
  centred_gap = coin();
  g = draw() * 0.5;
  gapped = false;
  // Steps 8 and 9.
  const int arr = type == 1 ? arrangement : 0;
  // Only these arrangements reach point_cells or bands, which read en_x and en_y. With reg(25) at
  // 1, a draw of 0.2 leaves en_x off and 0.3 turns it on.
  if (arr == 1 || arr == 9 || arr == 2 || arr == 10) {
    en_x = draw() > reg(25) * 0.25;
    en_y = draw() > reg(26) * 0.25;
  }
  // Types other than 1 arrive here with 0 and so get their own grid, whatever arrangement was
  // picked.
  switch (arr) {
    case 1: ring(); break;
    case 9: line(); break;
    case 2: point_cells({}, false); break;
    case 3: {
      gap_mode = false;
      host().group_count = 1;
      Area* a = make_area(0, 0, W, H);
      if (a) a->group = 0;
      add_random(a);
      break;
    }
    case 4: quadrants(); break;
    case 5: centred_box(); break;
    case 6: ordinary_grid(true, false); break;
    case 7: packed_blocks(); break;
    case 8: scattered(); break;
    case 10: bands(); break;
    case 11: ordinary_grid(true, true); break;
    default: ordinary_grid(false, false); break;
  }
  // Ownership passes to areas here; clearing placed only forgets the pointers.
  for (Area* a : placed) areas.append(a);
  placed.clear();
  // Step 10.
  if (areas.count == 1) gap_mode = false;
  // Drops the wish if gap_step cut nothing, because make_spread enlarges the budget when gap_mode
  // is set.
  if (gap_mode && !gapped) gap_mode = false;
  return true;
}

}  // namespace

void make_spread() {
  const int W = screen_width(), H = screen_height();
  int tries_left = kSpreadRetries;
  bool full = false;
  for (;;) {
    clear_areas();
    gap_mode = false;
    // A new Builder resets the flags and placed. The attempt counts down its own copy of
    // tries_left, so a repeat starts with just one try fewer.
    Builder b(W, H);
    bool ok = b.attempt(tries_left);
    full = b.full_screen;
    if (!ok) break;  // no cell size reached 8 pixels: the fallback area
    if (areas.count > 0 || b.stopped || message_waits()) break;
    if (--tries_left <= 0) break;
  }
  // Step 12: the fallback area, the middle half of the screen.
  if (areas.count == 0) {
    // On 800x600 this area runs from 200,150 to 600,450.
    gap_mode = false;
    auto* a = new (std::nothrow) Area(W / 4, H / 4, 3 * W / 4, 3 * H / 4);
    if (a) areas.append(a);
    host().group_count = 1;
  }
  (void)full;
  // Step 13.
  double d = app_draw();
  // The + 1 keeps the budget above 0 for a draw of 0. On 800x600 a draw of 0.5 gives 240001, phase
  // 0 makes it 61440256 and gaps 491522048. Larger screens can pass the 32-bit range, hence the
  // 64-bit product and the clamp.
  auto budget = static_cast<std::int64_t>(trunc_i64(d * W * H + 1));
  if (layout_phase == 0) budget *= 256;
  if (gap_mode) budget *= 8;
  layout_budget = clamp_i32(budget);
  const auto& R = host().regime_values;
  // If entry 64 is absent the limit is 0, and shrinking stays off.
  host().shrink_areas_on = app_draw() < (R.in_range(64) ? R[64] : 0.0f);
  host().background_chance = static_cast<float>(app_draw());
}
