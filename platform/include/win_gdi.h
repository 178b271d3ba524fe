// GDI: device contexts, objects, drawing, bitmaps, regions, palettes.
#pragma once
#include "win_types.h"
#include "win_error.h"
#include "win_syscolor.h"

#if __has_include("win_region.h")
#include "win_region.h"
#endif

// ---- Colours ------------------------------------------------------------------------
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
  // Red lands in the lowest byte, so RGB(0x12, 0x34, 0x56) is 0x00563412. The top byte stays 0,
  // which tells a plain colour apart from the two palette forms below.
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
// The three getters mask off the top byte without looking at it. Resolve a PALETTEINDEX value
// first: for PALETTEINDEX(5) this yields red 5, which is the index and not a colour.
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }
// A WORD cannot reach the tag byte, so the index survives intact: PALETTEINDEX(5) is 0x01000005.
constexpr COLORREF PALETTEINDEX(WORD i) { return 0x01000000u | i; }
// The OR works because RGB leaves the top byte clear: PALETTERGB(0x12, 0x34, 0x56) is 0x02563412.
constexpr COLORREF PALETTERGB(BYTE r, BYTE g, BYTE b) { return 0x02000000u | RGB(r, g, b); }
// Has the same bits as CLR_NONE, so only the context tells "failed" from "no colour". Its top byte
// of 0xFF keeps it distinct from what RGB, PALETTEINDEX and PALETTERGB build.
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;
inline constexpr COLORREF CLR_NONE = 0xFFFFFFFFu;
// The low 24 bits equal black, so compare the whole value before taking it apart with the getters.
inline constexpr COLORREF CLR_DEFAULT = 0xFF000000u;
inline constexpr UINT GDI_ERROR = 0xFFFFFFFFu;
// A macro because reinterpret_cast is not allowed in a constant expression. Going through LONG_PTR
// widens -1 to the full pointer size. The result is not null, so a plain null check does not catch
// it.
#define HGDI_ERROR (reinterpret_cast<HGDIOBJ>(static_cast<LONG_PTR>(-1)))

// ---- Object types and stock objects -------------------------------------------------
inline constexpr DWORD OBJ_PEN = 1;
inline constexpr DWORD OBJ_BRUSH = 2;
// Display, metafile and memory contexts carry separate codes (3, 4 and 10), so a test for "some
// kind of DC" has to accept more than this one.
inline constexpr DWORD OBJ_DC = 3;
inline constexpr DWORD OBJ_METADC = 4;
inline constexpr DWORD OBJ_PAL = 5;
inline constexpr DWORD OBJ_FONT = 6;
inline constexpr DWORD OBJ_BITMAP = 7;
inline constexpr DWORD OBJ_REGION = 8;
inline constexpr DWORD OBJ_METAFILE = 9;
inline constexpr DWORD OBJ_MEMDC = 10;
inline constexpr DWORD OBJ_EXTPEN = 11;

// Stock ids are a number space of their own, unrelated to the OBJ_ codes: 7 is BLACK_PEN here and
// OBJ_BITMAP there. 0 is a valid id, so it cannot serve as "none".
inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int HOLLOW_BRUSH = NULL_BRUSH;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;
inline constexpr int NULL_PEN = 8;
inline constexpr int OEM_FIXED_FONT = 10;
inline constexpr int ANSI_FIXED_FONT = 11;
inline constexpr int ANSI_VAR_FONT = 12;
inline constexpr int SYSTEM_FONT = 13;
inline constexpr int DEVICE_DEFAULT_FONT = 14;
inline constexpr int DEFAULT_PALETTE = 15;
inline constexpr int SYSTEM_FIXED_FONT = 16;
inline constexpr int DEFAULT_GUI_FONT = 17;
inline constexpr int DC_BRUSH = 18;
inline constexpr int DC_PEN = 19;

