/*
 * Repaints an area from a copy of its own pixels, so that painting over the picture does not
 * disturb what is still to be read. draw() walks the list of areas, paint_area() takes the copy
 * and hands it to one of three painters chosen by kind, and a painter answers false when a waiting
 * message stops it. The copy, the position in col and row and resume_index outlive the call, and
 * the next draw() goes on from them. Releasing the copy and forgetting the position must therefore
 * wait until no message is pending.
 */
#include "designs/spline_warp.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "designs/design_util.h"
#include "engine/geom3d.h"
#include "engine/host.h"
#include "engine/paint_util.h"
#include "ftapp.h"
#include "ftdc.h"
#include "ftdisplay.h"
#include "ftglobals.h"
#include "ftinterp.h"

namespace {

// Choice 1 is linear and any other value gives the spline; both are evaluated through the
// LinearInterp base, so one painter can mix them by channel.
std::unique_ptr<LinearInterp> make_interp(int choice, const Array<float>& xs, const Array<float>& ys) {
  if (choice == 1) return std::make_unique<LinearInterp>(xs, ys);
  return std::make_unique<CubicSpline>(xs, ys);
}

// A spline can swing past the values it passes through, so a result such as -3.2 or 260 is brought
// back to 0 or 255.
int channel_byte(double v) { return std::clamp(trunc_i32(v), 0, 255); }

}  // namespace

void plane_box(const float* xs, const float* ys, int W, int H, int box[4]) {
  box[0] = W, box[1] = H, box[2] = 0, box[3] = 0;
  const double sx = 2.0 / std::max(W - 1, 1), sy = 2.0 / std::max(H - 1, 1);
  for (int i = 0; i < 4; ++i) {
    const int px = trunc_i32((xs[i] + 1) / sx), py = trunc_i32((ys[i] + 1) / sy);
    box[0] = std::min(box[0], px), box[1] = std::min(box[1], py);
    box[2] = std::max(box[2], px), box[3] = std::max(box[3], py);
  }
  box[0] = std::max(box[0], 0), box[1] = std::max(box[1], 0);
  box[2] = std::min(box[2], W), box[3] = std::min(box[3], H);
}

SplineWarpSaver::SplineWarpSaver() {
  dla = 0;
  outline = false;
  pick_colours(false);
  kind = std::clamp(design::pick_voted(4, 27), 0, 3);
  clear_first = u() < host().regime_values[63];
  block_scale = static_cast<float>(1 - u());
  // A power of two: u() of 0.4 gives 3.2, cut to 3, and so a scale of 8.
  plane_scale = static_cast<float>(1 << trunc_i32(8 * u()));
  col = row = 0;
  // Below 0.75 the three channels share the kind; otherwise kinds 1 and 2 draw linear or spline
  // for each channel separately. The other kinds do not read channel_interp.
  const bool agree = u() < 0.75;
  channel_interp.fill(kind);
  if ((kind == 1 || kind == 2) && !agree)
    for (int c = 0; c < 3; ++c) channel_interp[c] = trunc_i32(2 * u()) == 1 ? 1 : 2;
  frame.reset();
  dt = pick_kinds(-1);
  design::remember_in(27, kind);
}

SplineWarpSaver::~SplineWarpSaver() {
  // The bitmap has to leave the context before the context itself is deleted.
  drop_block();
  if (mem_dc) DeleteDC(mem_dc);
}

// Larger pixels need less time: a longer side of 4 gives 15 / 4 = 3 minutes, and anything above 15
// gives 1. The 1 in the list prevents a division by zero.
std::int32_t SplineWarpSaver::run_minutes() const { return std::max(1, 15 / std::max({pw, ph, 1})); }

void SplineWarpSaver::print(std::ostream& os) const {
  os << kind << ' ' << block_scale << ' ' << angle_a << ' ' << angle_b << ' ' << angle_c << ' ' << plane_scale;
  Saver::print(os);
}

// GDI does not delete a bitmap that is selected into a context, so the old one is put back first.
// A second call does nothing because block_held is already false.
void SplineWarpSaver::drop_block() {
  if (!block_held) return;
  SelectObject(mem_dc, old_bitmap);
  DeleteObject(block_bitmap);
  block_bitmap = nullptr;
  block_held = false;
}

ft_Color SplineWarpSaver::block_pixel(int x, int y) const {
  // Outside rgb_mode the high byte 2 makes the value a PALETTERGB reference, which GDI matches to
  // the nearest palette entry.
  return ft_Color(GetPixel(mem_dc, x, y) | (rgb_mode ? 0u : 0x02000000u));
}

