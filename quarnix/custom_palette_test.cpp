// The custom palette editor's operations and its .PAL files.
#include "custom_palette.h"

#include <gtest/gtest.h>

#include <cstring>

#include "win_crt.h"

namespace quarnix {
namespace {

// An all-zero palette with nothing selected; select replaces the earlier selection and includes
// both ends.
struct Pal {
  PalEntries e = {};
  bool sel[kRampSize] = {};
  void select(int a, int b) {
    std::memset(sel, 0, sizeof sel);
    for (int i = a; i <= b; ++i) sel[i] = true;
  }
};

TEST(CustomPalette, GradientRunsBetweenTheEndsAndNeedsThreeEntries) {
  Pal p;
  // Entry 10 stays 0, so over ten steps entry 15 is 255 * 5 / 10 = 127 and entry 11 is 255 / 10 =
  // 25.
  for (int c = 0; c < 3; ++c) p.e[20][c] = 255;
  GradientEntries(p.e, 10, 20, {});
  for (int c = 0; c < 3; ++c) EXPECT_EQ(p.e[15][c], 127);
  EXPECT_EQ(p.e[11][0], 25);
  EXPECT_EQ(p.e[20][0], 255);
  // Two entries: nothing; Reverse likewise.
  Pal q;
  // A swap or a blend of the pair would change entry 30 or 31, so the 200 shows that both calls
  // return early.
  q.e[30][0] = 200;
  GradientEntries(q.e, 30, 31, {});
  ReverseEntries(q.e, 30, 31, {});
  EXPECT_EQ(q.e[30][0], 200);
  EXPECT_EQ(q.e[31][0], 0);
}

TEST(CustomPalette, ReverseSwapsTheUnmaskedChannels) {
  Pal p;
  // Red and green start alike, so any difference afterwards comes from the mask.
  for (int i = 0; i < 5; ++i) p.e[i][0] = p.e[i][1] = static_cast<std::uint8_t>(i * 10);
  ReverseEntries(p.e, 0, 4, Masks{false, true, false});
  EXPECT_EQ(p.e[0][0], 40);
  EXPECT_EQ(p.e[4][0], 0);
  EXPECT_EQ(p.e[0][1], 0);  // green masked
}

TEST(CustomPalette, SmoothSparesTheEndEntries) {
  Pal p;
  // Alternating extremes make each smoothed entry move far. Both end entries are selected, yet
  // must keep 0 and 250.
  for (int i = 0; i < kRampSize; ++i) p.e[i][0] = static_cast<std::uint8_t>(i % 2 ? 250 : 0);
  p.select(0, kRampSize - 1);
  SmoothEntries(p.e, p.sel, {});
  EXPECT_EQ(p.e[0][0], 0);
  EXPECT_EQ(p.e[235][0], 250);
  EXPECT_EQ(p.e[1][0], (0 + 0 + 3 * 250) / 5);   // entry 2 still unsmoothed
  // Entry 1 has become 750 / 5 = 150, which makes entry 2 (150 + 250) / 5 = 80. Smoothing from an
  // untouched copy would give 100.
  EXPECT_EQ(p.e[2][0], (150 + 250 + 0) / 5);     // entry 1 already smoothed
}

TEST(CustomPalette, NegativeAndShiftHonourTheMasks) {
  Pal p;
  p.e[3][0] = 10, p.e[3][1] = 20, p.e[3][2] = 30;
  p.select(3, 3);
  // The masked red keeps 10, while green becomes 255 - 20 and blue 255 - 30.
  NegativeEntries(p.e, p.sel, Masks{true, false, false});
  EXPECT_EQ(p.e[3][0], 10);
  EXPECT_EQ(p.e[3][1], 235);
  EXPECT_EQ(p.e[3][2], 225);
  p.e[3][0] = 1, p.e[3][1] = 2, p.e[3][2] = 3;
  ShiftEntries(p.e, p.sel, {});
  EXPECT_EQ(p.e[3][0], 2);
  EXPECT_EQ(p.e[3][1], 3);
  EXPECT_EQ(p.e[3][2], 1);
}

TEST(CustomPalette, CopyAndMergeSpreadTheSourceOverTheDestination) {
  Pal from, to;
  for (int i = 0; i < 4; ++i) from.e[i][0] = static_cast<std::uint8_t>(100 + i);
  // Four entries over eight make a step of 0.5, so each source appears twice.
  CopyEntriesTo(to.e, from.e, 0, 3, 10, 17, {});
  const int want[8] = {100, 100, 101, 101, 102, 102, 103, 103};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(to.e[10 + k][0], want[k]) << k;
  // Clearing the destination makes the merge average with 0: 100 / 2 = 50, and 103 / 2 rounds down
  // to 51.
  for (int k = 0; k < 8; ++k) to.e[10 + k][0] = 0;
  MergeEntriesTo(to.e, from.e, 0, 3, 10, 17, {});
  EXPECT_EQ(to.e[10][0], 50);
  EXPECT_EQ(to.e[17][0], 51);
}

TEST(CustomPalette, ScalingMultipliesAndAStartOfZeroSetsTheValue) {
  Pal from, to;
  from.e[5][0] = 100, from.e[5][1] = 200, from.e[5][2] = 40;
  // Red scales to 100 * 100 / 50 = 200. Green would be 200 * 200 / 100 = 400 and stops at 255.
  const int start[3] = {50, 100, 0}, now[3] = {100, 200, 77};
  ScaleEntries(to.e, from.e, 5, 6, now, start);
  EXPECT_EQ(to.e[5][0], 200);
  EXPECT_EQ(to.e[5][1], 255);  // capped
  EXPECT_EQ(to.e[5][2], 77);   // no factor from a start of 0: the slider's value
}

TEST(CustomPalette, RandomAndRoughStayInRangeAndSpareMaskedChannels) {
  Pal p;
  // Green holds a marker in every entry, so a single write to the masked channel would show.
  for (int i = 0; i < kRampSize; ++i) p.e[i][1] = 99;
  p.select(0, kRampSize - 1);
  RandomEntries(p.e, p.sel, Masks{false, true, false});
  RoughenEntries(p.e, p.sel, Masks{false, true, false});
  for (int i = 0; i < kRampSize; ++i) EXPECT_EQ(p.e[i][1], 99);
}

// Random and Rough draw from the run-time generator the saver seeds.
TEST(CustomPalette, RandomAndRoughDrawFromTheRunTimeGenerator) {
  // A local model of the generator: the state is multiplied and added to modulo 2^32, and a draw
  // is 15 bits of its upper half. Given the same seed it must match crt_rand draw for draw.
  std::uint32_t state = 99;
  auto next = [&state] {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFF);
  };
  Pal p;
  p.select(10, 10);
  crt_srand(99);
  RandomEntries(p.e, p.sel, Masks{false, false, false});
  int step[3];
  // The draws must come in the order RandomEntries makes them: the steps from channel 2 down to 0,
  // then the three starts.
  step[2] = next() % 8, step[1] = next() % 8, step[0] = next() % 8;
  int v[3];
  for (int& c : v) c = next() % 256;
  for (int c = 0; c < 3; ++c) {
    // Even the first selected entry is one step past the start. Steps are never negative at first,
    // so only the upper limit can hold the value back.
    const int moved = v[c] + step[c];
    EXPECT_EQ(p.e[10][c], moved <= 255 ? moved : v[c]) << c;
  }
  // From 100 a change of at most 10 can't leave 0..255, so each draw shows in the result.
  for (int c = 0; c < 3; ++c) p.e[10][c] = 100;
  crt_srand(7);
  state = 7;
  RoughenEntries(p.e, p.sel, Masks{false, false, false});
  for (int c = 0; c < 3; ++c) EXPECT_EQ(p.e[10][c], 100 + next() % 21 - 10) << c;
}

TEST(CustomPalette, GridFindsTheCellUnderAPoint) {
  // Cells are 14.8125 by about 13.13 pixels here, so entry 17 starts at x = 2 + 14 and y = 2 + 13.
  RECT client{0, 0, 243, 203};
  RECT c = GridCell(client, 17);  // row 1, column 1
  EXPECT_EQ(GridEntryAt(client, POINT{c.left + 1, c.top + 1}), 17);
  EXPECT_EQ(GridEntryAt(client, POINT{2, 2}), 0);
  // Below the last row (which holds entries 224..235): entry 235.
  EXPECT_EQ(GridEntryAt(client, POINT{5, 200}), 235);
  // A point outside the grid also falls back to the last entry.
  EXPECT_EQ(GridEntryAt(client, POINT{-5, -5}), 235);
}

TEST(PalFile, RoundTripsAndRejectsForeignOrOversizedFiles) {
  Pal p;
  for (int i = 0; i < kRampSize; ++i)
    for (int c = 0; c < 4; ++c) p.e[i][c] = static_cast<std::uint8_t>(i * 3 + c);
  std::string bytes = EncodePalFile(p.e);
  ASSERT_EQ(bytes.size(), 8u + 944u);
  // 944 is 0x3B0, stored low byte first. The explicit length keeps the zero bytes in the string.
  EXPECT_EQ(bytes.substr(0, 8), std::string("\x00\x42\x00\x42\xB0\x03\x00\x00", 8));
  Pal q;
  ASSERT_TRUE(ParsePalFile(bytes, q.e));
  EXPECT_EQ(std::memcmp(p.e, q.e, sizeof p.e), 0);

  Pal r;
  // A marker that any write by a rejected file would replace.
  r.e[0][0] = 7;
  std::string big = bytes;
  // The extra byte below makes the file as long as it claims, so only the 944 limit can reject it.
  big[4] = static_cast<char>(0xB1);  // 945 bytes said
  big += 'x';
  EXPECT_FALSE(ParsePalFile(big, r.e));
  EXPECT_FALSE(ParsePalFile(std::string("\x00\x42\x00\x43", 4) + bytes.substr(4), r.e));
  EXPECT_FALSE(ParsePalFile(bytes.substr(0, 100), r.e));  // shorter than its count
  EXPECT_EQ(r.e[0][0], 7);

  // A smaller count fills only the first entries.
  std::string small("\x00\x42\x00\x42\x04\x00\x00\x00\x01\x02\x03\x00", 12);
  // The count of 4 covers entry 0 alone, so this marker must survive.
  r.e[1][0] = 9;
  ASSERT_TRUE(ParsePalFile(small, r.e));
  EXPECT_EQ(r.e[0][0], 1);
  EXPECT_EQ(r.e[0][2], 3);
  EXPECT_EQ(r.e[1][0], 9);
}

}  // namespace
}  // namespace quarnix
