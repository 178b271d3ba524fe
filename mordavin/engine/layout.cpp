#include "engine/layout.h"

#include "ftapp.h"

List<Area*> areas;
std::int32_t spread = 0;
float horizon_fraction = 0.5f;
std::int32_t layout_budget = -1;
bool gap_mode = false;
float max_area_width = 0;
float max_area_height = 0;
std::int32_t layout_mark = 0;

Area::Area(int l, int t, int r, int b) {
  if (r < l + 1) r = l + 1;
  if (b < t + 1) b = t + 1;
  left = l;
  top = t;
  right = r;
  bottom = b;
  half_width = static_cast<float>(r - l + 1) / 2;
  half_height = static_cast<float>(b - t + 1) / 2;
  centre_x = static_cast<float>(l) + half_width + 0.5f;
  centre_y = static_cast<float>(t) + half_height + 0.5f;
}

int screen_width() { return app.display.width; }
int screen_height() { return app.display.height; }

void clear_areas() {
  ListIter<Area*> it(areas);
  for (Area** a = it.first(); a; a = it.next()) delete *a;
  areas.clear();
}

void make_spread() {
  clear_areas();
  int w = screen_width(), h = screen_height();
  auto* a = new Area(0, 0, w - 1, h - 1);
  areas.append(a);
  spread = 1;
  layout_budget = w * h;
}
