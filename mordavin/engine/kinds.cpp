// Element kinds and styles: which kinds a design may use, their sizes and the work that
// one element of a kind or style costs.
#include <algorithm>
#include <cmath>

#include "engine/arith.h"
#include "engine/saver.h"
#include "engine/sprite.h"
#include "ftapp.h"
#include "ftdisplay.h"
#include "ftglobals.h"

namespace {
bool in(int k, std::initializer_list<int> ks) { return std::find(ks.begin(), ks.end(), k) != ks.end(); }

// Sprite width and height plus the margin of its shifted copies.
int sprite_extent_w(Sprite& sp) { return sp.cols() + (sp.shift_on ? sp.shift_half : 0); }
int sprite_extent_h(Sprite& sp) { return sp.rows() + (sp.shift_on ? sp.shift_half : 0); }
}  // namespace

// Two filters in turn: first the kind's own rule on speed, palette, totals and host flags, then
// the mirror mode's list of barred kinds. A kind that no branch names, such as 0 or 7, passes the
// first filter.
bool Saver::kind_allowed(std::int32_t k) const {
  const SaverHost& w = host();
  bool ok = true;
  if (k == 6)
    ok = w.speed != 3 && run_total > 15;
  else if (k == 9)
    ok = w.keep_desktop || (app.display.pal().palette_mode && w.speed != 3 && run_total > 15);
  else if (k == 11)
    ok = app.display.pal().palette_mode;
  else if (in(k, {13, 14, 15, 19, 21, 23, 38, 42}))
    ok = w.speed != 1;
  else if (k == 16 || k == 25 || k == 26 || (k >= 28 && k <= 36))
    ok = w.speed != 3 && run_total > 30;
  else if (k == 18)
    ok = !w.safe_mode && w.speed != 1;
  else if (k == 22)
    ok = run_total > 15;
  else if (k == 24)
    ok = !w.safe_mode && !w.keep_desktop && fade_total > 15 && layout_phase != 2;
  else if (k == 27)
    ok = w.speed_setting != 3;
  if (!ok) return false;
  // Mirroring can only take kinds away: 7 passes above but is refused in modes 2 and 3.
  switch (w.mirror_mode) {
    case 1: return !in(k, {8, 10, 17, 24, 31, 39});
    case 2: return !in(k, {7, 8, 17, 23, 32, 37});
    case 3: return !in(k, {7, 10, 11, 23, 24, 39}) && !(k >= 28 && k <= 36);
    default: return true;
  }
}

// Kinds outside the fixed lists get a size drawn at random, so a second call for the same kind may
// give another one.
void Saver::kind_size(std::int32_t k, float& width, float& height) {
  // dt 36 overrides k: the sprite with the margin of its shifted copies sets the size, and 3 is
  // the least.
  if (dt == 36) {
    Sprite& sp = sprite();
    const int e = sp.shift_on ? sp.shift_half : 0;
    width = static_cast<float>(std::max(3, sp.cols() + e));
    height = static_cast<float>(std::max(3, sp.rows() + e));
    return;
  }
  if (in(k, {0, 1, 9, 40})) {
    width = static_cast<float>(daw);
    height = static_cast<float>(dah);
  } else if (k == 11 || k == 12) {
    width = static_cast<float>(std::max(3, daw));
    height = static_cast<float>(std::max(3, dah));
  } else if (k == 23) {
    // Makes the element square by changing the members themselves, so later readers of daw and dah
    // see the larger value too.
    daw = dah = std::max(daw, dah);
    width = static_cast<float>(std::max(3, daw));
    height = static_cast<float>(std::max(3, dah));
  } else {
    // These hold unless a branch below changes them: kind 15 uses 80, 4 and 2, kinds 17 and 39 use
    // 160, 3 and 5.
    int n = 160, kk = 3, add = 2;
    if (k == 15) {
      n = 80;
      kk = 4;
    } else if (k == 17 || k == 39) {
      add = 5;
    }
    width = static_cast<float>(range(n, kk) + add);
    // A draw below 0.4 makes the element square; otherwise the height gets its own draw.
    height = u() >= 0.4 ? static_cast<float>(range(n, kk) + add) : width;
  }
}

