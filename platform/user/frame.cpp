/*
 * Works out how much of a window its frame takes up and draws that frame. The sizes start from
 * border_width, which picks one border from the style bits; insets adds the edges and the caption
 * to it, and caption_rect places the caption inside it. The painter works from the outside inwards
 * on one shrinking rectangle: border, caption, then the client edge. No state is kept between
 * calls, so callers must pass the same styles to the measuring and the painting.
 */
#include "user/frame.h"

#include <cstring>

#include "gdi/bevel.h"
#include "gdi/gdi_internal.h"
#include "gdi/syscolors.h"
#include "win_font.h"
#include "win_gdi.h"
#include "win_resource.h"

namespace plat::user::frame {

namespace {
// WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so the whole mask is compared; a plain border
// or dialog frame alone is no caption.
bool has_caption(DWORD style) { return (style & WS_CAPTION) == WS_CAPTION; }
bool dialog_frame(DWORD style, DWORD ex) {
  return (style & WS_DLGFRAME) || (ex & WS_EX_DLGMODALFRAME);
}
int caption_height(DWORD ex) { return (ex & WS_EX_TOOLWINDOW) ? kSmallCaption : kCaption; }
}  // namespace

int border_width(DWORD style, DWORD ex) {
  // The order decides when several bits are set: a captioned window carries WS_DLGFRAME too, yet
  // with WS_THICKFRAME it gets 4 pixels, not 3.
  if (style & WS_THICKFRAME) return kThickFrame;
  if (dialog_frame(style, ex)) return kDlgFrame;
  if (style & WS_BORDER) return kBorder;
  return 0;
}

RECT insets(DWORD style, DWORD ex) {
  int b = border_width(style, ex);
  if (ex & WS_EX_CLIENTEDGE) b += kClientEdge;
  if (ex & WS_EX_STATICEDGE) b += kStaticEdge;
  RECT r{b, b, b, b};
  // A thick frame with a caption and a client edge gives 4 + 2 = 6 on each side and 6 + 18 = 24 at
  // the top.
  if (has_caption(style)) r.top += caption_height(ex);
  return r;
}

RECT caption_rect(SIZE size, DWORD style, DWORD ex) {
  if (!has_caption(style)) return RECT{};
  int b = border_width(style, ex);
  return RECT{b, b, size.cx - b, b + caption_height(ex)};
}

void paint(HDC dc, SIZE size, DWORD style, DWORD ex, bool active, const std::string& title, HICON icon) {
  using gdi::sys_color;
  auto fill = [&](LONG l, LONG t, LONG r, LONG b, COLORREF c) {
    gdi::fill_solid(dc, RECT{l, t, r, b}, c);
  };
  const COLORREF face = sys_color(COLOR_BTNFACE);
  RECT r{0, 0, size.cx, size.cy};
  if ((style & WS_THICKFRAME) || dialog_frame(style, ex)) {
    gdi::draw_edge(dc, r, EDGE_RAISED, BF_RECT);
    // The bevel already covers 2 pixels of the border, so 2 rings remain for a thick frame and 1
    // for a dialog frame.
    gdi::frame_rings(dc, r, face, border_width(style, ex) - kBevel);
  } else if (style & WS_BORDER) {
    gdi::frame_rings(dc, r, sys_color(COLOR_WINDOWFRAME), kBorder);
  }
  if (has_caption(style)) {
    const int ch = caption_height(ex);
    // The coloured bar stops one row early: of 18 rows, 17 are caption and the last is the line in
    // the face colour.
    RECT cap{r.left, r.top, r.right, r.top + ch - 1};
    fill(cap.left, cap.top, cap.right, cap.bottom,
         sys_color(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    fill(cap.left, cap.bottom, cap.right, cap.bottom + 1, face);
    int text_right = cap.right - 2;
    if (style & WS_SYSMENU) {
      // The close box: a small raised button with an X.
      RECT b{cap.right - kCaptionButton, cap.top + 2, cap.right - 2, cap.top + 16};
      if (ex & WS_EX_TOOLWINDOW) b = {cap.right - 14, cap.top + 2, cap.right - 2, cap.top + 13};
      RECT body = b;
      gdi::draw_edge(dc, body, EDGE_RAISED, BF_RECT | BF_SOFT | BF_MIDDLE);
      int cx = (b.left + b.right) / 2 - 1, cy = (b.top + b.bottom) / 2 - 1;
      // Two diagonals of seven steps cross at cx, cy; each step is two pixels wide and one high.
      for (int i = -3; i <= 3; ++i) {
        fill(cx + i, cy + i, cx + i + 2, cy + i + 1, sys_color(COLOR_BTNTEXT));
        fill(cx + i, cy - i, cx + i + 2, cy - i + 1, sys_color(COLOR_BTNTEXT));
      }
      // The title's right limit moves to the left of the close box, so a long title ends in an
      // ellipsis before it.
      text_right = b.left - 2;
    }
    int text_left = cap.left + 4;
    if (icon && !(ex & WS_EX_TOOLWINDOW)) {
      DrawIconEx(dc, cap.left + 2, cap.top + (ch - 1 - kCaptionIcon) / 2, icon, kCaptionIcon, kCaptionIcon, 0,
                 nullptr, DI_NORMAL);
      text_left = cap.left + 2 + kCaptionIcon + 3;
    }
    if (!title.empty()) {
      LOGFONT lf{};
      lf.lfHeight = -11;
      lf.lfWeight = FW_BOLD;
      std::strcpy(lf.lfFaceName, "MS Sans Serif");
      HFONT f = CreateFontIndirect(&lf);
      HGDIOBJ old = f ? SelectObject(dc, f) : nullptr;
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, sys_color(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
      RECT tr{text_left, cap.top, text_right, cap.bottom};
      DrawTextA(dc, title.c_str(), -1, &tr,
                DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
      // The font has to be out of the DC before DeleteObject, as a selected font must not be
      // deleted.
      if (old) SelectObject(dc, old);
      if (f) DeleteObject(f);
    }
    r.top += ch;
  }
  if (ex & WS_EX_CLIENTEDGE)
    gdi::draw_edge(dc, r, EDGE_SUNKEN, BF_RECT);
  else if (ex & WS_EX_STATICEDGE)
    gdi::draw_edge(dc, r, BDR_SUNKENOUTER, BF_RECT);
}

}  // namespace plat::user::frame
