/*
 * Tests the text form of the votes first, with parse and format called directly, and then the
 * SaveWin methods that use it. The second group writes "mordavin.ini" through a window or by hand,
 * and reads it back into a fresh window, so that values can come from the file or the defaults
 * alone. The expected numbers rest on the tables of set_default_votes, so a changed default weight
 * also changes them.
 */
#include "votes.h"

#include <gtest/gtest.h>

#include "shell_test_util.h"

namespace {

// Empty when the key is missing, so a deleted key differs from an empty one.
std::optional<std::string> vote_key(const char* key) { return plat::testing::profile_value(kVotesFile, kVotesSection, key); }

Array<int> table_of(std::initializer_list<int> v) {
  Array<int> a(static_cast<std::uint32_t>(v.size()), 0);
  int i = 0;
  for (int x : v) a[i++] = x;
  return a;
}

}  // namespace

TEST(VotesText, ParseKeepsDefaultsWhereTextIsShortOrOutOfRange) {
  struct Case {
    const char* text;
    std::vector<int> want;  // from defaults 7, 7, 7, 7
  } cases[] = {
      {"1;2", {1, 2, 7, 7}},
      {"1;2;3;4;5;6", {1, 2, 3, 4}},        // extra pieces ignored
      {"2.9;-0.5;x;4", {2, 0, 0, 4}},       // truncated; unreadable is 0
      {"-3;2000000000;5", {7, 7, 5, 7}},    // out of range keeps the default
      {"0x10;inf;nan;1e3", {0, 0, 0, 1000}},
      {"", {0, 7, 7, 7}},
  };
  for (const auto& c : cases) {
    // A fresh table for each case, so that a 7 in the result means an entry left alone.
    Array<int> t = table_of({7, 7, 7, 7});
    parse_votes(c.text, t);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(t[i], c.want[static_cast<std::size_t>(i)]) << c.text << " #" << i;
  }
}

TEST(VotesText, FormatAndColors) {
  EXPECT_EQ(format_votes(table_of({0, -3, 12})), "0;-3;12");
  List<int> seeds;
  for (int i = 0; i < 100; ++i) seeds.append(123456789 + i);
  const std::string colors = format_colors(seeds);
  EXPECT_LT(colors.size(), 255u);
  EXPECT_NE(colors.back(), ';');
  EXPECT_EQ(colors.substr(0, 20), "123456789;123456790;");
  List<int> back;
  parse_colors(colors.c_str(), back);
  // Nine digits and a separator make ten characters a seed. The 25 seeds that fit take 249
  // characters without the last separator, and (249 + 1) / 10 = 25.
  EXPECT_EQ(back.count, static_cast<int>(colors.size() + 1) / 10);
  EXPECT_EQ(format_colors(List<int>{}), "");
}

class Votes : public ShellTest {};

TEST_F(Votes, RoundTripThroughTheFile) {
  SaveWin w{SaveWin::NoWindow{}};
  w.design_votes[4] = 40;
  w.kind_b_votes[42] = 9;
  w.slot_votes[28][10] = 77;
  w.mode_votes[4] = 3;
  w.liked_palettes.append(5);
  w.liked_palettes.append(-6);
  w.write_votes();
  // The default weights with entry 4 raised from 1 to 40.
  EXPECT_EQ(vote_key("sv"), "0;7;7;12;40;6;10;6;12;6;7;5;1;5;8;7;6;1;2;2;12;7;8;1;4;1;5;4;12;20");
  EXPECT_EQ(vote_key("colors"), "5;-6");
  EXPECT_FALSE(vote_key("s0"));  // slots of one entry are not written
  // Slot 20 has two entries, and a slot starts with its size as the weight of every entry.
  EXPECT_EQ(vote_key("s20"), "2;2");

  SaveWin r{SaveWin::NoWindow{}};
  r.read_votes();
  EXPECT_TRUE(r.votes_present);
  EXPECT_EQ(r.design_votes, w.design_votes);
  EXPECT_EQ(r.kind_b_votes, w.kind_b_votes);
  EXPECT_EQ(r.slot_votes[28], w.slot_votes[28]);
  EXPECT_EQ(r.mode_votes, w.mode_votes);
  EXPECT_EQ(r.liked_palettes, w.liked_palettes);
  // The default design votes add up to 185; with entry 4 going from 1 to 40 the sum is 224, so the
  // chance is 40 / 224, about 0.179.
  EXPECT_NEAR(r.design_probs[4], 40.0 / (185 - 1 + 40), 1e-6);
}

// The "dv" line is there but "sv" is not, so kind 0 keeps its default of 688 instead of the 1 in
// the file.
TEST_F(Votes, WithoutDesignVotesOnlyColoursAreRead) {
  write_win("C:\\WINDOWS\\mordavin.ini", "[votes]\r\ndv=1;2;3\r\ncolors=11;12\r\n");
  SaveWin r{SaveWin::NoWindow{}};
  r.read_votes();
  EXPECT_FALSE(r.votes_present);
  EXPECT_EQ(r.kind_votes[0], 688);
  EXPECT_EQ(r.liked_palettes.count, 2);
}

