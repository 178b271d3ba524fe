// The fixed face set of the text engine.
//
// Installed families (from the Debian packages fonts-liberation, fonts-liberation2,
// fonts-dejavu-core and fonts-urw-base35, which scripts/setup installs) are offered
// under their own names; the classic Windows face names are aliases of them; a few
// further names (Helv, MS Shell Dlg, Helvetica, Times, Courier, System ...) are
// substitutes that CreateFont accepts but enumeration does not list. Only the files
// named in the table are used, so metrics are the same on every machine.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "win_types.h"

namespace plat::text {

enum Style { kRegular = 0, kBold = 1, kItalic = 2, kBoldItalic = 3 };

struct Face {
  std::string name;        // the face name programs see
  int family = 0;          // index into the installed families
  BYTE charset = 0;        // ANSI_CHARSET or SYMBOL_CHARSET as reported
  BYTE pitch_family = 0;   // *_PITCH | FF_*
  bool byte_codes = false; // glyphs are looked up by byte value (symbol and picture faces)
  bool raster = false;     // reported as a raster face (RASTER_FONTTYPE), like on Windows
  int min_weight = 0;      // a heavier face ("Arial Black": 900)
  int default_height = 16; // cell height for lfHeight 0 (and the enumerated size)
  bool enumerated = true;  // false: a substitute name only
  std::string shown;       // the face GetTextFace names ("Helv" is shown as "MS Sans Serif")
  // Classic raster faces drawn by a wider outline face: the width in pixels of the
  // letters "A".."Z" and "a".."z" in the original face at `default_height`. The
  // stand-in is narrowed to it (0: drawn at its own width).
  int letters_width = 0;
};

struct FamilyFiles {
  std::string name;
  std::string files[4];    // host paths per Style; empty when the style is synthesized
  bool available() const { return !files[kRegular].empty() || !files[kBold].empty() ||
                                  !files[kItalic].empty() || !files[kBoldItalic].empty(); }
};

// Every face (enumerated ones first, in table order, then substitutes). Faces whose
// family has no installed file are left out; the list is never empty (when nothing at
// all is installed, the aliases stay and draw nothing).
const std::vector<Face>& faces();
const FamilyFiles& family(int index);

// The face of that name (case-insensitive), or null.
const Face* find_face(std::string_view name);

// The face a logical font gets: its name when known, else a face by character set and
// pitch/family (symbol: "Symbol"; roman: "Times New Roman"; modern or fixed pitch:
// "Courier New"; otherwise "Arial").
const Face& match_face(std::string_view name, BYTE charset, BYTE pitch_family);

// The file for a style of a face, and which of bold/italic must be synthesized.
// Empty when the family has no file at all.
std::string face_file(const Face& f, bool bold, bool italic, bool& synth_bold, bool& synth_italic);

}  // namespace plat::text
