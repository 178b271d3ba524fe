/*
 * Does arithmetic on packed colour values and creates the GDI brushes and pens that use them. Most
 * colour operations read the channels through color_channel, which looks up palette indices, and
 * write back with set_rgb, so an adjusted palette colour turns into an RGB value. random and next
 * pick a palette entry and pass it through vary. Random choices come from app.rand and app_draw,
 * so the number and order of draws decide what later calls produce.
 */
#include "ftcolor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ftapp.h"
#include "ftdisplay.h"
#include "ftshell.h"

namespace {

// The fraction is dropped before clamping, so v itself must fit an int.
int cut(double v) { return std::clamp(static_cast<int>(v), 0, 255); }

}  // namespace

int color_channel(std::uint32_t value, int channel) {
  // For example 0x01000011 reads entry 17, while 0x02030201 is taken apart directly into red 1,
  // green 2 and blue 3.
  if ((value >> 24) == 1) {
    const PALETTEENTRY e = app.display.pal().entry(static_cast<int>(value & 0xFFFF));
    return channel == 0 ? e.peRed : channel == 1 ? e.peGreen : e.peBlue;
  }
  return static_cast<int>((value >> (8 * channel)) & 0xFF);
}

int ft_Color::red() const { return color_channel(value, 0); }
int ft_Color::green() const { return color_channel(value, 1); }
int ft_Color::blue() const { return color_channel(value, 2); }

void ft_Color::set_rgb(int r, int g, int b) {
  value = static_cast<std::uint32_t>(r & 0xFF) | (static_cast<std::uint32_t>(g & 0xFF) << 8) |
          (static_cast<std::uint32_t>(b & 0xFF) << 16);
  if (!rgb_mode) value |= 0x02000000u;
}

void ft_Color::random(int mode) {
  ft_Palette& p = app.display.pal();
  // A draw below 1 gives an index below p.size.
  value = p.color(static_cast<int>(app_draw() * p.size));
  vary(mode);
}

void ft_Color::next(int mode) {
  ft_Palette& p = app.display.pal();
  // The nearest-entry lookup needs a logical palette; without one, next falls back to a random
  // pick.
  if (p.palette_mode && p.handle) {
    const UINT k = GetNearestPaletteIndex(p.handle, value);
    // The remainder takes the last entry back to entry 0.
    value = p.color(static_cast<int>((k + 1) % static_cast<UINT>(p.size)));
    vary(mode);
  } else {
    random(mode);
  }
}

// Remixes the channels by mode. The new value is stored with bit 25 set whatever rgb_mode says,
// unlike in set_rgb. Modes not listed return before the store, so a palette index stays an index.
void ft_Color::vary(int mode) {
  const int r = red(), g = green(), b = blue();
  int nr, ng, nb;
  switch (mode) {
    case 4: {
      const int s = app.rand.range(2, 5);
      if (s == 0) {
        nr = r, ng = g, nb = 0;
      } else {
        nr = ng = nb = b;
      }
      break;
    }
    case 5: {
      switch (app.rand.range(5, 4)) {
        case 0: nr = 0, ng = 0, nb = b; break;
        case 1: nr = 0, ng = b, nb = b; break;
        case 2: nr = b, ng = b, nb = b; break;
        // Red is halved rounding up: 11 gives 6.
        case 3: nr = (r + 1) / 2, ng = 0, nb = b; break;
        default: nr = 255, ng = 255, nb = 0; break;
      }
      break;
    }
    case 9:
    case 10:
    case 11:
    case 12:
      // Green is held to at most red and blue is dropped, so the result lies between red and
      // yellow: 200, 250, 30 becomes 200, 200, 0.
      nr = r, ng = std::min(r, g), nb = 0;
      break;
    default:
      return;
  }
  value = 0x02000000u | static_cast<std::uint32_t>(nr & 0xFF) |
          (static_cast<std::uint32_t>(ng & 0xFF) << 8) | (static_cast<std::uint32_t>(nb & 0xFF) << 16);
}

// Bits 0, 1 and 2 of flags select red, green and blue. A selected channel moves a third of the way
// to 255: 128 + 127 / 3 = 170. Even with no bit set the value is rewritten as RGB.
void ft_Color::lighten(int flags) {
  int c[3] = {red(), green(), blue()};
  for (int k = 0; k < 3; ++k)
    if (flags & (1 << k)) c[k] = c[k] + (255 - c[k]) / 3;
  set_rgb(c[0], c[1], c[2]);
}

void ft_Color::darken(int flags) {
  int c[3] = {red(), green(), blue()};
  for (int k = 0; k < 3; ++k)
    if (flags & (1 << k)) c[k] = c[k] * 2 / 3;
  set_rgb(c[0], c[1], c[2]);
}

