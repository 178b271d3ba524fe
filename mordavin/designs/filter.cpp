/*
 * Slides a window of y_area_pixels picture rows down an area and recolours one pixel at a time.
 * fill_window loads rows into the window, compute reduces the neighbourhood of a pixel to a
 * colour, and paint puts that colour on the screen. The constructor settles the kind together with
 * its sizes and weight tables, and compute indexes the kernels and weights by those sizes without
 * a check, so they must change together. draw hands the areas of its group to work_on. A waiting
 * message breaks a pass off, and row_progress and resume_area carry the position to the next draw.
 */
#include "designs/filter.h"

#include <algorithm>
#include <cstdlib>
#include <iomanip>

#include "designs/design_util.h"
#include "engine/layout.h"
#include "engine/paint_util.h"
#include "ftdc.h"

namespace {

// The high byte 2 makes these palette-relative colours, which GDI matches to the nearest entry of
// the selected palette.
constexpr std::uint32_t kBlack = 0x02000000u;
constexpr std::uint32_t kWhite = 0x02FFFFFFu;

bool waits() { return paint::msg_waits(); }

int nearest(std::uint32_t c) { return saver_nearest_index(ft_Color(c)); }

}  // namespace

// Clears all four planes, so nothing from the previous area stays behind. work_on calls this after
// its size test, because a negative size would turn into a huge element count.
void FilterSaver::Windows::make(int w, int h) {
  width = w;
  rows = h;
  const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  index.assign(n, 0);
  red.assign(n, 0);
  green.assign(n, 0);
  blue.assign(n, 0);
}

