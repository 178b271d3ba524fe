// Private structures of the GDI core: surfaces (frame buffers and bitmaps), the system
// palette, the screen, device contexts and the pen/brush/bitmap/palette objects.
#pragma once
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "gdi/gdi_internal.h"
#include "gdi/nearest_cells.h"
#include "gdi/region.h"
#include "win_gdi.h"

namespace plat::gdi {

// A lock that costs one atomic exchange when uncontended.
class SpinLock {
 public:
  void lock() {
    while (f_.exchange(true, std::memory_order_acquire)) {
      while (f_.load(std::memory_order_relaxed)) std::this_thread::yield();
    }
  }
  void unlock() { f_.store(false, std::memory_order_release); }

 private:
  std::atomic<bool> f_{false};
};

// How a surface's raw pixel values are read.
enum class PixKind : std::uint8_t {
  Sys8,     // 8-bit system palette indices (the palette device and its bitmaps)
  Rgb32,    // 0x00RRGGBB
  Indexed,  // 1/4/8 bits into the surface's own colour table
  Mask16,   // 16 bits with channel masks (555 by default)
  Rgb24,    // B, G, R bytes
  Mask32,   // 32 bits with other channel masks
};

// Bumped whenever any surface's geometry, any DC's area or the system palette changes,
// so a pixel view checks one counter: a view made before the bump is refreshed first.
// The GDI library's own, as the screen's change marks below: hidden, so its code
// reaches them without an indirection (other modules that tried would not link).
[[gnu::visibility("hidden")]] extern std::atomic<std::uint32_t> view_epoch;
// Bumps view_epoch and empties every DC's pixel view box, so the single-pixel fast
// path, which checks the box alone, takes the general path and refreshes the view.
void pixel_views_stale();

// The colour of a pixel with channel masks (Mask16, Mask32) as 8-bit channels: a
// channel of fewer bits repeats its high bits into the low ones, so full intensity
// reads 255; a wider one keeps its high 8 bits. The masks' shifts are found once.
struct MaskChannels {
  struct Channel {
    std::uint32_t mask = 0;
    int shift = 0, bits = 0;
  };
  Channel ch[3];
  explicit MaskChannels(const std::uint32_t* masks) {
    for (int i = 0; i < 3; ++i) {
      std::uint32_t m = masks[i];
      Channel& c = ch[i];
      c.mask = m;
      if (!m) continue;
      while (!(m & 1)) m >>= 1, ++c.shift;
      while (m & 1) m >>= 1, ++c.bits;
    }
  }
  static std::uint32_t expand(std::uint32_t v, const Channel& c) {
    if (!c.mask) return 0;
    const std::uint32_t x = (v & c.mask) >> c.shift;
    if (c.bits >= 8) return x >> (c.bits - 8);
    std::uint32_t out = x << (8 - c.bits);
    out |= out >> c.bits;
    if (c.bits < 4) out |= out >> (2 * c.bits);
    return out & 0xFF;
  }
  // 0x00RRGGBB, a 32-bit screen's pixel.
  std::uint32_t to_rgb32(std::uint32_t v) const {
    return (expand(v, ch[0]) << 16) | (expand(v, ch[1]) << 8) | expand(v, ch[2]);
  }
  // 0x00BBGGRR.
  std::uint32_t to_colorref(std::uint32_t v) const {
    return expand(v, ch[0]) | (expand(v, ch[1]) << 8) | (expand(v, ch[2]) << 16);
  }
};

struct Surface {
  int w = 0, h = 0, bpp = 32;
  std::ptrdiff_t stride = 0;      // bytes from one row to the next, top-down
  std::uint8_t* bits = nullptr;   // row 0 (the top row)
  std::vector<std::uint8_t> store;
  PixKind kind = PixKind::Rgb32;
  std::vector<RGBQUAD> colors;    // Indexed
  std::uint32_t masks[3] = {0, 0, 0};
  bool mono = false;              // monochrome device-dependent bitmap
  bool is_screen = false;
  SpinLock lock;
  // Changes whenever w/h/bits change. Storage a surface gives up stays allocated (the
  // screen keeps it), so a drawing thread that read the old geometry writes memory
  // that is still there.
  std::atomic<std::uint32_t> geometry{0};
  // Call after changing w, h, bits or stride.
  void geometry_changed() {
    geometry.fetch_add(1, std::memory_order_release);
    pixel_views_stale();
  }
  std::uint64_t table_serial = 1; // changes with the colour table

  std::uint8_t* row(int y) const { return bits + static_cast<std::ptrdiff_t>(y) * stride; }
  std::uint32_t get(int x, int y) const;
  void put(int x, int y, std::uint32_t v);
  // Raw value to COLORREF (0x00BBGGRR) and back (nearest colour).
  COLORREF to_rgb(std::uint32_t raw) const;
  std::uint32_t from_rgb(COLORREF rgb) const;
  std::uint32_t all_bits() const { return bpp >= 32 ? 0xFFFFFFu : ((1u << bpp) - 1u); }
  // Allocates zeroed storage of w x h at bpp (stride aligned to 4 bytes).
  bool allocate(int w, int h, int bpp);
};

// Surfaces stored row-major with rows padded to 4 bytes.
inline std::ptrdiff_t dib_stride(int w, int bpp) {
  return ((static_cast<std::ptrdiff_t>(w) * bpp + 31) / 32) * 4;
}

// ---- The system palette and the screen ----------------------------------------------------
// The 20 static colours: 0-9 and 246-255.
inline constexpr PALETTEENTRY kStaticColours[20] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},
    {0, 0, 128, 0},     {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0},
    {192, 220, 192, 0}, {166, 202, 240, 0}, {255, 251, 240, 0}, {160, 160, 164, 0},
    {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},     {255, 255, 0, 0},
    {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
};
inline const PALETTEENTRY* static_colors() { return kStaticColours; }
// The system palette of a fresh palette device (also what true colour reports).
constexpr void default_system_entries(PALETTEENTRY* e) {
  for (int i = 0; i < 10; ++i) e[i] = kStaticColours[i];
  for (int i = 0; i < 10; ++i) e[246 + i] = kStaticColours[10 + i];
  // The free middle: a 6x6x6 colour cube without the colours the static entries
  // already hold (so nearest-colour look-ups of those land on the static entries),
  // then a grey ramp.
  int k = 10;
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) {
        const PALETTEENTRY c{static_cast<BYTE>(r * 51), static_cast<BYTE>(g * 51), static_cast<BYTE>(b * 51), 0};
        bool dup = false;
        for (const auto& s : kStaticColours)
          dup = dup || (s.peRed == c.peRed && s.peGreen == c.peGreen && s.peBlue == c.peBlue);
        if (!dup) e[k++] = c;
      }
  for (int i = 0; k < 246; ++i) {
    const BYTE v = static_cast<BYTE>(4 + i * 9);
    e[k++] = PALETTEENTRY{v, v, v, 0};
  }
}