// Kind 0 scales the area and kinds 1 and 2 scale at most 128 pixels, which bounds the number of
// interpolators: an 800 x 600 area at scale 0.5 gives 400 x 300 or 64 x 48. The height follows the
// area's proportions unless a limit cuts in. The last kind copies the whole area. On failure
// nothing stays allocated and block_held stays false.
bool SplineWarpSaver::take_block(Area& a, int W, int H) {
  switch (kind) {
    case 0:
      block_w = std::max(2, trunc_i32(W * static_cast<double>(block_scale)));
      block_h = std::max(2, block_w * H / W);
      break;
    case 1:
    case 2:
      block_w = std::max(2, trunc_i32(std::min(128, W) * static_cast<double>(block_scale)));
      block_h = std::min(128, std::max(2, block_w * H / W));
      break;
    default:
      block_w = W;
      block_h = H;
      break;
  }
  block_bitmap = CreateCompatibleBitmap(dc->handle, block_w + 1, block_h + 1);
  if (!block_bitmap) return false;
  old_bitmap = SelectObject(mem_dc, block_bitmap);
  // The random offset is limited to the room left over, so the block lies inside the area; a
  // full-size block gets offset 0.
  const int top = a.top + trunc_i32(u() * (H - block_h));
  const int left = a.left + trunc_i32(u() * (W - block_w));
  if (BitBlt(mem_dc, 0, 0, block_w, block_h, dc->handle, left, top, SRCCOPY)) {
    block_held = true;
    return true;
  }
  SelectObject(mem_dc, old_bitmap);
  DeleteObject(block_bitmap);
  block_bitmap = nullptr;
  return false;
}

void SplineWarpSaver::clear_target(Area& a, int W, int H) {
  // The flag is reset when draw() starts a new area, not when it continues one, so the pixels
  // painted before an interruption are not wiped. The block has been copied by now, so the fill
  // loses no source pixels.
  if (cleared || dt == 9 || at != 0 || !clear_first) return;
  cleared = true;
  const int fx = trunc_i32(frame.x0 * a.half_width + a.centre_x), fy = trunc_i32(frame.y0 * a.half_height + a.centre_y);
  if (brush)
    dc->fill_rect(ft_Rect{std::min(fx, fx + W), std::min(fy, fy + H), std::max(fx + 1, fx + W), std::max(fy + 1, fy + H)},
                  *brush);
}

// Each target pixel reads the block pixel at the same relative place: with a block 100 wide and W
// 300, column 150 reads 50. The message test comes before painting, so the pixel at which it
// stopped is the first one painted on return.
bool SplineWarpSaver::nearest(Area& a, int W, int H, int cstep, int rstep) {
  clear_target(a, W, H);
  for (; row < H; row += rstep) {
    for (; col < W; col += cstep) {
      if (paint::msg_waits()) return false;
      const int bx = std::min(block_w * col / W, block_w - 1), by = std::min(block_h * row / H, block_h - 1);
      point_x = 2.0f * col / W - 1;
      point_y = 2.0f * row / H - 1;
      fill_region(a, point_x, point_y, block_pixel(bx, by), true);
      ++painted;
    }
    // The inner loop has no start value, so that a continued row can begin in its middle; the next
    // row needs this reset.
    col = 0;
  }
  return true;
}

