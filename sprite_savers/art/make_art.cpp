// Draws the sprite sheets and makes the sounds of the three sprite savers, and writes
// them as a C++ source (run-length coded 8-bit pixels and WAVE bytes) that the
// programs compile in. With a second argument it also writes each sheet as a .bmp and
// each sound as a .wav into that folder, to look at and listen to.
//
//   make_art <out.cpp> [<folder>]
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// The shared palette (RGB).
enum Ink : std::uint8_t { Black, White, Grey, DarkGrey, Red, Yellow, Orange, Blue, Sky, Green, Purple,
                          LightBlue, Brown, Pink, Navy, Skin, Silver, DarkGreen, Kinds };
// Indexed by Ink, so the order must follow the enum. Kinds comes last there and only gives the
// count.
const std::uint32_t kPalette[Kinds] = {0x000000, 0xFFFFFF, 0x909090, 0x505050, 0xE02020, 0xF0E020,
                                       0xF08020, 0x3050E0, 0x00FFFF, 0x30C030, 0x9040C0, 0x90B0FF,
                                       0x805020, 0xF0A0C0, 0x102070, 0xF0C090, 0xC8C8C8, 0x106010};

// One sheet of rows x cols equal cells: px holds one ink per pixel, row after row from the top,
// and starts filled with bg.
struct Sheet {
  std::string name;
  int w, h, rows, cols;
  std::vector<std::uint8_t> px;
  Sheet(std::string n, int W, int H, int r, int c, Ink bg)
      : name(std::move(n)), w(W), h(H), rows(r), cols(c), px(static_cast<size_t>(W) * H, bg) {}
  // The division drops the remainder: 863 pixels over 5 columns give cells of 172, and the last 3
  // pixel columns stay background.
  int cw() const { return w / cols; }
  int ch() const { return h / rows; }
};

// Drawing inside one cell; coordinates relative to the cell, mirrored when asked.
struct Pen {
  Sheet& s;
  int ox, oy, cw, ch;
  bool mirror = false;
  // Every shape ends here. Mirroring comes first, so x = 0 becomes cw - 1, and the clip then keeps
  // an oversized shape out of the neighbouring cells.
  void dot(int x, int y, Ink c) {
    if (mirror) x = cw - 1 - x;
    if (x < 0 || y < 0 || x >= cw || y >= ch) return;
    s.px[static_cast<size_t>(oy + y) * s.w + ox + x] = c;
  }
  void rect(int l, int t, int r, int b, Ink c) {
    for (int y = t; y < b; ++y)
      for (int x = l; x < r; ++x) dot(x, y, c);
  }
  // Takes the pixels whose scaled distance from the centre is at most 1. The radii divide, so they
  // must be above 0.
  void ellipse(double cx, double cy, double rx, double ry, Ink c) {
    for (int y = static_cast<int>(cy - ry); y <= cy + ry; ++y)
      for (int x = static_cast<int>(cx - rx); x <= cx + rx; ++x) {
        double dx = (x - cx) / rx, dy = (y - cy) / ry;
        if (dx * dx + dy * dy <= 1.0) dot(x, y, c);
      }
  }
  // Stamps squares of the given width along the line, about a pixel apart on its longer axis. From
  // (110, 80) to (150, 60) n is 41, which makes 42 stamps. The added 1 keeps n above 0, so a line
  // of no length still draws a spot and nothing is divided by 0.
  void line(double x0, double y0, double x1, double y1, int width, Ink c) {
    int n = static_cast<int>(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0))) + 1;
    for (int i = 0; i <= n; ++i) {
      double x = x0 + (x1 - x0) * i / n, y = y0 + (y1 - y0) * i / n;
      rect(static_cast<int>(x - width / 2), static_cast<int>(y - width / 2),
           static_cast<int>(x - width / 2) + width, static_cast<int>(y - width / 2) + width, c);
    }
  }
  // Each d tells by its sign on which side of one edge the pixel lies. Inside, no two signs
  // differ; because only mixed signs are refused, the corners may come in either turning order,
  // and the edges themselves (d = 0) are drawn.
  void triangle(double ax, double ay, double bx, double by, double cx, double cy, Ink c) {
    int t = static_cast<int>(std::min({ay, by, cy})), b = static_cast<int>(std::max({ay, by, cy}));
    int l = static_cast<int>(std::min({ax, bx, cx})), r = static_cast<int>(std::max({ax, bx, cx}));
    for (int y = t; y <= b; ++y)
      for (int x = l; x <= r; ++x) {
        double d1 = (x - bx) * (ay - by) - (ax - bx) * (y - by);
        double d2 = (x - cx) * (by - cy) - (bx - cx) * (y - cy);
        double d3 = (x - ax) * (cy - ay) - (cx - ax) * (y - ay);
        bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
        if (!(neg && pos)) dot(x, y, c);
      }
  }
};

