#include "engine/saver.h"

#include "ftapp.h"

Saver::Saver() : rand(app.rand.next()) { construct(); }
Saver::~Saver() = default;

void Saver::construct() {
  if (layout_budget < 1) make_spread();
  ic = 1000;
}

void Saver::print(std::ostream& os) const { os << " s " << number(); }
void Saver::draw() {
  end_section();
  colour_countdown = 0;
  layout_budget = 0;
}
void Saver::draw_spread11() {
  end_section();
  colour_countdown = 0;
  layout_budget = 0;
}
bool Saver::step() { return --ic > 0; }
void Saver::pace() {}
bool Saver::time_up() { return false; }
void Saver::end_section() { ic = 0; }
void Saver::finish() { ic = 0; running = false; }
void Saver::random_frame() {}
void Saver::random_depth() {}
void Saver::scale_areas() {}
void Saver::set_angle(double a) { angle = static_cast<float>(a); }
float Saver::minutes_run() const { return 0; }
bool Saver::kind_allowed(std::int32_t) const { return true; }
void Saver::kind_size(std::int32_t, float& w, float& h) { w = h = 1; }
std::int32_t Saver::pick_kinds(std::int32_t) { return 0; }
std::int32_t Saver::second_kind() { return 0; }
std::int32_t Saver::kind_total() { return 0; }
std::int32_t Saver::pick_count() { return 0; }
void Saver::setup_kind(std::int32_t) {}
void Saver::setup_style(std::int32_t) {}
std::int32_t Saver::area_width_pixels() const { return 1; }
std::int32_t Saver::area_height_pixels() const { return 1; }
float Saver::lower_edge(float, const Area*) const { return -1; }
float Saver::upper_edge(float, const Area*) const { return 1; }
float Saver::left_edge(float, const Area*) const { return -1; }
float Saver::right_edge(float, const Area*) const { return 1; }
bool Saver::inside(float, float) const { return true; }
void Saver::map_point(float&, float&) {}
void Saver::rotate(float&, float&) const {}
float Saver::direction() const { return -1; }
float Saver::colour_at(std::int32_t, float u, float) { return u; }
void Saver::pick_colours(bool) {}
void Saver::sample_colours() {}
void Saver::random_point() {}
void Saver::drop_sprite() {}
void Saver::fill_areas(DWORD) {}
void Saver::fill_polygon(const Array<float>&, const Array<float>&, const ft_Brush&, int) {}
void Saver::draw_edge(float, float, float, float, float, float) {}
POINT Saver::area_point(const Area&, float, float) const { return POINT{0, 0}; }
double Saver::u() { return rand.next() * 1e-9; }
double Saver::s() { return u() * 2 - 1; }
bool Saver::coin() { return static_cast<int>(u() * 2) != 0; }
void Saver::shrink_areas() {}
void Saver::make_ramps() {}
void Saver::remake_pen_and_brush(int, int) {}
bool Saver::frame_big_enough() const { return true; }

void run_saver(Saver& d, ft_Dc& c) {
  d.dc = &c;
  switch (spread) {
    case 11: d.draw_spread11(); break;
    default: d.draw(); break;
  }
  d.dc = nullptr;
}
bool saver_fits(const Saver&) { return true; }
