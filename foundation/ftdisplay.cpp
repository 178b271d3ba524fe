/*
 * Measures the screen, decides how many colour entries to use, fills them and gives them to GDI as
 * a logical palette. ft_Display holds at most one ft_Palette, whose constructor settles depth,
 * size and mode before the fill, because the fill depends on them. In palette mode color() returns
 * index values, and rotate() and set_entry() pass changes on through AnimatePalette; otherwise it
 * returns the RGB of the entry. The ramps come from a seeded generator, while rgb_mode is one
 * global flag that each new palette writes.
 */
#include "ftdisplay.h"

#include <algorithm>
#include <cstring>

#include "ftapp.h"
#include "ftcolor.h"
#include "ftglobals.h"
#include "ftshell.h"

// Stays false until a palette has been constructed, so code that reads it must run after that.
bool rgb_mode = false;
bool* rgb_flag() { return &rgb_mode; }

namespace {

struct Rgb {
  int r = 0, g = 0, b = 0;
};

bool is_black(const Rgb& c) { return c.r == 0 && c.g == 0 && c.b == 0; }

}  // namespace

ft_Palette::ft_Palette(ft_PaletteRules rules) {
  HDC dc = GetDC(nullptr);
  const bool pal_dev = (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) != 0;
  size = pal_dev ? GetDeviceCaps(dc, SIZEPALETTE) : GetDeviceCaps(dc, NUMCOLORS);
  bits_per_pixel = GetDeviceCaps(dc, BITSPIXEL);
  palette_device = pal_dev && bits_per_pixel <= 8;
  rgb_mode = bits_per_pixel > 8;
  if (rules.size) {
    size = rules.size(*this, size);
  } else if (size < 1 || size > 256) {
    // NUMCOLORS is -1 on screens deeper than 8 bits. The size is then drawn: below 0.5 gives 256
    // entries, from 0.5 up gives 512.
    size = 256 << static_cast<int>(app_draw() * 2);
  }
  size = std::clamp(size, 1, 1024);
  reserved = GetDeviceCaps(dc, NUMRESERVED);

  // Deep screens are put in palette mode too. Shallower ones get there only with at least 256
  // entries and through the choice below, where "-p" anywhere in the command line turns it off by
  // default.
  palette_mode = rgb_mode;
  if (!palette_mode && size >= 256) {
    const bool drawn = app_draw() < 0.995;
    palette_mode = rules.mode ? rules.mode(*this)
                              : drawn && std::strstr(app.cmd_line ? app.cmd_line : "", "-p") == nullptr;
  }
  skew_r = skew_g = skew_b = 0;

  if (palette_mode) {
    // Leaves out the entries Windows keeps for itself: 256 with 20 reserved gives 236.
    if (!rgb_mode) size = std::max(1, size - reserved);
  } else {
    palette_device = false;
  }
  resize_entries(size);
  if (rules.fill) {
    rules.fill(*this);
  } else {
    build();
  }
  // Comes after the fill because CreatePalette copies the entries; later changes to log_ reach the
  // handle only through AnimatePalette.
  if (palette_mode) handle = CreatePalette(log_);
  ReleaseDC(nullptr, dc);
}

ft_Palette::~ft_Palette() {
  if (handle) DeleteObject(handle);
}

// Clears all entries and may move the storage, so pointers taken earlier from entries() are no
// longer valid. The GDI handle is not touched; a fill rule can call this because the handle is
// made afterwards.
void ft_Palette::resize_entries(int n) {
  n = std::clamp(n, 1, 1024);
  // Room for one entry more than the count.
  storage_.assign(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * static_cast<std::size_t>(n), 0);
  log_ = reinterpret_cast<LOGPALETTE*>(storage_.data());
  log_->palVersion = 0x300;
  log_->palNumEntries = static_cast<WORD>(n);
  size = n;
}

PALETTEENTRY ft_Palette::entry(int i) const {
  if (size <= 0) return PALETTEENTRY{0, 0, 0, 0};
  i %= size;
  // The remainder of a negative number is negative or zero in C++: -1 in 236 entries stays -1 and
  // becomes 235 here.
  if (i < 0) i += size;
  return log_->palPalEntry[i];
}

