// Windows metafiles: reading (every record checked against the data) and a small
// player for the records pictures use. The player maps the logical window onto the
// destination rectangle itself, so the DC keeps its own mapping.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "gdi/dib.h"
#include "gdi/pictures/pictures.h"
#include "win_font.h"

namespace plat::gdi {

namespace {

// Record functions.
enum : std::uint16_t {
  kEof = 0x0000,
  kSaveDc = 0x001E,
  kRealizePalette = 0x0035,
  kCreatePalette = 0x00F7,
  kSetBkMode = 0x0102,
  kSetMapMode = 0x0103,
  kSetRop2 = 0x0104,
  kSetPolyFillMode = 0x0106,
  kSetStretchBltMode = 0x0107,
  kRestoreDc = 0x0127,
  kSelectObject = 0x012D,
  kSetTextAlign = 0x012E,
  kDibCreatePatternBrush = 0x0142,
  kDeleteObject = 0x01F0,
  kCreatePatternBrush = 0x01F9,
  kSetBkColor = 0x0201,
  kSetTextColor = 0x0209,
  kSetWindowOrg = 0x020B,
  kSetWindowExt = 0x020C,
  kOffsetWindowOrg = 0x020F,
  kLineTo = 0x0213,
  kMoveTo = 0x0214,
  kCreatePenIndirect = 0x02FA,
  kCreateFontIndirect = 0x02FB,
  kCreateBrushIndirect = 0x02FC,
  kPolygon = 0x0324,
  kPolyline = 0x0325,
  kIntersectClipRect = 0x0416,
  kEllipse = 0x0418,
  kRectangle = 0x041B,
  kSetPixel = 0x041F,
  kTextOut = 0x0521,
  kPolyPolygon = 0x0538,
  kRoundRect = 0x061C,
  kPatBlt = 0x061D,
  kCreateRegion = 0x06FF,
  kArc = 0x0817,
  kPie = 0x081A,
  kChord = 0x0830,
  kDibBitBlt = 0x0940,
  kExtTextOut = 0x0A32,
  kDibStretchBlt = 0x0B41,
  kSetDibToDev = 0x0D33,
  kStretchDib = 0x0F43,
};

constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7u;
constexpr std::size_t kPlaceableBytes = 22, kHeaderBytes = 18;

std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::int16_t s16(const std::uint8_t* p) { return static_cast<std::int16_t>(u16(p)); }
std::uint32_t u32(const std::uint8_t* p) { return u16(p) | std::uint32_t{u16(p + 2)} << 16; }

// One record's parameters, read by word index; `has` tells whether they are there.
struct Params {
  const std::uint8_t* p;
  std::size_t n;  // bytes
  bool has(std::size_t words) const { return words * 2 <= n; }
  int s(std::size_t i) const { return s16(p + i * 2); }
  unsigned w(std::size_t i) const { return u16(p + i * 2); }
  std::uint32_t d(std::size_t i) const { return u32(p + i * 2); }
};

// The logical window that maps onto the destination.
struct Window {
  std::int64_t x = 0, y = 0, cx = 1, cy = 1;
};

class Player {
 public:
  Player(HDC dc, const RECT& dest, int objects) : dc_(dc), dest_(dest), objects_(static_cast<std::size_t>(objects)),
                                                  used_(static_cast<std::size_t>(objects), false) {}
  ~Player() {
    for (HGDIOBJ o : created_) DeleteObject(o);
  }
  Window win;

  void record(std::uint16_t fn, const Params& a);

 private:
  static int clamp(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, -(1 << 22), 1 << 22)); }
  std::int64_t dw() const { return std::int64_t{dest_.right} - dest_.left; }
  std::int64_t dh() const { return std::int64_t{dest_.bottom} - dest_.top; }
  std::int64_t cx() const { return win.cx ? win.cx : 1; }
  std::int64_t cy() const { return win.cy ? win.cy : 1; }
  int X(int x) const { return clamp(dest_.left + (x - win.x) * dw() / cx()); }
  int Y(int y) const { return clamp(dest_.top + (y - win.y) * dh() / cy()); }
  int SX(int v) const { return clamp(v * dw() / cx()); }
  int SY(int v) const { return clamp(v * dh() / cy()); }
  RECT rect(int l, int t, int r, int b) const {
    RECT rc{X(l), Y(t), X(r), Y(b)};
    if (rc.left > rc.right) std::swap(rc.left, rc.right);
    if (rc.top > rc.bottom) std::swap(rc.top, rc.bottom);
    return rc;
  }
  // Points of a polygon or polyline: `count` pairs from word `at`.
  bool points(const Params& a, std::size_t at, std::size_t count, std::vector<POINT>& out) const {
    if (!a.has(at + count * 2)) return false;
    out.resize(count);
    for (std::size_t i = 0; i < count; ++i) out[i] = POINT{X(a.s(at + 2 * i)), Y(a.s(at + 2 * i + 1))};
    return true;
  }
  void add(HGDIOBJ o);
  void dib(const std::uint8_t* packed, std::size_t size, UINT usage, int x, int y, int w, int h, int sx, int sy,
           int sw, int sh, DWORD rop);

