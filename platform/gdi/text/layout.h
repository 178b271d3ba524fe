// DrawText's layout: prefixes, line breaks, word wrapping, tabs, alignment and the
// calculated rectangle, independent of any device (widths come from a callback).
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "win_types.h"

namespace plat::text {

struct DtSegment {
  std::string text;
  int x = 0;  // from the start of the line
};

struct DtLine {
  std::vector<DtSegment> segs;
  int width = 0;
  int x = 0, y = 0;                // top-left of the line
  std::vector<std::pair<int, int>> underlines;  // prefix underlines: x from line start, width
};

struct DtLayout {
  std::vector<DtLine> lines;
  RECT calc{};      // the rectangle DT_CALCRECT hands back
  int result = 0;   // DrawText's return value
};

using WidthFn = std::function<int(std::string_view)>;

// `tab_width`: distance of tab stops with DT_EXPANDTABS (8 average characters).
DtLayout layout_text(std::string_view text, const RECT& rect, UINT format, int line_height,
                     int tab_width, const WidthFn& width);

}  // namespace plat::text
