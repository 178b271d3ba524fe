/*
 * Searches for a map whose orbit keeps moving, then plots that orbit point by point. The
 * constructor tries maps on the same maps and orbit members that draw() uses later, so it has to
 * put the start point back afterwards. draw() leaves its loop at the first step that does not
 * move.
 */
#include "designs/iterated_map.h"

#include "designs/design_util.h"
#include "engine/paint_util.h"
#include "shell/savewin.h"

IteratedMapSaver::IteratedMapSaver() {
  maps.wave_a = &wave1;
  maps.wave_b = &wave2;
  at = 0;
  SaverHost& w = host();
  float px = 0, py = 0;
  for (int tries = 1; tries <= 11; ++tries) {
    maps.kind = w.pick_kind(2, 10) == 1 ? 1 : 0;
    maps.build(rand);
    point_x = static_cast<float>(2 * u() - 1);
    point_y = static_cast<float>(2 * u() - 1);
    px = static_cast<float>(0.2 * (2 * u() - 1));
    py = static_cast<float>(0.2 * (2 * u() - 1));
    orbit.x = px;
    orbit.y = py;
    orbit.max_x = orbit.max_y = 1;
    orbit.seed_history(rand);
    bool rejected = false;
    for (int i = 0; i < 1000 && w.no_msg(); ++i)
      if (orbit.step(maps) != Orbit::kMoved) {
        rejected = true;
        break;
      }
    // A waiting message also ends the search, and the current map is then kept even if it was
    // rejected or not fully tried.
    if (!rejected || !w.no_msg()) break;
  }
  design::remember_in(10, maps.kind);
  // max_x and max_y are not reset, so draw() starts with the scale the trial left.
  orbit.x = px;
  orbit.y = py;
  design::remember_a(dt);
}

std::int32_t IteratedMapSaver::run_minutes() const { return swin && swin->first_run ? 4 : 2; }

void IteratedMapSaver::print(std::ostream& os) const {
  os << maps.kind << ' ' << maps.coef_a << ' ' << maps.coef_b << ' ' << maps.lengths << ' ' << maps.codes << ' ';
  Saver::print(os);
}

void IteratedMapSaver::draw() {
  design::paint_background(*this);
  orbit.seed_history(rand);
  while (step()) {
    if (orbit.step(maps) != Orbit::kMoved) break;
    point_x = orbit.x / orbit.max_x;
    point_y = orbit.y / orbit.max_y;
    map_point(point_x, point_y);
    if (inside(point_x, point_y)) {
      point_dir = -1;
      plot(point_x, point_y, -1);
      ++plotted;
    }
  }
  if (step()) end_section();
}
