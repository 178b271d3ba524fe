// EPS files for the tests, written here: a red rectangle on white, the same wrapped in
// a DOS EPS binary header, and PostScript that does whatever a test needs.
#pragma once
#include <cstdint>
#include <string>

namespace eps_fixtures {

// An EPS of `body` with the bounding box "llx lly urx ury" in its header.
inline std::string eps(const std::string& box, const std::string& body) {
  return "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: " + box + "\n%%EndComments\n" + body + "\n%%EOF\n";
}

// A w × h point white picture with a red rectangle over its middle (from a quarter to
// three quarters each way), its box placed at (100, 200) to show that it is cropped.
inline std::string red_on_white(int w, int h) {
  auto n = [](int v) { return std::to_string(v); };
  return eps(n(100) + " " + n(200) + " " + n(100 + w) + " " + n(200 + h),
             "100 200 translate\n1 1 1 setrgbcolor 0 0 " + n(w) + " " + n(h) + " rectfill\n1 0 0 setrgbcolor " +
                 n(w / 4) + " " + n(h / 4) + " " + n(w / 2) + " " + n(h / 2) + " rectfill\nshowpage");
}

// The DOS EPS binary form: a 30-byte header naming the PostScript section and a
// (dummy) TIFF preview after it.
inline std::string dos_eps(const std::string& ps) {
  const std::string preview("II*\0\0\0\0\0", 8);
  auto le32 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
  };
  std::string h = "\xC5\xD0\xD3\xC6";
  h += le32(30) + le32(static_cast<std::uint32_t>(ps.size())) + le32(0) + le32(0);
  h += le32(static_cast<std::uint32_t>(30 + ps.size())) + le32(static_cast<std::uint32_t>(preview.size()));
  h += "\xFF\xFF";
  return h + ps + preview;
}

}  // namespace eps_fixtures