// ---- Pens and brushes ---------------------------------------------------------------
inline constexpr int PS_SOLID = 0;
inline constexpr int PS_DASH = 1;
inline constexpr int PS_DOT = 2;
inline constexpr int PS_DASHDOT = 3;
inline constexpr int PS_DASHDOTDOT = 4;
inline constexpr int PS_NULL = 5;
inline constexpr int PS_INSIDEFRAME = 6;
// The styles are consecutive numbers, not flags: PS_DASHDOT (3) contains the bits of PS_DASH (1)
// and PS_DOT (2). Mask with this and compare for equality instead of testing single bits.
inline constexpr int PS_STYLE_MASK = 0x0F;

inline constexpr UINT BS_SOLID = 0;
inline constexpr UINT BS_NULL = 1;
inline constexpr UINT BS_HOLLOW = BS_NULL;
inline constexpr UINT BS_HATCHED = 2;
inline constexpr UINT BS_PATTERN = 3;
inline constexpr UINT BS_DIBPATTERN = 5;
inline constexpr UINT BS_DIBPATTERNPT = 6;
inline constexpr UINT BS_PATTERN8X8 = 7;
inline constexpr UINT BS_DIBPATTERN8X8 = 8;

inline constexpr int HS_HORIZONTAL = 0;  // -----
inline constexpr int HS_VERTICAL = 1;    // |||||
inline constexpr int HS_FDIAGONAL = 2;   // \\\\\ .
inline constexpr int HS_BDIAGONAL = 3;   // /////
inline constexpr int HS_CROSS = 4;       // +++++
inline constexpr int HS_DIAGCROSS = 5;   // xxxxx

struct LOGPEN {
  UINT lopnStyle;
  POINT lopnWidth;  // only x counts
  COLORREF lopnColor;
};
using PLOGPEN = LOGPEN*;
using LPLOGPEN = LOGPEN*;
// lbStyle decides how the other two fields are read, so check it before using them. A solid brush
// needs just lbColor, and a hatched one needs both.
struct LOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;  // for BS_DIBPATTERN: DIB_RGB_COLORS or DIB_PAL_COLORS
  // Pointer-sized because it may carry a bitmap handle or an address; a 32-bit field would cut
  // those off in a 64-bit build.
  ULONG_PTR lbHatch;  // hatch style, pattern bitmap or packed DIB
};
using PLOGBRUSH = LOGBRUSH*;
using LPLOGBRUSH = LOGBRUSH*;

// ---- Bitmaps and DIBs ---------------------------------------------------------------
struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  // Step from row to row with this value, not with width times depth, since rows are padded. Five
  // pixels at 24 bits need 15 bytes but occupy 16.
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  // The pointer makes the size of the structure depend on the build: 24 bytes with 4-byte
  // pointers, 32 with 8-byte ones. Pass sizeof(BITMAP) to GetObject, not a fixed number.
  LPVOID bmBits;
};
using PBITMAP = BITMAP*;
using LPBITMAP = BITMAP*;

// Blue comes first, the reverse of COLORREF, so the two cannot be cast into each other. Pure red
// is stored as 00 00 FF 00, while RGB(255, 0, 0) has FF in its lowest byte.
struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};
using LPRGBQUAD = RGBQUAD*;
struct RGBTRIPLE {
  BYTE rgbtBlue;
  BYTE rgbtGreen;
  BYTE rgbtRed;
};

