/*
 * Tests the string handle through its visible text and through its body pointer and reference
 * count, which show whether a change was made in place, was shared with copies or led to a new
 * body. Tables of cases cover replace and is_number, and the hex form is checked by a round trip
 * and by damaged input. Tests of in-place work depend on the order of their steps, because each
 * assignment sets the length that the next one is measured against.
 */
#include "ftstring.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> tokens(const List<ft_String>& l) {
  std::vector<std::string> out;
  for (int i = 0; i < l.count; ++i) out.emplace_back(l.at(i)->c_str());
  return out;
}

TEST(String, CopiesShareTheBody) {
  ft_String a("MiXed");
  ft_String b(a);
  EXPECT_EQ(a.body_ptr(), b.body_ptr());
  EXPECT_EQ(a.ref_count(), 2);
  // The change made through b shows in a, as both read one body.
  b.lower();
  EXPECT_STREQ(a.c_str(), "mixed");
  a += ft_String("!");
  EXPECT_STREQ(a.c_str(), "mixed!");
  EXPECT_STREQ(b.c_str(), "mixed");
  // Appending moved a to a new body, so b is the only owner of the old one.
  EXPECT_EQ(b.ref_count(), 1);
  ft_String c = b;
  c.upper();
  EXPECT_STREQ(b.c_str(), "MIXED");
}

TEST(String, AssignmentWorksInPlaceOnlyWhenAllowed) {
  ft_String s("sixlet");
  const StringBody* body = s.body_ptr();
  s = "abc";
  EXPECT_EQ(s.body_ptr(), body);
  EXPECT_STREQ(s.c_str(), "abc");
  s = "eightlet";
  // The new body is allocated before the old one is freed, so the two addresses cannot be the
  // same.
  EXPECT_NE(s.body_ptr(), body);
  EXPECT_STREQ(s.c_str(), "eightlet");

  ft_String shared(s);
  s = "x";  // shared body: a new one, the copy keeps its text
  EXPECT_STREQ(shared.c_str(), "eightlet");
  EXPECT_STREQ(s.c_str(), "x");
  s = s.c_str();  // own text
  EXPECT_STREQ(s.c_str(), "x");
}

TEST(String, ConstructionAndConcatenation) {
  EXPECT_STREQ(ft_String(-42).c_str(), "-42");
  EXPECT_STREQ(ft_String(123456789L).c_str(), "123456789");
  EXPECT_STREQ(ft_String(0.1).c_str(), "0.1");
  // Six significant digits are kept, so the last figure of the number is lost.
  EXPECT_STREQ(ft_String(1234567.0).c_str(), "1.23457e+06");
  EXPECT_STREQ(("a" + ft_String("b") + "c").c_str(), "abc");
  EXPECT_TRUE(ft_String("x") == "x");
  EXPECT_TRUE(ft_String() == "");
}

TEST(String, Substr) {
  ft_String s("abcdef");
  EXPECT_STREQ(s.substr(2, 3).c_str(), "cde");
  EXPECT_STREQ(s.substr(2, -1).c_str(), "cdef");
  ft_String padded = s.substr(4, 6);
  EXPECT_STREQ(padded.c_str(), "ef");
  // Places 2 to 5 are padding and place 6 is the closing NUL.
  for (int i = 2; i <= 6; ++i) EXPECT_EQ(padded[i], '\0');
  EXPECT_STREQ(s.substr(10, 3).c_str(), "");
}

