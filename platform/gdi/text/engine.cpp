#include "gdi/text/engine.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include FT_ADVANCES_H

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <numbers>
#include <mutex>
#include <tuple>
#include <unordered_map>

#include "gdi/text/codec.h"

namespace plat::text {
namespace {

constexpr double kMaxPpem = 1000.0;  // larger requests are drawn at this size

std::mutex& engine_mutex() {
  static std::mutex m;
  return m;
}

// Raw metrics of a face file, in font units.
struct FileMetrics {
  int upem = 2048;
  int win_ascent = 0, win_descent = 0;
  int hhea_ascent = 0, hhea_descent = 0, line_gap = 0;
  int avg_width = 0, max_advance = 0;
  int ul_pos = 0, ul_thick = 0, strike_pos = 0, strike_size = 0;
};

struct FileFace {
  FT_Face face = nullptr;
  FileMetrics m;
};

struct Engine {
  FT_Library lib = nullptr;
  std::map<std::string, FileFace> files;
  std::map<std::tuple<std::string, long, long, int, bool, bool, int>, std::shared_ptr<GlyphSet>> sets;
};

Engine& engine() {
  static Engine* e = [] {
    auto* e = new Engine;  // lives to the end of the process: FreeType objects are never torn down mid-exit
    if (FT_Init_FreeType(&e->lib) != 0) e->lib = nullptr;
    return e;
  }();
  return *e;
}

FileFace* open_file(const std::string& path) {
  Engine& e = engine();
  if (!e.lib || path.empty()) return nullptr;
  auto it = e.files.find(path);
  if (it != e.files.end()) return it->second.face ? &it->second : nullptr;
  FileFace ff;
  if (FT_New_Face(e.lib, path.c_str(), 0, &ff.face) != 0) ff.face = nullptr;
  if (ff.face) {
    FT_Face f = ff.face;
    FileMetrics& m = ff.m;
    m.upem = f->units_per_EM ? f->units_per_EM : 1000;
    m.hhea_ascent = f->ascender;
    m.hhea_descent = -f->descender;
    m.line_gap = std::max(0, f->height - (f->ascender - f->descender));
    m.max_advance = f->max_advance_width;
    m.ul_pos = f->underline_position;
    m.ul_thick = f->underline_thickness;
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF) {
      m.win_ascent = os2->usWinAscent;
      m.win_descent = os2->usWinDescent;
      m.avg_width = os2->xAvgCharWidth;
      m.strike_pos = os2->yStrikeoutPosition;
      m.strike_size = os2->yStrikeoutSize;
    }
    if (m.win_ascent + m.win_descent <= 0) {
      m.win_ascent = std::max(1, m.hhea_ascent);
      m.win_descent = std::max(0, m.hhea_descent);
    }
    // The average width as Windows computes it for its fonts: lower-case letters and the
    // space weighted by their frequency in English text. (The OS/2 field of newer fonts
    // averages every glyph, which makes text layouts wider than the programs expect.)
    if (FT_Select_Charmap(f, FT_ENCODING_UNICODE) == 0) {
      static constexpr int kWeights[27] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6, 35, 20, 56,
                                           56, 17, 4,  49, 56, 71,  31, 10, 18, 3,  18, 2, 166};
      long sum = 0;
      bool all = true;
      for (int i = 0; i < 27 && all; ++i) {
        const FT_UInt gi = FT_Get_Char_Index(f, i < 26 ? 'a' + i : ' ');
        FT_Fixed adv = 0;
        if (gi == 0 || FT_Get_Advance(f, gi, FT_LOAD_NO_SCALE, &adv) != 0) all = false;
        sum += kWeights[i] * adv;
      }
      if (all && sum > 0) m.avg_width = static_cast<int>(sum / 1000);
    }
    if (m.avg_width <= 0) m.avg_width = m.upem / 2;
    if (m.max_advance <= 0) m.max_advance = m.upem;
    if (m.ul_thick <= 0) m.ul_thick = m.upem / 20;
    if (m.ul_pos == 0) m.ul_pos = -m.upem / 10;
    if (m.strike_size <= 0) m.strike_size = m.ul_thick;
    if (m.strike_pos <= 0) m.strike_pos = m.upem / 4;
  }
  auto [pos, _] = e.files.emplace(path, ff);
  return pos->second.face ? &pos->second : nullptr;
}

