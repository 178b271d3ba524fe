/*
 * Makes the preset paths, turns a path into text and back, and steps along it. Coordinates are
 * thousandths, so a path does not depend on the screen size. Reading is strict: one flaw in the
 * text rejects it all. The walk knows only the number of nodes and hands out indices, so it stays
 * valid only while the path keeps its length.
 */
#include "path.h"

#include <sstream>

namespace life {

// Nodes sit at the centres of the grid's cells: the first is at 1 * 1000 / 16 = 62 and 1 * 1000 /
// 12 = 83.
Path PresetPath(Preset p) {
  constexpr int cols = 8, rows = 6;
  auto at = [](int c, int r) {
    return Node{(2 * c + 1) * kPathScale / (2 * cols), (2 * r + 1) * kPathScale / (2 * rows)};
  };
  Path path;
  const bool horizontal = p == Preset::Horizontal || p == Preset::HorizontalWeave;
  const bool weave = p == Preset::VerticalWeave || p == Preset::HorizontalWeave;
  const int outer = horizontal ? rows : cols, inner = horizontal ? cols : rows;
  for (int o = 0; o < outer; ++o)
    for (int k = 0; k < inner; ++k) {
      // Weaving runs every second line backwards: with 6 rows, k = 0 in column 1 gives row 5.
      int i = weave && (o % 2) ? inner - 1 - k : k;
      path.push_back(horizontal ? at(i, o) : at(o, i));
    }
  return path;
}

std::string FormatPath(const Path& path) {
  std::string s = "Vozo path\r\n" + std::to_string(path.size()) + "\r\n";
  for (const Node& n : path) s += std::to_string(n.x) + " " + std::to_string(n.y) + "\r\n";
  return s;
}

namespace {

// Reads digits at i and moves i past them. No sign is accepted, and nine digits at most keep the
// value within an int.
bool read_int(const std::string& t, size_t& i, int* out) {
  size_t start = i;
  long v = 0;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9' && i - start < 9) v = v * 10 + (t[i++] - '0');
  if (i == start) return false;
  *out = static_cast<int>(v);
  return true;
}

}  // namespace

std::optional<Path> ParsePath(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  auto next_line = [&]() -> bool {
    if (!std::getline(in, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  };
  if (!next_line() || line != "Vozo path") return std::nullopt;
  int count = 0;
  size_t i = 0;
  if (!next_line() || !read_int(line, i, &count) || i != line.size() || count < 0 ||
      static_cast<size_t>(count) > kMaxNodes)
    return std::nullopt;
  Path path;
  for (int k = 0; k < count; ++k) {
    Node n;
    i = 0;
    if (!next_line() || !read_int(line, i, &n.x) || i >= line.size() || line[i++] != ' ' ||
        !read_int(line, i, &n.y) || i != line.size() || n.x >= kPathScale || n.y >= kPathScale)
      return std::nullopt;
    path.push_back(n);
  }
  while (next_line())
    if (!line.empty()) return std::nullopt;  // more nodes than the count says
  return path;
}

PathWalk::PathWalk(size_t n, bool reversed, bool back_track) : n_(n), reversed_(reversed), back_track_(back_track) {}

size_t PathWalk::Next(bool* wrapped) {
  if (wrapped) *wrapped = false;
  if (n_ == 0) return 0;
  const long last = static_cast<long>(n_) - 1;
  if (pos_ < 0) {
    // The first call gives position 0 and reports no wrap, as nothing has been walked yet.
    pos_ = 0, dir_ = 1;
  } else if (n_ == 1) {
    if (wrapped) *wrapped = true;
  } else if (back_track_) {
    // The end node is not repeated: for three nodes the positions run 0, 1, 2, 1, 0, 1, with a
    // wrap at each turn.
    if (pos_ + dir_ < 0 || pos_ + dir_ > last) {
      dir_ = -dir_;
      if (wrapped) *wrapped = true;
    }
    pos_ += dir_;
  } else if (pos_ == last) {
    pos_ = 0;
    if (wrapped) *wrapped = true;
  } else {
    ++pos_;
  }
  // Reversal only mirrors the result, so the stepping above is the same both ways.
  return static_cast<size_t>(reversed_ ? last - pos_ : pos_);
}

}  // namespace life
