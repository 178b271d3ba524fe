// Device contexts: creation, state, origins, clipping, capabilities, SelectObject.
#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>
#include <string>

#include "gdi/gdi_core.h"

namespace plat::gdi {
namespace {

// Keeps the state of each device context (DC): selected objects, colours, origins and clip, and
// answers capability and visibility queries about it. Most entry points turn the handle into a Dc
// with find_dc and then read or change its DcState. Clips combine in layers: surface bounds, the
// visible area, then the DC's own clip give eff in surface coordinates, and changes to any of
// these must invalidate it before it is used again. refresh_pixel_view condenses eff and the
// origins into a view for quick pixel access, which pixel_views_stale can cancel from outside.
// Changes to dc_refs and selected_in that follow selecting, saving, restoring and deleting run
// under the one mutex returned here.
std::mutex& select_mutex() {
  static std::mutex m;
  return m;
}

// Adds d to the count of DC states that hold the object. Null handles and stock objects are
// skipped, so stock objects carry no count.
void ref(HGDIOBJ h, int d) {
  if (!h) return;
  if (GdiObject* o = find_object(h, 0)) {
    if (!o->stock) o->dc_refs += d;
  }
}

// Must cover the same handles whenever a state is copied or dropped, so that each +1 meets its -1.
// The clip is held by value and needs no count.
void ref_state(const DcState& st, int d) {
  ref(st.pen, d);
  ref(st.brush, d);
  ref(st.font, d);
  ref(st.palette, d);
  ref(st.bitmap, d);
}

// Takes no references and leaves the bitmap to the caller. Callers run ref_state once the state is
// complete.
DcState default_state() {
  DcState st;
  st.pen = static_cast<HPEN>(GetStockObject(BLACK_PEN));
  st.brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  st.font = stock_font(SYSTEM_FONT);
  st.palette = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
  return st;
}

HDC new_dc(std::unique_ptr<Dc> dc) {
  return static_cast<HDC>(add_object(std::move(dc)));
}

}  // namespace

// Rebuilds eff only when it was invalidated, the surface's geometry counter moved, or another
// surface was put in place.
void Dc::update_clip() {
  if (eff_valid && eff_geometry == surf->geometry && eff_surface == surf.get()) return;
  Region r(0, 0, surf->w, surf->h);
  if (has_visible) r &= visible;
  if (st.has_clip) {
    // Works on a copy, because st.clip stays in device units relative to the DC's origin while eff
    // is in surface coordinates. With origin (100, 50), a clip of 0,0..10,10 becomes
    // 100,50..110,60.
    Region c = st.clip;
    c.offset(origin.x, origin.y);
    r &= c;
  }
  eff = std::move(r);
  eff_geometry = surf->geometry;
  eff_surface = surf.get();
  eff_valid = true;
}

namespace {
// Every live DC, for pixel_views_stale(). Its lock is taken last (under surface and
// palette locks), never the other way round.
struct LiveDcs {
  // Guards dcs, and also keeps a Dc from finishing its destructor while pixel_views_stale is
  // writing to it.
  std::mutex m;
  // Plain pointers without ownership: the constructor adds each Dc and the destructor takes it
  // out.
  std::vector<Dc*> dcs;
};
LiveDcs& live_dcs() {
  static LiveDcs* l = new LiveDcs;  // never destroyed: DCs may end during exit
  return *l;
}
}  // namespace

Dc::Dc() {
  LiveDcs& l = live_dcs();
  std::lock_guard g(l.m);
  l.dcs.push_back(this);
}

// Order in the list has no meaning, so the last entry fills the gap and nothing needs shifting.
Dc::~Dc() {
  LiveDcs& l = live_dcs();
  std::lock_guard g(l.m);
  auto it = std::find(l.dcs.begin(), l.dcs.end(), this);
  if (it != l.dcs.end()) {
    *it = l.dcs.back();
    l.dcs.pop_back();
  }
}

// The epoch must move before the widths are cleared. The other way round, a refresh could store
// its width after the clear, pass its final epoch check before the bump, and leave an outdated
// view in use.
void pixel_views_stale() {
  view_epoch.fetch_add(1, std::memory_order_seq_cst);
  LiveDcs& l = live_dcs();
  std::lock_guard g(l.m);
  for (Dc* dc : l.dcs) dc->pv().width.store(0, std::memory_order_seq_cst);
}

// Fills the view from the current clip, origins and surface. Only a quick view gets a non-zero
// width; a width of 0 makes the box empty, so no point falls inside it.
void Dc::refresh_pixel_view() {
  // Read first: a change after this point leaves the view stale, never wrongly current.
  const std::uint32_t epoch = view_epoch.load(std::memory_order_seq_cst);
  PixelView& pv = this->pv();
  update_clip();
  const Surface& s = *surf;
  pv.surface = &s;
  pv.epoch = epoch;
  pv.kind = static_cast<std::uint8_t>((s.kind == PixKind::Rgb32 ? PixelView::kRgb32 : 0) |
                                      (s.is_screen ? PixelView::kScreen : 0));
  // Fast needs the pixel kind and the storage depth to agree: 32 bits with Rgb32, or 8 bits with
  // Sys8.
  pv.fast = (s.bpp == 32 && s.kind == PixKind::Rgb32) || (s.bpp == 8 && s.kind == PixKind::Sys8);
  // An empty region passes too; its box then gets zero width and height below.
  pv.single = eff.rects().size() <= 1;
  pv.recent = s.kind == PixKind::Sys8 ? thread_recent_colours() : nullptr;
  // Offset from logical to surface coordinates, in long long so the sum cannot overflow int. With
  // origin 100, viewport 5 and window 20 it is 85, so a clip starting at surface x 100 has lx 15.
  pv.ox = static_cast<long long>(origin.x) + st.view_org.x - st.win_org.x;
  pv.oy = static_cast<long long>(origin.y) + st.view_org.y - st.win_org.y;
  const RECT b = eff.bounds();
  pv.lx = b.left - pv.ox;
  pv.ly = b.top - pv.oy;
  pv.bw = b.right > b.left ? static_cast<unsigned long long>(b.right - b.left) : 0;
  pv.bh = b.bottom > b.top ? static_cast<unsigned long long>(b.bottom - b.top) : 0;
  auto fits = [](long long v) { return v >= INT_MIN && v <= INT_MAX; };
  // Both edges of the box must fit in int, since the fields below keep only 32 bits of them.
  pv.quick = pv.fast && pv.single && fits(pv.lx) && fits(pv.ly) && fits(pv.lx + static_cast<long long>(pv.bw)) &&
             fits(pv.ly + static_cast<long long>(pv.bh));
  // Modulo 2^32: a quick view's points and boxes fit in int.
  pv.left = pv.quick ? static_cast<std::uint32_t>(pv.lx) : 0;
  pv.top = pv.quick ? static_cast<std::uint32_t>(pv.ly) : 0;
  pv.height = pv.quick ? static_cast<std::uint32_t>(pv.bh) : 0;
  // On the surface x + ox fits in int, so these sums are the surface position.
  pv.tile_x = static_cast<std::uint32_t>(pv.ox);
  pv.tile_y = static_cast<std::uint32_t>(pv.oy);
  pv.tile_shift = static_cast<std::uint8_t>(screen_tiles.shift_x.load(std::memory_order_relaxed));
  pv.stride = s.stride;
  pv.bits = reinterpret_cast<std::uintptr_t>(s.bits);
  // The box last: a view made stale while it was made (pixel_views_stale bumps the
  // epoch, then empties the box) stays stale.
  pv.width.store(pv.quick ? static_cast<std::uint32_t>(pv.bw) : 0, std::memory_order_seq_cst);
  // If the epoch moved while the fields were being filled, they may describe the old state, so the
  // box just stored is emptied again.
  if (view_epoch.load(std::memory_order_seq_cst) != epoch) pv.width.store(0, std::memory_order_relaxed);
}

// Finds the entry with the smallest squared RGB distance. Ties keep the lowest index and an exact
// match ends the search. An empty span also gives 0, so a caller must check the size before
// indexing.
std::size_t nearest_entry(std::span<const PALETTEENTRY> es, COLORREF c) {
  auto dist2 = [](COLORREF a, const PALETTEENTRY& e) {
    int r = GetRValue(a) - e.peRed, g = GetGValue(a) - e.peGreen, b = GetBValue(a) - e.peBlue;
    return r * r + g * g + b * b;
  };
  std::size_t best = 0;
  // Above any possible distance, which is at most 3 * 255 * 255 = 195075, so the first entry is
  // always taken.
  int bestd = 1 << 30;
  for (std::size_t i = 0; i < es.size(); ++i) {
    int d = dist2(c, es[i]);
    if (d < bestd) { bestd = d; best = i; if (!d) break; }
  }
  return best;
}

}  // namespace plat::gdi