struct SysPalette {
  PALETTEENTRY e[256]{};
  std::uint8_t owner[256]{};  // 0 free, 1 static, 2 taken by a realized palette
  UINT use = SYSPAL_STATIC;
  std::uint64_t serial = 1;
  HPALETTE foreground = nullptr;
  SpinLock lock;
  constexpr SysPalette() { set_default(); }
  // The entries and owners of a fresh palette device.
  constexpr void set_default() {
    default_system_entries(e);
    for (int i = 0; i < 256; ++i) owner[i] = (i < 10 || i >= 246) ? 1 : 0;
  }
  // After a change of the entries: look-up tables and pixel views made before are stale.
  void changed() {
    ++serial;
    pixel_views_stale();
  }
};
// The system palette, constant-initialized (there before any constructor runs, never
// destroyed) and the GDI library's own: reached without a guard or an indirection.
[[gnu::visibility("hidden")]] extern SysPalette system_palette;
inline SysPalette& syspal() { return system_palette; }
// The nearest system palette index of an RGB colour (squared distance, lowest wins),
// through a per-thread inverse table rebuilt when the system palette changes.
std::uint8_t nearest_system_search(const SysPalette& p, COLORREF rgb);
// The plain RGB colours a thread's single pixels met lately on 8-bit targets, each with
// its answer: the nearest system entry's index in the low byte and the entry's RGB
// (0x00BBGGRR) above, so SetPixel's answer costs no further look-up. The colours of
// one system palette lie in a window of the table, at a hash of the colour, which is
// the key (one colour a place: a colour displaces the one before it there). Each change
// of the palette moves the window on by one entry, so a colour is never looked for
// where an earlier palette left it; when the window reaches the end, the table starts
// over. The thread's pixel views point at the window of the palette they were made
// for. A table outlives its thread: a later thread takes it over.
struct RecentColours {
  static constexpr int kBits = 14;
  static constexpr std::size_t kWindow = std::size_t{1} << kBits;
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;  // no colour (a colour's top byte is 0)
  static std::uint32_t slot(std::uint32_t rgb) { return (rgb * 0x9E3779B1u) >> (32 - kBits); }
  struct Entry {
    std::uint32_t key, answer;
  };
  Entry e[2 * kWindow];
  std::uint64_t serial = 0;  // the system palette of the window
  std::size_t at = 0;        // where the window starts
};
// The window of the calling thread's table for the current system palette.
const RecentColours::Entry* thread_recent_colours();
// The calling thread's table (none before its first 8-bit pixel view, or once it ended).
[[gnu::visibility("hidden"), gnu::tls_model("initial-exec")]] extern constinit thread_local RecentColours* t_recent;
// Keeps the answer for plain RGB colour `rgb` (0x00BBGGRR) in the system palette of
// `serial` in the calling thread's table, when its window is that palette's.
inline void remember_recent_colour(std::uint64_t serial, std::uint32_t rgb, std::uint32_t answer) {
  RecentColours* t = t_recent;
  if (!t || t->serial != serial) return;
  t->e[t->at + RecentColours::slot(rgb)] = {rgb, answer};
}
// What the calling thread's table (surface.cpp) answers without a search, in a form the
// single-pixel path reads inline: for the system palette of `serial` (0: no table), a
// word per NearestCells cell, an offset into `answers` (bit 31: 512 answers, in the
// cell's local() order; kNoAnswer and above: none yet).
struct NearestSystemAnswers {
  static constexpr std::uint32_t kSpread = 0x80000000u, kNoAnswer = 0xC0000000u;
  std::uint64_t serial = 0;
  const std::uint32_t* cells = nullptr;
  const std::uint8_t* answers = nullptr;
  // The answer for an RGB colour (0x00BBGGRR) of a cell that has one.
  bool find(std::uint32_t rgb, std::uint8_t& out) const {
    const std::uint32_t q = cells[NearestCells::cell_of(rgb)];
    if (q >= kNoAnswer) return false;
    // A one-answer cell points into the identity table at the start of `answers`.
    const std::uint32_t spread = static_cast<std::uint32_t>(static_cast<std::int32_t>(q) >> 31);
    out = answers[(q & ~kSpread) + (NearestCells::local(rgb) & spread)];
    return true;
  }
};
[[gnu::visibility("hidden"), gnu::tls_model("initial-exec")]] extern constinit thread_local NearestSystemAnswers
    t_nearest_system;
