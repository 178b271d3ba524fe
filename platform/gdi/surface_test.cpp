// The nearest system colour of an RGB colour, against a search of all 256 entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "gdi/gdi_core.h"

namespace {

using plat::gdi::SysPalette;

// The entry a search of all 256 picks: squared distance, the lowest index on ties.
int linear_nearest(const SysPalette& p, int r, int g, int b) {
  int best = 0, bestd = 1 << 30;
  for (int i = 0; i < 256; ++i) {
    const int dr = r - p.e[i].peRed, dg = g - p.e[i].peGreen, db = b - p.e[i].peBlue;
    const int d = dr * dr + dg * dg + db * db;
    if (d < bestd) bestd = d, best = i;
  }
  return best;
}

struct Case {
  std::string name;
  std::vector<PALETTEENTRY> entries;  // 256
};

std::vector<Case> palettes() {
  std::mt19937 rng(2024);
  auto byte = [&] { return static_cast<BYTE>(rng() & 0xFF); };
  std::vector<Case> out;
  Case d{"default", std::vector<PALETTEENTRY>(256)};
  plat::gdi::default_system_entries(d.entries.data());
  out.push_back(d);
  Case r{"random with duplicates", {}};
  for (int i = 0; i < 256; ++i)
    r.entries.push_back(i % 7 == 6 ? r.entries[static_cast<std::size_t>(rng() % i)]
                                   : PALETTEENTRY{byte(), byte(), byte(), 0});
  out.push_back(r);
  // Few colours, each many times over: ties everywhere go to the first copy.
  Case f{"four colours repeated", {}};
  const PALETTEENTRY four[4] = {{0, 0, 0, 0}, {255, 255, 255, 0}, {128, 64, 200, 0}, {131, 67, 203, 0}};
  for (int i = 0; i < 256; ++i) f.entries.push_back(four[(i * 5 + i / 3) % 4]);
  out.push_back(f);
  // Entries an odd distance apart, so their halfway planes carry exact ties and run
  // through the middle of cells.
  Case t{"tie planes", {}};
  for (int i = 0; i < 256; ++i) {
    const BYTE v = static_cast<BYTE>(3 + 6 * (i % 42));
    t.entries.push_back(i % 3 == 0 ? PALETTEENTRY{v, 100, 37, 0}
                                   : i % 3 == 1 ? PALETTEENTRY{200, v, 45, 0} : PALETTEENTRY{9, 61, v, 0});
  }
  out.push_back(t);
  Case g{"grey ramp", {}};
  for (int i = 0; i < 256; ++i) g.entries.push_back(PALETTEENTRY{BYTE(i / 2 * 2), BYTE(i / 2 * 2), BYTE(i / 2 * 2), 0});
  out.push_back(g);
  return out;
}

TEST(NearestSystemColour, IsTheLinearSearchForEveryColourTried) {
  std::mt19937 rng(99);
  // Serials of their own: the thread's table is rebuilt for each palette.
  std::uint64_t serial = std::uint64_t{1} << 40;
  for (const Case& c : palettes()) {
    SysPalette p;
    std::copy(c.entries.begin(), c.entries.end(), p.e);
    p.serial = ++serial;
    int wrong = 0;  // reported up to a few
    auto expect = [&](int r, int g, int b) {
      const int got = plat::gdi::nearest_system_search(p, RGB(r, g, b)), want = linear_nearest(p, r, g, b);
      if (got != want && ++wrong <= 3)
        ADD_FAILURE() << c.name << ": colour " << r << "," << g << "," << b << " gave " << got << ", not " << want;
    };
    for (int k = 0; k < 15000; ++k) expect(rng() & 0xFF, rng() & 0xFF, rng() & 0xFF);
    // Whole 8 x 8 x 8 cells, corners included: the corners of the cube, random ones
    // and those holding entries, where several entries compete. Asked twice, so that
    // cells asked often are read from their table of answers too.
    std::vector<int> cells = {0, 32767};
    for (int k = 0; k < 4; ++k) cells.push_back(static_cast<int>(rng() & 32767));
    for (int i : {5, 40, 130, 200}) {
      const PALETTEENTRY& e = c.entries[static_cast<std::size_t>(i)];
      cells.push_back(((e.peRed >> 3) << 10) | ((e.peGreen >> 3) << 5) | (e.peBlue >> 3));
    }
    for (int cell : cells) {
      const int r0 = (cell >> 10) * 8, g0 = ((cell >> 5) & 31) * 8, b0 = (cell & 31) * 8;
      for (int pass = 0; pass < 2; ++pass)
        for (int k = 0; k < 512; ++k) expect(r0 + (k >> 6), g0 + ((k >> 3) & 7), b0 + (k & 7));
    }
    // A change of the palette is seen at once.
    p.e[200] = PALETTEENTRY{1, 2, 3, 0};
    p.e[201] = PALETTEENTRY{250, 251, 252, 0};
    p.serial = ++serial;
    for (int k = 0; k < 5000; ++k) expect(rng() & 0xFF, rng() & 0xFF, rng() & 0xFF);
    expect(1, 2, 3);
    expect(250, 251, 252);
  }
}

}  // namespace
