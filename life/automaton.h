// The automaton of Vozo.scr as a pure unit: a field of cells (alive or dead, with an
// age), stepped by a survival rule (count-based or logical), with mutation, epidemics,
// atavism, mortality and the answers to extinction and overpopulation.
//
// A cycle: every cell's eight neighbours make an 8-bit pattern (bit 0 north-west, 1
// north, 2 north-east, 3 west, 4 east, 5 south-west, 6 south, 7 south-east); the rule
// says, through a 256-entry table, whether a cell with that pattern lives in the next
// generation. A count-based rule counts the live neighbours among the chosen ones
// (`Neighbours`) and lets the cell live when that count is ticked in `Rule`; a logical
// rule lets it live when its pattern is one in the list. Survivors age by one; with
// mortality a cell older than the maximum age dies.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace life {

// The automaton's random numbers: the C run time's generator, so a seed gives a run.
class Random {
 public:
  explicit Random(std::uint32_t seed = 1) : state_(seed) {}
  int Next() {  // 0 to 32767
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7FFF);
  }
  int Below(int n) { return n <= 0 ? 0 : Next() % n; }

 private:
  std::uint32_t state_;
};

enum class Action { Restart = 0, RestartMutated = 1, MutateCarryOn = 2, Nothing = 3 };
enum class Epidemic { Middle = 0, Outer = 1, Cross = 2, CrossDiagonal = 3, Random = 4, Choose = 5 };
enum class Atavism { Never = 0, And = 1, Or = 2, Xor = 3, Eqv = 4 };

// The survival rule: which counts let a cell live (bits 0 to 8), which neighbours are
// counted (bits 0 to 7, in the pattern order above), or the logical patterns.
struct Rule {
  bool logical = false;
  std::uint16_t counts = 0b000001100;  // live with 2 or 3 counted neighbours
  std::uint8_t neighbours = 0xFF;
  std::vector<std::uint8_t> patterns;   // logical rules, each a neighbour pattern
  bool operator==(const Rule&) const = default;
};

// The fewest counted neighbours a count-based rule accepts.
inline constexpr int kMinNeighbours = 3;
int CountedNeighbours(std::uint8_t neighbours);

// The 256-entry table: whether a cell with each neighbour pattern lives.
std::array<std::uint8_t, 256> RuleTable(const Rule& r);

// Changes the rule at random: a count-based rule toggles one count; a logical rule
// adds a new pattern or drops one.
void MutateRule(Rule& r, Random& rnd);
// A random count-based rule over the rule's counted neighbours.
void RandomizeCounts(Rule& r, Random& rnd);

// A square pattern of cells (up to 32 by 32), row by row.
struct Pattern {
  static constexpr int kMaxSize = 32;
  int size = 0;
  std::vector<std::uint8_t> cells;  // size * size, 0 or 1
  bool at(int x, int y) const { return cells[static_cast<size_t>(y) * size + x] != 0; }
  void set(int x, int y, bool on) { cells[static_cast<size_t>(y) * size + x] = on; }
  bool operator==(const Pattern&) const = default;
};
Pattern MakePattern(int size);  // all dead; size held to 1..32
// The pattern at another size (held to 1..32): the cells that fit stay, new ones are dead.
Pattern ResizePattern(const Pattern& p, int size);
// The default starting pattern: an R-pentomino in a 5 by 5 square.
Pattern DefaultPattern();

// What the field does besides the rule.
struct Options {
  bool toroidal = true;
  bool mortality = false;
  int max_age = 20;
  int mutate_every = 0;   // cycles; 0 never
  int epidemic_every = 0; // cycles; 0 never
  Epidemic epidemic = Epidemic::Choose;
  int epidemic_percent = 50;
  Atavism atavism = Atavism::Xor;
  bool atavism_invert = false;
  int atavism_every = 70;  // cycles; 0 never
  bool atavism_progressive = false;
  Action on_extinction = Action::Restart;
  Action on_overpopulation = Action::Restart;
  int overpopulation_percent = 75;  // more live cells than this share is overpopulation
};