// The older header form. Its size field sits at the same offset as biSize, so read that first to
// learn which layout follows. Width and height are unsigned 16-bit values, which leaves no way to
// mark top-down rows.
struct BITMAPCOREHEADER {
  DWORD bcSize;  // 12
  WORD bcWidth;
  WORD bcHeight;
  WORD bcPlanes;
  WORD bcBitCount;
};
struct BITMAPINFOHEADER {
  DWORD biSize;  // 40
  LONG biWidth;
  LONG biHeight;  // positive: bottom-up rows; negative: top-down
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  // May be 0 for BI_RGB, where the size follows from rows padded to 4 bytes: ((width * bits + 31)
  // / 32) * 4 times the absolute height. For 10 pixels at 24 bits that is 271 / 32 = 8, times 4 =
  // 32 bytes a row.
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  // 0 stands for the full table at depths up to 8 bits, so 256 entries at 8 bits. Code that
  // locates the pixels behind a packed DIB must handle this case.
  DWORD biClrUsed;
  DWORD biClrImportant;
};
using PBITMAPINFOHEADER = BITMAPINFOHEADER*;
using LPBITMAPINFOHEADER = BITMAPINFOHEADER*;
// A variable-length block: sizeof covers one table entry (44 bytes). Allocate 40 + 4 * n instead,
// which is 1064 bytes for 256 colours.
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  // Holds three DWORD masks instead of colours with BI_BITFIELDS, and 16-bit palette indexes with
  // DIB_PAL_COLORS. Both change where the pixels of a packed DIB begin.
  RGBQUAD bmiColors[1];
};
using PBITMAPINFO = BITMAPINFO*;
using LPBITMAPINFO = BITMAPINFO*;
// Table entries take 3 bytes here, so 16 colours end at 12 + 48 = 60. sizeof gives 16 rather than
// 15 because of tail padding, so compute the table size from the entries.
struct BITMAPCOREINFO {
  BITMAPCOREHEADER bmciHeader;
  RGBTRIPLE bmciColors[1];
};
#pragma pack(push, 2)
// Matches the bytes in a .bmp file. Without the 2-byte packing, bfSize would move from offset 2 to
// 4 and the structure would grow to 16 bytes.
struct BITMAPFILEHEADER {
  WORD bfType;  // "BM"
  DWORD bfSize;
  WORD bfReserved1;
  WORD bfReserved2;
  // Counted from the start of the file, not from the end of this header. With a 40-byte header and
  // 256 colours the pixels can start no earlier than 14 + 40 + 1024 = 1078.
  DWORD bfOffBits;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPFILEHEADER) == 14);
// Also guards the width of LONG: an 8-byte LONG, as a plain long is on 64-bit Linux, would push
// the header past 40 bytes.
static_assert(sizeof(BITMAPINFOHEADER) == 40);
static_assert(sizeof(BITMAPCOREHEADER) == 12);

// Starts with a BITMAP, so code that needs only the basic dimensions can read the front part
// alone.
struct DIBSECTION {
  BITMAP dsBm;
  BITMAPINFOHEADER dsBmih;
  DWORD dsBitfields[3];
  HANDLE dshSection;
  DWORD dsOffset;
};

inline constexpr DWORD BI_RGB = 0;
// Run-length rows vary in length, so the padded-row formula does not apply and biSizeImage has to
// give the byte count.
inline constexpr DWORD BI_RLE8 = 1;
inline constexpr DWORD BI_RLE4 = 2;
inline constexpr DWORD BI_BITFIELDS = 3;
inline constexpr UINT DIB_RGB_COLORS = 0;
// The table then holds 16-bit indexes into the palette selected in the DC: 256 entries take 512
// bytes, not 1024.
inline constexpr UINT DIB_PAL_COLORS = 1;
inline constexpr DWORD CBM_INIT = 4;

// ---- Palettes -----------------------------------------------------------------------
struct PALETTEENTRY {
  // Red comes first here, while RGBQUAD starts with blue. Converting a colour table to a palette
  // means swapping fields, not copying memory.
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
};
using LPPALETTEENTRY = PALETTEENTRY*;
// Variable length like BITMAPINFO: 4 bytes plus 4 per entry, so 256 entries need 1028 bytes, while
// sizeof covers just one.
struct LOGPALETTE {
  WORD palVersion;  // 0x300
  WORD palNumEntries;
  PALETTEENTRY palPalEntry[1];
};
using PLOGPALETTE = LOGPALETTE*;
using LPLOGPALETTE = LOGPALETTE*;
// Marks an entry that AnimatePalette may change; entries without it are left alone by that call.
inline constexpr BYTE PC_RESERVED = 0x01;
inline constexpr BYTE PC_EXPLICIT = 0x02;
inline constexpr BYTE PC_NOCOLLAPSE = 0x04;
inline constexpr UINT SYSPAL_ERROR = 0;
inline constexpr UINT SYSPAL_STATIC = 1;
inline constexpr UINT SYSPAL_NOSTATIC = 2;
inline constexpr UINT SYSPAL_NOSTATIC256 = 3;