// Cells count along each row first: in a 2 x 2 sheet cell 2 is the left one of the lower row.
Pen cell(Sheet& s, int i, bool mirror = false) {
  Pen p{s, (i % s.cols) * s.cw(), (i / s.cols) * s.ch(), s.cw(), s.ch()};
  p.mirror = mirror;
  return p;
}

// ---- The Zidov scene ----------------------------------------------------------------------

void galaxy(Sheet& s) {
  // Eight cells of 45 degrees each make a full turn. An arm is 160 spots whose angle and radius
  // grow together with t, which makes the spiral: the radius goes from 10 to almost 80 while the
  // arm bends by about 5 radians. The second arm starts half a turn on.
  for (int i = 0; i < 8; ++i) {
    Pen p = cell(s, i);
    double cx = p.cw / 2.0, cy = p.ch / 2.0, turn = i * 3.14159265 / 4;
    p.ellipse(cx, cy, 12, 12, Yellow);
    for (int arm = 0; arm < 2; ++arm)
      for (int k = 0; k < 160; ++k) {
        double t = k / 160.0, a = turn + arm * 3.14159265 + t * 5.0, r = 10 + t * 70;
        Ink c = k % 3 == 0 ? White : (k % 3 == 1 ? LightBlue : Purple);
        p.ellipse(cx + std::cos(a) * r, cy + std::sin(a) * r * 0.8, 2.5 - t, 2.5 - t, c);
      }
  }
}

void moon(Sheet& s) {
  for (int i = 0; i < 5; ++i) {
    Pen p = cell(s, i);
    double cx = p.cw / 2.0, cy = p.ch / 2.0, r = 80;
    p.ellipse(cx, cy, r, r, Silver);
    p.ellipse(cx - 25, cy - 20, 14, 12, Grey);
    p.ellipse(cx + 20, cy + 30, 10, 9, Grey);
    // The shadow moves across as the phase changes.
    double shift = -2 * r + i * r;
    for (int y = 0; y < p.ch; ++y)
      for (int x = 0; x < p.cw; ++x) {
        double dx = x - cx, dy = y - cy, sx = x - (cx + shift);
        // A pixel darkens where the moon and a shadow disc of the same radius overlap. shift runs
        // through -160, -80, 0, 80 and 160: the outer two only touch the rim, and the middle one,
        // which would cover the whole moon, is skipped, so cell 2 stays fully lit.
        if (dx * dx + dy * dy <= r * r && sx * sx + dy * dy <= r * r && i != 2) p.dot(x, y, DarkGrey);
      }
  }
}

void shuttle(Sheet& s) {
  for (int i = 0; i < 2; ++i) {
    Pen p = cell(s, i);
    int m = p.cw / 2;
    p.rect(m - 18, 40, m + 18, 150, White);
    p.triangle(m - 18, 40, m + 18, 40, m, 4, Red);
    p.triangle(m - 18, 110, m - 38, 155, m - 18, 150, Grey);
    p.triangle(m + 18, 110, m + 38, 155, m + 18, 150, Grey);
    p.rect(m - 6, 60, m + 6, 72, Blue);
    // Only the flame differs between the two cells; at its longest it ends at 152 + 40 = 192,
    // inside the cell height of 197.
    int flame = i == 0 ? 20 : 40;
    p.triangle(m - 14, 152, m + 14, 152, m, 152 + flame, Orange);
    p.triangle(m - 7, 152, m + 7, 152, m, 152 + flame / 2, Yellow);
  }
}