struct Glyph {
  int advance = 0, left = 0, top = 0, w = 0, h = 0;
  std::vector<std::uint8_t> bits;
};

// Narrowed stand-ins are drawn by the auto-hinter: the faces' own hints are made for
// equal scales and, narrowed, give letters of one design width inks 4 to 6 pixels wide.
constexpr FT_Int32 kNarrowedLoad = FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP | FT_LOAD_FORCE_AUTOHINT;

// The unhinted advance of the glyph in the slot, rounded to whole pixels.
int rounded_advance(FT_GlyphSlot slot) { return static_cast<int>((slot->linearHoriAdvance + 0x8000) >> 16); }

// The width of the ink of a rendered glyph, from its first set column to its last.
int ink_width(const FT_Bitmap& bm) {
  int first = static_cast<int>(bm.width), last = -1;
  for (unsigned y = 0; y < bm.rows; ++y) {
    const unsigned char* row = bm.buffer + static_cast<long>(y) * bm.pitch;
    for (int x = 0; x < static_cast<int>(bm.width); ++x) {
      const bool on = bm.pixel_mode == FT_PIXEL_MODE_MONO ? (row[x >> 3] >> (7 - (x & 7))) & 1 : row[x] >= 128;
      if (on) first = std::min(first, x), last = std::max(last, x);
    }
  }
  return last < 0 ? 0 : last - first + 1;
}

}  // namespace

// One face file at one size with its synthesis: the glyph cache.
class GlyphSet {
 public:
  // `space_px` > 0 marks a narrowed stand-in (see `narrowed_`); its space advances at
  // least that many pixels (before the overstrike).
  GlyphSet(FileFace* file, double xppem, double yppem, int bold_px, bool oblique, bool byte_codes,
           int space_px)
      : file_(file), bold_px_(bold_px), oblique_(oblique), byte_codes_(byte_codes),
        narrowed_(space_px > 0), space_px_(space_px) {
    if (FT_New_Size(file_->face, &size_) != 0) {
      size_ = nullptr;
      return;
    }
    FT_Activate_Size(size_);
    FT_Set_Char_Size(file_->face, std::lround(xppem * 64), std::lround(yppem * 64), 72, 72);
  }
  ~GlyphSet() {
    if (size_) FT_Done_Size(size_);
  }
  GlyphSet(const GlyphSet&) = delete;
  GlyphSet& operator=(const GlyphSet&) = delete;

  // Caller holds the engine lock.
  const Glyph& glyph(char32_t c) {
    auto it = cache_.find(c);
    if (it != cache_.end()) return *remember(c, &it->second);
    Glyph g;
    load(c, g);
    return *remember(c, &cache_.emplace(c, std::move(g)).first->second);
  }
  // The glyph of a character below 256 once it has been loaded, without the lock
  // (null otherwise). Glyphs never move or go away while their set lives.
  const Glyph* loaded(char32_t c) const {
    return c < kLow ? low_[c].load(std::memory_order_acquire) : nullptr;
  }

 private:
  FT_UInt index_of(char32_t c) {
    FT_Face f = file_->face;
    if (byte_codes_) {
      if (FT_Select_Charmap(f, FT_ENCODING_ADOBE_CUSTOM) == 0)
        if (FT_UInt i = FT_Get_Char_Index(f, c)) return i;
      if (FT_Select_Charmap(f, FT_ENCODING_MS_SYMBOL) == 0)
        if (FT_UInt i = FT_Get_Char_Index(f, 0xF000 + c)) return i;
    }
    if (FT_Select_Charmap(f, FT_ENCODING_UNICODE) == 0) return FT_Get_Char_Index(f, c);
    return 0;
  }