std::uint32_t ft_Palette::color(int i) const {
  if (size <= 0) return 0;
  // Adds enough whole palettes to reach zero or more: with 236 entries, -237 gets 2 * 236 added
  // and becomes 235.
  if (i < 0) i += ((-i + size - 1) / size) * size;
  i %= size;
  if (palette_mode) return 0x01000000u | static_cast<std::uint32_t>(i & 0xFFFF);
  const PALETTEENTRY& e = log_->palPalEntry[i];
  return RGB(e.peRed, e.peGreen, e.peBlue);
}

void ft_Palette::animate() {
  if (palette_mode && handle) AnimatePalette(handle, 0, static_cast<UINT>(size), log_->palPalEntry);
}

// Moves the entries of the range one place, down for direction 1 and up for any other value, and
// the one pushed out comes in at the far end. The range is cut to the palette; with fewer than two
// entries left nothing moves, but the table is still sent.
void ft_Palette::rotate(int direction, const IntRange& range) {
  if (!palette_mode) return;
  const int lo = std::max(0, range.low);
  const int hi = std::min(size - 1, range.high);
  PALETTEENTRY* e = log_->palPalEntry;
  if (lo < hi) {
    if (direction == 1) {
      PALETTEENTRY saved = e[lo];
      for (int k = lo; k < hi; ++k) e[k] = e[k + 1];
      e[hi] = saved;
    } else {
      PALETTEENTRY saved = e[hi];
      for (int k = hi; k > lo; --k) e[k] = e[k - 1];
      e[lo] = saved;
    }
  }
  animate();
}

// Without animate_it only the stored entry changes, and a palette-mode handle keeps the old colour
// until animate() sends the table.
void ft_Palette::set_entry(int index, const ft_Color& colour, bool animate_it) {
  if (size <= 0) return;
  index %= size;
  if (index < 0) index += size;
  PALETTEENTRY& e = log_->palPalEntry[index];
  // A palette-index colour reads the entry its whole index names.
  e.peRed = static_cast<BYTE>(colour.red());
  e.peGreen = static_cast<BYTE>(colour.green());
  e.peBlue = static_cast<BYTE>(colour.blue());
  if (animate_it && palette_mode && handle) AnimatePalette(handle, static_cast<UINT>(index), 1, &e);
}

// Compares squared distances in RGB. The lowest index wins a tie, and an exact match ends the
// search.
int ft_Palette::nearest(std::uint32_t rgb) const {
  const int r = static_cast<int>(rgb & 0xFF);
  const int g = static_cast<int>((rgb >> 8) & 0xFF);
  const int b = static_cast<int>((rgb >> 16) & 0xFF);
  auto dist = [&](int k) {
    const PALETTEENTRY& e = log_->palPalEntry[k];
    const int dr = r - e.peRed, dg = g - e.peGreen, db = b - e.peBlue;
    return dr * dr + dg * dg + db * db;
  };
  int best = 0;
  int best_d = dist(0);
  for (int k = 1; k < size && best_d != 0; ++k) {
    const int d = dist(k);
    if (d < best_d) {
      best = k;
      best_d = d;
    }
  }
  return best;
}

// The draw gives -2, -1, 0 or 1, and 0 is turned into 1, so a skew is never zero afterwards.
void ft_Palette::random_steps() {
  for (int* s : {&skew_r, &skew_g, &skew_b}) {
    *s = static_cast<int>(app_draw() * 4) - 2;
    if (*s == 0) *s = 1;
  }
}

// Up moves a skew away from zero (2 to 3, -2 to -3) and down moves it closer. Since zero is
// skipped, down takes 1 to -1 and leaves -1 where it is.
void ft_Palette::shift_steps(bool up) {
  const int step = up ? 1 : -1;
  for (int* s : {&skew_r, &skew_g, &skew_b}) {
    *s += step * ((*s > 0) - (*s < 0));  // a skew of 0 has sign 0 and becomes the step
    if (*s == 0) *s = step;
  }
}

void ft_Palette::build() {
  if (palette_mode) {
    build_ramps();
  } else {
    build_from_system();
  }
}