void walker(Sheet& s) {
  Pen p = cell(s, 0);
  p.rect(40, 70, 118, 140, White);    // body
  p.rect(28, 60, 52, 130, Grey);      // backpack
  p.ellipse(82, 48, 32, 32, White);   // helmet
  p.ellipse(90, 48, 20, 16, Navy);    // visor
  p.line(110, 80, 150, 60, 12, White);
  p.line(48, 85, 10, 115, 12, White);
  p.line(60, 140, 40, 192, 16, White);
  p.line(100, 140, 130, 190, 16, White);
  p.rect(70, 95, 100, 110, Red);
}

// ---- The saucer flights -------------------------------------------------------------------

void saucer(Pen p, Ink body, Ink dome, int lights_phase) {
  // Dome and body scale with the cell, so one routine serves several sheets. The dome is drawn
  // first and the body covers its lower part.
  double cx = p.cw / 2.0, cy = p.ch * 0.6;
  p.ellipse(cx, cy - p.ch * 0.18, p.cw * 0.2, p.ch * 0.3, dome);
  p.ellipse(cx, cy, p.cw * 0.48, p.ch * 0.2, body);
  for (int k = 0; k < 6; ++k)
    p.ellipse(cx - p.cw * 0.35 + k * p.cw * 0.14, cy + 2, 3, 3, (k + lights_phase) % 2 ? Yellow : Red);
}

void ship(Pen p, Ink body, int phase) {
  // A craft with its nose to the right.
  double cy = p.ch / 2.0;
  p.ellipse(p.cw * 0.45, cy, p.cw * 0.4, p.ch * 0.25, body);
  p.triangle(p.cw * 0.75, cy - p.ch * 0.2, p.cw * 0.98, cy, p.cw * 0.75, cy + p.ch * 0.2, body);
  p.ellipse(p.cw * 0.62, cy - p.ch * 0.08, p.cw * 0.08, p.ch * 0.1, LightBlue);
  p.triangle(p.cw * 0.05, cy - 3, p.cw * 0.05, cy + 3, 0, cy + (phase ? 8 : -8), phase ? Orange : Yellow);
}

