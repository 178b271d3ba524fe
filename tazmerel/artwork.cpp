/*
 * Paints small pictures by plain arithmetic and synthesises a bell sound, handing each result back
 * as a buffer in memory. A picture starts as a filled Canvas; cell() picks the columns to draw in,
 * shapes are painted back to front, and take() moves the pixels out. A cell has to be chosen
 * before the first shape, because the range starts out empty and clips everything. The faces are
 * driven by a table of styles, while the sound is built byte by byte, header first.
 */
#include "artwork.h"

#include <algorithm>
#include <cmath>

namespace {

// A pixel buffer with the few shapes the faces are made of. Shapes are clipped to the
// cell (one face) they are drawn in.
class Canvas {
 public:
  Canvas(int width, int height, std::uint32_t fill) : w_(width), h_(height), px_(size_t(width) * height, fill) {}
  // Later x coordinates count from `left`; y stays that of the whole canvas. The cell must lie
  // within the canvas: shapes test x against the cell, not against w_, so one reaching too far
  // right would spill into the next row.
  void cell(int left, int width) {
    left_ = left;
    right_ = left + width;
  }
  // x1 and y1 are exclusive: rect(4, 4, 156, 226) fills columns 4 to 155 and rows 4 to 225.
  void rect(int x0, int y0, int x1, int y1, std::uint32_t c) {
    for (int y = std::max(y0, 0); y < std::min(y1, h_); ++y)
      for (int x = std::max(x0 + left_, left_); x < std::min(x1 + left_, right_); ++x) put(x, y, c);
  }
  // Pixels whose centre lies inside the ellipse, and for which `keep(dx, dy)` holds
  // (dx, dy relative to the centre).
  template <class Keep>
  void ellipse_if(double cx, double cy, double rx, double ry, std::uint32_t c, Keep keep) {
    // A zero radius would divide by zero in the test below.
    if (rx <= 0 || ry <= 0) return;
    // int() cuts toward zero, so the box is taken one pixel larger on every side and the exact
    // test decides.
    for (int y = int(cy - ry) - 1; y <= int(cy + ry) + 1; ++y)
      for (int x = int(cx - rx) - 1; x <= int(cx + rx) + 1; ++x) {
        double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
        if ((dx * dx) / (rx * rx) + (dy * dy) / (ry * ry) <= 1.0 && keep(dx, dy)) put_cell(x, y, c);
      }
  }
  void ellipse(double cx, double cy, double rx, double ry, std::uint32_t c) {
    ellipse_if(cx, cy, rx, ry, c, [](double, double) { return true; });
  }
  // An elliptic band of `thick` pixels; `lower` keeps its lower half, `upper` its upper.
  void arc(double cx, double cy, double rx, double ry, double thick, std::uint32_t c, bool lower, bool upper) {
    // The band is the outer ellipse less an inner one whose radii are `thick` smaller: 22 x 14
    // with thick 4 leaves out 18 x 10. If an inner radius is not positive there is no hole and the
    // shape is filled.
    ellipse_if(cx, cy, rx, ry, c, [&](double dx, double dy) {
      double irx = rx - thick, iry = ry - thick;
      bool inner = irx > 0 && iry > 0 && (dx * dx) / (irx * irx) + (dy * dy) / (iry * iry) <= 1.0;
      return !inner && ((lower && dy >= 0) || (upper && dy <= 0));
    });
  }
  void triangle(double ax, double ay, double bx, double by, double qx, double qy, std::uint32_t c) {
    // The sign of this cross product tells on which side of the edge the point lies.
    auto side = [](double x0, double y0, double x1, double y1, double x, double y) {
      return (x1 - x0) * (y - y0) - (y1 - y0) * (x - x0);
    };
    int y0 = int(std::min({ay, by, qy})), y1 = int(std::max({ay, by, qy})) + 1;
    int x0 = int(std::min({ax, bx, qx})), x1 = int(std::max({ax, bx, qx})) + 1;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        double px = x + 0.5, py = y + 0.5;
        double s1 = side(ax, ay, bx, by, px, py), s2 = side(bx, by, qx, qy, px, py), s3 = side(qx, qy, ax, ay, px, py);
        // Both signs are accepted, so the corners may come in either order; zero counts the edge
        // itself as inside.
        if ((s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0)) put_cell(x, y, c);
      }
  }
  // The size fields stay as they were while the pixels are gone, so nothing may be drawn
  // afterwards.
  std::vector<std::uint32_t> take() { return std::move(px_); }

