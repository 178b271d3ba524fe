// The foundation's text forms: dates, arrays in brackets and as lines of values, and
// matrices as Matrix::print writes them.
#include <sstream>
#include <string>

#include "ftarray.h"
#include "ftdate.h"
#include "ftmatrix.h"
#include "fuzz_root.h"

namespace {
bool has_large_number(const std::string& line) {
  // Exponents and hexadecimal numbers count as large.
  if (line.size() > 6 && line.find_first_of("eExXpP", 6) != std::string::npos) return true;
  double v = 0;
  for (char c : line) {
    if (c >= '0' && c <= '9') {
      v = v * 10 + (c - '0');
      if (v > 2000) return true;
    } else {
      v = 0;
    }
  }
  return false;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ensure_root();
  std::string s(fuzz::text(data, size));
  std::string z = s.substr(0, s.find('\0'));
  ft_Date::parse(z.c_str());
  ft_Date d(z.c_str());
  d.text();
  Array<int> ai{ft_String(z.c_str())};
  Array<double> ad{ft_String(z.c_str())};
  {
    std::istringstream in(s);
    Array<int> a;
    while (in >> a && !in.eof()) {
    }
  }
  // Every row a matrix header promises but the text lacks is reported in a message
  // box, as the format asks: headers of more than 2000 rows are left out, for speed.
  if (!has_large_number(s.substr(0, s.find('\n')))) {
    std::istringstream in(s);
    Matrix<double> m;
    in >> m;
  }
  return 0;
}