FilterSaver::FilterSaver() {
  SaverHost& w = host();
  const Array<float>& rc = w.regime_values;
  // An odd size gives the neighbourhood a middle pixel: 4 becomes 5, with 2 pixels on either side.
  x_area_pixels = make_odd(range(128, 6) + 2);
  y_area_pixels = trunc_i32(2 * u()) != 0 ? x_area_pixels : range(128, 6) + 2;
  y_area_pixels = make_odd(y_area_pixels);
  threshold = trunc_i32(64 * u()) + 1;
  feedback = u() < 0.2;
  kind = design::pick_voted(8, 19);
  design::remember_in(19, kind);
  blend = w.pick_kind(2, 2020);
  spare_pick = w.pick_kind(3, 2021);
  level = trunc_i32(255 * u());
  filter_rgb = u() < rc[20];
  if (!w.keep_desktop) {
    use_random_index = u() < rc[21];
    if (u() < rc[25]) {
      use_random_red = u() < rc[22];
      use_random_green = u() < rc[23];
      use_random_blue = u() < rc[24];
    }
  }
  states = 0;
  switch (kind) {
    case 1:
    case 4:
    case 7:
      // These kinds compare a pixel with its neighbours in red, green and blue, so the colour
      // planes must be loaded, and with the screen's values instead of random ones.
      filter_rgb = true;
      x_area_pixels = y_area_pixels = 3;
      anim_mode = 0;
      use_random_index = use_random_red = use_random_green = use_random_blue = false;
      break;
    case 2: {
      const bool normalise = trunc_i32(2 * u()) != 0;
      const bool positive = trunc_i32(2 * u()) != 0;
      const bool uniform = trunc_i32(2 * u()) != 0;
      anim_mode = 0;
      const auto rows = static_cast<std::uint32_t>(x_area_pixels), cols = static_cast<std::uint32_t>(y_area_pixels);
      // Unless uniform is set, each call draws a new number, so the three colour kernels differ. A
      // uniform 3 by 5 kernel holds 1/15 in each cell.
      auto cell = [&]() -> float {
        if (uniform) return 1.0f / static_cast<float>(rows * cols);
        return positive ? static_cast<float>(u()) : static_cast<float>(2 * u() - 1);
      };
      std::vector<Matrix<float>*> ks;
      if (filter_rgb)
        ks = {&kernel_red, &kernel_green, &kernel_blue};
      else
        ks = {&kernel};
      for (Matrix<float>* k : ks) k->resize(rows, cols, false, true);
      for (std::uint32_t r = 0; r < rows; ++r)
        for (std::uint32_t c = 0; c < cols; ++c)
          for (Matrix<float>* k : ks) (*k)[static_cast<int>(r)][static_cast<int>(c)] = cell();
      for (Matrix<float>* k : ks) {
        double sum = 0;
        for (std::uint32_t r = 0; r < rows; ++r)
          for (std::uint32_t c = 0; c < cols; ++c) sum += (*k)[static_cast<int>(r)][static_cast<int>(c)];
        // Weights of mixed sign can sum to 0, and such a kernel stays unscaled. For other sums
        // compute divides by the weights it used, so a common scale cancels out there.
        if (!uniform && normalise && sum != 0)
          for (std::uint32_t r = 0; r < rows; ++r)
            for (std::uint32_t c = 0; c < cols; ++c)
              (*k)[static_cast<int>(r)][static_cast<int>(c)] = static_cast<float>((*k)[static_cast<int>(r)][static_cast<int>(c)] / sum);
      }
      break;
    }
    case 3:
      anim_mode = 0;
      weights.resize(static_cast<std::uint32_t>(x_area_pixels), static_cast<std::uint32_t>(y_area_pixels), false, true);
      // Ones on the rim, zeros inside: a 5 by 3 neighbourhood has 12 ones around 3 zeros. The
      // first index runs across picture columns, the second down the rows.
      for (int r = 0; r < x_area_pixels; ++r)
        for (int c = 0; c < y_area_pixels; ++c)
          weights[r][c] = (r >= 1 && r <= x_area_pixels - 2 && c >= 1 && c <= y_area_pixels - 2) ? 0 : 1;
      break;
    case 6:
      anim_mode = 0;
      // A width of 3 grows to 13. Entries 0 to 5 then get the weights 1 to 6, and the centre and
      // right side get 0, so colour is dragged in from the left.
      x_area_pixels = 4 * x_area_pixels + 1;
      y_area_pixels = 1;
      weights.resize(static_cast<std::uint32_t>(x_area_pixels), 1u, false, true);
      for (int r = 0; r < x_area_pixels; ++r) weights[r][0] = r < x_area_pixels / 2 ? r + 1 : 0;
      break;
    case 5: {
      filter_rgb = false;
      y_area_pixels = 2;
      // The table has an entry for each triple of left, own and right state: 3 states need 27. At
      // most 31 states fit int8_t, and the palette size as upper limit makes each state a valid
      // palette index.
      states = std::min(trunc_i32(30 * u()) + 2, paint::pal_size());
      const auto n = static_cast<std::uint32_t>(states * states * states);
      rule.resize(n, false, true);
      for (std::uint32_t i = 0; i < n; ++i) rule[static_cast<int>(i)] = static_cast<std::int8_t>(trunc_i32(u() * states));
      break;
    }
    default: break;
  }
  index_offset = 0;
  // Kind 0 adds this offset to the averaged palette index. With offset 1 even a flat region of
  // index 10 changes, to 11.
  if (rc[0] < 0.25f) {
    if (random_values[1] < 0.25f)
      index_offset = 1;
    else if (random_values[1] < 0.5f)
      index_offset = trunc_i32(256 * u());
  }
  row_progress = 0;
  dla = 0;
}

void FilterSaver::print(std::ostream& os) const {
  os << kind << " " << blend << " " << spare_pick << " " << (feedback ? 1 : 0) << " " << (filter_rgb ? 1 : 0) << " ";
  os << "x_area_pixels" << std::setw(4) << x_area_pixels << " \t";
  os << "y_area_pixels" << std::setw(4) << y_area_pixels << " \t";
  Saver::print(os);
}

