// Counted array template with a lower bound and an owning flag. The element with
// index i is data[i - lower]; the storage holds exactly `count` elements and every
// change of size replaces it. Members check no indices in release builds; debug
// builds assert them so that tests catch a caller's mistake.
#pragma once
#include <cassert>
#include <climits>
#include <cmath>
#include <complex>
#include <cstdint>
#include <istream>
#include <new>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "ftlist.h"
#include "ftstring.h"
#include "fttrace.h"

// Size and lower bound of every Array constructed without arguments. The Matrix
// constructors set them before they build their rows; nothing restores them.
extern std::uint32_t array_default_count;
extern std::int32_t array_default_lower;

template <class T>
class Array;

namespace ft_detail {

template <class T>
struct is_array : std::false_type {};
template <class T>
struct is_array<Array<T>> : std::true_type {};

// Converts the decimal number at the start of a piece of text (leading blanks, an
// optional sign, digits with an optional decimal point, an optional exponent; 0 when
// the piece does not start with one) and stores it in the element type: integers
// keep the low 32 bits of the value truncated to 64 bits (0 for values beyond that
// range), floats are rounded. Hexadecimal, "inf" and "nan" are not numbers here.
double leading_number(const char* begin, const char* end);
std::int64_t truncate_to_i64(double v);

template <class T>
void write_element(std::ostream& os, const T& v) {
  if constexpr (std::is_same_v<T, std::complex<double>>) {
    os << "(" << v.real() << ", " << v.imag() << ")";
  } else if constexpr (std::is_pointer_v<T>) {
    os << static_cast<const void*>(v);
  } else if constexpr (std::is_same_v<T, unsigned char> || std::is_same_v<T, signed char>) {
    os << static_cast<char>(v);
  } else if constexpr (requires { v.print(os); }) {
    v.print(os);
  } else {
    os << v;
  }
}

}  // namespace ft_detail

template <class T>
class Array {
 public:
  std::uint32_t count = 0;
  std::int32_t lower = 0;
  std::uint8_t deletable = 1;
  T* data = nullptr;

  Array() : Array(array_default_count, array_default_lower) {}
  explicit Array(std::uint32_t n, std::int32_t lo = array_default_lower) : lower(lo) {
    data = allocate(n);
    count = data ? n : 0;
  }
  Array(const Array& other) { copy_from(other, 0, static_cast<std::uint32_t>(-1)); }
  // Builds an array from its bracketed text form "[a, b, ...]".
  explicit Array(const ft_String& text);
  ~Array() {
    if (deletable) delete[] data;
  }

  T& operator[](std::int32_t i) {
    assert(in_range(i) && "Array index out of range");
    return data[static_cast<std::int64_t>(i) - lower];
  }
  const T& operator[](std::int32_t i) const {
    assert(in_range(i) && "Array index out of range");
    return data[static_cast<std::int64_t>(i) - lower];
  }
  bool in_range(std::int32_t i) const {
    std::int64_t p = static_cast<std::int64_t>(i) - lower;
    return p >= 0 && p < static_cast<std::int64_t>(count);
  }

  void resize(std::uint32_t n, bool keep, bool exact) {
    if (n == count) return;
    if (!deletable) {
      if (n > count) report_no_growth(n);
      return;
    }
    if (n < count && !exact) return;
    T* fresh = allocate(n);
    if (!fresh) return;
    if (keep) {
      std::uint32_t kept = n < count ? n : count;
      for (std::uint32_t k = 0; k < kept; ++k) fresh[k] = data[k];
    }
    delete[] data;
    data = fresh;
    count = n;
  }

  Array& operator=(const Array& other) {
    if (&other == this) return *this;
    if (count == other.count) {
      for (std::uint32_t k = 0; k < count; ++k) data[k] = other.data[k];
      return *this;
    }
    if (deletable) delete[] data;
    data = nullptr;
    copy_from(other, 0, static_cast<std::uint32_t>(-1));
    return *this;
  }

