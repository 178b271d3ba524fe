/*
 * Draws a random escape-time fractal, first in coarse blocks and then pixel by pixel outward from
 * the centre. A draw call first runs set_up, which tries random formulas and windows until a
 * sparse grid of sample pixels varies enough, then repeats block_step or ring_step according to
 * the block size. Both passes get their counts from pixel_value, which iterates step on the
 * members z and c. The block pass leaves counts in known, which spares the ring pass work. The
 * loops poll no_msg, and the pass position lives in members, so a later draw call can resume an
 * interrupted pass.
 */
#include "mandel.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "ftapp.h"
#include "ftcolor.h"
#include "ftdc.h"
#include "fttrace.h"
#include "palette.h"
#include "shell.h"

std::vector<std::uint8_t> known;
bool use_known = true;

MandelSaver::MandelSaver() {
  // Drawn whether or not tracing is on, so a trace does not change the random sequence.
  const int prior = rand.next();
  if (trace_on && swin) trace_value("mandel2.c", 134, "prior_r", prior);
  width = std::max(1, app.display.width);
  height = std::max(1, app.display.height);
  palette_size = std::max(1, app.display.pal().size);
  // The array outlives one picture and is resized only when the screen size differs. If memory
  // runs out, use_known goes false and pixels are computed without it.
  if (use_known && known.size() != static_cast<std::size_t>(width) * height) {
    try {
      known.assign(static_cast<std::size_t>(width) * height, 0);
    } catch (const std::bad_alloc&) {
      use_known = false;
      known.clear();
    }
  }
  // With an unchanged size the array still holds the previous picture's counts, which pixel_value
  // would take for this one's.
  if (use_known) std::fill(known.begin(), known.end(), 0);
  extra_count = rand.range(5, 3);
  extra_sources.assign(static_cast<std::size_t>(extra_count), 0);
  extra_ops.assign(static_cast<std::size_t>(extra_count), 0);
  for (int i = 0; i < extra_count; ++i) {
    extra_ops[static_cast<std::size_t>(i)] = static_cast<int>(4 * u());
    extra_sources[static_cast<std::size_t>(i)] = static_cast<int>(4 * u());
  }
  colour_offset = static_cast<int>(u() * palette_size);
  if (cmdline_has_z()) block_w = block_h = 1;
  // Pixel 0 maps to -1 and pixel width to 1, before the window's half size and centre are applied.
  x_scale = 2.0f / width;
  y_scale = 2.0f / height;
  // The first ring is the two by two centre: on an 8 by 6 screen, columns 3 and 4 of rows 2 and 3.
  const int hw = width / 2, hh = height / 2;
  ring_left = inner_left = hw - 1;
  inner_right = ring_right = hw;
  ring_top = hh - 1;
  ring_bottom = hh;
}