// Must run before compute in kinds 1, 4 and 7, which read mark_colour. The other kinds don't use
// the 0 set for them.
void FilterSaver::set_mark_colour() {
  const float c0 = random_values[0];
  switch (kind) {
    case 1: mark_colour = c0 < 0.25f ? kBlack : c0 < 0.5f ? kWhite : pen_colour.value; break;
    case 4: mark_colour = c0 < 0.7f ? kBlack : c0 < 0.8f ? kWhite : pen_colour.value; break;
    case 7: mark_colour = kWhite; break;
    default: mark_colour = 0; break;
  }
}

// Gathers totals over the columns around x, then turns them into a colour by kind. x must lie
// inside the window and rows 0 to count - 1 must be filled. If stop ends the gathering early, the
// colour rests on part of the neighbourhood, so work_on asks the queue again and drops it.
bool FilterSaver::compute(int x, int count, int centre, std::uint32_t& out, bool (*stop)()) {
  marked = false;
  const int W = win.width;
  const int kw = x_area_pixels / 2;
  // Columns beyond the area are cut off. With a width of 5 and W = 100, x = 1 covers columns 0 to
  // 3 and x = 99 covers 97 to 99.
  const int c0 = std::max(0, x - kw), c1 = std::min(W, x + kw + 1);
  if (kind == 5) {
    const int S = std::max(states, 1);
    const std::int32_t* g = win.row(win.index, 0);
    const int b = g[x];
    // The states are read as digits in base S: with S = 2 the triple 0, 1, 0 gives (0 * 2 + 1) * 2
    // + 0 = 2. At either edge two digits remain, which equals a triple with a leading 0.
    int k;
    if (x == 0)
      k = b * S + (x + 1 < W ? g[x + 1] : 0);
    else if (x == W - 1)
      k = g[x - 1] * S + b;
    else
      k = (g[x - 1] * S + b) * S + g[x + 1];
    const int state = rule.in_range(k) ? rule[k] : 0;
    // The new state goes to row 1 because row 0 is still needed for the right neighbour. work_on
    // moves it to row 0 after the whole row is done.
    if (win.rows > 1) win.row(win.index, 1)[x] = state;
    out = paint::pal().color(state);
    return true;
  }
  const bool rgb = filter_rgb || kind == 1 || kind == 4 || kind == 7;
  long long n = 0;
  long long sum[3] = {0, 0, 0};
  double S[3] = {0, 0, 0}, K[3] = {0, 0, 0};
  long long wsum = 0;
  // The kind and the mode are decided once; each loop below runs over raw window rows.
  const std::int32_t* planes[3] = {rgb ? win.red.data() : win.index.data(), win.green.data(), win.blue.data()};
  const int nch = rgb ? 3 : 1;
  for (int c = c0; c < c1; ++c) {
    const int kc = c - c0;
    if (kind == 2) {
      const Matrix<float>* ks[3] = {rgb ? &kernel_red : &kernel, &kernel_green, &kernel_blue};
      for (int ch = 0; ch < nch; ++ch) {
        // A step of W entries moves one window row down in the same column.
        const std::int32_t* p = planes[ch] + c;
        const float* krow = (*ks[ch])[kc].data;
        for (int j = 0; j < count; ++j) {
          S[ch] += static_cast<double>(p[static_cast<std::ptrdiff_t>(j) * W]) * krow[j];
          K[ch] += krow[j];
        }
      }
      n += count;
    } else if (kind == 3 || kind == 6) {
      const std::int32_t* wrow = weights[kc].data;
      for (int j = 0; j < count; ++j) {
        const int wv = wrow[j];
        if (wv == 0) continue;
        for (int ch = 0; ch < nch; ++ch) sum[ch] += static_cast<long long>(planes[ch][static_cast<std::ptrdiff_t>(j) * W + c]) * wv;
        // Adding up the weights met here, not the table's total, keeps the average correct where
        // an edge cuts the neighbourhood.
        wsum += wv;
      }
      n += count;
    } else if (nch == 3) {
      const std::int32_t *r = planes[0] + c, *g = planes[1] + c, *b = planes[2] + c;
      long long ar = 0, ag = 0, ab = 0;
      for (int j = 0; j < count; ++j) {
        const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(j) * W;
        ar += r[at];
        ag += g[at];
        ab += b[at];
      }
      sum[0] += ar;
      sum[1] += ag;
      sum[2] += ab;
      n += count;
    } else {
      const std::int32_t* p = planes[0] + c;
      long long acc = 0;
      for (int j = 0; j < count; ++j) acc += p[static_cast<std::ptrdiff_t>(j) * W];
      sum[0] += acc;
      n += count;
    }
    if (stop && stop()) break;
  }
  if (n == 0) return false;
  const int size = paint::pal_size();
  auto rgb_of = [](long long r, long long g, long long b) {
    return paint::rgb(static_cast<int>(r), static_cast<int>(g), static_cast<int>(b)).value;
  };
  switch (kind) {
    case 0:
      if (rgb) {
        const std::size_t at = static_cast<std::size_t>(centre) * W + x;
        // Pixels brighter than level keep their colour; the others get the average.
        if ((win.red[at] + win.green[at] + win.blue[at]) / 3 > level) return false;
        out = rgb_of(sum[0] / n, sum[1] / n, sum[2] / n);
      } else {
        // The offset can lead past the last entry, hence the remainder: 255 + 1 with 256 entries
        // gives 0.
        out = paint::pal().color(static_cast<int>((sum[0] / n + index_offset) % size));
      }
      return true;
    case 1:
    case 4:
    case 7: {
      const std::size_t at = static_cast<std::size_t>(centre) * W + x;
      // Measures how much brighter the neighbourhood is than its centre, whose own share is 0. A
      // centre of 0 among eight neighbours of red 90, green 45 and blue 0 gives (720 + 360 + 0) /
      // 3 = 360.
      const long long d = (sum[0] - n * win.red[at] + sum[1] - n * win.green[at] + sum[2] - n * win.blue[at]) / 3;
      // Kind 1 marks pixels darker than their surroundings, kind 4 the flat and brighter ones, and
      // kind 7 recolours both groups.
      if (kind == 1) {
        if (d < threshold) return false;
        out = mark_colour;
      } else if (kind == 4) {
        if (d > threshold) return false;
        out = mark_colour;
      } else {
        out = d > threshold ? kBlack : mark_colour;
      }
      marked = true;
      return true;
    }
    case 2: {
      // A weight sum of 0 can't be divided by, so the raw sum is used. It may be negative or
      // large, and is folded into range below: -300 becomes 300 % 256 = 44.
      auto value = [&](int ch) { return K[ch] != 0 ? S[ch] / K[ch] : S[ch]; };
      if (rgb) {
        int c[3];
        for (int ch = 0; ch < 3; ++ch) c[ch] = static_cast<int>(std::llabs(static_cast<long long>(trunc_i32(value(ch)))) % 256);
        out = rgb_of(c[0], c[1], c[2]);
      } else {
        out = paint::pal().color(static_cast<int>(std::llabs(static_cast<long long>(trunc_i32(value(0)))) % size));
      }
      return true;
    }
    case 3:
    case 6:
      // The weights met can all be 0. Otherwise this is a true average, which can't exceed the
      // largest index in the window and needs no wrapping.
      if (wsum == 0)
        out = paint::pal().color(0);
      else if (rgb)
        out = rgb_of(sum[0] / wsum, sum[1] / wsum, sum[2] / wsum);
      else
        out = paint::pal().color(static_cast<int>(sum[0] / wsum));
      return true;
    default: return false;
  }
}