  HDC dc_;
  RECT dest_;
  std::size_t objects_;
  std::vector<bool> used_;
  std::vector<HGDIOBJ> table_ = std::vector<HGDIOBJ>(objects_, nullptr);
  std::vector<HGDIOBJ> created_;
  std::vector<Window> saved_;
};

// A new object takes the lowest free slot of the table; objects the player does not
// make (palettes, regions) take theirs as a null, so later indices stay right. Objects
// are deleted when playing ends, since a record may delete one that is still selected.
void Player::add(HGDIOBJ o) {
  if (o) created_.push_back(o);
  for (std::size_t i = 0; i < objects_; ++i) {
    if (!used_[i]) {
      used_[i] = true;
      table_[i] = o;
      return;
    }
  }
}

// A packed DIB (header, colour table, uncompressed bits) inside the record, checked
// against the record's end before it is drawn; copied so the header is aligned.
void Player::dib(const std::uint8_t* packed, std::size_t size, UINT usage, int x, int y, int w, int h, int sx,
                 int sy, int sw, int sh, DWORD rop) {
  DibFormat f;
  if (usage != DIB_RGB_COLORS) return;
  if (!parse_dib_header(packed, size, usage, f)) return;
  if (f.compression != BI_RGB && f.compression != BI_BITFIELDS) return;
  if (f.header_bytes > size || f.image_bytes() > size - f.header_bytes) return;
  std::vector<std::uint32_t> copy((size + 3) / 4);
  std::memcpy(copy.data(), packed, size);
  auto* bytes = reinterpret_cast<const std::uint8_t*>(copy.data());
  StretchDIBits(dc_, X(x), Y(y), SX(w), SY(h), sx, sy, sw, sh, bytes + f.header_bytes,
                reinterpret_cast<const BITMAPINFO*>(bytes), DIB_RGB_COLORS, rop);
}