void MandelSaver::set_up() {
  if (ready) return;
  ValueList list;
  while (!ready && tries <= 200) {
    // Checked before the try is counted, so a call that finds input waiting uses up no try.
    if (!no_msg()) return;
    ++tries;
    family = pick_kind(10, 1);
    norm_bailout = static_cast<int>(2 * u()) != 0;
    bailout = rand.range(18, 3) + 2;
    julia = static_cast<int>(2 * u()) != 0;
    general_window = !julia;
    u();
    exponent2 = cplx(rand.range(100, 5) + 1, 0);
    exponent = cplx(rand.range(100, 5) + 3, 0);
    do {
      const double s = 1.75 * u();
      double re = u() * s;
      if (u() < 0.9) re = -re;
      double k;
      if (u() >= 0.85) {
        k = static_cast<int>(2 * u()) ? 1 : -1;
      } else {
        // The imaginary part usually takes the sign opposite to the real part; a zero real part
        // gives a zero imaginary part.
        k = re > 0 ? -1 : re < 0 ? 1 : 0;
      }
      const double t = 1.75 * u();
      const double im = u() * t * k;
      c = julia_c = cplx(re, im);
      // A parameter outside the bailout circle is drawn again. This must precede the squaring of
      // bailout below.
      if (re * re + im * im < bailout * bailout) break;
    } while (no_msg());
    double x0, y0, x1, y1;
    do {
      if (u() >= 0.75 || general_window) {
        double a = 2 * u() - 1; x0 = a * 2 * u();
        a = 2 * u() - 1; y0 = a * 2 * u();
        a = 2 * u() - 1; x1 = a * 2 * u();
        a = 2 * u() - 1; y1 = a * 2 * u();
      } else {
        const double w0 = u();
        const double w = w0 * w0 * w0;
        // The cube favours small windows around the origin: draws of 0.5 and 0.75 give w = 0.125
        // and o = 0.5 * 2 * 0.125 = 0.125.
        const double o = std::fabs((2 * u() - 1) * 2 * w);
        x0 = y0 = -o;
        x1 = y1 = o;
      }
    } while (!(x1 - x0 >= 0.001 && y1 - y0 >= 0.001));
    half_width = static_cast<float>((x1 - x0) / 2);
    centre_x = static_cast<float>((x0 + x1) / 2);
    half_height = static_cast<float>((y1 - y0) / 2);
    centre_y = static_cast<float>((y0 + y1) / 2);
    // pixel_value compares std::norm, the squared magnitude, so the limit is squared as well: 5
    // becomes 25.
    if (norm_bailout) bailout = std::min(bailout * bailout, 10000.0);
    op_count = static_cast<int>(9 * u()) + 3;
    ops[0] = 1;
    ops[1] = 0;
    for (int i = 2; i < op_count; ++i) ops[i] = static_cast<int>(26 * u());
    z = cplx(0.5, 0.5);
    run_program(ops, op_count, values.data, 50, z, c, exponent2, bailout, list);
    // A trial run shows how many values the program leaves. One op from 3 to 6 is appended for
    // each value beyond the first, as far as the 12 slots allow: a top of 2 adds two ops.
    for (int d = list.top + 1; d > 1 && op_count < 12; --d) ops[op_count++] = static_cast<int>(4 * u()) + 3;

    const int saved_extra = extra_count;
    // Extra terms are off during the test, so a sample is the bare iteration count and can be
    // compared with the palette limit.
    extra_count = 0;
    ready = true;
    // The - 1 keeps the last sample on the screen: a width of 800 gives a step of 399 and columns
    // 0, 399 and 798.
    const int sx = std::max(1, picture_count > 1 ? width / 4 - 1 : width / 2 - 1);
    const int sy = std::max(1, picture_count > 1 ? height / 4 - 1 : height / 2 - 1);
    std::set<std::uint32_t> seen;
    for (int px = 0; px < width && ready && no_msg(); px += sx)
      for (int py = 0; py < height && no_msg(); py += sy) {
        const std::uint32_t v = pixel_value(list, px, py);
        seen.insert(v);
        // The sample ran to the iteration limit without escaping, which rejects the whole try;
        // clearing ready also ends the outer loop.
        if (static_cast<int>(v) + 1 == palette_size) {
          ready = false;
          break;
        }
      }
    extra_count = saved_extra;
    // Too few distinct counts would make a flat picture, so the try is rejected.
    if (ready && static_cast<int>(seen.size()) < (picture_count <= 1 ? 3 : 6)) ready = false;
  }
  // Setting ready stops further tries, and finish makes draw return before either pass.
  if (tries > 200) {
    ready = true;
    finish = true;
  }
  if (dev_mode && family == 9) MessageBeep(0);
  if (trace_on && swin) {
    trace_value("mandel2.c", 407, "tries", tries);
    trace_value("mandel2.c", 408, "swin->no_msg()", no_msg() ? 1 : 0);
    trace_value("mandel2.c", 409, "*this", *this);
  }
}

// Advances the member z by one iteration. The guards leave z unchanged where a formula would
// divide by zero (family 4) or where large parts would blow up cos or exp (families 6 and 7).
void MandelSaver::step(ValueList& list) {
  switch (family) {
    case 0: z = z * z + c; break;
    case 1: z = safe_pow(z, exponent) + c; break;
    case 2: z = std::sqrt(safe_pow(z, exponent) + c); break;
    case 3: z = std::sqrt(safe_pow(z, exponent) + 1.0) + c; break;
    case 4: if (z != cplx(0, 0)) z = (safe_pow(z, exponent) + c) / z; break;
    case 5: z = c * std::cos(z); break;
    case 6: if (z.real() <= 100 && z.imag() <= 100) z = (1.0 + cplx(0, 1) * c) * std::cos(z); break;
    case 7:
      if (z.real() <= 100 && z.imag() <= 100) {
        const cplx e = std::exp(z);
        z = z * z * e - z * e + c;
      }
      break;
    case 8: z = std::cos(z.imag()) * c * z + std::sin(z.real()) * z * z + c; break;
    default:
      run_program(ops, op_count, values.data, 50, z, c, exponent2, bailout, list);
      // A program that leaves no value keeps the old z.
      if (list.top >= 0) z = list.values[list.top];
      break;
  }
}