// Loads window row j from row s of the snapshot, as palette indices or as colour channels
// depending on filter_rgb.
void FilterSaver::fill_window(HDC snap, int x0, int y0, int row, int j, int s, int w) {
  const int size = paint::pal_size();
  if (!filter_rgb) {
    std::int32_t* dst = win.row(win.index, j);
    if (kind == 5) {
      // Just the first row of a pass is seeded from the screen; later generations come from
      // compute.
      if (row != row_progress) return;
      const int S = std::max(states, 1);
      // The remainder turns a palette index into a state: index 37 with 10 states gives 7.
      for (int x = 0; x < w; ++x) dst[x] = nearest(design::read_pixel(dc->handle, x0 + x, y0 + row)) % S;
      return;
    }
    for (int x = 0; x < w; ++x)
      dst[x] = use_random_index ? trunc_i32(u() * size) : nearest(design::read_pixel(snap, x, s));
    return;
  }
  std::int32_t* r = win.row(win.red, j);
  std::int32_t* g = win.row(win.green, j);
  std::int32_t* b = win.row(win.blue, j);
  for (int x = 0; x < w; ++x) {
    const std::uint32_t c = design::read_pixel(snap, x, s);
    r[x] = use_random_red ? trunc_i32(255 * u()) : color_channel(c, 0);
    g[x] = use_random_green ? trunc_i32(255 * u()) : color_channel(c, 1);
    b[x] = use_random_blue ? trunc_i32(255 * u()) : color_channel(c, 2);
  }
}

