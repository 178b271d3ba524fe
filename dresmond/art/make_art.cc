// Draws dresmond.scr's pictures at build time and writes them as a C++ source: the
// two banner strips, the twelve 105 × 105 pictures of the picture view, and the
// settings dialog's title and link pictures. Plain C++ with no outside library; its
// file name ends in .cc so that it stays out of the program it feeds.
//   make_art <output.cpp>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Image {
  int w, h;
  std::vector<std::uint32_t> px;  // 0x00RRGGBB, rows top-down
  Image(int w_, int h_, std::uint32_t fill = 0) : w(w_), h(h_), px(static_cast<std::size_t>(w_) * h_, fill) {}
  void set(int x, int y, std::uint32_t c) {
    if (x >= 0 && y >= 0 && x < w && y < h) px[static_cast<std::size_t>(y) * w + x] = c;
  }
  void rect(int x0, int y0, int x1, int y1, std::uint32_t c) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) set(x, y, c);
  }
};

std::uint32_t rgb(double r, double g, double b) {
  auto c = [](double v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0, 1.0) * 255 + 0.5); };
  return c(r) << 16 | c(g) << 8 | c(b);
}

// Hue 0..1 at full saturation, scaled by `v`.
std::uint32_t hue(double h, double v) {
  h = (h - std::floor(h)) * 6;
  double f = h - std::floor(h);
  double q = 1 - f;
  switch (static_cast<int>(h)) {
    case 0: return rgb(v, v * f, 0);
    case 1: return rgb(v * q, v, 0);
    case 2: return rgb(0, v, v * f);
    case 3: return rgb(0, v * q, v);
    case 4: return rgb(v * f, 0, v);
    default: return rgb(v, 0, v * q);
  }
}

// A 5 × 7 capital font for the few letters the pictures spell; rows top-down, bit 4
// the leftmost column.
const std::uint8_t* glyph(char ch) {
  static const std::uint8_t D[] = {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E};
  static const std::uint8_t R[] = {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11};
  static const std::uint8_t E[] = {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F};
  static const std::uint8_t S[] = {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E};
  static const std::uint8_t M[] = {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11};
  static const std::uint8_t O[] = {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E};
  static const std::uint8_t N[] = {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11};
  static const std::uint8_t W[] = {0x11, 0x11, 0x11, 0x15, 0x15, 0x1B, 0x11};
  static const std::uint8_t STAR[] = {0x04, 0x15, 0x0E, 0x1F, 0x0E, 0x15, 0x04};
  static const std::uint8_t DOT[] = {0, 0, 0, 0, 0, 0x0C, 0x0C};
  static const std::uint8_t SPACE[] = {0, 0, 0, 0, 0, 0, 0};
  switch (ch) {
    case 'D': return D;
    case 'R': return R;
    case 'E': return E;
    case 'S': return S;
    case 'M': return M;
    case 'O': return O;
    case 'N': return N;
    case 'W': return W;
    case '*': return STAR;
    case '.': return DOT;
    default: return SPACE;
  }
}

// Text in blocks of `scale` pixels, each letter 6 blocks wide; colour by column.
template <class Colour>
void text(Image& im, int x, int y, const std::string& s, int scale, Colour colour) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const std::uint8_t* g = glyph(s[i]);
    for (int row = 0; row < 7; ++row)
      for (int col = 0; col < 5; ++col)
        if (g[row] & (0x10 >> col)) {
          int px = x + (static_cast<int>(i) * 6 + col) * scale, py = y + row * scale;
          im.rect(px, py, px + scale, py + scale, colour(px, py));
        }
  }
}

// Letters stacked top to bottom.
template <class Colour>
void column_text(Image& im, int x, int y, const std::string& s, int scale, Colour colour) {
  for (std::size_t i = 0; i < s.size(); ++i) text(im, x, y + static_cast<int>(i) * 9 * scale, std::string(1, s[i]), scale, colour);
}

Image horizontal_banner() {
  Image im(528, 56);
  for (int y = 0; y < im.h; ++y)
    for (int x = 0; x < im.w; ++x) im.set(x, y, rgb(0.08, 0.0, 0.12 + 0.1 * std::sin(y * 0.11)));
  im.rect(0, 0, im.w, 2, 0xC8A040);
  im.rect(0, im.h - 2, im.w, im.h, 0xC8A040);
  text(im, 12, 7, "DRESMOND * ", 6, [&](int x, int) { return hue(x / 528.0 * 0.15 + 0.08, 1.0); });
  return im;
}

