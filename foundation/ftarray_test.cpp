/*
 * Checks the Array template through its public members data, count, lower and deletable. Tests
 * build arrays with make, act on them, then compare plain copies from values or text from printed.
 * Messages sent to the trace box land in one shared vector, which BoxCapture empties and hooks up
 * for a test's scope. The later tests cover the text form: stream output, construction from a
 * bracketed string, and reading one line at a time.
 */
#include "ftarray.h"

#include <gtest/gtest.h>

#include <complex>
#include <sstream>
#include <string>
#include <vector>

#include "ftmatrix.h"

namespace {

std::vector<std::pair<std::string, std::string>> boxes;
// The strings are copied into the vector, so they need not outlive the call.
void capture_box(const char* channel, const char* text) { boxes.emplace_back(channel, text); }

// Swaps the trace hook for the lifetime of the object. Restoring it in the destructor also covers
// an ASSERT that leaves the test early, and clearing the list first lets a test count its own
// messages from zero.
struct BoxCapture {
  TraceBoxFn old;
  BoxCapture() : old(set_trace_box(capture_box)) { boxes.clear(); }
  ~BoxCapture() { set_trace_box(old); }
};

template <class T>
Array<T> make(std::initializer_list<T> values, std::int32_t lower = 0) {
  Array<T> a(static_cast<std::uint32_t>(values.size()), lower);
  std::uint32_t k = 0;
  // Writing through data counts from 0 whatever the lower bound is; operator[] would need lower
  // added to k.
  for (const T& v : values) a.data[k++] = v;
  return a;
}

template <class T>
std::vector<T> values(const Array<T>& a) {
  return std::vector<T>(a.data, a.data + a.count);
}

template <class T>
std::string printed(const T& v) {
  std::ostringstream os;
  os << v;
  return os.str();
}

TEST(Array, ResizeByCase) {
  Array<int> a = make({1, 2, 3, 4, 5, 6, 7, 8});
  // With the last flag false a smaller size is ignored and all 8 elements stay; with it true the
  // array is cut to its first 5.
  a.resize(5, true, false);
  EXPECT_EQ(a.count, 8u);
  a.resize(5, true, true);
  EXPECT_EQ(values(a), (std::vector<int>{1, 2, 3, 4, 5}));
  // Growing keeps the old elements. The two new ones are not checked, so no initial value is
  // promised for them here.
  a.resize(7, true, true);
  EXPECT_EQ(a.count, 7u);
  EXPECT_EQ(values(a)[4], 5);
  int* before = a.data;
  a.resize(7, false, true);
  EXPECT_EQ(a.data, before);  // same size: nothing happens
  EXPECT_EQ(a.lower, 0);
}

TEST(Array, SetGrowsExactlyToTheIndex) {
  Array<int> a = make({1, 2}, 10);
  // The count needed is index - lower + 1: index 12 under lower bound 10 gives 3, and index 18
  // below gives 9. Nothing is reserved beyond that.
  a.set(12, 3);
  EXPECT_EQ(a.count, 3u);
  EXPECT_EQ(a[12], 3);
  a.set(18, 9);
  EXPECT_EQ(a.count, 9u);
  EXPECT_EQ(a[18], 9);
  EXPECT_EQ(a[10], 1);
  // An index already inside the range only overwrites its element, so the count stays at 9.
  a.set(11, 7);
  EXPECT_EQ(a.count, 9u);
  EXPECT_EQ(a[11], 7);
}

TEST(Array, NonOwningArrayRefusesToGrowAndReports) {
  BoxCapture cap;
  int storage[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  Array<int> a(0u, 0);
  // The array's own block must be freed before data is pointed at the stack buffer, or it would
  // leak. Clearing deletable then marks the buffer as storage the array does not own.
  delete[] a.data;
  a.data = storage;
  a.count = 10;
  a.deletable = 0;
  a.resize(12, true, true);
  // Index 15 under lower bound 0 needs 16 elements, which is the 16 in the second message.
  a.set(15, 1);
  a.resize(4, true, true);  // shrinking is not reported and changes nothing
  EXPECT_EQ(a.count, 10u);
  EXPECT_EQ(a.data, storage);
  // ASSERT rather than EXPECT, because the lines below index into boxes.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].first, "Array");
  EXPECT_EQ(boxes[0].second, "Cannot extend non-deletable array: 12 to 10");
  EXPECT_EQ(boxes[1].second, "Cannot extend non-deletable array: 16 to 10");
  // Assignment of another size gives the array storage of its own.
  Array<int> other = make({7, 8});
  a = other;
  EXPECT_EQ(a.deletable, 1);
  EXPECT_EQ(values(a), (std::vector<int>{7, 8}));
  // Still 0, so the 7 went to new storage and not into the borrowed buffer.
  EXPECT_EQ(storage[0], 0);
}

TEST(Array, AssignmentAndEquality) {
  Array<int> src = make({4, 5, 6}, 5);
  Array<int> same_size = make({0, 0, 0}, 0);
  // With equal counts only the elements are copied and the target keeps its own lower bound, 0.
  // With differing counts, as below, the target takes over the source's lower bound 5 too.
  same_size = src;
  EXPECT_EQ(values(same_size), (std::vector<int>{4, 5, 6}));
  EXPECT_EQ(same_size.lower, 0);
  EXPECT_FALSE(same_size == src);  // same values, other lower bound

  Array<int> other_size = make({1, 2, 3, 4});
  other_size = src;
  EXPECT_EQ(other_size.count, 3u);
  EXPECT_EQ(other_size.lower, 5);
  EXPECT_TRUE(other_size == src);

  Array<int> copy(src);
  EXPECT_EQ(copy.lower, 5);
  EXPECT_TRUE(copy == src);
  // Index 6 is the second element under lower bound 5.
  copy[6] = 0;
  EXPECT_FALSE(copy == src);
  EXPECT_EQ(src[6], 5);  // deep copy

  Array<int> part(0u, 0);
  delete[] part.data;
  // The block was freed just above, so copy_from must neither read nor free the old pointer. The
  // arguments are a start index and a count: two elements from index 6 are 5 and 6. The lower
  // bound comes from the source, 5, not from the start index.
  part.copy_from(src, 6, 2);
  EXPECT_EQ(values(part), (std::vector<int>{5, 6}));
  EXPECT_EQ(part.lower, 5);

  // Self-assignment must not lose the elements.
  src = src;
  EXPECT_EQ(values(src), (std::vector<int>{4, 5, 6}));
}

TEST(Array, FillAndFillRange) {
  Array<float> a(5u, -2);
  a.fill(1.5f);
  // The arguments are a start index and a count, not two bounds: with lower bound -2, indices -1
  // and 0 are set and index 1 keeps 1.5.
  a.fill_range(-1, 2, 3.0f);
  EXPECT_EQ(values(a), (std::vector<float>{1.5f, 3.0f, 3.0f, 1.5f, 1.5f}));
}

TEST(Array, NestedArraysTakeTheDefaultDimensions) {
  // Needed only for its side effect: after a 3 by 7 matrix is built, a default-constructed Array
  // has 7 elements, and so has each inner array of a nested one.
  Matrix<float> m(3, 7);
  Array<int> plain;
  EXPECT_EQ(plain.count, 7u);
  EXPECT_EQ(plain.lower, 0);
  Array<Array<int>> nested(2u, 0);
  EXPECT_EQ(nested.data[1].count, 7u);
  nested.data[0].fill(1);
  Array<Array<int>> copy(nested);
  // Changing the copy must not reach the original's inner array, so the copy has to be deep at
  // both levels.
  copy.data[0].data[0] = 5;
  EXPECT_EQ(nested.data[0].data[0], 1);
}

TEST(Array, SortIndex) {
  struct Case {
    std::vector<float> keys;
    bool ascending;
    std::vector<int> expected;
  };
  // Each result lists positions in sorted order: for keys 3, 1, 2 descending, position 0 holds the
  // 3, position 2 the 2 and position 1 the 1. The rows with equal keys pin the exact order the
  // algorithm leaves, which is not the original one: three equal keys give 1, 2, 0 in both
  // directions. A stable sort would fail them.
  const Case cases[] = {
      {{3, 1, 2}, false, {0, 2, 1}},
      {{3, 1, 2}, true, {1, 2, 0}},
      {{5, 5, 1, 5}, false, {1, 0, 3, 2}},
      {{2, 2, 2}, false, {1, 2, 0}},
      {{2, 2, 2}, true, {1, 2, 0}},
      {{7.0f, 3.5f, 9.25f, 3.5f, 0.0f}, false, {2, 0, 3, 1, 4}},
  };
  for (const Case& c : cases) {
    Array<float> keys(static_cast<std::uint32_t>(c.keys.size()), 0);
    for (std::size_t k = 0; k < c.keys.size(); ++k) keys.data[k] = c.keys[k];
    Array<int> index(static_cast<std::uint32_t>(c.keys.size()), 0);
    keys.sort_index(index, c.ascending);
    EXPECT_EQ(values(index), c.expected) << printed(keys) << " ascending " << c.ascending;
    EXPECT_EQ(index.lower, 0);
  }
  // The index array's own lower bound is added to every position.
  Array<int> ints = make({3, 1, 2});
  // One element is too few for three keys, so sort_index must also resize the index array.
  // Positions 1, 2, 0 plus 10 give 11, 12, 10.
  Array<int> index(1u, 10);
  ints.sort_index(index, true);
  EXPECT_EQ(index.lower, 10);
  EXPECT_EQ(values(index), (std::vector<int>{11, 12, 10}));
}

TEST(Array, SortIndexOfAnEmptyArrayIsEmpty) {
  Array<float> none(0u, 0);
  // An index array that already has elements is emptied but keeps its lower bound.
  Array<int> index = make({4, 5}, 3);
  none.sort_index(index, false);
  EXPECT_EQ(index.count, 0u);
  EXPECT_EQ(index.lower, 3);
  Array<int> fresh(0u, 0);
  none.sort_index(fresh, true);
  EXPECT_EQ(fresh.count, 0u);
}

TEST(Array, SortIndexOfOneElement) {
  Array<int> one = make({42}, 7);
  Array<int> index = make({-1, -1, -1});
  one.sort_index(index, false);
  // A single key is a case of its own: the value written is the key array's lower bound, 7, and
  // the index array is not cut to one element, so the other two entries survive.
  EXPECT_EQ(values(index), (std::vector<int>{7, -1, -1}));
}

TEST(Array, Sort) {
  Array<int> a = make({4, 1, 3, 2, 5});
  a.sort(true);
  EXPECT_EQ(values(a), (std::vector<int>{1, 2, 3, 4, 5}));
  a.sort(false);
  EXPECT_EQ(values(a), (std::vector<int>{5, 4, 3, 2, 1}));
  // 3000000000 does not fit a signed int; compared as signed it would be negative and come first.
  Array<unsigned> u = make<unsigned>({3000000000u, 1u, 2u});
  u.sort(true);
  EXPECT_EQ(values(u), (std::vector<unsigned>{1u, 2u, 3000000000u}));
  Array<int> empty(0u, 0);
  empty.sort(true);
  Array<int> one = make({9});
  one.sort(false);
  EXPECT_EQ(values(one), (std::vector<int>{9}));
}

#ifndef NDEBUG
// Compiled only without NDEBUG. Indices 0 and 4 lie just outside the range 1 to 3; set can grow
// upwards but not below the lower bound, hence its separate message.
TEST(ArrayDeathTest, DebugBuildsCatchBadIndices) {
  Array<int> a = make({1, 2, 3}, 1);
  EXPECT_DEATH(a[0] = 1, "out of range");
  EXPECT_DEATH(a[4] = 1, "out of range");
  EXPECT_DEATH(a.set(0, 1), "lower bound");
}
#endif

// ---- Text form ----

TEST(ArrayText, Printing) {
  EXPECT_EQ(printed(Array<int>(0u, 0)), "[]");
  EXPECT_EQ(printed(make({7})), "[7]");
  EXPECT_EQ(printed(make({1, -2, 3})), "[1, -2, 3]");
  Array<Array<float>> nested(2u, 0);
  nested.data[0] = make({1.0f, 2.0f});
  nested.data[1] = make({3.0f});
  EXPECT_EQ(printed(nested), "[[1, 2], [3]]");
  EXPECT_EQ(printed(make<unsigned>({4294967295u})), "[4294967295]");
  // Elements follow the stream's default precision of six significant digits, so 1234567 loses its
  // last digit.
  EXPECT_EQ(printed(make<float>({0.1f, 1234567.0f})), "[0.1, 1.23457e+06]");
  EXPECT_EQ(printed(make<unsigned char>({'a', 'b'})), "[a, b]");
  // Complex numbers print with a space after the comma, unlike the standard library's own
  // operator.
  EXPECT_EQ(printed(make<std::complex<double>>({{1.5, -2}})), "[(1.5, -2)]");
  std::ostringstream words;
  // Flags set on the stream apply to the elements; without boolalpha the same array prints 1 and
  // 0.
  words << std::boolalpha << make<bool>({true, false});
  EXPECT_EQ(words.str(), "[true, false]");
  EXPECT_EQ(printed(make<bool>({true, false})), "[1, 0]");
  Array<List<int>> lists(1u, 0);
  lists.data[0].append(1);
  lists.data[0].append(2);
  EXPECT_EQ(printed(lists), "[( 1,2 )]");
}

TEST(ArrayText, TextConstructor) {
  struct Case {
    const char* text;
    std::vector<int> expected;
  };
  // Fractions are cut towards zero, an element without a number counts as 0, and a text without
  // elements gives one element, 0, rather than an empty array. For the wrapped value, 5000000000 -
  // 4294967296 = 705032704.
  const Case cases[] = {
      {"[1, 2, 3]", {1, 2, 3}},
      {"  [ 4 ,5 ] trailing", {4, 5}},
      {"[2.9, -2.9]", {2, -2}},
      {"[1, x]", {1, 0}},
      {"[]", {0}},
      {"[1e3, 5000000000]", {1000, 705032704}},  // wraps to the low 32 bits
      {"[1e300]", {0}},
      {"no bracket at all", {0}},
      {"", {0}},
      {"[1, 2", {1, 2}},  // unclosed: stops at the end of the text
      {"[", {0}},
      // Decimal numbers only: no hexadecimal, infinity or not-a-number.
      {"[0x10, 0X1p4, 017]", {0, 0, 17}},
      {"[inf, -infinity, nan, NAN(1)]", {0, 0, 0, 0}},
      {"[+7, -.5e1, .25e+3, 3.e1]", {7, -5, 250, 30}},
      {"[1e, 2e+, 4E-, 5ex]", {1, 2, 4, 5}},  // an exponent needs digits
      {"[., -, +., e5]", {0, 0, 0, 0}},
      {"[\t 6\n, 8abc]", {6, 8}},
  };
  for (const Case& c : cases) {
    Array<int> a{ft_String(c.text)};
    EXPECT_EQ(values(a), c.expected) << c.text;
    EXPECT_EQ(a.lower, 0);
    EXPECT_EQ(a.deletable, 1);
  }
  Array<unsigned> u{ft_String("[-1]")};
  EXPECT_EQ(values(u), (std::vector<unsigned>{4294967295u}));
  Array<float> f{ft_String("[0.5, -1.25e1]")};
  EXPECT_EQ(values(f), (std::vector<float>{0.5f, -12.5f}));
  // The hexadecimal form reads as 0 because conversion stops at the x, while 1e5x keeps the number
  // before it.
  Array<float> odd{ft_String("[0x1.8p1, inf, -nan, 1e5x, 1e39]")};
  ASSERT_EQ(odd.count, 5u);
  EXPECT_EQ(values(odd), (std::vector<float>{0.0f, 0.0f, 0.0f, 1e5f, HUGE_VALF}));  // too large: rounds to infinity
}

TEST(ArrayText, NestedTextConstructor) {
  // The comma inside the inner brackets must not split the outer list, so there are two elements,
  // not three.
  Array<Array<int>> a{ft_String("[[1, 2], [3]]")};
  ASSERT_EQ(a.count, 2u);
  EXPECT_EQ(values(a.data[0]), (std::vector<int>{1, 2}));
  EXPECT_EQ(values(a.data[1]), (std::vector<int>{3}));
  Array<Array<float>> unclosed{ft_String("[[1, 2], [3")};
  ASSERT_EQ(unclosed.count, 2u);
  EXPECT_EQ(values(unclosed.data[1]), (std::vector<float>{3}));
  // The single element made for an empty list is itself built from text without numbers, so it
  // holds one 0.
  Array<Array<unsigned>> empty{ft_String("[]")};
  ASSERT_EQ(empty.count, 1u);
  EXPECT_EQ(values(empty.data[0]), (std::vector<unsigned>{0}));
}

TEST(ArrayText, PrintedFormReadsBack) {
  // The smallest int is written as a subtraction because 2147483648 is not an int literal.
  // Equality also compares lower bounds, which works here because both sides start at 0.
  Array<int> ints = make({-5, 0, 2147483647, -2147483647 - 1});
  EXPECT_TRUE(Array<int>(ft_String(printed(ints).c_str())) == ints);
  Array<unsigned> uns = make<unsigned>({0u, 4294967295u, 12u});
  EXPECT_TRUE(Array<unsigned>(ft_String(printed(uns).c_str())) == uns);
  // These values survive printing with six digits; one needing more would not read back equal.
  Array<float> floats = make<float>({0.5f, -3.25f, 1e-3f});
  EXPECT_TRUE(Array<float>(ft_String(printed(floats).c_str())) == floats);
  Array<Array<int>> nested(3u, 0);
  nested.data[0] = make({1, 2});
  nested.data[1] = make({3});
  nested.data[2] = make({4, 5, 6});
  EXPECT_TRUE(Array<Array<int>>(ft_String(printed(nested).c_str())) == nested);
}

TEST(ArrayText, LineReader) {
  // Each extraction takes one line, and runs of tabs or spaces count as one separator. Elements
  // past the last token keep their values, and the six-number line makes the array grow from 5 to
  // 6.
  std::istringstream in("7\n// 1 2 3\n\n1\t2  3\n  8  9 10 11 12 13 \n");
  Array<float> a(5u, 0);
  a.fill(-1);
  in >> a;
  EXPECT_EQ(values(a), (std::vector<float>{7, -1, -1, -1, -1}));
  in >> a;  // comment
  in >> a;  // empty line
  EXPECT_EQ(values(a), (std::vector<float>{7, -1, -1, -1, -1}));
  in >> a;
  EXPECT_EQ(values(a), (std::vector<float>{1, 2, 3, -1, -1}));
  in >> a;
  EXPECT_EQ(values(a), (std::vector<float>{8, 9, 10, 11, 12, 13}));
  in >> a;
  in >> a;  // at the end: nothing
  EXPECT_EQ(a.count, 6u);

  Array<int> one = make({5});
  std::istringstream grow("1 2.5 3\n");
  grow >> one;
  EXPECT_EQ(values(one), (std::vector<int>{1, 2, 3}));

  // The bracketed form is not the line form: "[1," converts to 0.
  std::istringstream bracketed("[1, 2]\n");
  Array<int> b = make({9, 9});
  bracketed >> b;
  EXPECT_EQ(values(b), (std::vector<int>{0, 2}));

  // Token k goes to index k: under a lower bound of 2 the first two have no place;
  // under -1 the element with index -1 keeps its value.
  Array<int> above = make({-1, -1, -1}, 2);
  std::istringstream four("1 2 3 4\n");
  four >> above;
  EXPECT_EQ(above.lower, 2);
  EXPECT_EQ(values(above), (std::vector<int>{3, 4, -1}));
  // Indices -1 and 0 exist at first. The tokens go to 0, 1 and 2, so the array grows to 2 - (-1) +
  // 1 = 4 elements.
  Array<int> below = make({-1, -1}, -1);
  std::istringstream three("5 6 7\n");
  three >> below;
  EXPECT_EQ(below.lower, -1);
  EXPECT_EQ(values(below), (std::vector<int>{-1, 5, 6, 7}));
  // Indices 0 and 1 both lie below 10, so the line changes nothing.
  Array<int> far = make({-1}, 10);
  std::istringstream two("8 9\n");
  two >> far;
  EXPECT_EQ(values(far), (std::vector<int>{-1}));

  // Blanks separate the tokens, so an inner array in this form must be written without spaces.
  std::istringstream nested("[1,2,3] [4]\n");
  Array<Array<int>> n(1u, 0);
  nested >> n;
  ASSERT_EQ(n.count, 2u);
  EXPECT_EQ(values(n.data[0]), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(values(n.data[1]), (std::vector<int>{4}));
}

}  // namespace