// Each block makes one sheet and appends a copy; the order here is the order in the generated
// table. Sheets whose later cells are mirrored hold the same craft flying the other way.
void flights(std::vector<Sheet>& out) {
  {
    Sheet s("pcl1", 510, 93, 1, 2, Black);
    ship(cell(s, 0), Silver, 0);
    ship(cell(s, 1, true), Silver, 1);
    out.push_back(s);
  }
  {
    Sheet s("pcl2", 184, 77, 1, 2, Black);
    for (int i = 0; i < 2; ++i) saucer(cell(s, i), Green, LightBlue, i);
    out.push_back(s);
  }
  {
    Sheet s("pcl3", 88, 130, 2, 1, Black);  // a shooting star flying right
    for (int i = 0; i < 2; ++i) {
      Pen p = cell(s, i);
      // The trail's spots grow toward the head, from radius 1 at x = 10 to 3.4 at x = 58.
      for (int k = 0; k < 50; k += 4) p.ellipse(10 + k, p.ch / 2.0, 1 + k / 20.0, 1 + k / 20.0, i ? White : Yellow);
      p.ellipse(70, p.ch / 2.0, 12, 12, Yellow);
      p.ellipse(70, p.ch / 2.0, 5, 5, White);
    }
    out.push_back(s);
  }
  {
    Sheet s("pcl4", 115, 62, 2, 1, Black);  // a comet flying left
    for (int i = 0; i < 2; ++i) {
      Pen p = cell(s, i);
      p.triangle(14, p.ch / 2.0 - 8, 14, p.ch / 2.0 + 8, 112, p.ch / 2.0 + (i ? 4 : -4), LightBlue);
      p.ellipse(14, p.ch / 2.0, 11, 11, White);
    }
    out.push_back(s);
  }
  {
    Sheet s("pcl5", 557, 91, 1, 2, Black);
    for (int i = 0; i < 2; ++i) {
      Pen p = cell(s, i, i == 1);
      p.ellipse(p.cw / 2.0, p.ch / 2.0, p.cw * 0.48, p.ch * 0.3, Grey);
      p.ellipse(p.cw / 2.0, p.ch / 2.0 - 12, p.cw * 0.25, p.ch * 0.25, DarkGrey);
      for (int k = 0; k < 12; ++k) p.rect(30 + k * 20, 44, 36 + k * 20, 50, k % 2 ? Yellow : Red);
      p.triangle(p.cw - 20, p.ch / 2.0 - 8, p.cw - 1, p.ch / 2.0, p.cw - 20, p.ch / 2.0 + 8, Orange);
    }
    out.push_back(s);
  }
  {
    Sheet s("pcl6", 236, 112, 2, 2, Black);  // a satellite: 0, 1 facing right; 2, 3 facing left
    for (int i = 0; i < 4; ++i) {
      Pen p = cell(s, i, i >= 2);
      p.rect(45, 15, 75, 42, Silver);
      p.rect(5, 22, 42, 35, Blue);
      p.rect(78, 22, 113, 35, Blue);
      p.line(75, 28, 100, 5, 2, White);
      p.ellipse(100, 5, 4, 4, i % 2 ? Red : Yellow);
    }
    out.push_back(s);
  }
  {
    Sheet s("pcl7", 174, 116, 2, 2, Black);
    for (int i = 0; i < 4; ++i) saucer(cell(s, i, i >= 2), Purple, Pink, i);
    out.push_back(s);
  }
  {
    Sheet s("pcl8", 206, 80, 2, 2, Black);
    for (int i = 0; i < 4; ++i) saucer(cell(s, i, i >= 2), Orange, Yellow, i);
    out.push_back(s);
  }
  {
    Sheet s("pcl9", 192, 76, 2, 2, Black);  // a radar ship
    for (int i = 0; i < 4; ++i) {
      Pen p = cell(s, i, i >= 2);
      ship(p, Grey, i % 2);
      p.line(40, 12, 40, 4, 2, White);
      p.ellipse(40, 4, i % 2 ? 8 : 4, 3, Red);
    }
    out.push_back(s);
  }
  {
    Sheet s("pclSaturn", 226, 92, 2, 2, Black);
    for (int i = 0; i < 4; ++i) {
      Pen p = cell(s, i);
      double cx = p.cw / 2.0, cy = p.ch / 2.0;
      // The black ellipse cuts the hole in the ring, so it must come between ring and planet. Both
      // ellipses grow taller with i, the outer one from a vertical radius of about 5.5 to 12.4
      // pixels in the 46-pixel cell, so the ring opens from cell to cell.
      p.ellipse(cx, cy, p.cw * 0.48, p.ch * (0.12 + 0.05 * i), Brown);
      p.ellipse(cx, cy, p.cw * 0.4, p.ch * (0.08 + 0.05 * i), Black);
      p.ellipse(cx, cy, 18, 18, Orange);
      p.rect(static_cast<int>(cx - 16), static_cast<int>(cy - 3 + i), static_cast<int>(cx + 16),
             static_cast<int>(cy + i), Yellow);
    }
    out.push_back(s);
  }
}

// ---- The sky-divers -----------------------------------------------------------------------

