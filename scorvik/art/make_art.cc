// Draws the pictures of scorvik.scr (a small computer and three flame strips) and
// writes them as 24-bit .bmp files' bytes in a C++ source the program compiles in. With
// a second argument it also writes each picture as a .bmp into that folder.
//
//   make_scorvik_art <out.cpp> [<folder>]
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Canvas {
  int w, h;
  std::vector<std::uint32_t> px;  // 0x00RRGGBB, top-down
  Canvas(int W, int H) : w(W), h(H), px(static_cast<size_t>(W) * H, 0) {}
  void dot(int x, int y, std::uint32_t c) {
    if (x >= 0 && y >= 0 && x < w && y < h) px[static_cast<size_t>(y) * w + x] = c;
  }
  void rect(int l, int t, int r, int b, std::uint32_t c) {
    for (int y = t; y < b; ++y)
      for (int x = l; x < r; ++x) dot(x, y, c);
  }
};

// The run-time library's generator, so the flames come out the same on every build.
struct Lcg {
  std::uint32_t s;
  int next() {
    s = s * 214013u + 2531011u;
    return static_cast<int>((s >> 16) & 0x7FFF);
  }
};

// A beige computer: monitor with a blue screen, a stand and a keyboard.
Canvas computer() {
  Canvas c(34, 35);
  const std::uint32_t beige = 0xD8CCA8, dark = 0x807860, screen = 0x2040C0, glow = 0x60A0FF;
  c.rect(3, 1, 31, 22, beige);
  c.rect(3, 21, 31, 22, dark);
  c.rect(30, 1, 31, 22, dark);
  c.rect(6, 4, 28, 18, screen);
  for (int y = 6; y < 16; y += 3) c.rect(8, y, 8 + (y * 7) % 16 + 4, y + 1, glow);
  c.rect(13, 22, 21, 25, dark);
  c.rect(9, 25, 25, 27, beige);
  c.rect(1, 28, 33, 34, beige);
  c.rect(1, 33, 33, 34, dark);
  for (int x = 3; x < 31; x += 3)
    for (int y = 29; y < 33; y += 2) c.dot(x, y, dark);
  return c;
}

// A strip of flame tongues: heights vary along the strip, colours run from white-yellow
// at the base to dark red at the tips.
Canvas flames(int w, int h, std::uint32_t seed) {
  Canvas c(w, h);
  Lcg rnd{seed};
  std::vector<double> top(static_cast<size_t>(w));
  double phase = rnd.next() / 32768.0 * 6.28;
  for (int x = 0; x < w; ++x) {
    double wave = 0.5 + 0.25 * std::sin(x * 0.21 + phase) + 0.15 * std::sin(x * 0.047 + phase * 2);
    double jitter = (rnd.next() % 100) / 100.0 * 0.15;
    top[static_cast<size_t>(x)] = h * (1.0 - std::min(1.0, wave + jitter));
  }
  for (int x = 0; x < w; ++x) {
    double t0 = top[static_cast<size_t>(x)];
    for (int y = static_cast<int>(t0); y < h; ++y) {
      double f = (y - t0) / std::max(1.0, h - t0);  // 0 at the tip, 1 at the base
      int r = 255, g, b = 0;
      if (f < 0.25) r = 140 + static_cast<int>(f * 4 * 115), g = static_cast<int>(f * 4 * 40);
      else if (f < 0.6) g = 40 + static_cast<int>((f - 0.25) / 0.35 * 140);
      else g = 180 + static_cast<int>((f - 0.6) / 0.4 * 75), b = static_cast<int>((f - 0.6) / 0.4 * 120);
      c.dot(x, y, static_cast<std::uint32_t>(r << 16 | g << 8 | b));
    }
  }
  return c;
}

std::string bmp(const Canvas& c) {
  const int stride = (c.w * 3 + 3) & ~3;
  const std::uint32_t data = static_cast<std::uint32_t>(stride) * c.h, off = 54;
  std::string out;
  auto u16 = [&](unsigned v) { out += static_cast<char>(v & 0xFF), out += static_cast<char>(v >> 8 & 0xFF); };
  auto u32 = [&](std::uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
  out += "BM";
  u32(off + data), u32(0), u32(off);
  u32(40), u32(static_cast<std::uint32_t>(c.w)), u32(static_cast<std::uint32_t>(c.h)), u16(1), u16(24), u32(0),
      u32(data), u32(3780), u32(3780), u32(0), u32(0);
  for (int y = c.h - 1; y >= 0; --y) {
    for (int x = 0; x < c.w; ++x) {
      std::uint32_t p = c.px[static_cast<size_t>(y) * c.w + x];
      out += static_cast<char>(p & 0xFF), out += static_cast<char>(p >> 8 & 0xFF), out += static_cast<char>(p >> 16);
    }
    out.append(static_cast<size_t>(stride - c.w * 3), '\0');
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_scorvik_art <out.cpp> [<folder>]\n");
    return 2;
  }
  // Sizes in pixels of the twips the form gives each picture (15 twips a pixel).
  struct Item {
    const char* symbol;
    Canvas canvas;
  } items[] = {
      {"kComputerBmp", computer()},
      {"kFlameABmp", flames(568, 41, 11)},
      {"kFlameBBmp", flames(576, 46, 23)},
      {"kFlameCBmp", flames(575, 47, 37)},
  };
  std::ofstream out(argv[1], std::ios::binary);
  out << "// Generated at build time by make_scorvik_art.\n#include <string>\n\nnamespace scorvik {\n";
  for (auto& it : items) {
    std::string b = bmp(it.canvas);
    out << "extern const std::string " << it.symbol << ";\nconst std::string " << it.symbol << "(\n\"";
    int col = 0;
    for (unsigned char ch : b) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", ch);
      out << hex;
      if (++col == 40) out << "\"\n\"", col = 0;
    }
    out << "\", " << b.size() << ");\n";
    if (argc > 2) std::ofstream(std::string(argv[2]) + "/" + it.symbol + ".bmp", std::ios::binary) << b;
  }
  out << "}  // namespace scorvik\n";
  return out ? 0 : 1;
}