void ft_Palette::build_from_system() {
  std::vector<PALETTEENTRY> sys(256);
  HDC dc = GetDC(nullptr);
  UINT got = GetSystemPaletteEntries(dc, 0, 256, sys.data());
  ReleaseDC(nullptr, dc);
  if (got == 0) {
    // No readable system palette: a grey ramp stands in for it.
    got = 256;
    for (int k = 0; k < 256; ++k) {
      const auto v = static_cast<BYTE>(k);
      sys[k] = PALETTEENTRY{v, v, v, 0};
    }
  }
  sys.resize(got);
  PALETTEENTRY* e = log_->palPalEntry;
  // Wraps around when the palette has more entries than the system returned: with 20 of them,
  // index 25 reads entry 5.
  auto sys_entry = [&](int k) { return sys[static_cast<std::size_t>(k) % sys.size()]; };
  if (app_draw() < 0.25) {
    // These four greys always come first in this variant; the rest are picked at random from the
    // system entries, repeats included.
    const PALETTEENTRY fixed[4] = {{0, 0, 0, 1}, {255, 255, 255, 1}, {128, 128, 128, 1}, {192, 192, 192, 1}};
    for (int i = 0; i < size; ++i) {
      e[i] = i < 4 ? fixed[i] : sys_entry(static_cast<int>(app_draw() * size));
    }
  } else {
    for (int i = 0; i < size; ++i) e[i] = sys_entry(i);
  }
}

