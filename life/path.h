// The traversal path: a chain of nodes over the screen, in thousandths of its width and
// height (0 to 999), kept in the text file "life.pth"; the presets; and the walk along
// it (forwards, reversed, back-tracking at the ends).
//
// life.pth: the line "Vozo path", the number of nodes, then one line a node with its x
// and y as decimal numbers separated by a blank.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace life {

struct Node {
  int x = 0, y = 0;  // 0 to 999
  bool operator==(const Node&) const = default;
};
using Path = std::vector<Node>;

inline constexpr int kPathScale = 1000;
inline constexpr size_t kMaxNodes = 1000;

enum class Preset { Custom = 0, Vertical = 1, Horizontal = 2, VerticalWeave = 3, HorizontalWeave = 4 };
// The preset's nodes on a grid of 8 columns and 6 rows (Custom gives the vertical one).
Path PresetPath(Preset p);

std::string FormatPath(const Path& path);
// The path of a file's text; nullopt when it is not one (wrong heading, a count that
// does not match the lines, a number out of range, more than 1000 nodes).
std::optional<Path> ParsePath(const std::string& text);

// The walk along a path of n nodes: Next gives the next node's index; *wrapped is set
// when a walk begins anew (the screen is cleared then when the setting says so).
class PathWalk {
 public:
  PathWalk(size_t n, bool reversed, bool back_track);
  size_t Next(bool* wrapped = nullptr);

 private:
  size_t n_;
  bool reversed_, back_track_;
  long pos_ = -1;
  int dir_ = 1;
};

}  // namespace life