Image vertical_banner() {
  Image im(56, 640);
  for (int y = 0; y < im.h; ++y)
    for (int x = 0; x < im.w; ++x) im.set(x, y, rgb(0.0, 0.05 + 0.08 * std::sin(x * 0.15), 0.12));
  im.rect(0, 0, 2, im.h, 0x40A0C8);
  im.rect(im.w - 2, 0, im.w, im.h, 0x40A0C8);
  column_text(im, 13, 10, "DRESMOND*", 6, [&](int, int y) { return hue(0.5 + y / 640.0 * 0.2, 1.0); });
  return im;
}

// Picture `i` of the twelve: a coloured ground with a figure of its own and a
// musical note, each in its own hue.
Image picture(int i) {
  Image im(105, 105);
  double h = i / 12.0;
  const double c = 52;
  for (int y = 0; y < 105; ++y)
    for (int x = 0; x < 105; ++x) {
      double dx = x - c, dy = y - c, r = std::sqrt(dx * dx + dy * dy), a = std::atan2(dy, dx);
      double v = 0.25 + 0.35 * y / 105.0;
      bool fig = false;
      switch (i % 6) {
        case 0: fig = std::fmod(r, 14) < 6; break;                               // rings
        case 1: fig = std::fmod(x + y, 18) < 8; break;                            // stripes
        case 2: fig = std::abs(dx) + std::abs(dy) < 40 && std::abs(dx) + std::abs(dy) > 26; break;  // diamond
        case 3: fig = r < 44 && std::fmod(a + 3.2, 0.785) < 0.39; break;          // rays
        case 4: fig = (x / 15 + y / 15) % 2 == 0; break;                          // chequer
        default: fig = r < 40 + 6 * std::sin(a * 5); break;                       // flower
      }
      im.set(x, y, fig ? hue(h + (i >= 6 ? 0.5 : 0.0), 0.95) : hue(h + 0.33, v));
    }
  // A note: head and stem, in white with a black edge.
  for (int y = 0; y < 105; ++y)
    for (int x = 0; x < 105; ++x) {
      double ex = (x - 44) / 9.0, ey = (y - 70) / 6.5;
      double e = ex * ex + ey * ey;
      bool stem = x >= 51 && x < 55 && y >= 28 && y < 70;
      bool flag = x >= 55 && x < 66 && y >= 28 + (x - 55) / 2 && y < 34 + (x - 55) / 2;
      if (e < 1 || stem || flag) im.set(x, y, 0xFFFFFF);
      else if (e < 1.5) im.set(x, y, 0);
    }
  im.rect(0, 0, 105, 1, 0xFFFFFF);
  im.rect(0, 104, 105, 105, 0x404040);
  im.rect(0, 0, 1, 105, 0xFFFFFF);
  im.rect(104, 0, 105, 105, 0x404040);
  return im;
}

Image title() {
  Image im(300, 56);
  for (int y = 0; y < im.h; ++y)
    for (int x = 0; x < im.w; ++x) im.set(x, y, rgb(0.05, 0.0, 0.15 + 0.3 * x / 300.0));
  text(im, 10, 7, "DRESMOND", 6, [](int x, int) { return hue(0.1 + x / 3000.0, 1.0); });
  return im;
}

Image link() {
  Image im(120, 40, 0x202080);
  im.rect(0, 0, 120, 2, 0xA0A0FF);
  im.rect(0, 38, 120, 40, 0x000040);
  text(im, 12, 6, "WWW.", 4, [](int, int) { return 0xFFFF80u; });
  return im;
}

void emit(std::ofstream& out, const std::string& name, const Image& im) {
  out << "static const std::uint32_t " << name << "_px[] = {";
  for (std::size_t i = 0; i < im.px.size(); ++i) {
    if (i % 12 == 0) out << "\n";
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%06X,", im.px[i]);
    out << buf;
  }
  out << "};\nconst ArtPicture " << name << "{" << im.w << ", " << im.h << ", " << name << "_px};\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_art <output.cpp>\n");
    return 2;
  }
  std::string tmp = std::string(argv[1]) + ".tmp";
  {
    std::ofstream out(tmp);
    out << "// Drawn at build time by make_art.\n#include \"art.h\"\n\nnamespace dresmond {\n";
    emit(out, "kHorizontalBanner", horizontal_banner());
    emit(out, "kVerticalBanner", vertical_banner());
    for (int i = 0; i < 12; ++i) emit(out, "kPicture" + std::to_string(i), picture(i));
    out << "const ArtPicture* const kPictures[12] = {";
    for (int i = 0; i < 12; ++i) out << "&kPicture" << i << (i < 11 ? ", " : "");
    out << "};\n";
    emit(out, "kTitle", title());
    emit(out, "kLink", link());
    out << "}  // namespace dresmond\n";
    if (!out) return 1;
  }
  return std::rename(tmp.c_str(), argv[1]) == 0 ? 0 : 1;
}
