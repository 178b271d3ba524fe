/*
 * Checks the matrix through its public members: construction, copying, resizing, products,
 * inversion and the text form. Small tables are built from nested braces and compared exactly, or
 * within a tolerance for float results. The reader tests swap the trace box function for one that
 * stores each report, so they can compare the reports word for word. The store is shared by the
 * whole file and has to be emptied before each use.
 */
#include "ftmatrix.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::pair<std::string, std::string>> boxes;
void capture_box(const char* channel, const char* text) { boxes.emplace_back(channel, text); }
// Installs the capture for one scope. The constructor keeps the previous function and empties the
// store; the destructor puts the function back even if a fatal assertion leaves the test early.
struct BoxCapture {
  TraceBoxFn old;
  BoxCapture() : old(set_trace_box(capture_box)) { boxes.clear(); }
  ~BoxCapture() { set_trace_box(old); }
};

// The width comes from the first row, so there must be at least one row, and no row may be longer
// than the first because at() does not check bounds.
template <class T>
Matrix<T> make(std::initializer_list<std::initializer_list<T>> rows) {
  Matrix<T> m(static_cast<std::uint32_t>(rows.size()), static_cast<std::uint32_t>(rows.begin()->size()));
  std::uint32_t r = 0;
  for (auto& row : rows) {
    std::uint32_t c = 0;
    for (T v : row) m.at(r, c++) = v;
    ++r;
  }
  return m;
}

template <class T>
std::string printed(const T& v) {
  std::ostringstream os;
  os << v;
  return os.str();
}

// The fatal size checks leave this helper before any element is read outside the smaller matrix.
// They do not end the calling test. A tolerance of 0 asks for equal values.
void expect_near(const Matrix<float>& a, const Matrix<float>& b, float tol) {
  ASSERT_EQ(a.m, b.m);
  ASSERT_EQ(a.n, b.n);
  for (std::uint32_t i = 0; i < a.m; ++i)
    for (std::uint32_t j = 0; j < a.n; ++j) EXPECT_NEAR(a.at(i, j), b.at(i, j), tol) << i << "," << j;
}

TEST(Matrix, PrintAndConstruction) {
  EXPECT_EQ(printed(make<int>({{1, 2}, {3, 4}})), "Matrix(2, 2)\r\n[1, 2]\r\n[3, 4]\r\n");
  Matrix<float> d;
  EXPECT_EQ(d.m, 1u);
  EXPECT_EQ(d.n, 1u);
  EXPECT_TRUE(d.is_valid());
  Matrix<unsigned> big(3, 7);
  // Shows the side effect of the constructor: an array default-constructed after a 3 x 7 matrix
  // gets 7 elements from index 0.
  Array<int> later;
  EXPECT_EQ(later.count, 7u);
  EXPECT_EQ(later.lower, 0);
  EXPECT_EQ(big.rows.data[2].count, 7u);
}

TEST(Matrix, EqualityAndCopies) {
  Matrix<int> a = make<int>({{1, 2, 3}, {4, 5, 6}});
  Matrix<int> copy(a);
  EXPECT_TRUE(copy == a);
  // Changing the copy must leave a alone, which shows that the rows are not shared.
  copy.at(1, 2) = 0;
  EXPECT_FALSE(copy == a);
  EXPECT_EQ(a.at(1, 2), 6);
  // The same six numbers in a 3 x 2 shape are not equal to the 2 x 3 table.
  EXPECT_FALSE(a == make<int>({{1, 2}, {3, 4}, {5, 6}}));
  Matrix<int> assigned;
  assigned = a;
  EXPECT_TRUE(assigned == a);
}