void Player::record(std::uint16_t fn, const Params& a) {
  std::vector<POINT> pts;
  switch (fn) {
    case kSaveDc:
      if (SaveDC(dc_)) saved_.push_back(win);
      break;
    case kRestoreDc: {
      // Relative levels only, and never below the player's own saved state.
      if (!a.has(1) || a.s(0) >= 0) break;
      std::size_t back = static_cast<std::size_t>(-a.s(0));
      if (back > saved_.size()) break;
      if (RestoreDC(dc_, -static_cast<int>(back))) {
        win = saved_[saved_.size() - back];
        saved_.resize(saved_.size() - back);
      }
      break;
    }
    case kSetBkMode:
      if (a.has(1)) SetBkMode(dc_, a.s(0));
      break;
    case kSetRop2:
      if (a.has(1)) SetROP2(dc_, a.s(0));
      break;
    case kSetPolyFillMode:
      if (a.has(1)) SetPolyFillMode(dc_, a.s(0));
      break;
    case kSetStretchBltMode:
      if (a.has(1)) SetStretchBltMode(dc_, a.s(0));
      break;
    case kSetTextAlign:
      if (a.has(1)) SetTextAlign(dc_, a.w(0));
      break;
    case kSetBkColor:
      if (a.has(2)) SetBkColor(dc_, a.d(0) & 0x00FFFFFF);
      break;
    case kSetTextColor:
      if (a.has(2)) SetTextColor(dc_, a.d(0) & 0x00FFFFFF);
      break;
    case kSetWindowOrg:
      if (a.has(2)) win.y = a.s(0), win.x = a.s(1);
      break;
    case kSetWindowExt:
      if (a.has(2)) win.cy = a.s(0), win.cx = a.s(1);
      break;
    case kOffsetWindowOrg:
      if (a.has(2)) win.y += a.s(0), win.x += a.s(1);
      break;
    case kMoveTo:
      if (a.has(2)) MoveToEx(dc_, X(a.s(1)), Y(a.s(0)), nullptr);
      break;
    case kLineTo:
      if (a.has(2)) LineTo(dc_, X(a.s(1)), Y(a.s(0)));
      break;
    case kSetPixel:
      if (a.has(4)) SetPixel(dc_, X(a.s(3)), Y(a.s(2)), a.d(0) & 0x00FFFFFF);
      break;
    case kRectangle:
    case kEllipse:
    case kIntersectClipRect: {
      if (!a.has(4)) break;
      RECT r = rect(a.s(3), a.s(2), a.s(1), a.s(0));
      if (fn == kRectangle) Rectangle(dc_, r.left, r.top, r.right, r.bottom);
      else if (fn == kEllipse) Ellipse(dc_, r.left, r.top, r.right, r.bottom);
      else IntersectClipRect(dc_, r.left, r.top, r.right, r.bottom);
      break;
    }
    case kRoundRect: {
      if (!a.has(6)) break;
      RECT r = rect(a.s(5), a.s(4), a.s(3), a.s(2));
      RoundRect(dc_, r.left, r.top, r.right, r.bottom, std::abs(SX(a.s(1))), std::abs(SY(a.s(0))));
      break;
    }
    case kArc:
    case kPie:
    case kChord: {
      if (!a.has(8)) break;
      RECT r = rect(a.s(7), a.s(6), a.s(5), a.s(4));
      int xs = X(a.s(3)), ys = Y(a.s(2)), xe = X(a.s(1)), ye = Y(a.s(0));
      if (fn == kArc) Arc(dc_, r.left, r.top, r.right, r.bottom, xs, ys, xe, ye);
      else if (fn == kPie) Pie(dc_, r.left, r.top, r.right, r.bottom, xs, ys, xe, ye);
      else Chord(dc_, r.left, r.top, r.right, r.bottom, xs, ys, xe, ye);
      break;
    }
    case kPolygon:
    case kPolyline:
      if (!a.has(1) || !points(a, 1, a.w(0), pts) || pts.empty()) break;
      if (fn == kPolygon) Polygon(dc_, pts.data(), static_cast<int>(pts.size()));
      else Polyline(dc_, pts.data(), static_cast<int>(pts.size()));
      break;
    case kPolyPolygon: {
      if (!a.has(1)) break;
      std::size_t polys = a.w(0);
      if (polys == 0 || !a.has(1 + polys)) break;
      std::vector<INT> counts(polys);
      std::size_t total = 0;
      for (std::size_t i = 0; i < polys; ++i) total += counts[i] = static_cast<INT>(a.w(1 + i));
      if (points(a, 1 + polys, total, pts) && total)
        PolyPolygon(dc_, pts.data(), counts.data(), static_cast<int>(polys));
      break;
    }
    case kTextOut: {
      if (!a.has(1)) break;
      std::size_t len = a.w(0), words = (len + 1) / 2;
      if (!a.has(1 + words + 2)) break;
      const char* text = reinterpret_cast<const char*>(a.p + 2);
      TextOut(dc_, X(a.s(1 + words + 1)), Y(a.s(1 + words)), text, static_cast<int>(len));
      break;
    }
    case kExtTextOut: {
      if (!a.has(4)) break;
      int y = a.s(0), x = a.s(1);
      std::size_t len = a.w(2);
      UINT options = a.w(3);
      std::size_t at = 4;
      RECT r{};
      bool with_rect = options & (ETO_OPAQUE | ETO_CLIPPED);
      if (with_rect) {
        if (!a.has(8)) break;
        r = rect(a.s(4), a.s(5), a.s(6), a.s(7));
        at = 8;
      }
      if (!a.has(at + (len + 1) / 2)) break;
      ExtTextOut(dc_, X(x), Y(y), options & (ETO_OPAQUE | ETO_CLIPPED), with_rect ? &r : nullptr,
                 reinterpret_cast<const char*>(a.p + at * 2), static_cast<UINT>(len), nullptr);
      break;
    }
    case kPatBlt:
      if (a.has(6)) PatBlt(dc_, X(a.s(5)), Y(a.s(4)), SX(a.s(3)), SY(a.s(2)), a.d(0));
      break;
    case kDibStretchBlt:
    case kDibBitBlt: {
      // Without a bitmap the record fills its destination with the brush.
      bool stretch = fn == kDibStretchBlt;
      std::size_t fixed = stretch ? 10 : 8;
      if (!a.has(fixed)) break;
      if (a.n - fixed * 2 < sizeof(BITMAPCOREHEADER)) {
        std::size_t last = a.n / 2;
        PatBlt(dc_, X(a.s(last - 1)), Y(a.s(last - 2)), SX(a.s(last - 3)), SY(a.s(last - 4)), a.d(0));
        break;
      }
      const std::uint8_t* packed = a.p + fixed * 2;
      if (stretch)
        dib(packed, a.n - fixed * 2, DIB_RGB_COLORS, a.s(9), a.s(8), a.s(7), a.s(6), a.s(5), a.s(4), a.s(3),
            a.s(2), a.d(0));
      else
        dib(packed, a.n - fixed * 2, DIB_RGB_COLORS, a.s(7), a.s(6), a.s(5), a.s(4), a.s(3), a.s(2), a.s(5),
            a.s(4), a.d(0));
      break;
    }
    case kStretchDib:
      if (a.has(11))
        dib(a.p + 22, a.n - 22, a.w(2), a.s(10), a.s(9), a.s(8), a.s(7), a.s(6), a.s(5), a.s(4), a.s(3), a.d(0));
      break;
    case kSetDibToDev:
      if (a.has(9))
        dib(a.p + 18, a.n - 18, a.w(0), a.s(8), a.s(7), a.s(6), a.s(5), a.s(4), a.s(3), a.s(6), a.s(5), SRCCOPY);
      break;
    case kCreatePenIndirect:
      if (!a.has(5)) break;
      {
        LOGPEN lp{};
        lp.lopnStyle = a.w(0);
        lp.lopnWidth.x = std::abs(SX(a.s(1)));
        lp.lopnColor = a.d(3) & 0x00FFFFFF;
        add(lp.lopnStyle <= PS_INSIDEFRAME ? CreatePenIndirect(&lp) : nullptr);
      }
      break;
    case kCreateBrushIndirect:
      if (!a.has(4)) break;
      {
        LOGBRUSH lb{};
        lb.lbStyle = a.w(0);
        lb.lbColor = a.d(1) & 0x00FFFFFF;
        lb.lbHatch = a.w(3);
        bool ok = lb.lbStyle == BS_SOLID || lb.lbStyle == BS_NULL ||
                  (lb.lbStyle == BS_HATCHED && lb.lbHatch <= HS_DIAGCROSS);
        add(ok ? CreateBrushIndirect(&lb) : nullptr);
      }
      break;
    case kCreateFontIndirect:
      if (!a.has(9)) {
        add(nullptr);
        break;
      }
      {
        LOGFONT lf{};
        lf.lfHeight = SY(a.s(0));
        if ((lf.lfHeight < 0) != (a.s(0) < 0)) lf.lfHeight = -lf.lfHeight;  // a flipped window keeps the sign's meaning
        lf.lfWidth = std::abs(SX(a.s(1)));
        lf.lfEscapement = a.s(2);
        lf.lfOrientation = a.s(3);
        lf.lfWeight = a.s(4);
        const std::uint8_t* b = a.p + 10;
        lf.lfItalic = b[0];
        lf.lfUnderline = b[1];
        lf.lfStrikeOut = b[2];
        lf.lfCharSet = b[3];
        lf.lfOutPrecision = b[4];
        lf.lfClipPrecision = b[5];
        lf.lfQuality = b[6];
        lf.lfPitchAndFamily = b[7];
        std::size_t name = std::min<std::size_t>(a.n - 18, sizeof lf.lfFaceName - 1);
        for (std::size_t i = 0; i < name && a.p[18 + i]; ++i) lf.lfFaceName[i] = static_cast<char>(a.p[18 + i]);
        add(CreateFontIndirect(&lf));
      }
      break;
    case kDibCreatePatternBrush: {
      HBRUSH brush = nullptr;
      if (a.has(2) && a.w(1) == DIB_RGB_COLORS) {
        DibFormat f;
        std::size_t size = a.n - 4;
        if (parse_dib_header(a.p + 4, size, DIB_RGB_COLORS, f) &&
            (f.compression == BI_RGB || f.compression == BI_BITFIELDS) && f.header_bytes <= size &&
            f.image_bytes() <= size - f.header_bytes) {
          std::vector<std::uint32_t> copy((size + 3) / 4);
          std::memcpy(copy.data(), a.p + 4, size);
          brush = CreateDIBPatternBrushPt(copy.data(), DIB_RGB_COLORS);
        }
      }
      add(brush);
      break;
    }
    case kCreatePalette:
    case kCreatePatternBrush:
    case kCreateRegion:
      add(nullptr);
      break;
    case kSelectObject:
      if (a.has(1) && a.w(0) < objects_ && used_[a.w(0)] && table_[a.w(0)]) SelectObject(dc_, table_[a.w(0)]);
      break;
    case kDeleteObject:
      if (a.has(1) && a.w(0) < objects_) used_[a.w(0)] = false, table_[a.w(0)] = nullptr;
      break;
    default:
      break;  // records pictures do not need (palettes, map modes, escapes) are passed over
  }
}

}  // namespace