// Works in two passes: every block row gets one interpolator per channel, then for each target
// column these are evaluated at one x and the results become the knots of a vertical interpolator.
// The row interpolators are built again from the held block after an interruption; of the
// progress, col alone is kept.
bool SplineWarpSaver::interpolated(Area& a, int W, int H, int cstep, int rstep) {
  const bool direct = pw * ph == 1 && dt != 9;
  const int fx = trunc_i32(frame.x0 * a.half_width + a.centre_x), fy = trunc_i32(frame.y0 * a.half_height + a.centre_y);
  clear_target(a, W, H);
  // An area under 4 pixels either way stays unpainted and counts as finished unless a message
  // waits.
  if (W < 4 || H < 4 || paint::msg_waits()) return !paint::msg_waits();
  const int bw = block_w, bh = block_h;
  Array<float> xs(static_cast<std::uint32_t>(bw), 0), ys(static_cast<std::uint32_t>(bh), 0);
  for (int i = 0; i < bw; ++i) xs[i] = static_cast<float>(i);
  for (int i = 0; i < bh; ++i) ys[i] = static_cast<float>(i);
  // Row interpolators per channel, built from the block's rows.
  std::vector<std::unique_ptr<LinearInterp>> rows[3];
  Array<float> values(static_cast<std::uint32_t>(bw), 0);
  std::vector<int> channel[3] = {std::vector<int>(bw), std::vector<int>(bw), std::vector<int>(bw)};
  for (int y = 0; y < bh; ++y) {
    if (paint::msg_waits()) return false;
    for (int x = 0; x < bw; ++x) {
      const ft_Color c = block_pixel(x, y);
      channel[0][x] = c.red(), channel[1][x] = c.green(), channel[2][x] = c.blue();
    }
    for (int k = 0; k < 3; ++k) {
      for (int x = 0; x < bw; ++x) values[x] = static_cast<float>(channel[k][x]);
      // Rows are appended in order, so rows[k][y] belongs to block row y.
      rows[k].push_back(make_interp(channel_interp[k], xs, values));
    }
  }
  Array<float> column(static_cast<std::uint32_t>(bh), 0);
  int X = col;
  for (; X <= W; X += cstep) {
    if (paint::msg_waits()) {
      col = std::max(0, X - 1);
      return false;
    }
    // Target column to block position: bw 64, W 640 and X 320 give 32.
    const float uu = static_cast<float>(static_cast<double>(bw) * X / W);
    std::unique_ptr<LinearInterp> cols[3];
    for (int k = 0; k < 3; ++k) {
      for (int y = 0; y < bh; ++y) column[y] = static_cast<float>(rows[k][y]->eval(uu));
      cols[k] = make_interp(channel_interp[k], ys, column);
    }
    const float ux = 2.0f * X / W - 1;
    // The edges are heights from -1 to 1 at this column; -1 becomes row 0 and 1 becomes row H.
    const int y_from = trunc_i32((left_edge(ux, &a) + 1) * H / 2), y_to = trunc_i32((right_edge(ux, &a) + 1) * H / 2);
    for (int Y = y_from; Y <= y_to; Y += rstep) {
      if (paint::msg_waits()) {
        // The row reached is not stored, so the column has to be repeated: a stop at X 40
        // continues at 39, and with a step of 1 column 40 is then painted from its top.
        col = std::max(0, X - 1);
        return false;
      }
      const float vv = static_cast<float>(static_cast<double>(bh) * Y / H);
      ft_Color c;
      c.set_rgb(channel_byte(cols[0]->eval(vv)), channel_byte(cols[1]->eval(vv)), channel_byte(cols[2]->eval(vv)));
      if (direct) {
        SetPixel(dc->handle, fx + X, fy + Y, c.value);
      } else {
        float px = ux, py = 2.0f * Y / H - 1;
        paint::to_frame(*this, px, py);
        fill_region(a, px, py, c, true);
      }
      ++painted;
      if (anim_mode != 0) pace();
    }
  }
  col = 0;
  return true;
}

// Casts a line of sight through every target pixel, finds where it meets the tilted square and
// turns that point back into flat coordinates to look up the source pixel. Going from target to
// source leaves no holes when the plane is enlarged.
bool SplineWarpSaver::tilted(Area& a, int W, int H, int cstep, int rstep) {
  if (clear_first) cleared = true;
  Transform4 t;
  t.scale(plane_scale, plane_scale, 1);
  t.rotate(angle_a, angle_b, angle_c);
  Point4 P[4] = {Point4(-1, -1, 0), Point4(-1, 1, 0), Point4(1, 1, 0), Point4(1, -1, 0)};
  for (Point4& p : P) t.apply(p);
  // The cross product of one side and the diagonal is the plane's normal n, and d is n times a
  // corner, so points p of the plane satisfy n * p = d.
  const double ax = P[1].x() - P[0].x(), ay = P[1].y() - P[0].y(), az = P[1].z() - P[0].z();
  const double bx = P[2].x() - P[0].x(), by = P[2].y() - P[0].y(), bz = P[2].z() - P[0].z();
  const double nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
  const double d = nx * P[0].x() + ny * P[0].y() + nz * P[0].z();
  float xs[4], ys[4];
  for (int i = 0; i < 4; ++i) {
    xs[i] = P[i].x(), ys[i] = P[i].y();
    const float w = P[i].z() + 2;
    if (w != 0) xs[i] /= w, ys[i] /= w;
  }
  int box[4];
  plane_box(xs, ys, W, H, box);
  // A new area begins at the box's corner, while a continued one keeps the later position it had
  // reached.
  col = std::max(col, box[0]);
  row = std::max(row, box[1]);
  if (!t.invert()) return true;  // a flat plane seen edge-on shows nothing
  const double sx = 2.0 / std::max(W - 1, 1), sy = 2.0 / std::max(H - 1, 1);
  while (col < box[2]) {
    if (paint::msg_waits()) return false;
    const double ux = 2.0 * col / W - 1, uy = 2.0 * row / H - 1;
    const double den = nx * ux + ny * uy + nz;
    // A line of sight parallel to the plane never meets it: the pixel is passed over.
    if (den != 0) {
      // The eye is at z = -2, so the line holds the points ((z + 2) * ux, (z + 2) * uy, z). Put
      // into n * p = d this gives z. The inverted t then maps the point back, and the square's
      // inside is where x and y are within 1.
      const double z = (d - 2 * nx * ux - 2 * ny * uy) / den;
      Point4 p(static_cast<float>((z + 2) * ux), static_cast<float>((z + 2) * uy), static_cast<float>(z));
      t.apply(p);
      if (std::fabs(p.x()) <= 1 && std::fabs(p.y()) <= 1) {
        const int px = std::clamp(trunc_i32((p.x() + 1) / sx), 0, W - 1);
        const int py = std::clamp(trunc_i32((p.y() + 1) / sy), 0, H - 1);
        fill_region(a, static_cast<float>(ux), static_cast<float>(uy), block_pixel(px, py), true);
        ++painted;
      }
    }
    row += rstep;
    if (row >= box[3]) {
      row = 0;
      col += cstep;
    }
  }
  return true;
}

