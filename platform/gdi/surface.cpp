// Surfaces (pixel storage and colour conversion), the system palette and the screen.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "gdi/gdi_core.h"
#include "gdi/nearest_cells.h"
#include "kernel/state.h"

namespace plat::gdi {

constinit std::atomic<std::uint32_t> view_epoch{0};
constinit std::atomic<bool> screen_dirty{true};
constinit ScreenTiles screen_tiles;
constinit std::atomic<bool> screen_palette_changed{false};

// ---- Surfaces ------------------------------------------------------------------------------
bool Surface::allocate(int nw, int nh, int nbpp) {
  if (nw <= 0 || nh <= 0 || nw > 65536 || nh > 65536) return false;
  std::ptrdiff_t st = dib_stride(nw, nbpp);
  std::size_t bytes = static_cast<std::size_t>(st) * static_cast<std::size_t>(nh);
  if (bytes > (std::size_t{1} << 31)) return false;
  try {
    store.assign(bytes, 0);
  } catch (...) {
    return false;
  }
  w = nw;
  h = nh;
  bpp = nbpp;
  stride = st;
  bits = store.data();
  geometry_changed();
  return true;
}

std::uint32_t Surface::get(int x, int y) const {
  const std::uint8_t* r = row(y);
  switch (bpp) {
    case 32: { std::uint32_t v; std::memcpy(&v, r + x * 4, 4); return v & (kind == PixKind::Rgb32 ? 0xFFFFFFu : 0xFFFFFFFFu); }
    case 8: return r[x];
    case 24: return r[x * 3] | (r[x * 3 + 1] << 8) | (r[x * 3 + 2] << 16);
    case 16: return r[x * 2] | (r[x * 2 + 1] << 8);
    case 4: return (x & 1) ? (r[x >> 1] & 0x0F) : (r[x >> 1] >> 4);
    case 1: return (r[x >> 3] >> (7 - (x & 7))) & 1;
  }
  return 0;
}

void Surface::put(int x, int y, std::uint32_t v) {
  std::uint8_t* r = row(y);
  switch (bpp) {
    case 32: std::memcpy(r + x * 4, &v, 4); break;
    case 8: r[x] = static_cast<std::uint8_t>(v); break;
    case 24:
      r[x * 3] = static_cast<std::uint8_t>(v);
      r[x * 3 + 1] = static_cast<std::uint8_t>(v >> 8);
      r[x * 3 + 2] = static_cast<std::uint8_t>(v >> 16);
      break;
    case 16:
      r[x * 2] = static_cast<std::uint8_t>(v);
      r[x * 2 + 1] = static_cast<std::uint8_t>(v >> 8);
      break;
    case 4: {
      std::uint8_t& b = r[x >> 1];
      b = (x & 1) ? static_cast<std::uint8_t>((b & 0xF0) | (v & 0x0F))
                  : static_cast<std::uint8_t>((b & 0x0F) | ((v & 0x0F) << 4));
      break;
    }
    case 1: {
      std::uint8_t& b = r[x >> 3];
      std::uint8_t m = static_cast<std::uint8_t>(0x80 >> (x & 7));
      b = (v & 1) ? (b | m) : (b & ~m);
      break;
    }
  }
}

namespace {
int mask_shift(std::uint32_t m) {
  if (!m) return 0;
  int s = 0;
  while (!(m & 1)) { m >>= 1; ++s; }
  return s;
}
int mask_bits(std::uint32_t m) {
  m >>= mask_shift(m);
  int n = 0;
  while (m & 1) { m >>= 1; ++n; }
  return n;
}
std::uint32_t compress(std::uint32_t c8, std::uint32_t m) {
  if (!m) return 0;
  int bits = mask_bits(m);
  std::uint32_t v = bits >= 8 ? (c8 << (bits - 8)) : (c8 >> (8 - bits));
  return (v << mask_shift(m)) & m;
}
int dist2(int r, int g, int b, int r2, int g2, int b2) {
  return (r - r2) * (r - r2) + (g - g2) * (g - g2) + (b - b2) * (b - b2);
}
}  // namespace

COLORREF Surface::to_rgb(std::uint32_t v) const {
  switch (kind) {
    case PixKind::Rgb32:
    case PixKind::Rgb24:
      return ((v >> 16) & 0xFF) | (v & 0xFF00) | ((v & 0xFF) << 16);
    case PixKind::Sys8: {
      const PALETTEENTRY& e = syspal().e[v & 0xFF];
      return RGB(e.peRed, e.peGreen, e.peBlue);
    }
    case PixKind::Indexed: {
      if (v >= colors.size()) return 0;
      const RGBQUAD& q = colors[v];
      return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
    case PixKind::Mask16:
    case PixKind::Mask32:
      return MaskChannels(masks).to_colorref(v);
  }
  return 0;
}

std::uint32_t Surface::from_rgb(COLORREF c) const {
  int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
  switch (kind) {
    case PixKind::Rgb32:
    case PixKind::Rgb24:
      return (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) | static_cast<std::uint32_t>(b);
    case PixKind::Sys8:
      return nearest_system(c & 0xFFFFFF);
    case PixKind::Indexed: {
      int best = 0, bestd = 1 << 30;
      for (std::size_t i = 0; i < colors.size(); ++i) {
        int d = dist2(r, g, b, colors[i].rgbRed, colors[i].rgbGreen, colors[i].rgbBlue);
        if (d < bestd) { bestd = d; best = static_cast<int>(i); if (!d) break; }
      }
      return static_cast<std::uint32_t>(best);
    }
    case PixKind::Mask16:
    case PixKind::Mask32:
      return compress(r, masks[0]) | compress(g, masks[1]) | compress(b, masks[2]);
  }
  return 0;
}

// ---- The system palette --------------------------------------------------------------------
constinit SysPalette system_palette;

void reset_system_palette() {
  SysPalette& p = syspal();
  std::lock_guard g(p.lock);
  p.set_default();
  p.use = SYSPAL_STATIC;
  p.foreground = nullptr;
  p.changed();
}

namespace {

// Nearest system colours through the cells of NearestCells, with the entry numbers as
// ids (the lowest index wins a tie). A cell searched kSpreadAfter times keeps the
// answers of all its 512 colours instead (building them costs about as much as that
// many searches, so a palette that changes often pays little for cells used a few
// times).
//
// A look-up in a cell with answers is one load of the cell's word and one of a byte,
// with no branch on the kind of cell: a one-answer cell points at that answer in an
// identity table of 256 bytes and ignores the colour's low bits. Each thread keeps
// its own table.
class InverseTable {
 public:
  InverseTable() {
    answers_.resize(256);
    for (int i = 0; i < 256; ++i) answers_[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    std::fill(std::begin(cells_), std::end(cells_), kUnknown);
  }

  // The thread's table publishes its answers in t_nearest_system.
  ~InverseTable() { t_nearest_system = {}; }

  std::uint8_t nearest(const SysPalette& p, COLORREF rgb) {
    if (serial_ != p.serial) [[unlikely]] return rebuild_and_find(p, rgb);
    std::uint8_t i;
    if (t_nearest_system.find(rgb, i)) [[likely]] return i;
    return search_cell(NearestCells::cell_of(rgb), rgb);
  }

 private:
  // A cell word (see NearestSystemAnswers): the offset of its answers in answers_, one
  // (an entry number, pointing into the identity table) or, with kSpread, 512 in the
  // order of local(); kSearched with the number of its candidate list; kUnknown.
  static constexpr std::uint32_t kSpread = NearestSystemAnswers::kSpread, kSearched = NearestSystemAnswers::kNoAnswer,
                                 kUnknown = 0xFFFFFFFFu;
  static constexpr std::uint32_t kSpreadAfter = 32;

  [[gnu::noinline, gnu::cold]] std::uint8_t rebuild_and_find(const SysPalette& p, COLORREF rgb) {
    rebuild(p);
    return nearest(p, rgb);
  }

  [[gnu::noinline]] std::uint8_t search_cell(std::uint32_t cell, COLORREF rgb) {
    if (cells_[cell] == kUnknown) {
      const NearestCells::Fill f = table_.fill(cell);
      if (f.one) return static_cast<std::uint8_t>(cells_[cell] = f.value);
      cells_[cell] = kSearched | f.value;
      searches_.resize(table_.lists());
    }
    const std::uint32_t list = cells_[cell] & ~kSearched;
    if (++searches_[list] >= kSpreadAfter) {
      std::uint16_t answers[512];
      table_.spread(cell, list, answers);
      const auto at = answers_.size();
      answers_.insert(answers_.end(), std::begin(answers), std::end(answers));
      cells_[cell] = kSpread | static_cast<std::uint32_t>(at);
      t_nearest_system.answers = answers_.data();
      return answers_[at + NearestCells::local(rgb)];
    }
    return static_cast<std::uint8_t>(table_.search_fixed(list, GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)));
  }

  void rebuild(const SysPalette& p) {
    serial_ = p.serial;
    std::fill(std::begin(cells_), std::end(cells_), kUnknown);
    answers_.resize(256);
    searches_.clear();
    std::uint32_t rgb[256];
    for (int i = 0; i < 256; ++i) rgb[i] = RGB(p.e[i].peRed, p.e[i].peGreen, p.e[i].peBlue);
    table_.assign(rgb, 256, true);
    t_nearest_system = {serial_, cells_, answers_.data()};
  }

  std::uint64_t serial_ = 0;
  std::uint32_t cells_[NearestCells::kCells];
  std::vector<std::uint8_t> answers_;  // the identity table, then 512 a spread cell
  std::vector<std::uint32_t> searches_;  // by candidate list
  NearestCells table_;
};

}  // namespace

constinit thread_local NearestSystemAnswers t_nearest_system;
constinit thread_local RecentColours* t_recent = nullptr;

namespace {
// Initial-exec: this library is loaded with the program, and the default model would
// call into the dynamic linker on every look-up.
[[gnu::tls_model("initial-exec")]] thread_local InverseTable* t_inverse = nullptr;

[[gnu::tls_model("initial-exec")]] thread_local bool t_inverse_gone = false;

// Owns the thread's table; at the thread's end (for the main thread: before static
// objects end, which may still draw) the table goes and later look-ups search plainly.
struct InverseOwner {
  std::unique_ptr<InverseTable> table;
  ~InverseOwner() {
    t_inverse = nullptr;
    t_inverse_gone = true;
  }
};

[[gnu::noinline, gnu::cold]] std::uint8_t make_inverse_table(const SysPalette& p, COLORREF rgb) {
  if (t_inverse_gone) return static_cast<std::uint8_t>(nearest_entry(p.e, rgb));
  [[gnu::tls_model("initial-exec")]] thread_local InverseOwner owner;
  owner.table = std::make_unique<InverseTable>();
  t_inverse = owner.table.get();
  return t_inverse->nearest(p, rgb);
}
}  // namespace

namespace {
// The tables of threads that ended, for later threads (pixel views may point at them
// until they are refreshed, so they stay).
struct RecentPool {
  std::mutex m;
  std::vector<RecentColours*> free;
};
RecentPool& recent_pool() {
  static RecentPool* p = new RecentPool;
  return *p;
}
[[gnu::tls_model("initial-exec")]] thread_local bool t_recent_gone = false;
// Gives the thread's table to the pool at the thread's end, once the views that may
// point at it are stale.
struct RecentOwner {
  ~RecentOwner() {
    RecentColours* t = t_recent;
    t_recent = nullptr;
    t_recent_gone = true;
    if (!t) return;
    pixel_views_stale();
    RecentPool& p = recent_pool();
    std::lock_guard g(p.m);
    p.free.push_back(t);
  }
};
void forget_recent_colours(RecentColours& t) {
  std::fill(std::begin(t.e), std::end(t.e), RecentColours::Entry{RecentColours::kNone, 0});
  t.at = 0;
}
RecentColours* new_recent_colours() {
  auto* t = new RecentColours;
  forget_recent_colours(*t);
  return t;
}
// What threads whose table went read: no colours (and they keep none).
const RecentColours::Entry* no_recent_colours() {
  static const RecentColours* t = new_recent_colours();
  return t->e;
}
}  // namespace

const RecentColours::Entry* thread_recent_colours() {
  RecentColours*& t = t_recent;
  if (!t) [[unlikely]] {
    if (t_recent_gone) return no_recent_colours();
    [[gnu::tls_model("initial-exec")]] thread_local RecentOwner owner;
    RecentPool& p = recent_pool();
    {
      std::lock_guard g(p.m);
      if (!p.free.empty()) {
        t = p.free.back();
        p.free.pop_back();
      }
    }
    if (!t) t = new_recent_colours();
  }
  const std::uint64_t serial = syspal().serial;
  if (t->serial != serial) {
    t->serial = serial;
    if (++t->at > RecentColours::kWindow) forget_recent_colours(*t);
  }
  return t->e + t->at;
}

std::uint8_t nearest_system_search(const SysPalette& p, COLORREF rgb) {
  InverseTable* t = t_inverse;
  if (!t) [[unlikely]] return make_inverse_table(p, rgb);
  return t->nearest(p, rgb);
}

// ---- The screen ------------------------------------------------------------------------------
namespace {
struct Screen {
  std::shared_ptr<Surface> surf = std::make_shared<Surface>();
  int reported_bpp = 32;
  std::atomic<std::uint64_t> generation{1};
  std::mutex m;
  std::atomic<bool> configured{false};
  std::vector<std::vector<std::uint8_t>> retired;  // screen storage of smaller modes
};

Screen& scr_raw() {
  static Screen* s = new Screen;
  return *s;
}

void parse_screen(int& w, int& h, int& bpp) {
  w = 800; h = 600; bpp = 32;
  const char* env = std::getenv("SAVERS_SCREEN");
  if (!env || !*env) return;
  int a = 0, b = 0, c = 32;
  char x1 = 0, x2 = 0;
  int n = std::sscanf(env, "%d%c%d%c%d", &a, &x1, &b, &x2, &c);
  if (n < 3 || (x1 != 'x' && x1 != 'X')) return;
  if (n >= 4 && x2 != 'x' && x2 != 'X') return;
  if (n < 5) c = 32;
  if (a < 1 || b < 1 || a > 16384 || b > 16384) return;
  if (c != 8 && c != 15 && c != 16 && c != 24 && c != 32) return;
  w = a; h = b; bpp = c == 15 ? 16 : c;
}

bool configure(Screen& s, int w, int h, int bpp) {
  Surface& f = *s.surf;
  std::lock_guard g(f.lock);
  int storage = bpp == 8 ? 8 : 32;
  const std::ptrdiff_t stride = dib_stride(w, storage);
  const std::size_t bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(h);
  // Threads drawing single pixels may still hold the old geometry, so storage is never
  // freed: a mode that fits reuses it, a larger one retires it for the process's life.
  if (bytes > f.store.size()) {
    Surface tmp;
    if (!tmp.allocate(w, h, storage)) return false;
    if (!f.store.empty()) s.retired.push_back(std::move(f.store));
    f.store = std::move(tmp.store);
  } else {
    std::memset(f.store.data(), 0, bytes);
  }
  f.w = w; f.h = h; f.bpp = storage; f.stride = stride; f.bits = f.store.data();
  f.geometry_changed();
  f.kind = storage == 8 ? PixKind::Sys8 : PixKind::Rgb32;
  f.is_screen = true;
  s.reported_bpp = bpp;
  paint_desktop(f);
  // Tiles of at most a 64 x 64 grid over the new size, all of them changed.
  auto shift_for = [](int n, int tiles) {
    int sh = 0;
    while (((n - 1) >> sh) >= tiles) ++sh;
    return sh;
  };
  // Square tiles: a single pixel's mark takes one shift for both coordinates.
  const int shift = std::max(shift_for(w, ScreenTiles::kCols), shift_for(h, ScreenTiles::kGrid));
  screen_tiles.shift_x.store(shift, std::memory_order_relaxed);
  screen_tiles.shift_y.store(shift, std::memory_order_relaxed);
  for (auto& row : screen_tiles.rows) row.store(~std::uint64_t{0}, std::memory_order_release);
  screen_dirty.store(true, std::memory_order_relaxed);
  return true;
}

Screen& scr() {
  Screen& s = scr_raw();
  if (!s.configured.load(std::memory_order_acquire)) {
    std::lock_guard g(s.m);
    if (!s.configured.load(std::memory_order_relaxed)) {
      static bool hooked = [] {
        plat::on_reset([] {
          Screen& sc = scr_raw();
          std::lock_guard g2(sc.m);
          reset_system_palette();
          int w, h, bpp;
          parse_screen(w, h, bpp);
          configure(sc, w, h, bpp);
        });
        return true;
      }();
      (void)hooked;
      int w, h, bpp;
      parse_screen(w, h, bpp);
      if (!configure(s, w, h, bpp)) configure(s, 800, 600, 32);
      s.configured.store(true, std::memory_order_release);
    }
  }
  return s;
}
}  // namespace

namespace {
std::atomic<void (*)()> g_screen_change_hook{nullptr};
}  // namespace

void set_screen_change_hook(void (*hook)()) { g_screen_change_hook.store(hook); }

void screen_change_notify() {
  if (auto hook = g_screen_change_hook.load(std::memory_order_relaxed)) hook();
}

const std::shared_ptr<Surface>& screen_surface() { return scr().surf; }
int screen_reported_bpp() { return scr().reported_bpp; }
bool screen_is_palette() { return scr().surf->kind == PixKind::Sys8; }

ScreenInfo screen_info() {
  Screen& s = scr();
  std::lock_guard g(s.surf->lock);
  ScreenInfo i;
  i.width = s.surf->w;
  i.height = s.surf->h;
  i.storage_bpp = s.surf->bpp;
  i.reported_bpp = s.reported_bpp;
  return i;
}

bool set_screen_mode(int width, int height, int bpp) {
  if (width < 1 || height < 1 || width > 16384 || height > 16384) return false;
  if (bpp == 15) bpp = 16;
  if (bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
  Screen& s = scr();
  std::lock_guard g(s.m);
  return configure(s, width, height, bpp);
}

std::uint64_t screen_generation() {
  Screen& s = scr();
  // The rows' flags first: a row flagged from here on was marked after this call.
  for (auto& row : screen_tiles.rows)
    if (row.load(std::memory_order_relaxed) & ScreenTiles::kFlagged)
      row.fetch_and(~ScreenTiles::kFlagged, std::memory_order_acq_rel);
  if (screen_dirty.exchange(false, std::memory_order_acq_rel)) s.generation.fetch_add(1);
  return s.generation.load();
}

void screen_area_changed(const RECT& r) { screen_touched(r); }

void take_screen_damage(ScreenDamage& out) {
  ScreenInfo si = screen_info();
  // The flag first: the entries a change wrote before setting it are read after this.
  out.palette = screen_palette_changed.exchange(false, std::memory_order_acquire);
  out.tile_w = 1 << screen_tiles.shift_x.load(std::memory_order_relaxed);
  out.tile_h = 1 << screen_tiles.shift_y.load(std::memory_order_relaxed);
  out.cols = std::min(ScreenTiles::kCols, (si.width + out.tile_w - 1) / out.tile_w);
  out.rows = std::min(ScreenTiles::kGrid, (si.height + out.tile_h - 1) / out.tile_h);
  // At most 63 columns: the row flag (bit 63) never reaches the back end.
  const std::uint64_t in_screen = (std::uint64_t{1} << out.cols) - 1;
  for (int r = 0; r < ScreenTiles::kGrid; ++r) {
    std::uint64_t bits = screen_tiles.rows[r].load(std::memory_order_relaxed);
    if (bits) bits = screen_tiles.rows[r].exchange(0, std::memory_order_acquire);
    out.drawn[r] = r < out.rows ? bits & in_screen : 0;
    out.bits[r] = r < out.rows ? (out.palette ? in_screen : out.drawn[r]) : 0;
  }
}

void indices_to_rgb(std::uint32_t* out, const std::uint8_t* in, std::size_t n, const std::uint32_t* table) {
  // Eight indices a load: the loop is bound by the table's loads and the stores.
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t v;
    std::memcpy(&v, in + i, 8);
    out[i] = table[v & 0xFF];
    out[i + 1] = table[(v >> 8) & 0xFF];
    out[i + 2] = table[(v >> 16) & 0xFF];
    out[i + 3] = table[(v >> 24) & 0xFF];
    out[i + 4] = table[(v >> 32) & 0xFF];
    out[i + 5] = table[(v >> 40) & 0xFF];
    out[i + 6] = table[(v >> 48) & 0xFF];
    out[i + 7] = table[v >> 56];
  }
  for (; i < n; ++i) out[i] = table[in[i]];
}

namespace {
// The system palette as 0x00RRGGBB pixels.
void system_rgb_table(std::uint32_t* table) {
  const SysPalette& p = syspal();
  for (int i = 0; i < 256; ++i)
    table[i] = (static_cast<std::uint32_t>(p.e[i].peRed) << 16) | (p.e[i].peGreen << 8) | p.e[i].peBlue;
}
}  // namespace

bool screen_rgb_rects(std::uint32_t* out, int out_w, int out_h, const RECT* rects, std::size_t n) {
  return screen_rgb_rects(reinterpret_cast<std::uint8_t*>(out), static_cast<std::ptrdiff_t>(out_w) * 4, 0, 0, out_w,
                          out_h, rects, n);
}

bool screen_rgb_rects(std::uint8_t* out, std::ptrdiff_t pitch, int dx, int dy, int screen_w, int screen_h,
                      const RECT* rects, std::size_t n) {
  Screen& s = scr();
  Surface& f = *s.surf;
  std::lock_guard g(f.lock);
  if (f.w != screen_w || f.h != screen_h) return false;
  std::uint32_t table[256];
  if (f.kind == PixKind::Sys8) system_rgb_table(table);
  for (std::size_t k = 0; k < n; ++k) {
    const int l = std::max<int>(rects[k].left, 0), r = std::min<int>(rects[k].right, f.w);
    const int t = std::max<int>(rects[k].top, 0), b = std::min<int>(rects[k].bottom, f.h);
    if (l >= r || t >= b) continue;
    const std::size_t len = static_cast<std::size_t>(r - l);
    for (int y = t; y < b; ++y) {
      auto* o = reinterpret_cast<std::uint32_t*>(out + static_cast<std::ptrdiff_t>(y + dy) * pitch +
                                                 static_cast<std::ptrdiff_t>(l + dx) * 4);
      const std::uint8_t* row = f.row(y);
      if (f.kind == PixKind::Sys8)
        indices_to_rgb(o, row + l, len, table);
      else
        std::memcpy(o, row + static_cast<std::size_t>(l) * 4, len * 4);
    }
  }
  return true;
}

std::uint32_t screen_rgb_at(int x, int y) {
  Screen& s = scr();
  Surface& f = *s.surf;
  std::lock_guard g(f.lock);
  if (x < 0 || y < 0 || x >= f.w || y >= f.h) return 0xFFFFFFFFu;
  const std::uint8_t* row = f.row(y);
  if (f.kind == PixKind::Sys8) {
    const PALETTEENTRY& e = syspal().e[row[x]];
    return (static_cast<std::uint32_t>(e.peRed) << 16) | (e.peGreen << 8) | e.peBlue;
  }
  std::uint32_t v;
  std::memcpy(&v, row + static_cast<std::size_t>(x) * 4, 4);
  return v;
}

void screen_rgb(std::vector<std::uint32_t>& out) {
  Screen& s = scr();
  Surface& f = *s.surf;
  std::lock_guard g(f.lock);
  out.resize(static_cast<std::size_t>(f.w) * static_cast<std::size_t>(f.h));
  std::uint32_t* o = out.data();
  std::uint32_t table[256];
  if (f.kind == PixKind::Sys8) system_rgb_table(table);
  for (int y = 0; y < f.h; ++y, o += f.w) {
    if (f.kind == PixKind::Sys8)
      indices_to_rgb(o, f.row(y), static_cast<std::size_t>(f.w), table);
    else
      std::memcpy(o, f.row(y), static_cast<std::size_t>(f.w) * 4);
  }
}

}  // namespace plat::gdi