bool WinMetafile::read(const std::uint8_t* data, std::size_t size) {
  *this = WinMetafile{};
  if (!data) return false;
  std::size_t at = 0;
  bool placeable = size >= kPlaceableBytes && u32(data) == kPlaceableKey;
  RECT bounds{};
  int inch = 0;
  if (placeable) {
    bounds = RECT{s16(data + 6), s16(data + 8), s16(data + 10), s16(data + 12)};
    inch = u16(data + 14);
    if (inch == 0) return false;
    at = kPlaceableBytes;
  }
  if (size - at < kHeaderBytes) return false;
  const std::uint8_t* h = data + at;
  unsigned type = u16(h), header_words = u16(h + 2), version = u16(h + 4);
  if ((type != 1 && type != 2) || header_words != 9 || (version != 0x0100 && version != 0x0300)) return false;
  int objects = u16(h + 10);
  at += kHeaderBytes;
  std::size_t first = at;
  bool window_seen = false, origin_seen = false;
  RECT window{0, 0, 0, 0};
  bool ended = false;
  while (at < size) {
    if (size - at < 6) return false;  // a record cut off by the end
    std::uint64_t bytes = std::uint64_t{u32(data + at)} * 2;
    std::uint16_t fn = u16(data + at + 4);
    if (bytes < 6 || bytes > size - at) return false;
    if (fn == kEof) {
      at += static_cast<std::size_t>(bytes);
      ended = true;
      break;
    }
    Params a{data + at + 6, static_cast<std::size_t>(bytes) - 6};
    if (fn == kSetWindowOrg && a.has(2) && !window_seen && !origin_seen) {
      window.left = a.s(1), window.top = a.s(0);
      origin_seen = true;
    } else if (fn == kSetWindowExt && a.has(2) && !window_seen) {
      window.right = window.left + a.s(1), window.bottom = window.top + a.s(0);
      window_seen = true;
    }
    at += static_cast<std::size_t>(bytes);
  }
  (void)ended;
  std::int64_t w = 0, hgt = 0;
  if (placeable) {
    frame_ = bounds;
    w = (std::abs(std::int64_t{bounds.right} - bounds.left) * 96 + inch / 2) / inch;
    hgt = (std::abs(std::int64_t{bounds.bottom} - bounds.top) * 96 + inch / 2) / inch;
  } else if (window_seen) {
    frame_ = window;
    w = std::abs(std::int64_t{window.right} - window.left);
    hgt = std::abs(std::int64_t{window.bottom} - window.top);
  }
  if (!picture_size_ok(w, hgt)) {
    *this = WinMetafile{};
    return false;
  }
  has_frame_ = true;
  w_ = static_cast<int>(w);
  h_ = static_cast<int>(hgt);
  objects_ = objects;
  records_.assign(data + first, data + at);
  return true;
}

bool WinMetafile::play(HDC dc, const RECT& dest) const {
  if (records_.empty() || !dc) return false;
  int level = SaveDC(dc);
  if (!level) return false;
  IntersectClipRect(dc, dest.left, dest.top, dest.right, dest.bottom);
  {
    Player player(dc, dest, objects_);
    player.win = Window{frame_.left, frame_.top, std::int64_t{frame_.right} - frame_.left,
                        std::int64_t{frame_.bottom} - frame_.top};
    const std::uint8_t* d = records_.data();
    std::size_t at = 0, size = records_.size();
    // The records were checked when read.
    while (size - at >= 6) {
      std::size_t bytes = static_cast<std::size_t>(u32(d + at)) * 2;
      std::uint16_t fn = u16(d + at + 4);
      if (fn == kEof) break;
      player.record(fn, Params{d + at + 6, bytes - 6});
      at += bytes;
    }
    RestoreDC(dc, level);
  }  // the metafile's objects are deleted once the DC no longer holds them
  return true;
}

}  // namespace plat::gdi