  void load(char32_t c, Glyph& g) {
    if (!size_) return;
    FT_Face f = file_->face;
    FT_Activate_Size(size_);
    FT_Set_Transform(f, nullptr, nullptr);
    const FT_UInt gi = index_of(c);
    if (FT_Load_Glyph(f, gi, narrowed_ ? kNarrowedLoad : FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP) != 0) return;
    FT_GlyphSlot slot = f->glyph;
    if (oblique_ && slot->format == FT_GLYPH_FORMAT_OUTLINE) FT_GlyphSlot_Oblique(slot);
    g.advance = narrowed_ ? rounded_advance(slot) : static_cast<int>((slot->advance.x + 32) >> 6);
    if (narrowed_ && (c == U' ' || c == U'\u00A0')) g.advance = std::max(g.advance, space_px_);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return;
    const FT_Bitmap& bm = slot->bitmap;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    const int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
    if (w > 0 && h > 0) {
      // Synthetic bold: every pixel smeared bold_px pixels to the right (GDI's overstrike).
      g.w = w + bold_px_;
      g.h = h;
      g.bits.assign(static_cast<size_t>(g.w) * h, 0);
      for (int y = 0; y < h; ++y) {
        const unsigned char* row = bm.buffer + static_cast<long>(y) * bm.pitch;
        for (int x = 0; x < w; ++x) {
          bool on;
          if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
            on = (row[x >> 3] >> (7 - (x & 7))) & 1;
          else
            on = row[x] >= 128;
          if (!on) continue;
          for (int k = 0; k <= bold_px_; ++k) g.bits[static_cast<size_t>(y) * g.w + x + k] = 1;
        }
      }
    }
    g.advance += bold_px_;
    if (narrowed_ && !oblique_) keep_in_cell(g);
  }

  // An upright narrowed glyph advances at least the width of its ink (as the letters
  // were measured when the face was narrowed), and its ink is moved inside its advance,
  // so that neighbours never share a pixel and a word space stays blank for its width.
  static void keep_in_cell(Glyph& g) {
    int first = g.w, last = -1;
    for (int y = 0; y < g.h; ++y)
      for (int x = 0; x < g.w; ++x)
        if (g.bits[static_cast<size_t>(y) * g.w + x]) first = std::min(first, x), last = std::max(last, x);
    if (last < 0) return;
    g.advance = std::max(g.advance, last - first + 1);
    const int ink_left = g.left + first, ink_right = g.left + last + 1;
    if (ink_right > g.advance)
      g.left -= ink_right - g.advance;
    else if (ink_left < 0)
      g.left -= ink_left;
  }

  const Glyph* remember(char32_t c, const Glyph* g) {
    if (c < kLow) low_[c].store(g, std::memory_order_release);
    return g;
  }

  static constexpr char32_t kLow = 256;
  std::atomic<const Glyph*> low_[kLow] = {};
  FileFace* file_;
  FT_Size size_ = nullptr;
  int bold_px_;
  bool oblique_;
  bool byte_codes_;
  // A narrowed stand-in: auto-hinted glyphs, unhinted advances rounded to whole pixels
  // (no narrower than the ink), the ink kept inside its advance.
  bool narrowed_;
  int space_px_;
  std::unordered_map<char32_t, Glyph> cache_;
};