// ---- Device capabilities ------------------------------------------------------------
inline constexpr int DRIVERVERSION = 0;
inline constexpr int TECHNOLOGY = 2;
inline constexpr int HORZSIZE = 4;
inline constexpr int VERTSIZE = 6;
inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
inline constexpr int BITSPIXEL = 12;
// Total colour depth is PLANES times BITSPIXEL; reading one of them alone can understate it.
inline constexpr int PLANES = 14;
inline constexpr int NUMBRUSHES = 16;
inline constexpr int NUMPENS = 18;
inline constexpr int NUMMARKERS = 20;
inline constexpr int NUMFONTS = 22;
inline constexpr int NUMCOLORS = 24;
inline constexpr int PDEVICESIZE = 26;
inline constexpr int CURVECAPS = 28;
inline constexpr int LINECAPS = 30;
inline constexpr int POLYGONALCAPS = 32;
inline constexpr int TEXTCAPS = 34;
inline constexpr int CLIPCAPS = 36;
// The answer is a set of RC_ bits, to be tested with &. TECHNOLOGY instead yields a single value,
// compared with DT_RASDISPLAY.
inline constexpr int RASTERCAPS = 38;
inline constexpr int ASPECTX = 40;
inline constexpr int ASPECTY = 42;
inline constexpr int ASPECTXY = 44;
inline constexpr int LOGPIXELSX = 88;
// Turns point sizes into font heights: points * value / 72. At 96 per inch, 10 points give 960 /
// 72, about 13 pixels.
inline constexpr int LOGPIXELSY = 90;
inline constexpr int SIZEPALETTE = 104;
inline constexpr int NUMRESERVED = 106;
inline constexpr int COLORRES = 108;
inline constexpr int VREFRESH = 116;
inline constexpr int DESKTOPVERTRES = 117;
inline constexpr int DESKTOPHORZRES = 118;
inline constexpr int BLTALIGNMENT = 119;
// Unrelated to the DrawText formats that share the DT_ prefix; there the value 1 is DT_CENTER.
inline constexpr int DT_RASDISPLAY = 1;
inline constexpr int RC_BITBLT = 0x0001;
inline constexpr int RC_BANDING = 0x0002;
inline constexpr int RC_SCALING = 0x0004;
inline constexpr int RC_BITMAP64 = 0x0008;
inline constexpr int RC_GDI20_OUTPUT = 0x0010;
inline constexpr int RC_DI_BITMAP = 0x0080;
inline constexpr int RC_PALETTE = 0x0100;
inline constexpr int RC_DIBTODEV = 0x0200;
inline constexpr int RC_BIGFONT = 0x0400;
inline constexpr int RC_STRETCHBLT = 0x0800;
inline constexpr int RC_FLOODFILL = 0x1000;
inline constexpr int RC_STRETCHDIB = 0x2000;

// ---- DC modes -------------------------------------------------------------------------
inline constexpr int R2_BLACK = 1;
// Each code is a truth table plus one, with bit number pen * 2 + destination. R2_COPYPEN is 13,
// and 12 is binary 1100: set exactly where the pen bit is 1. R2_XORPEN is 7, and 6 is 0110: set
// where the two differ.
inline constexpr int R2_NOTMERGEPEN = 2;
inline constexpr int R2_MASKNOTPEN = 3;
inline constexpr int R2_NOTCOPYPEN = 4;
inline constexpr int R2_MASKPENNOT = 5;
inline constexpr int R2_NOT = 6;
inline constexpr int R2_XORPEN = 7;
inline constexpr int R2_NOTMASKPEN = 8;
inline constexpr int R2_MASKPEN = 9;
inline constexpr int R2_NOTXORPEN = 10;
inline constexpr int R2_NOP = 11;
inline constexpr int R2_MERGENOTPEN = 12;
inline constexpr int R2_COPYPEN = 13;
inline constexpr int R2_MERGEPENNOT = 14;
inline constexpr int R2_MERGEPEN = 15;
inline constexpr int R2_WHITE = 16;