inline std::uint8_t nearest_system(COLORREF rgb) { return nearest_system_search(syspal(), rgb & 0xFFFFFF); }
// The same for a plain RGB colour, read inline from the thread's answers when they hold
// it (loops over many pixels).
inline std::uint8_t nearest_system_inline(COLORREF rgb) {
  const NearestSystemAnswers& t = t_nearest_system;
  std::uint8_t i;
  if (t.serial == syspal().serial && t.find(rgb, i)) [[likely]] return i;
  return nearest_system_search(syspal(), rgb);
}
void reset_system_palette();
// Set when the screen's pixels or palette change; the back end presents and clears it.
[[gnu::visibility("hidden")]] extern std::atomic<bool> screen_dirty;
// Tells the screen-change hook (set_screen_change_hook) that the screen changed.
void screen_change_notify();
// Where the screen changed since the back end last took it: the screen cut into a grid
// of at most 63 x 64 square tiles (power-of-two sides, so a mark takes shifts, no
// division), one bit a tile, one word a tile row. Bit 63 of a row, kFlagged, says that
// screen_dirty was set after the row was marked and has not been cleared since (a mark
// sets the row's bits first, screen_dirty after; screen_generation clears the rows'
// kFlagged bits first, screen_dirty after): a single pixel whose tile bit and row flag
// are both set needs no mark, and reads one word to know it.
struct ScreenTiles {
  static constexpr int kGrid = 64;  // rows
  static constexpr int kCols = 63;
  static constexpr std::uint64_t kFlagged = std::uint64_t{1} << 63;
  std::atomic<std::uint64_t> rows[kGrid]{};
  std::atomic<int> shift_x{5}, shift_y{5};
};
[[gnu::visibility("hidden")]] extern ScreenTiles screen_tiles;
// Marks the tiles under [l, r) x [t, b) (screen pixels; clamped) and their rows'
// kFlagged bits. A word already holding the bits is only read, so its cache line stays
// shared.
inline void screen_tiles_mark(long long l, long long t, long long r, long long b) {
  constexpr long long kMax = 1LL << 30;
  l = l < 0 ? 0 : l;
  t = t < 0 ? 0 : t;
  r = r > kMax ? kMax : r;
  b = b > kMax ? kMax : b;
  if (l >= r || t >= b) return;
  const int sx = screen_tiles.shift_x.load(std::memory_order_relaxed);
  const int sy = screen_tiles.shift_y.load(std::memory_order_relaxed);
  constexpr long long kLastCol = ScreenTiles::kCols - 1, kLastRow = ScreenTiles::kGrid - 1;
  const long long c0 = std::min(l >> sx, kLastCol), c1 = std::min((r - 1) >> sx, kLastCol);
  const long long y0 = std::min(t >> sy, kLastRow), y1 = std::min((b - 1) >> sy, kLastRow);
  const std::uint64_t bits =
      (((std::uint64_t{2} << c1) - 1) & ~((std::uint64_t{1} << c0) - 1)) | ScreenTiles::kFlagged;
  for (long long y = y0; y <= y1; ++y) {
    std::atomic<std::uint64_t>& w = screen_tiles.rows[y];
    if ((w.load(std::memory_order_relaxed) & bits) != bits) w.fetch_or(bits, std::memory_order_release);
  }
}
inline void screen_flag_changed() {
  // Read first: the flag's cache line stays shared while it is already set.
  if (!screen_dirty.load(std::memory_order_relaxed)) {
    screen_dirty.store(true, std::memory_order_relaxed);
    screen_change_notify();
  }
}
// Marks the whole screen (its pixels or the palette) as changed.
inline void screen_touched() {
  screen_tiles_mark(0, 0, 1LL << 30, 1LL << 30);
  screen_flag_changed();
}
// Set when the system palette changes, so every pixel of a palette screen shows new
// colours: the back end sends the whole screen once (see ScreenDamage::palette).
[[gnu::visibility("hidden")]] extern std::atomic<bool> screen_palette_changed;
inline void screen_palette_touched() {
  screen_palette_changed.store(true, std::memory_order_release);
  screen_flag_changed();
}
// Marks a rectangle of screen pixels as changed.
inline void screen_touched(long long l, long long t, long long r, long long b) {
  screen_tiles_mark(l, t, r, b);
  screen_flag_changed();
}
inline void screen_touched(const RECT& r) { screen_touched(r.left, r.top, r.right, r.bottom); }
// Marks one pixel (on the screen, x and y not negative) as changed: a load and a test
// when its tile is marked and its row flagged already.
inline void screen_touched_pixel(long long x, long long y) {
  const long long c = std::min<long long>(x >> screen_tiles.shift_x.load(std::memory_order_relaxed), ScreenTiles::kCols - 1);
  const long long r = std::min<long long>(y >> screen_tiles.shift_y.load(std::memory_order_relaxed), ScreenTiles::kGrid - 1);
  const std::uint64_t bits = (std::uint64_t{1} << c) | ScreenTiles::kFlagged;
  std::atomic<std::uint64_t>& w = screen_tiles.rows[r];
  if ((w.load(std::memory_order_relaxed) & bits) != bits) w.fetch_or(bits, std::memory_order_release);
  screen_flag_changed();
}
// Marks the part of `r` inside `within` (a clip box) as changed.
inline void screen_touched(const RECT& r, const RECT& within) {
  screen_touched(std::max(r.left, within.left), std::max(r.top, within.top), std::min(r.right, within.right),
                 std::min(r.bottom, within.bottom));
}

struct ScreenState {
  std::shared_ptr<Surface> surf;
  int reported_bpp = 32;
};
// The screen surface (created lazily from SAVERS_SCREEN).
const std::shared_ptr<Surface>& screen_surface();
int screen_reported_bpp();
bool screen_is_palette();
// The desktop picture at the screen's size and depth into `s` (already allocated).
void paint_desktop(Surface& s);

// ---- Objects -------------------------------------------------------------------------------
struct PenObj : GdiObject {
  LOGPEN lp{};
  int get_object(int cb, void* out) const override;
};
struct BrushObj : GdiObject {
  UINT style = BS_SOLID;
  COLORREF color = 0;
  int hatch = 0;
  // Pattern brushes: the pattern's pixels, top row first.
  int pw = 0, ph = 0;
  bool mono_pattern = false;           // bits: 1 takes the background, 0 the text colour
  std::vector<std::uint8_t> mono_bits;  // one byte per pixel (0/1)
  std::vector<COLORREF> rgb;           // colour patterns (PALETTEINDEX for DIB_PAL_COLORS)
  HBITMAP pattern_bitmap = nullptr;    // for GetObject
  int get_object(int cb, void* out) const override;
};
struct BitmapObj : GdiObject {
  std::shared_ptr<Surface> surf;
  bool dib = false;                    // a DIB section: program-visible bits
  BITMAPINFOHEADER bih{};              // DIB sections: their header
  HDC selected_in = nullptr;
  int get_object(int cb, void* out) const override;
};
// A number never given out before: palette identities and contents.
std::uint64_t new_palette_stamp();
struct PaletteObj : GdiObject {
  std::vector<PALETTEENTRY> entries;
  std::vector<std::uint8_t> map;       // logical entry -> system index once realized
  std::uint64_t map_serial = 0;        // system palette serial the map was made for
  bool realized = false;
  const std::uint64_t key = new_palette_stamp();                // this palette; never reused
  std::atomic<std::uint64_t> version{new_palette_stamp()};    // new whenever an entry's colour changes
  int get_object(int cb, void* out) const override;
  // The system index of entry i on the palette device.
  std::uint8_t system_index(std::size_t i);
  // The entry nearest to an RGB colour (lowest index wins ties), as nearest_entry.
  std::size_t nearest(COLORREF rgb);
  // Call after changing the colour of an entry or the count, once the entries are written.
  void entries_changed() { version.store(new_palette_stamp(), std::memory_order_release); }
};

// ---- Device contexts ----------------------------------------------------------------------
struct DcState {
  HPEN pen = nullptr;
  HBRUSH brush = nullptr;
  HFONT font = nullptr;
  HBITMAP bitmap = nullptr;
  HPALETTE palette = nullptr;
  bool pal_background = false;
  COLORREF text_color = 0;
  COLORREF bk_color = 0xFFFFFF;
  int bk_mode = OPAQUE;
  int rop2 = R2_COPYPEN;
  int stretch_mode = BLACKONWHITE;
  int poly_fill = ALTERNATE;
  UINT text_align = 0;
  POINT brush_org{0, 0};
  POINT cur{0, 0};
  POINT win_org{0, 0};
  POINT view_org{0, 0};
  bool has_clip = false;
  Region clip;  // the DC's own clip region, in device units (relative to the DC origin)
};

