// The vote tables: defaults, the votes file, the two votes and the reset.
#include "votes.h"

#include <cstdlib>
#include <cstring>

#include "ftapp.h"
#include "savewin.h"
#include "winapi.h"

namespace {

// A piece of text read as a decimal number, truncated; unreadable text gives 0.
bool piece_value(const std::string& piece, long long* out) {
  const char* s = piece.c_str();
  char* end = nullptr;
  double v = std::strtod(s, &end);
  // Nothing converted, or not a number. Text after a valid number is ignored, so "12ab" reads as
  // 12.
  if (end == s || v != v) v = 0;
  // Checked before the cast, since converting a double beyond the range of long long is undefined.
  // A very long row of digits becomes infinity and ends here too; the false result lets the caller
  // leave its entry alone.
  if (v < -1e15 || v > 1e15) return false;
  *out = static_cast<long long>(v);
  return true;
}

// Calls f with the pieces between semicolons, from the left, until f returns false or the text
// ends. An empty piece counts: "1;;3" gives three, "5;" gives two and "" gives one, and the empty
// ones arrive as "0".
template <class F>
void for_each_piece(const char* text, F f) {
  if (!text) return;
  const char* p = text;
  for (;;) {
    const char* q = std::strchr(p, ';');
    std::string piece = q ? std::string(p, q) : std::string(p);
    // Only plain decimal forms: no hexadecimal, infinity or NaN spellings.
    const char* t = piece.c_str();
    while (*t == ' ' || *t == '\t') ++t;
    // Steps over the sign for the check alone; the piece handed on keeps it, so "-3" stays
    // negative.
    if (*t == '+' || *t == '-') ++t;
    // A digit, or a point followed by a digit, must come first: ".5" passes, while "inf", "x" and
    // "." become "0".
    if (!(*t >= '0' && *t <= '9') && !(*t == '.' && t[1] >= '0' && t[1] <= '9')) piece = "0";
    else if (t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) piece = "0";
    if (!f(piece)) return;
    if (!q) return;
    p = q + 1;
  }
}

// Longer values are cut at 1023 characters. The largest table needs at most 472: 43 entries of up
// to ten digits with 42 separators.
std::string read_key(const char* key) {
  char buf[1024];
  GetPrivateProfileString(kVotesSection, key, "", buf, sizeof buf, kVotesFile);
  return buf;
}

// votes[v] += w (saturating at kMaxVote) for each remembered value, newest first with
// the weight n², the next (n - 1)², down to 1; values that are no index are skipped.
void reward(const List<int>& history, Array<int>& votes) {
  long long n = history.count;
  for (auto* node = history.first_node(); node && n > 0; node = node->next, --n) {
    const int v = node->value;
    if (v >= 0 && static_cast<std::uint32_t>(v) < votes.count) {
      // Added in 64 bits, so the limit applies before the value is narrowed to int. With five
      // remembered values, the newest takes an entry from 6 to 6 + 25 = 31. A value remembered
      // twice is rewarded for both places.
      long long w = votes.data[v] + n * n;
      votes.data[v] = static_cast<int>(w > kMaxVote ? kMaxVote : w);
    }
    if (node == history.last) break;
  }
}

// votes[v] = max(votes[v] - w, 1) for the same weights.
void punish(const List<int>& history, Array<int>& votes) {
  long long n = history.count;
  for (auto* node = history.first_node(); node && n > 0; node = node->next, --n) {
    const int v = node->value;
    if (v >= 0 && static_cast<std::uint32_t>(v) < votes.count) {
      long long w = votes.data[v] - n * n;
      // The floor holds at every step: 3 - 25 = -22 becomes 1, and a later, smaller weight leaves
      // it at 1. A punished entry thus keeps a small chance.
      votes.data[v] = static_cast<int>(w < 1 ? 1 : w);
    }
    if (node == history.last) break;
  }
}

// Both votes use the palette on display at the moment of the vote, not a history.
int current_palette_seed() { return app.display.pal().palette_seed; }

}  // namespace

void parse_votes(const char* text, Array<int>& table) {
  std::uint32_t i = 0;
  for_each_piece(text, [&](const std::string& piece) {
    // Returning false ends the walk, so text beyond the table is not read.
    if (i >= table.count) return false;
    long long v = 0;
    if (piece_value(piece, &v) && v >= 0 && v <= kMaxVote) table.data[i] = static_cast<int>(v);
    // Moves on after a rejected piece too, so later values keep their places: in "-3;2000000000;5"
    // the 5 still lands in entry 2.
    ++i;
    return true;
  });
}

void parse_colors(const char* text, List<int>& list) {
  // Without this check, empty text would count as one piece and add a seed of 0.
  if (!text || !*text) return;
  for_each_piece(text, [&](const std::string& piece) {
    long long v = 0;
    // Negative seeds are valid. One that does not fit an int is left out, with nothing put in its
    // place.
    if (piece_value(piece, &v) && v >= INT32_MIN && v <= INT32_MAX) list.append(static_cast<int>(v));
    return true;
  });
}

