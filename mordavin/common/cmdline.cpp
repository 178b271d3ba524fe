/*
 * Reads switches and their numbers from a raw command line by plain text search, so the first
 * occurrence counts, even inside another word. The number readers skip the switch text and convert
 * what follows; integer_in adds a range check to integer. A null line counts as one without
 * switches. No state is kept, so calls may come in any order.
 */
#include "cmdline.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace cmdline {

bool has(const char* line, const char* sw) { return line && std::strstr(line, sw) != nullptr; }

Start start_action(const char* line, bool prev_instance, bool saver_window_exists) {
  // Tested first, so "/p /s" quits; a null or empty line falls through to Configure.
  if (prev_instance || saver_window_exists || has(line, "/p")) return Start::Quit;
  if (has(line, "/a")) return Start::SetPassword;
  if (has(line, "/s") || has(line, "-s") || has(line, "/S") || has(line, "-S")) return Start::Run;
  return Start::Configure;
}

std::optional<std::int64_t> integer(const char* line, const char* sw) {
  if (!line) return std::nullopt;
  const char* at = std::strstr(line, sw);
  if (!at) return std::nullopt;
  const char* p = at + std::strlen(sw);
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  // Accumulate in the negative range so that the smallest value fits too.
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  std::int64_t v = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    int d = *p - '0';
    // Tests before multiplying, as signed overflow is undefined. At v = -922337203685477580 a
    // digit 8 still fits and gives kMin; a 9 saturates.
    if (v < (kMin + d) / 10) {
      v = kMin;
      while (*p >= '0' && *p <= '9') ++p;
      break;
    }
    v = v * 10 - d;
  }
  if (!negative) v = v == kMin ? std::numeric_limits<std::int64_t>::max() : -v;
  return v;
}

std::optional<std::int32_t> integer_in(const char* line, const char* sw, std::int64_t lo,
                                       std::int64_t hi) {
  auto v = integer(line, sw);
  if (!v || *v < lo || *v > hi) return std::nullopt;
  // The cast keeps the value as long as lo and hi themselves fit in 32 bits.
  return static_cast<std::int32_t>(*v);
}

std::optional<double> number(const char* line, const char* sw) {
  if (!line) return std::nullopt;
  const char* at = std::strstr(line, sw);
  if (!at) return std::nullopt;
  const char* p = at + std::strlen(sw);
  // Only plain decimal text: no hexadecimal, infinity or NaN forms.
  const char* q = p;
  while (*q == ' ' || *q == '\t') ++q;
  if (*q == '+' || *q == '-') ++q;
  if (!((*q >= '0' && *q <= '9') || (*q == '.' && q[1] >= '0' && q[1] <= '9'))) return 0.0;
  if (q[0] == '0' && (q[1] == 'x' || q[1] == 'X')) return 0.0;
  char* end = nullptr;
  double v = std::strtod(p, &end);
  // Text such as "1e999" passes the checks above but overflows to infinity.
  if (!std::isfinite(v)) return 0.0;
  return v;
}

}  // namespace cmdline