struct Dc : GdiObject {
  // Every DC is listed while it lives, so pixel_views_stale() reaches its view.
  Dc();
  ~Dc() override;
  Dc(const Dc&) = delete;
  Dc& operator=(const Dc&) = delete;

  bool memory = false;
  bool info_only = false;
  bool screen_area = false;        // a window DC: origin + visible region
  POINT origin{0, 0};              // surface position of device (0, 0)
  bool has_visible = false;
  Region visible;                  // window DCs: in surface coordinates
  std::shared_ptr<Surface> surf;   // the drawing target
  DcState st;
  std::vector<DcState> saved;

  // Effective clip in surface coordinates (cached).
  Region eff;
  std::atomic<bool> eff_valid{false};
  std::uint32_t eff_geometry = 0;
  const void* eff_surface = nullptr;

  // Bumped (under the surface lock) when the window manager moves the DC's area.
  std::atomic<std::uint32_t> area_serial{0};

  // What SetPixel and GetPixel need, copied under the surface lock by the thread that
  // draws, so single pixels take no lock while the surface geometry and the DC's area
  // stay as they were copied. Only the drawing thread reads or writes it, but for
  // `width`, which any thread empties when the view goes stale. The view of a DC among
  // the first objects of the table lives in first_views, at the DC's slot: a single
  // pixel finds it from the handle alone. Any other DC keeps its own. A view is all
  // zero until its first refresh, which sets every field but `handle` (so that table
  // takes no room in the library's file); it holds no point before.
  struct alignas(64) PixelView {
    // What the fast paths read, one cache line, each its own field so a test takes its
    // operand straight from memory: a single pixel costs few instructions.
    static constexpr std::uint8_t kRgb32 = 1, kScreen = 2;
    // In first_views: the handle of the DC whose view it is, 0 while the slot holds none.
    std::atomic<std::uintptr_t> handle{0};
    std::uint8_t kind = 0;        // kRgb32, kScreen
    std::uint8_t tile_shift = 0;  // the screen's tile shift (square tiles)
    std::uint32_t left = 0, top = 0;       // quick views: the clip box's left and top
    // And its size; width 0 when not quick or stale (the general path compares the
    // epoch too). Relaxed loads and stores are plain moves.
    std::atomic<std::uint32_t> width{0};
    std::uint32_t height = 0;
    std::uintptr_t bits = 0;     // the address of the surface's (0, 0), as a number
    std::ptrdiff_t stride = 0;
    // ox and oy modulo 2^32: a point of the view's clip is at surface (x + tile_x,
    // y + tile_y), which gives its address and, on the screen, its tile.
    std::uint32_t tile_x = 0, tile_y = 0;
    // On an 8-bit target, the drawing thread's recent colours: the window of its table
    // for the system palette the view was made for (see RecentColours).
    const RecentColours::Entry* recent = nullptr;

    // The rest, for the general path: the second cache line.
    const Surface* surface = nullptr;  // the surface it was made for
    long long ox = 0, oy = 0;               // logical to surface: X = x + ox, Y = y + oy
    long long lx = 0, ly = 0;               // the clip box's top left in logical units
    unsigned long long bw = 0, bh = 0;      // and its size
    std::uint32_t epoch = 0;  // view_epoch when made
    bool quick = false;      // fast, the clip is one rectangle and its box fits in int
    bool fast = false;       // current, and the target holds 8-bit system indices or 32-bit RGB
    bool single = false;     // the clip is the box alone
    // 32-bit RGB (else 8-bit system indices); the screen.
    bool rgb32() const { return kind & kRgb32; }
    bool is_screen() const { return kind & kScreen; }
    // Logical (x, y) inside the clip box.
    bool holds(int x, int y) const {
      return static_cast<unsigned long long>(x - lx) < bw && static_cast<unsigned long long>(y - ly) < bh;
    }
    // The same for a quick view; false everywhere for a view that is not quick.
    bool quick_holds(int x, int y) const {
      return static_cast<std::uint32_t>(x) - left < width.load(std::memory_order_relaxed) &&
             static_cast<std::uint32_t>(y) - top < height;
    }
    // The surface position of logical (x, y) inside the clip.
    std::uint32_t surface_x(int x) const { return static_cast<std::uint32_t>(x) + tile_x; }
    std::uint32_t surface_y(int y) const { return static_cast<std::uint32_t>(y) + tile_y; }
    // The address of logical (x, y) inside the clip: on an 8-bit target, on a 32-bit
    // one, on this one.
    std::uint8_t* at8(int x, int y) const { return reinterpret_cast<std::uint8_t*>(row(y) + surface_x(x)); }
    std::uint8_t* at32(int x, int y) const {
      return reinterpret_cast<std::uint8_t*>(row(y) + (std::uintptr_t{surface_x(x)} << 2));
    }
    std::uint8_t* at(int x, int y) const { return rgb32() ? at32(x, y) : at8(x, y); }
    std::uintptr_t row(int y) const {
      return bits + static_cast<std::uintptr_t>(static_cast<std::ptrdiff_t>(surface_y(y)) * stride);
    }
    // Not current: the next single pixel refreshes it.
    void invalidate() {
      surface = nullptr;
      fast = quick = false;
      width.store(0, std::memory_order_relaxed);
      height = 0;
    }
  };
  PixelView& pv() { return *view_.load(std::memory_order_relaxed); }
  const PixelView& pv() const { return *view_.load(std::memory_order_relaxed); }
  // Moves the view to `slot` of first_views for handle `h`; once, before the handle is
  // published.
  void attach_view(PixelView& slot, std::uintptr_t h) {
    slot.invalidate();
    slot.handle.store(h, std::memory_order_relaxed);
    view_.store(&slot, std::memory_order_relaxed);
  }
  // Back to its own (empty) view when the DC leaves the table, so nothing it does
  // until it ends touches the slot's view, which the slot's next DC may have taken.
  void detach_view() { view_.store(&own_view_, std::memory_order_relaxed); }

  // The object of the selected palette, found once per selection.
  HPALETTE pal_handle = nullptr;
  PaletteObj* pal_obj = nullptr;