 private:
  void put(int x, int y, std::uint32_t c) { px_[size_t(y) * w_ + x] = c; }
  void put_cell(int x, int y, std::uint32_t c) {
    x += left_;
    if (x >= left_ && x < right_ && y >= 0 && y < h_) put(x, y, c);
  }
  int w_, h_;
  std::vector<std::uint32_t> px_;
  int left_ = 0, right_ = 0;
};

enum Hair { Bald, Cap, Spikes, Long, Bun, Hat, Curls, Mohawk };
enum Mouth { Smile, Open, Flat, Frown, Grin };

// Colours are 0xRRGGBB. `hair` also colours the brows, except for Bald, and the shoulders; the
// value 0xD8D8D8 is tested for by draw_face, which then takes the backdrop for the shoulders and a
// darker grey for the moustache.
struct Style {
  std::uint32_t backdrop, skin, hair, iris, lips;
  Hair hair_kind;
  Mouth mouth;
  bool glasses, moustache, blush;
};

// Eight faces, each on its own backdrop colour.
const Style kStyles[kFaceCount] = {
    {0xC83232, 0xF5D0A9, 0x3B2412, 0x2060C0, 0xA02020, Cap, Smile, false, false, true},
    {0xE8902A, 0xE0B088, 0x101010, 0x3A7A2A, 0x802018, Spikes, Grin, false, false, false},
    {0xE6D23A, 0xC68A5A, 0x6A3A1A, 0x402010, 0x7A2A2A, Long, Open, false, false, true},
    {0x3AA048, 0xF2C8B0, 0xD8D8D8, 0x305090, 0x903030, Bald, Flat, true, true, false},
    {0x2AA0A0, 0x8A5A3A, 0x1A1008, 0x201008, 0x5A1A1A, Curls, Smile, false, false, false},
    {0x3050C8, 0xF8DCC0, 0xE0B040, 0x2080A0, 0xC04050, Bun, Open, false, false, true},
    {0x8040B0, 0xD8A878, 0x202020, 0x604020, 0x802828, Hat, Frown, true, false, false},
    {0xE070B0, 0xB07850, 0x20C060, 0x104020, 0x601818, Mohawk, Grin, false, true, false},
};

// Three fifths of each channel, rounded down, with the top byte dropped: 0xC83232 becomes
// 0x781E1E.
std::uint32_t darker(std::uint32_t c) {
  auto ch = [&](int s) { return ((c >> s) & 0xFF) * 3 / 5; };
  return ch(16) << 16 | ch(8) << 8 | ch(0);
}

