/*
 * Draws the random state that a design runs on and tidies up after it. The constructor seeds the
 * design's own generator and passes to construct, which settles the layout and frame first, then
 * palette animation, budgets, element kind, line style and area shape, and last the colours and
 * ramps. Later choices read earlier ones, and each draw moves the generator on, so the order of
 * the steps is part of the result. After a design that was not cut short, the destructor may
 * shrink the areas of its group. The default draw routines just close a section, and print writes
 * the state as one trace line.
 */
#include "engine/saver.h"

#include <cmath>

#include "engine/arith.h"
#include "engine/sprite.h"
#include "ftapp.h"
#include "ftdisplay.h"
#include "ftglobals.h"
#include "fttrace.h"

namespace {
constexpr double kPi = 3.14159265358979323846;

ft_Palette& palette() { return app.display.pal(); }

float regime(int i) {
  const auto& R = host().regime_values;
  return R.in_range(i) ? R[i] : 0.0f;
}

// The nearest palette index of a colour: the system's in palette mode, else the
// palette's own search.
std::int32_t nearest_index(const ft_Color& c) {
  ft_Palette& p = palette();
  // Just the three channels are passed on, so flag bits in the high byte of the colour value do
  // not reach the search.
  const COLORREF rgb = RGB(c.red(), c.green(), c.blue());
  if (p.palette_mode && p.handle) return static_cast<std::int32_t>(GetNearestPaletteIndex(p.handle, rgb));
  return p.nearest(rgb);
}
}  // namespace

std::int32_t saver_nearest_index(const ft_Color& c) { return nearest_index(c); }

// The seed comes from the application's generator. print writes it out.
Saver::Saver() : rand(app.rand.next()) { construct(); }

// Scales the generator's integer to a fraction: 500000000 gives 0.5. From that, s() gives 0 and
// coin() gives true. Each call uses up one number, so an added or removed call shifts the values
// drawn after it.
double Saver::u() { return rand.next() * 1e-9; }
double Saver::s() { return u() * 2 - 1; }
bool Saver::coin() { return static_cast<int>(u() * 2) != 0; }