  int get_object(int, void*) const override { return 0; }
  // The DC's own thread changed what the clip or the target is.
  void invalidate_clip() {
    eff_valid = false;
    invalidate_view();
  }
  // The window or viewport origin changed: single pixels refresh their view first.
  void invalidate_view() { pv().invalidate(); }
  // Another thread moved the DC's area (call with the surface locked).
  void area_changed() {
    eff_valid = false;
    area_serial.fetch_add(1, std::memory_order_release);
    view_epoch.fetch_add(1, std::memory_order_seq_cst);
    pv().width.store(0, std::memory_order_seq_cst);
  }
  // Recomputes the effective clip when needed; call with the surface locked.
  void update_clip();
  // The same, taking the lock: the window manager moves the area from other threads.
  void sync_clip() {
    std::lock_guard g(surf->lock);
    update_clip();
  }
  // Recomputes the clip and the pixel view; call with the surface locked.
  void refresh_pixel_view();
  // Logical to surface coordinates.
  int dx(int x) const { return x - st.win_org.x + st.view_org.x + origin.x; }
  int dy(int y) const { return y - st.win_org.y + st.view_org.y + origin.y; }
  long long dxl(long long x) const { return x - st.win_org.x + st.view_org.x + origin.x; }
  long long dyl(long long y) const { return y - st.win_org.y + st.view_org.y + origin.y; }
  // A COLORREF resolved to a raw pixel value of the target surface.
  std::uint32_t device_color(COLORREF c);
  // PALETTEINDEX(i) (top byte 1) as a raw value of an Sys8 or Rgb32 surface.
  std::uint32_t palette_index_raw(PixKind kind, COLORREF c);
  // A COLORREF resolved to plain RGB through the selected palette.
  COLORREF resolve_rgb(COLORREF c);
  PaletteObj* palette();

 private:
  PixelView own_view_;
  std::atomic<PixelView*> view_{&own_view_};
};
// The pixel views of the DCs in the table's first chunk, by slot (see Dc::PixelView).
[[gnu::visibility("hidden")]] extern Dc::PixelView first_views[table_detail::kChunk];
static_assert(sizeof(Dc::PixelView) == 128, "a view is two cache lines, the first the fast paths' own");

// The entry of a palette nearest to an RGB colour by a plain search (lowest index wins ties).
std::size_t nearest_entry(std::span<const PALETTEENTRY> es, COLORREF c);

inline PaletteObj* Dc::palette() {
  // A selected palette cannot be deleted, so the object stays while its handle does.
  if (st.palette && st.palette == pal_handle) return pal_obj;
  auto* p = find<PaletteObj>(st.palette, OBJ_PAL);
  if (!p) return find<PaletteObj>(GetStockObject(DEFAULT_PALETTE), OBJ_PAL);
  pal_handle = st.palette;
  pal_obj = p;
  return p;
}

inline COLORREF Dc::resolve_rgb(COLORREF c) {
  const DWORD top = c >> 24;
  if (top == 1) {
    PaletteObj* p = palette();
    if (!p || p->entries.empty()) return 0;
    std::size_t i = c & 0xFFFF;
    if (i >= p->entries.size()) i = 0;
    const PALETTEENTRY& e = p->entries[i];
    return RGB(e.peRed, e.peGreen, e.peBlue);
  }
  if (top == 2) {
    PaletteObj* p = palette();
    if (!p || p->entries.empty() || p->stock) return c & 0xFFFFFF;
    const PALETTEENTRY& e = p->entries[p->nearest(c & 0xFFFFFF)];
    return RGB(e.peRed, e.peGreen, e.peBlue);
  }
  return c & 0xFFFFFF;
}

inline std::uint32_t Dc::palette_index_raw(PixKind kind, COLORREF c) {
  PaletteObj* p = palette();
  if (!p || p->entries.empty()) return 0;
  std::size_t i = c & 0xFFFF;
  if (i >= p->entries.size()) i = 0;
  if (kind == PixKind::Sys8) return p->realized && i < p->map.size() ? p->map[i] : p->system_index(i);
  const PALETTEENTRY& e = p->entries[i];
  return (std::uint32_t{e.peRed} << 16) | (std::uint32_t{e.peGreen} << 8) | e.peBlue;
}

inline std::uint32_t Dc::device_color(COLORREF c) {
  const DWORD top = c >> 24;
  if (top == 1 && (surf->kind == PixKind::Sys8 || surf->kind == PixKind::Rgb32))
    return palette_index_raw(surf->kind, c);
  if (surf->kind == PixKind::Sys8 && top == 2) {
    PaletteObj* p = palette();
    if (!p || p->entries.empty()) return 0;
    return p->system_index(p->nearest(c & 0xFFFFFF));
  }
  const COLORREF rgb = resolve_rgb(c);
  if (surf->kind == PixKind::Rgb32) return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
  return surf->from_rgb(rgb);
}

// A DC or memory DC: the handle itself says so (see object_table.h).
inline Dc* find_dc(HDC h) { return static_cast<Dc*>(table_detail::lookup_dc(h)); }
// A DC that can draw (it has a surface); null for information contexts and bad handles.
inline Dc* drawable_dc(HDC h) {
  Dc* dc = find_dc(h);
  if (!dc || dc->info_only || !dc->surf) return nullptr;
  return dc;
}

// ---- Painting ------------------------------------------------------------------------------
// A fill source: a tile of raw pixel values, or a solid value when w == 1 and h == 1.
struct Pattern {
  int w = 1, h = 1;
  int ox = 0, oy = 0;                // surface position of tile pixel (0, 0)
  std::uint32_t solid = 0;           // the value when px is empty
  std::vector<std::uint32_t> px;     // raw values (w * h), or empty for a solid fill
  std::vector<std::uint8_t> skip;    // non-empty: 1 where the pixel is left alone (gaps)
  bool none = false;                 // hollow brush / null pen
};
// A position within a pattern's side of n pixels: v modulo n, in [0, n).
inline int wrap(long long v, int n) {
  const long long m = v % n;
  return static_cast<int>(m < 0 ? m + n : m);
}
// The pattern of a brush for drawing into `dc`.
Pattern brush_pattern(Dc& dc, HBRUSH brush);
Pattern solid_pattern(std::uint32_t raw);
// rop2 (R2_*) as a ternary code over (pattern, destination).
std::uint8_t rop2_to_rop3(int rop2);
std::uint32_t apply_rop3(std::uint8_t code, std::uint32_t p, std::uint32_t s, std::uint32_t d);

// Whether a ternary code's result depends on the pattern (P) or on the source (S).
// Bit i of a code is the result for P = bit 2 of i, S = bit 1, D = bit 0.
constexpr bool rop_uses_pattern(std::uint8_t code) { return ((code >> 4) & 0x0F) != (code & 0x0F); }
constexpr bool rop_uses_source(std::uint8_t code) { return ((code >> 2) & 0x33) != (code & 0x33); }

