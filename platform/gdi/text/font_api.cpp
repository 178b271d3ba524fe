// Font objects, the stock fonts, text output, measurement and enumeration.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <numbers>

#include "gdi/gdi_internal.h"
#include "gdi/text/codec.h"
#include "gdi/text/engine.h"
#include "gdi/text/layout.h"
#include "win_font.h"

namespace plat::gdi {
namespace {

using text::Mask;
using text::RealFont;

// The LOGFONT is fixed once new_font has filled it in. The realized font is worked out from it on
// first use, and the two mutable members let that happen through a const object.
struct FontObj : GdiObject {
  LOGFONT lf{};
  mutable std::once_flag once;
  mutable std::shared_ptr<const RealFont> real;

  // A null `out` asks for the size needed. Otherwise at most `cb` bytes are copied, so a short
  // buffer receives the leading fields. Zero and negative sizes are turned away before the cast to
  // size_t could make them huge.
  int get_object(int cb, void* out) const override {
    if (!out) return static_cast<int>(sizeof(LOGFONT));
    if (cb <= 0) return 0;
    const int n = std::min<int>(cb, sizeof(LOGFONT));
    std::memcpy(out, &lf, static_cast<size_t>(n));
    return n;
  }
  // call_once lets several threads draw with the same font while it is realized once. The returned
  // shared_ptr keeps the realized font alive for the caller even if the font object is deleted
  // meanwhile.
  std::shared_ptr<const RealFont> realized() const {
    std::call_once(once, [this] { real = text::realize(lf); });
    return real;
  }
};

// All font handles in this file are made here, and add_object takes over ownership of the object.
HFONT new_font(const LOGFONT& lf, bool stock) {
  auto f = std::make_unique<FontObj>();
  f->type = OBJ_FONT;
  f->stock = stock;
  f->lf = lf;
  // A caller's LOGFONT may fill the whole name array, so the last byte is forced to zero before
  // anything reads it as a string.
  f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
  return static_cast<HFONT>(add_object(std::move(f)));
}

// By the Windows convention a positive height is the cell height and a negative one the character
// height without internal leading, so DEFAULT_GUI_FONT differs from ANSI_VAR_FONT although both
// name the same face.
LOGFONT stock_logfont(int id) {
  LOGFONT lf{};
  auto set = [&](LONG h, LONG weight, BYTE charset, BYTE pitch, const char* face) {
    lf.lfHeight = h;
    lf.lfWeight = weight;
    lf.lfCharSet = charset;
    lf.lfPitchAndFamily = pitch;
    // `lf` starts zeroed and the last byte is never written, so the name stays terminated.
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  };
  switch (id) {
    case OEM_FIXED_FONT: set(12, FW_NORMAL, OEM_CHARSET, FIXED_PITCH | FF_MODERN, "Terminal"); break;
    case ANSI_FIXED_FONT: set(13, FW_NORMAL, ANSI_CHARSET, FIXED_PITCH | FF_MODERN, "Courier"); break;
    case ANSI_VAR_FONT: set(13, FW_NORMAL, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif"); break;
    case SYSTEM_FIXED_FONT: set(15, FW_NORMAL, ANSI_CHARSET, FIXED_PITCH | FF_MODERN, "Fixedsys"); break;
    case DEFAULT_GUI_FONT: set(-11, FW_NORMAL, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif"); break;
    // Serves both SYSTEM_FONT and DEVICE_DEFAULT_FONT.
    default: set(16, FW_BOLD, ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS, "System"); break;
  }
  return lf;
}

// The realized font behind a handle; the system font for anything else.
std::shared_ptr<const RealFont> font_of(HFONT h) {
  if (auto* f = find<FontObj>(h, OBJ_FONT)) return f->realized();
  if (auto* f = find<FontObj>(stock_font(SYSTEM_FONT), OBJ_FONT)) return f->realized();
  // Reached when the stock handle does not resolve either. It realizes the system font directly,
  // without a handle, so this path still yields a font to measure with.
  return text::realize(stock_logfont(SYSTEM_FONT));
}

// A copy of the device context's text state together with its font, taken once per call. The
// shared_ptr holds the font until the call ends.
struct Prepared {
  TextState st;
  std::shared_ptr<const RealFont> font;
};

// Sets the last error itself on failure, so callers just return their own failure value.
bool prepare(HDC dc, Prepared& p) {
  if (!get_text_state(dc, p.st)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  p.font = font_of(p.st.font);
  return true;
}

// Crops a mask placed at `origin` to a logical rectangle.
void crop(Mask& m, POINT origin, const RECT& r) {
  // A mask's x and y are offsets from `origin`, so both are added before comparing with the
  // rectangle. With origin.x 100, m.x -2 and m.w 20 the mask spans 98 to 118. A rectangle from 100
  // to 110 leaves c.x 0 and c.w 10, copied from source column 2.
  const long l = std::max<long>(origin.x + m.x, r.left), t = std::max<long>(origin.y + m.y, r.top);
  const long rr = std::min<long>(origin.x + m.x + m.w, r.right);
  const long b = std::min<long>(origin.y + m.y + m.h, r.bottom);
  // Without this return a rectangle that misses the mask would give negative sizes to the resize
  // below.
  if (rr <= l || b <= t) {
    m = Mask{};
    return;
  }
  Mask c;
  c.x = static_cast<int>(l - origin.x);
  c.y = static_cast<int>(t - origin.y);
  c.w = static_cast<int>(rr - l);
  c.h = static_cast<int>(b - t);
  c.bits.resize(static_cast<size_t>(c.w) * c.h);
  for (int y = 0; y < c.h; ++y)
    std::memcpy(&c.bits[static_cast<size_t>(y) * c.w],
                &m.bits[static_cast<size_t>(y + c.y - m.y) * m.w + (c.x - m.x)], static_cast<size_t>(c.w));
  m = std::move(c);
}

// The mask comes in by value because cropping replaces it. A null `clip` means no cropping.
void paint(HDC dc, Mask m, POINT origin, const RECT* clip, COLORREF color) {
  if (clip) crop(m, origin, *clip);
  if (m.empty()) return;
  // The rows are packed without padding, so the width is passed again as the stride.
  draw_mask(dc, origin.x + m.x, origin.y + m.y, m.bits.data(), m.w, m.h, m.w, color);
}

// Advances per character, from the font or from a per-byte spacing array.
void char_advances(const RealFont& f, std::string_view s, const INT* dx, std::vector<char32_t>& chars,
                   std::vector<int>& adv) {
  // Holds the byte offset at which each character begins. It is requested only with `dx`, whose
  // entries count bytes and not characters.
  std::vector<int> starts;
  text::decode_for(f, s, chars, dx ? &starts : nullptr);
  if (!dx) {
    text::advances(f, chars, adv);
    return;
  }
  adv.assign(chars.size(), 0);
  // A character made of several bytes gets the sum of their entries. With dx {6, 7, 8} and
  // characters starting at bytes 0 and 2, the advances are 13 and 8. The last character runs to
  // the end of the string.
  for (size_t i = 0; i < chars.size(); ++i) {
    const size_t e = i + 1 < starts.size() ? static_cast<size_t>(starts[i + 1]) : s.size();
    for (size_t b = static_cast<size_t>(starts[i]); b < e; ++b) adv[i] += dx[b];
  }
}

// One run of text: the core of TextOut, ExtTextOut and DrawText.
bool text_run(HDC dc, const Prepared& p, int x, int y, UINT align, UINT options, const RECT* rect,
              std::string_view s, const INT* dx) {
  const RealFont& f = *p.font;
  // This fill is separate from the background mode and happens even for an empty string. It comes
  // first so that the text lands on top.
  if ((options & ETO_OPAQUE) && rect) fill_solid(dc, *rect, p.st.bk_color);
  const RECT* clip = (options & ETO_CLIPPED) && rect ? rect : nullptr;

  std::vector<char32_t> chars;
  std::vector<int> adv;
  char_advances(f, s, dx, chars, adv);
  long cx = 0;
  for (int a : adv) cx += a;

  // With TA_UPDATECP the current position replaces x and y entirely.
  POINT ref = (align & TA_UPDATECP) ? p.st.cur_pos : POINT{x, y};
  // Nothing this far out can be seen; the bound keeps the arithmetic below in range.
  constexpr LONG kFar = 1 << 30;
  ref.x = std::clamp(ref.x, -kFar, kFar);
  ref.y = std::clamp(ref.y, -kFar, kFar);
  // TA_CENTER contains the bit of TA_RIGHT, and TA_BASELINE that of TA_BOTTOM. Each therefore
  // serves as the mask for its group, and the result must be compared for equality, not tested as
  // a bit.
  const UINT h = align & TA_CENTER, v = align & TA_BASELINE;
  // Offsets from the reference point to the top left corner of the text cell. Centred text 101
  // wide starts at -50, since the division truncates toward zero.
  const int ox = h == TA_CENTER ? static_cast<int>(-cx / 2) : h == TA_RIGHT ? static_cast<int>(-cx) : 0;
  const int oy = v == TA_BASELINE ? -f.tm.tmAscent : v == TA_BOTTOM ? -f.tm.tmHeight : 0;
  const int esc = f.escapement;

  // The opaque background covers the text cell: total advance wide and tmHeight high. It must be
  // painted before the glyphs.
  if (p.st.bk_mode == OPAQUE && cx > 0) {
    if (esc == 0) {
      RECT cell{ref.x + ox, ref.y + oy, static_cast<LONG>(ref.x + ox + cx), ref.y + oy + f.tm.tmHeight};
      if (clip) {
        cell.left = std::max(cell.left, clip->left), cell.top = std::max(cell.top, clip->top);
        cell.right = std::min(cell.right, clip->right), cell.bottom = std::min(cell.bottom, clip->bottom);
      }
      if (cell.right > cell.left && cell.bottom > cell.top) fill_solid(dc, cell, p.st.bk_color);
    } else {
      // The box already contains the alignment offsets when it is rotated, so it turns about the
      // reference point, just as the glyphs do below.
      paint(dc, text::rotate(text::box_mask(ox, oy, static_cast<int>(cx), f.tm.tmHeight), esc), ref, clip,
            p.st.bk_color);
    }
  }
  Mask m = text::render_line(f, chars, adv);
  // The offsets go in before the rotation. Adding them afterwards would shift rotated text along
  // the screen axes instead of along its own baseline.
  m.x += ox;
  m.y += oy;
  paint(dc, esc == 0 ? std::move(m) : text::rotate(m, esc), ref, clip, p.st.text_color);

  if (align & TA_UPDATECP) {
    // Left-aligned text moves the position forward by its width, right-aligned text moves it back,
    // and centred text leaves it in place. `move` is measured along the baseline and is turned by
    // the escapement next.
    long move = h == TA_CENTER ? 0 : h == TA_RIGHT ? -cx : cx;
    POINT np = ref;
    // Escapement is in tenths of a degree, counter-clockwise, while y grows downward, so 900
    // subtracts from y. The right angles are handled in whole numbers, without rounding.
    switch (esc) {
      case 0: np.x += move; break;
      case 900: np.y -= move; break;
      case 1800: np.x -= move; break;
      case 2700: np.y += move; break;
      default: {
        // For an escapement of 300 and a move of 100 this adds 87 to x and subtracts 50 from y.
        const double a = esc * std::numbers::pi / 1800.0;
        np.x += static_cast<LONG>(std::lround(move * std::cos(a)));
        np.y -= static_cast<LONG>(std::lround(move * std::sin(a)));
      }
    }
    set_current_position(dc, np);
  }
  return true;
}

}  // namespace

// Stock fonts are created on first request and shared from then on. The switch lets through only
// known ids, which also keeps the array index in range; others return null.
HFONT stock_font(int id) {
  static std::mutex m;
  static std::array<HFONT, 20> fonts{};
  switch (id) {
    case OEM_FIXED_FONT: case ANSI_FIXED_FONT: case ANSI_VAR_FONT: case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT: case SYSTEM_FIXED_FONT: case DEFAULT_GUI_FONT: break;
    default: return nullptr;
  }
  // Check and creation happen under one lock, so two threads asking for the same id receive the
  // same handle.
  std::lock_guard g(m);
  HFONT& h = fonts[static_cast<size_t>(id)];
  // A remembered handle that no longer names a font is replaced by a new one.
  if (!h || !find_object(h, OBJ_FONT)) h = new_font(stock_logfont(id), true);
  return h;
}

}  // namespace plat::gdi

using namespace plat::gdi;
namespace text = plat::text;

// The structure is copied, so the caller may reuse or discard it right away.
HFONT CreateFontIndirectA(const LOGFONT* lf) {
  if (!lf) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return new_font(*lf, false);
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strike_out, DWORD charset, DWORD out_precision,
                  DWORD clip_precision, DWORD quality, DWORD pitch_and_family, LPCSTR face) {
  LOGFONT lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  // Any nonzero value counts as true. A plain cast to BYTE would turn 256 into 0.
  lf.lfItalic = static_cast<BYTE>(italic ? 1 : 0);
  lf.lfUnderline = static_cast<BYTE>(underline ? 1 : 0);
  lf.lfStrikeOut = static_cast<BYTE>(strike_out ? 1 : 0);
  lf.lfCharSet = static_cast<BYTE>(charset);
  lf.lfOutPrecision = static_cast<BYTE>(out_precision);
  lf.lfClipPrecision = static_cast<BYTE>(clip_precision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitch_and_family);
  // A longer name is cut to fit, and a null one leaves the name empty.
  if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return new_font(lf, false);
}

BOOL TextOutA(HDC dc, int x, int y, LPCSTR s, int count) {
  if (count < 0 || (!s && count > 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Prepared p;
  if (!prepare(dc, p)) return FALSE;
  // A null string is accepted with a count of 0 and replaced by "", so the view never holds a null
  // pointer.
  return text_run(dc, p, x, y, p.st.text_align, 0, nullptr, std::string_view(s ? s : "", count), nullptr);
}

// When `dx` is given it must hold one entry per byte of the string, because char_advances reads
// that many. Without a rectangle the opaque and clipped options have no effect.
BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR s, UINT count, const INT* dx) {
  // A count past INT_MAX is a negative length passed through the unsigned parameter.
  if ((!s && count > 0) || count > 0x7FFFFFFFu) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Prepared p;
  if (!prepare(dc, p)) return FALSE;
  return text_run(dc, p, x, y, p.st.text_align, options, rect, std::string_view(s ? s : "", count), dx);
}

// The layout is computed first and then either reported through the rectangle or drawn piece by
// piece. The return value comes from the layout in both cases.
int DrawTextA(HDC dc, LPCSTR s, int count, LPRECT rect, UINT format) {
  if (!rect || (!s && count != 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Prepared p;
  if (!prepare(dc, p)) return 0;
  // A negative count means the string is NUL-terminated. The check above admits a null string only
  // with a count of 0.
  const std::string_view str = !s ? std::string_view() : count < 0 ? std::string_view(s) : std::string_view(s, count);
  const RealFont& f = *p.font;
  const int lh = f.tm.tmHeight + ((format & DT_EXTERNALLEADING) ? f.tm.tmExternalLeading : 0);
  text::DtLayout lay = text::layout_text(str, *rect, format, lh, 8 * f.tm.tmAveCharWidth,
                                         [&](std::string_view t) { return text::text_width(f, t); });
  // Only the rectangle is updated; nothing is drawn, not even the background.
  if (format & DT_CALCRECT) {
    *rect = lay.calc;
    return lay.result;
  }
  const bool clip = !(format & DT_NOCLIP);
  // The layout has already placed each segment, so the runs use plain top-left alignment instead
  // of the device context's own. The current position is neither read nor moved.
  for (const auto& line : lay.lines) {
    for (const auto& seg : line.segs)
      text_run(dc, p, line.x + seg.x, line.y, TA_LEFT | TA_TOP, clip ? ETO_CLIPPED : 0, rect, seg.text, nullptr);
    for (auto [ux, uw] : line.underlines) {
      // Underlines are filled as rectangles in the text colour, measured from the top of the line.
      // They do not pass through text_run, so clipping is applied here.
      RECT u{line.x + ux, line.y + f.underline_y, line.x + ux + uw, line.y + f.underline_y + f.underline_h};
      if (clip) {
        u.left = std::max(u.left, rect->left), u.top = std::max(u.top, rect->top);
        u.right = std::min(u.right, rect->right), u.bottom = std::min(u.bottom, rect->bottom);
      }
      if (u.right > u.left && u.bottom > u.top) fill_solid(dc, u, p.st.text_color);
    }
  }
  return lay.result;
}

BOOL GetTextExtentPoint32A(HDC dc, LPCSTR s, int count, LPSIZE size) {
  if (!size || count < 0 || (!s && count > 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Prepared p;
  if (!prepare(dc, p)) return FALSE;
  size->cx = text::text_width(*p.font, std::string_view(s ? s : "", count));
  // The height is that of the font and does not depend on the string, so an empty string also
  // reports it.
  size->cy = p.font->tm.tmHeight;
  return TRUE;
}

BOOL GetTextExtentPointA(HDC dc, LPCSTR s, int count, LPSIZE size) {
  return GetTextExtentPoint32A(dc, s, count, size);
}

BOOL GetTextMetricsA(HDC dc, LPTEXTMETRIC tm) {
  if (!tm) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Prepared p;
  if (!prepare(dc, p)) return FALSE;
  *tm = p.font->tm;
  return TRUE;
}

// The reported name is `shown`, so a substitute can answer with the name of the face it stands
// for.
int GetTextFaceA(HDC dc, int count, LPSTR name) {
  Prepared p;
  if (!prepare(dc, p)) return 0;
  const std::string& face = p.font->face->shown;
  // A null buffer asks for the size needed, terminator included.
  if (!name) return static_cast<int>(face.size()) + 1;
  if (count <= 0) return 0;
  // `count` includes the terminator. For "Arial" and a count of 4 the buffer receives "Ari" and
  // the function returns 4.
  const size_t n = std::min(face.size(), static_cast<size_t>(count - 1));
  std::memcpy(name, face.data(), n);
  name[n] = 0;
  return static_cast<int>(n) + 1;
}

BOOL GetCharWidth32A(HDC dc, UINT first, UINT last, LPINT widths) {
  // `widths` must have room for last - first + 1 values. The limit on the range bounds the two
  // vectors at 0x110000 entries.
  if (!widths || last < first || last - first > 0x10FFFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Prepared p;
  if (!prepare(dc, p)) return FALSE;
  std::vector<char32_t> chars;
  for (UINT c = first; c <= last; ++c) {
    // Codes below 256 are Windows-1252 bytes, so 0x80 measures the euro sign. A font looked up by
    // byte value gets the code unchanged, and larger codes are taken as Unicode values.
    if (c < 256 && !p.font->byte_codes)
      chars.push_back(text::cp1252_to_unicode(static_cast<unsigned char>(c)));
    else
      chars.push_back(c);
    if (c == last) break;  // `last` may be UINT_MAX
  }
  std::vector<int> adv;
  text::advances(*p.font, chars, adv);
  std::copy(adv.begin(), adv.end(), widths);
  return TRUE;
}

BOOL GetCharWidthA(HDC dc, UINT first, UINT last, LPINT widths) {
  return GetCharWidth32A(dc, first, last, widths);
}

// ---- Enumeration ------------------------------------------------------------------------------
namespace {

// The common core of the enumeration functions. It returns the callback's last value, 0 when the
// callback stopped it or is null, and 1 when no face matched.
int enumerate(const char* face_name, BYTE charset, FONTENUMPROC proc, LPARAM data) {
  if (!proc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Without a name each enumerated face is reported once; with a name all styles of that face are
  // reported.
  const bool all = !face_name || !*face_name;
  int ret = 1;
  for (const text::Face& face : text::faces()) {
    // This holds for requests by name as well: asking for "Helv" reports nothing and returns 1.
    if (!face.enumerated) continue;
    if (charset != DEFAULT_CHARSET && face.charset != charset) continue;
    // Comparing addresses works because find_face and faces() use the same table. It also brings
    // in the name matching rules of find_face.
    if (!all && text::find_face(face_name) != &face) continue;
    const text::FamilyFiles& fam = text::family(face.family);
    // Styles: the family's own files; a heavy alias has only its one weight.
    std::vector<int> styles;
    for (int s = 0; s < 4; ++s)
      if (!fam.files[s].empty()) styles.push_back(s);
    // A family without files still reports Regular, which also guarantees the list is not empty
    // when it is shortened below.
    if (styles.empty() || face.min_weight >= 800) styles = {text::kRegular};
    // Keeps the first style available, which is Regular wherever the family has that file.
    if (all) styles.resize(1);
    for (int style : styles) {
      const bool bold = style & text::kBold, italic = style & text::kItalic;
      LOGFONT lf{};
      lf.lfHeight = face.default_height;
      lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
      lf.lfItalic = italic ? 255 : 0;
      lf.lfCharSet = face.charset;
      std::strncpy(lf.lfFaceName, face.name.c_str(), LF_FACESIZE - 1);
      // The font is realized at the face's default height so that the callback gets the
      // measurements of a real font. They replace the requested values in the copy below.
      auto rf = text::realize(lf);

      ENUMLOGFONTEX elf{};
      elf.elfLogFont = lf;
      elf.elfLogFont.lfHeight = rf->tm.tmHeight;
      elf.elfLogFont.lfWidth = rf->tm.tmAveCharWidth;
      elf.elfLogFont.lfWeight = rf->tm.tmWeight;
      elf.elfLogFont.lfOutPrecision = face.raster ? OUT_STRING_PRECIS : OUT_STROKE_PRECIS;
      elf.elfLogFont.lfClipPrecision = CLIP_STROKE_PRECIS;
      elf.elfLogFont.lfQuality = face.raster ? PROOF_QUALITY : DRAFT_QUALITY;
      elf.elfLogFont.lfPitchAndFamily = face.pitch_family;
      static const char* const kStyle[4] = {"Regular", "Bold", "Italic", "Bold Italic"};
      std::string full = face.name;
      // Regular adds nothing to the full name: "Arial" in that style, "Arial Bold Italic" for
      // style 3.
      if (style != text::kRegular) full += std::string(" ") + kStyle[style];
      std::strncpy(elf.elfFullName, full.c_str(), LF_FULLFACESIZE - 1);
      std::strncpy(elf.elfStyle, kStyle[style], LF_FACESIZE - 1);
      std::strncpy(elf.elfScript, face.charset == SYMBOL_CHARSET ? "Symbol" : "Western", LF_FACESIZE - 1);

      NEWTEXTMETRICEX ntm{};
      // NEWTEXTMETRIC begins with the fields of TEXTMETRIC.
      std::memcpy(&ntm.ntmTm, &rf->tm, offsetof(TEXTMETRIC, tmCharSet) + 1);
      ntm.ntmTm.ntmFlags = (bold ? NTM_BOLD : 0) | (italic ? NTM_ITALIC : 0) | (style == 0 ? NTM_REGULAR : 0);
      ntm.ntmTm.ntmSizeEM = rf->size_em;
      ntm.ntmTm.ntmCellHeight = rf->cell_height_units;
      ntm.ntmTm.ntmAvgWidth = rf->avg_width_units;
      // Bit 31 marks a symbol font and bit 0 the Latin 1 code page.
      ntm.ntmFontSig.fsCsb[0] = face.charset == SYMBOL_CHARSET ? 0x80000000u : 0x00000001u;
      // The LOGFONT is the first member of the ENUMLOGFONTEX, so a callback may cast the pointer
      // to reach the full name, style and script. Both structures live on the stack and are gone
      // after the callback returns, so it must copy what it wants to keep.
      ret = proc(&elf.elfLogFont, reinterpret_cast<const TEXTMETRIC*>(&ntm),
                 face.raster ? RASTER_FONTTYPE : TRUETYPE_FONTTYPE, data);
      if (ret == 0) return 0;
    }
  }
  return ret;
}

}  // namespace

// The device context is ignored and faces of all character sets are reported.
int EnumFontFamiliesA(HDC, LPCSTR family, FONTENUMPROC proc, LPARAM data) {
  return enumerate(family, DEFAULT_CHARSET, proc, data);
}

// A null LOGFONT lists everything. Otherwise its face name and character set act as filters, and
// its other fields are not read.
int EnumFontFamiliesExA(HDC, const LOGFONT* lf, FONTENUMPROC proc, LPARAM data, DWORD) {
  if (!lf) return enumerate(nullptr, DEFAULT_CHARSET, proc, data);
  char name[LF_FACESIZE];
  std::memcpy(name, lf->lfFaceName, LF_FACESIZE);
  // The name may fill the whole array, so the copy is terminated here and the caller's structure
  // stays untouched.
  name[LF_FACESIZE - 1] = 0;
  return enumerate(name, lf->lfCharSet, proc, data);
}

// Behaves exactly like EnumFontFamiliesA.
int EnumFontsA(HDC, LPCSTR face, FONTENUMPROC proc, LPARAM data) {
  return enumerate(face, DEFAULT_CHARSET, proc, data);
}