// Chooses a kind and leaves its pixel size in pw and ph. Speed 1 and run modes 1 to 4 have short
// lists or fixed answers; otherwise up to 11 kinds are drawn and tested. Trying a kind can also
// set daw, dah, mfbw, mfbh or prdt, and those changes stay even when the kind is refused.
std::int32_t Saver::pick_kinds(std::int32_t avoid) {
  SaverHost& w = host();
  int kind = 0;
  auto sprite_sizes = [&] {
    Sprite& sp = sprite();
    pw = std::max(3, sprite_extent_w(sp));
    ph = std::max(3, sprite_extent_h(sp));
  };
  if (w.speed == 1) {
    daw = dah = pw = ph = 1;
    kind = 0;
  } else if (w.run_mode == 1) {
    bool done = false, waits = false;
    for (int tries = 0; tries < 11; ++tries) {
      const int r = w.pick_kind(4, 0);
      if (r == 0 || r == 1) {
        // Draws 0 to 3 stand for kinds 1, 9, 16 and 0.
        kind = r == 0 ? 1 : 9;
        pw = daw;
        ph = dah;
      } else if (r == 2) {
        kind = 16;
        kind_size(16, mfbw, mfbh);
        pw = trunc_i32(mfbw);
        ph = trunc_i32(std::max(mfbh, 3.0f));
      } else {
        kind = 0;
        daw = dah = 1;
        pw = ph = 1;
      }
      if (kind_allowed(kind) || kind != avoid) {
        done = true;
        break;
      }
      if (!w.no_msg()) {
        waits = true;
        break;
      }
    }
    if (!done || waits) {
      kind = 1;
      pw = ph = 1;
    }
  } else if (w.run_mode == 2 || w.run_mode == 3) {
    kind = 26;
    prdt = w.run_mode == 2 ? 29 : 33;
    kind_size(26, mfbw, mfbh);
    sprite_sizes();
  } else if (w.run_mode == 4) {
    kind = 27;
    prdt = 27;
    kind_size(27, mfbw, mfbh);
    sprite_sizes();
  } else {
    bool done = false;
    bool waits = false;
    for (int tries = 0; tries < 11 && !done; ++tries) {
      int k = w.pick_kind_b();
      bool acceptable = true;
      if (k == 0) {
        daw = dah = pw = ph = 1;
        acceptable = !(w.speed == 3 || w.keep_desktop);
      } else if (k == 1 || k == 9) {
        pw = daw;
        ph = dah;
        acceptable = k == 9 || !w.keep_desktop;
      } else if (k == 11) {
        pw = std::max(3, daw);
        ph = std::max(3, dah);
      } else if (in(k, {13, 15, 16, 17, 19, 37, 39, 42})) {
        kind_size(k, mfbw, mfbh);
        // Kind 15 gives up 3 before the minimum applies: a width of 10 becomes 7, and one of 5
        // becomes 3.
        const float d = k == 15 ? 3.0f : 0.0f;
        pw = std::max(3, trunc_i32(mfbw - d));
        ph = std::max(3, trunc_i32(mfbh - d));
      } else if (k == 14) {
        pw = ph = mlw;
      } else if (in(k, {21, 23, 38, 22, 26})) {
        kind_size(k, mfbw, mfbh);
        pw = trunc_i32(mfbw);
        ph = trunc_i32(mfbh);
        if (k == 26) {
          Sprite& sp = sprite();
          pw = std::max(pw, sprite_extent_w(sp));
          ph = std::max(ph, sprite_extent_h(sp));
        }
      } else if (k >= 28 && k <= 36) {
        prdt = k;
        sprite_sizes();
      } else {
        // A kind without a branch here, such as 6 or 24, counts as a failed try.
        pw = ph = 1;
        k = 1;
        acceptable = false;
      }
      // A kept desktop rules out all other kinds, even those that their branch accepted.
      if (w.keep_desktop && !(k == 9 || k == 22 || k == 26 || (k >= 28 && k <= 36))) acceptable = false;
      kind = k;
      if (acceptable && kind_allowed(k) && k != avoid) done = true;
      // Asked after the acceptance test, so a waiting message discards even a kind that has just
      // passed, and 13 is used.
      if (!w.no_msg()) {
        waits = true;
        break;
      }
    }
    if (!done || waits) {
      // Kind 13 needs no kind_allowed call: it is barred at speed 1 alone, which was handled at
      // the top. It may equal avoid.
      kind = 13;
      kind_size(13, mfbw, mfbh);
      pw = std::max(3, trunc_i32(mfbw));
      ph = std::max(3, trunc_i32(mfbh));
    }
  }
  w.remember_kind(kind);
  return kind;
}

