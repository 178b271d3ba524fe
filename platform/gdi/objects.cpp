// The GDI object table, stock objects, SelectObject, DeleteObject and GetObject.
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "gdi/gdi_core.h"

namespace plat::gdi {

namespace table_detail {
constinit Slot first_chunk[kChunk]{};
constinit Slot empty_chunk[kChunk]{};

template <std::size_t... I>
constexpr std::array<std::atomic<Slot*>, kChunks> initial_chunks(std::index_sequence<I...>) {
  return {{first_chunk, ((void)I, empty_chunk)...}};
}
constinit std::array<std::atomic<Slot*>, kChunks> chunks = initial_chunks(std::make_index_sequence<kChunks - 1>{});
}  // namespace table_detail

using namespace table_detail;

// One pixel view per slot of the first chunk; add_object attaches none to a DC whose index is 4096
// or above.
constinit Dc::PixelView first_views[kChunk]{};

namespace {
// What creating and removing objects share (under `m`); look-ups never touch it.
struct Table {
  std::mutex m;
  std::vector<std::uint32_t> free_list;
  std::uint32_t next = 0;
  std::size_t live = 0;
  std::size_t stock = 0;
};

Table& table() {
  static Table* t = new Table;  // never destroyed: handles stay valid during exit
  return *t;
}
}  // namespace

// Takes ownership. Returns null for a null object, or once the free list is empty and all 2^22
// slots have been handed out; the object is then destroyed with obj.
HGDIOBJ add_object(std::unique_ptr<GdiObject> obj) {
  if (!obj) return nullptr;
  Table& t = table();
  std::lock_guard g(t.m);
  std::uint32_t index;
  if (!t.free_list.empty()) {
    index = t.free_list.back();
    t.free_list.pop_back();
  } else {
    if (t.next >= kChunk * kChunks) return nullptr;
    index = t.next++;
    auto& c = chunks[index / kChunk];
    // The first index of a chunk, such as 4096 for chunk 1, replaces the shared empty chunk with a
    // real one. The release store pairs with the acquire load in slot_of, so a look-up sees
    // initialized slots.
    if (c.load(std::memory_order_relaxed) == empty_chunk) c.store(new Slot[kChunk], std::memory_order_release);
  }
  Slot* s = slot_of(index);
  // A fresh slot holds 0 and gives generation 1; a reused one continues from the handle
  // remove_object left. After 0xFFFF comes 1, as 0 is skipped.
  const std::uintptr_t last = s->handle.load(std::memory_order_relaxed);
  std::uintptr_t gen = ((last >> 24) + 1) & 0xFFFF;
  if (gen == 0) gen = 1;
  const bool dc = obj->type == OBJ_DC || obj->type == OBJ_MEMDC;
  // With generation 1 in slot 5, a pen gets 0x6D0001000005 and a DC 0x6D0001800005.
  const std::uintptr_t h = kTag | (gen << 24) | (dc ? kDcBit : 0) | index;
  if (obj->stock) ++t.stock;
  ++t.live;
  // Done while obj still owns the DC and before the handle is published, so a look-up that
  // succeeds finds the view already attached.
  if (dc && index < kChunk) static_cast<Dc*>(obj.get())->attach_view(first_views[index], h);
  s->obj.store(obj.release(), std::memory_order_relaxed);
  s->handle.store(h, std::memory_order_release);  // publishes the object
  return reinterpret_cast<HGDIOBJ>(h);
}

// False for a malformed or stale handle. The comparison is made under the lock, so of two calls
// with one handle only the first removes the object.
bool remove_object(HGDIOBJ h) {
  std::uint32_t index;
  if (!decode(h, index)) return false;
  const auto v = reinterpret_cast<std::uintptr_t>(h);
  Table& t = table();
  GdiObject* o;
  {
    std::lock_guard g(t.m);
    Slot* s = slot_of(index);
    if (s->handle.load(std::memory_order_relaxed) != v) return false;
    s->handle.store(v | kGone, std::memory_order_release);
    o = s->obj.exchange(nullptr, std::memory_order_acq_rel);
    if ((v & kDcBit) && index < kChunk) {
      // The slot's view no longer answers to the handle; the slot's next DC resets it.
      first_views[index].handle.store(0, std::memory_order_relaxed);
      first_views[index].width.store(0, std::memory_order_relaxed);
      static_cast<Dc*>(o)->detach_view();
    }
    t.free_list.push_back(index);
    --t.live;
    if (o->stock) --t.stock;
  }
  // Deleted after the lock is released: the mutex isn't recursive, so a destructor that came back
  // to the table must not run under it.
  delete o;
  return true;
}

std::size_t live_object_count() {
  Table& t = table();
  std::lock_guard g(t.m);
  return t.live - t.stock;
}

// ---- Object descriptions -------------------------------------------------------------------
namespace {
// A null buffer asks for the full size, and a short one gets a truncated copy: a 2-byte value with
// cb 1 copies one byte and returns 1.
template <class T>
int copy_out(const T& v, int cb, void* out) {
  if (!out) return static_cast<int>(sizeof(T));
  if (cb <= 0) return 0;
  int n = cb < static_cast<int>(sizeof(T)) ? cb : static_cast<int>(sizeof(T));
  std::memcpy(out, &v, static_cast<std::size_t>(n));
  return n;
}
}  // namespace

int PenObj::get_object(int cb, void* out) const { return copy_out(lp, cb, out); }

int BrushObj::get_object(int cb, void* out) const {
  LOGBRUSH lb{};
  lb.lbStyle = style;
  lb.lbColor = color;
  // lbHatch carries either the hatch or pattern_bitmap, depending on the style, and stays 0 for
  // other styles.
  if (style == BS_HATCHED) lb.lbHatch = static_cast<ULONG_PTR>(hatch);
  if (style == BS_PATTERN) lb.lbHatch = reinterpret_cast<ULONG_PTR>(pattern_bitmap);
  return copy_out(lb, cb, out);
}

int BitmapObj::get_object(int cb, void* out) const {
  BITMAP bm{};
  bm.bmType = 0;
  bm.bmWidth = surf->w;
  bm.bmHeight = surf->h;
  // Rows outside DIB sections are padded to 16 bits: 17 pixels at 1 bit give (17 + 15) / 16 = 2
  // words, or 4 bytes.
  bm.bmWidthBytes = static_cast<LONG>(dib ? dib_stride(surf->w, surf->bpp)
                                          : ((static_cast<long>(surf->w) * surf->bpp + 15) / 16) * 2);
  bm.bmPlanes = 1;
  bm.bmBitsPixel = static_cast<WORD>(surf->bpp);
  bm.bmBits = nullptr;
  if (!dib) return copy_out(bm, cb, out);
  // DIB sections: the bits pointer is the start of the buffer in memory order.
  bm.bmBits = surf->store.empty() ? nullptr : const_cast<std::uint8_t*>(surf->store.data());
  // A buffer too small for DIBSECTION gets only the BITMAP part. A size query also enters here,
  // and is answered with sizeof(BITMAP) rather than the larger size.
  if (cb >= static_cast<int>(sizeof(DIBSECTION)) || !out) {
    DIBSECTION ds{};
    ds.dsBm = bm;
    ds.dsBmih = bih;
    ds.dsBmih.biSizeImage = static_cast<DWORD>(dib_stride(surf->w, surf->bpp) * surf->h);
    if (bih.biCompression == BI_BITFIELDS || surf->bpp == 16 || surf->bpp == 32) {
      for (int i = 0; i < 3; ++i) ds.dsBitfields[i] = surf->masks[i];
    }
    if (!out) return static_cast<int>(sizeof(BITMAP));
    return copy_out(ds, cb, out);
  }
  return copy_out(bm, cb, out);
}

int PaletteObj::get_object(int cb, void* out) const {
  WORD n = static_cast<WORD>(entries.size());
  return copy_out(n, cb, out);
}

// ---- Stock objects -------------------------------------------------------------------------
namespace {

HGDIOBJ make_stock_pen(UINT style, COLORREF c) {
  auto p = std::make_unique<PenObj>();
  p->type = OBJ_PEN;
  // Must be set before add_object, which counts stock objects as it adds them; DeleteObject later
  // leaves such a pen in place.
  p->stock = true;
  p->lp = LOGPEN{style, POINT{0, 0}, c};
  return add_object(std::move(p));
}
HGDIOBJ make_stock_brush(UINT style, COLORREF c) {
  auto b = std::make_unique<BrushObj>();
  b->type = OBJ_BRUSH;
  b->stock = true;
  b->style = style;
  b->color = c;
  return add_object(std::move(b));
}

// Built whole on first use and indexed by stock id. Font ids keep a null entry, because
// GetStockObject sends them to stock_font.
struct Stock {
  HGDIOBJ obj[20] = {};
  HGDIOBJ default_bitmap = nullptr;
  Stock() {
    obj[WHITE_BRUSH] = make_stock_brush(BS_SOLID, 0xFFFFFF);
    obj[LTGRAY_BRUSH] = make_stock_brush(BS_SOLID, 0xC0C0C0);
    obj[GRAY_BRUSH] = make_stock_brush(BS_SOLID, 0x808080);
    obj[DKGRAY_BRUSH] = make_stock_brush(BS_SOLID, 0x404040);
    obj[BLACK_BRUSH] = make_stock_brush(BS_SOLID, 0x000000);
    obj[NULL_BRUSH] = make_stock_brush(BS_NULL, 0);
    obj[WHITE_PEN] = make_stock_pen(PS_SOLID, 0xFFFFFF);
    obj[BLACK_PEN] = make_stock_pen(PS_SOLID, 0x000000);
    obj[NULL_PEN] = make_stock_pen(PS_NULL, 0);
    obj[DC_BRUSH] = make_stock_brush(BS_SOLID, 0xFFFFFF);
    obj[DC_PEN] = make_stock_pen(PS_SOLID, 0);
    auto pal = std::make_unique<PaletteObj>();
    pal->type = OBJ_PAL;
    pal->stock = true;
    const PALETTEENTRY* st = static_colors();
    pal->entries.assign(st, st + 20);
    for (auto& e : pal->entries) e.peFlags = 0;
    obj[DEFAULT_PALETTE] = add_object(std::move(pal));
    auto bm = std::make_unique<BitmapObj>();
    bm->type = OBJ_BITMAP;
    bm->stock = true;
    bm->surf = std::make_shared<Surface>();
    bm->surf->allocate(1, 1, 1);
    bm->surf->kind = PixKind::Indexed;
    bm->surf->mono = true;
    bm->surf->colors = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
    default_bitmap = add_object(std::move(bm));
  }
};
Stock& stock() {
  static Stock* s = new Stock;
  return *s;
}

}  // namespace

HGDIOBJ default_bitmap() { return stock().default_bitmap; }

}  // namespace plat::gdi