// A ternary code as the exclusive-or of the products of P, S and D it contains (its
// algebraic normal form): exact for all 256 codes and free of branches per pixel.
struct Rop3 {
  // term[m] is all ones when the product of the inputs in m (bit 2 P, bit 1 S, bit 0
  // D; m = 0 is the constant) is one of the code's terms.
  std::uint32_t term[8];
  explicit constexpr Rop3(std::uint8_t code) : term{} {
    unsigned t = code;
    for (unsigned bit = 1; bit < 8; bit <<= 1)
      for (unsigned i = 0; i < 8; ++i)
        if (i & bit) t ^= ((t >> (i ^ bit)) & 1u) << i;
    for (unsigned m = 0; m < 8; ++m) term[m] = ((t >> m) & 1u) ? 0xFFFFFFFFu : 0u;
  }
  constexpr std::uint32_t operator()(std::uint32_t p, std::uint32_t s, std::uint32_t d) const {
    return term[0] ^ (term[1] & d) ^ (term[2] & s) ^ (term[3] & s & d) ^ (term[4] & p) ^
           (term[5] & p & d) ^ (term[6] & p & s) ^ (term[7] & p & s & d);
  }
};

// A code with its pattern value fixed: f(s, d) = k0 ^ (ks & s) ^ (kd & d) ^ (ksd & s & d).
struct RopTerms {
  std::uint32_t k0, ks, kd, ksd;
  constexpr RopTerms(const Rop3& r, std::uint32_t p)
      : k0(r.term[0] ^ (r.term[4] & p)),
        ks(r.term[2] ^ (r.term[6] & p)),
        kd(r.term[1] ^ (r.term[5] & p)),
        ksd(r.term[3] ^ (r.term[7] & p)) {}
  constexpr std::uint32_t operator()(std::uint32_t s, std::uint32_t d) const {
    return k0 ^ (ks & s) ^ (kd & d) ^ (ksd & s & d);
  }
  // Without a source (S = 0).
  constexpr std::uint32_t dst(std::uint32_t d) const { return k0 ^ (kd & d); }
};

// Writes [x0, x1) of row y (already clipped) through a pattern and a ternary code
// without source: the general loop, for any pixel format and pattern.
void write_span(Surface& s, int y, int x0, int x1, const Pattern& pat, std::uint8_t rop);

// Fills n 32-bit pixels: a short loop, then doubling copies (memcpy speed).
inline void fill32(std::uint32_t* q, std::size_t n, std::uint32_t v) {
  const std::size_t head = n < 16 ? n : 16;
  for (std::size_t i = 0; i < head; ++i) q[i] = v;
  std::size_t done = head;
  while (done < n) {
    const std::size_t k = done < n - done ? done : n - done;
    std::memcpy(q + done, q, k * 4);
    done += k;
  }
}

// A code with its pattern value fixed, over the first n & ~15 bytes of a row: d[i] =
// k0 ^ (kd & d[i]), or with a source row, f(s[i], d[i]). The terms repeat every four
// bytes (a byte value times 0x01010101 for 8-bit pixels). Sixteen bytes a step, two
// steps a turn, as a compiler makes of a plain byte loop; the caller finishes the last
// n & 15 bytes.
namespace rop_vec {
using V = std::uint32_t __attribute__((vector_size(16)));
inline V load(const std::uint8_t* p) {
  V v;
  std::memcpy(&v, p, 16);
  return v;
}
inline void store(std::uint8_t* p, V v) { std::memcpy(p, &v, 16); }
inline V splat(std::uint32_t k) { return V{k, k, k, k}; }
}  // namespace rop_vec
inline void rop_bytes(std::uint8_t* d, std::size_t n, std::uint32_t k0, std::uint32_t kd) {
  using namespace rop_vec;
  const V k0v = splat(k0), kdv = splat(kd);
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const V a = load(d + i), b = load(d + i + 16);
    store(d + i, k0v ^ (kdv & a));
    store(d + i + 16, k0v ^ (kdv & b));
  }
  if (i + 16 <= n) store(d + i, k0v ^ (kdv & load(d + i)));
}
template <class F>
inline void rop_bytes_of(std::uint8_t* d, const std::uint8_t* s, std::size_t n, F f) {
  using namespace rop_vec;
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const V s0 = load(s + i), s1 = load(s + i + 16), d0 = load(d + i), d1 = load(d + i + 16);
    store(d + i, f(s0, d0));
    store(d + i + 16, f(s1, d1));
  }
  if (i + 16 <= n) store(d + i, f(load(s + i), load(d + i)));
}
// The sprite codes (SRCINVERT, SRCAND, SRCPAINT) get loops of their own.
inline void rop_bytes(std::uint8_t* d, const std::uint8_t* s, std::size_t n, std::uint32_t k0, std::uint32_t ks,
                      std::uint32_t kd, std::uint32_t ksd) {
  using namespace rop_vec;
  if (k0 == 0 && ks == kd && ksd == 0) {
    const V m = splat(ks);
    rop_bytes_of(d, s, n, [m](V sv, V dv) { return m & (sv ^ dv); });
  } else if (k0 == 0 && ks == 0 && kd == 0) {
    const V m = splat(ksd);
    rop_bytes_of(d, s, n, [m](V sv, V dv) { return m & sv & dv; });
  } else if (k0 == 0 && ks == kd && kd == ksd) {
    const V m = splat(ks);
    rop_bytes_of(d, s, n, [m](V sv, V dv) { return m & (sv | dv); });
  } else {
    const V k0v = splat(k0), ksv = splat(ks), kdv = splat(kd), ksdv = splat(ksd);
    rop_bytes_of(d, s, n, [=](V sv, V dv) { return k0v ^ (ksv & sv) ^ (kdv & dv) ^ (ksdv & sv & dv); });
  }
}
// Copies n 32-bit pixels with their top byte cleared (from may equal to).
inline void copy_rgb32(std::uint8_t* to, const std::uint8_t* from, std::size_t n) {
  using namespace rop_vec;
  const V m = splat(0xFFFFFFu);
  const std::size_t bytes = n * 4;
  std::size_t i = 0;
  for (; i + 32 <= bytes; i += 32) {
    const V a = load(from + i), b = load(from + i + 16);
    store(to + i, a & m);
    store(to + i + 16, b & m);
  }
  for (; i < bytes; i += 4) {
    std::uint32_t v;
    std::memcpy(&v, from + i, 4);
    v &= 0xFFFFFFu;
    std::memcpy(to + i, &v, 4);
  }
}
// n pixels of 8 or 32 bits through terms already masked to the pixel's bits: d = t(d),
// or with a source row of the same format, d = t(s, d).
inline void rop_row(std::uint8_t* d, std::size_t n, int bpp, const RopTerms& t) {
  if (bpp == 8) {
    rop_bytes(d, n, t.k0 * 0x01010101u, t.kd * 0x01010101u);
    for (std::size_t i = n & ~std::size_t{15}; i < n; ++i) d[i] = static_cast<std::uint8_t>(t.dst(d[i]));
    return;
  }
  rop_bytes(d, n * 4, t.k0, t.kd);
  auto* q = reinterpret_cast<std::uint32_t*>(d);
  for (std::size_t i = n & ~std::size_t{3}; i < n; ++i) q[i] = t.dst(q[i]);
}
inline void rop_row(std::uint8_t* d, const std::uint8_t* s, std::size_t n, int bpp, const RopTerms& t) {
  if (bpp == 8) {
    constexpr std::uint32_t k = 0x01010101u;
    rop_bytes(d, s, n, t.k0 * k, t.ks * k, t.kd * k, t.ksd * k);
    for (std::size_t i = n & ~std::size_t{15}; i < n; ++i) d[i] = static_cast<std::uint8_t>(t(s[i], d[i]));
    return;
  }
  rop_bytes(d, s, n * 4, t.k0, t.ks, t.kd, t.ksd);
  auto* q = reinterpret_cast<std::uint32_t*>(d);
  const auto* p = reinterpret_cast<const std::uint32_t*>(s);
  for (std::size_t i = n & ~std::size_t{3}; i < n; ++i) q[i] = t(p[i], q[i]);
}