bool SplineWarpSaver::paint_area(Area& a) {
  const int W = a.right - a.left + 1, H = a.bottom - a.top + 1;
  // A step a little under the pixel size lets neighbours overlap: a random value of 0.5 and pw 8
  // give 0.875 * 8 = 7.
  const int cstep = pw == 1 ? 1 : std::max(1, trunc_i32((0.25 * random_values[13] + 0.75) * pw));
  const int rstep = ph == 1 ? 1 : std::max(1, trunc_i32((0.25 * random_values[15] + 0.75) * ph));
  if (W <= 2 || H <= 2) return true;
  // A block still held comes from an interrupted call and must be reused, because the screen
  // already shows part of the result. An area whose block cannot be copied is passed over.
  if (!block_held && !take_block(a, W, H)) return true;
  bool done = true;
  switch (kind) {
    case 0: done = nearest(a, W, H, cstep, rstep); break;
    case 1:
    case 2: done = interpolated(a, W, H, cstep, rstep); break;
    default: done = tilted(a, W, H, cstep, rstep); break;
  }
  // Uses the same test as draw(), which sets resume_index while a message waits and will need the
  // block again.
  if (!paint::msg_waits()) drop_block();
  return done;
}

void SplineWarpSaver::draw() {
  if (fade_total >= 15 && dc && dc->handle) {
    // The 1 is added in 64 bits, so the largest decr does not overflow.
    ic = design::add_sat(ic, static_cast<std::int64_t>(decr) + 1);
    layout_budget = design::add_sat(layout_budget, static_cast<std::int64_t>(decr) + 1);
    dc->set_rop2(R2_COPYPEN);
    if (!mem_dc) {
      mem_dc = CreateCompatibleDC(dc->handle);
      if (mem_dc) {
        SelectPalette(mem_dc, app.display.pal().handle, FALSE);
        RealizePalette(mem_dc);
      }
    }
    int index = -1;
    ListIter<Area*> it(areas);
    for (Area** pa = it.first(); pa && mem_dc; pa = it.next()) {
      ++index;
      if (time_up()) break;
      // Areas before the interrupted one were handled earlier and are skipped. Reaching it clears
      // resume_index but leaves cleared, col and row as they were; other areas start afresh. The
      // index counts areas of other groups too.
      if (resume_index >= 0) {
        if (index < resume_index) continue;
        resume_index = -1;
      } else {
        cleared = false;
        col = row = 0;
      }
      ic = design::add_sat(ic, static_cast<std::int64_t>(decr) + 1);
      layout_budget = design::add_sat(layout_budget, static_cast<std::int64_t>(decr) + 1);
      if ((*pa)->group == group) paint_area(**pa);
      if (paint::msg_waits()) {
        resume_index = index;
        return;
      }
    }
    if (paint::msg_waits()) return;
  }
  // Reached when the list is done, time is up or there was nothing to paint, but not after an
  // interruption, which leaves the section open.
  end_section();
  background_done = false;
}
