// Fonts and text output: logical fonts, text metrics, font enumeration, TextOut,
// ExtTextOut, DrawText and text measurement.
//
// Text is UTF-8 (the layer's "ANSI code page"); a string that is not valid UTF-8 is
// read as Windows-1252, so old 8-bit text still shows. Symbol-charset fonts take
// every byte as a character code of their own (33..254 pick the face's symbols).
//
// The face set is fixed (see platform/gdi/text/faces.md): the classic Windows face
// names ("Arial", "Times New Roman", "Courier New", "MS Sans Serif", "Symbol" ...)
// mapped to metric-compatible installed families, plus those families under their
// own names. Glyphs are drawn without smoothing.
#pragma once
#include "win_types.h"
#include "win_error.h"
#include "win_gdi.h"

// ---- Sizes and weights --------------------------------------------------------------
inline constexpr int LF_FACESIZE = 32;
inline constexpr int LF_FULLFACESIZE = 64;

inline constexpr int FW_DONTCARE = 0;
inline constexpr int FW_THIN = 100;
inline constexpr int FW_EXTRALIGHT = 200;
inline constexpr int FW_ULTRALIGHT = 200;
inline constexpr int FW_LIGHT = 300;
inline constexpr int FW_NORMAL = 400;
inline constexpr int FW_REGULAR = 400;
inline constexpr int FW_MEDIUM = 500;
inline constexpr int FW_SEMIBOLD = 600;
inline constexpr int FW_DEMIBOLD = 600;
inline constexpr int FW_BOLD = 700;
inline constexpr int FW_EXTRABOLD = 800;
inline constexpr int FW_ULTRABOLD = 800;
inline constexpr int FW_HEAVY = 900;
inline constexpr int FW_BLACK = 900;

// ---- Character sets -----------------------------------------------------------------
inline constexpr BYTE ANSI_CHARSET = 0;
inline constexpr BYTE DEFAULT_CHARSET = 1;
inline constexpr BYTE SYMBOL_CHARSET = 2;
inline constexpr BYTE MAC_CHARSET = 77;
inline constexpr BYTE SHIFTJIS_CHARSET = 128;
inline constexpr BYTE HANGUL_CHARSET = 129;
inline constexpr BYTE JOHAB_CHARSET = 130;
inline constexpr BYTE GB2312_CHARSET = 134;
inline constexpr BYTE CHINESEBIG5_CHARSET = 136;
inline constexpr BYTE GREEK_CHARSET = 161;
inline constexpr BYTE TURKISH_CHARSET = 162;
inline constexpr BYTE VIETNAMESE_CHARSET = 163;
inline constexpr BYTE HEBREW_CHARSET = 177;
inline constexpr BYTE ARABIC_CHARSET = 178;
inline constexpr BYTE BALTIC_CHARSET = 186;
inline constexpr BYTE RUSSIAN_CHARSET = 204;
inline constexpr BYTE THAI_CHARSET = 222;
inline constexpr BYTE EASTEUROPE_CHARSET = 238;
inline constexpr BYTE OEM_CHARSET = 255;

// ---- Precision, quality, pitch and family ---------------------------------------------
inline constexpr BYTE OUT_DEFAULT_PRECIS = 0;
inline constexpr BYTE OUT_STRING_PRECIS = 1;
inline constexpr BYTE OUT_CHARACTER_PRECIS = 2;
inline constexpr BYTE OUT_STROKE_PRECIS = 3;
inline constexpr BYTE OUT_TT_PRECIS = 4;
inline constexpr BYTE OUT_DEVICE_PRECIS = 5;
inline constexpr BYTE OUT_RASTER_PRECIS = 6;
inline constexpr BYTE OUT_TT_ONLY_PRECIS = 7;
inline constexpr BYTE OUT_OUTLINE_PRECIS = 8;