// Ternary raster operations: bits 16-23 hold the truth table over (pattern, source,
// destination); the low word is ignored.
inline constexpr DWORD SRCCOPY = 0x00CC0020;
// Bit number in the table byte is pattern * 4 + source * 2 + destination. 0xEE is 11101110, clear
// only at bits 0 and 4, where source and destination are both 0: an OR of the two.
inline constexpr DWORD SRCPAINT = 0x00EE0086;
inline constexpr DWORD SRCAND = 0x008800C6;
inline constexpr DWORD SRCINVERT = 0x00660046;
inline constexpr DWORD SRCERASE = 0x00440328;
inline constexpr DWORD NOTSRCCOPY = 0x00330008;
inline constexpr DWORD NOTSRCERASE = 0x001100A6;
inline constexpr DWORD MERGECOPY = 0x00C000CA;
inline constexpr DWORD MERGEPAINT = 0x00BB0226;
// 0xF0 depends on the pattern alone. An operation ignores the source when ((b >> 2) ^ b) & 0x33 is
// 0 for its table byte b, which holds here and fails for 0xCC of SRCCOPY.
inline constexpr DWORD PATCOPY = 0x00F00021;
inline constexpr DWORD PATPAINT = 0x00FB0A09;
inline constexpr DWORD PATINVERT = 0x005A0049;
inline constexpr DWORD DSTINVERT = 0x00550009;
inline constexpr DWORD BLACKNESS = 0x00000042;
inline constexpr DWORD WHITENESS = 0x00FF0062;

inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;
inline constexpr int ALTERNATE = 1;
// The modes differ where an outline overlaps itself: the centre of a five-pointed star drawn in
// one stroke is filled with WINDING and left open with ALTERNATE.
inline constexpr int WINDING = 2;
inline constexpr int BLACKONWHITE = 1;
inline constexpr int WHITEONBLACK = 2;
inline constexpr int COLORONCOLOR = 3;
inline constexpr int HALFTONE = 4;
inline constexpr int STRETCH_ANDSCANS = BLACKONWHITE;
inline constexpr int STRETCH_ORSCANS = WHITEONBLACK;
inline constexpr int STRETCH_DELETESCANS = COLORONCOLOR;
inline constexpr int STRETCH_HALFTONE = HALFTONE;

inline constexpr UINT TA_NOUPDATECP = 0;
inline constexpr UINT TA_UPDATECP = 1;
inline constexpr UINT TA_LEFT = 0;
inline constexpr UINT TA_RIGHT = 2;
// Contains the TA_RIGHT bit, just as TA_BASELINE contains TA_BOTTOM. Compare (align & TA_CENTER)
// with the wanted value; testing for TA_RIGHT alone would also match centred text.
inline constexpr UINT TA_CENTER = 6;
inline constexpr UINT TA_TOP = 0;
inline constexpr UINT TA_BOTTOM = 8;
inline constexpr UINT TA_BASELINE = 24;

inline constexpr int MM_TEXT = 1;
inline constexpr UINT FLOODFILLBORDER = 0;
inline constexpr UINT FLOODFILLSURFACE = 1;

// Clipping results (shared with the region functions).
#ifndef SAVERS_REGION_RESULTS
#define SAVERS_REGION_RESULTS
// 0 means failure, while an empty result is NULLREGION (1). A plain truth test therefore passes
// for an empty clip area.
inline constexpr int ERROR = 0;
inline constexpr int NULLREGION = 1;
inline constexpr int SIMPLEREGION = 2;
inline constexpr int COMPLEXREGION = 3;
inline constexpr int RGN_AND = 1;
inline constexpr int RGN_OR = 2;
inline constexpr int RGN_XOR = 3;
inline constexpr int RGN_DIFF = 4;
inline constexpr int RGN_COPY = 5;
#endif

