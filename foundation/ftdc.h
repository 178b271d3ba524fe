// The device-context wrapper through which the multi-design family draws, with the
// program's guards (minimum sizes, stretch limits, clamping to the screen).
#pragma once
#include "ftrect.h"
#include "winapi.h"

class ft_Window;
class ft_Pen;
class ft_Brush;
class ft_Font;
class ft_Palette;
class ft_Color;
class ft_Region;

// Holds a device-context handle; deletes it when still set.
class ft_DcBase {
 public:
  ft_DcBase() = default;
  virtual ~ft_DcBase();
  ft_DcBase(const ft_DcBase&) = delete;
  ft_DcBase& operator=(const ft_DcBase&) = delete;

  HDC handle = nullptr;
};

class ft_Dc : public ft_DcBase {
 public:
  // BeginPaint on the window.
  explicit ft_Dc(ft_Window& window);
  // Restores the font, pen and brush it replaced, then EndPaint.
  ~ft_Dc() override;

  void paint_rect(ft_Rect& out) const;

  void select_pen(const ft_Pen& pen);
  void restore_pen();
  void select_brush(const ft_Brush& brush);
  void restore_brush();
  void select_font(ft_Font& font);
  void restore_font();
  void select_palette(ft_Palette& palette);
  void set_bk_color(const ft_Color& colour);
  void set_rop2(int mode);

  BOOL rectangle(const ft_Rect& r);
  BOOL ellipse(const ft_Rect& r);
  BOOL round_rect(const ft_Rect& r, int w, int h);
  void frame_rect(int left, int top, int right, int bottom);
  BOOL polygon(const POINT* points, int count);
  BOOL text_out(int x, int y, const char* text);
  BOOL pat_blt(int x, int y, int w, int h, DWORD rop);
  int fill_rect(const ft_Rect& r, const ft_Brush& brush);
  int fill_screen(const ft_Brush& brush);
  BOOL fill_round_rect(const ft_Rect& r, const ft_Brush& brush);
  BOOL fill_ellipse(const ft_Rect& r, const ft_Brush& brush);
  BOOL fill_polygon(const POINT* points, int count, const ft_Brush& brush);
  BOOL flood_fill(int x, int y, const ft_Color& border);
  BOOL flood_fill_same(int x, int y);
  BOOL scroll(const ft_Rect& r, int dx, int dy);
  BOOL stretch_blt(int x, int y, int w, int h, int sx, int sy, int sw, int sh, DWORD rop);
  BOOL invert_rect(const ft_Rect& r);
  BOOL invert_rgn(const ft_Region& region);

  PAINTSTRUCT ps{};
  ft_Window* window = nullptr;
  HFONT old_font = nullptr;
  HFONT made_font = nullptr;
  HPEN old_pen = nullptr;
  HBRUSH old_brush = nullptr;
};

// The window's client area, or the whole screen without a window.
ft_Rect screen_rect(ft_Window* window);
// True when the cursor is more than 19 pixels away from the point on either axis.
bool cursor_moved(const POINT& p);
void get_cursor_pos(POINT& out);