// Paints row spans of one surface through one pattern and ternary code (without
// source), clipped to a region. Everything that stays the same from span to span (the
// loop for the pixel format, the code with its pattern value folded in, whether the
// clip is a single rectangle) is decided once, when it is made. The surface stays
// locked while it is used.
class SpanPainter {
 public:
  SpanPainter(Surface& s, const Region& clip, const Pattern& pat, std::uint8_t rop)
      : s_(s), clip_(clip), pat_(pat), rop_(rop), terms_(Rop3(rop), 0) {
    box_ = clip.bounds();
    single_ = clip.rects().size() <= 1;
    if (pat.none || rop == 0xAA || clip.empty()) {
      mode_ = kNothing;
      return;
    }
    bits_ = s.bits;
    stride_ = s.stride;
    const bool solid = pat.w == 1 && pat.h == 1 && pat.skip.empty();
    if (!(solid || !rop_uses_pattern(rop)) || (s.bpp != 8 && s.bpp != 32)) {
      mode_ = kGeneral;
      return;
    }
    const std::uint32_t mask = s.all_bits();
    terms_ = RopTerms(Rop3(rop), pat.px.empty() ? pat.solid : pat.px[0]);
    terms_.k0 &= mask;
    terms_.kd &= mask;
    value_ = terms_.k0;
    if (terms_.kd == 0)
      mode_ = s.bpp == 8 ? kFill8 : kFill32;
    else
      mode_ = s.bpp == 8 ? kTerms8 : kTerms32;
  }

  bool paints() const { return mode_ != kNothing; }
  // The clip is one rectangle (or empty): box() is all of it.
  bool single() const { return single_; }
  const RECT& box() const { return box_; }

  // Paints the part of [x0, x1) of row y inside the clip.
  void operator()(int y, int x0, int x1) const {
    if (mode_ == kNothing) return;
    if (single_) {
      if (y < box_.top || y >= box_.bottom) return;
      if (x0 < box_.left) x0 = box_.left;
      if (x1 > box_.right) x1 = box_.right;
      if (x0 < x1) row(y, x0, x1);
      return;
    }
    clip_.clip_span(y, x0, x1, [&](LONG a, LONG b) { row(y, a, b); });
  }

  // Paints [x0, x1) of row y, already clipped (x0 < x1).
  void row(int y, int x0, int x1) const {
    std::uint8_t* r = bits_ + static_cast<std::ptrdiff_t>(y) * stride_;
    const std::size_t n = static_cast<std::size_t>(x1 - x0);
    switch (mode_) {
      case kNothing: return;
      case kFill8:
        if (n < 32) {  // the ends of figure rows and the runs of lines: no call
          for (std::size_t i = 0; i < n; ++i) r[x0 + static_cast<std::ptrdiff_t>(i)] = static_cast<std::uint8_t>(value_);
        } else {
          std::memset(r + x0, static_cast<int>(value_), n);
        }
        return;
      case kFill32: fill32(reinterpret_cast<std::uint32_t*>(r) + x0, n, value_); return;
      case kTerms8: rop_row(r + x0, n, 8, terms_); return;
      case kTerms32: rop_row(r + x0 * 4, n, 32, terms_); return;
      case kGeneral: write_span(s_, y, x0, x1, pat_, rop_); return;
    }
  }

  // Calls f(fill) with fill(y, x0, x1) painting a span already inside the clip
  // (x0 < x1), the loop chosen once for the whole call.
  template <class F>
  void with_span(F&& f) const {
    std::uint8_t* const bits = bits_;
    const std::ptrdiff_t stride = stride_;
    switch (mode_) {
      case kNothing: return;
      case kFill8: {
        const auto v = static_cast<std::uint8_t>(value_);
        f([=](int y, int x0, int x1) {
          std::uint8_t* q = bits + static_cast<std::ptrdiff_t>(y) * stride;
          if (x1 - x0 < 32) {
            for (int x = x0; x < x1; ++x) q[x] = v;
          } else {
            std::memset(q + x0, v, static_cast<std::size_t>(x1 - x0));
          }
        });
        return;
      }
      case kFill32: {
        const std::uint32_t v = value_;
        f([=](int y, int x0, int x1) {
          fill32(reinterpret_cast<std::uint32_t*>(bits + static_cast<std::ptrdiff_t>(y) * stride) + x0,
                 static_cast<std::size_t>(x1 - x0), v);
        });
        return;
      }
      default:
        f([this](int y, int x0, int x1) { row(y, x0, x1); });
        return;
    }
  }

