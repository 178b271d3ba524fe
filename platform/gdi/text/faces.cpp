/*
 * The font table is built on first use: fontconfig finds the file of each listed style, and the
 * faces whose family turned out to be installed are kept. The result is one static table that is
 * not changed afterwards, so the references and pointers handed out here stay valid while the
 * program runs. A lookup goes from a requested name, or from character set and pitch when the name
 * is unknown, to a Face. Its family index then leads to the files, where a missing style is
 * replaced by a neighbour plus synthesis flags.
 */
#include "gdi/text/faces.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <mutex>

#include "kernel/strings.h"
#include "win_font.h"

namespace plat::text {
namespace {

// Installed families and the file of each style (Regular, Bold, Italic, Bold Italic).
// An empty entry is synthesized from the nearest style that exists.
struct FamilyDef {
  // Used both as the fontconfig family to query and as the key that family_index compares, so it
  // must match the installed family name exactly.
  const char* name;
  // The position is the Style value, where 1 is bold and 2 is italic. face_file builds its index
  // from those two bits, so the order cannot change on its own.
  const char* files[4];
};
constexpr FamilyDef kFamilies[] = {
    {"Liberation Sans", {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf",
                         "LiberationSans-Italic.ttf", "LiberationSans-BoldItalic.ttf"}},
    {"Liberation Sans Narrow", {"LiberationSansNarrow-Regular.ttf", "LiberationSansNarrow-Bold.ttf",
                                "LiberationSansNarrow-Italic.ttf", "LiberationSansNarrow-BoldItalic.ttf"}},
    {"Liberation Serif", {"LiberationSerif-Regular.ttf", "LiberationSerif-Bold.ttf",
                          "LiberationSerif-Italic.ttf", "LiberationSerif-BoldItalic.ttf"}},
    {"Liberation Mono", {"LiberationMono-Regular.ttf", "LiberationMono-Bold.ttf",
                         "LiberationMono-Italic.ttf", "LiberationMono-BoldItalic.ttf"}},
    {"DejaVu Sans", {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "", ""}},
    {"DejaVu Sans Mono", {"DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf", "", ""}},
    {"DejaVu Serif", {"DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf", "", ""}},
    {"C059", {"C059-Roman.otf", "C059-Bold.otf", "C059-Italic.otf", "C059-BdIta.otf"}},
    {"D050000L", {"D050000L.otf", "", "", ""}},
    {"Nimbus Mono PS", {"NimbusMonoPS-Regular.otf", "NimbusMonoPS-Bold.otf",
                        "NimbusMonoPS-Italic.otf", "NimbusMonoPS-BoldItalic.otf"}},
    {"Nimbus Roman", {"NimbusRoman-Regular.otf", "NimbusRoman-Bold.otf", "NimbusRoman-Italic.otf",
                      "NimbusRoman-BoldItalic.otf"}},
    {"Nimbus Sans", {"NimbusSans-Regular.otf", "NimbusSans-Bold.otf", "NimbusSans-Italic.otf",
                     "NimbusSans-BoldItalic.otf"}},
    {"Nimbus Sans Narrow", {"NimbusSansNarrow-Regular.otf", "NimbusSansNarrow-Bold.otf",
                            "NimbusSansNarrow-Oblique.otf", "NimbusSansNarrow-BoldOblique.otf"}},
    {"P052", {"P052-Roman.otf", "P052-Bold.otf", "P052-Italic.otf", "P052-BoldItalic.otf"}},
    {"Standard Symbols PS", {"StandardSymbolsPS.otf", "", "", ""}},
    {"URW Bookman", {"URWBookman-Light.otf", "URWBookman-Demi.otf", "URWBookman-LightItalic.otf",
                     "URWBookman-DemiItalic.otf"}},
    {"URW Gothic", {"URWGothic-Book.otf", "URWGothic-Demi.otf", "URWGothic-BookOblique.otf",
                    "URWGothic-DemiOblique.otf"}},
    {"Z003", {"Z003-MediumItalic.otf", "", "", ""}},
};
// table() adds one FamilyFiles per entry in this same order, so an index into kFamilies is also an
// index into Table::families.
constexpr int kFamilyCount = static_cast<int>(std::size(kFamilies));

// The comparison is exact and case-sensitive. An unknown name yields 0, which is "Liberation
// Sans", so a misspelt family in kFaces shows up as the wrong font and not as an error.
int family_index(std::string_view name) {
  for (int i = 0; i < kFamilyCount; ++i)
    if (name == kFamilies[i].name) return i;
  return 0;
}

// Rows are initialized by position, so a new field belongs at the end with a default, as the last
// two have. table() copies the values into a Face one by one and needs a matching line for it.
struct FaceDef {
  const char* name;
  const char* family;
  BYTE charset;
  BYTE pitch_family;
  bool byte_codes;
  bool raster;
  // 0 sets no floor. From 800 up, enumeration also treats the face as having a single style.
  int min_weight;
  int default_height;
  bool enumerated;
  // Null means the face reports its own name.
  const char* shown = nullptr;  // substitutes: the face they stand for
  int letters_width = 0;        // see Face::letters_width
};

// The classic dialog faces' letter widths: "MS Sans Serif" at 13 pixels (8 points) and
// "System" at 16 pixels, which give the 6 x 13 and 8 x 16 dialog base units.
constexpr int kSansSerifLetters = 292;
constexpr int kSystemLetters = 400;

// Pitch sits in the low two bits and family in the high four, so VARIABLE_PITCH (2) with FF_SWISS
// (0x20) is 0x22. match_face takes the two parts apart again.
constexpr BYTE kVarSwiss = VARIABLE_PITCH | FF_SWISS;
constexpr BYTE kVarRoman = VARIABLE_PITCH | FF_ROMAN;
constexpr BYTE kFixModern = FIXED_PITCH | FF_MODERN;
constexpr BYTE kVarDeco = VARIABLE_PITCH | FF_DECORATIVE;

// Enumerated faces, in enumeration order: the classic names first, then the
// installed families. "MT Extra", "Dixieland" and "V6 Lucida Sans" exist so that the
// face filters of programs (exclusion lists, a skipped name prefix) meet real entries;
// "Dixieland" is a picture face that claims the ANSI character set, as such old faces did.
constexpr FaceDef kFaces[] = {
    {"Arial", "Liberation Sans", ANSI_CHARSET, kVarSwiss, false, false, 0, 16, true},
    {"Arial Black", "Liberation Sans", ANSI_CHARSET, kVarSwiss, false, false, 900, 16, true},
    {"Arial Narrow", "Liberation Sans Narrow", ANSI_CHARSET, kVarSwiss, false, false, 0, 16, true},
    {"Courier New", "Liberation Mono", ANSI_CHARSET, kFixModern, false, false, 0, 16, true},
    {"Times New Roman", "Liberation Serif", ANSI_CHARSET, kVarRoman, false, false, 0, 16, true},
    {"MS Sans Serif", "Liberation Sans", ANSI_CHARSET, kVarSwiss, false, true, 0, 13, true, nullptr, kSansSerifLetters},
    {"Symbol", "Standard Symbols PS", SYMBOL_CHARSET, kVarDeco, true, false, 0, 16, true},
    {"Wingdings", "D050000L", SYMBOL_CHARSET, kVarDeco, true, false, 0, 16, true},
    {"MT Extra", "Standard Symbols PS", SYMBOL_CHARSET, kVarDeco, true, false, 0, 16, true},
    {"Dixieland", "D050000L", ANSI_CHARSET, kVarDeco, true, false, 0, 16, true},
    {"V6 Lucida Sans", "DejaVu Sans", ANSI_CHARSET, kVarSwiss, false, false, 0, 16, true},
    {"Liberation Sans", "Liberation Sans", ANSI_CHARSET, kVarSwiss, false, false, 0, 16, true},
    {"Liberation Sans Narrow", "Liberation Sans Narrow", ANSI_CHARSET, kVarSwiss, false, false, 0, 16, true},
    {"Liberation Serif", "Liberation Serif", ANSI_CHARSET, kVarRoman, false, false, 0, 16, true},
    {"Liberation Mono", "Liberation Mono", ANSI_CHARSET, kFixModern, false, false, 0, 16, true},
    {"DejaVu Sans", "DejaVu Sans", ANSI_CHARSET, kVarSwiss, false, false, 0, 16, true},
    {"DejaVu Sans Mono", "DejaVu Sans Mono", ANSI_CHARSET, kFixModern, false, false, 0, 16, true},
    {"DejaVu Serif", "DejaVu Serif", ANSI_CHARSET, kVarRoman, false, false, 0, 16, true},
    {"C059", "C059", ANSI_CHARSET, kVarRoman, false, false, 0, 16, true},
    {"D050000L", "D050000L", SYMBOL_CHARSET, kVarDeco, true, false, 0, 16, true},
    {"Nimbus Mono PS", "Nimbus Mono PS", ANSI_CHARSET, kFixModern, false, false, 0, 16, true},
    {"Nimbus Roman", "Nimbus Roman", ANSI_CHARSET, kVarRoman, false, false, 0, 16, true},
    {"Nimbus Sans", "Nimbus Sans", ANSI_CHARSET, kVarSwiss, false, false, 0, 16, true},
    {"Nimbus Sans Narrow", "Nimbus Sans Narrow", ANSI_CHARSET, kVarSwiss, false, false, 0, 16, true},
    {"P052", "P052", ANSI_CHARSET, kVarRoman, false, false, 0, 16, true},
    {"Standard Symbols PS", "Standard Symbols PS", SYMBOL_CHARSET, kVarDeco, true, false, 0, 16, true},
    {"URW Bookman", "URW Bookman", ANSI_CHARSET, kVarRoman, false, false, 0, 16, true},
    {"URW Gothic", "URW Gothic", ANSI_CHARSET, kVarSwiss, false, false, 0, 16, true},
    {"Z003", "Z003", ANSI_CHARSET, VARIABLE_PITCH | FF_SCRIPT, false, false, 0, 16, true},
    // Substitute names: accepted by CreateFont, not enumerated.
    {"Helv", "Liberation Sans", ANSI_CHARSET, kVarSwiss, false, true, 0, 13, false, "MS Sans Serif", kSansSerifLetters},
    {"MS Shell Dlg", "Liberation Sans", ANSI_CHARSET, kVarSwiss, false, true, 0, 13, false, "MS Sans Serif",
     kSansSerifLetters},
    {"MS Shell Dlg 2", "Liberation Sans", ANSI_CHARSET, kVarSwiss, false, false, 0, 13, false, "MS Sans Serif"},
    {"System", "Liberation Sans", ANSI_CHARSET, kVarSwiss, false, true, 700, 16, false, nullptr, kSystemLetters},
    {"Fixedsys", "Liberation Mono", ANSI_CHARSET, kFixModern, false, true, 0, 15, false},
    {"Terminal", "Liberation Mono", OEM_CHARSET, kFixModern, false, true, 0, 12, false},
    {"Courier", "Liberation Mono", ANSI_CHARSET, kFixModern, false, true, 0, 13, false},
    {"Helvetica", "Liberation Sans", ANSI_CHARSET, kVarSwiss, false, false, 0, 16, false, "Arial"},
    {"Times", "Liberation Serif", ANSI_CHARSET, kVarRoman, false, false, 0, 16, false, "Times New Roman"},
    {"Tms Rmn", "Liberation Serif", ANSI_CHARSET, kVarRoman, false, true, 0, 16, false, "Times New Roman"},
    {"MS Serif", "Liberation Serif", ANSI_CHARSET, kVarRoman, false, true, 0, 13, false},
};

// The host path of `basename` among the files fontconfig knows of `family`. Where
// several copies exist (fonts-liberation and fonts-liberation2 both ship Liberation
// Sans), the packaged one of the newer package wins, then the lexically first path.
std::string locate(FcConfig* cfg, const char* family, const char* basename) {
  // An empty table entry means the family has no such style, so fontconfig is not asked at all.
  if (!*basename) return {};
  FcPattern* pat = FcPatternCreate();
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  // The family goes into the pattern as the filter, while this set names the one property wanted
  // back.
  FcObjectSet* os = FcObjectSetBuild(FC_FILE, nullptr);
  // A null configuration gives a null set. The code below then frees the pattern and object set as
  // usual and returns an empty path.
  FcFontSet* set = cfg ? FcFontList(cfg, pat, os) : nullptr;
  std::vector<std::string> found;
  if (set) {
    for (int i = 0; i < set->nfont; ++i) {
      // The string belongs to the pattern inside the set, so it is copied into `path` before
      // FcFontSetDestroy releases it.
      FcChar8* file = nullptr;
      if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch || !file) continue;
      std::string path(reinterpret_cast<const char*>(file));
      // A family query returns the files of all its styles, so the file name picks out the one
      // wanted.
      if (std::filesystem::path(path).filename() == basename) found.push_back(path);
    }
    FcFontSetDestroy(set);
  }
  FcObjectSetDestroy(os);
  FcPatternDestroy(pat);
  if (found.empty()) return {};
  // The packaged copy first (a user's own copy of a file must not change the metrics).
  auto rank = [](const std::string& p) {
    // Lower is better. /usr/share/fonts/truetype/liberation2/ scores 0 and
    // /usr/share/fonts/truetype/liberation/ scores 1. Outside /usr/share/fonts/ the scores are 2
    // and 3, so location outweighs package. For families without a liberation2 directory the
    // packaged copies all score 1 and the path decides.
    return (p.rfind("/usr/share/fonts/", 0) == 0 ? 0 : 2) + (p.find("/liberation2/") != std::string::npos ? 0 : 1);
  };
  // The tie-break on the path makes the choice independent of the order in which fontconfig lists
  // the files.
  std::sort(found.begin(), found.end(), [&](const std::string& a, const std::string& b) {
    if (rank(a) != rank(b)) return rank(a) < rank(b);
    return a < b;
  });
  return found.front();
}

// Face::family indexes `families`, so the two vectors are only meaningful together.
struct Table {
  std::vector<FamilyFiles> families;
  std::vector<Face> faces;
};

// The static local is initialized by one thread while others wait, so readers need no lock of
// their own. The fontconfig scan is paid for by whichever call comes first.
const Table& table() {
  static const Table t = [] {
    Table t;
    // A private configuration, released once the files are found: the engine keeps
    // only paths, so no fontconfig state lives on.
    FcConfig* cfg = FcInitLoadConfigAndFonts();
    // A family without files still gets its slot. Skipping it would shift the later indices away
    // from those family_index returns.
    for (const auto& fd : kFamilies) {
      FamilyFiles ff;
      ff.name = fd.name;
      for (int s = 0; s < 4; ++s) ff.files[s] = locate(cfg, fd.name, fd.files[s]);
      t.families.push_back(std::move(ff));
    }
    if (cfg) FcConfigDestroy(cfg);
    bool any = false;
    for (const auto& f : t.families) any = any || f.available();
    // Once some family is installed, a row is dropped when its own family has no file. With none
    // installed the test changes to the name: "Arial" stays because it differs from "Liberation
    // Sans", while the row "Liberation Sans" goes.
    for (const auto& d : kFaces) {
      const int fam = family_index(d.family);
      // With no font installed at all, keep the classic names so enumeration is never
      // empty; they measure by their nominal metrics and draw nothing.
      if (any ? !t.families[fam].available() : std::string_view(d.name) == d.family) continue;
      Face f;
      f.name = d.name;
      f.family = fam;
      f.charset = d.charset;
      f.pitch_family = d.pitch_family;
      f.byte_codes = d.byte_codes;
      f.raster = d.raster;
      f.min_weight = d.min_weight;
      f.default_height = d.default_height;
      f.enumerated = d.enumerated;
      f.shown = d.shown ? d.shown : d.name;
      f.letters_width = d.letters_width;
      t.faces.push_back(std::move(f));
    }
    return t;
  }();
  return t;
}

}  // namespace

