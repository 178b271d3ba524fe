// Logical palettes, realization into the system palette, animation.
#include <algorithm>
#include <cstring>
#include <mutex>

#include "gdi/gdi_core.h"

namespace plat::gdi {
namespace {
// Manages logical palettes and places their colours in the 256-slot system palette. A palette is
// created, selected into a DC and then realized, which fills its map from entry index to system
// slot; lookups and animation go through that map afterwards. Slot ownership is shared state: 0 is
// free, 1 holds a static colour and 2 was taken by a realized palette. Changes to the slots are
// made under the system palette's lock, while screen notifications go out after it is released.
std::atomic<void (*)(HPALETTE, bool)> g_realized_hook{nullptr};

int dist2(COLORREF c, const PALETTEENTRY& e) {
  int r = GetRValue(c) - e.peRed, g = GetGValue(c) - e.peGreen, b = GetBValue(c) - e.peBlue;
  return r * r + g * g + b * b;
}
bool same_rgb(const PALETTEENTRY& a, const PALETTEENTRY& b) {
  return a.peRed == b.peRed && a.peGreen == b.peGreen && a.peBlue == b.peBlue;
}
// Runs under sp.lock. Slots 10 to 245 are left alone; a static slot that is given up becomes free
// but keeps its colour until a realization overwrites it.
void apply_static_use(SysPalette& sp) {
  const PALETTEENTRY* st = static_colors();
  for (int i = 0; i < 256; ++i) {
    bool is_static_slot = i < 10 || i >= 246;
    if (!is_static_slot) continue;
    bool keep = sp.use == SYSPAL_STATIC || (sp.use == SYSPAL_NOSTATIC && (i == 0 || i == 255));
    if (keep) {
      // The 20 static colours are stored contiguously, so slot 246 reads st[10] and slot 255 reads
      // st[19].
      sp.e[i] = st[i < 10 ? i : i - 236];
      sp.owner[i] = 1;
    } else if (sp.owner[i] == 1) {
      sp.owner[i] = 0;
    }
  }
}
}  // namespace

void set_palette_realized_hook(void (*hook)(HPALETTE pal, bool foreground)) {
  g_realized_hook.store(hook);
}

// An index past the end falls back to entry 0. Without a usable map the slot is worked out on the
// spot, and an explicit entry names its slot in peRed instead of holding a colour.
std::uint8_t PaletteObj::system_index(std::size_t i) {
  if (i >= entries.size()) i = 0;
  if (realized && i < map.size()) return map[i];
  const PALETTEENTRY& e = entries[i];
  if (e.peFlags & PC_EXPLICIT) return static_cast<std::uint8_t>(e.peRed);
  return nearest_system(RGB(e.peRed, e.peGreen, e.peBlue));
}

}  // namespace plat::gdi

using namespace plat::gdi;

HPALETTE CreatePalette(const LOGPALETTE* lp) {
  if (!lp || lp->palNumEntries == 0 || lp->palNumEntries > 1024) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto p = std::make_unique<PaletteObj>();
  p->type = OBJ_PAL;
  p->entries.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
  return static_cast<HPALETTE>(add_object(std::move(p)));
}

