/*
 * Checks the rounding, the indentation and both delivery routes of the trace channel. Box texts
 * are caught by a BoxCapture, which swaps in capture_box and fills boxes; the file tests run on
 * TempRoot and read the trace file back through its host path. Where no capture is installed, the
 * default box runs and its effects are read from event_lines. print_depth and the box function are
 * process-wide, so tests that change them put them back.
 */
#include "fttrace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testing/core/fixture.h"
#include "winapi.h"

namespace {

std::vector<std::pair<std::string, std::string>> boxes;
void capture_box(const char* channel, const char* text) { boxes.emplace_back(channel, text); }
// Swaps the box function for the life of the object. The destructor restores the old one even when
// an ASSERT leaves the test early, so later tests reach the default box again.
struct BoxCapture {
  TraceBoxFn old;
  BoxCapture() : old(set_trace_box(capture_box)) { boxes.clear(); }
  ~BoxCapture() { set_trace_box(old); }
};

TEST(Rounding, RoundTo) {
  EXPECT_DOUBLE_EQ(round_to(2.375, 2), 2.38);
  // -237.5 + 0.5 is -237, which floor leaves alone; 2.375 is exact in binary, so the half is a
  // true half.
  EXPECT_DOUBLE_EQ(round_to(-2.375, 2), -2.37);
  EXPECT_DOUBLE_EQ(round_to(-2.5, 0), -2.0);
  EXPECT_DOUBLE_EQ(round_to(1234.5, -2), 1200.0);
}

TEST(Rounding, RoundNearest) {
  struct Case {
    double x, want;
  };
  const Case cases[] = {{2.5, 3},  {-2.5, -3}, {2.4999999999995, 3}, {2.4, 2},
                        {-2.4, -2}, {0, 0},    {7, 7},               {-0.5, -1}};
  for (const Case& c : cases) EXPECT_EQ(round_nearest(c.x), c.want) << c.x;
}

TEST(Indent, FourBlanksPerLevelUpTo409) {
  print_depth = 0;
  EXPECT_STREQ(indent_text(), "");
  print_depth = 2;
  EXPECT_STREQ(indent_text(), "        ");
  print_depth = 1000;
  const char* t = indent_text();
  EXPECT_EQ(std::strlen(t), 1636u);
  EXPECT_EQ(std::string(t).find_first_not_of(' '), std::string::npos);
  print_depth = 0;
}

TEST(TraceOut, OtherChannelsShowABox) {
  BoxCapture cap;
  // "Trace" with a capital is not the file channel, so this text lands in boxes.
  EXPECT_EQ(trace_out("Trace", "value %d of %s", 5, "x"), 0);
  EXPECT_EQ(trace_out("error", "%s", "100% sure"), 0);
  trace_text("Array", "50% %s %d");
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0], (std::pair<std::string, std::string>{"Trace", "value 5 of x"}));
  EXPECT_EQ(boxes[1].second, "100% sure");
  EXPECT_EQ(boxes[2].second, "50% %s %d");  // passed as data, never as a format
}

TEST(TraceOut, LongTextIsCut) {
  BoxCapture cap;
  std::string big(3000, 'x');
  trace_out("error", "%s", big.c_str());
  ASSERT_EQ(boxes.size(), 1u);
  // The formatter's 1024 characters include the terminator, which leaves 1023 of the 3000.
  EXPECT_EQ(boxes[0].second.size(), 1023u);
}

using plat::testing::event_lines;
using plat::testing::host_path;
using plat::testing::read_host_file;

class TraceFile : public plat::testing::TempRoot {};

TEST_F(TraceFile, AppendsLinesToTheTraceFileInTemp) {
  BoxCapture cap;
  EXPECT_EQ(trace_file_path(), plat_getenv("TEMP") + std::string("\\trace.txt"));
  const auto host = host_path(trace_file_path());
  EXPECT_FALSE(std::filesystem::exists(host));
  trace_marker("ftregion", 38);
  // The value holds "%s%n" to show that it reaches the file unformatted.
  trace_value("ftregion", 42, "pts[i].x() << \" \" << pts[i].y()", "10 100%s%n");
  trace_out("trace", "%d%%", 5);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(read_host_file(host).value_or(""),
            "ftregion line 38\r\n"
            "ftregion line 42 : pts[i].x() << \" \" << pts[i].y() = 10 100%s%n\r\n"
            "5%\r\n");
  auto perms = std::filesystem::status(host).permissions();
  using std::filesystem::perms;
  EXPECT_EQ(perms & (perms::group_all | perms::others_all), perms::none);
}

TEST_F(TraceFile, DoesNotFollowASymbolicLink) {
  const auto host = host_path(trace_file_path());
  const auto target = root() / "elsewhere.txt";
  { std::ofstream(target) << "keep"; }
  std::filesystem::create_directories(host.parent_path());
  std::filesystem::create_symlink(target, host);
  trace_out("trace", "line");
  // The target keeps its text: an append through the link must not reach it.
  EXPECT_EQ(read_host_file(target).value_or(""), "keep");
}

TEST_F(TraceFile, ValueLinesUseTheStreamForm) {
  trace_value("savewin2.c", 350, "avail_savers", 1.5);
  EXPECT_EQ(read_host_file(host_path(trace_file_path())).value_or(""),
            "savewin2.c line 350 : avail_savers = 1.5\r\n");
}

TEST_F(TraceFile, OtherChannelsBeepAndShowABox) {
  // There is no BoxCapture here, because the default box has to run for the events to be recorded.
  trace_out("Array", "Cannot extend non-deletable array: %u to %u", 12u, 10u);
  std::vector<std::string> lines = event_lines();
  auto beep = std::find(lines.begin(), lines.end(), "beep 0");
  auto box = std::find(lines.begin(), lines.end(),
                       "messagebox Array | Cannot extend non-deletable array: 12 to 10 -> IDOK");
  EXPECT_NE(beep, lines.end());
  EXPECT_NE(box, lines.end());
  EXPECT_LT(beep, box);
}

}  // namespace
