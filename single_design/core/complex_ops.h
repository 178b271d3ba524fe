// Complex arithmetic of the fractal: the guarded power, the op-program evaluator and
// the float-to-int conversion that never overflows.
#pragma once
#include <complex>
#include <cstdint>

using cplx = std::complex<double>;

// 0 when z and w are both 0 or a part of w lies outside [0.01, 100] in magnitude;
// else z^w (the origin to a power with positive real part is 0).
cplx safe_pow(const cplx& z, const cplx& w);

// A double as an int: NaN gives 0, values beyond the range the nearest end.
std::int32_t sat_int(double v);
// A double as an unsigned 32-bit value likewise.
std::uint32_t sat_uint(double v);

struct ValueList {
  cplx values[12];
  int top = -1;
};

// Runs the op program on the list for the current z and c: each op in 0..25 pushes or
// combines the top entries; a top part below 1e-6 (or not a number) makes it 0, a part
// above 100 makes it (bailout, bailout); either ends the program.
void run_program(const int* ops, int count, const float* values, int value_count, const cplx& z,
                 const cplx& c, const cplx& exponent2, double bailout, ValueList& list);
