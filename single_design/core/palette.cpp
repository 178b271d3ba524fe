/*
 * Builds a random palette as a chain of colour ramps, or fills it from the system palette when
 * palette mode is off. palette_rules supplies the callbacks for size, mode and filling; its fill
 * callback raises palette_building so that make_palette skips the fade-in waits. In palette mode
 * make_palette writes the entries, records the ramps in layout and keeps the packed colours in
 * colour_list. apply_palette later writes that list into a palette, so it depends on an earlier
 * palette-mode build.
 */
#include "palette.h"

#include <algorithm>
#include <vector>

#include "cmdline.h"
#include "ftcolor.h"
#include "ftapp.h"
#include "shell.h"
#include "variant.h"

namespace {

std::vector<std::uint32_t> colour_list;
PaletteLayout layout;

// Signed parts let a ramp run downward, since the difference of two parts may be negative.
struct Rgb {
  int r = 0, g = 0, b = 0;
  std::uint32_t value() const {
    return static_cast<std::uint32_t>(r) | static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b) << 16;
  }
};

bool message_waits() {
  MSG m;
  // The message stays in the queue for the normal loop to handle.
  return PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE) != 0;
}

void fill_from_system(ft_Palette& p) {
  std::vector<PALETTEENTRY> sys(256);
  HDC dc = GetDC(nullptr);
  UINT got = GetSystemPaletteEntries(dc, 0, 256, sys.data());
  ReleaseDC(nullptr, dc);
  if (got == 0) {
    // No readable system palette: a grey ramp stands in for it.
    got = 256;
    for (int k = 0; k < 256; ++k) sys[k] = PALETTEENTRY{BYTE(k), BYTE(k), BYTE(k), 0};
  }
  sys.resize(got);
  PALETTEENTRY* e = p.entries();
  const int n = p.size;
  // Below 0.75 the system colours are copied in order, repeating if there are fewer than n;
  // otherwise black, white and two greys are followed by random picks.
  if (app_draw() < 0.75) {
    for (int i = 0; i < n; ++i) e[i] = sys[static_cast<std::size_t>(i) % sys.size()];
  } else {
    const PALETTEENTRY fixed[4] = {{0, 0, 0, PC_RESERVED},
                                   {255, 255, 255, PC_RESERVED},
                                   {128, 128, 128, PC_RESERVED},
                                   {192, 192, 192, PC_RESERVED}};
    for (int i = 0; i < n; ++i)
      e[i] = i < 4 ? fixed[i] : sys[static_cast<std::size_t>(app_draw() * n) % sys.size()];
  }
}

}  // namespace

ft_PaletteRules palette_rules() {
  ft_PaletteRules r;
  r.size = [](ft_Palette&, int measured) { return measured <= 0 || measured > 256 ? 256 : measured; };
  r.mode = [](ft_Palette&) { return !cmdline::has(app.cmd_line, "-p"); };
  r.fill = [](ft_Palette& p) {
    palette_building = true;
    make_palette(p);
    palette_building = false;
  };
  return r;
}

const std::vector<std::uint32_t>& palette_colours() { return colour_list; }
const PaletteLayout& palette_layout() { return layout; }