const std::vector<Face>& faces() { return table().faces; }
// An index outside the table throws std::out_of_range. Values taken from Face::family are in
// range.
const FamilyFiles& family(int index) { return table().families.at(index); }

// Spaces at both ends are ignored, so " Arial " finds "Arial". Substitute names are found too, and
// callers that must leave them out check `enumerated`.
const Face* find_face(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  // An empty or all-blank name is no match, which sends match_face to its fallback by character
  // set and pitch.
  if (name.empty()) return nullptr;
  for (const auto& f : table().faces)
    if (plat::str::iequal(f.name, name)) return &f;
  return nullptr;
}

// A known name wins whatever character set and pitch were asked for; those two count only when the
// name is not found.
const Face& match_face(std::string_view name, BYTE charset, BYTE pitch_family) {
  if (const Face* f = find_face(name)) return *f;
  const char* fallback = "Arial";
  // The symbol character set is tested first, then roman, then modern or fixed. A fixed-pitch
  // roman request therefore gets "Times New Roman", and FIXED_PITCH with no family gets "Courier
  // New".
  const int fam = pitch_family & 0xF0;
  if (charset == SYMBOL_CHARSET)
    fallback = "Symbol";
  else if (fam == FF_ROMAN)
    fallback = "Times New Roman";
  else if (fam == FF_MODERN || (pitch_family & 3) == FIXED_PITCH)
    fallback = "Courier New";
  // The fallback itself may have been left out of the table because its family is not installed,
  // hence the further steps. front() needs a non-empty list, which holds because each family in
  // kFamilies also has a row under its own name.
  if (const Face* f = find_face(fallback)) return *f;
  if (const Face* f = find_face("Arial")) return *f;
  return table().faces.front();
}