  // Calls f(row) with row(y, x0, m, n) painting the pixels x0 + i (0 <= i < n) of row
  // y, already inside the clip, where m[i] is non-zero. Solid fills skip eight empty
  // mask bytes at a time and choose the other pixels without a branch (masks of text
  // are mostly empty, and their ink does not follow a pattern a branch could learn).
  template <class F>
  void with_mask_row(F&& f) const {
    std::uint8_t* const bits = bits_;
    const std::ptrdiff_t stride = stride_;
    switch (mode_) {
      case kNothing: return;
      case kFill8: {
        const auto v = static_cast<std::uint8_t>(value_);
        f([=](int y, int x0, const std::uint8_t* m, int n) {
          masked_row(bits + static_cast<std::ptrdiff_t>(y) * stride + x0, m, n, v);
        });
        return;
      }
      case kFill32: {
        const std::uint32_t v = value_;
        f([=](int y, int x0, const std::uint8_t* m, int n) {
          masked_row(reinterpret_cast<std::uint32_t*>(bits + static_cast<std::ptrdiff_t>(y) * stride) + x0, m, n, v);
        });
        return;
      }
      default:
        with_pixel([&](auto put) {
          f([&](int y, int x0, const std::uint8_t* m, int n) {
            for (int i = 0; i < n; ++i)
              if (m[i]) put(x0 + i, y);
          });
        });
        return;
    }
  }

  // Calls f(put) with put(x, y) painting one pixel already inside the clip, the loop
  // chosen once for the whole call.
  template <class F>
  void with_pixel(F&& f) const {
    std::uint8_t* const bits = bits_;
    const std::ptrdiff_t stride = stride_;
    switch (mode_) {
      case kNothing: return;
      case kFill8: {
        const auto v = static_cast<std::uint8_t>(value_);
        f([=](int x, int y) { bits[static_cast<std::ptrdiff_t>(y) * stride + x] = v; });
        return;
      }
      case kFill32: {
        const std::uint32_t v = value_;
        f([=](int x, int y) {
          reinterpret_cast<std::uint32_t*>(bits + static_cast<std::ptrdiff_t>(y) * stride)[x] = v;
        });
        return;
      }
      case kTerms8: {
        const auto k0 = static_cast<std::uint8_t>(terms_.k0), kd = static_cast<std::uint8_t>(terms_.kd);
        f([=](int x, int y) {
          std::uint8_t& p = bits[static_cast<std::ptrdiff_t>(y) * stride + x];
          p = static_cast<std::uint8_t>(k0 ^ (kd & p));
        });
        return;
      }
      case kTerms32: {
        const std::uint32_t k0 = terms_.k0, kd = terms_.kd;
        f([=](int x, int y) {
          std::uint32_t& p = reinterpret_cast<std::uint32_t*>(bits + static_cast<std::ptrdiff_t>(y) * stride)[x];
          p = k0 ^ (kd & p);
        });
        return;
      }
      case kGeneral:
        f([this](int x, int y) { write_span(s_, y, x, x + 1, pat_, rop_); });
        return;
    }
  }

 private:
  template <class T>
  static void masked_row(T* q, const std::uint8_t* m, int n, T v) {
    int i = 0;
    for (; i + 8 <= n; i += 8) {
      std::uint64_t word;
      std::memcpy(&word, m + i, 8);
      if (word == 0) continue;
      for (int k = i; k < i + 8; ++k) {
        const T keep = static_cast<T>(static_cast<T>(m[k] != 0) - T{1});  // all ones where the mask is empty
        q[k] = static_cast<T>((q[k] & keep) | (v & ~keep));
      }
    }
    for (; i < n; ++i) {
      const T keep = static_cast<T>(static_cast<T>(m[i] != 0) - T{1});
      q[i] = static_cast<T>((q[i] & keep) | (v & ~keep));
    }
  }

  enum Mode : std::uint8_t { kNothing, kFill8, kFill32, kTerms8, kTerms32, kGeneral };
  Surface& s_;
  const Region& clip_;
  const Pattern& pat_;
  std::uint8_t rop_;
  Mode mode_ = kNothing;
  bool single_ = true;
  RECT box_{0, 0, 0, 0};
  std::uint8_t* bits_ = nullptr;
  std::ptrdiff_t stride_ = 0;
  std::uint32_t value_ = 0;
  RopTerms terms_;
};

// Fills a surface rectangle (right/bottom excluded), clipped to the DC.
void fill_rect_dev(Dc& dc, RECT r, const Pattern& pat, std::uint8_t rop);

HGDIOBJ default_bitmap();

// Maps raw pixels of one surface to raw pixels of another.
struct Converter {
  enum Mode { kIdentity, kLut, kGeneric, kToMono } mode = kIdentity;
  std::vector<std::uint32_t> lut;
  const Surface* src = nullptr;
  const Surface* dst = nullptr;
  std::uint32_t mono_bk = 0;  // kToMono: the source value that becomes 1
  std::uint32_t operator()(std::uint32_t v) const {
    switch (mode) {
      case kIdentity: return v;
      case kLut: return v < lut.size() ? lut[v] : 0;
      case kToMono: return v == mono_bk ? 1u : 0u;
      case kGeneric: {
        if (cache.empty()) return dst->from_rgb(src->to_rgb(v));
        // Nearest-colour searches are costly: remember recent answers.
        auto& e = cache[(v ^ (v >> 11) ^ (v >> 22)) & (cache.size() - 1)];
        if (e.first != v || !e.valid) e = {v, dst->from_rgb(src->to_rgb(v)), true};
        return e.second;
      }
    }
    return v;
  }
  struct Cached {
    std::uint32_t first = 0, second = 0;
    bool valid = false;
  };
  mutable std::vector<Cached> cache;  // kGeneric into an indexed surface (power-of-two size)
};
// src_dc/dst_dc give the colours of monochrome conversions (may be null).
Converter make_converter(const Surface& src, const Surface& dst, Dc* src_dc, Dc* dst_dc);

// Locks two surfaces in a fixed order (once when they are the same).
struct LockTwo {
  Surface* a;
  Surface* b;
  LockTwo(Surface* x, Surface* y) : a(x < y ? x : y), b(x < y ? y : x) {
    a->lock.lock();
    if (b != a) b->lock.lock();
  }
  ~LockTwo() {
    if (b != a) b->lock.unlock();
    a->lock.unlock();
  }
};

// Stretches (or copies) a source rectangle onto a destination rectangle of `dst`'s
// surface through the DC's clip and a ternary code. Rectangles are normalised
// (surface coordinates); the mirror flags flip the picture. Source pixels outside the
// source surface leave their destination pixels alone. Locks both surfaces.
void stretch_blit(Dc& dst, RECT drect, bool mirror_x, bool mirror_y, Surface& src, RECT srect,
                  const Converter& conv, std::uint8_t rop, int stretch_mode);
// Blits run on their row loops wherever the formats allow (the default); false sends
// every blit through the per-pixel loop, which the tests compare the row loops with.
void set_blit_rows(bool on);

}  // namespace plat::gdi