namespace {

std::shared_ptr<GlyphSet> glyph_set(const std::string& path, FileFace* ff, double xppem,
                                    double yppem, int bold_px, bool oblique, bool byte_codes,
                                    int space_px) {
  Engine& e = engine();
  auto key = std::make_tuple(path, std::lround(xppem * 64), std::lround(yppem * 64), bold_px,
                             oblique, byte_codes, space_px);
  auto it = e.sets.find(key);
  if (it != e.sets.end()) return it->second;
  // Keep the cache bounded: drop sets no font uses any more.
  if (e.sets.size() >= 64) {
    for (auto i = e.sets.begin(); i != e.sets.end();) {
      if (i->second.use_count() == 1)
        i = e.sets.erase(i);
      else
        ++i;
    }
  }
  auto set = std::make_shared<GlyphSet>(ff, xppem, yppem, bold_px, oblique, byte_codes, space_px);
  e.sets.emplace(key, set);
  return set;
}

int iround(double v) { return static_cast<int>(std::lround(v)); }

// The width of "A".."Z" and "a".."z" at a size, as a narrowed glyph set advances them
// (plus the synthetic bold). Caller holds the engine lock.
int letters_width_at(FileFace* ff, double xppem, double yppem, int bold_px) {
  FT_Face f = ff->face;
  FT_Size size = nullptr;
  if (FT_New_Size(f, &size) != 0) return -1;
  FT_Activate_Size(size);
  FT_Set_Char_Size(f, std::lround(xppem * 64), std::lround(yppem * 64), 72, 72);
  FT_Set_Transform(f, nullptr, nullptr);
  int sum = 0;
  if (FT_Select_Charmap(f, FT_ENCODING_UNICODE) == 0) {
    for (int i = 0; i < 52; ++i) {
      const FT_UInt gi = FT_Get_Char_Index(f, i < 26 ? 'A' + i : 'a' + i - 26);
      if (FT_Load_Glyph(f, gi, kNarrowedLoad) != 0) continue;
      int advance = rounded_advance(f->glyph);
      if (FT_Render_Glyph(f->glyph, FT_RENDER_MODE_MONO) == 0) advance = std::max(advance, ink_width(f->glyph->bitmap));
      sum += advance + bold_px;
    }
  }
  FT_Done_Size(size);
  return sum;
}

// The horizontal size at which a stand-in's letters are no wider than `target` pixels
// (at most `ppem`: a stand-in is never widened). Remembered per file and size.
double narrowed_xppem(const std::string& path, FileFace* ff, double ppem, int bold_px, int target) {
  static std::map<std::tuple<std::string, long, int, int>, double> known;
  const auto key = std::make_tuple(path, std::lround(ppem * 64), bold_px, target);
  if (auto it = known.find(key); it != known.end()) return it->second;
  double best = ppem;
  if (letters_width_at(ff, ppem, ppem, bold_px) > target) {
    // Widths grow with the size: the largest size whose letters fit, to 1/64 pixel.
    long lo = std::lround(ppem * 32), hi = std::lround(ppem * 64);
    while (hi - lo > 1) {
      const long mid = (lo + hi) / 2;
      if (letters_width_at(ff, mid / 64.0, ppem, bold_px) <= target)
        lo = mid;
      else
        hi = mid;
    }
    best = lo / 64.0;
  }
  known.emplace(key, best);
  return best;
}

}  // namespace