using namespace plat::gdi;

namespace plat::gdi {

// Makes a DC for one area of the screen. origin is where its device (0, 0) lies on the surface,
// and visible is in surface coordinates, as update_clip does not shift it. The region is copied,
// and the caller's handle is not deleted here.
HDC create_screen_dc(POINT origin, HRGN visible) {
  auto dc = std::make_unique<Dc>();
  dc->type = OBJ_DC;
  dc->surf = screen_surface();
  dc->screen_area = true;
  dc->origin = origin;
  dc->has_visible = true;
  if (Region* r = region_from_handle(visible)) dc->visible = *r;
  dc->st = default_state();
  ref_state(dc->st, +1);
  return new_dc(std::move(dc));
}

// Moves an existing DC to another area while its selected objects, colours and own clip stay. An
// unknown handle, or a DC with no surface, is ignored.
void set_screen_dc_area(HDC h, POINT origin, HRGN visible) {
  Dc* dc = find_dc(h);
  if (!dc || !dc->surf) return;
  // Copied before the lock is taken, so only a move is left to do while drawing threads wait.
  Region v;
  if (Region* r = region_from_handle(visible)) v = *r;
  // Drawing threads read the area under the surface lock.
  std::lock_guard g(dc->surf->lock);
  dc->origin = origin;
  dc->has_visible = true;
  dc->visible = std::move(v);
  dc->area_changed();
}

// Copies what text drawing needs from the DC. On failure out is left untouched; a DC without a
// font reports the system font.
bool get_text_state(HDC h, TextState& out) {
  Dc* dc = find_dc(h);
  if (!dc) return false;
  out.text_color = dc->st.text_color;
  out.bk_color = dc->st.bk_color;
  out.bk_mode = dc->st.bk_mode;
  out.text_align = dc->st.text_align;
  out.font = dc->st.font ? dc->st.font : stock_font(SYSTEM_FONT);
  out.cur_pos = dc->st.cur;
  return true;
}

bool set_current_position(HDC h, POINT logical) {
  Dc* dc = find_dc(h);
  if (!dc) return false;
  dc->st.cur = logical;
  return true;
}

}  // namespace plat::gdi