// ---- Edges (DrawEdge) -------------------------------------------------------------------
inline constexpr UINT BDR_RAISEDOUTER = 0x0001;
inline constexpr UINT BDR_SUNKENOUTER = 0x0002;
inline constexpr UINT BDR_RAISEDINNER = 0x0004;
inline constexpr UINT BDR_SUNKENINNER = 0x0008;
inline constexpr UINT BDR_OUTER = 0x0003;
inline constexpr UINT BDR_INNER = 0x000C;
// One outer bit plus one inner bit: raised is 1 | 4 = 5, sunken 2 | 8 = 10, etched 2 | 4 = 6 and
// bump 1 | 8 = 9.
inline constexpr UINT EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
inline constexpr UINT EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
inline constexpr UINT EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER;
inline constexpr UINT EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;
inline constexpr UINT BF_LEFT = 0x0001;
inline constexpr UINT BF_TOP = 0x0002;
inline constexpr UINT BF_RIGHT = 0x0004;
inline constexpr UINT BF_BOTTOM = 0x0008;
inline constexpr UINT BF_TOPLEFT = BF_TOP | BF_LEFT;
inline constexpr UINT BF_BOTTOMRIGHT = BF_BOTTOM | BF_RIGHT;
inline constexpr UINT BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM;
inline constexpr UINT BF_MIDDLE = 0x0800;
inline constexpr UINT BF_SOFT = 0x1000;
// Asks DrawEdge to shrink the caller's rectangle to the area inside the edge, which is why that
// function takes a non-const rectangle.
inline constexpr UINT BF_ADJUST = 0x2000;
inline constexpr UINT BF_FLAT = 0x4000;
inline constexpr UINT BF_MONO = 0x8000;

using LINEDDAPROC = void(CALLBACK*)(int x, int y, LPARAM data);

// ---- Device contexts --------------------------------------------------------------------
HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR output, const void* devmode);
HDC CreateICA(LPCSTR driver, LPCSTR device, LPCSTR output, const void* devmode);
inline HDC CreateDC(LPCSTR d, LPCSTR dev, LPCSTR o, const void* m) { return CreateDCA(d, dev, o, m); }
inline HDC CreateIC(LPCSTR d, LPCSTR dev, LPCSTR o, const void* m) { return CreateICA(d, dev, o, m); }
// A new memory DC holds a 1 by 1 monochrome bitmap, so select a real bitmap before drawing. Ask
// for a compatible bitmap with the original DC, since the fresh memory DC would lead to a
// monochrome one.
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
int SaveDC(HDC dc);
// A positive `saved` is a level returned by SaveDC, and a negative one counts back from the
// latest, so -1 undoes the last save.
BOOL RestoreDC(HDC dc, int saved);
int GetDeviceCaps(HDC dc, int index);
// Returns the object it replaces. Keep that handle and select it back before deleting your own
// object or the DC.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj);
HGDIOBJ GetCurrentObject(HDC dc, UINT type);
HGDIOBJ GetStockObject(int id);
BOOL DeleteObject(HGDIOBJ obj);
int GetObjectA(HGDIOBJ obj, int cb, LPVOID out);
inline int GetObject(HGDIOBJ obj, int cb, LPVOID out) { return GetObjectA(obj, cb, out); }
DWORD GetObjectType(HGDIOBJ obj);
BOOL GdiFlush();
int SetROP2(HDC dc, int mode);
int GetROP2(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF c);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
COLORREF SetTextColor(HDC dc, COLORREF c);
COLORREF GetTextColor(HDC dc);
UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);
int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);
int SetPolyFillMode(HDC dc, int mode);
int GetPolyFillMode(HDC dc);
int SetMapMode(HDC dc, int mode);
int GetMapMode(HDC dc);
BOOL SetBrushOrgEx(HDC dc, int x, int y, LPPOINT old);
BOOL GetBrushOrgEx(HDC dc, LPPOINT out);
BOOL MoveToEx(HDC dc, int x, int y, LPPOINT old);
BOOL GetCurrentPositionEx(HDC dc, LPPOINT out);
// With MM_TEXT, device = logical - window origin + viewport origin. With window x 10 and viewport
// x 100, logical 15 maps to 105, so the two origins move output in opposite directions.
BOOL SetWindowOrgEx(HDC dc, int x, int y, LPPOINT old);
BOOL GetWindowOrgEx(HDC dc, LPPOINT out);
BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT old);
BOOL GetViewportOrgEx(HDC dc, LPPOINT out);
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, LPPOINT old);
BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, LPPOINT old);
BOOL LPtoDP(HDC dc, LPPOINT pts, int n);
BOOL DPtoLP(HDC dc, LPPOINT pts, int n);