std::string face_file(const Face& f, bool bold, bool italic, bool& synth_bold, bool& synth_italic) {
  const FamilyFiles& ff = family(f.family);
  synth_bold = synth_italic = false;
  // The two flags combine into a Style value, so bold and italic together give 3.
  const int want = (bold ? kBold : 0) | (italic ? kItalic : 0);
  if (!ff.files[want].empty()) return ff.files[want];
  // Take the nearest style that exists and synthesize what it lacks.
  const int order[4][4] = {{kRegular, kBold, kItalic, kBoldItalic},
                           {kBold, kRegular, kBoldItalic, kItalic},
                           {kItalic, kRegular, kBoldItalic, kBold},
                           {kBoldItalic, kBold, kItalic, kRegular}};
  // Bold italic of "DejaVu Sans" has no file 3, so Bold is taken next, with synth_italic set and
  // synth_bold left false.
  for (int s : order[want]) {
    if (ff.files[s].empty()) continue;
    // A flag is set only for a trait that was requested and that the file lacks. A trait the file
    // has but nobody asked for is not reported: a regular request served by a bold file leaves
    // both flags false.
    synth_bold = bold && !(s & kBold);
    synth_italic = italic && !(s & kItalic);
    return ff.files[s];
  }
  return {};
}

}  // namespace plat::text