void Saver::construct() {
  SaverHost& w = host();
  ft_Palette& pal = palette();
  // A palette without entries counts as one colour, which keeps the ramp non-empty and the index
  // ranges below valid.
  const int palette_size = pal.size > 0 ? pal.size : 1;
  index_ramp.resize(static_cast<std::uint32_t>(palette_size), false, true);
  index_ramp.fill(0);
  start_clock = frame_clock = GetTickCount();

  // Step 2.
  if (trace_on) trace_value("saver2", 86, "rand.seed()", rand.seed());
  // Step 3.
  pw = ph = 1;
  sprite_ptr = nullptr;
  prdt = w.pick_kind(9, 1011) + 28;
  variant = coin() ? w.pick_kind(4, 1036) : 0;
  // These stay the same for the life of the design. fill_region and step compare them with
  // thresholds, so a choice holds for the whole design instead of changing per element.
  for (int i = 0; i < 50; ++i) random_values[i] = static_cast<float>(u());
  float_g = 0;
  flag_h = true;
  flag_i = false;
  choice_e = w.pick_kind(4, 1038);
  outline_random = u() < regime(37);
  outline_density = static_cast<float>(u());
  outline_ready = false;
  // Step 4.
  if (layout_budget < 1) {
    layout_mark = app.rand.next();
    make_spread();
  }
  // Step 5.
  outline = spread == 4 || w.outline_on;
  {
    auto g = static_cast<std::uint32_t>(trunc_i32(256 * u()));
    // Multiplying by 0x010101 copies the byte into all three channels, so 0x40 becomes 0x404040.
    grey.value = g * 0x010101u + (rgb_mode ? 0u : 0x02000000u);
  }
  running = true;
  // Step 6: a frame that spans fewer than 8 pixels in some area becomes the square.
  if (gap_mode || w.speed == 1) {
    frame.reset();
  } else {
    ListIter<Area*> it(areas);
    for (Area** pa = it.first(); pa; pa = it.next()) {
      const Area& a = **pa;
      // A flipped area has a negative half size here, so x1 can lie left of x0. The test below
      // therefore takes the absolute difference, in 64 bits so that it cannot overflow.
      const float sx = a.flip_x ? -a.half_width : a.half_width;
      const float sy = a.flip_y ? -a.half_height : a.half_height;
      const int x0 = trunc_i32(a.centre_x + (frame.centre_x - frame.half_width) * sx);
      const int x1 = trunc_i32(a.centre_x + (frame.centre_x + frame.half_width) * sx);
      const int y0 = trunc_i32(a.centre_y + (frame.centre_y - frame.half_height) * sy);
      const int y1 = trunc_i32(a.centre_y + (frame.centre_y + frame.half_height) * sy);
      if (std::abs(static_cast<std::int64_t>(x1) - x0) < 8 || std::abs(static_cast<std::int64_t>(y1) - y0) < 8) {
        frame.reset();
        break;
      }
      if (!w.no_msg()) break;
    }
  }
  // Must come after the frame is settled and before frame_big_enough() below, which reads the
  // scales computed here.
  scale_areas();
  point_x = point_y = point_dir = -1;
  float_e = 0;
  x_adj = static_cast<float>(s());
  y_adj = static_cast<float>(s());
  float_f = static_cast<float>(s());
  shift_x = static_cast<float>(s());
  shift_y = static_cast<float>(s());
  shift_z = static_cast<float>(s());
  frame_count = 0;
  // Palette animation.
  bool animate = w.speed == 3;
  if (!animate) animate = u() >= 0.67 && pal.palette_mode && w.palette_anim_on && pal.palette_device;
  anim_range.low = 0;
  anim_range.high = palette_size - 1;
  if (animate) {
    // Mode 0 means no animation, so a third of the designs chosen for it still stand still. pace()
    // swaps modes 1 and 2 to turn the direction round.
    anim_mode = trunc_i32(3 * u());
    // About one animated design in a hundred rotates just part of the palette. If a hundred tries
    // find no range with high above low, the full palette is used.
    if (!(u() < 0.99 || w.speed == 1)) {
      for (int tries = 0; tries < 100; ++tries) {
        anim_range.low = trunc_i32(u() * palette_size);
        anim_range.high = trunc_i32(u() * palette_size);
        if (anim_range.high > anim_range.low) break;
      }
      if (anim_range.high <= anim_range.low) {
        anim_range.low = 0;
        anim_range.high = palette_size - 1;
      }
    }
  } else {
    anim_mode = 0;
  }
  // Step 7.
  colour_period = trunc_i32(-2 * u()) + 1;
  colour_countdown = colour_period;
  width_period = trunc_i32(-2 * u()) + 1;
  width_countdown = width_period;
  width_step = 1;
  hollow = u() < 0.25 || w.keep_desktop;
  for (int tries = 0; tries < 100; ++tries) {
    // With regime values of 0.5, lo is 5 and the second bound is 5 + 32 = 37, so range() is given
    // 32.
    const int lo = trunc_i32(regime(11) * 8 + 1);
    daw = lo + range(trunc_i32(lo + regime(12) * 64) - lo, 3);
    const int lo2 = trunc_i32(regime(13) * 8 + 1);
    dah = lo2 + range(trunc_i32(lo2 + regime(14) * 64) - lo2, 3);
    // Run mode 1 needs at least two cells. If a hundred draws fail, daw is set to 2 below.
    if (w.run_mode != 1 || static_cast<std::int64_t>(daw) * dah >= 2) break;
  }
  if (w.run_mode == 1 && static_cast<std::int64_t>(daw) * dah < 2) daw = 2;
  // The floor under which step() does not let the line width fall.
  min_width = w.speed == 1 ? 1 : range(30, 6) + 1;
  mlw = w.speed == 1 ? 1 : min_width + range(30, 2);
  osc_on = coin();
  osc_top = trunc_i32(30 * u()) + 1;
  osc_value = trunc_i32(u() * osc_top) + 1;
  osc_step = coin() ? 1 : -1;
  colour_mode = w.pick_kind(3, 1033);
  ramp_kind = w.pick_kind(3, 1034);
  // Step 8.
  colour_a.value = pal.color(trunc_i32(u() * palette_size));
  colour_b.value = pal.color(trunc_i32(u() * palette_size));
  flag_f = w.pick_kind(2, 1010) != 0;
  flag_g = w.pick_kind(2, 1011) != 0;
  pen_up = int_b = 1;
  // While run_total is below 15, fill_at paints whatever index it is given. Later this is a matter
  // of chance.
  early_flag = run_total < 15 ? true : u() < regime(15);
  range_low = trunc_i32(u() * palette_size);
  // The upper end is drawn from what lies above the lower end, so low never exceeds high. With 256
  // colours, a low of 100 and a draw of 0.5, high is 178.
  range_high = range_low + trunc_i32(u() * (palette_size - range_low));
  int_c = 0;
  flag_c = false;
  bz = range(16, 3) + 1;
  for (int i = 0; i < 16; ++i) {
    vector_a[i] = static_cast<float>(s());
    vector_b[i] = static_cast<float>(s());
  }
  {
    const int r = pal.ramp_count;
    const double f = w.speed_factor;
    // The rotation period grows with the number of ramps: 10 ramps, a draw of 0.5 and a factor of
    // 1 give 5 + 20 + 1 = 26.
    anim_period = trunc_i32((trunc_i32(u() * r) + 2.0 * r + 1) * f);
    anim_countdown = anim_period;
    // Drawn in separate statements because C++ does not fix the order of two calls within one
    // expression, and the same seed must give the same design.
    const double u1 = u();
    const double u2 = u();
    reverse_period = trunc_i32(u2 * (u1 * 10 * palette_size));
    reverse_countdown = reverse_period;
  }
  // Step 9: the first section's share of a screen-sized budget.
  {
    const double a = trunc_i64(u() * 1e9);
    const double b = trunc_i64(u() * a);
    // b is a random part of a random number, so the budget tends towards the larger shares of the
    // screen. With both draws at 0.5 on 800 by 600, it is three quarters of 480000 plus 1, or
    // 360001. The added 1 keeps it above zero.
    ic = trunc_i32((1e9 - b) * screen_width() * 1e-9 * screen_height() + 1);
  }
  {
    bool keep = !has_switch("-f") && layout_phase != 2;
    if (keep) keep = u() >= 0.8 && frame_big_enough();
    if (!keep) random_frame();
  }
  // Step 10: element kind.
  if (w.speed == 1) {
    dt = pick_kinds(-1);
  } else if (w.run_mode == 1) {
    static const int kinds[5] = {1, 5, 9, 0, 40};
    int r = w.pick_kind(5, 1008);
    dt = kinds[r >= 0 && r < 5 ? r : 0];
  } else if (w.run_mode == 2 || w.run_mode == 3) {
    dt = 25;
    prdt = w.run_mode == 2 ? 29 : 33;
  } else if (w.run_mode == 4) {
    dt = 27;
    prdt = 27;
  } else {
    for (int tries = 0; tries < 21; ++tries) {
      dt = w.pick_kind_a();
      // The last pick stays even if it is not allowed, either after 21 tries or when a message
      // waits. The search is thus bounded.
      if (kind_allowed(dt) || !w.no_msg()) break;
    }
  }
  if (dt >= 28 && dt <= 36) prdt = dt;
  if (dt == 27) prdt = 35;
  if ((dt == 12 || dt == 13 || dt == 21 || dt == 24 || dt == 25 || dt == 38) && !outline) outline = u() < regime(32);
  kind_size(dt, mfbw, mfbh);
  pdt = kind_total();
  // Step 11.
  taper_dots = coin();
  if (dt == 0 || w.speed == 1) {
    element_count = 1;
  } else {
    // The product is formed in 64 bits and clamped, so large cell counts cannot overflow.
    element_count = clamp_i32(static_cast<std::int64_t>(range(daw, 3) + 1) * (range(dah, 3) + 1));
  }
  // One element of kind 16 already draws a whole row of lines in fill_region, so the count is cut
  // to its root: 36 elements become 6.
  if (dt == 16) element_count = trunc_i32(std::sqrt(static_cast<double>(element_count)));
  if (w.run_mode == 1) element_count = clamp_i32(static_cast<std::int64_t>(element_count) * 2);
  if (element_count == 1 && w.run_mode != 1) daw = dah = 1;
  dot_chance = static_cast<float>(u());
  spread_skew = range(5, 2) + 1;
  choice_c = w.pick_kind(2, 1007);
  flag_b = coin();
  zero_a = 0;
  avt = w.pick_kind(6, 1005);
  flag_r42 = u() < regime(42);
  if (w.speed == 1 || w.keep_desktop) {
    sparse = false;
  } else {
    const bool thin = dt == 2 || dt == 3 || dt == 4 || dt == 20 || dt == 25 || dt == 27;
    sparse = u() < (thin ? 0.25 : 0.5);
  }
  flag_r50 = u() < regime(50);
  dep = u() < regime(51);
  // Keeps the starting shift, because step() redraws shift_x and shift_y from time to time.
  shift_x0 = shift_x;
  shift_y0 = shift_y;
  random_depth();
  half_flag = u() < 0.5;
  {
    const double q = u();
    // The fourth power pulls the value towards 0: a draw of 0.5 becomes 0.0625.
    quartic = static_cast<float>(q * q * q * q);
  }
  taper_dots = coin();
  // Step 12: style.
  if (w.speed == 1) {
    lt = pick_count();
  } else if (w.run_mode == 1) {
    lt = w.pick_kind(5, 1009) == 4 ? 3 : 4;
  } else if (w.run_mode == 2 || w.run_mode == 3) {
    lt = 8;
  } else if (w.run_mode == 4) {
    lt = 10;
  } else {
    for (int tries = 0; tries < 11; ++tries) {
      lt = w.pick_style();
      bool ok;
      // Style 8 waits until run_total is above 30 and is barred at speed 3. Styles 5, 6 and 7 are
      // limited by the mirror mode. After eleven refusals the last pick stays.
      if (lt == 8)
        ok = w.speed != 3 && run_total > 30;
      else if (lt == 10)
        ok = w.speed_setting != 3;
      else
        switch (w.mirror_mode) {
          case 1: ok = lt != 6 && lt != 7; break;
          case 2: ok = lt != 5 && lt != 6; break;
          case 3: ok = lt != 5 && lt != 7; break;
          default: ok = true; break;
        }
      if (ok) {
        if (lt == 10) prdt = 35;
        break;
      }
      if (!w.no_msg()) break;
    }
  }
  style_count = (lt == 10 || dt == 27) ? range(20, 2) + 1 : range(5, 3) + 1;
  glow_fade = w.pick_kind(3, 1035) != 0;
  end_dots = range(4, 3);
  // The second kind matters for style 3, where sprite_size takes its width from size2_w set on the
  // next line.
  bzdt = lt == 3 ? second_kind() : 0;
  kind_size(bzdt, size2_w, size2_h);
  // Steps 13 and 14: area shape.
  if (w.speed == 1) {
    at = 0;
  } else {
    for (int tries = 0; tries < 12; ++tries) {
      at = w.pick_area_shape();
      // Shape 6 stands for a choice between 8 and 9 and does not itself remain in at.
      if (at == 6) at = coin() ? 8 : 9;
      bool ok;
      switch (spread) {
        case 1:
          switch (w.mirror_mode) {
            case 0: ok = at != 5; break;
            case 1: ok = at == 4; break;
            case 2: ok = at == 0; break;
            case 3: ok = at == 8 || at == 9; break;
            default: ok = true; break;
          }
          break;
        case 4: ok = at != 4 && at != 9; break;
        case 5: ok = at != 5 && at != 8 && at != 9; break;
        case 8:
        case 9:
        case 11: ok = at == 4; break;
        case 10: ok = at == 8; break;
        case 12: ok = at != 4; break;
        // A spread that is not listed accepts no shape, so the last of twelve draws stands.
        default: ok = false; break;
      }
      if (ok || !w.no_msg()) break;
    }
    w.remember_b(at);
  }
  // Step 15: pen colour and spare values.
  pen_colour.random(spread);
  pen_index = nearest_index(pen_colour);
  palette_offset = pal.palette_mode ? trunc_i32(8 * u()) : 0;
  pen_style = range(5, 4);
  random_index = trunc_i32(u() * palette_size);
  random_red = trunc_i32(256 * u());
  random_green = trunc_i32(256 * u());
  random_blue = trunc_i32(256 * u());
  // Step 16: the wandering point.
  point_y = -1;
  point_x = lower_edge(-1, nullptr);
  prev_x = point_x;
  prev_y = point_y;
  prev_dir = point_dir;
  // Step 17.
  setup_kind(dt);
  axis_bits = 0;
  // Each of the three bits is set with a chance of one third, and the draw is repeated until at
  // least one is set. Bit 1 is the fallback, so axis_bits does not stay 0.
  for (int tries = 0; tries < 100 && axis_bits == 0; ++tries) {
    if (u() < 0.33) axis_bits |= 1;
    if (u() < 0.33) axis_bits |= 2;
    if (u() < 0.33) axis_bits |= 4;
  }
  if (axis_bits == 0) axis_bits = 1;
  choice_d = w.pick_kind(3, 1002);
  // With no delay at speed 1, pace() does not wait and step() does not check the time itself.
  dla = w.speed == 1 ? 0 : 1;
  set_angle(s() * kPi);
  // Step 18.
  make_ramps();
  // Step 19.
  pick_colours(true);
  angle_a = static_cast<float>(s() * kPi);
  angle_b = static_cast<float>(s() * kPi);
  angle_c = static_cast<float>(s() * kPi);
  point_dir = direction();
  // Step 20.
  if (trace_on) trace_value("saver2", 840, "swin->no_msg()", w.no_msg());
}