inline constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
inline constexpr BYTE CLIP_CHARACTER_PRECIS = 1;
inline constexpr BYTE CLIP_STROKE_PRECIS = 2;
inline constexpr BYTE CLIP_MASK = 0x0F;
inline constexpr BYTE CLIP_LH_ANGLES = 0x10;
inline constexpr BYTE CLIP_TT_ALWAYS = 0x20;
inline constexpr BYTE CLIP_EMBEDDED = 0x80;

inline constexpr BYTE DEFAULT_QUALITY = 0;
inline constexpr BYTE DRAFT_QUALITY = 1;
inline constexpr BYTE PROOF_QUALITY = 2;
inline constexpr BYTE NONANTIALIASED_QUALITY = 3;
inline constexpr BYTE ANTIALIASED_QUALITY = 4;

inline constexpr BYTE DEFAULT_PITCH = 0;
inline constexpr BYTE FIXED_PITCH = 1;
inline constexpr BYTE VARIABLE_PITCH = 2;

inline constexpr BYTE FF_DONTCARE = 0x00;
inline constexpr BYTE FF_ROMAN = 0x10;
inline constexpr BYTE FF_SWISS = 0x20;
inline constexpr BYTE FF_MODERN = 0x30;
inline constexpr BYTE FF_SCRIPT = 0x40;
inline constexpr BYTE FF_DECORATIVE = 0x50;

// tmPitchAndFamily bits. TMPF_FIXED_PITCH set means a VARIABLE-pitch font (sic).
inline constexpr BYTE TMPF_FIXED_PITCH = 0x01;
inline constexpr BYTE TMPF_VECTOR = 0x02;
inline constexpr BYTE TMPF_TRUETYPE = 0x04;
inline constexpr BYTE TMPF_DEVICE = 0x08;

// Font types handed to enumeration callbacks.
inline constexpr DWORD RASTER_FONTTYPE = 0x0001;
inline constexpr DWORD DEVICE_FONTTYPE = 0x0002;
inline constexpr DWORD TRUETYPE_FONTTYPE = 0x0004;

// NEWTEXTMETRIC::ntmFlags.
inline constexpr DWORD NTM_ITALIC = 0x00000001;
inline constexpr DWORD NTM_BOLD = 0x00000020;
inline constexpr DWORD NTM_REGULAR = 0x00000040;

// ---- ExtTextOut options ------------------------------------------------------------------
inline constexpr UINT ETO_OPAQUE = 0x0002;
inline constexpr UINT ETO_CLIPPED = 0x0004;
inline constexpr UINT ETO_GLYPH_INDEX = 0x0010;
inline constexpr UINT ETO_RTLREADING = 0x0080;

// ---- DrawText formats ----------------------------------------------------------------------
inline constexpr UINT DT_TOP = 0x00000000;
inline constexpr UINT DT_LEFT = 0x00000000;
inline constexpr UINT DT_CENTER = 0x00000001;
inline constexpr UINT DT_RIGHT = 0x00000002;
inline constexpr UINT DT_VCENTER = 0x00000004;  // only with DT_SINGLELINE
inline constexpr UINT DT_BOTTOM = 0x00000008;   // only with DT_SINGLELINE
inline constexpr UINT DT_WORDBREAK = 0x00000010;
inline constexpr UINT DT_SINGLELINE = 0x00000020;
inline constexpr UINT DT_EXPANDTABS = 0x00000040;
inline constexpr UINT DT_TABSTOP = 0x00000080;
inline constexpr UINT DT_NOCLIP = 0x00000100;
inline constexpr UINT DT_EXTERNALLEADING = 0x00000200;
inline constexpr UINT DT_CALCRECT = 0x00000400;
inline constexpr UINT DT_NOPREFIX = 0x00000800;
inline constexpr UINT DT_INTERNAL = 0x00001000;
inline constexpr UINT DT_EDITCONTROL = 0x00002000;
inline constexpr UINT DT_PATH_ELLIPSIS = 0x00004000;
inline constexpr UINT DT_END_ELLIPSIS = 0x00008000;
inline constexpr UINT DT_MODIFYSTRING = 0x00010000;
inline constexpr UINT DT_RTLREADING = 0x00020000;
inline constexpr UINT DT_WORD_ELLIPSIS = 0x00040000;
inline constexpr UINT DT_NOFULLWIDTHCHARBREAK = 0x00080000;
inline constexpr UINT DT_HIDEPREFIX = 0x00100000;
inline constexpr UINT DT_PREFIXONLY = 0x00200000;