// The sign picks the direction and the square the strength: 0.5 darkens 100 to 100 * 0.75 = 75,
// and -1 gives white. Beyond 1 the factor turns negative and cut holds the channel at 0.
void ft_Color::scale(float x) {
  int c[3] = {red(), green(), blue()};
  const double x2 = static_cast<double>(x) * x;
  for (int& v : c) v = x > 0 ? cut(v * (1 - x2)) : cut(v + (255 - v) * x2);
  set_rgb(c[0], c[1], c[2]);
}

void ft_Color::radial_scale(float x, float y, float factor, bool invert) {
  // Dividing by 2 makes s equal 1 at a corner such as (1, 1) and 0 at the centre.
  const double s = std::sqrt((static_cast<double>(x) * x + static_cast<double>(y) * y) / 2);
  const double f = invert ? 1 - s * factor : std::min(s + factor, 1.0);
  // An inverted f is negative once s * factor exceeds 1, and the root needs a non-negative
  // argument. At the centre with factor 0.25, f is 0.25 and k 0.5, so 200 becomes 100.
  const double k = std::sqrt(std::fabs(f));
  int c[3] = {red(), green(), blue()};
  for (int& v : c) v = cut(v * k);
  set_rgb(c[0], c[1], c[2]);
}

void ft_Color::radial_blend(float x, float y, float factor, bool invert) {
  double s = std::sqrt((static_cast<double>(x) * x + static_cast<double>(y) * y) / 2);
  if (invert) s = 1 - s;
  // Blends towards white with the square of the distance; inverted, the centre gets the full
  // factor and the corner none.
  const double l = s * s * factor;
  int c[3] = {red(), green(), blue()};
  for (int& v : c) v = cut(v + (255 - v) * l);
  set_rgb(c[0], c[1], c[2]);
}

void ft_Color::jitter(int a) {
  // Returns before any draw, so neither the value nor the random sequence changes.
  if (a == 0) return;
  int c[3] = {red(), green(), blue()};
  for (int& v : c) {
    // Each channel gets its own draw. With a = 20 the offset runs from -10 to 9, and the result
    // wraps instead of clamping: 250 + 9 becomes 3. The remainder of a negative sum is negative,
    // hence the correction below.
    int n = (v + static_cast<int>(app_draw() * a) - a / 2) % 256;
    if (n < 0) n += 256;
    v = n;
  }
  set_rgb(c[0], c[1], c[2]);
}

void ft_Color::print(std::ostream& os) const {
  os << "rgb(" << red() << ", " << green() << ", " << blue() << ")";
}

// ---- Brushes ----------------------------------------------------------------------

namespace {

std::uint32_t solid_value(std::uint32_t v) {
  // GDI reads the top byte as a palette reference, which is kept only in palette mode.
  if (!app.display.pal().palette_mode) v &= 0x00FFFFFFu;
  return v;
}

}  // namespace

ft_Brush::ft_Brush(std::uint32_t colour_value) { make(0, colour_value); }

ft_Brush::~ft_Brush() { release(); }

// The source is emptied so that only one destructor deletes the handle.
ft_Brush::ft_Brush(ft_Brush&& o) noexcept : handle(o.handle), owned(o.owned) {
  o.handle = nullptr;
  o.owned = 0;
}

ft_Brush& ft_Brush::operator=(ft_Brush&& o) noexcept {
  // Without this test, moving a brush onto itself would delete its handle first.
  if (this != &o) {
    release();
    handle = o.handle;
    owned = o.owned;
    o.handle = nullptr;
    o.owned = 0;
  }
  return *this;
}

void ft_Brush::release() {
  // Stock brushes have owned 0 and must not be deleted here.
  if (handle && owned) DeleteObject(handle);
  handle = nullptr;
  owned = 0;
}

ft_Brush ft_Brush::random(int mode) {
  ft_Color c;
  c.random(mode);
  ft_Brush b;
  // The colour is drawn before the kind, and make may draw more; swapping them changes the
  // sequence.
  b.make(app.rand.range(5, 3), c.value);
  return b;
}

ft_Brush ft_Brush::of_kind(int kind) {
  ft_Brush b;
  b.make(kind, app.display.pal().color(0));
  return b;
}

void ft_Brush::set_pattern(const ft_Pattern& rows) {
  // Monochrome rows are word-aligned: two bytes per row.
  BYTE bits[16] = {};
  // Row k goes to byte 2k; the byte after it is padding.
  for (int k = 0; k < 8; ++k) bits[k * 2] = static_cast<BYTE>(rows[static_cast<std::size_t>(k)] & 0xFF);
  HBITMAP bmp = CreateBitmap(8, 8, 1, 1, bits);
  handle = bmp ? CreatePatternBrush(bmp) : nullptr;
  // The pattern brush does not need the bitmap once it is created. The old handle was overwritten
  // above without being freed, so callers must release first, as make does.
  if (bmp) DeleteObject(bmp);
  owned = handle ? 1 : 0;
}