using namespace plat::gdi;

HGDIOBJ GetStockObject(int id) {
  if (id < 0 || id >= 20) return nullptr;
  switch (id) {
    case OEM_FIXED_FONT: case ANSI_FIXED_FONT: case ANSI_VAR_FONT: case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT: case SYSTEM_FIXED_FONT: case DEFAULT_GUI_FONT:
      return stock_font(id);
    default:
      return stock().obj[id];
  }
}

DWORD GetObjectType(HGDIOBJ h) {
  GdiObject* o = find_object(h, 0);
  if (!o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return o->type;
}

int GetObjectA(HGDIOBJ h, int cb, LPVOID out) {
  GdiObject* o = find_object(h, 0);
  if (!o || o->type == OBJ_DC || o->type == OBJ_MEMDC) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  // A null buffer passes through as a size query; a real buffer with no room returns 0 without
  // setting an error.
  if (out && cb <= 0) return 0;
  return o->get_object(cb, out);
}

BOOL DeleteObject(HGDIOBJ h) {
  GdiObject* o = find_object(h, 0);
  if (!o || o->type == OBJ_DC || o->type == OBJ_MEMDC) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Deleting a stock object reports success and leaves it alone, while a selected object is
  // refused without setting an error.
  if (o->stock) return TRUE;
  if (o->dc_refs > 0) return FALSE;  // still selected in a DC
  if (o->type == OBJ_PAL) {
    // The system palette has to forget the handle before the object goes. This lock ends with the
    // block, so it isn't held while remove_object takes the table's.
    auto& sp = syspal();
    std::lock_guard g(sp.lock);
    if (sp.foreground == h) sp.foreground = nullptr;
  }
  return remove_object(h) ? TRUE : FALSE;
}

BOOL GdiFlush() { return TRUE; }