std::int32_t Saver::second_kind() {
  SaverHost& w = host();
  if (w.speed == 1 || w.run_mode == 1) return pick_kinds(-1);
  int k = 0;
  for (int tries = 0; tries < 11; ++tries) {
    k = w.pick_kind(43, 0);
    // These kinds are drawn again at once without using up one of the 11 tries. The limit of 64
    // matters because a host may keep giving the same answer.
    for (int again = 0; again < 64 && in(k, {2, 3, 4, 5, 14, 25, 27}) && w.no_msg(); ++again) k = w.pick_kind(43, 0);
    if (kind_allowed(k) || !w.no_msg()) break;
  }
  return k;
}

// Looks for one of the kinds whose size kind_size takes from daw and dah, and settles for 1 after
// 11 tries or when a message waits.
std::int32_t Saver::kind_total() {
  SaverHost& w = host();
  for (int tries = 0; tries < 11; ++tries) {
    const int k = w.pick_kind(43, 3010);
    if (in(k, {0, 1, 9, 11, 12, 40})) return k;
    if (!w.no_msg()) break;
  }
  return 1;
}

// The result is a style number: fixed for run modes 1 to 4, otherwise drawn up to 11 times until
// its rule holds.
std::int32_t Saver::pick_count() {
  SaverHost& w = host();
  if (w.run_mode == 1) return 4;
  if (w.run_mode == 2 || w.run_mode == 3) return 8;
  if (w.run_mode == 4) return 10;
  int st = 0;
  for (int tries = 0; tries < 11; ++tries) {
    st = w.pick_style();
    bool ok;
    switch (st) {
      case 0: case 1: case 2: ok = true; break;
      case 3: case 4: ok = w.speed != 3 && run_total > 30; break;
      case 8: ok = w.speed_setting != 3 && run_total > 30; break;
      case 9: ok = !w.safe_mode; break;
      case 10:
        ok = w.speed_setting != 3;
        if (ok) prdt = 35;
        break;
      default: ok = false; break;
    }
    // When a message waits or the tries run out, st is returned as it stands, accepted or not.
    if (ok || !w.no_msg()) break;
  }
  return st;
}

namespace {
// Factors shared by the cost formulas of kinds and styles, kept as doubles because the products
// can pass the 32-bit range.
struct Costs {
  double c;  // screen size over the frame's pixel size in the largest area
  double m;
  double q;
  // Pixels per square unit: 0.01 units per pixel both ways gives 10000.
  double f;
};
}  // namespace

static Costs cost_terms(const Saver& d) {
  Costs k{};
  const double W = screen_width(), H = screen_height();
  const double wh = static_cast<double>(d.area_width_pixels()) * d.area_height_pixels();
  // A screen of 800 x 600 over an area of 400 x 300 gives 4, so smaller areas make each element
  // cost more.
  k.c = static_cast<double>(trunc_i64(W * H / wh));
  k.m = d.mlw;
  // The floor of 0.25 keeps q at 0.5 or more, so a small x_adj can't bring a cost down to nothing.
  k.q = std::sqrt(std::max(std::fabs(static_cast<double>(d.x_adj)), 0.25));
  k.f = 1.0 / (static_cast<double>(d.units_per_pixel_x) * d.units_per_pixel_y);
  return k;
}

// Finishes a cost: divides by the machine speed factor, at least 1 and at least c.
static std::int32_t final_cost(double decr, double c) {
  const double r = host().speed_factor;
  // A factor of 0 skips the division. For example, 100 at factor 2.5 gives 40, which a c of 50
  // then raises to 50.
  double v = static_cast<double>(trunc_i64(r != 0 ? decr / r : decr));
  if (v < 1) v = 1;
  if (v < c) v = c;
  return trunc_i32(v);
}

