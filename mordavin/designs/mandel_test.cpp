#include "designs/mandel.h"

#include <cmath>

#include "designs/design_test_util.h"

using design_test::DesignFixture;

namespace {

class Mandel : public DesignFixture {
 protected:
  // Kind 0, Mandelbrot mode, the square test against 2, a 256-step bound.
  void plain(MandelSaver& m) {
    m.poll = false;
    m.kind = 0;
    m.julia = 0;
    m.circle = 0;
    m.warp = 0;
    m.limit = 2;
    m.half_w = m.half_h = 1;
    m.centre_x = m.centre_y = 0;
    m.palette_entries = 256;
  }
  std::uint32_t at(MandelSaver& m, float x, float y) {
    ComplexStack st;
    m.point_x = x;
    m.point_y = y;
    return m.count_steps(st);
  }
};

TEST_F(Mandel, KindZeroCounts) {
  MandelSaver m;
  plain(m);
  struct Case {
    float x, y;
    std::uint32_t count;
  };
  const Case cases[] = {{-0.5f, 0.3f, 256}, {1, 1, 1}, {-0.75f, 0.1f, 32}, {3, 0.5f, 0}, {0.5f, -3, 0}};
  for (const Case& c : cases) EXPECT_EQ(at(m, c.x, c.y), c.count) << c.x << ", " << c.y;
}

TEST_F(Mandel, CircleTestSquaresTheBound) {
  MandelSaver m;
  plain(m);
  m.half_w = m.half_h = 1.5f;
  m.circle = 1;
  m.limit = 4;  // 2 squared, as the set-up leaves it
  EXPECT_EQ(at(m, 1, 1), 0u);  // |z|^2 = 4.5
  m.circle = 0;
  m.limit = 2;
  EXPECT_GT(at(m, 1, 1), 0u);  // 1.5 is below 2 on both axes
}

TEST_F(Mandel, RealSeedCollapsesToZeroAndNeverEscapes) {
  MandelSaver m;
  plain(m);
  // c = (0.5, 0): the imaginary part is exactly 0, so every step resets z to 0.
  EXPECT_EQ(at(m, 0.5f, 0), 256u);
  EXPECT_EQ(m.z, Complex(0, 0));
}

TEST_F(Mandel, SafePowIsZeroForAnExponentPartOutsideItsBounds) {
  const Complex z(0.5, 0.25);
  // A real exponent has an imaginary part below 0.01: always 0.
  for (const Complex w : {Complex(3, 0), Complex(101, 0), Complex(0.001, 0), Complex(2, 0.001), Complex(2, 101),
                          Complex(0.005, 2)})
    EXPECT_EQ(safe_pow(z, w), Complex(0, 0)) << w;
  EXPECT_EQ(safe_pow(Complex(0, 0), Complex(0, 0)), Complex(0, 0));
  EXPECT_NEAR(std::abs(safe_pow(z, Complex(2, 0.5)) - std::pow(z, Complex(2, 0.5))), 0, 1e-12);
  EXPECT_EQ(rpow(Complex(0, 0), 1.5), Complex(0, 0));
}

TEST_F(Mandel, PowerKindsRaiseToTheExponentOverItsWholeRange) {
  MandelSaver m;
  plain(m);
  m.kind = 1;
  for (double k : {3.0, 50.0, 101.0, 102.0}) {
    m.exponent = Complex(k, 0);
    EXPECT_NEAR(std::abs(m.power(Complex(0.5, 0.25)) - std::pow(Complex(0.5, 0.25), k)), 0, 1e-12) << k;
    // |z| above 1: the power term runs past the bound at the first step.
    EXPECT_EQ(at(m, 0.9f, 0.9f), 1u) << k;
  }
  m.exponent = Complex(3, 0);
  EXPECT_EQ(at(m, -0.2f, 0.3f), 256u);
}

// A host whose queue gets a message after a given number of looks.
class LateMessageHost : public SaverHost {
 public:
  explicit LateMessageHost(int looks) : looks_left(looks) {}
  bool no_msg() override { return looks_left-- > 0; }
  int looks_left;
};

TEST_F(Mandel, AMessageEndsTheCountAtTheStepItArrives) {
  MandelSaver m;
  plain(m);
  m.poll = true;
  for (int looks : {1, 5, 63, 64, 100}) {
    LateMessageHost late(looks);
    SaverHost* const before = set_saver_host(&late);
    EXPECT_EQ(at(m, -0.5f, 0.3f), static_cast<std::uint32_t>(looks)) << looks;  // never escapes
    set_saver_host(before);
  }
}

TEST_F(Mandel, WindowBoundDrawsItsInnerFactorFirst) {
  MandelSaver m;
  ft_Random copy = m.rand;
  const double inner = copy.next() * 1e-9, outer = copy.next() * 1e-9;
  EXPECT_DOUBLE_EQ(m.window_bound(), outer * ((2 * inner - 1) * 2));
}

TEST_F(Mandel, ProgramSteps) {
  MandelSaver m;
  plain(m);
  ComplexStack st;
  m.z = Complex(0.5, 0.25);
  m.c = Complex(0.3, 0.7);
  struct Case {
    std::vector<int> prog;
    Complex top;
    int depth;
  };
  const Complex z = m.z, c = m.c;
  const Case cases[] = {
      {{1, 0}, z, 2},
      {{1, 0, 3}, c + z, 1},
      {{1, 0, 4}, z * c, 1},
      {{1, 0, 6}, z - c, 1},
      {{1, 0, 5}, c / z, 1},
      {{1, 0, 7}, z * z, 2},
      {{1, 0, 13}, std::conj(z), 2},
      {{1, 0, 15}, Complex(z.imag(), z.real()), 2},
      {{1, 0, 16}, Complex(0, 0), 2},  // a zero part stops the program with 0
      {{1, 0, 3, 3}, (c + z) + (c + z), 1},
  };
  for (const Case& k : cases) {
    m.program_length = static_cast<int>(k.prog.size());
    for (int i = 0; i < m.program_length; ++i) m.program[i] = k.prog[i];
    m.run_program(st);
    EXPECT_EQ(st.top + 1, k.depth);
    EXPECT_NEAR(std::abs(st.values[st.top] - k.top), 0, 1e-12) << k.prog.size() << " " << k.prog.back();
  }
  // A zero divisor leaves both values on the stack.
  m.z = Complex(0, 0);
  m.c = Complex(0.3, 0.7);
  m.program_length = 1;
  m.program[0] = 1;
  m.run_program(st);
  EXPECT_EQ(st.top, 0);
  m.program_length = 2;
  m.program[1] = 0;  // pushing a zero z stops at once with 0
  m.run_program(st);
  EXPECT_EQ(st.values[st.top], Complex(0, 0));
}

TEST_F(Mandel, ModifiersWrapAsUnsignedAndIndexStaysInPalette) {
  MandelSaver m;
  plain(m);
  m.z = Complex(100, 0);
  m.modifier_count = 2;
  m.modifier_sources.resize(2, false, true);
  m.modifier_ops.resize(2, false, true);
  m.modifier_sources[0] = 0;
  m.modifier_ops[0] = 1;  // 5 - 100: negative, read later as a large unsigned count
  m.modifier_sources[1] = 1;
  m.modifier_ops[1] = 0;  // + 0
  const std::uint32_t r = m.modify(5);
  EXPECT_EQ(static_cast<std::int32_t>(r), -95);
  // A huge or NaN value saturates instead of wrapping into noise.
  m.z = Complex(NAN, 0);
  m.modifier_count = 1;
  m.modifier_ops[0] = 2;
  EXPECT_EQ(m.modify(7), 0u);
}

TEST_F(Mandel, RunMinutesByElementSize) {
  MandelSaver m;
  struct Case {
    int pw, ph, minutes;
  };
  for (const Case& c : {Case{1, 1, 15}, Case{4, 2, 3}, Case{2, 5, 3}, Case{16, 1, 1}, Case{0, 0, 15}}) {
    m.pw = c.pw;
    m.ph = c.ph;
    EXPECT_EQ(m.run_minutes(), c.minutes);
  }
}

TEST_F(Mandel, ImageStretchOffGivesKindZeroAndSetUpAccepts) {
  w->safe_mode = true;
  MandelSaver m;
  m.poll = false;
  ComplexStack st;
  EXPECT_TRUE(m.setup(st));
  EXPECT_EQ(m.kind, 0);
  EXPECT_EQ(m.ready, 1);
  EXPECT_FLOAT_EQ(m.point_y, -1.0f);
}

}  // namespace
