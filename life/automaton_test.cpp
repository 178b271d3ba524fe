// The automaton: rule tables, the field's cycle (edges, mortality, schedule, answers to
// extinction and overpopulation), and the stored forms of rules, patterns and colours.
#include <gtest/gtest.h>

#include "automaton.h"

namespace life {
namespace {

// Builds a field from text rows, '#' for a living cell. The width comes from the first row, so the
// list must not be empty and no row should be longer than the first.
Field FieldOf(const std::vector<std::string>& rows) {
  Field f(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x) f.Set(static_cast<int>(x), static_cast<int>(y), rows[y][x] == '#');
  return f;
}

// Turns a field back into text for comparing. Only life or death survives the trip: a cell of age
// 1 and one of age 200 both give '#'.
std::vector<std::string> Rows(const Field& f) {
  std::vector<std::string> out;
  for (int y = 0; y < f.Height(); ++y) {
    std::string r;
    for (int x = 0; x < f.Width(); ++x) r += f.Alive(x, y) ? '#' : '.';
    out.push_back(r);
  }
  return out;
}

// A table is indexed by the eight-bit neighbour pattern. For a counting rule the pattern is first
// cut down to the counted neighbours: 0b00011000 & 0b01011010 leaves two bits, and bit 2 of counts
// is set, so the entry is 1.
TEST(RuleTable, CountsOnlyTheChosenNeighbours) {
  Rule r;
  r.counts = 1u << 2;       // live with exactly two counted neighbours
  r.neighbours = 0b01011010;  // the four orthogonal ones: north, west, east, south
  auto t = RuleTable(r);
  EXPECT_EQ(t[0b00000011], 0);  // north-west and north: one counted
  EXPECT_EQ(t[0b00011000], 1);  // west and east
  EXPECT_EQ(t[0b11111111], 0);  // four counted
  EXPECT_EQ(t[0b10100101], 0);  // only diagonals: none counted
  // A logical rule compares the whole pattern and ignores the neighbour mask, which is still set
  // here. Masked, 0b00011001 would become the listed 0b00011000 and live; the last check wants it
  // dead.
  r.logical = true;
  r.patterns = {0b00011000, 0};
  t = RuleTable(r);
  EXPECT_EQ(t[0b00011000], 1);
  EXPECT_EQ(t[0], 1);
  EXPECT_EQ(t[0b00011001], 0);
}

// The bit order of the neighbour pattern as the field sees it: a logical rule that
// names one neighbour lets exactly the cell on the other side of a lone cell live.
TEST(FieldStep, NeighbourBitsMatchTheirPlaces) {
  struct { int bit; int dx, dy; } cases[] = {{0, -1, -1}, {1, 0, -1}, {2, 1, -1}, {3, -1, 0},
                                             {4, 1, 0},   {5, -1, 1}, {6, 0, 1},  {7, 1, 1}};
  for (auto c : cases) {
    Field f(5, 5);
    f.options.toroidal = false;
    f.rule.logical = true;
    f.rule.patterns = {static_cast<std::uint8_t>(1u << c.bit)};
    // The lone cell has no living neighbours and pattern 0 is not listed, so it dies itself. For
    // bit 0 the survivor is (3, 3), which sees (2, 2) at its north-west; that leaves a population
    // of exactly one.
    f.Set(2, 2, true);
    f.Generation();
    EXPECT_EQ(f.Population(), 1) << c.bit;
    EXPECT_TRUE(f.Alive(2 - c.dx, 2 - c.dy)) << c.bit;
  }
}

TEST(FieldStep, EdgesWrapOnlyWhenToroidal) {
  Rule r;
  r.counts = 1u << 3;  // live with three neighbours
  for (bool toroidal : {true, false}) {
    Field f = FieldOf({"#....", "#....", "#...."});
    f.rule = r;
    f.options.toroidal = toroidal;
    f.Generation();
    // The middle of the right column sees the three cells of the left column across the edge.
    EXPECT_EQ(f.Alive(4, 1), toroidal);
    // Column 1 touches the three living cells directly, so this cell is born with either setting.
    EXPECT_TRUE(f.Alive(1, 1));
  }
}

// Age counts generations lived: a cell set by hand starts at 1 and is 2 after one generation. The
// rule lets every count from 0 to 8 live, so only mortality can kill here.
TEST(FieldStep, CellsAgeAndDieOfMortality) {
  Field f(4, 4);
  f.rule.counts = 0x1FF;  // every count lives
  f.Set(1, 1, true);
  f.options.mortality = true;
  f.options.max_age = 3;
  f.Generation();
  EXPECT_EQ(f.Age(1, 1), 2);
  EXPECT_EQ(f.Age(0, 0), 1);  // born
  f.Generation();
  EXPECT_EQ(f.Age(1, 1), 3);
  // The cell at (1, 1) would reach 4 and dies, while (0, 0), born one generation later, is just at
  // the limit of 3 and stays.
  f.Generation();
  EXPECT_EQ(f.Age(1, 1), 0);  // older than 3
  EXPECT_EQ(f.Age(0, 0), 3);
  f.options.mortality = false;
  // 300 generations are more than an age byte can count. Wrapping round to 0 would turn a living
  // cell into a dead one, so the age has to stop at 255.
  for (int i = 0; i < 300; ++i) f.Generation();
  EXPECT_EQ(f.Age(0, 0), 255);  // held at the top
}

// Each operation joins the starting row "#.#." with the present row "##.." cell by cell. Xor keeps
// the cells that differ, ".##."; inverting that gives "#..#", the same as Eqv.
TEST(FieldStep, AtavismCombinesWithTheStart) {
  struct { Atavism kind; bool invert, progressive; const char* expect; } cases[] = {
      {Atavism::And, false, false, "#..."}, {Atavism::Or, false, false, "###."},
      {Atavism::Xor, false, false, ".##."}, {Atavism::Eqv, false, false, "#..#"},
      {Atavism::Xor, true, false, "#..#"},  {Atavism::Never, false, false, "##.."},
  };
  for (auto c : cases) {
    Field f = FieldOf({"#.#."});
    f.options.toroidal = false;
    // Start records the present cells as the ancestor, so it must come before the field is cleared
    // and set anew.
    f.Start();
    f.Clear();
    f.Set(0, 0, true), f.Set(1, 0, true);  // now "##.."
    f.options.atavism = c.kind;
    f.options.atavism_invert = c.invert;
    f.Atavise();
    EXPECT_EQ(Rows(f)[0], c.expect) << static_cast<int>(c.kind) << c.invert;
  }
  // Progressive: the next atavism goes back to the generation of the last one.
  Field f = FieldOf({"#.#."});
  f.Start();
  f.Clear();
  f.Set(0, 0, true), f.Set(1, 0, true);
  f.options.atavism = Atavism::Xor;
  f.options.atavism_progressive = true;
  f.Atavise();  // ".##.", ancestor now "##.."
  // ".##." xor "##.." gives "#.#.". Had the ancestor stayed at the first row, ".##." xor "#.#."
  // would give "##.." instead, so the result tells the two apart.
  f.Atavise();
  EXPECT_EQ(Rows(f)[0], "#.#.");
}

// A factor of 100 kills the whole region, which makes the shape of each kind exact and testable. A
// fresh full field is made before each infection, so no kind sees the deaths of the one before.
TEST(FieldStep, EpidemicKillsItsRegion) {
  auto full = [] {
    Field f(16, 16);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) f.Set(x, y, true);
    return f;
  };
  Random rnd(7);
  Field f = full();
  f.Infect(Epidemic::Middle, 100, rnd);
  EXPECT_FALSE(f.Alive(8, 8));
  EXPECT_TRUE(f.Alive(0, 0));
  EXPECT_EQ(f.Population(), 256 - 64);
  f = full();
  f.Infect(Epidemic::Outer, 100, rnd);
  // Middle and Outer are complements: the first kills 64 of the 256 cells, the second leaves 64.
  EXPECT_EQ(f.Population(), 64);
  f = full();
  f.Infect(Epidemic::Cross, 100, rnd);
  EXPECT_FALSE(f.Alive(8, 0));
  EXPECT_FALSE(f.Alive(0, 8));
  EXPECT_TRUE(f.Alive(0, 0));
  f = full();
  f.Infect(Epidemic::CrossDiagonal, 100, rnd);
  EXPECT_FALSE(f.Alive(0, 0));
  EXPECT_FALSE(f.Alive(15, 0));
  EXPECT_TRUE(f.Alive(8, 0));
  f = full();
  f.Infect(Epidemic::Random, 50, rnd);
  // At 50 percent about 128 cells should survive. The bounds lie 48 to either side, wide enough
  // for chance yet narrow enough to catch a factor that is ignored.
  EXPECT_GT(f.Population(), 80);
  EXPECT_LT(f.Population(), 176);
  f = full();
  f.Infect(Epidemic::Random, 0, rnd);
  EXPECT_EQ(f.Population(), 256);
}

TEST(FieldStep, ExtinctionAndOverpopulationAnswers) {
  Random rnd(1);
  {
    Field f = FieldOf({"....", ".#..", "...."});
    // With no count allowed to live, the single cell is gone after one step, which triggers the
    // extinction answer at once.
    f.rule.counts = 0;  // nothing lives
    f.options.on_extinction = Action::Restart;
    f.Start();
    unsigned ev = f.Step(rnd);
    EXPECT_EQ(ev & (kExtinct | kRestarted), kExtinct | kRestarted);
    EXPECT_TRUE(f.Alive(1, 1));
    // A plain restart brings back the cells and leaves the rule alone; the mutated restart in the
    // next block must change it.
    EXPECT_EQ(f.rule.counts, 0);
  }
  {
    Field f = FieldOf({"....", ".#..", "...."});
    f.rule.counts = 0;
    f.options.on_extinction = Action::RestartMutated;
    f.Start();
    f.Step(rnd);
    EXPECT_TRUE(f.Alive(1, 1));
    // A mutation flips one bit of counts, and from 0 that leaves exactly one bit set.
    EXPECT_EQ(std::popcount(static_cast<unsigned>(f.rule.counts)), 1);
  }
  {
    Field f = FieldOf({"....", ".#..", "...."});
    f.rule.counts = 0;
    f.options.on_extinction = Action::Nothing;
    f.Start();
    // Compared whole, not masked: with no answer chosen, extinction must be the only event
    // reported.
    EXPECT_EQ(f.Step(rnd), kExtinct);
    EXPECT_EQ(f.Population(), 0);
  }
  {
    Field f = FieldOf({"....", ".#..", "...."});
    f.rule.counts = 0x1FF;  // fills the field
    f.options.on_overpopulation = Action::MutateCarryOn;
    f.Start();
    unsigned ev = f.Step(rnd);
    EXPECT_EQ(ev, kOverpopulated | kMutated);
    // Carrying on means the full field stays as it is, all 4 x 3 cells, and only the rule changes.
    EXPECT_EQ(f.Population(), 12);
    EXPECT_NE(f.rule.counts, 0x1FF);
  }
}

TEST(FieldStep, ScheduleCountsCycles) {
  Random rnd(3);
  Field f(20, 20);
  f.Stamp(DefaultPattern(), 8, 8);
  f.options.mutate_every = 4;
  f.options.epidemic_every = 6;
  f.options.atavism_every = 0;
  // The answers would disturb the counting, since MutateCarryOn also reports kMutated. With both
  // off, only the schedule can add to the numbers below.
  f.options.on_extinction = f.options.on_overpopulation = Action::Nothing;
  f.Start();
  int mutations = 0, epidemics = 0;
  for (int i = 0; i < 12; ++i) {
    unsigned ev = f.Step(rnd);
    mutations += (ev & kMutated) != 0;
    epidemics += (ev & kEpidemic) != 0;
  }
  // Twelve steps reach the mutation at cycles 4, 8 and 12 and the epidemic at 6 and 12. Cycle 12
  // carries both, so one event must not displace the other.
  EXPECT_EQ(mutations, 3);
  EXPECT_EQ(epidemics, 2);
  EXPECT_EQ(f.Cycle(), 12);
}

TEST(Rules, MutationStaysInRange) {
  Random rnd(11);
  Rule r;
  r.neighbours = 0b00001111;  // four counted: counts 0 to 4
  for (int i = 0; i < 200; ++i) {
    std::uint16_t before = r.counts;
    MutateRule(r, rnd);
    // The xor of old and new counts has a bit for each change, so one bit means one mutation
    // flipped exactly one count.
    EXPECT_EQ(std::popcount(static_cast<unsigned>(before ^ r.counts)), 1);
    // Four counted neighbours make counts 0 to 4 possible, the bits of 0x1F. A higher bit could
    // never matter to the rule.
    EXPECT_EQ(r.counts & ~0x1F, 0);
  }
  Rule l;
  l.logical = true;
  for (int i = 0; i < 200; ++i) {
    size_t before = l.patterns.size();
    MutateRule(l, rnd);
    // A logical rule mutates by gaining or losing one pattern. The sizes are cast to long because
    // an unsigned difference of -1 would wrap to a huge number.
    EXPECT_EQ(std::abs(static_cast<long>(l.patterns.size()) - static_cast<long>(before)), 1);
    auto sorted = l.patterns;
    std::sort(sorted.begin(), sorted.end());
    // Sorting a copy brings equal patterns together, so adjacent_find reaching the end proves
    // there are no duplicates.
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
  }
}

TEST(StoredForms, RoundTrip) {
  Random rnd(5);
  for (int size : {1, 7, 32}) {
    Pattern p = MakePattern(size);
    for (auto& c : p.cells) c = rnd.Below(2);
    EXPECT_EQ(ParsePattern(FormatPattern(p)), p);
  }
  std::vector<std::uint8_t> pats = {0, 255, 24, 129};
  EXPECT_EQ(ParsePatterns(FormatPatterns(pats)), pats);
  EXPECT_TRUE(ParsePatterns("").empty());
  Colors c = DefaultColors();
  // Three different bytes, so a form that swapped red and blue would not read back equal.
  c[3] = 0x123456;
  EXPECT_EQ(ParseColors(FormatColors(c)), c);
}

TEST(StoredForms, BadTextGivesDefaults) {
  // Rows of unequal length, a digit other than 0 and 1, letters and an empty last row all reject
  // the whole pattern, unlike the lists below.
  for (const char* bad : {"", "01/1", "012/000/000", "ab/cd", "1/"}) EXPECT_EQ(ParsePattern(bad), DefaultPattern()) << bad;
  // A bad entry in the rule list drops that entry only.
  struct { const char* text; std::vector<std::uint8_t> expect; } lists[] = {
      {"1,2,x", {1, 2}}, {"300", {}}, {"1,,2", {1, 2}}, {"-1,7", {7}}, {"24,24,oops,129", {24, 129}}};
  for (auto& l : lists) EXPECT_EQ(ParsePatterns(l.text), l.expect) << l.text;
  for (const char* bad : {"", "1,2,3", "1,2,3,4,5,6,7,8,99999999", "0,0,0,0,0,0,0,0,a"})
    EXPECT_EQ(ParseColors(bad), DefaultColors()) << bad;
  // The default is 50 and the range 0 to 1000. A number out of range gives the default and is not
  // clamped: "9999" gives 50, not 1000.
  struct { const char* text; int expect; } nums[] = {{"12", 12}, {" 7 ", 7}, {"", 50}, {"x", 50}, {"1e3", 50}, {"9999", 50}, {"-3", 50}};
  for (auto n : nums) EXPECT_EQ(ParseNumber(n.text, 50, 0, 1000), n.expect) << n.text;
}

TEST(StoredForms, LargePatternIsClipped) {
  std::string row(40, '0'), text;
  row[35] = '1';
  row[0] = '1';
  for (int y = 0; y < 40; ++y) text += (y ? "/" : "") + row;
  bool clipped = false;
  // Of 40 columns and rows the first 32 are kept. Column 0 survives and column 35 is cut off,
  // leaving one living cell in each of 32 rows.
  Pattern p = ParsePattern(text, &clipped);
  EXPECT_TRUE(clipped);
  EXPECT_EQ(p.size, 32);
  EXPECT_TRUE(p.at(0, 31));
  EXPECT_EQ(std::count(p.cells.begin(), p.cells.end(), 1), 32);
}

}  // namespace
}  // namespace life