void ft_Brush::make(int kind, std::uint32_t colour_value) {
  release();
  switch (kind) {
    case 0:
      handle = CreateSolidBrush(solid_value(colour_value));
      owned = 1;
      break;
    case 1:
      handle = static_cast<HBRUSH>(GetStockObject(HOLLOW_BRUSH));
      owned = 0;
      break;
    case 2:
      // The six GDI hatch styles are numbered 0 to 5.
      handle = CreateHatchBrush(static_cast<int>(app_draw() * 6), colour_value);
      owned = 1;
      break;
    case 3: {
      ft_Pattern rows{};
      random_pattern(rows);
      set_pattern(rows);
      break;
    }
    case 4: {
      ft_Pattern rows{};
      make_pattern(4, rows);
      set_pattern(rows);
      break;
    }
    default:
      break;
  }
}

void ft_Brush::random_pattern(ft_Pattern& rows) {
  int w, h;
  // A tile of one cell would give a plain area, so both sizes are drawn again.
  do {
    w = static_cast<int>(app_draw() * 8) + 1;
    h = static_cast<int>(app_draw() * 8) + 1;
  } while (w == 1 && h == 1);
  // The chance of a cell being set, shared by the whole tile, so patterns range from sparse to
  // dense.
  const double p = app_draw();
  bool tile[8][8] = {};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) tile[y][x] = app_draw() < p;
  for (int k = 0; k < 8; ++k) {
    int v = 255;
    // A set cell clears its bit. With a tile 3 wide, bits 0, 3 and 6 all come from column 0.
    for (int j = 0; j < 8; ++j)
      if (tile[k % h][j % w]) v &= ~(1 << j);
    rows[static_cast<std::size_t>(k)] = v;
  }
}

void ft_Brush::make_pattern(int kind, ft_Pattern& rows) {
  if (shell_view.get_is_tired() || kind != 4) {
    random_pattern(rows);
    return;
  }
  std::vector<char> buf(1024, '\0');
  // A null key name asks for all key names of the section, each ended by a zero and the list by
  // one more, so an empty name stops the loop.
  const DWORD n = GetPrivateProfileString("Patterns", nullptr, "", buf.data(),
                                          static_cast<DWORD>(buf.size()), "control.ini");
  std::vector<std::string> names;
  for (DWORD k = 0; k < n && buf[k] != '\0';) {
    std::string name(&buf[k]);
    k += static_cast<DWORD>(name.size()) + 1;
    names.push_back(name);
  }
  // Returns before the name is drawn, so random_pattern starts one draw earlier than in the
  // fallbacks below.
  if (names.size() < 2) {
    random_pattern(rows);
    return;
  }
  // The minimum keeps the index in range should a draw reach 1.
  const auto pick = std::min(names.size() - 1, static_cast<std::size_t>(app_draw() * names.size()));
  const std::string& name = names[pick];
  std::string lower(name);
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  if (lower == "(none)") {
    random_pattern(rows);
    return;
  }
  char value[128] = {};
  GetPrivateProfileString("Patterns", name.c_str(), "", value, sizeof value, "control.ini");
  std::vector<std::string> tokens;
  // strtok cuts up value in place; the tokens are copied out.
  for (char* tok = std::strtok(value, " "); tok; tok = std::strtok(nullptr, " ")) tokens.emplace_back(tok);
  if (tokens.size() != 8) {
    random_pattern(rows);
    return;
  }
  // Fractions are dropped, so 170.9 gives 170; set_pattern later keeps the low 8 bits.
  for (std::size_t k = 0; k < 8; ++k) rows[k] = static_cast<int>(std::atof(tokens[k].c_str()));
}

// ---- Pens -------------------------------------------------------------------------

namespace {

// Only -1 makes a draw; other widths below 1 become 1.
int pen_width(int width) { return width == -1 ? 1 + app.rand.range(30, 5) : std::max(width, 1); }

}  // namespace

ft_Pen::ft_Pen(int w) {
  // The width is drawn before the style.
  width = pen_width(w);
  style = app.rand.range(5, 4);
  handle = CreatePen(style, width, RGB(255, 255, 255));
}

ft_Pen::ft_Pen(const ft_Color& colour, int w, int s) {
  width = pen_width(w);
  style = s;
  handle = CreatePen(style, width, colour.value);
}

ft_Pen::~ft_Pen() {
  if (handle) DeleteObject(handle);
}