// What happened in a cycle, for the saver (sound, redraw of everything).
enum Event : unsigned {
  kNone = 0,
  kMutated = 1,
  kEpidemic = 2,
  kAtavism = 4,
  kExtinct = 8,
  kOverpopulated = 16,
  kRestarted = 32,
};

class Field {
 public:
  Field(int width, int height);
  int Width() const { return w_; }
  int Height() const { return h_; }
  // A cell's age: 0 dead, else 1 to 255 (held at 255).
  std::uint8_t Age(int x, int y) const { return age_[idx(x, y)]; }
  bool Alive(int x, int y) const { return Age(x, y) != 0; }
  void Set(int x, int y, bool alive);
  void Clear();
  long Population() const { return population_; }
  long Cycle() const { return cycle_; }
  // A row of ages, for drawing.
  const std::uint8_t* Row(int y) const { return &age_[idx(0, y)]; }

  Rule rule;
  Options options;
  // What a restart brings back: the rule and the field as they were at Start.
  Rule initial_rule;

  // Stamps the pattern with its top-left corner at (x, y) (wrapped when toroidal,
  // else clipped).
  void Stamp(const Pattern& p, int x, int y);
  // Remembers the current field and rule as the start (restarts and atavism go back to it).
  void Start();
  // One cycle: the rule, mortality, then the scheduled mutation, epidemic and atavism,
  // then the answers to extinction and overpopulation. Returns the events.
  unsigned Step(Random& rnd);
  // The rule alone (no mortality or schedule): for the benchmark and tests.
  void Generation();

  // The steps the mouse or the schedule cause.
  void Mutate(Random& rnd);
  void Infect(Epidemic kind, int percent, Random& rnd);
  void Atavise();

 private:
  size_t idx(int x, int y) const { return static_cast<size_t>(y) * w_ + x; }
  unsigned answer(Action a, Random& rnd);
  void recount();

  int w_, h_;
  std::vector<std::uint8_t> age_;
  std::vector<std::uint8_t> next_;
  std::vector<std::uint8_t> bits_;      // (w+2) x (h+2) alive bits with the border
  std::vector<std::uint8_t> cols_;      // a row's columns of three bits
  std::vector<std::uint8_t> nbits_;     // the next generation's bits
  bool bits_dirty_ = true;              // the ages changed outside a generation
  std::vector<std::uint8_t> ancestor_;  // the generation atavism goes back to (alive bits)
  std::vector<std::uint8_t> start_;     // the field at Start (ages)
  std::array<std::uint8_t, 512> table_{};
  Rule table_rule_;
  bool table_valid_ = false;
  long population_ = 0;
  long cycle_ = 0;
};

// ---- Stored forms ----------------------------------------------------------------------

// Counts and neighbours as decimal numbers; a bad value gives the default.
int ParseNumber(const std::string& text, int def, int lo, int hi);
// Logical rules: the patterns as decimal numbers separated by commas ("" none).
std::string FormatPatterns(const std::vector<std::uint8_t>& patterns);
std::vector<std::uint8_t> ParsePatterns(const std::string& text);
// A pattern: its rows of "0" and "1" joined by "/". A bad text gives the default; rows
// longer than 32 or more than 32 rows are cut back (*clipped says so).
std::string FormatPattern(const Pattern& p);
Pattern ParsePattern(const std::string& text, bool* clipped = nullptr);

// The nine colours (dead, then ages 1 to 8 and older) as RGB values 0x00BBGGRR.
using Colors = std::array<std::uint32_t, 9>;
Colors DefaultColors();
// Nine decimal colour values separated by commas; a bad text gives the defaults.
std::string FormatColors(const Colors& c);
Colors ParseColors(const std::string& text);

}  // namespace life
