// Design 11: an escape-time fractal of a randomly built complex iteration, scanned row
// by row; a waiting message interrupts the scan and the next paint continues it.
#pragma once
#include <array>
#include <complex>
#include <cstdint>
#include <ostream>

#include "engine/saver.h"
#include "ftarray.h"
#include "ftcolor.h"

using Complex = std::complex<double>;

// The value stack of the iteration programs (12 values at most).
struct ComplexStack {
  std::array<Complex, 12> values{};
  std::int32_t top = -1;
};

class MandelSaver : public Saver {
 public:
  MandelSaver();

  std::int32_t number() const override { return 11; }
  void print(std::ostream& os) const override;
  void draw() override;
  void draw_spread4() override;
  void draw_spread5() override;
  void draw_spread12() override;
  std::int32_t run_minutes() const override;

  // Draws formula, parameters and window until a test scan accepts them; false after
  // more than 200 tries.
  bool setup(ComplexStack& stack);

  Complex c, seed_c, z;
  std::int32_t program_length = 0;
  Array<std::int32_t> program{12u, 0};
  std::int32_t julia = 0;
  double limit = 0;
  std::uint8_t circle = 0;
  std::uint8_t warp = 0;
  std::int32_t modifier_count = 0;
  Array<std::int32_t> modifier_sources{1u, 0};
  Array<std::int32_t> modifier_ops{1u, 0};
  ft_Color fractal_colour;
  float half_w = 1, centre_x = 0, half_h = 1, centre_y = 0;
  Complex root_exponent;
  std::int32_t kind = 0;
  Complex exponent;
  std::uint8_t ready = 0;
  // Palette size used as the iteration bound (the display's, set by the constructor).
  std::int32_t palette_entries = 256;
  // Whether a waiting message may cut loops short (tests of the pure iteration turn it off).
  bool poll = true;

  // The step count of the sample point (point_x, point_y); leaves the last value in z.
  std::uint32_t count_steps(ComplexStack& stack);
  // Evaluates `program` for the current z and c; the result is the top of the stack.
  void run_program(ComplexStack& stack);
  // The power term of iteration kinds 1 to 4: v raised to `exponent`, a plain power
  // (the guarded one would make every such term 0).
  Complex power(Complex v) const;
  // One bound of a drawn window: u (2u - 1) 2, the inner u drawn first.
  double window_bound();
  // The count after the colour modifiers (32-bit wrapping as the unsigned count).
  std::uint32_t modify(std::uint32_t count) const;

 private:
  bool waits() const;
};

// A guarded complex power: 0 when a part of the exponent is above 100 or below 0.01 in
// magnitude (so a real exponent gives 0), and 0^0 is 0.
Complex safe_pow(Complex z, Complex w);
// z^w = exp(w log z); 0 when z is 0 and Re w is positive.
Complex cpow(Complex z, Complex w);
// z to a real power: |z|^a (cos a arg z, sin a arg z); 0 when z is 0 and a is positive.
Complex rpow(Complex z, double a);
double sign(double x);