void jumper(Pen p, Ink suit, int pose) {
  // Poses 3 and 4 hang under a canopy, half open and then full; the body moves down to 110 to make
  // room for the lines.
  double cx = p.cw / 2.0;
  if (pose >= 3) {
    double span = pose == 3 ? 25 : 65;
    p.ellipse(cx, 40, span, pose == 3 ? 20 : 38, pose == 3 ? Orange : Red);
    // Painting the sky colour over the lower half of the ellipse leaves a dome, which works only
    // because the sheet's background is Sky too.
    p.rect(static_cast<int>(cx - span), 40, static_cast<int>(cx + span), 80, Sky);
    for (int k = -1; k <= 1; k += 2) p.line(cx + k * span * 0.9, 40, cx + k * 6, 110, 1, Black);
  }
  int body = pose >= 3 ? 110 : 70;
  p.ellipse(cx, body, 9, 9, Skin);
  p.rect(static_cast<int>(cx - 8), body + 9, static_cast<int>(cx + 8), body + 45, suit);
  if (pose == 0) {  // falling spread out
    p.line(cx - 8, body + 15, cx - 40, body + 5, 6, suit);
    p.line(cx + 8, body + 15, cx + 40, body + 5, 6, suit);
    p.line(cx - 5, body + 45, cx - 30, body + 70, 7, suit);
    p.line(cx + 5, body + 45, cx + 30, body + 70, 7, suit);
  } else {
    bool up = pose == 2;
    p.line(cx - 8, body + 15, cx - 25, body + (up ? -15 : 5), 6, suit);
    p.line(cx + 8, body + 15, cx + 25, body + (up ? -15 : 5), 6, suit);
    p.line(cx - 4, body + 45, cx - 8, body + 70, 7, suit);
    p.line(cx + 4, body + 45, cx + 8, body + 70, 7, suit);
  }
}

void divers(std::vector<Sheet>& out) {
  for (int j = 0; j < 2; ++j) {
    Sheet s(j == 0 ? "pclRedTop0" : "pclRedTop1", j == 0 ? 758 : 759, 182, 1, 5, Sky);
    // Cells 0 and 1 both show the spread fall (pose 0); cells 2 to 4 raise the arms, open the
    // canopy and fill it.
    for (int i = 0; i < 5; ++i) jumper(cell(s, i), j == 0 ? Red : Purple, i == 1 ? 0 : i);
    out.push_back(s);
  }
  Sheet g("pclRedTop2", 242, 48, 1, 2, Sky);
  for (int i = 0; i < 2; ++i) {
    Pen p = cell(g, i);
    p.rect(0, 36, p.cw, 48, Green);
    p.rect(0, 44, p.cw, 48, DarkGreen);
    p.ellipse(30, 30, 7, 7, Skin);
    p.rect(37, 25, 80, 36, Red);
    p.ellipse(95, 30, 22, i ? 6 : 10, i ? Red : Orange);  // the canopy collapses
  }
  out.push_back(g);
}

// ---- Sounds -------------------------------------------------------------------------------

struct Sound {
  std::string name;
  std::vector<std::uint8_t> wav;
};

// 8-bit mono 11025 Hz; `f(t)` gives the sample in -1 to 1 at t seconds.
Sound make_sound(const std::string& name, double seconds, const std::function<double(double)>& f) {
  // Builds a whole WAVE file in memory: a 44-byte header, then one unsigned byte per sample, where
  // 128 is silence. For 0.5 seconds n is 5512 and the RIFF size is 36 + 5512 = 5548, the file
  // without its first 8 bytes.
  const int rate = 11025;
  int n = static_cast<int>(seconds * rate);
  std::vector<std::uint8_t> w;
  auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) w.push_back(static_cast<std::uint8_t>(v >> (8 * i))); };
  auto u16 = [&](std::uint16_t v) { for (int i = 0; i < 2; ++i) w.push_back(static_cast<std::uint8_t>(v >> (8 * i))); };
  auto tag = [&](const char* t) { w.insert(w.end(), t, t + 4); };
  tag("RIFF"); u32(36 + n); tag("WAVE");
  tag("fmt "); u32(16); u16(1); u16(1); u32(rate); u32(rate); u16(1); u16(8);
  tag("data"); u32(n);
  // A fixed start value keeps the noise the same in each build.
  std::uint32_t noise = 12345;
  for (int i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / rate;
    // Fades in over 20 ms and out over 50 ms, so the sound doesn't click at its ends.
    double env = std::min(1.0, std::min(t / 0.02, (seconds - t) / 0.05));
    noise = noise * 1103515245u + 12345u;
    double v = f(t);
    if (v > 2) v = ((noise >> 16) & 0xFF) / 127.5 - 1.0;  // values above 2 ask for noise
    // After clamping, a full swing of 90 keeps the samples between 38 and 218, within a byte.
    w.push_back(static_cast<std::uint8_t>(128 + std::lround(std::max(-1.0, std::min(1.0, v)) * env * 90)));
  }
  return {name, w};
}