  // Copies n elements of other from its index `start` (n all bits set: all of it,
  // from its first element). The storage held before is neither freed nor reused.
  void copy_from(const Array& other, std::int32_t start, std::uint32_t n) {
    std::int64_t from = 0;
    std::uint32_t c = other.count;
    if (n != static_cast<std::uint32_t>(-1)) {
      c = n;
      from = static_cast<std::int64_t>(start) - other.lower;
      assert(from >= 0 && from + n <= other.count && "Array::copy_from range outside the source");
    }
    deletable = 1;
    lower = other.lower;
    data = allocate(c);
    count = data ? c : 0;
    for (std::uint32_t k = 0; k < count; ++k) data[k] = other.data[from + k];
  }

  void fill_range(std::int32_t start, std::uint32_t n, const T& v) {
    std::int64_t p = static_cast<std::int64_t>(start) - lower;
    assert(n == 0 || (p >= 0 && p + n <= count));
    for (std::uint32_t k = 0; k < n; ++k) data[p + k] = v;
  }

  void fill(const T& v) {
    for (std::uint32_t k = 0; k < count; ++k) data[k] = v;
  }

  bool operator==(const Array& other) const {
    if (count != other.count || lower != other.lower) return false;
    for (std::uint32_t k = 0; k < count; ++k)
      if (!(data[k] == other.data[k])) return false;
    return true;
  }

  // Element i becomes v; the array grows to exactly reach i.
  void set(std::int32_t i, const T& v) {
    assert(i >= lower && "Array::set below the lower bound");
    std::uint32_t p = static_cast<std::uint32_t>(static_cast<std::int64_t>(i) - lower);
    if (p >= count) {
      if (p == static_cast<std::uint32_t>(-1)) return;
      resize(p + 1, true, true);
      if (p >= count) return;  // could not grow: the value has no place
    }
    data[p] = v;
  }

  // In-place heap sort (not stable).
  void sort(bool ascending) {
    if (count < 2) return;
    heap_sort(count, [&](std::uint32_t k) -> T& { return data[k - 1]; }, [&](const T& a, const T& b) {
      return ascending ? a < b : b < a;
    });
  }

  // Writes into `index`, from its own lower bound on, the positions of this array's
  // elements plus that lower bound, in key order. This array is not changed.
  void sort_index(Array<std::int32_t>& index, bool ascending) const {
    const std::uint32_t n = count;
    const std::int32_t L = index.lower;
    if (n == 0) {  // nothing to order: an empty index
      index.resize(0, false, true);
      return;
    }
    if (n == 1) {
      if (index.count == 0) index.resize(1, false, true);
      if (index.count > 0) index.data[0] = lower;
      return;
    }
    index.resize(n, false, true);
    if (index.count != n) return;
    index.lower = 1;
    for (std::uint32_t k = 1; k <= n; ++k) index.data[k - 1] = static_cast<std::int32_t>(k);
    heap_sort(n, [&](std::uint32_t k) -> std::int32_t& { return index.data[k - 1]; },
              [&](std::int32_t a, std::int32_t b) {
                const T& ka = data[a - 1];
                const T& kb = data[b - 1];
                return ascending ? ka < kb : kb < ka;
              });
    for (std::uint32_t k = 0; k < n; ++k) index.data[k] += L - 1;
    index.lower = L;
  }

  void print(std::ostream& os) const {
    os << "[";
    for (std::uint32_t k = 0; k < count; ++k) {
      ft_detail::write_element(os, data[k]);
      if (k + 1 < count) os << ", ";
    }
    os << "]";
  }

 private:
  static T* allocate(std::uint32_t n) { return new (std::nothrow) T[n]; }

  void report_no_growth(std::uint32_t n) const {
    trace_out("Array", "Cannot extend non-deletable array: %u to %u", n, count);
  }

