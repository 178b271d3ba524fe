// The foundation's text forms: dates, arrays in brackets and as lines of values, and
// matrices as Matrix::print writes them.
#include <sstream>
#include <string>

#include "ftarray.h"
#include "ftdate.h"
#include "ftmatrix.h"
#include "fuzz_root.h"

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
  {
    std::istringstream in(s);
    Matrix<double> m;
    in >> m;
  }
  return 0;
}