// Later shapes cover earlier ones, so the order matters: long hair and the bun come before the
// head, the fringe and features after it.
void draw_face(Canvas& cv, const Style& s) {
  const double cx = kFaceWidth / 2.0, cy = 125;
  const std::uint32_t ink = 0x181010, white = 0xFFFFFF;
  cv.rect(0, 0, kFaceWidth, kFaceHeight, darker(s.backdrop));
  cv.rect(4, 4, kFaceWidth - 4, kFaceHeight - 4, s.backdrop);
  // Shoulders and neck.
  cv.ellipse(cx, 238, 70, 40, darker(s.hair == 0xD8D8D8 ? s.backdrop : s.hair));
  cv.rect(int(cx) - 14, 170, int(cx) + 14, 205, darker(s.skin));
  // Hair behind the head.
  if (s.hair_kind == Long) cv.rect(int(cx) - 58, 70, int(cx) + 58, 190, s.hair);
  if (s.hair_kind == Bun) cv.ellipse(cx, 42, 24, 20, s.hair);
  // Ears and head.
  cv.ellipse(cx - 50, cy + 4, 10, 16, s.skin);
  cv.ellipse(cx + 50, cy + 4, 10, 16, s.skin);
  cv.ellipse(cx, cy, 50, 64, s.skin);
  // Hair on top.
  switch (s.hair_kind) {
    case Cap:
    case Long:
    case Bun:
      // An ellipse slightly wider than the head, cut off 28 pixels above its centre, so hair ends
      // at y = 87 and leaves the face free.
      cv.ellipse_if(cx, cy - 10, 53, 60, s.hair, [](double, double dy) { return dy < -28; });
      break;
    case Spikes:
      for (int i = 0; i < 7; ++i) {
        // Bases are 20 wide but only 16 apart, so neighbouring spikes overlap without gaps.
        double x = cx - 48 + i * 16;
        cv.triangle(x - 10, 88, x + 10, 88, x + (i % 2 ? 4 : -4), 48, s.hair);
      }
      cv.ellipse_if(cx, cy - 10, 51, 58, s.hair, [](double, double dy) { return dy < -38; });
      break;
    case Curls:
      for (int i = 0; i < 6; ++i) cv.ellipse(cx - 45 + i * 18, 72 + (i % 2) * 6, 13, 13, s.hair);
      break;
    case Hat:
      cv.rect(int(cx) - 66, 76, int(cx) + 66, 86, s.hair);
      cv.rect(int(cx) - 40, 30, int(cx) + 40, 78, s.hair);
      cv.rect(int(cx) - 40, 64, int(cx) + 40, 72, 0xC03030);
      break;
    case Mohawk:
      cv.rect(int(cx) - 9, 40, int(cx) + 9, 80, s.hair);
      break;
    case Bald:
      // Keeping just the parts over 44 pixels from the middle leaves a tuft at each side and a
      // bare crown.
      cv.ellipse_if(cx, cy, 52, 44, s.hair, [](double dx, double dy) { return std::abs(dx) > 44 && dy < 8; });
      break;
  }
  // Eyes and brows.
  for (int side : {-1, 1}) {
    double ex = cx + side * 20, ey = cy - 10;
    cv.ellipse(ex, ey, 11, 8, white);
    cv.ellipse(ex, ey, 5, 5, s.iris);
    cv.ellipse(ex, ey, 2, 2, ink);
    cv.rect(int(ex) - 11, int(ey) - 16, int(ex) + 11, int(ey) - 12, s.hair_kind == Bald ? darker(s.skin) : s.hair);
    if (s.glasses) cv.arc(ex, ey, 16, 13, 3, ink, true, true);
    if (s.blush) cv.ellipse(ex + side * 8, cy + 18, 9, 5, 0xF08080);
  }
  // The rims end at x = 76 and begin again at 84, so a bridge from 74 to 86 touches both.
  if (s.glasses) cv.rect(int(cx) - 6, int(cy) - 12, int(cx) + 6, int(cy) - 9, ink);
  // Nose.
  cv.triangle(cx, cy - 4, cx - 8, cy + 16, cx + 8, cy + 16, darker(s.skin));
  if (s.moustache) {
    cv.ellipse(cx - 12, cy + 24, 14, 5, s.hair == 0xD8D8D8 ? 0x909090 : s.hair);
    cv.ellipse(cx + 12, cy + 24, 14, 5, s.hair == 0xD8D8D8 ? 0x909090 : s.hair);
  }
  // Mouth.
  const double my = cy + 36;
  switch (s.mouth) {
    // The lower half of a band curves up at the ends; Frown uses the upper half for the opposite.
    case Smile: cv.arc(cx, my - 12, 22, 14, 4, s.lips, true, false); break;
    case Open:
      cv.ellipse(cx, my, 11, 13, s.lips);
      cv.ellipse(cx, my + 2, 7, 8, 0x400808);
      break;
    case Flat: cv.rect(int(cx) - 16, int(my) - 2, int(cx) + 16, int(my) + 2, s.lips); break;
    case Frown: cv.arc(cx, my + 10, 20, 12, 4, s.lips, false, true); break;
    case Grin:
      cv.ellipse_if(cx, my - 6, 26, 20, s.lips, [](double, double dy) { return dy >= 0; });
      cv.ellipse_if(cx, my - 4, 20, 12, white, [](double, double dy) { return dy >= 0; });
      break;
  }
}

void put16(std::vector<std::uint8_t>& b, unsigned v) {
  b.push_back(std::uint8_t(v));
  b.push_back(std::uint8_t(v >> 8));
}
void put32(std::vector<std::uint8_t>& b, unsigned v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}
// Writes exactly four bytes and no terminator, so `t` needs four characters; hence the space in
// "fmt ".
void tag(std::vector<std::uint8_t>& b, const char* t) {
  for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(t[i]));
}

}  // namespace

