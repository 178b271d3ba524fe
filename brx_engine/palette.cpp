// Palette objects: a 256-entry logical palette loaded from RIFF palette data, made
// identical to the system palette, realized, faded to black and restored.
#include <algorithm>
#include <cstring>
#include <vector>

#include "datadrive.h"
#include "objects.h"

namespace brx {

namespace {

// PC_RESERVED lets AnimatePalette change the entry. PC_NOCOLLAPSE gives the colour its own slot in
// the system palette instead of matching it to an equal colour already there.
constexpr BYTE kAnimated = PC_RESERVED | PC_NOCOLLAPSE;  // 5
constexpr std::size_t kPaletteFileMin = 1048;            // RIFF header, chunk header, record

// Entries 0-9 and 246-255 are the static colours; the rest may be animated.
BYTE flags_for(int i) { return i >= 10 && i <= 245 ? kAnimated : 0; }

std::uint32_t le32(const std::uint8_t* p) {
  // The top byte is made unsigned before the shift, so a value of 0x80 or more does not reach the
  // sign bit of an int. The bytes 10 04 00 00 in hex give 1040.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Runs `f` with the window's device context, the palette selected into it.
template <class F>
void with_window_palette(HWND window, HPALETTE pal, BOOL background, F f) {
  HDC dc = GetDC(window);
  // Without a device context f is not run, so a result that f would set keeps the value the caller
  // gave it.
  if (!dc) return;
  HPALETTE old = SelectPalette(dc, pal, background);
  f(dc);
  if (old) SelectPalette(dc, old, background);
  ReleaseDC(window, dc);
}

// The identity step: the logical palette takes the system palette's colours.
int synchronise(Pal& p, HDC dc) {
  if (!dc) return 0;
  const int colours = GetDeviceCaps(dc, NUMCOLORS);
  const int size = GetDeviceCaps(dc, SIZEPALETTE);
  // A screen with more than 256 colours reports -1 colours, and one without a palette reports size
  // 0. In both cases there is nothing to synchronise with.
  if (colours > 256 || colours < 0 || size <= 0) return 0;
  const int n = size > 256 ? 256 : size;
  SetSystemPaletteUse(dc, SYSPAL_NOSTATIC);
  SetSystemPaletteUse(dc, SYSPAL_STATIC);
  HPALETTE old = SelectPalette(dc, p.handle, FALSE);
  RealizePalette(dc);
  if (old) SelectPalette(dc, old, FALSE);
  // After realizing, the system palette holds what the screen really shows. Taking its colours
  // slot by slot makes index i mean the same colour in both palettes, so 8-bit pixels need no
  // translation: if slot 12 holds (10, 20, 30), entry 12 becomes that.
  GetSystemPaletteEntries(dc, 0, static_cast<UINT>(n), p.current);
  for (int i = 0; i < n; ++i) {
    p.current[i].peFlags = flags_for(i);
    p.base->entries[i] = p.current[i];
  }
  ResizePalette(p.handle, static_cast<UINT>(n));
  SetPaletteEntries(p.handle, 0, static_cast<UINT>(n), p.current);
  return 1;
}

}  // namespace

Pal::~Pal() {
  if (handle) DeleteObject(handle);
}

bool palette_data_ok(const std::uint8_t* data, std::size_t size) {
  if (!data || size < 12) return false;
  if (std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "PAL ", 4) != 0) return false;
  // The RIFF length counts the bytes after its first 8.
  const std::uint64_t stated = static_cast<std::uint64_t>(le32(data + 4)) + 8;
  // Both lengths must cover the palette record, but they need not agree with each other.
  return stated >= kPaletteFileMin && size >= kPaletteFileMin;
}

bool palette_image_ok(const std::uint8_t* data) {
  if (!data) return false;
  // A member of an archive the engine holds is no longer than the member: a short
  // member is refused before its header is read. Elsewhere only the RIFF header tells
  // how much data there is.
  const std::size_t held = member_bytes_from(data);
  if (held < kPaletteFileMin || std::memcmp(data, "RIFF", 4) != 0) return false;
  const std::uint64_t stated = static_cast<std::uint64_t>(le32(data + 4)) + 8;
  // The smallest bound counts. A header that states 1000 bytes in all gives 1000, which
  // palette_data_ok then refuses as less than 1048.
  const std::uint64_t size = std::min<std::uint64_t>({stated, held, 1u << 30});
  return palette_data_ok(data, static_cast<std::size_t>(size));
}

int load_palette(Pal& p, HDC dc, const std::uint8_t* data) {
  // The record starts after the 12-byte RIFF header and the 8-byte chunk header. It is 1028 bytes
  // long, so the data must hold at least 1048 bytes; callers check this first.
  std::memcpy(p.base.get(), data + 20, sizeof(Pal::Base));
  // The version, count and flags from the data are replaced, so the palette always has 256 entries
  // and just the entries between the static ones can be animated.
  p.base->version = 0x300;
  p.base->count = 256;
  for (int i = 0; i < 256; ++i) p.base->entries[i].peFlags = flags_for(i);
  HPALETTE made = CreatePalette(reinterpret_cast<const LOGPALETTE*>(p.base.get()));
  if (!made) return 0;
  // The old palette is deleted only once the new one exists, so a failed creation leaves the
  // object with a usable handle.
  if (p.handle) DeleteObject(p.handle);
  p.handle = made;
  std::memcpy(p.current, p.base->entries, sizeof p.current);
  // A 0 from here means only that the screen was not matched, for example on a true-colour display
  // or with a null device context. The new palette is in place all the same.
  return synchronise(p, dc);
}

}  // namespace brx

