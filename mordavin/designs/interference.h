// Design 29: every pixel block gets a palette entry from a wave term of x and a wave
// term of y, whose amplitudes, frequencies and phases may follow further waves of the
// other coordinate; one of ten combination types turns the two terms into a position
// in a stretch of the palette. The scan goes row by row and survives interruptions.
#pragma once
#include <cstdint>
#include <memory>
#include <ostream>

#include "engine/exprprog.h"
#include "engine/saver.h"
#include "engine/wave.h"

class InterferenceSaver : public Saver {
 public:
  InterferenceSaver();

  std::int32_t number() const override { return 29; }
  void print(std::ostream& os) const override;
  void draw() override;
  std::int32_t run_minutes() const override;

  // The palette entry of the terms u and v (amplitudes A and D) by `combine_type`.
  int entry_of(double u, double v, double A, double D, ExprStack& stack);

  std::unique_ptr<ExprProgram> program;
  double xampl = 0, xfreq = 0, xphas = 0;
  double yampl = 0, yfreq = 0, yphas = 0;
  std::int32_t entry_lo = 0;
  std::int32_t entry_hi = 0;
  double use_yampl = 0, use_yfreq = 0, use_yphas = 0;
  double use_xampl = 0, use_xfreq = 0, use_xphas = 0;
  WaveSeries wave_x{true, false}, wave_y{true, false};
  WaveSeries wave_xampl{true, false}, wave_xfreq{true, false}, wave_xphas{true, false};
  WaveSeries wave_yampl{true, false}, wave_yfreq{true, false}, wave_yphas{true, false};
  std::int32_t combine_type = 0;
  bool do_polar = false;
  // Whether a waiting message may cut the scan short (tests of whole pictures turn it off).
  bool poll = true;

 private:
  bool waits() const;
};

// Types 0 to 8 of the combination: the palette entry of terms u and v with amplitudes A
// and D in the stretch lo..hi (type 9 needs the expression program).
int interference_entry(int type, double u, double v, double A, double D, int lo, int hi);