// Counts steps until z passes the bailout or the count reaches palette_size - 1, then applies the
// extra terms. It overwrites the members z and c. The result is not stored here; block_step does
// that.
std::uint32_t MandelSaver::pixel_value(ValueList& list, int px, int py) {
  std::uint32_t count = 0;
  // A stored 0 reads as unknown, so a pixel whose count really is 0 is computed again.
  if (use_known && !known.empty() && known_at(px, py) != 0) {
    count = known_at(px, py);
  } else {
    const double nx = px * static_cast<double>(x_scale) - 1, ny = py * static_cast<double>(y_scale) - 1;
    const cplx p(half_width * nx + centre_x, half_height * ny + centre_y);
    // Julia kind varies the start point and keeps c fixed; the other kind takes both from the
    // pixel.
    if (julia) {
      c = julia_c;
      z = p;
    } else {
      c = z = p;
    }
    const std::uint32_t limit = static_cast<std::uint32_t>(palette_size - 1);
    while (no_msg()) {
      // A part that is not a number never reaches the bailout.
      const bool out = norm_bailout ? std::norm(z) >= bailout
                                    : std::fabs(z.real()) >= bailout || std::fabs(z.imag()) >= bailout;
      // Tested before the step, so a point that starts outside gets 0.
      if (out || count >= limit) break;
      step(list);
      if (family != 9) {
        // The negated comparisons also catch a part that is not a number. The replacement for
        // large values satisfies either bailout test, so the next check ends the loop.
        if (!(std::fabs(z.real()) >= 1e-6) || !(std::fabs(z.imag()) >= 1e-6)) {
          z = 0;
        } else if (std::fabs(z.real()) > 100 || std::fabs(z.imag()) > 100) {
          z = cplx(bailout, bailout);
        }
      }
      ++count;
      if (rotation_mode) idle();
    }
    for (int i = 0; i < extra_count; ++i) {
      if (rotation_mode) idle();
      double X = 0;
      switch (extra_sources[static_cast<std::size_t>(i)]) {
        case 0: X = z.real(); break;
        case 1: X = z.imag(); break;
        case 2: X = z.real() != 0 ? std::atan2(z.real(), 1 - z.imag() / M_PI) * 0.5 * palette_size : 0; break;
        case 3: X = std::abs(z); break;
        default: break;
      }
      // Each term works on the count left by the term before. For count 1 and z = (1, 3),
      // multiplying by |z| = 3.16 gives 3, while dividing leaves 1 because 1 is not above 3.16.
      const double n = count;
      switch (extra_ops[static_cast<std::size_t>(i)]) {
        case 0: count = sat_uint(n + X); break;
        case 1: count = sat_uint(n - X); break;
        case 2: count = sat_uint(n * X); break;
        case 3: if (X != 0 && n > X) count = sat_uint(n / X); break;
        default: break;
      }
    }
    // Extra terms can push the count past the palette; without them the limit already keeps it
    // inside.
    if (extra_count > 0) count %= static_cast<std::uint32_t>(palette_size);
  }
  if (rotation_mode) idle();
  return count;
}

void MandelSaver::draw() {
  if (dc) dc->set_rop2(R2_COPYPEN);
  set_up();
  if (finish) return;
  // y is the shared progress mark: ring_step sets it past the height to end the picture.
  while (no_msg() && y < height) {
    single_pixel = block_w == 1 && block_h == 1;
    block_pass = !single_pixel;
    if (block_pass) {
      block_step();
    } else {
      ring_step();
    }
  }
  if (run_expired() && dc) dc->fill_screen(ft_Brush(0x02000000u));
}