HPALETTE CreateHalftonePalette(HDC) {
  // LOGPALETTE already contains one entry, so the buffer has room to spare. It can die on return
  // because CreatePalette copies the entries.
  std::vector<BYTE> buf(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = 256;
  PALETTEENTRY e[256];
  default_system_entries(e);
  std::memcpy(lp->palPalEntry, e, sizeof(e));
  return CreatePalette(lp);
}

HPALETTE SelectPalette(HDC h, HPALETTE pal, BOOL force_background) {
  Dc* dc = find_dc(h);
  auto* p = find<PaletteObj>(pal, OBJ_PAL);
  if (!dc || !p) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  static std::mutex refs_mutex;
  std::lock_guard g(refs_mutex);
  HPALETTE old = dc->st.palette;
  // Reference counts move only when the palette really changes, so selecting the same one again
  // leaves them balanced. Stock palettes are not counted.
  if (old != pal) {
    if (!p->stock) ++p->dc_refs;
    if (auto* o = find<PaletteObj>(old, OBJ_PAL)) {
      if (!o->stock && o->dc_refs > 0) --o->dc_refs;
    }
  }
  dc->st.palette = pal;
  dc->pal_handle = nullptr;
  dc->st.pal_background = force_background != FALSE;
  return old;
}

// Gives each entry a system slot by trying, in order, an explicit slot, an owned slot of the same
// colour, a free slot, and the nearest colour. Returns how many entries gained a new colour or a
// different slot.
UINT RealizePalette(HDC h) {
  Dc* dc = find_dc(h);
  if (!dc) return GDI_ERROR;
  PaletteObj* p = dc->palette();
  if (!p || p->stock || !screen_is_palette()) return 0;
  const bool foreground = !dc->st.pal_background;
  SysPalette& sp = syspal();
  UINT changed = 0;
  bool sys_changed = false;
  {
    std::lock_guard g(sp.lock);
    // A foreground palette first releases the slots taken by earlier realizations, while a
    // background one must make do with what is left. Released slots keep their colours, so
    // realizing an unaltered palette again lands on the same slots and reports no change.
    if (foreground) {
      for (int i = 0; i < 256; ++i)
        if (sp.owner[i] == 2) sp.owner[i] = 0;
      sp.foreground = dc->st.palette;
    }
    std::vector<std::uint8_t> map(p->entries.size());
    int next_free = 0;
    for (std::size_t i = 0; i < p->entries.size(); ++i) {
      const PALETTEENTRY& e = p->entries[i];
      std::uint8_t idx = 0;
      bool placed = false, new_slot = false;
      if (e.peFlags & PC_EXPLICIT) {
        idx = static_cast<std::uint8_t>(e.peRed);
        placed = true;
      }
      // Reserved entries skip matching because animation will rewrite their slot, which must not
      // be shared with an equal colour; PC_NOCOLLAPSE asks for a separate slot too. Free slots are
      // not matched, since their colours are leftovers.
      if (!placed && !(e.peFlags & (PC_RESERVED | PC_NOCOLLAPSE))) {
        for (int k = 0; k < 256; ++k) {
          if (sp.owner[k] != 0 && same_rgb(sp.e[k], e)) {
            idx = static_cast<std::uint8_t>(k);
            placed = true;
            break;
          }
        }
      }
      if (!placed) {
        while (next_free < 256 && sp.owner[next_free] != 0) ++next_free;
        // next_free never moves back, which is enough because no slot is released during this
        // loop.
        if (next_free < 256) {
          idx = static_cast<std::uint8_t>(next_free);
          if (!same_rgb(sp.e[idx], e)) sys_changed = new_slot = true;
          sp.e[idx] = PALETTEENTRY{e.peRed, e.peGreen, e.peBlue, 0};
          sp.owner[idx] = 2;
          placed = true;
        }
      }
      if (!placed) {
        // No free slot: the nearest system entry.
        int bestd = 1 << 30;
        for (int k = 0; k < 256; ++k) {
          int d = dist2(RGB(e.peRed, e.peGreen, e.peBlue), sp.e[k]);
          if (d < bestd) { bestd = d; idx = static_cast<std::uint8_t>(k); }
        }
      }
      map[i] = idx;
      if (new_slot || !p->realized || i >= p->map.size() || p->map[i] != idx) ++changed;
    }
    p->map = std::move(map);
    p->realized = true;
    if (sys_changed || changed) sp.changed();
    p->map_serial = sp.serial;
  }
  // Called with the lock released, so the hook can itself use functions here that take it.
  if (sys_changed) screen_palette_touched();
  if (auto hook = g_realized_hook.load()) hook(dc->st.palette, foreground);
  return changed;
}

// Recolours only PC_RESERVED entries, keeping their flags, and writes straight to their mapped
// slots so no new realization is needed. Succeeds even if no entry in the range is reserved.
BOOL AnimatePalette(HPALETTE pal, UINT start, UINT n, const PALETTEENTRY* entries) {
  auto* p = find<PaletteObj>(pal, OBJ_PAL);
  if (!p || !entries) return FALSE;
  if (start >= p->entries.size()) return FALSE;
  n = std::min<UINT>(n, static_cast<UINT>(p->entries.size()) - start);
  SysPalette& sp = syspal();
  bool touched = false, recoloured = false;
  {
    std::lock_guard g(sp.lock);
    const bool device = screen_is_palette();
    for (UINT k = 0; k < n; ++k) {
      PALETTEENTRY& e = p->entries[start + k];
      if (!(e.peFlags & PC_RESERVED)) continue;
      const PALETTEENTRY& ne = entries[k];
      // Compared before the entry is overwritten; afterwards the two would always match.
      recoloured = recoloured || !same_rgb(e, ne);
      e.peRed = ne.peRed;
      e.peGreen = ne.peGreen;
      e.peBlue = ne.peBlue;
      if (device && p->realized && start + k < p->map.size()) {
        std::uint8_t idx = p->map[start + k];
        // The map may point at a static slot or one since freed, and those keep their colours.
        if (sp.owner[idx] == 2) {
          sp.e[idx] = PALETTEENTRY{ne.peRed, ne.peGreen, ne.peBlue, 0};
          touched = true;
        }
      }
    }
    if (touched) sp.changed();
  }
  if (recoloured) p->entries_changed();
  if (touched) screen_palette_touched();
  return TRUE;
}

UINT SetPaletteEntries(HPALETTE pal, UINT start, UINT n, const PALETTEENTRY* entries) {
  auto* p = find<PaletteObj>(pal, OBJ_PAL);
  if (!p || !entries || p->stock || start >= p->entries.size()) return 0;
  n = std::min<UINT>(n, static_cast<UINT>(p->entries.size()) - start);
  // Must precede the copy. Flags are not compared, so a change of flags alone is stored without
  // calling entries_changed().
  const bool recoloured = !std::equal(entries, entries + n, p->entries.begin() + start, same_rgb);
  std::copy(entries, entries + n, p->entries.begin() + start);
  if (recoloured) p->entries_changed();
  return n;
}

UINT GetPaletteEntries(HPALETTE pal, UINT start, UINT n, LPPALETTEENTRY out) {
  auto* p = find<PaletteObj>(pal, OBJ_PAL);
  if (!p) return 0;
  if (!out) return static_cast<UINT>(p->entries.size());
  if (start >= p->entries.size()) return 0;
  n = std::min<UINT>(n, static_cast<UINT>(p->entries.size()) - start);
  std::copy(p->entries.begin() + start, p->entries.begin() + start + n, out);
  return n;
}

BOOL ResizePalette(HPALETTE pal, UINT n) {
  auto* p = find<PaletteObj>(pal, OBJ_PAL);
  if (!p || p->stock || n == 0 || n > 1024) return FALSE;
  const bool resized = n != p->entries.size();
  p->entries.resize(n, PALETTEENTRY{0, 0, 0, 0});
  if (resized) p->entries_changed();
  if (p->map.size() > n) p->map.resize(n);
  // After growing, say from 16 to 20 entries, the map is too short, so the palette counts as
  // unrealized until the next RealizePalette. Shrinking just trims the map, and the remaining
  // slots stay valid.
  if (p->map.size() < n) p->realized = false;
  return TRUE;
}

UINT GetSystemPaletteEntries(HDC h, UINT start, UINT n, LPPALETTEENTRY out) {
  if (!find_dc(h)) return 0;
  if (!out) return 256;
  if (start >= 256) return 0;
  // Cannot underflow, as start is below 256 here: start 250 with n 10 gives 6.
  n = std::min<UINT>(n, 256 - start);
  if (!screen_is_palette()) {
    PALETTEENTRY e[256];
    default_system_entries(e);
    std::copy(e + start, e + start + n, out);
    return n;
  }
  SysPalette& sp = syspal();
  std::lock_guard g(sp.lock);
  for (UINT i = 0; i < n; ++i) {
    out[i] = sp.e[start + i];
    out[i].peFlags = 0;
  }
  return n;
}

UINT SetSystemPaletteUse(HDC h, UINT use) {
  if (!find_dc(h) || use < SYSPAL_STATIC || use > SYSPAL_NOSTATIC256) return SYSPAL_ERROR;
  SysPalette& sp = syspal();
  UINT old;
  {
    std::lock_guard g(sp.lock);
    old = sp.use;
    sp.use = use;
    apply_static_use(sp);
    sp.changed();
  }
  screen_palette_touched();
  return old;
}

UINT GetSystemPaletteUse(HDC h) {
  if (!find_dc(h)) return SYSPAL_ERROR;
  return syspal().use;
}

UINT GetNearestPaletteIndex(HPALETTE pal, COLORREF c) {
  auto* p = find<PaletteObj>(pal, OBJ_PAL);
  if (!p || p->entries.empty()) return CLR_INVALID;
  // A high byte of 1 marks a PALETTEINDEX value, whose low 16 bits are the index itself:
  // 0x01000005 gives 5, or 0 if the palette has no such entry.
  if ((c >> 24) == 1) {
    UINT i = c & 0xFFFF;
    return i < p->entries.size() ? i : 0;
  }
  return static_cast<UINT>(p->nearest(c & 0xFFFFFF));
}

COLORREF GetNearestColor(HDC h, COLORREF c) {
  Dc* dc = find_dc(h);
  if (!dc) return CLR_INVALID;
  if (screen_is_palette() && (!dc->surf || dc->surf->kind == PixKind::Sys8 || !dc->memory)) {
    std::uint8_t idx;
    if (dc->surf && dc->surf->kind == PixKind::Sys8) idx = static_cast<std::uint8_t>(dc->device_color(c));
    else idx = nearest_system(dc->resolve_rgb(c));
    const PALETTEENTRY& e = syspal().e[idx];
    return RGB(e.peRed, e.peGreen, e.peBlue);
  }
  // Converting to the surface's pixel format and back yields the colour that format can actually
  // hold.
  if (dc->surf) return dc->surf->to_rgb(dc->surf->from_rgb(dc->resolve_rgb(c)));
  return dc->resolve_rgb(c);
}

int UpdateColors(HDC h) { return find_dc(h) ? TRUE : FALSE; }
