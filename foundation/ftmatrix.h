// Dense two-dimensional table built as an array of row arrays; the float instance
// is also a small linear-algebra type (products, sum, inversion). Integer instances
// wrap as 32-bit integers.
#pragma once
#include <cctype>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <cstdlib>
#include <istream>
#include <limits>
#include <ostream>
#include <type_traits>

#include "ftarray.h"
#include "ftlist.h"
#include "ftprintable.h"
#include "ftstring.h"
#include "fttrace.h"

namespace ft_detail {

// Element arithmetic: plain for floats, wrapping for integers.
template <class T>
T mul(T a, T b) {
  // The unsigned casts make overflow wrap instead of being undefined for signed types: 65536 *
  // 65536 as int gives 0.
  if constexpr (std::is_integral_v<T>)
    return static_cast<T>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
  else
    return a * b;
}
template <class T>
T add(T a, T b) {
  if constexpr (std::is_integral_v<T>)
    return static_cast<T>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
  else
    return a + b;
}
template <class T>
T sub(T a, T b) {
  if constexpr (std::is_integral_v<T>)
    return static_cast<T>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
  else
    return a - b;
}
template <class T>
T div(T a, T b) {
  if constexpr (std::is_integral_v<T>) {
    // Integer division by zero yields 0, so a zero divisor does not trap here.
    if (b == 0) return 0;
    // The smallest signed value divided by -1 does not fit its type. Negating through sub wraps
    // instead, so INT_MIN / -1 gives INT_MIN.
    if constexpr (std::is_signed_v<T>)
      if (b == -1) return sub<T>(0, a);
    return a / b;
  } else {
    return a / b;
  }
}
template <class T>
double magnitude(T v) {
  // The value is widened to double before the sign is dropped, so INT_MIN gives 2147483648 rather
  // than overflowing.
  if constexpr (std::is_unsigned_v<T>)
    return static_cast<double>(v);
  else
    return std::fabs(static_cast<double>(v));
}

// Largest matrix the text reader builds.
inline constexpr double kMaxReadElements = 1 << 20;

}  // namespace ft_detail

// m and n hold the logical size, while the arrays carry their own counts. The arithmetic loops
// trust m and n; fill and print also stop at rows.count.
template <class T>
class Matrix : public Printable {
 public:
  Array<Array<T>> rows;
  std::uint32_t m;
  std::uint32_t n;
  std::int32_t row_origin = 0;
  std::int32_t col_origin = 0;

  // prepare runs while the argument of rows is evaluated, before any row array exists. It sets the
  // defaults that default-constructed arrays pick up, so each row comes out with the wanted width.
  Matrix() : rows(prepare(1, 1), 0), m(1), n(1) {}
  Matrix(std::uint32_t rows_, std::uint32_t cols) : rows(prepare(rows_, cols), 0), m(rows_), n(cols) {}
  // prepare_copy hands back o.rows after setting the array defaults, so they are in place before
  // the copy of the rows starts.
  Matrix(const Matrix& o)
      : rows(prepare_copy(o)), m(o.m), n(o.n), row_origin(o.row_origin), col_origin(o.col_origin) {}
  ~Matrix() override = default;

  Matrix& operator=(const Matrix& o) {
    if (&o == this) return *this;
    rows = o.rows;
    m = o.m;
    n = o.n;
    row_origin = o.row_origin;
    col_origin = o.col_origin;
    return *this;
  }

  // The origins are not compared here; the sizes are checked first, so a 2 x 3 and a 3 x 2 table
  // differ at once.
  bool operator==(const Matrix& o) const { return m == o.m && n == o.n && rows == o.rows; }

  // Goes through the indexing of Array, whereas at() reads the storage directly with positions
  // counted from 0.
  Array<T>& operator[](std::int32_t r) { return rows[r]; }
  const Array<T>& operator[](std::int32_t r) const { return rows[r]; }