void MandelSaver::block_step() {
  ValueList list;
  ft_Palette& pal = app.display.pal();
  // A stored count comes from a coarser block whose rectangle already covers this one, so nothing
  // needs computing or painting.
  if (use_known && known_at(x, y) != 0) {
    if (rotation_mode) idle();
  } else {
    const std::uint32_t v = pixel_value(list, x, y);
    if (use_known) known_at(x, y) = static_cast<std::uint8_t>(v);
    // Inclusive corners, clipped to the screen: at x = 1344 with width 1366, a 32 pixel block ends
    // at 1365.
    const int bx = std::min(x + block_w - 1, width - 1), by = std::min(y + block_h - 1, height - 1);
    // From the second picture on, blocks are computed but not painted; their counts first show in
    // the ring pass.
    if (picture_count < 2 && dc) {
      const int idx = static_cast<int>(std::llabs(static_cast<long long>(v) + colour_offset) % palette_size);
      std::uint32_t colour = pal.color(idx);
      if (*rgb_flag()) {
        // The plain colour of the palette entry nearest to this entry's colour (the
        // colour value itself may be a palette index).
        const PALETTEENTRY e = pal.entry(idx);
        const COLORREF rgb = RGB(e.peRed, e.peGreen, e.peBlue);
        const int k = pal.palette_mode && pal.handle ? static_cast<int>(GetNearestPaletteIndex(pal.handle, rgb))
                                                     : pal.nearest(rgb);
        const PALETTEENTRY n = pal.entry(k);
        colour = RGB(n.peRed, n.peGreen, n.peBlue);
      }
      dc->fill_rect(ft_Rect{x, y, bx + 1, by + 1}, ft_Brush(colour));
    }
    if (use_known) {
      // The solid-block guess: a border of equal values is filled without computing.
      auto val = [&](int px, int py) { return pixel_value(list, px, py); };
      // Walks right along the top, down the right side, then back along the bottom and up the
      // left. If all match v, the inside is assumed equal too: a uniform 8 by 8 block marks 64
      // pixels. Detail wholly inside such a border is missed.
      int p = 0;
      while (p < block_w - 1 && x + p + 1 < width && val(x + p + 1, y) == v) ++p;
      if (p > 0) {
        int i = 1;
        while (i < block_h && y + i < height && val(x + p, y + i) == v) ++i;
        if (i > 1) {
          bool equal = true;
          for (int k = x + p - 1; k >= x && equal; --k) equal = val(k, y + i - 1) == v;
          for (int r = y + i - 2; r >= y + 1 && equal; --r) equal = val(x, r) == v;
          if (equal)
            for (int a = x; a <= x + p; ++a)
              for (int b = y; b < y + i; ++b) known_at(a, b) = static_cast<std::uint8_t>(v);
        }
      }
    }
  }
  x += block_w;
  if (x >= width) {
    x = 0;
    y += block_h;
    if (run_expired()) y = height + 1;
  }
  if (y >= height && !finish && no_msg()) {
    // Starting from 32 by 24, the division gives 4 by 3, which is raised once to 8 by 8; the next
    // pass end gives 1 by 1 and the rings begin.
    block_w /= 8;
    block_h /= 8;
    if (!blocks_reduced && block_w < 16 && block_h < 16) {
      block_w = block_h = 8;
      blocks_reduced = true;
    }
    block_w = std::max(block_w, 1);
    block_h = std::max(block_h, 1);
    if (block_w == 1 && block_h == 1) {
      // Nothing of this picture has been painted yet, so the new palette can be made before its
      // first pixel.
      if (picture_count > 1) {
        make_palette(pal);
        pal.animate();
      }
      x = ring_left;
      y = ring_top;
    } else {
      x = y = 0;
    }
  }
}

void MandelSaver::ring_step() {
  ValueList list;
  if (finish) {
    y = height + 1;
    return;
  }
  ft_Palette& pal = app.display.pal();
  std::uint32_t count;
  if (use_known && known_at(x, y) != 0) {
    count = known_at(x, y);
    if (rotation_mode) idle();
  } else {
    count = pixel_value(list, x, y);
  }
  if (dc) SetPixel(dc->handle, x, y, pal.color(static_cast<int>((count + static_cast<std::uint32_t>(colour_offset)) % static_cast<std::uint32_t>(palette_size))));
  // The next pixel of the ring: whole top and bottom rows, elsewhere only the pixels
  // outside the rings drawn before.
  ++x;
  const bool edge_row = y == ring_top || y == ring_bottom;
  // Jumps over columns drawn by earlier rings. In the second ring of an 8 by 6 screen, row 2
  // visits 1, 2, 5 and 6.
  if (!edge_row && x > inner_left && x < inner_right) x = inner_right;
  if (x > ring_right) {
    ++y;
    x = ring_left;
  }
  if (y <= ring_bottom) return;
  --ring_top;
  ++ring_bottom;
  if (run_expired() || ring_top < 0 || ring_bottom >= height) {
    finish = true;
    y = height + 1;
    return;
  }
  // These become the nearest columns outside the finished ring, so they must be taken before
  // ring_left and ring_right change.
  inner_left = std::max(ring_left - 1, 0);
  inner_right = std::min(ring_right + 1, width - 1);
  // Keeps the ring in the screen's proportions: 4 rows on an 8 by 6 screen give a width of 5, and
  // columns 1 to 6.
  const int w = (ring_bottom - ring_top + 1) * width / height;
  ring_left = std::max(0, std::min(inner_left, (width - w) / 2));
  ring_right = std::min(width - 1, std::max(ring_left + w, inner_right));
  x = ring_left;
  y = ring_top;
}

void MandelSaver::print(std::ostream& os) const {
  if (ready) {
    os << family << " " << norm_bailout << " " << bailout << " " << julia << " " << op_count << " " << exponent
       << " " << exponent2 << " " << extra_count << " [";
    for (std::size_t i = 0; i < extra_ops.size(); ++i) os << (i ? ", " : "") << extra_ops[i];
    os << "] [";
    for (std::size_t i = 0; i < extra_sources.size(); ++i) os << (i ? ", " : "") << extra_sources[i];
    os << "] [";
    for (int i = 0; i < op_count; ++i) os << (i ? ", " : "") << ops[i];
    os << "]";
  }
  Saver::print(os);
}