std::vector<Sound> sounds() {
  const double pi2 = 6.283185307;
  auto sq = [](double x) { return std::sin(x) >= 0 ? 1.0 : -1.0; };
  // When the frequency changes with t, the pitch heard is the slope of frequency times t: (300 +
  // 600t)t has the slope 300 + 1200t, so flyby2 climbs from 300 to 1380 Hz over its 0.9 seconds.
  // The fmod tests cut a tone into blips, 50 ms in every 200 for satelite.
  return {
      make_sound("space.wav", 0.8, [&](double t) { return std::sin(pi2 * (200 + 300 * std::sin(t * 6)) * t); }),
      make_sound("zelkor2.wav", 0.6, [&](double t) { return sq(pi2 * (t < 0.3 ? 440 : 660) * t) * 0.6; }),
      make_sound("shotstar.wav", 0.5, [&](double t) { return std::sin(pi2 * (1800 - 2400 * t) * t); }),
      make_sound("comet.wav", 0.7, [&](double t) { return t < 0.7 ? 3.0 * (1 - t) : 0; }),
      make_sound("mother.wav", 1.0, [&](double t) { return std::sin(pi2 * 70 * t) * 0.7 + std::sin(pi2 * 105 * t) * 0.3; }),
      make_sound("satelite.wav", 0.6, [&](double t) { return std::fmod(t, 0.2) < 0.05 ? std::sin(pi2 * 1200 * t) : 0; }),
      make_sound("fonetone.wav", 0.6, [&](double t) { return std::sin(pi2 * 350 * t) * 0.5 + std::sin(pi2 * 440 * t) * 0.5; }),
      make_sound("flyby2.wav", 0.9, [&](double t) { return std::sin(pi2 * (300 + 600 * t) * t) * (0.3 + t); }),
      make_sound("radar.wav", 0.6, [&](double t) { return std::fmod(t, 0.3) < 0.08 ? sq(pi2 * 900 * t) * 0.5 : 0; }),
      make_sound("end.wav", 0.5, [&](double t) { return std::sin(pi2 * (880 - 600 * t) * t); }),
  };
}

// ---- Output -------------------------------------------------------------------------------

std::vector<std::uint8_t> bmp_of(const Sheet& s) {
  // BMP rows fill whole groups of 4 bytes: 863 pixels take 864.
  int stride = (s.w + 3) / 4 * 4;
  std::vector<std::uint8_t> b;
  auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i))); };
  auto u16 = [&](std::uint16_t v) { for (int i = 0; i < 2; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i))); };
  // The pixels start after the 14-byte file header, the 40-byte info header and 256 colours of 4
  // bytes, at 1078.
  std::uint32_t bits_at = 14 + 40 + 256 * 4;
  b.push_back('B'); b.push_back('M');
  u32(bits_at + stride * s.h); u32(0); u32(bits_at);
  u32(40); u32(s.w); u32(s.h); u16(1); u16(8); u32(0); u32(stride * s.h); u32(2835); u32(2835); u32(Kinds); u32(0);
  for (int i = 0; i < 256; ++i) {
    std::uint32_t c = i < Kinds ? kPalette[i] : 0;
    // BMP colours are stored as blue, green, red, 0, so the low byte goes first.
    b.push_back(c & 0xFF); b.push_back((c >> 8) & 0xFF); b.push_back((c >> 16) & 0xFF); b.push_back(0);
  }
  // A positive height in the header means that the bottom row comes first.
  for (int y = s.h - 1; y >= 0; --y)
    for (int x = 0; x < stride; ++x) b.push_back(x < s.w ? s.px[static_cast<size_t>(y) * s.w + x] : 0);
  return b;
}

// Runs of (count 1-255, ink), row after row from the top.
std::vector<std::uint8_t> runs_of(const Sheet& s) {
  // A run may cross the end of a row, so a reader needs the sheet's width to place the pixels. The
  // count has to fit a byte: 600 equal pixels become 255, 255 and 90. k starts at 1, so the loop
  // always moves on.
  std::vector<std::uint8_t> r;
  size_t i = 0, n = s.px.size();
  while (i < n) {
    std::uint8_t v = s.px[i];
    size_t k = 1;
    while (i + k < n && k < 255 && s.px[i + k] == v) ++k;
    r.push_back(static_cast<std::uint8_t>(k));
    r.push_back(v);
    i += k;
  }
  return r;
}

