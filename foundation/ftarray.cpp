#include "ftarray.h"

#include <cstdlib>
#include <string>

std::uint32_t array_default_count = 1;
std::int32_t array_default_lower = 0;

namespace ft_detail {

double leading_number(const char* begin, const char* end) {
  std::string piece(begin, end);
  return std::strtod(piece.c_str(), nullptr);
}

std::int64_t truncate_to_i64(double v) {
  // Outside the 64-bit range (and NaN) the conversion gives the "integer
  // indefinite" value, whose low 32 bits are 0.
  if (!(v > -9223372036854775808.0 && v < 9223372036854775808.0)) return INT64_MIN;
  return static_cast<std::int64_t>(v);
}

}  // namespace ft_detail