TEST(String, Replace) {
  struct Case {
    const char* text;
    const char* find;
    const char* with;
    bool all;
    const char* result;
    int count;
  };
  // In the fourth case the text goes from "abab" to "baab", "baba" and "bbaa", which makes three
  // replacements: each of the last two matches is the first one found at that point.
  const Case cases[] = {
      {"abb", "ab", "a", true, "a", 2},       // the new match is replaced too
      {"aa", "a", "ba", true, "baba", 2},     // resumes behind the inserted text
      {"aab", "ab", "ba", true, "baa", 2},    // starts again from the beginning
      {"abab", "ab", "ba", true, "bbaa", 3},
      {"ab", "ab", "bbaa", true, "bbaa", 1},
      {"abc", "", "x", true, "abc", 0},       // empty search text
      {"a.b.c", ".", "::", false, "a::b.c", 1},
      {"a.b.c", ".", "", true, "abc", 2},
      {"xyz", "q", "r", true, "xyz", 0},
  };
  for (const Case& c : cases) {
    ft_String s(c.text);
    EXPECT_EQ(s.replace(c.find, c.with, c.all), c.count) << c.text << " " << c.find;
    EXPECT_STREQ(s.c_str(), c.result) << c.text << " " << c.find;
  }
  // A replacement that keeps re-creating a match (each one in front of the last)
  // stops at the length bound: 3 characters, 2 more each time.
  ft_String grows("aab");
  const int bound = 3 * 16 + static_cast<int>(ft_String::kReplaceGrowth);
  // The bound is 48 + 4096 = 4144, so (4144 - 3) / 2 gives 2070 replacements and a length of 4143;
  // one more would make 4145.
  EXPECT_EQ(grows.replace("ab", "bbaa", true), (bound - 3) / 2);
  EXPECT_EQ(grows.length(), static_cast<std::size_t>(3 + (bound - 3) / 2 * 2));
  EXPECT_EQ(std::string(grows.c_str()).substr(0, 6), "bbbbbb");
  EXPECT_EQ(std::string(grows.c_str()).substr(grows.length() - 3), "aaa");
  ft_String s("hello");
  const StringBody* body = s.body_ptr();
  s.replace("ll", "L", true);
  EXPECT_EQ(s.body_ptr(), body);  // shorter, unshared: in place
  ft_String copy(s);
  // The new text is as long as the old one, but the body is now shared, so a new one is made and
  // the copy keeps "heLo".
  s.replace("L", "l", true);
  EXPECT_STREQ(copy.c_str(), "heLo");
  EXPECT_STREQ(s.c_str(), "helo");
}

TEST(String, Split) {
  List<ft_String> l;
  // An entry left from before shows that split empties the list first.
  l.append("old");
  EXPECT_EQ(ft_String(",a,,b,").split(l, ","), 2);
  EXPECT_EQ(tokens(l), (std::vector<std::string>{"a", "b"}));
  ft_String text("2, 3)");
  // Each character of the second argument separates by itself, so the comma and blank together act
  // as one gap.
  EXPECT_EQ(text.split(l, ", )"), 2);
  EXPECT_STREQ(text.c_str(), "2, 3)");
  EXPECT_EQ(ft_String("").split(l, ","), 0);
  EXPECT_EQ(ft_String(",,,").split(l, ","), 0);
}

TEST(String, Predicates) {
  EXPECT_TRUE(ft_String("   // note").is_comment());
  // Only blanks may stand before the slashes; a tab does not count.
  EXPECT_FALSE(ft_String("\t// note").is_comment());
  EXPECT_FALSE(ft_String("/ /").is_comment());
  struct Num {
    const char* text;
    bool number;
  };
  // White space is ignored and an empty text counts as a number, but a minus after a figure or an
  // exponent does not pass.
  const Num nums[] = {{" -1.5", true}, {"1-2", false}, {"--1", false}, {"", true},
                      {"12\r\n", true}, {"1e5", false}, {"-.5", true}, {"5-", false}};
  for (const Num& n : nums) EXPECT_EQ(ft_String(n.text).is_number(), n.number) << n.text;
}

TEST(String, Identifier) {
  EXPECT_STREQ(ft_String("3 fonts").identifier().c_str(), "a3_fonts");
  // The trailing '!' is cut off first, then the blank at the start is dropped without an
  // underscore.
  EXPECT_STREQ(ft_String(" speed!").identifier().c_str(), "speed");
  EXPECT_STREQ(ft_String("x-y").identifier().c_str(), "x_y");
  EXPECT_STREQ(ft_String("!!").identifier().c_str(), "");
}