TEST(Matrix, ResizeAndFill) {
  Matrix<int> m = make<int>({{1, 2}, {3, 4}});
  // With keep set, the old element 4 must still be at (1, 1) after growing.
  m.resize(3, 3, true, true);
  EXPECT_EQ(m.m, 3u);
  EXPECT_EQ(m.rows.count, 3u);
  EXPECT_EQ(m.at(1, 1), 4);
  for (std::uint32_t r = 0; r < 3; ++r) EXPECT_EQ(m.rows.data[r].count, 3u);
  m.fill(7);
  EXPECT_EQ(printed(m), "Matrix(3, 3)\r\n[7, 7, 7]\r\n[7, 7, 7]\r\n[7, 7, 7]\r\n");
}

TEST(Matrix, Products) {
  Matrix<float> a = make<float>({{1, 2, 3}, {4, 5, 6}});
  Matrix<float> b = make<float>({{1, 0, 2, 1}, {0, 1, 1, 1}, {1, 1, 0, 1}});
  // Starts with the wrong shape on purpose: multiply has to resize it to 2 x 4. The first element
  // is 1*1 + 2*0 + 3*1 = 4.
  Matrix<float> result(7, 1);
  a.multiply(result, b);
  expect_near(result, make<float>({{4, 5, 4, 6}, {10, 11, 13, 15}}), 0);

  Array<float> v(2u, 0);
  v.data[0] = 1;
  v.data[1] = -1;
  Array<float> left(5u, 0);
  a.left_multiply(left, v);
  ASSERT_EQ(left.count, 3u);
  EXPECT_EQ(left.data[0], -3);
  EXPECT_EQ(left.data[2], -3);
  Array<float> w(3u, 0);
  w.fill(1);
  Array<float> right(0u, 0);
  a.right_multiply(right, w);
  ASSERT_EQ(right.count, 2u);
  EXPECT_EQ(right.data[0], 6);
  EXPECT_EQ(right.data[1], 15);

  a.add(make<float>({{1, 1, 1}, {1, 1, 1}}));
  EXPECT_EQ(a.at(1, 2), 7);
  // INT_MAX + 1 must wrap to INT_MIN. The expected value is written as a subtraction because
  // 2147483648 does not fit an int literal.
  Matrix<int> wrap = make<int>({{2147483647}});
  wrap.add(make<int>({{1}}));
  EXPECT_EQ(wrap.at(0, 0), -2147483647 - 1);
}