// Succeeds if either name means the display, in any letter case, so "display" works as driver or
// as device. No origin or visible region is set, unlike in create_screen_dc.
HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR, const void*) {
  auto is_display = [](LPCSTR s) {
    if (!s) return false;
    std::string v(s);
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char above 127 can be.
    for (auto& ch : v) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return v == "DISPLAY" || v == "\\\\.\\DISPLAY1";
  };
  if (!is_display(driver) && !is_display(device)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto dc = std::make_unique<Dc>();
  dc->type = OBJ_DC;
  dc->surf = screen_surface();
  dc->st = default_state();
  ref_state(dc->st, +1);
  return new_dc(std::move(dc));
}

HDC CreateICA(LPCSTR driver, LPCSTR device, LPCSTR output, const void* mode) {
  HDC h = CreateDCA(driver, device, output, mode);
  if (Dc* dc = find_dc(h)) dc->info_only = true;
  return h;
}

// A null handle is accepted. A given handle is only checked: none of its state is copied, and the
// new DC starts from the defaults.
HDC CreateCompatibleDC(HDC h) {
  if (h && !find_dc(h)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  auto dc = std::make_unique<Dc>();
  dc->type = OBJ_MEMDC;
  dc->memory = true;
  dc->st = default_state();
  // A memory DC draws on its selected bitmap, so st.bitmap and surf must change together, here as
  // in SelectObject and RestoreDC.
  dc->st.bitmap = static_cast<HBITMAP>(default_bitmap());
  dc->surf = find<BitmapObj>(dc->st.bitmap, OBJ_BITMAP)->surf;
  // Comes after the bitmap is set, so that it is counted too and DeleteDC's -1 balances.
  ref_state(dc->st, +1);
  return new_dc(std::move(dc));
}

// Gives back the references of the current state and of each saved level, then frees the bitmaps
// for selection elsewhere. The lock is released before the DC is removed.
BOOL DeleteDC(HDC h) {
  Dc* dc = find_dc(h);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  {
    std::lock_guard g(select_mutex());
    ref_state(dc->st, -1);
    for (auto& s : dc->saved) ref_state(s, -1);
    if (auto* bm = find<BitmapObj>(dc->st.bitmap, OBJ_BITMAP)) {
      if (bm->selected_in == h) bm->selected_in = nullptr;
    }
    // A bitmap may be held by a saved level only, so these are checked besides the current one.
    for (auto& s : dc->saved)
      if (auto* bm = find<BitmapObj>(s.bitmap, OBJ_BITMAP))
        if (bm->selected_in == h) bm->selected_in = nullptr;
  }
  return remove_object(h) ? TRUE : FALSE;
}

// Returns the new depth, counted from 1, which RestoreDC accepts as a level. 0 means failure.
int SaveDC(HDC h) {
  Dc* dc = find_dc(h);
  if (!dc) return 0;
  std::lock_guard g(select_mutex());
  dc->saved.push_back(dc->st);
  // The live state and its copy now both hold the same objects, so each is counted once more.
  ref_state(dc->st, +1);
  return static_cast<int>(dc->saved.size());
}

// Positive values name a level and negative ones count back from the newest: with three saved, -1
// is level 3 and -3 is level 1. 0 and levels out of range fail before anything changes.
BOOL RestoreDC(HDC h, int which) {
  Dc* dc = find_dc(h);
  if (!dc) return FALSE;
  int n = static_cast<int>(dc->saved.size());
  int target = which < 0 ? n + which + 1 : which;  // -1: the most recent
  if (target < 1 || target > n) return FALSE;
  std::lock_guard g(select_mutex());
  HBITMAP old_bm = dc->st.bitmap;
  ref_state(dc->st, -1);
  dc->st = dc->saved[static_cast<std::size_t>(target - 1)];
  dc->pal_handle = nullptr;
  // The chosen level becomes the live state and brings its references along, so only the levels
  // above it are released. With three saved and target 2, level 2 goes live, level 3 is released
  // and level 1 stays.
  for (int i = target - 1; i < n; ++i) {
    if (i != target - 1) ref_state(dc->saved[static_cast<std::size_t>(i)], -1);
  }
  dc->saved.resize(static_cast<std::size_t>(target - 1));
  if (dc->memory && dc->st.bitmap != old_bm) {
    if (auto* bm = find<BitmapObj>(dc->st.bitmap, OBJ_BITMAP)) {
      dc->surf = bm->surf;
      bm->selected_in = h;
    }
    if (auto* ob = find<BitmapObj>(old_bm, OBJ_BITMAP)) {
      // The counts were already updated above, so a positive count here means some state still
      // holds the old bitmap, and its mark must stay.
      if (ob->selected_in == h && ob->dc_refs <= 0) ob->selected_in = nullptr;
    }
  }
  dc->invalidate_clip();
  return TRUE;
}

int GetDeviceCaps(HDC h, int index) {
  Dc* dc = find_dc(h);
  if (!dc) return 0;
  ScreenInfo si = screen_info();
  // Palette abilities follow the storage depth, while BITSPIXEL gives the reported depth; the two
  // are separate fields.
  bool pal = si.storage_bpp == 8;
  switch (index) {
    case DRIVERVERSION: return 0x400;
    case TECHNOLOGY: return DT_RASDISPLAY;
    // Millimetres at 96 pixels per inch, 25.4 mm each: 1920 pixels give 1920 * 254 / 960 = 508.
    // Multiplying first keeps the integer division from losing precision.
    case HORZSIZE: return si.width * 254 / 960;
    case VERTSIZE: return si.height * 254 / 960;
    case HORZRES: case DESKTOPHORZRES: return si.width;
    case VERTRES: case DESKTOPVERTRES: return si.height;
    case BITSPIXEL: return si.reported_bpp;
    case PLANES: return 1;
    case NUMBRUSHES: case NUMPENS: return -1;
    case NUMMARKERS: case NUMFONTS: return 0;
    case NUMCOLORS: return pal ? 20 : -1;
    case PDEVICESIZE: return 0;
    case CURVECAPS: return 0xFF;
    case LINECAPS: return 0xFE;
    case POLYGONALCAPS: return 0xFF;
    case TEXTCAPS: return 0x7807;
    case CLIPCAPS: return 1;
    case RASTERCAPS: {
      int caps = RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV |
                 RC_BIGFONT | RC_STRETCHBLT | RC_FLOODFILL | RC_STRETCHDIB;
      if (pal) caps |= RC_PALETTE;
      return caps;
    }
    case ASPECTX: case ASPECTY: return 36;
    // The diagonal of the two 36s: the root of 2592 is about 50.9, rounded to 51.
    case ASPECTXY: return 51;
    case LOGPIXELSX: case LOGPIXELSY: return 96;
    case SIZEPALETTE: return pal ? 256 : 0;
    case NUMRESERVED: return pal ? 20 : 0;
    case COLORRES: return pal ? 18 : 24;
    case VREFRESH: return 60;
    case BLTALIGNMENT: return 0;
  }
  return 0;
}

// Puts obj in the slot for its type and returns the handle it replaced. Regions differ: they are
// copied as the clip, and the result is the region complexity in the form of a handle. Null means
// failure.
HGDIOBJ SelectObject(HDC h, HGDIOBJ obj) {
  Dc* dc = find_dc(h);
  GdiObject* o = find_object(obj, 0);
  if (!dc || !o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  std::lock_guard g(select_mutex());
  HGDIOBJ old = nullptr;
  switch (o->type) {
    case OBJ_PEN:
      old = dc->st.pen;
      dc->st.pen = static_cast<HPEN>(obj);
      break;
    case OBJ_BRUSH:
      old = dc->st.brush;
      dc->st.brush = static_cast<HBRUSH>(obj);
      break;
    case OBJ_FONT:
      old = dc->st.font;
      dc->st.font = static_cast<HFONT>(obj);
      break;
    case OBJ_BITMAP: {
      if (!dc->memory) return nullptr;
      auto* bm = static_cast<BitmapObj*>(o);
      // A bitmap belongs to one DC at a time. Stock bitmaps are exempt and can be shared.
      if (bm->selected_in && bm->selected_in != h && !bm->stock) return nullptr;
      old = dc->st.bitmap;
      // Reselecting the current bitmap changes nothing, so its mark, the surface and the cached
      // clip stay as they are.
      if (old == obj) return old;
      if (auto* ob = find<BitmapObj>(old, OBJ_BITMAP)) {
        if (ob->selected_in == h) ob->selected_in = nullptr;
      }
      dc->st.bitmap = static_cast<HBITMAP>(obj);
      if (!bm->stock) bm->selected_in = h;
      dc->surf = bm->surf;
      // The new surface may differ in size, and its bounds are the first layer of eff.
      dc->invalidate_clip();
      break;
    }
    case OBJ_REGION: {
      Region* r = region_from_handle(static_cast<HRGN>(obj));
      if (!r) return nullptr;
      dc->st.has_clip = true;
      dc->st.clip = *r;
      dc->invalidate_clip();
      dc->sync_clip();
      return reinterpret_cast<HGDIOBJ>(static_cast<LONG_PTR>(dc->eff.complexity()));
    }
    default:
      return nullptr;
  }
  // Reselecting the same object leaves its count alone. Region selection has already returned, as
  // the copied clip holds no handle.
  if (old != obj) {
    ref(obj, +1);
    ref(old, -1);
  }
  return old;
}

// Returned handles are still selected and gain no reference. Types not listed, regions among them,
// give null.
HGDIOBJ GetCurrentObject(HDC h, UINT type) {
  Dc* dc = find_dc(h);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_PEN: return dc->st.pen;
    case OBJ_BRUSH: return dc->st.brush;
    case OBJ_FONT: return dc->st.font;
    case OBJ_BITMAP: return dc->st.bitmap;
    case OBJ_PAL: return dc->st.palette;
  }
  return nullptr;
}

namespace {
// Shared body of the attribute getters and setters: runs f on the DC, or sets the last error and
// returns fail. T comes from the type of fail, so f's result must convert to it.
template <class T, class F>
T dc_swap(HDC h, T fail, F&& f) {
  Dc* dc = find_dc(h);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return fail;
  }
  return f(*dc);
}
}  // namespace

// Modes out of range are refused before the DC is looked up. 0 is no valid mode, so it can mark
// failure.
int SetROP2(HDC h, int mode) {
  if (mode < R2_BLACK || mode > R2_WHITE) return 0;
  return dc_swap(h, 0, [&](Dc& dc) { int o = dc.st.rop2; dc.st.rop2 = mode; return o; });
}
int GetROP2(HDC h) { return dc_swap(h, 0, [](Dc& dc) { return dc.st.rop2; }); }
// Also matters for blits with monochrome bitmaps: going to colour, 1 bits take the destination
// DC's background colour; going to monochrome, pixels equal to the source DC's background colour
// become white.
COLORREF SetBkColor(HDC h, COLORREF c) {
  return dc_swap(h, CLR_INVALID, [&](Dc& dc) { COLORREF o = dc.st.bk_color; dc.st.bk_color = c; return o; });
}
COLORREF GetBkColor(HDC h) { return dc_swap(h, CLR_INVALID, [](Dc& dc) { return dc.st.bk_color; }); }
int SetBkMode(HDC h, int mode) {
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  return dc_swap(h, 0, [&](Dc& dc) { int o = dc.st.bk_mode; dc.st.bk_mode = mode; return o; });
}
int GetBkMode(HDC h) { return dc_swap(h, 0, [](Dc& dc) { return dc.st.bk_mode; }); }
COLORREF SetTextColor(HDC h, COLORREF c) {
  return dc_swap(h, CLR_INVALID, [&](Dc& dc) { COLORREF o = dc.st.text_color; dc.st.text_color = c; return o; });
}
COLORREF GetTextColor(HDC h) { return dc_swap(h, CLR_INVALID, [](Dc& dc) { return dc.st.text_color; }); }
// The flags are stored without a check, so callers get back exactly what they set.
UINT SetTextAlign(HDC h, UINT a) {
  return dc_swap(h, GDI_ERROR, [&](Dc& dc) { UINT o = dc.st.text_align; dc.st.text_align = a; return o; });
}
UINT GetTextAlign(HDC h) { return dc_swap(h, GDI_ERROR, [](Dc& dc) { return dc.st.text_align; }); }
int SetStretchBltMode(HDC h, int mode) {
  if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
  return dc_swap(h, 0, [&](Dc& dc) { int o = dc.st.stretch_mode; dc.st.stretch_mode = mode; return o; });
}
int GetStretchBltMode(HDC h) { return dc_swap(h, 0, [](Dc& dc) { return dc.st.stretch_mode; }); }
int SetPolyFillMode(HDC h, int mode) {
  if (mode != ALTERNATE && mode != WINDING) return 0;
  return dc_swap(h, 0, [&](Dc& dc) { int o = dc.st.poly_fill; dc.st.poly_fill = mode; return o; });
}
int GetPolyFillMode(HDC h) { return dc_swap(h, 0, [](Dc& dc) { return dc.st.poly_fill; }); }
int SetMapMode(HDC h, int mode) {
  return dc_swap(h, 0, [&](Dc&) { return mode == MM_TEXT ? MM_TEXT : MM_TEXT; });
}
// The mapping functions here only shift by the origins and never scale, so one logical unit is one
// pixel.
int GetMapMode(HDC h) { return dc_swap(h, 0, [](Dc&) { return MM_TEXT; }); }

namespace {
// Common body of the origin and position setters; field picks the member, and offset adds to it
// instead of replacing it.
BOOL set_point(HDC h, POINT Dc::*, POINT DcState::* field, int x, int y, LPPOINT old, bool offset) {
  Dc* dc = find_dc(h);
  if (!dc) return FALSE;
  POINT& p = dc->st.*field;
  // Must come before the change, since p refers to the live field.
  if (old) *old = p;
  if (offset) { p.x += x; p.y += y; } else { p.x = x; p.y = y; }
  // Only these two origins enter the pixel view's offsets. The clip is kept in device units, so
  // moving them does not alter it.
  if (field == &DcState::win_org || field == &DcState::view_org) dc->invalidate_view();
  return TRUE;
}
BOOL get_point(HDC h, POINT DcState::* field, LPPOINT out) {
  Dc* dc = find_dc(h);
  if (!dc || !out) return FALSE;
  *out = dc->st.*field;
  return TRUE;
}
}  // namespace

BOOL SetBrushOrgEx(HDC h, int x, int y, LPPOINT old) { return set_point(h, nullptr, &DcState::brush_org, x, y, old, false); }
BOOL GetBrushOrgEx(HDC h, LPPOINT out) { return get_point(h, &DcState::brush_org, out); }
BOOL MoveToEx(HDC h, int x, int y, LPPOINT old) { return set_point(h, nullptr, &DcState::cur, x, y, old, false); }
BOOL GetCurrentPositionEx(HDC h, LPPOINT out) { return get_point(h, &DcState::cur, out); }
BOOL SetWindowOrgEx(HDC h, int x, int y, LPPOINT old) { return set_point(h, nullptr, &DcState::win_org, x, y, old, false); }
BOOL GetWindowOrgEx(HDC h, LPPOINT out) { return get_point(h, &DcState::win_org, out); }
BOOL SetViewportOrgEx(HDC h, int x, int y, LPPOINT old) { return set_point(h, nullptr, &DcState::view_org, x, y, old, false); }
BOOL GetViewportOrgEx(HDC h, LPPOINT out) { return get_point(h, &DcState::view_org, out); }
BOOL OffsetViewportOrgEx(HDC h, int dx, int dy, LPPOINT old) { return set_point(h, nullptr, &DcState::view_org, dx, dy, old, true); }
BOOL OffsetWindowOrgEx(HDC h, int dx, int dy, LPPOINT old) { return set_point(h, nullptr, &DcState::win_org, dx, dy, old, true); }

// Subtracts the window origin and adds the viewport origin: with window 10 and viewport 5, x 20
// becomes 15. The DC's own origin is left out, so results are relative to the DC, not the surface.
// A count of 0 succeeds even with null points.
BOOL LPtoDP(HDC h, LPPOINT pts, int n) {
  Dc* dc = find_dc(h);
  if (!dc || (!pts && n > 0)) return FALSE;
  for (int i = 0; i < n; ++i) {
    pts[i].x = pts[i].x - dc->st.win_org.x + dc->st.view_org.x;
    pts[i].y = pts[i].y - dc->st.win_org.y + dc->st.view_org.y;
  }
  return TRUE;
}
// The exact reverse of LPtoDP: with window 10 and viewport 5, x 15 goes back to 20.
BOOL DPtoLP(HDC h, LPPOINT pts, int n) {
  Dc* dc = find_dc(h);
  if (!dc || (!pts && n > 0)) return FALSE;
  for (int i = 0; i < n; ++i) {
    pts[i].x = pts[i].x + dc->st.win_org.x - dc->st.view_org.x;
    pts[i].y = pts[i].y + dc->st.win_org.y - dc->st.view_org.y;
  }
  return TRUE;
}

// ---- Clipping ----------------------------------------------------------------------------------
namespace {
// Clip setters return through here, so the result describes eff after all layers, not just the
// DC's own clip.
int clip_result(Dc& dc) {
  if (!dc.surf) return NULLREGION;
  dc.sync_clip();
  return dc.eff.complexity();
}
// The device-unit rectangle of a logical one.
RECT to_device(const Dc& dc, int l, int t, int r, int b) {
  // The DC's origin is left out on purpose: st.clip is stored without it and update_clip adds it
  // later.
  int ox = dc.st.view_org.x - dc.st.win_org.x, oy = dc.st.view_org.y - dc.st.win_org.y;
  // Corners may come in either order: 10 and 4 give the span 4..10.
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  return RECT{l + ox, t + oy, r + ox, b + oy};
}
// The DC's own clip, or everything when it has none.
Region current_clip(const Dc& dc) {
  if (dc.st.has_clip) return dc.st.clip;
  // Stops at half the int range, which leaves room to offset the edges before they overflow.
  return Region(-(1 << 30), -(1 << 30), 1 << 30, 1 << 30);
}
}  // namespace

// Regions are taken in device units and copied; the window and viewport origins do not apply to
// them. A null region is valid only with RGN_COPY and removes the clip.
int ExtSelectClipRgn(HDC h, HRGN rgn, int mode) {
  Dc* dc = find_dc(h);
  if (!dc) return ERROR;
  if (!rgn) {
    if (mode != RGN_COPY) return ERROR;
    dc->st.has_clip = false;
    dc->st.clip.clear();
    dc->invalidate_clip();
    return clip_result(*dc);
  }
  Region* r = region_from_handle(rgn);
  if (!r) return ERROR;
  if (mode == RGN_COPY) {
    dc->st.clip = *r;
  } else {
    // Checked before any state changes, so a bad mode leaves the old clip in force.
    if (mode < RGN_AND || mode > RGN_DIFF) return ERROR;
    // Without a clip the left operand is everything, so RGN_AND gives just the region and RGN_DIFF
    // all but the region.
    dc->st.clip = Region::combine(current_clip(*dc), *r, mode);
  }
  dc->st.has_clip = true;
  dc->invalidate_clip();
  return clip_result(*dc);
}

int SelectClipRgn(HDC h, HRGN rgn) { return ExtSelectClipRgn(h, rgn, RGN_COPY); }

// Takes logical coordinates. A DC without a clip gets the rectangle itself as its clip.
int IntersectClipRect(HDC h, int l, int t, int r, int b) {
  Dc* dc = find_dc(h);
  if (!dc) return ERROR;
  Region c = current_clip(*dc);
  c.intersect_rect(to_device(*dc, l, t, r, b));
  dc->st.clip = std::move(c);
  dc->st.has_clip = true;
  dc->invalidate_clip();
  return clip_result(*dc);
}

int ExcludeClipRect(HDC h, int l, int t, int r, int b) {
  Dc* dc = find_dc(h);
  if (!dc) return ERROR;
  Region c = current_clip(*dc);
  // The surface bounds are written in device units, so the origin is subtracted here and
  // update_clip adds it back. With origin (100, 50) on a 640 x 480 surface they are
  // -100,-50..540,430.
  if (!dc->st.has_clip && dc->surf) {
    // Without a clip region the whole surface is the starting point.
    c = Region(-dc->origin.x, -dc->origin.y, dc->surf->w - dc->origin.x, dc->surf->h - dc->origin.y);
  }
  c.subtract_rect(to_device(*dc, l, t, r, b));
  dc->st.clip = std::move(c);
  dc->st.has_clip = true;
  dc->invalidate_clip();
  return clip_result(*dc);
}

// The offsets are applied as device units. Without a clip nothing moves, but the current
// complexity is still returned.
int OffsetClipRgn(HDC h, int dx, int dy) {
  Dc* dc = find_dc(h);
  if (!dc) return ERROR;
  if (dc->st.has_clip) {
    dc->st.clip.offset(dx, dy);
    dc->invalidate_clip();
  }
  return clip_result(*dc);
}

// Gives the bounds of eff in logical coordinates, so the visible area and surface edges count too.
// An empty region yields a zero rectangle and NULLREGION.
int GetClipBox(HDC h, LPRECT out) {
  Dc* dc = find_dc(h);
  if (!dc || !out) return ERROR;
  if (!dc->surf) {
    *out = RECT{0, 0, 0, 0};
    return NULLREGION;
  }
  dc->sync_clip();
  RECT b = dc->eff.bounds();
  if (dc->eff.empty()) {
    *out = RECT{0, 0, 0, 0};
    return NULLREGION;
  }
  // Surface to logical coordinates.
  int ox = dc->origin.x + dc->st.view_org.x - dc->st.win_org.x;
  int oy = dc->origin.y + dc->st.view_org.y - dc->st.win_org.y;
  *out = RECT{b.left - ox, b.top - oy, b.right - ox, b.bottom - oy};
  return dc->eff.complexity();
}

// Hands out only the DC's own clip, in device units, without the visible area or surface bounds. 1
// means copied, 0 means there is no clip and rgn is untouched, -1 means a bad handle.
int GetClipRgn(HDC h, HRGN rgn) {
  Dc* dc = find_dc(h);
  Region* r = region_from_handle(rgn);
  if (!dc || !r) return -1;
  if (!dc->st.has_clip) return 0;
  *r = dc->st.clip;
  return 1;
}

// Tests against eff, so a point outside the visible area or surface is not visible even when the
// DC has no clip.
BOOL PtVisible(HDC h, int x, int y) {
  Dc* dc = drawable_dc(h);
  if (!dc) return FALSE;
  dc->sync_clip();
  return dc->eff.contains(dc->dx(x), dc->dy(y)) ? TRUE : FALSE;
}

// TRUE as soon as part of the rectangle overlaps eff; it need not lie fully inside.
BOOL RectVisible(HDC h, const RECT* r) {
  Dc* dc = drawable_dc(h);
  if (!dc || !r) return FALSE;
  dc->sync_clip();
  RECT d = to_device(*dc, r->left, r->top, r->right, r->bottom);
  // to_device stops at device units, while eff is in surface coordinates, so the origin is added
  // here.
  d.left += dc->origin.x; d.right += dc->origin.x;
  d.top += dc->origin.y; d.bottom += dc->origin.y;
  return dc->eff.intersects(d) ? TRUE : FALSE;
}