// ---- Structures ------------------------------------------------------------------------------
struct LOGFONT {
  LONG lfHeight;       // < 0: character height; > 0: cell height; 0: the default size
  LONG lfWidth;        // average character width; 0: the face's own proportions
  LONG lfEscapement;   // baseline angle, tenths of a degree, counter-clockwise
  LONG lfOrientation;
  LONG lfWeight;       // FW_*; 600 and above is bold
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  CHAR lfFaceName[LF_FACESIZE];
};
using LOGFONTA = LOGFONT;
using PLOGFONT = LOGFONT*;
using LPLOGFONT = LOGFONT*;
using LPLOGFONTA = LOGFONT*;
static_assert(sizeof(LOGFONT) == 60);

struct TEXTMETRIC {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  BYTE tmFirstChar;
  BYTE tmLastChar;
  BYTE tmDefaultChar;
  BYTE tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
};
using TEXTMETRICA = TEXTMETRIC;
using PTEXTMETRIC = TEXTMETRIC*;
using LPTEXTMETRIC = TEXTMETRIC*;
using LPTEXTMETRICA = TEXTMETRIC*;

struct NEWTEXTMETRIC {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  BYTE tmFirstChar;
  BYTE tmLastChar;
  BYTE tmDefaultChar;
  BYTE tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
  DWORD ntmFlags;
  UINT ntmSizeEM;
  UINT ntmCellHeight;
  UINT ntmAvgWidth;
};
using NEWTEXTMETRICA = NEWTEXTMETRIC;
using LPNEWTEXTMETRIC = NEWTEXTMETRIC*;
static_assert(sizeof(NEWTEXTMETRIC) == 72);

struct FONTSIGNATURE {
  DWORD fsUsb[4];
  DWORD fsCsb[2];
};
struct NEWTEXTMETRICEX {
  NEWTEXTMETRIC ntmTm;
  FONTSIGNATURE ntmFontSig;
};

struct ENUMLOGFONT {
  LOGFONT elfLogFont;
  CHAR elfFullName[LF_FULLFACESIZE];
  CHAR elfStyle[LF_FACESIZE];
};
using ENUMLOGFONTA = ENUMLOGFONT;
using LPENUMLOGFONT = ENUMLOGFONT*;
static_assert(sizeof(ENUMLOGFONT) == 156);

struct ENUMLOGFONTEX {
  LOGFONT elfLogFont;
  CHAR elfFullName[LF_FULLFACESIZE];
  CHAR elfStyle[LF_FACESIZE];
  CHAR elfScript[LF_FACESIZE];
};
using ENUMLOGFONTEXA = ENUMLOGFONTEX;
using LPENUMLOGFONTEX = ENUMLOGFONTEX*;

// The callback gets an ENUMLOGFONT(EX) and a NEWTEXTMETRIC(EX) behind these pointers.
using FONTENUMPROC = int(CALLBACK*)(const LOGFONT* lf, const TEXTMETRIC* tm, DWORD font_type,
                                    LPARAM data);
using FONTENUMPROCA = FONTENUMPROC;

// ---- Fonts -------------------------------------------------------------------------------------
HFONT CreateFontIndirectA(const LOGFONT* lf);
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight,
                  DWORD italic, DWORD underline, DWORD strike_out, DWORD charset,
                  DWORD out_precision, DWORD clip_precision, DWORD quality,
                  DWORD pitch_and_family, LPCSTR face);
