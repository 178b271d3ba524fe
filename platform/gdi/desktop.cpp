// The desktop picture under all windows: SAVERS_DESKTOP names a BMP or PNG file; else
// the picture the real display showed when the program started, where the back end
// could read it; else a generated pattern.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>

#include "gdi/gdi_core.h"
#include "gdi/gdi_internal.h"
#include "kernel/state.h"

namespace plat::gdi {

namespace {
struct Picture {
  int w = 0, h = 0;
  std::vector<std::uint32_t> img;  // 0x00RRGGBB
  bool have() const { return w > 0 && h > 0; }
};
struct Desktop {
  std::mutex m;
  Picture file;     // SAVERS_DESKTOP, read at each paint
  Picture display;  // what the display showed
  std::atomic<std::uint64_t> generation{0};
};
Desktop& desktop() {
  static Desktop* d = [] {
    auto* x = new Desktop;
    // A new run starts without the display's picture until its back end reads one.
    plat::on_reset([x] {
      {
        std::lock_guard g(x->m);
        x->display = Picture{};
      }
      x->generation.fetch_add(1, std::memory_order_acq_rel);
    });
    return x;
  }();
  return *d;
}
// Made at load, so its reset runs before the screen's, which repaints the desktop.
[[maybe_unused]] const Desktop& g_made_at_load = desktop();

// Paints surface rectangle r (clamped) with the desktop; the caller holds the surface's
// lock.
void paint_area(Surface& s, RECT r) {
  Desktop& d = desktop();
  std::lock_guard g(d.m);
  r.left = std::max<LONG>(r.left, 0);
  r.top = std::max<LONG>(r.top, 0);
  r.right = std::min<LONG>(r.right, s.w);
  r.bottom = std::min<LONG>(r.bottom, s.h);
  const Picture* pic = d.file.have() ? &d.file : d.display.have() ? &d.display : nullptr;
  for (LONG y = r.top; y < r.bottom; ++y) {
    for (LONG x = r.left; x < r.right; ++x) {
      std::uint32_t rgb;  // 0x00RRGGBB
      if (pic) {
        // Stretched to the screen, nearest pixel.
        long long sx = static_cast<long long>(x) * pic->w / s.w, sy = static_cast<long long>(y) * pic->h / s.h;
        rgb = pic->img[static_cast<std::size_t>(sy * pic->w + sx)];
      } else {
        // The classic teal with a faint diagonal weave, so copies of the screen are
        // recognisable.
        bool weave = ((x + y) % 16 == 0) || ((x - y) % 16 == 0);
        rgb = weave ? 0x006666u : 0x008080u;
      }
      COLORREF c = ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
      s.put(static_cast<int>(x), static_cast<int>(y), s.from_rgb(c));
    }
  }
}
}  // namespace

void paint_desktop(Surface& s) {
  {
    Desktop& d = desktop();
    std::lock_guard g(d.m);
    const char* env = std::getenv("SAVERS_DESKTOP");
    d.file = Picture{};
    if (env && *env && !(load_image_file(env, d.file.w, d.file.h, d.file.img) && d.file.have())) d.file = Picture{};
  }
  paint_area(s, RECT{0, 0, s.w, s.h});
}

void set_desktop_picture(int w, int h, std::vector<std::uint32_t> rgb) {
  Desktop& d = desktop();
  {
    std::lock_guard g(d.m);
    bool fits = w > 0 && h > 0 && rgb.size() == static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    d.display = fits ? Picture{w, h, std::move(rgb)} : Picture{};
  }
  d.generation.fetch_add(1, std::memory_order_acq_rel);
}

std::uint64_t desktop_generation() { return desktop().generation.load(std::memory_order_acquire); }

void draw_desktop(const RECT& screen_rect) {
  const auto& surf = screen_surface();
  {
    std::lock_guard g(surf->lock);
    paint_area(*surf, screen_rect);
  }
  screen_touched(screen_rect);
}

}  // namespace plat::gdi