std::shared_ptr<const RealFont> realize(const LOGFONT& lf) {
  auto rf = std::make_shared<RealFont>();
  rf->lf = lf;
  rf->lf.lfFaceName[LF_FACESIZE - 1] = 0;
  const Face& face = match_face(rf->lf.lfFaceName, lf.lfCharSet, lf.lfPitchAndFamily);
  rf->face = &face;
  rf->byte_codes = face.byte_codes;
  rf->underline = lf.lfUnderline != 0;
  rf->strike_out = lf.lfStrikeOut != 0;
  rf->escapement = ((lf.lfEscapement % 3600) + 3600) % 3600;

  int weight = lf.lfWeight > 0 ? std::min<LONG>(lf.lfWeight, 1000) : FW_NORMAL;
  weight = std::max(weight, face.min_weight);
  const bool bold = weight >= FW_SEMIBOLD;
  const bool italic = lf.lfItalic != 0;
  bool synth_bold = false, synth_italic = false;
  // A raster face is emboldened by overstrike, a pixel to the right, as the originals
  // are (at their small sizes an outline bold hints to the regular's one-pixel stems).
  const bool overstrike = bold && face.raster && face.min_weight < FW_SEMIBOLD;
  const std::string path = face_file(face, bold && !overstrike, italic, synth_bold, synth_italic);
  synth_bold = synth_bold || overstrike;

  std::lock_guard lock(engine_mutex());
  FileFace* ff = open_file(path);
  FileMetrics m;
  if (ff) m = ff->m;
  else {  // no font file: nominal metrics, nothing drawn
    m.upem = 1000, m.win_ascent = 800, m.win_descent = 200, m.hhea_ascent = 800;
    m.hhea_descent = 200, m.avg_width = 500, m.max_advance = 1000;
    m.ul_pos = -100, m.ul_thick = 50, m.strike_pos = 250, m.strike_size = 50;
  }
  const double cell_units = m.win_ascent + m.win_descent;

  // Size: lfHeight > 0 (or 0: the face's default) is the cell height, < 0 the em height.
  LONG req = lf.lfHeight == 0 ? face.default_height : lf.lfHeight;
  if (req == LONG(0x80000000)) req = -static_cast<LONG>(kMaxPpem);
  if (face.raster && req < 0) {
    // Raster faces come in fixed sizes: a point size asks for its classic cell height
    // ("MS Sans Serif" 8 points, -11 pixels, is 13 pixels high).
    static constexpr int kSizes[][2] = {{11, 13}, {13, 16}, {16, 20}, {19, 24}, {24, 29}, {32, 37}};
    LONG cell = static_cast<LONG>(std::lround(-static_cast<double>(req) * 1.2));
    for (const auto& sz : kSizes)
      if (-req == sz[0]) cell = sz[1];
    req = std::max<LONG>(cell, 1);
  }
  double ppem;
  int height, ascent, descent;
  if (req > 0) {
    height = static_cast<int>(std::min<double>(req, kMaxPpem * cell_units / m.upem));
    ppem = height * m.upem / cell_units;
    ascent = iround(height * m.win_ascent / cell_units);
    descent = height - ascent;
  } else {
    ppem = std::min<double>(-static_cast<double>(req), kMaxPpem);
    ascent = iround(m.win_ascent * ppem / m.upem);
    descent = iround(m.win_descent * ppem / m.upem);
    height = ascent + descent;
  }
  ppem = std::max(ppem, 1.0);
  const double natural_avg = m.avg_width * ppem / m.upem;
  double xppem = ppem;
  int avg;
  if (lf.lfWidth != 0 && natural_avg > 0) {
    const double want = std::min<double>(std::abs(static_cast<double>(lf.lfWidth)), kMaxPpem);
    xppem = std::clamp(ppem * want / natural_avg, 1.0, kMaxPpem * 4);
    avg = iround(want);
  } else {
    avg = std::max(1, iround(natural_avg));
  }
  int bold_px = 0;
  if (synth_bold) bold_px = std::max(1, iround(ppem / 32));
  if (face.min_weight >= 800 && weight >= 800) bold_px += std::max(1, iround(ppem / 24));
  // Narrowed stand-ins advance by the unhinted widths: hinted ones snap to whole pixels
  // in steps too coarse to meet the original's widths.
  const bool narrowed = face.letters_width > 0 && lf.lfWidth == 0 && ff;
  if (narrowed) {
    // A classic raster face: its stand-in is narrowed to the original's letter widths
    // (scaled with the cell height; a bold that the original draws by overstrike is a
    // pixel wider a letter). The average width stays the original's.
    int target = iround(static_cast<double>(face.letters_width) * height / face.default_height);
    if (overstrike) target += 52 * bold_px;
    xppem = narrowed_xppem(path, ff, ppem, bold_px, target);
  }
  // A narrowed face's space keeps the width it has unnarrowed, so that words stay apart.
  int space_px = 0;
  if (narrowed) {
    FT_Fixed units = 0;
    const FT_UInt gi = FT_Select_Charmap(ff->face, FT_ENCODING_UNICODE) == 0 ? FT_Get_Char_Index(ff->face, ' ') : 0;
    if (gi && FT_Get_Advance(ff->face, gi, FT_LOAD_NO_SCALE, &units) == 0) space_px = iround(units * ppem / m.upem);
    space_px = std::max(space_px, 1);
  }
  const double sx = xppem / m.upem, sy = ppem / m.upem;
  if (ff)
    rf->glyphs = glyph_set(path, ff, xppem, ppem, bold_px, synth_italic, face.byte_codes, space_px);

  TEXTMETRIC& tm = rf->tm;
  tm.tmHeight = height;
  tm.tmAscent = ascent;
  tm.tmDescent = descent;
  tm.tmInternalLeading = std::max(0, height - iround(ppem));
  tm.tmExternalLeading =
      std::max(0, iround((m.hhea_ascent + m.hhea_descent + m.line_gap - cell_units) * sy));
  tm.tmAveCharWidth = avg + bold_px;
  tm.tmMaxCharWidth = std::max(1, iround(m.max_advance * sx)) + bold_px;
  tm.tmWeight = face.min_weight >= 800 ? face.min_weight : (bold ? FW_BOLD : FW_NORMAL);
  tm.tmOverhang = 0;
  tm.tmDigitizedAspectX = 96;
  tm.tmDigitizedAspectY = 96;
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = 0xFF;
  tm.tmDefaultChar = face.byte_codes ? 0x20 : 0x1F;
  tm.tmBreakChar = 0x20;
  tm.tmItalic = italic ? 255 : 0;
  tm.tmUnderlined = rf->underline ? 255 : 0;
  tm.tmStruckOut = rf->strike_out ? 255 : 0;
  tm.tmPitchAndFamily = static_cast<BYTE>((face.pitch_family & 0xF0) |
                                          ((face.pitch_family & 3) == FIXED_PITCH ? 0 : TMPF_FIXED_PITCH) |
                                          (face.raster ? 0 : TMPF_VECTOR | TMPF_TRUETYPE));
  tm.tmCharSet = face.charset;
  rf->size_em = static_cast<UINT>(m.upem);
  rf->cell_height_units = static_cast<UINT>(cell_units);
  rf->avg_width_units = static_cast<UINT>(m.avg_width);

  rf->underline_h = std::max(1, iround(m.ul_thick * sy));
  rf->underline_y = std::clamp(ascent - iround(m.ul_pos * sy), ascent, std::max(ascent, height - rf->underline_h));
  rf->strike_h = std::max(1, iround(m.strike_size * sy));
  rf->strike_y = std::clamp(ascent - iround(m.strike_pos * sy), 0, std::max(0, ascent - 1));
  return rf;
}