  // With exact set, the outer array and its rows are resized even if the counts already match. m
  // and n take the requested size, not the resulting counts.
  void resize(std::uint32_t rows_, std::uint32_t cols, bool keep, bool exact) {
    if (rows.count != rows_ || exact) rows.resize(rows_, keep, exact);
    if (exact || (rows.count > 0 && rows.data[0].count != cols))
      for (std::uint32_t r = 0; r < rows_ && r < rows.count; ++r) rows.data[r].resize(cols, keep, exact);
    m = rows_;
    n = cols;
  }

  // Walks every stored row up to rows.count, not only the first m. A single row without storage
  // makes the matrix invalid.
  bool is_valid() const {
    if (!rows.data) return false;
    for (std::uint32_t r = 0; r < rows.count; ++r)
      if (!rows.data[r].data) return false;
    return true;
  }

  void fill(const T& v) {
    for (std::uint32_t r = 0; r < m && r < rows.count; ++r) rows.data[r].fill(v);
  }

  // Lines end in "\r\n", which operator>> accepts. The origins are not part of the text, so they
  // do not survive a round trip.
  void print(std::ostream& os) const override {
    os << "Matrix(" << m << ", " << n << ")\r\n";
    for (std::uint32_t r = 0; r < m && r < rows.count; ++r) os << rows.data[r] << "\r\n";
  }

  // result = this x b; b needs at least n rows.
  void multiply(Matrix& result, const Matrix& b) const {
    // result is resized and overwritten while the operands are still being read, so it must be a
    // different object from this matrix and from b.
    result.resize(m, b.n, false, true);
    for (std::uint32_t i = 0; i < m; ++i)
      for (std::uint32_t j = 0; j < b.n; ++j) {
        T sum = 0;
        for (std::uint32_t k = 0; k < n; ++k)
          sum = ft_detail::add<T>(ft_detail::mul<T>(at(i, k), b.at(k, j)), sum);
        result.at(i, j) = sum;
      }
  }

  // result = v x this (n elements); v needs at least m elements.
  void left_multiply(Array<T>& result, const Array<T>& v) const {
    // The products are added onto result, so it has to start at zero. It must not be the same
    // array as v. For {{1, 2, 3}, {4, 5, 6}} and v = {1, -1}, element 0 is 1 - 4 = -3.
    result.resize(n, false, true);
    result.fill(0);
    for (std::uint32_t j = 0; j < n; ++j)
      for (std::uint32_t i = 0; i < m; ++i)
        result.data[j] = ft_detail::add<T>(ft_detail::mul<T>(at(i, j), v.data[i]), result.data[j]);
  }

  // result = this x v (m elements); v needs at least n elements.
  void right_multiply(Array<T>& result, const Array<T>& v) const {
    // As in left_multiply, result is cleared before the sums and must not be v. Row {1, 2, 3}
    // times three ones gives 6.
    result.resize(m, false, true);
    result.fill(0);
    for (std::uint32_t i = 0; i < m; ++i)
      for (std::uint32_t j = 0; j < n; ++j)
        result.data[i] = ft_detail::add<T>(ft_detail::mul<T>(at(i, j), v.data[j]), result.data[i]);
  }

  // b needs at least m rows and n columns. Passing the matrix itself works and doubles it, since
  // each element is read and written once.
  void add(const Matrix& b) {
    for (std::uint32_t i = 0; i < m; ++i)
      for (std::uint32_t j = 0; j < n; ++j) at(i, j) = ft_detail::add<T>(b.at(i, j), at(i, j));
  }

  // Gauss-Jordan elimination with full pivoting, in place. False when a pivot is
  // at most 1e-9 in magnitude, when no pivot is left (the rest is all zero) or when
  // the running determinant exceeds 1e30; the matrix then holds partly reduced values.
  bool invert();

  T& at(std::uint32_t r, std::uint32_t c) { return rows.data[r].data[c]; }
  const T& at(std::uint32_t r, std::uint32_t c) const { return rows.data[r].data[c]; }

 private:
  // Sets the global array defaults and returns the row count unchanged, so that it can sit inside
  // a constructor argument. The defaults stay set afterwards and also shape arrays
  // default-constructed later.
  static std::uint32_t prepare(std::uint32_t rows_, std::uint32_t cols) {
    array_default_lower = 0;
    array_default_count = cols;
    return rows_;
  }
  static const Array<Array<T>>& prepare_copy(const Matrix& o) {
    array_default_lower = 0;
    array_default_count = o.n;
    return o.rows;
  }
};