void write_bytes(std::ofstream& o, const std::vector<std::uint8_t>& v) {
  for (size_t i = 0; i < v.size(); ++i) o << static_cast<int>(v[i]) << (i % 32 == 31 ? ",\n" : ",");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_art <out.cpp> [<folder>]\n");
    return 2;
  }
  std::vector<Sheet> sheets;
  // back() is used at once, since a later emplace_back may move the sheets and leave an older
  // reference dangling.
  sheets.emplace_back("pclGalaxy", 1360, 170, 1, 8, Black);
  galaxy(sheets.back());
  sheets.emplace_back("pclMoon", 863, 186, 1, 5, Black);
  moon(sheets.back());
  sheets.emplace_back("pclShuttle", 164, 197, 1, 2, Black);
  shuttle(sheets.back());
  sheets.emplace_back("pclSpaceWalk", 158, 198, 1, 1, Black);
  walker(sheets.back());
  flights(sheets);
  divers(sheets);
  std::vector<Sound> snd = sounds();

  // Written under another name and renamed after closing, so an interrupted run leaves no
  // half-written file under the final name. A failed rename ends with 1.
  std::string tmp = std::string(argv[1]) + ".tmp";
  std::ofstream o(tmp, std::ios::binary);
  o << "// Made at build time by make_art: the sprite sheets and sounds of the sprite savers.\n"
       "#include \"art.h\"\n\nnamespace sprite::art {\nnamespace {\n\n";
  o << "const std::uint32_t kInks[] = {";
  for (std::uint32_t c : kPalette) o << c << "u,";
  o << "};\n\n";
  // The array number is the index in sheets; the table below uses the same index to join each size
  // with its runs.
  for (size_t i = 0; i < sheets.size(); ++i) {
    o << "const std::uint8_t kRuns" << i << "[] = {\n";
    write_bytes(o, runs_of(sheets[i]));
    o << "};\n";
  }
  for (size_t i = 0; i < snd.size(); ++i) {
    o << "const std::uint8_t kWav" << i << "[] = {\n";
    write_bytes(o, snd[i].wav);
    o << "};\n";
  }
  o << "\n}  // namespace\n\nconst std::vector<SheetData>& Sheets() {\n  static const std::vector<SheetData> v = {\n";
  for (size_t i = 0; i < sheets.size(); ++i)
    o << "      {\"" << sheets[i].name << "\", " << sheets[i].w << ", " << sheets[i].h << ", " << sheets[i].rows << ", "
      << sheets[i].cols << ", kRuns" << i << ", sizeof kRuns" << i << "},\n";
  o << "  };\n  return v;\n}\n\nconst std::vector<SoundData>& Sounds() {\n  static const std::vector<SoundData> v = {\n";
  for (size_t i = 0; i < snd.size(); ++i)
    o << "      {\"" << snd[i].name << "\", kWav" << i << ", sizeof kWav" << i << "},\n";
  o << "  };\n  return v;\n}\n\nconst std::uint32_t* Inks() { return kInks; }\nint InkCount() { return "
    << static_cast<int>(Kinds) << "; }\n\n}  // namespace sprite::art\n";
  o.close();
  if (std::rename(tmp.c_str(), argv[1]) != 0) return 1;
  if (argc > 2) {
    // The folder must exist already, since ofstream makes none. Sheet names get .bmp added, while
    // sound names already carry .wav.
    for (const Sheet& s : sheets) {
      auto b = bmp_of(s);
      std::ofstream f(std::string(argv[2]) + "/" + s.name + ".bmp", std::ios::binary);
      f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    for (const Sound& s : snd) {
      std::ofstream f(std::string(argv[2]) + "/" + s.name, std::ios::binary);
      f.write(reinterpret_cast<const char*>(s.wav.data()), static_cast<std::streamsize>(s.wav.size()));
    }
  }
  return 0;
}