// Sets decr, the cost of one element of this kind. It reads mfbw, mfbh, mlw, x_adj and, for some
// kinds, the sprite, so those must be chosen first.
void Saver::setup_kind(std::int32_t kind) {
  const Costs k = cost_terms(*this);
  const double c = k.c, m = k.m, q = k.q, f = k.f;
  const double sw = mfbw, sh = mfbh;
  const double xa = std::max(std::fabs(static_cast<double>(x_adj)), 0.25);
  auto t = [](double v) { return static_cast<double>(trunc_i64(v)); };
  double d;
  if (units_per_pixel_x > 1 || units_per_pixel_y > 1) {
    // A pixel larger than one unit gets a cost above the whole of ic, before the speed factor
    // divides it.
    d = static_cast<double>(ic) + 1;
  } else {
    d = c;
    auto sprite_area = [&] {
      Sprite& sp = sprite();
      return static_cast<double>(sp.rows()) * sp.cols();
    };
    switch (kind) {
      case 0: {
        const double r = host().speed_factor;
        // Here ic is raised instead: factor 1 and ic 100 give 2400. A second call would multiply
        // it again.
        ic = trunc_i32(t(r * 4 * ic) * 6);  // the cost stays c
        break;
      }
      case 1: d = t(element_count * static_cast<double>(dot_chance) * c); break;
      case 2: case 20: d = t(std::sqrt(f) * 0.0625 * m * c) * style_count; break;
      case 3: d = t(std::sqrt(f) * 0.0625 * m * m * c); d = t((m + 2) * 8 / m * d); break;
      case 4: d = t(std::sqrt(f) * 0.0625 * m * c); d = t((m + 2) / m * d); break;
      case 5: d = t(std::sqrt(f) * m * m * 8 * style_count * c); break;
      case 6: d = t(sw * sh * xa * 0.125 * c); break;
      case 7: case 8: case 10: d = t(q * sw * sh / 64 * m * c); break;
      case 9: case 12: case 40: d = t(element_count * static_cast<double>(dot_chance) * 2 * c); break;
      case 11: d = t(element_count * static_cast<double>(dot_chance) * 9 * c); break;
      case 13: case 17: case 19: case 21: case 37: case 38: case 39: case 42: d = t(q * sw * sh / 64 * c); break;
      case 14: d = t(m * m * xa * c); break;
      case 15: case 22: d = t(sw * sh * c); break;
      case 16: d = t(q * sw * sh * 2 * m * m * c); break;
      case 18: d = t(q * sw * sh * c); break;
      case 23: d = t(q * sw * sh * 16 * c); break;
      case 24: d = t(q * sw * sh * 8 * c); break;
      case 25: case 27: d = t(std::sqrt(f) * 0.0625 * (c * sprite_area())); break;
      case 41: d = t(std::sqrt(f) * 0.0625 * m * c); break;
      default: d = c * sprite_area(); break;  // 26, 28 to 36 and above 42
    }
    if (host().speed == 3) d *= 2;
    if (outline) d *= 2;
    // A cost above ic is cut to a quarter of it in whole numbers, so ic 10 gives 2; final_cost may
    // still lift it to c.
    if (ic < d) d = ic / 4;
  }
  decr = final_cost(d, c);
}

// Sets decr for a style as setup_kind does for a kind, and replaces any cost set before, so the
// later of the two calls counts.
void Saver::setup_style(std::int32_t style) {
  host().remember_style(style);
  const Costs k = cost_terms(*this);
  double c = k.c;
  const double m = k.m, f = k.f;
  auto t = [](double v) { return static_cast<double>(trunc_i64(v)); };
  double d;
  if (units_per_pixel_x > 1 || units_per_pixel_y > 1) {
    d = static_cast<double>(ic) + 1;
  } else {
    d = c;
    const double area = static_cast<double>(max_area_width) * max_area_height;
    switch (style) {
      case 0: case 9: d = m * m * c * style_count; break;
      case 1: d = t((m + 2) * 8 / m * m * m * c); break;
      case 2: d = t((m + 2) / m * m * m * c); break;
      case 3:
        if (bzdt >= 28 && bzdt <= 36) prdt = bzdt;
        // setup_kind leaves the cost of kind bzdt in decr, which both lines below read, so it must
        // run first. Multiplying c by that cost also raises the minimum in final_cost. With bzdt 0
        // the call changes ic as well.
        setup_kind(bzdt);
        c = c * decr;
        d = t(f * decr);
        break;
      case 4: d = t(std::sqrt(area * style_count) * d); break;
      case 8: case 10: {
        Sprite& sp = sprite();
        // Scales by the sprite's area, margins included, once for each copy.
        d = d * sprite_extent_w(sp) * sprite_extent_h(sp) * sp.copies;
        d = t(std::sqrt(f) * 0.125 * d);
        break;
      }
      case 5: case 6: case 7: d = t(std::sqrt(area) * d); break;
      default: break;
    }
    if (host().speed == 3) d *= 2;
    // Holds the cost just below ic, so that one element still fits, unless final_cost raises it to
    // a larger c.
    if (d > static_cast<double>(ic) - 1) d = static_cast<double>(ic) - 1;
  }
  decr = final_cost(d, c);
}