// Works on a copy and builds the inverse in the same cells, so no separate identity matrix is
// needed. The size comes from n; with fewer stored rows than that it returns false and leaves the
// matrix unchanged.
template <class T>
bool Matrix<T>::invert() {
  const std::uint32_t size = n;
  if (rows.count < size) return false;
  Matrix a(*this);
  // used[j] marks row and column j as finished. One flag serves both because the row swap brings
  // each pivot onto the diagonal.
  bool* used = new bool[size]();
  // Two entries per step: the row where the pivot was found and the column it belongs to. They are
  // needed to undo the swaps at the end.
  auto* pairs = new std::uint32_t[2 * static_cast<std::size_t>(size) + 2]();
  bool ok = true;
  T det = 1;
  std::uint32_t pr = 0;
  std::uint32_t pc = 0;
  for (std::uint32_t s = 0; s < size; ++s) {
    double big = 0;
    bool found = false;
    for (std::uint32_t j = 0; j < size; ++j) {
      if (used[j]) continue;
      for (std::uint32_t k = 0; k < size; ++k) {
        if (used[k]) continue;
        double mag = ft_detail::magnitude(a.at(j, k));
        // The strict comparison keeps the first of equally large candidates and never picks a
        // zero.
        if (mag > big) {
          big = mag;
          pr = j;
          pc = k;
          found = true;
        }
      }
    }
    if (!found) {
      // Nothing but zeros is left: the matrix is singular.
      ok = false;
      // An equal pair makes the undo loop skip this step.
      pairs[2 * s] = pairs[2 * s + 1] = 0;
      continue;
    }
    used[pc] = true;
    pairs[2 * s] = pr;
    pairs[2 * s + 1] = pc;
    // Moves the pivot onto the diagonal. Swapping two rows flips the sign of the determinant.
    if (pr != pc) {
      for (std::uint32_t l = 0; l < size; ++l) std::swap(a.at(pr, l), a.at(pc, l));
      det = ft_detail::sub<T>(0, det);
    }
    T pivot = a.at(pc, pc);
    if (ft_detail::magnitude(pivot) <= 1e-9) ok = false;
    det = ft_detail::mul<T>(det, pivot);
    if (static_cast<double>(det) > 1e30) ok = false;
    // After a failure the later steps still pick pivots and swap rows, but no longer divide or
    // eliminate.
    if (!ok) continue;
    // Putting 1 in the pivot cell before the division leaves 1 / pivot there, which is the
    // inverse's own entry. A pivot of 4 becomes 0.25.
    a.at(pc, pc) = 1;
    for (std::uint32_t l = 0; l < size; ++l) a.at(pc, l) = ft_detail::div<T>(a.at(pc, l), pivot);
    for (std::uint32_t r = 0; r < size; ++r) {
      if (r == pc) continue;
      T factor = a.at(r, pc);
      // Clearing the cell first makes the subtraction leave the inverse's entry, minus factor
      // times 1 / pivot, instead of a plain zero. factor must be saved before this.
      a.at(r, pc) = 0;
      for (std::uint32_t l = 0; l < size; ++l)
        a.at(r, l) = ft_detail::sub<T>(a.at(r, l), ft_detail::mul<T>(a.at(pc, l), factor));
    }
  }
  // Row swaps in the input turn into column swaps in the inverse, undone last to first. {{0, 1},
  // {1, 0}} is reduced to the identity after one row swap; swapping columns 0 and 1 then gives the
  // right inverse.
  for (std::uint32_t s = size; s-- > 0;) {
    std::uint32_t r = pairs[2 * s];
    std::uint32_t c = pairs[2 * s + 1];
    if (r == c) continue;
    for (std::uint32_t k = 0; k < size; ++k) std::swap(a.at(k, r), a.at(k, c));
  }
  // The working copy is written back on failure too, so a caller who needs the old values must
  // keep a copy.
  rows = a.rows;
  delete[] used;
  delete[] pairs;
  return ok;
}

