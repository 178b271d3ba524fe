/*
 * Draws one picture file or one filled shape per section. draw first checks the spacing, then
 * tries paint_picture, and falls back to paint_shape when that returns false. The time of the last
 * drawing is global, so a new instance still waits for the minute begun by an earlier one. Both
 * paths set outcome even without a device context, which lets the choice be observed without a
 * window.
 */
#include "designs/bitmap.h"

#include <algorithm>

#include "designs/design_util.h"
#include "engine/host.h"
#include "engine/layout.h"
#include "ftdc.h"
#include "ftdib.h"
#include "ftglobals.h"
#include "ftregion.h"
#include "fttrace.h"
#include "shell/savewin.h"
#include "winapi.h"

std::vector<std::string> bitmap_files(const std::string& folder) {
  std::vector<std::string> out;
  WIN32_FIND_DATA fd{};
  HANDLE h = FindFirstFile((folder + "*.bmp").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return out;
  do {
    // continue jumps to the loop condition, so FindNextFile still advances past the skipped entry.
    if (fd.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) continue;
    out.push_back(folder + fd.cFileName);
  } while (FindNextFile(h, &fd));
  FindClose(h);
  return out;
}

BitmapSaver::BitmapSaver() { background_done = false; }

bool BitmapSaver::paint_picture() {
  const std::vector<std::string> files = bitmap_files(swin->bitmaps_dir.c_str());
  const int n = static_cast<int>(files.size());
  if (n == 0) return false;
  // The miss chance falls as the folder fills: one file gives 1/4, seven files give 1/10. The
  // random number is drawn even when bitmaps_often overrules it.
  if (u() < 1.0 / (n + 3) && !swin->bitmaps_often) return false;
  const int b = std::clamp(trunc_i32(u() * n), 0, n - 1);
  picture_path = files[b];
  if (trace_on) trace_value("bitmap", 86, "files[b]", picture_path);
  // The loader checks the file's structure; anything it refuses gives the shape.
  ft_Dib dib(picture_path.c_str());
  const int W = screen_width(), H = screen_height();
  if (!dib.loaded() || dib.width() > W || dib.height() > H) return false;
  // A picture exactly as wide as the screen leaves a factor of 0 and so lands at x = 0; the size
  // test above keeps the factor from going negative.
  const int x = trunc_i32(u() * (W - dib.width())), y = trunc_i32(u() * (H - dib.height()));
  if (dc && dc->handle) dib.paint(*dc, x, y);
  outcome = Outcome::picture;
  return true;
}

void BitmapSaver::paint_shape() {
  SaverHost& w = host();
  const Array<float>& rc = w.regime_values;
  int r = u() < rc[58] ? 255 : 0;
  int g = u() < rc[59] ? 255 : 0;
  int b = u() < rc[60] ? 255 : 0;
  // Each channel is either 0 or 255, so two of the eight results need replacing: black becomes
  // orange, and white becomes red with green and blue below 64.
  if (r == 0 && g == 0 && b == 0) {
    r = 255, g = 127, b = 0;
  } else if (r == 255 && g == 255 && b == 255) {
    g = trunc_i32(64 * u());
    b = trunc_i32(64 * u());
  }
  ft_Color colour;
  colour.set_rgb(r, g, b);
  ft_Brush brush(colour.value);
  const int W = screen_width(), H = screen_height();
  const int wd = 2 + range(std::max(W / 4, 1), 2);
  int ht = 2 + range(std::max(H / 4, 1), 2);
  // Half the time the box becomes a square, or a circle for the ellipse, with the height capped so
  // that it still fits a low screen.
  if (coin()) ht = std::min(wd, H);
  const int x = trunc_i32(u() * (W - wd)), y = trunc_i32(u() * (H - ht));
  const ft_Rect box{x, y, x + wd, y + ht};
  outcome = Outcome::shape;
  const bool can = dc && dc->handle;
  switch (w.mirror_mode) {
    case 0:
      // The rectangle is the rare case: a value of 0.8 gives it one time in ten, the ellipse
      // otherwise.
      if (rc[61] * 0.125 > u()) {
        if (can) dc->fill_rect(box, brush);
      } else if (can) {
        dc->fill_ellipse(box, brush);
      }
      break;
    case 1:
      if (can) dc->fill_ellipse(box, brush);
      break;
    case 2:
      if (can) dc->fill_rect(box, brush);
      break;
    case 3: {
      RectPolygon poly(box, std::clamp(trunc_i32(7 * random_values[2]), 0, 6));
      if (can) dc->fill_polygon(poly.points.data(), 3, brush);
      break;
    }
    default: outcome = Outcome::nothing; break;
  }
}

void BitmapSaver::draw() {
  outcome = Outcome::nothing;
  const SaverHost& w = host();
  const bool tired = swin && swin->is_tired();
  const float now = swin ? swin->minutes_running() : minutes_run();
  // The starting value -1 makes the difference 1 at minute 0, so the first draw is not held back.
  if (!tired && !(now - last_picture_time < 1 && w.speed_setting != 3)) {
    // Noted before anything is painted, so a failed picture or an unknown mode also uses up the
    // minute.
    last_picture_time = now;
    if (swin) swin->bitmap_shown_at = now;
    if (!(swin && !swin->bitmaps_dir.empty() && paint_picture())) paint_shape();
  }
  end_section();
}
