// Window DCs, update regions, BeginPaint/EndPaint, frames in the Windows 95 look,
// the desktop under all windows, saved screen bits (CS_SAVEBITS) and the caret.
#include <algorithm>
#include <cstring>

#include "gdi/gdi_core.h"
#include "gdi/gdi_internal.h"
#include "gdi/region.h"
#include "kernel/state.h"
#include "user/frame.h"
#include "user/wm.h"
#include "win_font.h"
#include "win_gdi.h"

namespace plat::user {
namespace {

// Keeps a table of the device contexts handed out for windows, and works out for each one the part
// of the screen it may draw on. Invalid areas gather in a window's update region, in client
// coordinates; set_paint_count tells the window's queue about them, and BeginPaint takes the
// region over as the clip of a fresh DC. Frames are drawn through short-lived DCs outside the
// table, and the caret is inverted onto the screen around painting. The tree lock guards the table
// and the update state, and functions here leave their own locked block before calling a window
// procedure, which may call back in.
struct DcEntry {
  HDC dc = nullptr;
  HWND hwnd = nullptr;
  bool window_dc = false;   // the whole window, frame included
  bool paint = false;       // BeginPaint: clipped to the update region
  bool own = false;         // the window's own DC (CS_OWNDC): kept on ReleaseDC
  bool screen = false;      // GetDC(NULL)
  // Kept relative to the client area, so it stays right when the window moves; area_of shifts it
  // to the screen each time.
  Region paint_clip;        // client coordinates
};

struct Dcs {
  std::vector<DcEntry> list;
};

// Made on first use and never freed. The reset hook empties the list but keeps the object, so a
// reference from D() stays good.
Dcs& D() {
  static Dcs* d = [] {
    auto* x = new Dcs;
    plat::on_reset([x] { x->list.clear(); });
    return x;
  }();
  return *d;
}

HRGN to_hrgn(const Region& r) { return gdi::make_region_handle(r); }

// Returns the drawable area in screen coordinates and sets origin to the screen point that is the
// DC's (0, 0). Both are worked out afresh from the window tree on each call, so the result holds
// only until a window moves, shows or hides.
Region area_of(const DcEntry& e, POINT* origin) {
  Window* w = find(e.hwnd);
  if (e.screen || !w || w->is_desktop) {
    auto si = gdi::screen_info();
    *origin = {0, 0};
    return Region(0, 0, si.width, si.height);
  }
  if (e.window_dc) {
    *origin = window_origin(w);
    return visible_region(w, false, (w->style & WS_CLIPCHILDREN) != 0);
  }
  *origin = client_origin(w);
  Region vis;
  // With CS_PARENTDC the clip is that of the parent's client area while the origin stays the
  // child's own, so the child may draw past its edges. A top-level window is left out, or it could
  // draw all over the desktop.
  if ((w->cls->style & CS_PARENTDC) && w->parent && !w->parent->is_desktop) {
    vis = visible_region(w->parent, true, false);
  } else {
    vis = visible_region(w, true, (w->style & WS_CLIPCHILDREN) != 0);
  }
  if (e.paint) {
    // An update area of 10,10 to 20,20 in a client area at 100,50 becomes 110,60 to 120,70 before
    // the intersection. The shift is done on a copy because the entry must keep client
    // coordinates.
    Region pc = e.paint_clip;
    pc.offset(origin->x, origin->y);
    vis &= pc;
  }
  return vis;
}

void apply(const DcEntry& e) {
  POINT o;
  Region r = area_of(e, &o);
  HRGN h = to_hrgn(r);
  gdi::set_screen_dc_area(e.dc, o, h);
  if (h) DeleteObject(h);
}

// Takes the entry by value, since it fills in the handle before storing it. A DC that could not be
// made is not listed, and the caller gets null. Callers hold the tree lock.
HDC new_dc(DcEntry e) {
  POINT o;
  Region r = area_of(e, &o);
  HRGN h = to_hrgn(r);
  e.dc = gdi::create_screen_dc(o, h);
  if (h) DeleteObject(h);
  if (e.dc) D().list.push_back(e);
  return e.dc;
}

// ---- Caret ----------------------------------------------------------------------------------
struct Caret {
  HWND hwnd = nullptr;
  int w = 0, h = 0;
  POINT pos{0, 0};
  int hide = 1;             // shown while 0
  bool drawn = false;
  UINT blink = 530;
} g_caret;

// Inverting the same pixels twice brings them back, so one call both draws and erases, and drawn
// records which state the screen is in. Position and size must therefore not change while drawn is
// true, or the second inversion hits other pixels.
void caret_toggle() {
  if (!g_caret.hwnd) return;
  HDC dc = GetDC(g_caret.hwnd);
  if (!dc) return;
  PatBlt(dc, g_caret.pos.x, g_caret.pos.y, g_caret.w, g_caret.h, DSTINVERT);
  ReleaseDC(g_caret.hwnd, dc);
  g_caret.drawn = !g_caret.drawn;
}

void caret_erase() {
  if (g_caret.drawn) caret_toggle();
}

// The test of drawn matters: a second inversion would make a visible caret vanish.
void caret_draw() {
  if (g_caret.hwnd && g_caret.hide == 0 && !g_caret.drawn) caret_toggle();
}

std::shared_ptr<gdi::Surface> g_desktop_cache;
std::uint64_t g_desktop_generation = 0;  // of the picture the cache was made from

}  // namespace

// The clip of a DC is fixed when it is set and does not follow the window tree, so every listed DC
// gets its area again here.
void refresh_dcs() {
  TreeLock g(tree_mutex());
  for (const DcEntry& e : D().list) apply(e);
}

void forget_dcs(Window* w) {
  TreeLock g(tree_mutex());
  auto& l = D().list;
  for (auto it = l.begin(); it != l.end();) {
    if (it->hwnd == w->h) {
      // A DC still held by a worker draws nowhere from now on.
      Region none;
      HRGN h = to_hrgn(none);
      gdi::set_screen_dc_area(it->dc, {0, 0}, h);
      if (h) DeleteObject(h);
      // A window's own DC is deleted here because ReleaseDC leaves it alone.
      if (it->own) DeleteDC(it->dc);
      it = l.erase(it);
    } else {
      ++it;
    }
  }
  // The caret is dropped without inverting its pixels back, which would need a DC of the very
  // window being forgotten.
  if (g_caret.hwnd == w->h) {
    g_caret.hwnd = nullptr;
    g_caret.drawn = false;
  }
}

// Brings the queue's count of windows waiting for paint in line with this window. counted_paint
// remembers whether the window is already in the count: two invalidations in a row add 1 once, and
// the validation after them takes 1 off. It has to run after each change to update or
// internal_paint, or the queue's count goes wrong.
void set_paint_count(Window* w) {
  bool needs = !w->dead && (w->internal_paint || !w->update.empty());
  if (needs == w->counted_paint || !w->queue) return;
  Queue* q = w->queue;
  {
    std::lock_guard ql(q->m);
    w->counted_paint = needs;
    q->paint_windows += needs ? 1 : -1;
    q->update_pending();
  }
  // Reached only on the change from nothing to paint to something, and after the queue's lock has
  // been let go.
  if (needs) wake(q);
}

// An empty area leaves the erase flag alone as well. The flag is only ever set here, so a later
// invalidation without erase does not cancel an earlier one that asked for it.
void add_update(Window* w, const Region& client_area, bool erase) {
  if (client_area.empty()) return;
  w->update |= client_area;
  if (erase) w->erase = true;
  set_paint_count(w);
}

namespace {
// Has the frame drawn again when the window next paints, which comes after its
// parent has painted (a window without a frame needs nothing).
bool frame_after_parent(Window* w) {
  RECT wr = screen_window_rect(w), cr = screen_client_rect(w);
  // A RECT is four LONGs without padding, so comparing the bytes compares the values.
  if (std::memcmp(&wr, &cr, sizeof wr) == 0) return false;
  w->frame_dirty = true;
  // With an empty update region nothing would bring a WM_PAINT; internal_paint makes the window
  // count as waiting all the same.
  if (w->update.empty()) w->internal_paint = true;
  set_paint_count(w);
  return true;
}

// Draws the frame now and again when the window paints (a parent painting first may
// cover it).
void mark_frame(Window* w) {
  if (frame_after_parent(w)) draw_frame(w);
}

// Takes the area in screen coordinates and walks down the visible children; a hidden window ends
// the walk for everything inside it. The client part goes into the update region, while the frame
// is tested against the whole window rectangle, so an area touching only the border still has the
// frame redrawn.
void invalidate_tree(Window* w, const Region& area) {
  for (Window* c : w->children) {
    if (c->dead || !(c->style & WS_VISIBLE)) continue;
    Region vis = visible_region(c, true, (c->style & WS_CLIPCHILDREN) != 0);
    vis &= area;
    if (!vis.empty()) {
      POINT o = client_origin(c);
      vis.offset(-o.x, -o.y);
      add_update(c, vis, true);
    }
    RECT wr = screen_window_rect(c);
    if (area.intersects(wr)) mark_frame(c);
    invalidate_tree(c, area);
  }
}
}  // namespace

// Without a window, the area is invalidated in all windows and the bare desktop in it is painted
// at once. With one, only that window and its children are touched, and the desktop is left as it
// is.
void invalidate_screen(const Region& area, Window* only) {
  if (area.empty()) return;
  if (only) {
    // The window and what lies inside it (a window that appeared or moved).
    TreeLock g(tree_mutex());
    if (only->dead || !(only->style & WS_VISIBLE)) return;
    Region vis = visible_region(only, true, (only->style & WS_CLIPCHILDREN) != 0);
    vis &= area;
    if (!vis.empty()) {
      POINT o = client_origin(only);
      vis.offset(-o.x, -o.y);
      add_update(only, vis, true);
    }
    mark_frame(only);
    invalidate_tree(only, area);
    return;
  }
  TreeLock g(tree_mutex());
  Window* d = desktop();
  invalidate_tree(d, area);
  // What remains after taking away each visible top-level window belongs to the desktop, which is
  // copied straight to the screen instead of waiting for a WM_PAINT.
  Region bare = area;
  for (Window* c : d->children)
    if ((c->style & WS_VISIBLE) && !c->dead) bare.subtract_rect(screen_window_rect(c));
  if (!bare.empty()) repaint_desktop(bare);
}

void repaint_desktop(const Region& area) {
  auto& scr = gdi::screen_surface();
  if (!scr) return;
  gdi::Surface& s = *scr;
  const std::uint64_t generation = gdi::desktop_generation();
  // The desktop picture is made once and copied from then on. A change of screen size, colour
  // depth or generation makes it anew; the new surface replaces the old only when it is fully
  // painted, and a failed allocation leaves the old cache in place.
  if (!g_desktop_cache || g_desktop_cache->w != s.w || g_desktop_cache->h != s.h ||
      g_desktop_cache->bpp != s.bpp || g_desktop_generation != generation) {
    auto c = std::make_shared<gdi::Surface>();
    if (!c->allocate(s.w, s.h, s.bpp)) return;
    c->kind = s.kind;
    gdi::paint_desktop(*c);
    g_desktop_cache = c;
    g_desktop_generation = generation;
  }
  gdi::Surface& c = *g_desktop_cache;
  const int bytes = s.bpp / 8;
  {
    std::lock_guard<gdi::SpinLock> lk(s.lock);
    // Clipping to the surface keeps the row pointers in range for an area that reaches off the
    // screen. At 32 bits a pixel, a rectangle from x 10 to 20 copies 40 bytes starting at byte 40
    // of each row.
    area.clip_rect(RECT{0, 0, s.w, s.h}, [&](const RECT& r) {
      for (LONG y = r.top; y < r.bottom; ++y)
        std::memcpy(s.row(y) + r.left * bytes, c.row(y) + r.left * bytes,
                    static_cast<size_t>((r.right - r.left) * bytes));
    });
  }
  // Reported after the surface lock has been released by the block above.
  gdi::screen_area_changed(area.bounds());
}

// ---- Frames -----------------------------------------------------------------------------------

void draw_frame(Window* w) {
  if (!w || w->dead || w->is_desktop || !really_visible(w)) return;
  // The window rectangle moved to 0,0, the same base that w->client uses. When the two are equal
  // there is no frame and nothing to draw.
  RECT wr{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
  const RECT& cl = w->client;
  if (cl.left == 0 && cl.top == 0 && cl.right == wr.right && cl.bottom == wr.bottom) return;
  // This entry only serves to ask area_of for the region; it never enters the table, so the DC
  // made below is deleted here and not through ReleaseDC.
  DcEntry e;
  e.hwnd = w->h;
  e.window_dc = true;
  POINT o;
  Region vis = area_of(e, &o);
  // Leave the client area alone.
  RECT sc = screen_client_rect(w);
  vis.subtract_rect(sc);
  if (vis.empty()) return;
  HRGN h = to_hrgn(vis);
  HDC dc = gdi::create_screen_dc(o, h);
  if (h) DeleteObject(h);
  if (!dc) return;
  frame::paint(dc, SIZE{wr.right, wr.bottom}, w->style, w->ex_style, w->active_caption,
               w->text, w->icons[ICON_SMALL] ? w->icons[ICON_SMALL] : w->icons[ICON_BIG]);
  DeleteDC(dc);
}

// ---- Saved bits ---------------------------------------------------------------------------------

void save_bits(Window* w) {
  // Copies what the screen shows in the window's rectangle, so it has to run before the window
  // itself is drawn there. The rectangle is cut to the screen first: a window from x -20 to 180 is
  // saved as 0 to 180, and saved_rect holds the cut one.
  auto si = gdi::screen_info();
  RECT r = screen_window_rect(w);
  r.left = std::max<LONG>(r.left, 0);
  r.top = std::max<LONG>(r.top, 0);
  r.right = std::min<LONG>(r.right, si.width);
  r.bottom = std::min<LONG>(r.bottom, si.height);
  if (r.right <= r.left || r.bottom <= r.top) return;
  // The clip is the whole screen, so the copy takes the pixels of whichever windows lie there.
  Region all(0, 0, si.width, si.height);
  HRGN h = to_hrgn(all);
  HDC scr = gdi::create_screen_dc({0, 0}, h);
  if (h) DeleteObject(h);
  if (!scr) return;
  // A bitmap of the same size is used again; any other size needs a new one.
  if (!w->saved_bits || w->saved_rect.right - w->saved_rect.left != r.right - r.left ||
      w->saved_rect.bottom - w->saved_rect.top != r.bottom - r.top) {
    if (w->saved_bits) DeleteObject(w->saved_bits);
    w->saved_bits = CreateCompatibleBitmap(scr, r.right - r.left, r.bottom - r.top);
  }
  if (w->saved_bits) {
    HDC mem = CreateCompatibleDC(scr);
    HGDIOBJ old = SelectObject(mem, w->saved_bits);
    BitBlt(mem, 0, 0, r.right - r.left, r.bottom - r.top, scr, r.left, r.top, SRCCOPY);
    // The bitmap has to be out of the memory DC before it can be selected into another one or
    // deleted later.
    SelectObject(mem, old);
    DeleteDC(mem);
    w->saved_rect = r;
    w->saved_valid = true;
  }
  DeleteDC(scr);
}

// Puts the saved pixels back and returns true, or returns false when there are none to use, in
// which case the screen is unchanged. Saved pixels serve once: saved_valid is cleared up front,
// while the bitmap stays for the next save_bits.
bool restore_bits(Window* w) {
  if (!w->saved_valid || !w->saved_bits) return false;
  w->saved_valid = false;
  // Only the part no other window covers now.
  Region area(w->saved_rect);
  Window* d = desktop();
  // The children run from the topmost down, so those met before w lie above it, and their
  // rectangles must not be overwritten.
  for (Window* c : d->children) {
    if (c == w) break;
    if ((c->style & WS_VISIBLE) && !c->dead) area.subtract_rect(screen_window_rect(c));
  }
  HRGN h = to_hrgn(area);
  HDC scr = gdi::create_screen_dc({0, 0}, h);
  if (h) DeleteObject(h);
  if (!scr) return false;
  HDC mem = CreateCompatibleDC(scr);
  HGDIOBJ old = SelectObject(mem, w->saved_bits);
  BitBlt(scr, w->saved_rect.left, w->saved_rect.top, w->saved_rect.right - w->saved_rect.left,
         w->saved_rect.bottom - w->saved_rect.top, mem, 0, 0, SRCCOPY);
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteDC(scr);
  // Windows beneath the restored area that wait for paint still get it; those that
  // were not invalid stay as they were.
  return true;
}

// Marks saved pixels as stale where the screen beneath their window has changed. rc is in screen
// coordinates; with no window given, all saved pixels that overlap it are dropped.
void discard_saved_bits_under(const RECT& rc, const Window* changed) {
  TreeLock g(tree_mutex());
  Window* d = desktop();
  const Window* top = changed ? top_level_of(const_cast<Window*>(changed)) : nullptr;
  // A top-level window below a saving window changed under it: its pixels are stale.
  for (size_t i = 0; i < d->children.size(); ++i) {
    Window* s = d->children[i];
    // A window's own change, or that of a child inside it, does not alter what lies beneath it.
    if (!s->saved_valid || s == top) continue;
    auto it = std::find(d->children.begin(), d->children.end(), top);
    // A larger index is further down. With the saving window at 0 and the changed one at 2, the
    // saved pixels are stale; a change in a window above the saving one leaves them valid.
    bool under = it != d->children.end() && static_cast<size_t>(it - d->children.begin()) > i;
    if (!top) under = true;
    RECT x = s->saved_rect;
    // Right and bottom edges are exclusive, so rectangles that merely touch do not overlap.
    bool overlap = rc.left < x.right && x.left < rc.right && rc.top < x.bottom && x.top < rc.bottom;
    if (under && overlap) s->saved_valid = false;
  }
}

}  // namespace plat::user

using namespace plat::user;

// ---- DCs ---------------------------------------------------------------------------------------

HDC GetDCEx(HWND hwnd, HRGN, DWORD flags) {
  // The region argument is not used. Of the flags only DCX_WINDOW counts, so GetDC on a window
  // with its own DC returns that one in spite of DCX_CACHE.
  TreeLock g(tree_mutex());
  DcEntry e;
  if (!hwnd) {
    e.screen = true;
    // A DC of the whole screen can draw over anything, so no saved pixels can be relied on after
    // this; the rectangle is simply large enough to overlap them all.
    discard_saved_bits_under(RECT{-100000, -100000, 100000, 100000}, nullptr);
    return new_dc(e);
  }
  Window* w = find(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  e.hwnd = hwnd;
  e.window_dc = (flags & DCX_WINDOW) != 0;
  if (w->is_desktop) e.screen = true;
  if (!e.window_dc && w->cls && (w->cls->style & (CS_OWNDC | CS_CLASSDC))) {
    // The own DC lives across calls and the window may have moved since the last one, so its
    // origin and clip are set again before it is handed out.
    if (w->own_dc) {
      for (const DcEntry& x : D().list)
        if (x.dc == w->own_dc) apply(x);
      return w->own_dc;
    }
    e.own = true;
    w->own_dc = new_dc(e);
    return w->own_dc;
  }
  return new_dc(e);
}

HDC GetDC(HWND hwnd) { return GetDCEx(hwnd, nullptr, DCX_CACHE); }

HDC GetWindowDC(HWND hwnd) { return GetDCEx(hwnd, nullptr, DCX_WINDOW | DCX_CACHE); }

// Finds the DC by its handle alone; the window argument is ignored. An own DC counts as released
// but stays listed and usable, and a handle not in the table gives 0.
int ReleaseDC(HWND, HDC dc) {
  TreeLock g(tree_mutex());
  auto& l = D().list;
  for (auto it = l.begin(); it != l.end(); ++it) {
    if (it->dc != dc) continue;
    if (it->own) return 1;
    l.erase(it);
    DeleteDC(dc);
    return 1;
  }
  return 0;
}

// A DC from GetDC(NULL) has no window in its entry and is answered with the desktop window. DCs
// outside the table, such as memory DCs, give null.
HWND WindowFromDC(HDC dc) {
  TreeLock g(tree_mutex());
  for (const DcEntry& e : D().list)
    if (e.dc == dc) return e.hwnd ? e.hwnd : GetDesktopWindow();
  return nullptr;
}

// ---- Painting ----------------------------------------------------------------------------------

namespace plat::user {
// Has the background erased ahead of WM_PAINT. The update region is only copied, so the window
// still gets its paint. The erase flag goes only if the procedure returned nonzero; otherwise
// BeginPaint sends WM_ERASEBKGND again.
void erase_now(Window* w) {
  if (!w->erase || w->update.empty()) return;
  HDC dc;
  {
    TreeLock g(tree_mutex());
    DcEntry e;
    e.hwnd = w->h;
    e.paint = true;
    e.paint_clip = w->update;
    dc = new_dc(e);
  }
  if (!dc) return;
  auto sp = get(w->h);
  LRESULT r = call_proc(sp, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  ReleaseDC(w->h, dc);
  if (r && !w->dead) w->erase = false;
}
}  // namespace plat::user

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
  auto w = get(hwnd);
  if (!w || !ps) return nullptr;
  std::memset(ps, 0, sizeof *ps);
  // The caret comes off before anything is painted over it; a later inversion would otherwise
  // leave a stray mark. EndPaint puts it back.
  caret_erase();
  Region upd;
  bool erase;
  HDC dc;
  {
    TreeLock g(tree_mutex());
    // The state is taken over and cleared before any painting, so an invalidation that arrives
    // while the window paints starts a new update region and brings another WM_PAINT.
    upd = w->update;
    erase = w->erase;
    // A window painting beneath one that saved the screen under it makes those saved
    // pixels stale (the paint is clipped there, so it must come back by a repaint).
    if (!upd.empty()) {
      RECT b = upd.bounds();
      POINT o = client_origin(w.get());
      discard_saved_bits_under(RECT{b.left + o.x, b.top + o.y, b.right + o.x, b.bottom + o.y}, w.get());
    }
    w->update.clear();
    w->erase = false;
    w->internal_paint = false;
    set_paint_count(w.get());
    // A new DC is made even for a window with its own one, and it is not marked own, so ReleaseDC
    // in EndPaint deletes it.
    DcEntry e;
    e.hwnd = hwnd;
    e.paint = true;
    e.paint_clip = upd;
    dc = new_dc(e);
  }
  if (!dc) return nullptr;
  // By now the parent's erase has passed over this window, so a frame marked by frame_after_parent
  // is drawn on top of it.
  if (w->frame_dirty) {
    w->frame_dirty = false;
    draw_frame(w.get());
  }
  ps->hdc = dc;
  // The bounds are cut to the client area: an update from -5,0 to 50,200 in a client area of 100
  // by 80 gives 0,0 to 50,80. If nothing is left, rcPaint is all zeros and not an inverted
  // rectangle.
  RECT b = upd.bounds();
  RECT c{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
  ps->rcPaint = {std::max(b.left, c.left), std::max(b.top, c.top), std::min(b.right, c.right),
                 std::min(b.bottom, c.bottom)};
  if (ps->rcPaint.right <= ps->rcPaint.left || ps->rcPaint.bottom <= ps->rcPaint.top)
    ps->rcPaint = {0, 0, 0, 0};
  ps->fErase = FALSE;
  // fErase tells the program whether the background is still to be erased: FALSE after the
  // procedure returned nonzero, TRUE when it returned 0. With nothing to update the message is not
  // sent and the request is passed on.
  if (erase && !upd.empty()) {
    LRESULT r = call_proc(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    ps->fErase = r ? FALSE : TRUE;
  } else if (erase) {
    ps->fErase = TRUE;
  }
  return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  if (!ps) return FALSE;
  ReleaseDC(hwnd, ps->hdc);
  caret_draw();
  return TRUE;
}

namespace {
// Adds a client-coordinate region (null: everything) to a window's update region,
// clipped to what shows; children without WS_CLIPCHILDREN on the parent share it.
void invalidate_window(Window* w, const Region* client_area, bool erase, bool children) {
  if (w->dead || !really_visible(w)) return;
  POINT o = client_origin(w);
  Region area;
  if (client_area) {
    area = *client_area;
    area.offset(o.x, o.y);
  } else {
    area = Region(screen_client_rect(w));
  }
  Region vis = visible_region(w, true, (w->style & WS_CLIPCHILDREN) != 0);
  vis &= area;
  vis.offset(-o.x, -o.y);
  add_update(w, vis, erase);
  // The children flag reaches into children even when the parent clips them. Without it they are
  // invalidated only where the parent's painting can cover them.
  if (children || !(w->style & WS_CLIPCHILDREN)) {
    for (Window* c : w->children) {
      if (!(c->style & WS_VISIBLE) || c->dead) continue;
      // The parent's erase and paint reach over the child's frame as well as its
      // client area (the parent does not clip its children): the child draws both
      // again when it paints, after its parent.
      if (area.intersects(screen_window_rect(c))) frame_after_parent(c);
      RECT cr = screen_client_rect(c);
      // Starts from the requested area and not from vis, which may already have the children cut
      // out. For a child client area at 30,40, an area of 20,20 to 50,60 is cut to 30,40 to 50,60
      // and becomes 0,0 to 20,20 for the child.
      Region sub = area;
      sub.intersect_rect(cr);
      if (sub.empty()) continue;
      sub.offset(-cr.left, -cr.top);
      invalidate_window(c, &sub, erase, children);
    }
  }
}

// Validating a part leaves internal_paint set; only validating everything clears it. The erase
// request lasts as long as some of the region is left.
void validate_window(Window* w, const Region* client_area) {
  if (client_area) {
    w->update -= *client_area;
  } else {
    w->update.clear();
    w->internal_paint = false;
  }
  if (w->update.empty()) w->erase = false;
  set_paint_count(w);
}
}  // namespace

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  if (!hwnd) {
    // invalidate_screen takes the same lock again on this thread, so the tree lock has to allow
    // nesting.
    TreeLock g(tree_mutex());
    auto si = plat::gdi::screen_info();
    invalidate_screen(Region(0, 0, si.width, si.height));
    return TRUE;
  }
  auto w = get(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  TreeLock g(tree_mutex());
  if (rect) {
    Region r(*rect);
    invalidate_window(w.get(), &r, erase != 0, false);
  } else {
    invalidate_window(w.get(), nullptr, erase != 0, false);
  }
  return TRUE;
}

BOOL InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase) {
  if (!rgn) return InvalidateRect(hwnd, nullptr, erase);
  auto w = get(hwnd);
  Region* r = plat::gdi::region_from_handle(rgn);
  if (!w || !r) return FALSE;
  TreeLock g(tree_mutex());
  Region copy = *r;
  invalidate_window(w.get(), &copy, erase != 0, false);
  return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
  auto w = get(hwnd);
  if (!w) return FALSE;
  TreeLock g(tree_mutex());
  if (rect) {
    Region r(*rect);
    validate_window(w.get(), &r);
  } else {
    validate_window(w.get(), nullptr);
  }
  return TRUE;
}

BOOL ValidateRgn(HWND hwnd, HRGN rgn) {
  if (!rgn) return ValidateRect(hwnd, nullptr);
  auto w = get(hwnd);
  Region* r = plat::gdi::region_from_handle(rgn);
  if (!w || !r) return FALSE;
  TreeLock g(tree_mutex());
  Region copy = *r;
  validate_window(w.get(), &copy);
  return TRUE;
}

// Reports the bounds from before the erase and leaves the update region in place, so asking does
// not validate anything.
BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase) {
  auto w = get(hwnd);
  if (!w) return FALSE;
  RECT b;
  {
    TreeLock g(tree_mutex());
    b = w->update.bounds();
  }
  if (rect) *rect = b;
  bool any = b.right > b.left && b.bottom > b.top;
  if (any && erase) erase_now(w.get());
  return any ? TRUE : FALSE;
}

int GetUpdateRgn(HWND hwnd, HRGN rgn, BOOL erase) {
  auto w = get(hwnd);
  Region* r = plat::gdi::region_from_handle(rgn);
  if (!w || !r) return plat::gdi::kRegionError;
  {
    TreeLock g(tree_mutex());
    *r = w->update;
  }
  if (!r->empty() && erase) erase_now(w.get());
  return r->complexity();
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN rgn, UINT flags) {
  auto w = hwnd ? get(hwnd) : nullptr;
  if (hwnd && !w) return FALSE;
  if (!w) {
    if (flags & RDW_INVALIDATE) InvalidateRect(nullptr, nullptr, (flags & RDW_ERASE) != 0);
    return TRUE;
  }
  {
    TreeLock g(tree_mutex());
    Region area;
    // A null pointer stands for the whole client area. A region, when given, wins over the
    // rectangle.
    const Region* ap = nullptr;
    if (rgn) {
      if (Region* r = plat::gdi::region_from_handle(rgn)) {
        area = *r;
        ap = &area;
      }
    } else if (rect) {
      area = Region(*rect);
      ap = &area;
    }
    // The order settles flags given together: validation comes after invalidation and the internal
    // paint request, and so takes them back.
    if (flags & RDW_INVALIDATE)
      invalidate_window(w.get(), ap, (flags & RDW_ERASE) != 0, (flags & RDW_ALLCHILDREN) != 0);
    if (flags & RDW_INTERNALPAINT) {
      w->internal_paint = true;
      set_paint_count(w.get());
    }
    if (flags & RDW_VALIDATE) validate_window(w.get(), ap);
    if (flags & RDW_FRAME) draw_frame(w.get());
  }
  // These two run window procedures, so they stand outside the locked block. Erasing goes first:
  // once it succeeds, BeginPaint does not ask for it again.
  if (flags & RDW_ERASENOW) erase_now(w.get());
  if (flags & RDW_UPDATENOW) UpdateWindow(hwnd);
  return TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
  auto w = get(hwnd);
  if (!w) return FALSE;
  // Paints the window and then its children at once, if they have anything to paint.
  std::vector<std::shared_ptr<Window>> order;
  {
    TreeLock g(tree_mutex());
    // Lists the windows parent first, so children paint over their parent's erase. The list holds
    // shared pointers, which lets procedures create or destroy windows during the loop below.
    std::function<void(Window*)> walk = [&](Window* x) {
      order.push_back(get(x->h));
      for (Window* c : x->children) walk(c);
    };
    walk(w.get());
  }
  for (auto& x : order) {
    if (!x || x->dead) continue;
    // Tested when the window's turn comes, since painting its parent may have made it invalid or
    // valid. The message goes straight to the procedure and not through the queue.
    if (x->internal_paint || !x->update.empty()) call_proc(x, WM_PAINT, 0, 0);
  }
  return TRUE;
}

BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip) {
  return ScrollWindowEx(hwnd, dx, dy, scroll, clip, nullptr, nullptr, SW_INVALIDATE) !=
         plat::gdi::kRegionError;
}

int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update_rgn,
                   LPRECT update_rect, UINT flags) {
  auto w = get(hwnd);
  if (!w) return plat::gdi::kRegionError;
  HDC dc = GetDC(hwnd);
  if (!dc) return plat::gdi::kRegionError;
  HRGN upd = CreateRectRgn(0, 0, 0, 0);
  RECT ur{};
  RECT cr;
  GetClientRect(hwnd, &cr);
  // Without a rectangle the whole client area is scrolled or serves as the clip. upd and ur
  // receive what the scroll uncovered.
  ScrollDC(dc, dx, dy, scroll ? scroll : &cr, clip ? clip : &cr, upd, &ur);
  ReleaseDC(hwnd, dc);
  if (flags & SW_INVALIDATE) InvalidateRgn(hwnd, upd, (flags & SW_ERASE) != 0);
  if (flags & SW_SCROLLCHILDREN) {
    // Handles are collected under the lock and the windows moved after it, since SetWindowPos
    // changes the tree being walked.
    std::vector<HWND> kids;
    {
      TreeLock g(tree_mutex());
      for (Window* c : w->children) kids.push_back(c->h);
    }
    for (HWND k : kids) {
      RECT r;
      GetWindowRect(k, &r);
      POINT p{r.left, r.top};
      ScreenToClient(hwnd, &p);
      // A child at 10,40 in the client area goes to 10,24 for a dy of -16. All children move,
      // whether or not they lie in the scrolled rectangle.
      SetWindowPos(k, nullptr, p.x + dx, p.y + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  if (update_rgn) CombineRgn(update_rgn, upd, nullptr, RGN_COPY);
  if (update_rect) *update_rect = ur;
  RECT box;
  int kind = GetRgnBox(upd, &box);
  DeleteObject(upd);
  return kind;
}

BOOL LockWindowUpdate(HWND) { return TRUE; }

// ---- Caret ------------------------------------------------------------------------------------

BOOL CreateCaret(HWND hwnd, HBITMAP, int width, int height) {
  if (!IsWindow(hwnd)) return FALSE;
  // The old caret must go first: it is erased with its own position and size, which are
  // overwritten below.
  DestroyCaret();
  g_caret.hwnd = hwnd;
  g_caret.w = width > 0 ? width : 1;
  g_caret.h = height > 0 ? height : 13;
  g_caret.pos = {0, 0};
  // A new caret is hidden until the first ShowCaret.
  g_caret.hide = 1;
  g_caret.drawn = false;
  return TRUE;
}

BOOL DestroyCaret() {
  if (!g_caret.hwnd) return FALSE;
  caret_erase();
  g_caret.hwnd = nullptr;
  return TRUE;
}

BOOL ShowCaret(HWND hwnd) {
  if (!g_caret.hwnd || (hwnd && hwnd != g_caret.hwnd)) return FALSE;
  // Hiding counts up: after two calls of HideCaret it takes two of ShowCaret. The count stops at
  // 0, so extra calls to show are not saved up.
  if (g_caret.hide > 0) --g_caret.hide;
  caret_draw();
  return TRUE;
}

BOOL HideCaret(HWND hwnd) {
  if (!g_caret.hwnd || (hwnd && hwnd != g_caret.hwnd)) return FALSE;
  caret_erase();
  ++g_caret.hide;
  return TRUE;
}

BOOL SetCaretPos(int x, int y) {
  if (!g_caret.hwnd) return FALSE;
  // The caret is erased at the old place before the position changes, and drawn at the new one
  // only if it was on screen before.
  bool was = g_caret.drawn;
  caret_erase();
  g_caret.pos = {x, y};
  if (was) caret_draw();
  return TRUE;
}

BOOL GetCaretPos(LPPOINT pt) {
  if (!pt) return FALSE;
  *pt = g_caret.pos;
  return TRUE;
}

UINT GetCaretBlinkTime() { return g_caret.blink; }

BOOL SetCaretBlinkTime(UINT ms) {
  g_caret.blink = ms;
  return TRUE;
}

namespace plat::user {
// Deletes every listed DC, own ones included, and sets the caret back to its defaults without
// touching the screen.
void drop_all_dcs() {
  TreeLock g(tree_mutex());
  for (const DcEntry& e : D().list) DeleteDC(e.dc);
  D().list.clear();
  g_caret = Caret{};
}
}  // namespace plat::user