void ft_Palette::build_ramps() {
  random_steps();
  const std::vector<int> liked = shell_view.get_liked_palettes();
  const int n = static_cast<int>(liked.size());
  const double r = app_draw();
  // The more liked palettes there are, the likelier one is reused: 3 of them give a limit of 3 / 6
  // = 0.5, 9 give 0.75.
  if (n != 0 && r <= static_cast<double>(n) / (n + 3)) {
    palette_seed = liked[static_cast<std::size_t>(std::min(n - 1, static_cast<int>(app_draw() * n)))];
  } else {
    palette_seed = app.rand.next();
  }
  // From here on the choices are drawn from g, so adding, dropping or reordering a draw changes
  // the palette that a stored seed produces. The skews come from app_draw() instead.
  ft_Random g(palette_seed);
  auto d = [&g] { return g.next() * 1e-9; };
  auto random_rgb = [&] {
    Rgb c;
    c.r = g.range(256, skew_r);
    c.g = g.range(256, skew_g);
    c.b = g.range(256, skew_b);
    return c;
  };

  const bool smooth = palette_device ? d() < 1.0 : d() < 0.5;
  const bool striped = smooth && (palette_device ? d() < 0.25 : d() < 0.1);
  const double m = d();
  double t = rgb_mode ? 0.05 : 0.025;
  if (shell_view.get_speed() == 1) t /= 2;

  bool long_ramps = false;
  bool pure = false;
  std::vector<int> codes;
  int min_len = 1;
  int max_len = size - 1;
  // One draw picks the style: below t long ramps, from there to 0.075 pure colours, above that
  // ordinary ramps. When run_total is 1 or less, pure colours are ruled out, and long ramps as
  // well unless rgb_mode is set.
  if (m < t && (rgb_mode || run_total > 1)) {
    long_ramps = true;
    min_len = static_cast<int>(d() * size) + 2;
    max_len = size - 1;
  } else if (m < 0.075 && !shell_view.get_first_run() && run_total > 1) {
    pure = true;
    min_len = 1;
    max_len = size - 1;
    static const struct {
      int code;
      double p;
    } table[] = {{0, 0.2},  {2, 0.2},  {4, 0.2},  {6, 0.1}, {12, 0.2}, {10, 0.1}, {8, 0.05}, {1, 0.2},
                 {3, 0.1},  {5, 0.2},  {7, 0.2},  {13, 0.2}, {11, 0.1}, {9, 0.05}, {14, 0.2}};
    // Each code is drawn on its own, so none may be chosen; the draw is repeated because the
    // number of codes is a divisor below.
    do {
      codes.clear();
      for (const auto& c : table) {
        if (d() < c.p) codes.push_back(c.code);
      }
    } while (codes.empty());
  } else {
    do {
      min_len = g.range(size, 4) + 2;
      max_len = g.range(size, 2) + 2;
    } while (max_len < min_len);
  }

  Rgb start;
  if (pure) {
    start = d() < 0.5 ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
  } else if (striped || d() < 0.75 || long_ramps) {
    start = Rgb{0, 0, 0};
  } else {
    start = random_rgb();
  }

  // Indexed by code. Even codes up to 12 run from their colour to black and odd ones to white; 14
  // runs from black to white.
  static const Rgb code_colour[15] = {
      {255, 0, 0},   {255, 0, 0},   {0, 255, 0},   {0, 255, 0},   {0, 0, 255},
      {0, 0, 255},   {255, 255, 0}, {255, 255, 0}, {255, 0, 255}, {255, 0, 255},
      {0, 255, 255}, {0, 255, 255}, {255, 127, 0}, {255, 127, 0}, {0, 0, 0}};

  PALETTEENTRY* e = log_->palPalEntry;
  Rgb cur = start;
  ramp_count = 0;
  int i = 0;
  while (i < size) {
    // Starts on the last entry of the ramp before, so that smooth ramps share the joint colour
    // instead of showing it twice.
    if (!pure && ramp_count > 0) i -= 1;
    int len = pure ? size / static_cast<int>(codes.size()) : static_cast<int>(d() * max_len) + 1;
    len = std::max(len, min_len);
    len = std::min(len, size - i);
    // Once three ramps exist, a rest shorter than min_len is taken into this ramp rather than left
    // as a stub.
    if (i + len > size - min_len && ramp_count > 2) len = size - i;
    // Keep going even where a pure-colour share rounds to nothing.
    if (len < 1) len = size - i;

    Rgb from = cur;
    int code = 0;
    if (pure) {
      // Division can leave entries over: 256 entries in 3 codes give 85 each, and the last entry
      // goes to a fourth ramp that uses the last code again.
      code = codes[static_cast<std::size_t>(std::min<int>(ramp_count, static_cast<int>(codes.size()) - 1))];
      from = code_colour[code];
    }
    ++ramp_count;

    Rgb to;
    if (i + len == size) {
      // The last ramp heads back to the first colour, so a rotating palette has no jump where its
      // end meets its beginning.
      to = start;
    } else if (pure) {
      to = (code % 2 == 0 && code <= 12) ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
    } else if (i == 0 && (long_ramps || (is_black(start) && static_cast<int>(d() * 2) == 1))) {
      to = Rgb{255, 255, 255};
    } else {
      to = random_rgb();
      if (!smooth) from = random_rgb();
    }
    // Odd ramps end in black, so the second climbs from black to a colour and the third falls
    // back.
    if (striped && ramp_count % 2 == 1) to = Rgb{0, 0, 0};

    // The last step lands exactly on the target: 0 to 255 over 52 entries has a span of 51 and
    // steps of 5. A ramp of one entry would otherwise divide by zero.
    const int span = std::max(len - 1, 1);
    for (int j = 0; j < len; ++j) {
      int red = from.r + j * (to.r - from.r) / span;
      int green = from.g + j * (to.g - from.g) / span;
      int blue = from.b + j * (to.b - from.b) / span;
      // Holds back most pinks and violets: red 200, green 40, blue 220 becomes blue 80. The draw
      // is made only for entries that pass the tests before it.
      if (!pure && blue > 128 && red > 128 && d() < 0.9) blue = std::min(blue, 2 * green);
      e[i] = PALETTEENTRY{static_cast<BYTE>(red), static_cast<BYTE>(green), static_cast<BYTE>(blue), PC_RESERVED};
      ++i;
    }
    cur = to;
  }
}

ft_Display::ft_Display() {
  width = GetSystemMetrics(SM_CXSCREEN);
  height = GetSystemMetrics(SM_CYSCREEN);
}

ft_Display::~ft_Display() = default;

void ft_Display::make_palette(ft_PaletteRules rules) {
  // The rules count only for the call that creates the palette; with one already there they are
  // ignored.
  if (!palette) palette = std::make_unique<ft_Palette>(std::move(rules));
}

// Uses the default rules, so a program with its own must call make_palette() first.
ft_Palette& ft_Display::pal() {
  make_palette();
  return *palette;
}

void ft_Display::refresh() {
  // Frees the palette and its GDI handle, so references from pal() end here; the next pal()
  // measures the screen anew.
  palette.reset();
  width = GetSystemMetrics(SM_CXSCREEN);
  height = GetSystemMetrics(SM_CYSCREEN);
}