std::string format_votes(const Array<int>& table) {
  std::string s;
  for (std::uint32_t i = 0; i < table.count; ++i) {
    if (i) s += ';';
    s += std::to_string(table.data[i]);
  }
  return s;
}

std::string format_colors(const List<int>& seeds) {
  std::string s;
  auto* node = seeds.first_node();
  for (std::int32_t k = 0; node && k < seeds.count; ++k, node = node->next) {
    std::string v = std::to_string(node->value);
    // The 1 is for the separator. Seeds of nine digits take ten characters, so 25 fit in 250; the
    // next would make 260 and ends the loop.
    if (s.size() + v.size() + 1 >= 255) break;
    s += v;
    s += ';';
  }
  // A separator left at the end would be read back by parse_colors as one more seed of 0.
  if (!s.empty()) s.pop_back();
  return s;
}

// Puts the tables back to fixed weights. Every change of a votes table here is followed by
// normalise_votes, because the probabilities are kept separately and would otherwise stay those of
// the old votes.
void SaveWin::set_default_votes() {
  static const int designs[kDesignCount] = {0, 7, 7, 12, 1, 6, 10, 6, 12, 6, 7, 5, 1, 5, 8,
                                            7, 6, 1,  2, 2, 12, 7, 8, 1, 4, 1, 5, 4, 12, 20};
  static const int kinds[kKindCount] = {688, 688, 688, 43, 344, 43, 688, 43, 43, 43, 43,
                                        172, 43,  344, 43, 43,  10, 688, 344, 688, 344, 43,
                                        10,  21,  10,  43, 43,  86, 10,  21,  10,  86,  43,
                                        10,  10,  43,  10, 688, 43, 688, 86,  10,  344};
  static const int styles[kStyleCount] = {176, 11, 22, 11, 11, 5, 5, 5, 11, 2, 11};
  static const int shapes[kShapeCount] = {128, 16, 32, 16, 64, 4, 24, 16};
  static const int modes[kModeCount] = {1000, 150, 1, 1, 50};
  static const int pairing[] = {1, 2, 4, 5, 6, 10, 12, 13, 17, 20, 26, 28};
  struct KindB {
    int kind, weight;
  };
  static const KindB kinds_b[] = {{0, 2500}, {1, 200}, {9, 25},  {11, 100}, {13, 200}, {14, 50},
                                  {15, 50},  {16, 25}, {17, 200}, {19, 75}, {21, 200}, {22, 25},
                                  {23, 25},  {26, 2},  {28, 2},   {29, 5},  {30, 5},   {31, 50},
                                  {32, 12},  {33, 2},  {34, 2},   {36, 2},  {37, 50},  {38, 100},
                                  {39, 200}, {42, 75}};

  // read_votes appends the seeds from the file, so a list left filled would hold them twice after
  // a second read.
  liked_palettes.clear();
  for (int i = 0; i < kDesignCount; ++i) design_votes[i] = designs[i];
  normalise_votes(design_votes, design_probs);
  pair_flags.fill(0);
  for (int d : pairing) pair_flags[d] = 1;
  for (int i = 0; i < kKindCount; ++i) kind_votes[i] = kinds[i];
  normalise_votes(kind_votes, kind_probs);
  // The list names just some of the kinds; the others must be set to 0 first, or they would keep
  // earlier votes.
  kind_b_votes.fill(0);
  for (auto kb : kinds_b) kind_b_votes[kb.kind] = kb.weight;
  normalise_votes(kind_b_votes, kind_b_probs);
  for (int i = 0; i < kStyleCount; ++i) style_votes[i] = styles[i];
  normalise_votes(style_votes, style_probs);
  for (int i = 0; i < kShapeCount; ++i) shape_votes[i] = shapes[i];
  normalise_votes(shape_votes, shape_probs);
  for (int s = 0; s < kSlotCount; ++s) {
    const auto size = static_cast<std::uint32_t>(kSlotSizes[s]);
    slot_votes[s].resize(size, false, true);
    // Equal weights within a slot: the 12 entries of slot 1 get 12 votes apiece, which is a chance
    // of 12 / 144 = 1 / 12.
    slot_votes[s].fill(kSlotSizes[s]);
    slot_probs[s].resize(size, false, true);
    normalise_votes(slot_votes[s], slot_probs[s]);
  }
  for (int i = 0; i < kModeCount; ++i) mode_votes[i] = modes[i];
  normalise_votes(mode_votes, mode_probs);
  outline_chance = 0.1;
}