TEST_F(Votes, CorruptOrTruncatedFileReadsAsFarAsItIsSound) {
  write_win("C:\\WINDOWS\\mordavin.ini",
            std::string("[votes]\r\nsv=0;1;2;3;4;5;6;7;8\r\ndv=\x01\x02garbage;;;\r\nbv=9;8;7;6;5;4;3\r\nlv=1;2;3;4;5;") +
                std::string(3000, '9') + "\r\n[vo");
  SaveWin r{SaveWin::NoWindow{}};
  r.read_votes();
  EXPECT_EQ(r.design_votes[8], 8);
  EXPECT_EQ(r.design_votes[9], 6);   // default
  EXPECT_EQ(r.kind_votes[0], 0);     // unreadable counts as no votes
  // The damaged "dv" text splits into four pieces, one unreadable and three empty, which set
  // entries 0 to 3 to 0. Entry 4 is the first one untouched.
  EXPECT_EQ(r.kind_votes[4], 344);   // beyond the text: default
  // Seven values for five modes: the fifth is used and the last two are ignored.
  EXPECT_EQ(r.mode_votes[4], 5);
  EXPECT_EQ(r.style_votes[4], 5);
  // About a thousand nines remain after the cut in read_key. They read as infinity, so the default
  // of 5 stays.
  EXPECT_EQ(r.style_votes[5], 5);    // the overlong number is out of range
  for (std::uint32_t i = 0; i < r.design_probs.count; ++i) EXPECT_TRUE(r.design_probs[i] >= 0 && r.design_probs[i] <= 1);
}

TEST_F(Votes, AllZeroVotesGiveEqualChances) {
  write_win("C:\\WINDOWS\\mordavin.ini", "[votes]\r\nsv=0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0\r\n");
  SaveWin r{SaveWin::NoWindow{}};
  r.read_votes();
  // A sum of 0 cannot be divided by, so the 30 designs share the chance equally.
  EXPECT_FLOAT_EQ(r.design_probs[0], 1.0f / 30);
}

TEST_F(Votes, VoteForWeighsTheNewestMost) {
  SaveWin w{SaveWin::NoWindow{}};
  // These values end up in design_history, as the design votes below show.
  for (int d : {1, 2, 3, 4, 5}) w.remember_palette(d);  // 5 is the newest
  w.remember_b(9);                                      // no such shape entry: skipped
  w.remember_in(1, 11);
  w.remember_in(1, 12);                                 // slot 1 has 12 entries: skipped
  w.run_mode = 4;
  w.vote_for();
  EXPECT_EQ(w.design_votes[5], 6 + 25);
  EXPECT_EQ(w.design_votes[1], 7 + 1);
  // The skipped 12 is the newest and still uses up the weight 4, so the 11 before it gets 1.
  EXPECT_EQ(w.slot_votes[1][11], 12 + 1);
  EXPECT_EQ(w.mode_votes[4], 51);
  EXPECT_EQ(w.design_history.count, 0);  // histories emptied
  // From the oldest to the newest the weights are 1, 4, 9 and 16 for designs 1 to 4: 7 + 1, 7 + 4,
  // 12 + 9 and 1 + 16.
  EXPECT_EQ(vote_key("sv").value().substr(0, 12), "0;8;11;21;17");
  EXPECT_EQ(w.liked_palettes.count, 1);
}

TEST_F(Votes, VoteAgainstNeverGoesBelowOne) {
  SaveWin w{SaveWin::NoWindow{}};
  w.design_votes[3] = 3;
  for (int d : {1, 1, 1, 1, 3}) w.remember_palette(d);  // 3 newest of five: 3 - 25
  w.mode_votes[0] = 1;
  w.vote_against();
  EXPECT_EQ(w.design_votes[3], 1);
  // Already at the lowest value, so the step of one is not taken.
  EXPECT_EQ(w.mode_votes[0], 1);
}

TEST_F(Votes, IgnoreVotesChangesTablesButNotTheFile) {
  SaveWin w{SaveWin::NoWindow{}};
  w.ignore_votes = true;
  w.remember_palette(7);
  w.vote_for();
  // Default 6, plus the weight 1 of a single remembered value.
  EXPECT_EQ(w.design_votes[7], 7);
  EXPECT_FALSE(read_win("C:\\WINDOWS\\mordavin.ini"));
}

TEST_F(Votes, ResetDeletesTheSection) {
  SaveWin w{SaveWin::NoWindow{}};
  w.write_votes();
  ASSERT_TRUE(vote_key("sv"));
  // Changed in memory after the write, so the 7 below shows that the reset restores the tables as
  // well as the file.
  w.design_votes[1] = 99;
  w.reset_votes();
  EXPECT_EQ(w.design_votes[1], 7);
  EXPECT_FALSE(vote_key("sv"));
}