  // The heap sort of the index sorter over positions 1..n, `at` giving the item at
  // a position and `before` the strict order.
  template <class At, class Before>
  static void heap_sort(std::uint32_t n, At at, Before before) {
    using Item = std::remove_reference_t<decltype(at(1))>;
    std::uint32_t l = n / 2 + 1;
    std::uint32_t r = n;
    for (;;) {
      Item t;
      if (l > 1) {
        --l;
        t = at(l);
      } else {
        t = at(r);
        at(r) = at(1);
        if (--r == 1) {
          at(1) = t;
          break;
        }
      }
      std::uint32_t i = l;
      std::uint32_t j = 2 * l;
      while (j <= r) {
        if (j < r && before(at(j), at(j + 1))) ++j;
        if (before(t, at(j))) {
          at(i) = at(j);
          i = j;
          j = 2 * j;
        } else {
          j = r + 1;
        }
      }
      at(i) = t;
    }
  }
};

template <class T>
std::ostream& operator<<(std::ostream& os, const Array<T>& a) {
  a.print(os);
  return os;
}

namespace ft_detail {

// Builds one element from a piece of text.
template <class T>
T element_from_text(const char* begin, const char* end) {
  if constexpr (is_array<T>::value) {
    return T(ft_String(std::string(begin, end).c_str()));
  } else if constexpr (std::is_floating_point_v<T>) {
    return static_cast<T>(leading_number(begin, end));
  } else {
    static_assert(std::is_integral_v<T>, "no text form for this element type");
    auto bits = static_cast<std::uint64_t>(truncate_to_i64(leading_number(begin, end)));
    return static_cast<T>(static_cast<std::uint32_t>(bits));
  }
}

}  // namespace ft_detail

template <class T>
Array<T>::Array(const ft_String& text) : Array(1u, 0) {
  if (count == 1) data[0] = T{};
  const char* s = text.c_str();
  const char* end = s + text.length();
  const char* p = s;
  while (p < end && *p != '[') ++p;
  if (p >= end) return;  // no opening bracket: one zero element
  // One element per piece between the brackets, nested brackets skipped by depth;
  // the scan stops at the end of the text when a bracket is not closed.
  std::vector<T> pieces;
  for (;;) {
    const char* start = p + 1;
    const char* j = start;
    int depth = 0;
    while (j < end) {
      if (depth == 0 && (*j == ',' || *j == ']')) break;
      if (*j == '[') ++depth;
      if (*j == ']') --depth;
      ++j;
    }
    pieces.push_back(ft_detail::element_from_text<T>(start, j));
    p = j;
    if (j >= end || *j == ']') break;
  }
  resize(static_cast<std::uint32_t>(pieces.size()), false, true);
  for (std::uint32_t k = 0; k < count && k < pieces.size(); ++k) data[k] = pieces[k];
}

// Reads one line of blank-separated values into the array: the k-th token (from 0)
// becomes the element with index k, the array growing as needed to reach it; a token
// whose index lies below the lower bound has no place and is skipped. Empty lines
// and lines that begin with "//" change nothing.
template <class T>
std::istream& operator>>(std::istream& is, Array<T>& a) {
  if (is.eof()) return is;
  std::string line;
  std::getline(is, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.empty() || line == "\n" || line.rfind("//", 0) == 0) return is;
  const char* seps = " \t\n";
  std::vector<std::pair<std::size_t, std::size_t>> tokens;
  std::size_t i = 0;
  while (i < line.size()) {
    i = line.find_first_not_of(seps, i);
    if (i == std::string::npos) break;
    std::size_t j = line.find_first_of(seps, i);
    if (j == std::string::npos) j = line.size();
    tokens.emplace_back(i, j);
    i = j;
  }
  if (tokens.empty()) return is;
  // Growing once to the final size gives what growing element by element gives.
  const std::int64_t last = static_cast<std::int64_t>(tokens.size()) - 1;
  const std::int64_t needed = last - a.lower + 1;
  if (a.deletable && needed > static_cast<std::int64_t>(a.count) && needed <= INT32_MAX)
    a.resize(static_cast<std::uint32_t>(needed), true, true);
  for (std::int64_t k = 0; k <= last; ++k) {
    if (k < a.lower) continue;
    auto [from, to] = tokens[static_cast<std::size_t>(k)];
    a.set(static_cast<std::int32_t>(k), ft_detail::element_from_text<T>(line.data() + from, line.data() + to));
  }
  return is;
}