void decode_for(const RealFont& f, std::string_view text, std::vector<char32_t>& chars,
                std::vector<int>* starts) {
  decode(text, f.byte_codes, chars, starts);
}

namespace {
// The glyphs of a run: those loaded already without the lock, the rest under it once.
void glyphs_of(GlyphSet& set, const std::vector<char32_t>& chars, std::vector<const Glyph*>& out) {
  out.resize(chars.size());
  bool missing = false;
  for (size_t i = 0; i < chars.size(); ++i) {
    out[i] = set.loaded(chars[i]);
    missing |= out[i] == nullptr;
  }
  if (!missing) return;
  std::lock_guard lock(engine_mutex());
  for (size_t i = 0; i < chars.size(); ++i)
    if (!out[i]) out[i] = &set.glyph(chars[i]);
}
}  // namespace

void advances(const RealFont& f, const std::vector<char32_t>& chars, std::vector<int>& out) {
  out.resize(chars.size());
  if (!f.glyphs) {
    std::fill(out.begin(), out.end(), static_cast<int>(f.tm.tmAveCharWidth));
    return;
  }
  [[gnu::tls_model("initial-exec")]] thread_local std::vector<const Glyph*> gs;
  glyphs_of(*f.glyphs, chars, gs);
  for (size_t i = 0; i < chars.size(); ++i) out[i] = gs[i]->advance;
}

int text_width(const RealFont& f, std::string_view text) {
  std::vector<char32_t> chars;
  std::vector<int> adv;
  decode_for(f, text, chars);
  advances(f, chars, adv);
  int cx = 0;
  for (int a : adv) cx += a;
  return cx;
}

Mask render_line(const RealFont& f, const std::vector<char32_t>& chars, const std::vector<int>& adv) {
  const int height = f.tm.tmHeight, ascent = f.tm.tmAscent;
  long cx = 0;
  for (size_t i = 0; i < chars.size() && i < adv.size(); ++i) cx += adv[i];
  Mask m;
  // Bounds: the cell plus whatever glyphs reach beyond it.
  long x0 = std::min(0L, cx), x1 = std::max(0L, cx);
  long y0 = 0, y1 = height;
  [[gnu::tls_model("initial-exec")]] thread_local std::vector<const Glyph*> gs;
  if (f.glyphs)
    glyphs_of(*f.glyphs, chars, gs);
  else
    gs.assign(chars.size(), nullptr);
  long pen = 0;
  for (size_t i = 0; i < chars.size(); ++i) {
    if (f.glyphs) {
      const Glyph& g = *gs[i];
      if (g.w > 0) {
        x0 = std::min(x0, pen + g.left);
        x1 = std::max(x1, pen + g.left + g.w);
        y0 = std::min(y0, static_cast<long>(ascent - g.top));
        y1 = std::max(y1, static_cast<long>(ascent - g.top + g.h));
      }
    }
    pen += i < adv.size() ? adv[i] : 0;
  }
  const bool deco = f.underline || f.strike_out;
  if (x1 <= x0 || y1 <= y0 || (x1 - x0) * (y1 - y0) > (1L << 28)) return m;
  m.x = static_cast<int>(x0);
  m.y = static_cast<int>(y0);
  m.w = static_cast<int>(x1 - x0);
  m.h = static_cast<int>(y1 - y0);
  m.bits.assign(static_cast<size_t>(m.w) * m.h, 0);
  pen = 0;
  for (size_t i = 0; i < chars.size(); ++i) {
    const Glyph* g = gs[i];
    if (g && g->w > 0) {
      const long gx = pen + g->left - x0, gy = ascent - g->top - y0;
      for (int y = 0; y < g->h; ++y) {
        std::uint8_t* dst = &m.bits[static_cast<size_t>(gy + y) * m.w + gx];
        const std::uint8_t* src = &g->bits[static_cast<size_t>(y) * g->w];
        for (int x = 0; x < g->w; ++x) dst[x] |= src[x];
      }
    }
    pen += i < adv.size() ? adv[i] : 0;
  }
  if (deco && cx != 0) {
    auto bar = [&](int top, int h) {
      const long a = std::min(0L, cx) - x0, b = std::max(0L, cx) - x0;
      for (int y = top; y < top + h; ++y) {
        if (y - y0 < 0 || y - y0 >= m.h) continue;
        std::memset(&m.bits[static_cast<size_t>(y - y0) * m.w + a], 1, static_cast<size_t>(b - a));
      }
    };
    if (f.underline) bar(f.underline_y, f.underline_h);
    if (f.strike_out) bar(f.strike_y, f.strike_h);
  }
  return m;
}