void FilterSaver::paint(int x, int y, std::uint32_t colour) {
  HDC h = dc->handle;
  std::uint32_t put = colour;
  // Blending averages with what is on the screen now, so 200 over 100 gives 150. Marks are left
  // out to keep their pure colour.
  if (blend == 1 && kind != 1 && kind != 4 && kind != 7) {
    const std::uint32_t old = design::read_pixel(h, x, y);
    put = paint::rgb((color_channel(colour, 0) + color_channel(old, 0)) / 2,
                     (color_channel(colour, 1) + color_channel(old, 1)) / 2,
                     (color_channel(colour, 2) + color_channel(old, 2)) / 2)
              .value;
  }
  SetPixel(h, x, y, put);
}

// Filters one area from row_progress downwards. It returns early when the area is too small, a
// bitmap step fails, a message waits or time is up.
void FilterSaver::work_on(Area& a) {
  const float left = frame.x0, right = frame.x1, top = frame.y0, bottom = frame.y1;
  const int x0 = trunc_i32(left * a.half_width + a.centre_x), x1 = trunc_i32(right * a.half_width + a.centre_x);
  const int y0 = trunc_i32(top * a.half_height + a.centre_y), y1 = trunc_i32(bottom * a.half_height + a.centre_y);
  // Both end pixels belong to the area: 50 to 150 makes W = 101.
  const int W = x1 - x0 + 1, H = y1 - y0 + 1;
  const int kh = y_area_pixels / 2, last = y_area_pixels - 1;
  if (x_area_pixels > W || y_area_pixels > H) return;
  win.make(W, y_area_pixels);
  if (!(x0 < screen_width() - 2 && y0 < screen_height() - 2)) return;
  design::MemoryBitmap snap(dc->handle, W, H);
  if (!snap.ok()) return;
  // The copy keeps the old picture readable while the screen is being overwritten. Kind 5 reads
  // its seed row straight from the screen and needs none.
  if (kind != 5 && !BitBlt(snap.dc, 0, 0, W, H, dc->handle, x0, y0, SRCCOPY)) return;
  int s = 0;
  bool painted = false;
  const bool index_mode = !filter_rgb;
  for (int row = row_progress; row < H; ++row) {
    if (waits()) {
      // A message may have cut the previous row short, so the pass steps back by one to repeat it.
      row_progress = std::max(0, row - 1);
      return;
    }
    if (time_up()) {
      row_progress = H;
      return;
    }
    ic = design::add_sat(ic, static_cast<std::int64_t>(decr) + 1);
    layout_budget = design::add_sat(layout_budget, static_cast<std::int64_t>(decr) + 1);
    if ((row == 0 || row > kh) && row + y_area_pixels - 1 < H) {
      for (int j = row == row_progress ? 0 : last; j <= last; ++j) {
        fill_window(snap.dc, x0, y0, row, j, s, W);
        ++s;
      }
    }
    const float v = static_cast<float>(row) * 2 / static_cast<float>(H) - 1;
    // The edges are found for each row, since an area need not be a rectangle. An edge of -0.5
    // with W = 100 gives column 25, and the limits keep x inside the window.
    const int xs = std::max(0, trunc_i32((lower_edge(v, &a) + 1) * W / 2));
    const int xe = std::min(W, trunc_i32((upper_edge(v, &a) + 1) * W / 2));
    int count, centre;
    // Near the top and bottom fewer rows exist. With 5 rows, area row 0 uses 3 with the centre at
    // 0, row 1 uses 4 with the centre at 1, and row 2 uses all 5 with the centre at 2.
    if (row < kh) {
      count = std::min(y_area_pixels, row + kh + 1);
      centre = row;
    } else if (row < H - kh) {
      count = y_area_pixels;
      centre = kh;
    } else {
      count = std::min(y_area_pixels, H - row + kh);
      centre = kh;
    }
    for (int x = xs; x < xe; ++x) {
      std::uint32_t colour = 0;
      const bool draw_it = compute(x, count, centre, colour, &waits);
      if (waits()) break;
      if (!draw_it) continue;
      paint(x0 + x, y0 + row, colour);
      if (marked) painted = true;
      // The unblended result enters the newest window row, so in colour mode later pixels can
      // average values that are already filtered.
      if (feedback && kind != 1 && kind != 4 && kind != 7) {
        const std::size_t at = static_cast<std::size_t>(last) * W + x;
        win.red[at] = color_channel(colour, 0);
        win.green[at] = color_channel(colour, 1);
        win.blue[at] = color_channel(colour, 2);
      }
    }
    // Until row kh the window still starts at the area's top and must not move. Copying upwards
    // from j = 0 reads each row before it is overwritten.
    if (row >= kh || kind == 5) {
      for (int j = 0; j < last; ++j) {
        if (index_mode) {
          std::copy_n(win.row(win.index, j + 1), W, win.row(win.index, j));
        } else {
          std::copy_n(win.row(win.red, j + 1), W, win.row(win.red, j));
          std::copy_n(win.row(win.green, j + 1), W, win.row(win.green, j));
          std::copy_n(win.row(win.blue, j + 1), W, win.row(win.blue, j));
        }
      }
    }
    pace();
    // In kinds 1 and 4 a first row without a mark ends the work on this area.
    if ((kind == 1 || kind == 4) && row == row_progress && !painted) return;
  }
}

