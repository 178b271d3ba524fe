// The font engine: logical fonts realized on FreeType faces, 1-bit glyphs (no
// smoothing: text lands on palette devices and goes through raster operations),
// a glyph cache per face file, size and synthesis, and text lines rasterized into
// byte masks that can be turned by the font's escapement.
//
// Every function here is thread-safe (one engine lock).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gdi/text/faces.h"
#include "win_font.h"

namespace plat::text {

class GlyphSet;

// A logical font as realized: the face it got, its metrics and its glyphs.
struct RealFont {
  LOGFONT lf{};                 // as asked for
  const Face* face = nullptr;
  std::shared_ptr<GlyphSet> glyphs;  // null when no face file exists at all
  TEXTMETRIC tm{};
  // NEWTEXTMETRIC extras: the em square and the face's cell and average width in font units.
  UINT size_em = 0, cell_height_units = 0, avg_width_units = 0;
  int underline_y = 0, underline_h = 1;  // rows from the top of the cell
  int strike_y = 0, strike_h = 1;
  bool underline = false, strike_out = false;
  bool byte_codes = false;      // look glyphs up by byte value (symbol faces)
  int escapement = 0;           // tenths of a degree, 0..3599
};

std::shared_ptr<const RealFont> realize(const LOGFONT& lf);

// A byte mask: `bits` holds w * h bytes, rows top-down, non-zero = set. (x, y) is the
// position of its top-left pixel relative to a reference point.
struct Mask {
  int x = 0, y = 0, w = 0, h = 0;
  std::vector<std::uint8_t> bits;
  bool empty() const { return w <= 0 || h <= 0; }
  std::uint8_t at(int px, int py) const { return bits[static_cast<size_t>(py) * w + px]; }
};

// Characters of a string as the font reads it: the decoded characters and the byte
// offset where each starts.
void decode_for(const RealFont& f, std::string_view text, std::vector<char32_t>& chars,
                std::vector<int>* starts = nullptr);

// The advance of each character in pixels.
void advances(const RealFont& f, const std::vector<char32_t>& chars, std::vector<int>& out);
// Sum of the advances.
int text_width(const RealFont& f, std::string_view text);

// The glyphs of a line, unturned, with the top-left of the text cell at (0, 0) and the
// pen advancing by `adv` (one entry per character). Underline and strike-out are
// included. `cx` receives the sum of the advances.
Mask render_line(const RealFont& f, const std::vector<char32_t>& chars, const std::vector<int>& adv);

// A filled rectangle as a mask.
Mask box_mask(int x, int y, int w, int h);

// Turns a mask counter-clockwise (as on the screen, y down) by `tenths` of a degree
// about its reference point. Multiples of 90 degrees are exact; other angles sample
// the nearest source pixel.
Mask rotate(const Mask& m, int tenths);

}  // namespace plat::text
