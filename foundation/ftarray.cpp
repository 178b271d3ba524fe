#include "ftarray.h"

#include <cstdlib>
#include <string>

std::uint32_t array_default_count = 1;
std::int32_t array_default_lower = 0;

namespace ft_detail {

double leading_number(const char* begin, const char* end) {
  const char* p = begin;
  while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f')) ++p;
  const char* start = p;
  if (p < end && (*p == '+' || *p == '-')) ++p;
  auto digits = [&] {
    const char* from = p;
    while (p < end && *p >= '0' && *p <= '9') ++p;
    return p - from;
  };
  auto mantissa = digits();
  if (p < end && *p == '.') {
    ++p;
    mantissa += digits();
  }
  if (mantissa == 0) return 0.0;  // no digits: not a number
  if (p < end && (*p == 'e' || *p == 'E')) {
    const char* mark = p;
    ++p;
    if (p < end && (*p == '+' || *p == '-')) ++p;
    if (digits() == 0) p = mark;  // "1e" or "1e+": the number ends before the e
  }
  // The text is plain decimal now, which the standard conversion reads alike.
  std::string number(start, p);
  return std::strtod(number.c_str(), nullptr);
}

std::int64_t truncate_to_i64(double v) {
  // Outside the 64-bit range (and NaN) the conversion gives the "integer
  // indefinite" value, whose low 32 bits are 0.
  if (!(v > -9223372036854775808.0 && v < 9223372036854775808.0)) return INT64_MIN;
  return static_cast<std::int64_t>(v);
}

}  // namespace ft_detail
