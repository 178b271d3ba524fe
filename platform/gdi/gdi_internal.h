// The seams of the GDI core: the object table (shared with the font side), what the
// text side needs from a device context, and what the window manager and the back
// ends need from the screen. The GDI core implements everything declared here.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gdi/object_table.h"
#include "win_gdi.h"
#include "win_types.h"

namespace plat::gdi {

// ---- Object table -----------------------------------------------------------------
// Every GDI object (pen, brush, font, bitmap, region, palette) lives in one table;
// a handle is an opaque key into it, so stale or foreign handles are detected.
struct GdiObject {
  virtual ~GdiObject() = default;
  DWORD type = 0;      // OBJ_PEN, OBJ_BRUSH, OBJ_FONT, OBJ_BITMAP, OBJ_REGION, OBJ_PAL ...
  bool stock = false;  // stock objects ignore DeleteObject
  int dc_refs = 0;     // how many DCs have it selected (DeleteObject refuses while > 0)
  // GetObject: copies up to cb bytes of the object's description; returns bytes
  // copied, or the size needed when out is null.
  virtual int get_object(int cb, void* out) const = 0;
};

HGDIOBJ add_object(std::unique_ptr<GdiObject> obj);
// Removes an object from the table (what DeleteObject does after its checks).
bool remove_object(HGDIOBJ h);
// Live objects in the table, stock objects excepted (for leak checks in tests).
std::size_t live_object_count();
// The object behind a handle, or null when unknown, deleted, or not of `type` (0: any).
inline GdiObject* find_object(HGDIOBJ h, DWORD type = 0) {
  GdiObject* o = table_detail::lookup(h);
  if (!o || type == 0 || o->type == type) return o;
  // A memory DC answers to OBJ_DC look-ups too.
  return type == OBJ_DC && o->type == OBJ_MEMDC ? o : nullptr;
}
template <class T>
T* find(HGDIOBJ h, DWORD type) { return static_cast<T*>(find_object(h, type)); }

// ---- Fonts (implemented by the text side) -----------------------------------------
// The stock font for SYSTEM_FONT, ANSI_VAR_FONT, ANSI_FIXED_FONT, DEFAULT_GUI_FONT,
// OEM_FIXED_FONT, SYSTEM_FIXED_FONT, DEVICE_DEFAULT_FONT; null for other ids.
HFONT stock_font(int stock_id);

// ---- What the text side needs from a DC --------------------------------------------
struct TextState {
  COLORREF text_color = 0;
  COLORREF bk_color = 0xFFFFFF;
  int bk_mode = 2;      // OPAQUE
  UINT text_align = 0;  // TA_LEFT | TA_TOP | TA_NOUPDATECP
  HFONT font = nullptr; // the selected font (a stock font by default)
  POINT cur_pos{0, 0};  // logical current position (TA_UPDATECP)
};
bool get_text_state(HDC dc, TextState& out);
bool set_current_position(HDC dc, POINT logical);

// Paints `color` on every pixel whose mask byte is non-zero. Mask rows are top-down;
// (x, y) is the logical position of the mask's top-left pixel. Honours the DC's
// origins and clipping; pixels are written with R2_COPYPEN.
bool draw_mask(HDC dc, int x, int y, const std::uint8_t* mask, int w, int h, int stride,
               COLORREF color);
// Fills a logical rectangle (right and bottom excluded) with a colour, clipped.
bool fill_solid(HDC dc, const RECT& logical, COLORREF color);

// ---- The screen, for the window manager and the back ends -------------------------
struct ScreenInfo {
  int width = 0;
  int height = 0;
  int storage_bpp = 32;   // 8 (palette device) or 32
  int reported_bpp = 32;  // BITSPIXEL: 8, 16, 24 or 32
};
ScreenInfo screen_info();
// Display-mode switch: a new size and depth; the screen is cleared to the desktop.
bool set_screen_mode(int width, int height, int bpp);

// Bumped on every change of screen pixels or of the system palette, so a back end
// presents only when something changed.
std::uint64_t screen_generation();
// Called (from any thread, possibly under GDI locks: keep it short and lock-free) when
// the screen changes after the back end last took its picture.
void set_screen_change_hook(void (*hook)());
// The screen as 0x00RRGGBB pixels, row by row (palette indices resolved through the
// current system palette).
void screen_rgb(std::vector<std::uint32_t>& out);
// One screen pixel as 0x00RRGGBB; 0xFFFFFFFF outside the screen.
std::uint32_t screen_rgb_at(int x, int y);
// Where the screen changed since the last call (which it forgets): the screen cut into
// tiles of tile_w x tile_h pixels, `cols` x `rows` of them; bit c of bits[r] is set
// when the tile in column c of tile row r changed. A change of the whole screen (a
// palette change, a mode switch) sets every bit.
struct ScreenDamage {
  int tile_w = 1, tile_h = 1, cols = 0, rows = 0;
  std::uint64_t bits[64] = {};
  // The system palette changed (bits holds every tile), and the tiles drawn on, which
  // are part of bits: a palette change is sent once, drawing may need a second send.
  bool palette = false;
  std::uint64_t drawn[64] = {};
};
void take_screen_damage(ScreenDamage& out);
// Marks screen pixels changed by another module (the window manager's desktop repaint).
void screen_area_changed(const RECT& r);
// Copies rectangles of the screen as 0x00RRGGBB pixels into `out`, a picture of
// out_w x out_h pixels, each to its own position; false (nothing copied) when the
// screen is not of that size.
bool screen_rgb_rects(std::uint32_t* out, int out_w, int out_h, const RECT* rects, std::size_t n);
// The same into a picture with rows `pitch` bytes apart where screen pixel (x, y) lies
// at pixel (x + dx, y + dy) (a window's surface showing part of the screen); the
// rectangles lie within the screen of screen_w x screen_h and their pixels within the
// picture.
bool screen_rgb_rects(std::uint8_t* out, std::ptrdiff_t pitch, int dx, int dy, int screen_w, int screen_h,
                      const RECT* rects, std::size_t n);
// n 8-bit indices as 0x00RRGGBB pixels through a table of 256 (the conversion of a
// palette screen's rows above).
void indices_to_rgb(std::uint32_t* out, const std::uint8_t* in, std::size_t n, const std::uint32_t* table);
// Repaints a rectangle of the screen (screen coordinates) with the desktop picture,
// e.g. where a window was uncovered and no window paints.
void draw_desktop(const RECT& screen_rect);
// The picture the real display showed as the program started (0x00RRGGBB rows): the
// desktop from then on, stretched to the screen, unless SAVERS_DESKTOP names a file.
// Paints nothing itself; caches of the desktop compare desktop_generation().
void set_desktop_picture(int w, int h, std::vector<std::uint32_t> rgb);
std::uint64_t desktop_generation();
// PNG snapshot of the screen; false when the file cannot be written.
bool save_screen_png(const std::string& host_path);
// PNG snapshot of a bitmap (DDB or DIB section).
bool save_bitmap_png(HBITMAP bmp, const std::string& host_path);
// Loads an image file (PNG or BMP) as 0x00RRGGBB pixels; false when unreadable.
bool load_image_file(const std::string& path, int& w, int& h, std::vector<std::uint32_t>& px);

// A DC drawing on the screen through a window: `origin` is the screen position of
// logical (0, 0) before the DC's own window/viewport origins, `visible` the part of
// the screen it may touch, in screen coordinates (copied; null: nothing visible).
HDC create_screen_dc(POINT origin, HRGN visible);
void set_screen_dc_area(HDC dc, POINT origin, HRGN visible);

// Called after a palette is realized into the system palette (foreground or
// background), so the window manager can send WM_PALETTECHANGED.
void set_palette_realized_hook(void (*hook)(HPALETTE pal, bool foreground));

}  // namespace plat::gdi