// Rows run across all faces: pixel (x, y) of face i is at y * 1280 + i * 160 + x.
std::vector<std::uint32_t> DrawFaces() {
  Canvas cv(kFaceWidth * kFaceCount, kFaceHeight, 0);
  for (int i = 0; i < kFaceCount; ++i) {
    cv.cell(i * kFaceWidth, kFaceWidth);
    draw_face(cv, kStyles[i]);
  }
  return cv.take();
}

std::vector<std::uint32_t> DrawTransitionStrip() {
  Canvas cv(kFaceWidth * kTransitionFrames, kFaceHeight, 0);
  const int last = kTransitionFrames - 1;
  // The last frame is skipped and keeps the black fill.
  for (int f = 0; f < last; ++f) {
    cv.cell(f * kFaceWidth, kFaceWidth);
    // Scale falls from 1.35 in frame 0 to 0.225 in frame 5. At 1.35 the oval reaches past all four
    // sides and loses just the corners.
    double k = 1.35 * (last - f) / last;
    cv.ellipse(kFaceWidth / 2.0, kFaceHeight / 2.0, kFaceWidth / 2.0 * k, kFaceHeight / 2.0 * k, 0xFFFFFF);
  }
  return cv.take();
}

std::vector<std::uint8_t> MakeChime() {
  const int rate = 22050;
  const int frames = rate * 7 / 10;  // 0.7 s
  struct Note {
    double start, freq;
  } notes[] = {{0.0, 1318.5}, {0.22, 1046.5}};
  std::vector<std::uint8_t> b;
  b.reserve(44 + size_t(frames) * 2);
  tag(b, "RIFF");
  // Counts the bytes after this field: 36 of header plus 15435 * 2 of samples, 30906.
  put32(b, unsigned(36 + frames * 2));
  tag(b, "WAVE");
  tag(b, "fmt ");
  put32(b, 16);
  put16(b, 1);  // PCM
  put16(b, 1);  // mono
  put32(b, rate);
  put32(b, rate * 2);
  put16(b, 2);
  put16(b, 16);
  tag(b, "data");
  put32(b, unsigned(frames * 2));
  const double pi = 3.14159265358979323846;
  for (int i = 0; i < frames; ++i) {
    double t = double(i) / rate, v = 0;
    for (const Note& n : notes) {
      double u = t - n.start;
      if (u < 0) continue;
      // A 5 ms rise keeps each note from starting with a click.
      double attack = std::min(1.0, u / 0.005);
      // A bell: the fundamental and two quicker-fading overtones.
      v += attack * (std::sin(2 * pi * n.freq * u) * std::exp(-u * 6) +
                     0.4 * std::sin(2 * pi * n.freq * 2.0 * u) * std::exp(-u * 9) +
                     0.2 * std::sin(2 * pi * n.freq * 3.01 * u) * std::exp(-u * 12));
    }
    // The last 30 ms fade out, so the cut at the end is not heard.
    double fade = std::min(1.0, double(frames - i) / (rate * 0.03));
    // A note peaks below 1 + 0.4 + 0.2 = 1.6, so both together stay under 3.2 * 0.3 = 0.96 of full
    // scale.
    int s = int(std::lround(v * fade * 0.3 * 32767));
    put16(b, unsigned(std::clamp(s, -32767, 32767)) & 0xFFFF);
  }
  return b;
}

// Colours here carry 0xFF in the top byte, unlike those of the faces; pixels outside the head stay
// 0, alpha included.
plat::res::Image DrawFaceIcon(bool blink) {
  Canvas cv(32, 32, 0);
  cv.cell(0, 32);
  cv.ellipse(16, 16, 14, 15, 0xFF181010);
  cv.ellipse(16, 16, 13, 14, 0xFFF5D0A9);
  cv.ellipse_if(16, 14, 14, 14, 0xFF3B2412, [](double, double dy) { return dy < -7; });
  for (int side : {-1, 1}) {
    if (blink) {
      cv.rect(16 + side * 5 - 3, 13, 16 + side * 5 + 3, 15, 0xFF181010);
    } else {
      cv.ellipse(16 + side * 5, 14, 3, 3, 0xFFFFFFFF);
      cv.ellipse(16 + side * 5, 14, 1.5, 1.5, 0xFF2060C0);
    }
  }
  cv.arc(16, 18, 7, 5, 1.6, 0xFFA02020, true, false);
  plat::res::Image img;
  img.width = img.height = 32;
  img.argb = cv.take();
  return img;
}