using namespace brx;

extern "C" {

// A new object has black entries and no GDI palette. Until a load creates one, colours can be
// stored and read, but nothing is sent to the device.
KNHANDLE KN_CreatePalObject(void) { return add(std::make_unique<Pal>()); }

void KN_DeletePalObject(KNHANDLE palette) { remove_object(palette, Kind::Pal); }

int KN_UpdatePal(KNHANDLE palette, HWND window, int force_background) {
  Pal* p = find<Pal>(palette);
  if (!p || !p->handle) return 0;
  int changed = 0;
  // The result is the number of entries RealizePalette mapped anew, or 0 when the window gave no
  // device context.
  with_window_palette(window, p->handle, force_background ? TRUE : FALSE,
                      [&](HDC dc) { changed = static_cast<int>(RealizePalette(dc)); });
  return changed;
}

int KN_LoadPalFromData(KNHANDLE palette, HDC dc, const void* data) {
  Pal* p = find<Pal>(palette);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  if (!p || !palette_image_ok(bytes)) return 0;
  return load_palette(*p, dc, bytes);
}

int KN_LoadPalFromFile(KNHANDLE palette, HDC dc, const char* path) {
  Pal* p = find<Pal>(palette);
  if (!p || !path) return 0;
  HANDLE f = CreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return 0;
  const DWORD size = GetFileSize(f, nullptr);
  std::vector<std::uint8_t> data;
  // INVALID_FILE_SIZE is tested first because it is also a very large number. Files over 16 MB are
  // refused before memory is taken for them.
  bool ok = size != INVALID_FILE_SIZE && size >= 1048 && size <= (1u << 24);
  if (ok) {
    data.resize(size);
    DWORD got = 0;
    ok = ReadFile(f, data.data(), size, &got, nullptr) && got == size;
  }
  CloseHandle(f);
  if (!ok || !palette_data_ok(data.data(), data.size())) return 0;
  return load_palette(*p, dc, data.data());
}

std::uint32_t KN_GetPaletteIndex(KNHANDLE palette, int index) {
  Pal* p = find<Pal>(palette);
  if (!p || index < 0 || index > 255) return 0;
  const PALETTEENTRY& e = p->base->entries[index];
  // Red is the lowest byte: (10, 20, 30) gives 0x1E140A. The colour comes from the base table, so
  // a running fade does not change it.
  return e.peRed | (e.peGreen << 8) | (static_cast<std::uint32_t>(e.peBlue) << 16);
}

int KN_SetPaletteIndex(KNHANDLE palette, int index, const std::uint32_t* colour) {
  Pal* p = find<Pal>(palette);
  if (!p || !colour || index < 0 || index > 255) return 0;
  const PALETTEENTRY e{static_cast<BYTE>(*colour), static_cast<BYTE>(*colour >> 8),
                       static_cast<BYTE>(*colour >> 16), kAnimated};
  // Both tables take the colour, so a later fade or restore starts from it. This happens even
  // without a GDI palette, although the call then returns 0.
  p->base->entries[index] = e;
  p->current[index] = e;
  if (!p->handle) return 0;
  return static_cast<int>(SetPaletteEntries(p->handle, static_cast<UINT>(index), 1, &p->current[index]));
}

int KN_FadePaletteRangeToBlack(KNHANDLE palette, HWND window, int first, int count) {
  Pal* p = find<Pal>(palette);
  if (!p) return 0;
  // Each call darkens by one sixteenth, so the caller repeats it while it returns 1. The step goes
  // from 16 down to 0 in sixteen calls; the seventeenth changes no colour, resets the step for the
  // next fade and returns 0.
  if (p->fadeStep == 0) {
    p->fadeStep = 16;
    return 0;
  }
  --p->fadeStep;
  if (first < 0) {
    // The part of the range below 0 is cut off: first -10 with count 30 becomes entries 0 to 19.
    count += first;
    first = 0;
  }
  if (count > 256 - first) count = 256 - first;
  for (int i = first; i < first + count; ++i) {
    const PALETTEENTRY& b = p->base->entries[i];
    // The share is taken from the base colour each time, so rounding does not add up. A red of 200
    // becomes 187 at step 15, 100 at step 8 and 0 at step 0.
    p->current[i].peRed = static_cast<BYTE>(b.peRed * p->fadeStep / 16);
    p->current[i].peGreen = static_cast<BYTE>(b.peGreen * p->fadeStep / 16);
    p->current[i].peBlue = static_cast<BYTE>(b.peBlue * p->fadeStep / 16);
  }
  if (p->handle && count > 0) {
    with_window_palette(window, p->handle, FALSE, [&](HDC dc) {
      RealizePalette(dc);
      // AnimatePalette changes the screen at once, but only for entries marked PC_RESERVED. Other
      // entries in the range darken in the current table and keep their colour on screen.
      AnimatePalette(p->handle, static_cast<UINT>(first), static_cast<UINT>(count),
                     &p->current[first]);
    });
  }
  return 1;
}

int KN_RestorePalette(KNHANDLE palette, HWND window) {
  Pal* p = find<Pal>(palette);
  if (!p) return 0;
  // A fade writes to the current table alone, so the base table still has the full colours to copy
  // back.
  for (int i = 0; i < 256; ++i) {
    p->current[i] = p->base->entries[i];
    p->current[i].peFlags = flags_for(i);
  }
  if (p->handle) {
    // Entries 0 to 254: the last static colour stays as it is.
    SetPaletteEntries(p->handle, 0, 255, p->current);
    with_window_palette(window, p->handle, FALSE, [](HDC dc) { RealizePalette(dc); });
  }
  return 1;
}

HPALETTE KN_GetPaletteHandle(KNHANDLE palette) {
  Pal* p = find<Pal>(palette);
  return p ? p->handle : nullptr;
}

int KN_ReservePaletteRange(KNHANDLE palette, int first, int count, int reserve) {
  Pal* p = find<Pal>(palette);
  if (!p || first < 0 || first > 255 || count <= 0) return 0;
  if (count > 256 - first) count = 256 - first;
  // The flags decide which entries a fade can change on screen. KN_RestorePalette sets the
  // palette's flags by index again, so a range reserved or freed here has to be set once more
  // after it.
  for (int i = first; i < first + count; ++i) p->base->entries[i].peFlags = reserve ? kAnimated : 0;
  if (!p->handle) return 0;
  return static_cast<int>(SetPaletteEntries(p->handle, static_cast<UINT>(first),
                                            static_cast<UINT>(count), &p->base->entries[first]));
}

}  // extern "C"
