/*
 * Evaluates small op programs on a stack of complex numbers, with a guarded power and saturating
 * conversions beside it. The evaluator checks the top entry after each op, and the caller reads
 * the result from the list it passed in.
 */
#include "complex_ops.h"

#include <cmath>
#include <limits>

cplx safe_pow(const cplx& z, const cplx& w) {
  if (z == cplx(0, 0) && w == cplx(0, 0)) return 0;
  // Written as a negated range test so that NaN counts as outside.
  auto out = [](double a) { return !(std::fabs(a) >= 0.01 && std::fabs(a) <= 100); };
  if (out(w.real()) || out(w.imag())) return 0;
  // Keeps log(0), which is infinite, out of the formula below.
  if (z == cplx(0, 0)) return 0;
  return std::exp(w * std::log(z));
}

std::int32_t sat_int(double v) {
  // NaN fails both comparisons below, and casting it or an out-of-range value would be undefined.
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

std::uint32_t sat_uint(double v) {
  if (std::isnan(v) || v <= 0) return 0;
  if (v >= 4294967295.0) return 0xFFFFFFFFu;
  return static_cast<std::uint32_t>(v);
}

void run_program(const int* ops, int count, const float* values, int value_count, const cplx& z,
                 const cplx& c, const cplx& exponent2, double bailout, ValueList& list) {
  // Old values stay in the list; only top is reset. It remains -1 if nothing is pushed, so check
  // it before reading values[top].
  list.top = -1;
  auto small = [](double a) { return !(std::fabs(a) >= 1e-6); };
  for (int q = 0; q < count; ++q) {
    cplx* v = list.values;
    int& t = list.top;
    // With a single entry, the two-operand ops use it alone: add doubles it, subtract negates it
    // and divide inverts it.
    const bool two = t >= 1;
    switch (ops[q]) {
      case 0:
        if (t < 11) v[++t] = z;
        break;
      case 1:
        if (t < 11) v[++t] = c;
        break;
      case 2:
        // Constants are chosen by the op's position, not by a running count: q = 3 takes values[6]
        // and values[7]. value_count must not be 0.
        if (t < 11) v[++t] = cplx(values[(2 * q) % value_count], values[(2 * q + 1) % value_count]);
        break;
      default:
        if (t < 0) break;
        switch (ops[q]) {
          case 3: if (two) { v[t - 1] = v[t - 1] + v[t]; --t; } else { v[t] = v[t] + v[t]; } break;
          case 4: if (two) { v[t - 1] = v[t] * v[t - 1]; --t; } else { v[t] = v[t] * v[t]; } break;
          case 5:
            if (v[t] != cplx(0, 0)) {
              if (two) { v[t - 1] = v[t - 1] / v[t]; --t; } else { v[t] = 1.0 / v[t]; }
            }
            break;
          // Operand order differs between ops: this is top minus the entry below, while op 5
          // divides the entry below by the top.
          case 6: if (two) { v[t - 1] = v[t] - v[t - 1]; --t; } else { v[t] = -v[t]; } break;
          case 7: v[t] = v[t] * v[t]; break;
          case 8: v[t] = std::pow(v[t], 1.5); break;
          case 9: v[t] = std::pow(v[t], exponent2); break;
          case 10: if (two) { v[t - 1] = safe_pow(v[t], v[t - 1]); --t; } else { v[t] = safe_pow(v[t], v[t]); } break;
          case 11: v[t] = std::pow(v[t], 1.0 / exponent2); break;
          case 12: v[t] = std::sqrt(v[t]); break;
          case 13: v[t] = std::conj(v[t]); break;
          case 14: v[t] = std::cosh(v[t]); break;
          case 15: v[t] = cplx(v[t].imag(), v[t].real()); break;
          case 16: v[t] = cplx(v[t].real(), 0); break;
          case 17: v[t] = cplx(v[t].imag(), 0); break;
          case 18: v[t] = std::sinh(v[t]); break;
          case 19: v[t] = std::tanh(v[t]); break;
          case 20: v[t] = std::tan(v[t]); break;
          case 21: if (v[t].real() <= 100 && v[t].imag() <= 100) v[t] = std::exp(v[t]); break;
          case 22: if (v[t] != cplx(0, 0)) v[t] = std::log(v[t]); break;
          case 23: v[t] = std::cos(v[t]); break;
          case 24: v[t] = std::sin(v[t]); break;
          case 25: if (v[t] != cplx(0, 0)) v[t] = 1.0 / v[t]; break;
          default: break;
        }
    }
    if (t < 0) continue;
    cplx& s = list.values[t];
    // Tested before the upper limit, so (0, 200) becomes 0, not the bailout value. Ops 16 and 17
    // leave a zero imaginary part and so end the program here.
    if (small(s.real()) || small(s.imag())) {
      s = 0;
      return;
    }
    if (std::fabs(s.real()) > 100 || std::fabs(s.imag()) > 100) {
      s = cplx(bailout, bailout);
      return;
    }
  }
}