TEST(Matrix, InvertCases) {
  Matrix<float> id = make<float>({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
  Matrix<float> m = id;
  EXPECT_TRUE(m.invert());
  expect_near(m, id, 0);
  m = make<float>({{2, 0}, {0, 4}});
  EXPECT_TRUE(m.invert());
  expect_near(m, make<float>({{0.5f, 0}, {0, 0.25f}}), 0);
  m = make<float>({{0, 1}, {1, 0}});
  EXPECT_TRUE(m.invert());
  expect_near(m, make<float>({{0, 1}, {1, 0}}), 0);

  // The pivot 1 is taken first; the 1e-10 left over is below the 1e-9 limit.
  m = make<float>({{1e-10f, 0}, {0, 1}});
  EXPECT_FALSE(m.invert());
  // The determinant, about 1e40, exceeds the 1e30 limit. The limit applies to the signed value, so
  // the same matrix with one negative entry passes below.
  m = make<float>({{1e20f, 0}, {0, 1e20f}});
  EXPECT_FALSE(m.invert());
  m = make<float>({{-1e20f, 0}, {0, 1e20f}});
  EXPECT_TRUE(m.invert());
  // After the pivot 4 is eliminated, the remaining cell is 1 - 0.5 * 2 = 0, so no second pivot is
  // found.
  m = make<float>({{1, 2}, {2, 4}});
  EXPECT_FALSE(m.invert());
  m = make<float>({{0, 0}, {0, 0}});
  EXPECT_FALSE(m.invert());
  Matrix<int> z = make<int>({{0, 0}, {0, 0}});
  EXPECT_FALSE(z.invert());
  Matrix<int> neg = make<int>({{-1, 0}, {0, -2147483647 - 1}});
  neg.invert();  // integer pivots of -1 and INT_MIN must not trap
}

TEST(Matrix, TimesItsInverseIsTheIdentity) {
  // The fixed seed makes every run use the same matrices.
  std::mt19937 gen(99);
  std::uniform_real_distribution<float> dist(-3, 3);
  for (std::uint32_t size : {1u, 2u, 4u, 6u}) {
    for (int run = 0; run < 10; ++run) {
      Matrix<float> a(size, size);
      // Adding 6 to values from -3 to 3 keeps the diagonal between 3 and 9, away from zero.
      for (std::uint32_t i = 0; i < size; ++i)
        for (std::uint32_t j = 0; j < size; ++j) a.at(i, j) = dist(gen) + (i == j ? 6.0f : 0.0f);
      Matrix<float> inv(a);
      ASSERT_TRUE(inv.invert());
      Matrix<float> product;
      a.multiply(product, inv);
      Matrix<float> id(size, size);
      id.fill(0);
      for (std::uint32_t i = 0; i < size; ++i) id.at(i, i) = 1;
      expect_near(product, id, 1e-5f);
    }
  }
}

TEST(Matrix, ReadsItsPrintedForm) {
  BoxCapture cap;
  Matrix<float> m = make<float>({{1.5f, -2}, {0, 3}, {4, 5}});
  std::istringstream in(printed(m));
  Matrix<float> back;
  in >> back;
  EXPECT_TRUE(back == m);
  // Covers an upper-case header, plain "\n" line ends, a comment and a blank line between rows,
  // and both blank and comma separators.
  std::istringstream plain("MATRIX(2, 3)\n// comment\n1 2 3\n\n4,5,6\n");
  Matrix<int> p;
  plain >> p;
  EXPECT_TRUE(p == make<int>({{1, 2, 3}, {4, 5, 6}}));
  EXPECT_TRUE(boxes.empty());
}

TEST(Matrix, ReaderFailures) {
  BoxCapture cap;
  const std::string dims = "matrix dimensions not found, expectet Matrix(m, n)";
  struct Case {
    const char* text;
    std::vector<std::string> reports;
  };
  // Each case pairs an input with the exact reports it must cause. A first line that is not a
  // matrix header causes none.
  const Case cases[] = {
      {"mat(2, 3)\n[1, 2, 3]\n", {}},
      {"matrix(2)\n", {dims}},
      {"matrix(-2, 3)\n", {dims}},
      {"matrix(x, 3)\n", {dims}},
      {"matrix(2a, 3)\n", {dims}},
      {"matrix(100000, 100000)\n", {dims}},
      {"matrix(1e30, 1)\n", {dims}},
      {"matrix", {dims}},
      {"matrix(3, 2)\n[1, 2]", {"Matrix >>: EOD found after row 1, expected 3",
                                "Matrix >>: EOD found after row 2, expected 3"}},
      {"matrix(3, 2)\n[1, 2]\n", {"Matrix >>: EOD found after row 1, expected 3",
                                  "Matrix >>: EOD found after row 2, expected 3"}},
      {"matrix(2, 2)\n[1, 2, 3]\n[1, 2]\n", {"Matrix >>: Invalid row length: 3, expected 2"}},
  };
  for (const Case& c : cases) {
    // All cases share one capture, so reports of the previous case must go first.
    boxes.clear();
    Matrix<int> m = make<int>({{9}});
    std::istringstream in(c.text);
    in >> m;
    std::vector<std::string> got;
    for (auto& b : boxes) {
      EXPECT_EQ(b.first, "error");
      got.push_back(b.second);
    }
    EXPECT_EQ(got, c.reports) << c.text;
    // When the header is not accepted, the target must still hold its old single 9.
    if (c.reports.empty() || c.reports[0] == dims) {
      EXPECT_TRUE(m == make<int>({{9}})) << c.text;
    }
  }
}

}  // namespace