// Samples the three waves into tables, so they must have been set up before. A wave value of 0 in
// a palette of 256 gives index 128, and a value of 1 gives 256, which is clamped to 255. The
// channel tables use the same sum with a fixed size of 256.
void Saver::make_ramps() {
  const int palette_size = palette().size > 0 ? palette().size : 1;
  const auto n = static_cast<float>(index_ramp.count);
  for (std::uint32_t i = 0; i < index_ramp.count; ++i) {
    int v = trunc_i32((wave1.eval(static_cast<float>(i) / n) + 1) * palette_size * 0.5);
    index_ramp.data[i] = v < 0 ? 0 : (v > palette_size - 1 ? palette_size - 1 : v);
  }
  auto channel = [](const WaveSeries& wave, int i) {
    int v = trunc_i32((wave.eval(static_cast<float>(i) / 256) + 1) * 256 * 0.5);
    return v < 0 ? 0 : (v > 255 ? 255 : v);
  };
  for (int i = 0; i < 256; ++i) {
    red_ramp[i] = channel(wave1, i);
    green_ramp[i] = channel(wave2, i);
    blue_ramp[i] = channel(wave3, i);
  }
}

Saver::~Saver() {
  delete sprite_ptr;
  sprite_ptr = nullptr;
  shrink_areas();
}