namespace ft_detail {

// A header dimension: a whole number from 0 up, with nothing else in the token.
inline bool read_dimension(const ft_String& token, std::uint32_t& out) {
  const char* s = token.c_str();
  char* end = nullptr;
  double v = std::strtod(s, &end);
  // No number was found at all, as in "x".
  if (end == s) return false;
  while (*end == ' ' || *end == '\t') ++end;
  // Anything but blanks after the number rejects the token, as in "2a".
  if (*end != '\0') return false;
  // The negated test also rejects NaN. The upper bound keeps the cast within range: 1e30 stops
  // here.
  if (!(v >= 0) || v >= 4294967296.0) return false;
  out = static_cast<std::uint32_t>(v);
  return true;
}

}  // namespace ft_detail

// Reads the text form that Matrix::print writes: a header line "Matrix(m, n)", then
// one line per row, either in the bracketed array form or as blank- or
// comma-separated values. Failures are reported on the "error" channel.
template <class T>
std::istream& operator>>(std::istream& is, Matrix<T>& mat) {
  if (is.eof()) return is;
  std::string line;
  std::getline(is, line);
  if (line.size() > 2048) line.resize(2048);
  // getline leaves the '\r' of a "\r\n" line end in place.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() < 6) return is;
  // A line that is not a matrix header ends the read without a report. The line is consumed and
  // mat stays as it was.
  for (int i = 0; i < 6; ++i)
    if (std::tolower(static_cast<unsigned char>(line[i])) != "matrix"[i]) return is;
  // Skips "matrix" and the one character after it, so "Matrix(2, 3)" leaves "2, 3)". A bare
  // "matrix" leaves nothing and fails the split below.
  ft_String rest(line.size() > 7 ? line.c_str() + 7 : "");
  List<ft_String> tokens;
  std::uint32_t rows_ = 0;
  std::uint32_t cols = 0;
  // The product is taken in double because 100000 x 100000 would wrap in 32 bits. The separate
  // limits catch a huge count paired with 0, whose product is 0.
  if (rest.split(tokens, ", )") != 2 || !ft_detail::read_dimension(*tokens.at(0), rows_) ||
      !ft_detail::read_dimension(*tokens.at(1), cols) ||
      static_cast<double>(rows_) * cols > ft_detail::kMaxReadElements ||
      rows_ > ft_detail::kMaxReadElements || cols > ft_detail::kMaxReadElements) {
    trace_out("error", "matrix dimensions not found, expectet Matrix(m, n)");
    return is;
  }
  // mat is changed only from here on, after the header has been accepted.
  mat.resize(rows_, cols, false, true);
  for (std::uint32_t r = 0; r < rows_; ++r) {
    // peek finds the end even when the last line had a newline. The loop goes on, so each missing
    // row gets its own report.
    if (!is.good() || is.peek() == std::char_traits<char>::eof()) {
      trace_out("error", "Matrix >>: EOD found after row %d, expected %d", static_cast<int>(r),
                static_cast<int>(rows_));
      continue;
    }
    ft_String text;
    read_line(is, text);
    Array<T> row(0u, 0);
    if (std::strchr(text.c_str(), '[')) {
      row = Array<T>(text);
    } else {
      // The row starts empty and grows by one per value, so its count tells how many values the
      // line held.
      List<ft_String> values;
      text.split(values, " \t,");
      std::int32_t k = 0;
      ListIter<ft_String> it(values);
      for (ft_String* v = it.first(); v; v = it.next())
        row.set(k++, ft_detail::element_from_text<T>(v->c_str(), v->c_str() + v->length()));
    }
    if (row.count == cols) {
      mat.rows.data[r] = row;
      // The copied row brings its own lower bound, which is replaced by the matrix's column
      // origin.
      mat.rows.data[r].lower = mat.col_origin;
    } else {
      // A row of the wrong length is reported and left out; the rows after it are still read.
      trace_out("error", "Matrix >>: Invalid row length: %d, expected %d", static_cast<int>(row.count),
                static_cast<int>(cols));
    }
  }
  return is;
}