void SaveWin::read_votes() {
  // Comes first because the file may be short, damaged or absent: whatever it does not replace
  // stays at its default. With ignore_votes set, these defaults are the whole result, so
  // read_options has to run earlier.
  set_default_votes();
  if (ignore_votes) return;
  std::string sv = read_key("sv");
  // The key "sv" stands for the whole set. Without it the other tables in the file are not read,
  // though the colours below still are.
  if (sv.empty()) {
    votes_present = false;
  } else {
    votes_present = true;
    parse_votes(sv.c_str(), design_votes);
    normalise_votes(design_votes, design_probs);
    auto table = [&](const char* key, Array<int>& votes, Array<float>& probs) {
      std::string v = read_key(key);
      // Parsing empty text would set entry 0 to 0, so a missing key must leave the table alone.
      if (v.empty()) return;
      parse_votes(v.c_str(), votes);
      normalise_votes(votes, probs);
    };
    table("dv", kind_votes, kind_probs);
    table("dpv", kind_b_votes, kind_b_probs);
    table("lv", style_votes, style_probs);
    table("av", shape_votes, shape_probs);
    // Slots of one entry offer no choice; they are neither written nor read.
    for (int s = 0; s < kSlotCount; ++s)
      if (slot_votes[s].count > 1)
        table(("s" + std::to_string(s)).c_str(), slot_votes[s], slot_probs[s]);
    table("bv", mode_votes, mode_probs);
  }
  parse_colors(read_key("colors").c_str(), liked_palettes);
}

void SaveWin::write_votes() {
  // The votes in memory may have changed, but the file stays as it was.
  if (ignore_votes) return;
  auto put = [](const char* key, const std::string& v) {
    WritePrivateProfileString(kVotesSection, key, v.c_str(), kVotesFile);
  };
  put("sv", format_votes(design_votes));
  put("dv", format_votes(kind_votes));
  put("dpv", format_votes(kind_b_votes));
  put("lv", format_votes(style_votes));
  put("av", format_votes(shape_votes));
  for (int s = 0; s < kSlotCount; ++s)
    if (slot_votes[s].count > 1) put(("s" + std::to_string(s)).c_str(), format_votes(slot_votes[s]));
  put("bv", format_votes(mode_votes));
  // The null value removes the key, so colours from an earlier write do not come back.
  if (liked_palettes.count == 0)
    WritePrivateProfileString(kVotesSection, "colors", nullptr, kVotesFile);
  else
    put("colors", format_colors(liked_palettes));
}

// A null key deletes the whole section, the colours included.
void SaveWin::delete_votes() { WritePrivateProfileString(kVotesSection, nullptr, nullptr, kVotesFile); }

// Rewards the remembered choices, renews the probabilities, saves and then empties the histories.
// Clearing comes last, so a second vote does not count the same choices again.
void SaveWin::vote_for() {
  votes_present = true;
  reward(design_history, design_votes);
  normalise_votes(design_votes, design_probs);
  reward(kind_history, kind_votes);
  normalise_votes(kind_votes, kind_probs);
  reward(kind_b_history, kind_b_votes);
  normalise_votes(kind_b_votes, kind_b_probs);
  reward(style_history, style_votes);
  normalise_votes(style_votes, style_probs);
  reward(shape_history, shape_votes);
  normalise_votes(shape_votes, shape_probs);
  for (int s = 0; s < kSlotCount; ++s) {
    reward(slot_histories[s], slot_votes[s]);
    normalise_votes(slot_votes[s], slot_probs[s]);
  }
  const int seed = current_palette_seed();
  // New seeds go to the front, and format_colors writes from the front, so the oldest are the ones
  // left out when the text is full.
  if (liked_palettes.index_of(seed) < 0) liked_palettes.prepend(seed);
  // The mode has no history; it moves by one vote, and a run_mode outside the table is passed
  // over.
  if (run_mode >= 0 && run_mode < kModeCount && mode_votes[run_mode] < kMaxVote) mode_votes[run_mode] += 1;
  normalise_votes(mode_votes, mode_probs);
  write_votes();
  clear_history();
}

// Mirrors vote_for with the weights taken off, and also forgets the palette on display if it was
// liked.
void SaveWin::vote_against() {
  punish(design_history, design_votes);
  normalise_votes(design_votes, design_probs);
  punish(kind_history, kind_votes);
  normalise_votes(kind_votes, kind_probs);
  punish(kind_b_history, kind_b_votes);
  normalise_votes(kind_b_votes, kind_b_probs);
  punish(style_history, style_votes);
  normalise_votes(style_votes, style_probs);
  punish(shape_history, shape_votes);
  normalise_votes(shape_votes, shape_probs);
  for (int s = 0; s < kSlotCount; ++s) {
    punish(slot_histories[s], slot_votes[s]);
    normalise_votes(slot_votes[s], slot_probs[s]);
  }
  normalise_votes(design_votes, design_probs);
  if (run_mode >= 0 && run_mode < kModeCount) {
    mode_votes[run_mode] = mode_votes[run_mode] - 1 < 1 ? 1 : mode_votes[run_mode] - 1;
    normalise_votes(mode_votes, mode_probs);
  }
  liked_palettes.remove_value(current_palette_seed(), false);
  write_votes();
  clear_history();
}

void SaveWin::reset_votes() {
  set_default_votes();
  // With the section gone, the next read_votes finds no "sv" and keeps the defaults.
  delete_votes();
  clear_history();
}
