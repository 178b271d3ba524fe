/*
 * Scans the picture in rows and colours each point from the results of small random integer
 * programs. The constructor chooses the scheme and writes the programs, eval() runs one of them,
 * and draw() turns the results into a palette index or, in scheme 3, into a mixed colour. point_y
 * carries the current row from one call to the next.
 */
#include "designs/polar_pattern.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "designs/budget.h"
#include "engine/paint_util.h"
#include "fttrace.h"

PolarPatternSaver::PolarPatternSaver() {
  dt = pick_kinds(-1);
  setup_kind(dt);
  dla = 0;
  outline = false;
  coords.fill(0);
  lengths.fill(0);
  x_range = static_cast<float>(screen_width());
  y_range = static_cast<float>(screen_height());
  {
    const double r = u();
    // With run_minutes() at 15 and a uniform u(), scheme 3 comes up about once in 30 designs, and
    // then just in palette mode.
    scheme = r <= 0.5 / run_minutes() && paint::pal().palette_mode ? 3 : 1;
  }
  program_count = scheme == 3 ? 3 : trunc_i32(3 * u()) + 1;
  compose = program_count == 3 && trunc_i32(2 * u()) != 0;
  programs.fill(0);
  for (int p = 0; p < program_count; ++p) {
    const auto row = static_cast<std::uint32_t>(p);
    coords[p] = host().pick_kind(5, 21);
    lengths[p] = trunc_i32(19 * u()) + 3;
    const bool x_first = trunc_i32(2 * u()) != 0;
    programs.at(row, 0) = x_first ? 0 : 1;
    programs.at(row, 1) = x_first ? 1 : 0;
    for (int k = 2; k < lengths[p]; ++k) programs.at(row, static_cast<std::uint32_t>(k)) = trunc_i32(17 * u());
    ValueStack st;
    // A trial run at (1, 1) shows how many values stay on the stack, and the loop below adds one
    // code from 2 to 9 for each while the row has room: length 5 with 2 left becomes 7. It reads
    // coords, lengths and the ranges, so these must be set first.
    eval(p, st, 1, 1);
    for (int extra = st.top; extra > 0 && lengths[p] < kStackCodes; --extra)
      programs.at(row, static_cast<std::uint32_t>(lengths[p]++)) = trunc_i32(8 * u()) + 2;
  }
  mix_a.random(spread);
  mix_b.random(spread);
}

// Integer division: a larger side of 4 gives 3, and one of 20 gives 0, which is raised to 1. The
// inner 1 prevents division by zero.
std::int32_t PolarPatternSaver::run_minutes() const { return std::max(1, 15 / std::max({pw, ph, 1})); }

void PolarPatternSaver::print(std::ostream& os) const {
  os << program_count << ' ' << scheme << ' ' << (compose ? 1 : 0) << ' ' << lengths << ", " << programs;
  Saver::print(os);
}

std::int32_t PolarPatternSaver::eval(int p, ValueStack& st, std::int32_t X, std::int32_t Y) {
  stack_coords(coords[p], x_range, y_range, X, Y);
  return run_stack_program(programs.rows.data[p].data, lengths[p], X, Y, random_values, rand, st);
}

ft_Color PolarPatternSaver::mixed(std::int32_t vr, std::int32_t vg, std::int32_t vb) const {
  // Weighs B by |v| mod 256 in 256ths, so from 0 to 255 the highest result is 255 * 255 / 256 =
  // 254. Negating in 64 bits keeps INT_MIN defined.
  auto channel = [](std::int32_t v, int A, int B) {
    const std::int64_t m = (v < 0 ? -static_cast<std::int64_t>(v) : v) % 256;
    return static_cast<int>(A + m * (B - A) / 256);
  };
  return paint::rgb(channel(vr, mix_a.red(), mix_b.red()), channel(vg, mix_a.green(), mix_b.green()),
                    channel(vb, mix_a.blue(), mix_b.blue()));
}

void PolarPatternSaver::draw() {
  design::top_up(*this);
  if (dc) dc->set_rop2(R2_COPYPEN);
  const double fx = pw == 1 ? 1.0 : std::max(1.0, pw * (0.2 * random_values[13] + 0.8));
  const double fy = ph == 1 ? 1.0 : std::max(1.0, ph * (0.2 * random_values[14] + 0.8));
  const float sx = design::forward(static_cast<float>(fx * units_per_pixel_x));
  const float sy = design::forward(static_cast<float>(fy * units_per_pixel_y));
  // The unit square is 2 wide, so this is the number of steps across it.
  x_range = 2 / sx;
  y_range = 2 / sy;
  float y = point_y;
  float xe = upper_edge(y, nullptr), x = lower_edge(y, nullptr);
  // The integer coordinates are derived from the position, so a resumed scan continues the same
  // pattern: x = 0 with a step of 0.01 gives X = 100.
  std::int32_t Y = trunc_i32((y + 1) / sy), X = trunc_i32(round_nearest((x + 1) / sx));
  const int size = paint::pal_size();
  ValueStack st;
  while (y <= 1) {
    if (scheme == 1) {
      std::int64_t v = 0;
      if (compose) {
        // The results of the first two programs serve as the coordinates of the third.
        const std::int32_t a = eval(0, st, X, Y), b = eval(1, st, X, Y);
        v = eval(2, st, a, b);
      } else {
        std::int32_t sum = 0;
        for (int p = 0; p < program_count; ++p)
          sum = static_cast<std::int32_t>(static_cast<std::uint32_t>(sum) + static_cast<std::uint32_t>(eval(p, st, X, Y)));
        v = sum;
      }
      fill_at(x, y, static_cast<int>(std::llabs((v + palette_offset) % size)));
    } else {
      const std::int32_t vr = eval(0, st, X, Y), vg = eval(1, st, X, Y), vb = eval(2, st, X, Y);
      fill_point(x, y, mixed(vr, vg, vb));
    }
    // point_y still holds this row, so the next call scans it again from its lower edge.
    if (paint::msg_waits()) break;
    x += sx;
    ++X;
    if (x > xe) {
      for_areas_y(y);
      y += sy;
      ++Y;
      point_y = y;
      x = lower_edge(y, nullptr);
      X = trunc_i32(round_nearest((x + 1) / sx));
      xe = upper_edge(y, nullptr);
      if (time_up()) point_y = y = 1.1f;
    }
    if (anim_mode != 0) pace();
  }
  if (step()) end_section();
}