inline HFONT CreateFontIndirect(const LOGFONT* lf) { return CreateFontIndirectA(lf); }
inline HFONT CreateFont(int height, int width, int escapement, int orientation, int weight,
                        DWORD italic, DWORD underline, DWORD strike_out, DWORD charset,
                        DWORD out_precision, DWORD clip_precision, DWORD quality,
                        DWORD pitch_and_family, LPCSTR face) {
  return CreateFontA(height, width, escapement, orientation, weight, italic, underline,
                     strike_out, charset, out_precision, clip_precision, quality,
                     pitch_and_family, face);
}

// Font families of the display: with a null or empty name one entry per face, with a
// name every style of that face. Returns the callback's last result (1 when none ran).
int EnumFontFamiliesA(HDC dc, LPCSTR family, FONTENUMPROC proc, LPARAM data);
// lf->lfCharSet DEFAULT_CHARSET: every character set; lf->lfFaceName "": every face.
int EnumFontFamiliesExA(HDC dc, const LOGFONT* lf, FONTENUMPROC proc, LPARAM data, DWORD flags);
int EnumFontsA(HDC dc, LPCSTR face, FONTENUMPROC proc, LPARAM data);
inline int EnumFontFamilies(HDC dc, LPCSTR family, FONTENUMPROC proc, LPARAM data) {
  return EnumFontFamiliesA(dc, family, proc, data);
}
inline int EnumFontFamiliesEx(HDC dc, const LOGFONT* lf, FONTENUMPROC proc, LPARAM data,
                              DWORD flags) {
  return EnumFontFamiliesExA(dc, lf, proc, data, flags);
}
inline int EnumFonts(HDC dc, LPCSTR face, FONTENUMPROC proc, LPARAM data) {
  return EnumFontsA(dc, face, proc, data);
}

// ---- Metrics and measurement ---------------------------------------------------------------------
BOOL GetTextMetricsA(HDC dc, LPTEXTMETRIC tm);
int GetTextFaceA(HDC dc, int count, LPSTR name);
// `count` is in bytes; -1 is not accepted (as on Windows).
BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int count, LPSIZE size);
BOOL GetTextExtentPointA(HDC dc, LPCSTR text, int count, LPSIZE size);
// Widths of character codes first..last (Windows-1252 codes for 0..255, else Unicode).
BOOL GetCharWidth32A(HDC dc, UINT first, UINT last, LPINT widths);
BOOL GetCharWidthA(HDC dc, UINT first, UINT last, LPINT widths);
inline BOOL GetTextMetrics(HDC dc, LPTEXTMETRIC tm) { return GetTextMetricsA(dc, tm); }
inline int GetTextFace(HDC dc, int count, LPSTR name) { return GetTextFaceA(dc, count, name); }
inline BOOL GetTextExtentPoint32(HDC dc, LPCSTR text, int count, LPSIZE size) {
  return GetTextExtentPoint32A(dc, text, count, size);
}
inline BOOL GetTextExtentPoint(HDC dc, LPCSTR text, int count, LPSIZE size) {
  return GetTextExtentPointA(dc, text, count, size);
}
inline BOOL GetCharWidth32(HDC dc, UINT first, UINT last, LPINT widths) {
  return GetCharWidth32A(dc, first, last, widths);
}
inline BOOL GetCharWidth(HDC dc, UINT first, UINT last, LPINT widths) {
  return GetCharWidthA(dc, first, last, widths);
}

// ---- Output --------------------------------------------------------------------------------------
BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int count);
// `dx`: one advance per byte of text (a multi-byte character advances by the sum of
// its bytes' entries); null: the font's own advances.
BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count,
                 const INT* dx);
// `count` -1: the text is zero-terminated. Returns the height of the text (0 on failure).
int DrawTextA(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format);
inline BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int count) {
  return TextOutA(dc, x, y, text, count);
}
inline BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text,
                       UINT count, const INT* dx) {
  return ExtTextOutA(dc, x, y, options, rect, text, count, dx);
}
inline int DrawText(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format) {
  return DrawTextA(dc, text, count, rect, format);
}