void Saver::drop_sprite() {
  delete sprite_ptr;
  // Cleared so that the destructor does not delete the same sprite again.
  sprite_ptr = nullptr;
}

// A design that ran to its end shrinks the areas of its group a little, keeping single
// sides by the window's side-keeping chances.
void Saver::shrink_areas() {
  SaverHost& w = host();
  if (w.speed == 1 || !w.shrink_areas_on || !running) return;
  // A full frame has an area of 4, so just designs that filled their areas go on to shrink them.
  if ((frame.x1 - frame.x0) * (frame.y1 - frame.y0) <= 3.9f) return;
  const double e = (1 - u()) * 0.25;
  auto chance = [&](int i) { return w.side_keep_chances.in_range(i) ? w.side_keep_chances[i] : 0.0f; };
  ListIter<Area*> it(areas);
  for (Area** pa = it.first(); pa; pa = it.next()) {
    Area& a = **pa;
    if (a.group != group) continue;
    const double aw = a.width(), ah = a.height();
    // An area is left alone if either side would come down to 8 pixels or less. With e = 0.1, a
    // width of 400 loses 20 pixels on both sides and becomes 360.
    if (!((1 - e) * aw > 8 && (1 - e) * ah > 8)) continue;
    int l = trunc_i32(a.left + e * aw * 0.5);
    int t = trunc_i32(a.top + e * ah * 0.5);
    int r = trunc_i32(a.right - e * aw * 0.5);
    int b = trunc_i32(a.bottom - e * ah * 0.5);
    // A kept side gets its old position back. The flip decides which edge is meant, so in a
    // mirrored area the chance for the left side applies to the right edge.
    if (u() < chance(0)) (a.flip_x ? r : l) = a.flip_x ? a.right : a.left;
    if (u() < chance(1)) (a.flip_y ? b : t) = a.flip_y ? a.bottom : a.top;
    if (u() < chance(2)) (a.flip_x ? l : r) = a.flip_x ? a.left : a.right;
    if (u() < chance(3)) (a.flip_y ? t : b) = a.flip_y ? a.top : a.bottom;
    // The temporary area works out the new centre and half sizes. Copying just the geometry leaves
    // the group, flips and scales of the real one as they were.
    Area fresh(l, t, r, b);
    a.left = fresh.left;
    a.top = fresh.top;
    a.right = fresh.right;
    a.bottom = fresh.bottom;
    a.half_width = fresh.half_width;
    a.half_height = fresh.half_height;
    a.centre_x = fresh.centre_x;
    a.centre_y = fresh.centre_y;
  }
}