// Returning without end_section leaves the pass open for another draw, which skips to the area at
// resume_area.
void FilterSaver::draw() {
  if (!paint::pal().palette_mode || !dc || !dc->handle) {
    end_section();
    return;
  }
  set_mark_colour();
  ic = design::add_sat(ic, static_cast<std::int64_t>(decr) + 1);
  layout_budget = design::add_sat(layout_budget, static_cast<std::int64_t>(decr) + 1);
  ListIter<Area*> it(areas);
  int index = 0;
  for (Area** pa = it.first(); pa && !time_up(); pa = it.next(), ++index) {
    if (resume_area >= 0 && index != resume_area) {
      // Skipped areas also look at the queue.
    } else {
      // A fresh area starts at row 0. The resumed one keeps its row_progress, and clearing
      // resume_area lets the areas after it start fresh.
      if (resume_area < 0)
        row_progress = 0;
      else
        resume_area = -1;
      ic = design::add_sat(ic, static_cast<std::int64_t>(decr) + 1);
      layout_budget = design::add_sat(layout_budget, static_cast<std::int64_t>(decr) + 1);
      if ((*pa)->group == group) work_on(**pa);
    }
    if (waits() && !time_up()) {
      // If the message came while areas were still being skipped, the older position must survive.
      if (resume_area < 0) resume_area = index;
      return;
    }
  }
  end_section();
}