// ---- Clipping ---------------------------------------------------------------------------
int SelectClipRgn(HDC dc, HRGN rgn);
int ExtSelectClipRgn(HDC dc, HRGN rgn, int mode);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
int OffsetClipRgn(HDC dc, int dx, int dy);
int GetClipBox(HDC dc, LPRECT out);
// 1 and a copy of the clip region in `rgn` (an existing region); 0 when there is none.
int GetClipRgn(HDC dc, HRGN rgn);
BOOL PtVisible(HDC dc, int x, int y);
BOOL RectVisible(HDC dc, const RECT* r);

// ---- Objects ----------------------------------------------------------------------------
HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* lp);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int style, COLORREF color);
HBRUSH CreatePatternBrush(HBITMAP bmp);
HBRUSH CreateDIBPatternBrushPt(const void* packed_dib, UINT usage);
HBRUSH CreateDIBPatternBrush(HGLOBAL packed_dib, UINT usage);
HBRUSH CreateBrushIndirect(const LOGBRUSH* lb);
BOOL UnrealizeObject(HGDIOBJ obj);
HBITMAP CreateBitmap(int w, int h, UINT planes, UINT bpp, const void* bits);
HBITMAP CreateBitmapIndirect(const BITMAP* bm);
HBITMAP CreateCompatibleBitmap(HDC dc, int w, int h);
HBITMAP CreateDiscardableBitmap(HDC dc, int w, int h);
HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage);
// Hands back the address of the pixels in `bits`, which stays owned by the bitmap unless a section
// was passed. Call GdiFlush before touching the pixels directly, so that pending drawing is
// finished.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits,
                         HANDLE section, DWORD offset);
LONG GetBitmapBits(HBITMAP bmp, LONG cb, LPVOID out);
LONG SetBitmapBits(HBITMAP bmp, DWORD cb, const void* bits);
// Also writes the colour table behind the header in `info`, so at 8 bits or less give it room for
// the table and not just sizeof(BITMAPINFO).
int GetDIBits(HDC dc, HBITMAP bmp, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info,
              UINT usage);
int SetDIBits(HDC dc, HBITMAP bmp, UINT start, UINT lines, const void* bits,
              const BITMAPINFO* info, UINT usage);
UINT GetDIBColorTable(HDC dc, UINT start, UINT n, RGBQUAD* out);
UINT SetDIBColorTable(HDC dc, UINT start, UINT n, const RGBQUAD* in);
BOOL GetBitmapDimensionEx(HBITMAP bmp, LPSIZE out);