// The routine for designs without one of their own: it paints nothing and closes the section. The
// zero layout budget makes the next check in construct or step call make_spread.
void Saver::draw() {
  end_section();
  colour_countdown = 0;
  layout_budget = 0;
}

void Saver::draw_spread11() {
  end_section();
  colour_countdown = 0;
  layout_budget = 0;
}

// The width of the frame in pixels in the largest area: a frame 2 wide over 800 gives 800. The
// result is at least 1.
std::int32_t Saver::area_width_pixels() const {
  int v = trunc_i32((frame.x1 - frame.x0) * max_area_width * 0.5);
  return v <= 0 ? 1 : v;
}

std::int32_t Saver::area_height_pixels() const {
  int v = trunc_i32((frame.y1 - frame.y0) * max_area_height * 0.5);
  return v <= 0 ? 1 : v;
}

void Saver::print(std::ostream& os) const {
  os << " s " << number() << " gdi " << 0 << " mem " << 0 << " " << " seed " << rand.seed();
  os << " dla " << dla << " mlw " << mlw << " w " << area_width_pixels() << " h " << area_height_pixels();
  os << " bz " << bz << " " << " ic " << ic << " decr " << decr << " dt " << dt << " pdt " << pdt;
  os << " prdt " << prdt << " bzdt " << bzdt << " lt " << lt << " at " << at << " rsz " << areas.count;
  os << " mfbw " << mfbw << " mfbh " << mfbh << " pw " << pw << " ph " << ph << " daw " << daw << " dah " << dah;
  os << " srw " << (frame.x1 - frame.x0) << " srh " << (frame.y1 - frame.y0);
  // The precision stays set on the caller's stream afterwards, and the numbers written above still
  // use the earlier one.
  os.precision(10);
  os << " " << "x_adj" << x_adj;
  os << " " << "\t" << "y_adj" << y_adj;
  os << " " << "\t" << " cr0 " << random_values[0];
  os << " dep " << dep << " avt " << avt << " -b" << layout_mark << " -u" << layout_budget;
}