Mask box_mask(int x, int y, int w, int h) {
  Mask m;
  if (w <= 0 || h <= 0) return m;
  m.x = x, m.y = y, m.w = w, m.h = h;
  m.bits.assign(static_cast<size_t>(w) * h, 1);
  return m;
}

Mask rotate(const Mask& s, int tenths) {
  const int t = ((tenths % 3600) + 3600) % 3600;
  if (t == 0 || s.empty()) return s;
  Mask d;
  const int w = s.w, h = s.h;
  if (t == 900 || t == 1800 || t == 2700) {
    d.bits.assign(s.bits.size(), 0);
    if (t == 900) {  // (u, v) -> (v, -u - 1)
      d.x = s.y, d.y = -(s.x + w), d.w = h, d.h = w;
      for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) d.bits[static_cast<size_t>(w - 1 - i) * d.w + j] = s.at(i, j);
    } else if (t == 1800) {  // (u, v) -> (-u - 1, -v - 1)
      d.x = -(s.x + w), d.y = -(s.y + h), d.w = w, d.h = h;
      for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
          d.bits[static_cast<size_t>(h - 1 - j) * w + (w - 1 - i)] = s.at(i, j);
    } else {  // (u, v) -> (-v - 1, u)
      d.x = -(s.y + h), d.y = s.x, d.w = h, d.h = w;
      for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) d.bits[static_cast<size_t>(i) * d.w + (h - 1 - j)] = s.at(i, j);
    }
    return d;
  }
  // Any other angle: X = u cos + v sin, Y = -u sin + v cos; sample the nearest source pixel.
  const double a = t * std::numbers::pi / 1800.0, c = std::cos(a), sn = std::sin(a);
  double minx = 1e18, maxx = -1e18, miny = 1e18, maxy = -1e18;
  for (int k = 0; k < 4; ++k) {
    const double u = s.x + ((k & 1) ? w : 0), v = s.y + ((k & 2) ? h : 0);
    const double X = u * c + v * sn, Y = -u * sn + v * c;
    minx = std::min(minx, X), maxx = std::max(maxx, X);
    miny = std::min(miny, Y), maxy = std::max(maxy, Y);
  }
  d.x = static_cast<int>(std::floor(minx));
  d.y = static_cast<int>(std::floor(miny));
  d.w = static_cast<int>(std::ceil(maxx)) - d.x;
  d.h = static_cast<int>(std::ceil(maxy)) - d.y;
  d.bits.assign(static_cast<size_t>(d.w) * d.h, 0);
  for (int Y = 0; Y < d.h; ++Y) {
    const double yc = d.y + Y + 0.5;
    for (int X = 0; X < d.w; ++X) {
      const double xc = d.x + X + 0.5;
      const int u = static_cast<int>(std::floor(xc * c - yc * sn)) - s.x;
      const int v = static_cast<int>(std::floor(xc * sn + yc * c)) - s.y;
      if (u >= 0 && u < w && v >= 0 && v < h) d.bits[static_cast<size_t>(Y) * d.w + X] = s.at(u, v);
    }
  }
  return d;
}

}  // namespace plat::text