// ---- Palettes ---------------------------------------------------------------------------
HPALETTE CreatePalette(const LOGPALETTE* lp);
HPALETTE CreateHalftonePalette(HDC dc);
HPALETTE SelectPalette(HDC dc, HPALETTE pal, BOOL force_background);
// Selecting a palette does not map its colours yet; SelectPalette comes first, then this call.
UINT RealizePalette(HDC dc);
BOOL AnimatePalette(HPALETTE pal, UINT start, UINT n, const PALETTEENTRY* entries);
UINT SetPaletteEntries(HPALETTE pal, UINT start, UINT n, const PALETTEENTRY* entries);
UINT GetPaletteEntries(HPALETTE pal, UINT start, UINT n, LPPALETTEENTRY out);
BOOL ResizePalette(HPALETTE pal, UINT n);
UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT n, LPPALETTEENTRY out);
UINT SetSystemPaletteUse(HDC dc, UINT use);
UINT GetSystemPaletteUse(HDC dc);
UINT GetNearestPaletteIndex(HPALETTE pal, COLORREF c);
COLORREF GetNearestColor(HDC dc, COLORREF c);
int UpdateColors(HDC dc);

// ---- Drawing ------------------------------------------------------------------------------
COLORREF SetPixel(HDC dc, int x, int y, COLORREF c);
BOOL SetPixelV(HDC dc, int x, int y, COLORREF c);
COLORREF GetPixel(HDC dc, int x, int y);
BOOL LineTo(HDC dc, int x, int y);
BOOL Polyline(HDC dc, const POINT* pts, int n);
BOOL PolylineTo(HDC dc, const POINT* pts, DWORD n);
BOOL PolyPolyline(HDC dc, const POINT* pts, const DWORD* counts, DWORD n);
// Takes a start point plus three points per curve, so two curves need 7. PolyBezierTo starts at
// the current position and needs 6.
BOOL PolyBezier(HDC dc, const POINT* pts, DWORD n);
BOOL PolyBezierTo(HDC dc, const POINT* pts, DWORD n);
BOOL LineDDA(int x1, int y1, int x2, int y2, LINEDDAPROC proc, LPARAM data);
// The right and bottom edges are excluded: left 10 and right 20 cover the ten columns 10 to 19.
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int ew, int eh);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
BOOL Arc(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye);
BOOL Chord(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye);
BOOL Pie(HDC dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye);
BOOL Polygon(HDC dc, const POINT* pts, int n);
// The counts are INT here but DWORD in PolyPolyline, so the arrays are not interchangeable without
// a cast.
BOOL PolyPolygon(HDC dc, const POINT* pts, const INT* counts, int n);
int FillRect(HDC dc, const RECT* r, HBRUSH brush);
int FrameRect(HDC dc, const RECT* r, HBRUSH brush);
BOOL InvertRect(HDC dc, const RECT* r);
// Drawn by XOR, so a second call with the same rectangle removes it. Keep such calls paired.
BOOL DrawFocusRect(HDC dc, const RECT* r);
BOOL DrawEdge(HDC dc, LPRECT r, UINT edge, UINT flags);
BOOL FillRgn(HDC dc, HRGN rgn, HBRUSH brush);
BOOL FrameRgn(HDC dc, HRGN rgn, HBRUSH brush, int w, int h);
BOOL InvertRgn(HDC dc, HRGN rgn);
BOOL PaintRgn(HDC dc, HRGN rgn);
BOOL FloodFill(HDC dc, int x, int y, COLORREF color);
BOOL ExtFloodFill(HDC dc, int x, int y, COLORREF color, UINT type);

// ---- Blits --------------------------------------------------------------------------------
BOOL PatBlt(HDC dc, int x, int y, int w, int h, DWORD rop);
BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop);
BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                DWORD rop);
// `start` and `lines` describe the band of rows that `bits` holds, so a large image can be sent in
// pieces.
int SetDIBitsToDevice(HDC dc, int x, int y, DWORD w, DWORD h, int sx, int sy, UINT start,
                      UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);
int StretchDIBits(HDC dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                  const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
// Scrolls the pixels of `scroll` (all of the DC when null) inside `clip`; the uncovered
// part is returned as a region in `update` and as its bounding rectangle.
BOOL ScrollDC(HDC dc, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update,
              LPRECT update_rect);