void make_palette(ft_Palette& p) {
  p.random_steps();
  // Leaves here with ramp_count, layout and colour_list as the last palette-mode build set them.
  if (!p.palette_mode) {
    fill_from_system(p);
    return;
  }
  const int n = p.size;
  // The ramp choices below come from g, so their number does not affect app.rand.
  p.palette_seed = app.rand.next();
  ft_Random g(p.palette_seed);
  auto u = [&g] { return g.next() * 1e-9; };
  auto random_rgb = [&] { return Rgb{g.range(256, p.skew_r), g.range(256, p.skew_g), g.range(256, p.skew_b)}; };

  const bool smooth = u() < (p.palette_device ? 1.0 : 0.5);
  const bool stripes = smooth && u() < (p.palette_device ? 0.25 : variant->stripes_chance_plain);
  u();  // drawn and not used
  const int m = std::max(1, n / variant->run_divisor);
  int min_run = 0, max_run = 0;
  do {
    min_run = g.range(m, 4) + 2;
    max_run = g.range(m, 2) + 2;
  } while (max_run < min_run);

  Rgb first;
  if (!stripes && u() >= 0.75) first = random_rgb();
  Rgb end_prev = first;
  layout = PaletteLayout{smooth, stripes, min_run, max_run, first.value(), {}};

  const float speed = swin_speed_factor();
  const long waits = static_cast<long>(speed * variant->fade_wait / std::max(n, 1));
  p.ramp_count = 0;
  colour_list.assign(static_cast<std::size_t>(n), 0);
  PALETTEENTRY* e = p.entries();
  int start = 0;
  while (start < n) {
    int length = std::max(static_cast<int>(u() * max_run) + 1, min_run);
    // A run of length 1 would only give this entry back and never advance, so min_run must stay at
    // 2 or more.
    if (start > 0) start -= 1;  // consecutive runs share their border entry
    length = std::min(length, n - start);
    // From the fourth run on, a short remainder is absorbed: with n = 256, min_run = 10 and start
    // = 200, a length of 50 would end at 250, past 246, so it becomes 56.
    if (p.ramp_count > 2 && start + length > n - min_run) length = n - start;
    Rgb from = end_prev;
    p.ramp_count += 1;
    Rgb to;
    if (start + length == n) {
      to = first;  // the palette closes on itself
    } else if (start > 0 || from.r || from.g || from.b || u() < 0.5) {
      to = random_rgb();
      if (!smooth) from = random_rgb();  // a hard edge
    } else {
      to = Rgb{255, 255, 255};
    }
    // Striped palettes also start from black, so this agrees with the closing colour.
    if (stripes && p.ramp_count % 2 == 1) to = Rgb{};
    layout.runs.push_back(PaletteRun{start, length, from.value(), to.value()});
    // The last entry lands exactly on the end colour: 0 to 255 over 52 entries gives d = 51 and
    // steps of 5. The minimum of 1 avoids dividing by zero.
    const int d = std::max(length - 1, 1);
    for (int i = 0; i < length; ++i) {
      const int r = from.r + i * (to.r - from.r) / d;
      const int gr = from.g + i * (to.g - from.g) / d;
      int b = from.b + i * (to.b - from.b) / d;
      // Limits blue in bright reds: red 200, green 60 and blue 220 give blue 120.
      if (variant->blue_rule && b > 128 && r > 128 && u() < 0.9) b = std::min(b, 2 * gr);
      e[start] = PALETTEENTRY{BYTE(r), BYTE(gr), BYTE(b), PC_RESERVED};
      if (p.palette_device) {
        // Sent entry by entry so the new colours fade in; AnimatePalette changes only entries
        // flagged PC_RESERVED.
        if (p.handle) AnimatePalette(p.handle, static_cast<UINT>(start), 1, &e[start]);
        if (!palette_building)
          for (long k = 0; k < waits && !message_waits(); ++k) {
          }
      }
      start += 1;
    }
    end_prev = to;
  }
  const std::uint32_t rel = *rgb_flag() ? 0u : 0x02000000u;
  for (int i = 0; i < n; ++i)
    colour_list[static_cast<std::size_t>(i)] =
        (e[i].peRed | e[i].peGreen << 8 | e[i].peBlue << 16 | rel);
  // Without a palette device the loop animated nothing, so the entries go out together here.
  if (variant->veruvi && !p.palette_device) p.animate();
}

void apply_palette(ft_Palette& p) {
  if (!p.palette_mode) return;
  const std::uint32_t rel = *rgb_flag() ? 0u : 0x02000000u;
  // Bounded by both sizes, so an empty list changes nothing.
  for (int i = 0; i < p.size && i < static_cast<int>(colour_list.size()); ++i)
    p.set_entry(i, ft_Color(colour_list[static_cast<std::size_t>(i)] | rel), true);
}
