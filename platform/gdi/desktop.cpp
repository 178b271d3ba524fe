// The desktop picture under all windows: SAVERS_DESKTOP names a BMP or PNG file,
// else a generated pattern.
#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <string>

#include "gdi/gdi_core.h"

namespace plat::gdi {

namespace {
struct Desktop {
  std::mutex m;
  bool have = false;
  int w = 0, h = 0;
  std::vector<std::uint32_t> img;
};
Desktop& desktop() {
  static Desktop* d = new Desktop;
  return *d;
}

// Paints surface rectangle r (clamped) with the desktop; the caller holds the lock.
void paint_area(Surface& s, RECT r) {
  Desktop& d = desktop();
  std::lock_guard g(d.m);
  r.left = std::max<LONG>(r.left, 0);
  r.top = std::max<LONG>(r.top, 0);
  r.right = std::min<LONG>(r.right, s.w);
  r.bottom = std::min<LONG>(r.bottom, s.h);
  for (LONG y = r.top; y < r.bottom; ++y) {
    for (LONG x = r.left; x < r.right; ++x) {
      std::uint32_t rgb;  // 0x00RRGGBB
      if (d.have) {
        // Stretched to the screen, nearest pixel.
        long long sx = static_cast<long long>(x) * d.w / s.w, sy = static_cast<long long>(y) * d.h / s.h;
        rgb = d.img[static_cast<std::size_t>(sy * d.w + sx)];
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
    d.img.clear();
    d.have = env && *env && load_image_file(env, d.w, d.h, d.img) && d.w > 0 && d.h > 0;
  }
  paint_area(s, RECT{0, 0, s.w, s.h});
}

void draw_desktop(const RECT& screen_rect) {
  const auto& surf = screen_surface();
  {
    std::lock_guard g(surf->lock);
    paint_area(*surf, screen_rect);
  }
  screen_touched(screen_rect);
}

}  // namespace plat::gdi