TEST(String, TrimRight) {
  ft_String s("ab  ");
  ft_String copy(s);
  EXPECT_EQ(s.trim_right(), 1);
  // Trimming writes into the shared body, so the copy is shortened too.
  EXPECT_STREQ(copy.c_str(), "ab");
  ft_String blanks("   ");
  EXPECT_EQ(blanks.trim_right(), -1);
  EXPECT_STREQ(blanks.c_str(), "   ");
  EXPECT_EQ(ft_String("").trim_right(), -1);
}

TEST(String, HexKey) {
  const char* key = "Kx9#pQ2!zZm";
  ft_String empty("");
  empty.encode_hex_key(key);
  EXPECT_STREQ(empty.c_str(), "00");
  EXPECT_FALSE(empty.decode_hex_key(key));

  for (const char* text : {"a", "secret", "Longer than the key word, with blanks"}) {
    ft_String s(text);
    s.encode_hex_key(key);
    // Each character takes two digits and a blank, and the check byte adds two: "secret" gives 3 *
    // 6 + 2 = 20.
    EXPECT_EQ(s.length(), 3 * std::string(text).size() + 2);
    // Built from the characters, so it has a body of its own and still holds the encoded form
    // after s is decoded.
    ft_String encoded(s.c_str());
    EXPECT_TRUE(s.decode_hex_key(key)) << text;
    EXPECT_STREQ(s.c_str(), text);

    // A changed check digit fails and leaves the text as it was.
    std::string bad(encoded.c_str());
    // The last digit is the low half of the check byte, so any other digit there no longer matches
    // the sum.
    bad.back() = bad.back() == '0' ? '1' : '0';
    ft_String broken(bad.c_str());
    EXPECT_FALSE(broken.decode_hex_key(key));
    EXPECT_STREQ(broken.c_str(), bad.c_str());
  }
  // Upper-case digits are read too; a control character fails.
  ft_String upper("");
  upper = "61 61";  // 'a' with a zero key byte... not with this key: check fails
  EXPECT_FALSE(upper.decode_hex_key(key));
  ft_String ok("61 61");
  EXPECT_TRUE(ok.decode_hex_key(""));
  EXPECT_STREQ(ok.c_str(), "a");
  ft_String ctrl("01 01");
  EXPECT_FALSE(ctrl.decode_hex_key(""));
  ft_String caps("4A 4a");
  EXPECT_TRUE(caps.decode_hex_key(""));
  EXPECT_STREQ(caps.c_str(), "J");
  // In turn: no hex digits, a second group with one digit, fewer than four characters, and a
  // second group that starts at place 3 and reads "1" and a blank.
  for (const char* junk : {"zz 00", "61 6", "61", "6161 "}) {
    ft_String j(junk);
    EXPECT_FALSE(j.decode_hex_key(key)) << junk;
    EXPECT_STREQ(j.c_str(), junk);
  }
}

TEST(String, ReadLine) {
  // The first call has to pass an empty line and two comments, and drop the CR, before it returns
  // "first".
  std::istringstream in("\n// comment\n  // indented comment\nfirst\r\n\nsecond\n// last");
  ft_String s("keep");
  read_line(in, s);
  EXPECT_STREQ(s.c_str(), "first");
  read_line(in, s);
  EXPECT_STREQ(s.c_str(), "second");
  read_line(in, s);
  EXPECT_STREQ(s.c_str(), "// last");  // the end: the last line read
  ft_String untouched("same");
  // The last line had no line feed, so reading it set the end-of-file state and this call returns
  // at once.
  read_line(in, untouched);
  EXPECT_STREQ(untouched.c_str(), "same");
}

}  // namespace
