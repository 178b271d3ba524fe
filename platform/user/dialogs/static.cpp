// The "STATIC" class: text, icons, bitmaps, rectangles and frames.
#include "user/dialogs/common.h"
#include "user/dialogs/dialogs.h"
#include "user/dialogs/resources.h"

namespace plat::dlg {

namespace {

// Shows text, an icon, a bitmap, a rectangle or a frame, chosen by the type bits of the window
// style. At creation an icon or bitmap static loads the resource its window text names; later the
// STM_ messages swap the handles. Each change only invalidates the window, and paint() then draws
// from the current style, text, font and handles. Clicks reach the parent only with SS_NOTIFY.
class Static final : public Control {
 public:
  using Control::Control;

  LRESULT handle(UINT msg, WPARAM wp, LPARAM lp) override {
    switch (msg) {
      case WM_CREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lp);
        DWORD t = type();
        if (cs && cs->lpszName && cs->lpszName[0] && (t == SS_ICON || t == SS_BITMAP)) {
          // The window text names the resource.
          if (t == SS_ICON) {
            icon_ = LoadIcon(cs->hInstance, cs->lpszName);
            // The window takes the icon's size once it exists (the WM_SIZE after creation).
            if (icon_ && !(style() & (SS_CENTERIMAGE | SS_REALSIZEIMAGE))) need_fit_ = true;
          } else {
            bitmap_ = LoadBitmap(cs->hInstance, cs->lpszName);
          }
        }
        return def(msg, wp, lp);
      }
      case WM_SIZE:
        if (need_fit_) {
          // Cleared first, because SetWindowPos in fit_to_icon() can send WM_SIZE again; the
          // nested message then takes the ordinary path.
          need_fit_ = false;
          fit_to_icon();
          return 0;
        }
        return def(msg, wp, lp);
      case WM_NCHITTEST:
        // Mouse input goes through a static to what lies below, unless it notifies.
        if (!(style() & SS_NOTIFY)) return HTTRANSPARENT;
        return HTCLIENT;
      case WM_GETDLGCODE:
        return DLGC_STATIC;
      case WM_SETFONT:
        font_ = reinterpret_cast<HFONT>(wp);
        if (lp) InvalidateRect(hwnd_, nullptr, TRUE);
        return 0;
      case WM_GETFONT:
        return reinterpret_cast<LRESULT>(font_);
      case WM_ERASEBKGND:
        return 1;
      case WM_PAINT:
        return paint_message();
      case WM_SETTEXT:
      case WM_ENABLE: {
        // Runs first so that the new text or enabled state is in place for the repaint, as paint()
        // reads both from the window.
        LRESULT r = def(msg, wp, lp);
        InvalidateRect(hwnd_, nullptr, TRUE);
        return r;
      }
      case WM_LBUTTONDOWN:
        if (style() & SS_NOTIFY) notify(hwnd_, STN_CLICKED);
        return 0;
      case WM_LBUTTONDBLCLK:
        if (style() & SS_NOTIFY) notify(hwnd_, STN_DBLCLK);
        return 0;
      case STM_GETICON:
        return reinterpret_cast<LRESULT>(icon_);
      case STM_SETICON: {
        // Neither icon is freed here: the old handle goes back to the sender. The window keeps its
        // size, since only WM_CREATE asks for a fit.
        HICON old = icon_;
        icon_ = reinterpret_cast<HICON>(wp);
        InvalidateRect(hwnd_, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(old);
      }
      case STM_GETIMAGE:
        return wp == 0 /*IMAGE_BITMAP*/ ? reinterpret_cast<LRESULT>(bitmap_) : reinterpret_cast<LRESULT>(icon_);
      case STM_SETIMAGE: {
        LRESULT old;
        if (wp == 0) {
          old = reinterpret_cast<LRESULT>(bitmap_);
          bitmap_ = reinterpret_cast<HBITMAP>(lp);
        } else {
          old = reinterpret_cast<LRESULT>(icon_);
          icon_ = reinterpret_cast<HICON>(lp);
        }
        InvalidateRect(hwnd_, nullptr, TRUE);
        return old;
      }
      default:
        return def(msg, wp, lp);
    }
  }

 private:
  // The type is a number, not a set of flags: SS_ICON is 3, which shares bits with SS_CENTER (1)
  // and SS_RIGHT (2), so compare it as a whole.
  DWORD type() const { return style() & SS_TYPEMASK; }

  void fit_to_icon() {
    const res::IconObject* o = res::icon_object(icon_);
    if (!o) return;
    SetWindowPos(hwnd_, nullptr, 0, 0, o->image.width, o->image.height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  void paint(HDC dc) override {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    DWORD t = type();
    switch (t) {
      case SS_BLACKRECT: fill(dc, rc, sys(COLOR_WINDOWFRAME)); return;
      case SS_GRAYRECT: fill(dc, rc, sys(COLOR_BTNSHADOW)); return;
      case SS_WHITERECT: fill(dc, rc, sys(COLOR_BTNHIGHLIGHT)); return;
      case SS_BLACKFRAME: frame_rect(dc, rc, sys(COLOR_WINDOWFRAME)); return;
      case SS_GRAYFRAME: frame_rect(dc, rc, sys(COLOR_BTNSHADOW)); return;
      case SS_WHITEFRAME: frame_rect(dc, rc, sys(COLOR_BTNHIGHLIGHT)); return;
      case SS_ETCHEDHORZ: etched_line(dc, rc, false); return;
      case SS_ETCHEDVERT: etched_line(dc, rc, true); return;
      case SS_ETCHEDFRAME: frame_etched(dc, rc); return;
      case SS_OWNERDRAW: {
        DRAWITEMSTRUCT di{};
        di.CtlType = ODT_STATIC;
        di.CtlID = static_cast<UINT>(id());
        di.itemAction = ODA_DRAWENTIRE;
        di.hwndItem = hwnd_;
        di.hDC = dc;
        di.rcItem = rc;
        // SendMessage returns only after the parent has handled the message, so di can live on the
        // stack. The parent draws everything, background included.
        SendMessage(GetParent(hwnd_), WM_DRAWITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
        return;
      }
      default: break;
    }
    // Has to come before the text is drawn: the label takes its colour from GetTextColor(dc),
    // which the answer to WM_CTLCOLORSTATIC may have set.
    HBRUSH bg = control_colors(hwnd_, dc, WM_CTLCOLORSTATIC);
    FillRect(dc, &rc, bg);
    if (t == SS_ICON) {
      if (!icon_) return;
      const res::IconObject* o = res::icon_object(icon_);
      int w = o ? o->image.width : 32, h = o ? o->image.height : 32;
      int x = 0, y = 0;
      if (style() & SS_CENTERIMAGE) {
        // A 32-pixel icon in a 100 x 60 client area lands at 34, 14. One larger than the area gets
        // a negative offset and loses equal parts on both sides.
        x = (width(rc) - w) / 2;
        y = (height(rc) - h) / 2;
      }
      DrawIcon(dc, x, y, icon_);
      return;
    }
    if (t == SS_BITMAP) {
      if (!bitmap_) return;
      BITMAP bm{};
      if (!GetObject(bitmap_, sizeof bm, &bm)) return;
      HDC mem = CreateCompatibleDC(dc);
      HGDIOBJ old = SelectObject(mem, bitmap_);
      int x = 0, y = 0;
      if (style() & SS_CENTERIMAGE) {
        x = (width(rc) - bm.bmWidth) / 2;
        y = (height(rc) - bm.bmHeight) / 2;
      }
      BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
      // A bitmap can be selected into only one memory DC at a time, so it is taken out before the
      // DC goes; the handle itself stays with the control.
      SelectObject(mem, old);
      DeleteDC(mem);
      return;
    }
    UINT fmt = DT_EXPANDTABS;
    switch (t) {
      case SS_CENTER: fmt |= DT_CENTER | DT_WORDBREAK; break;
      case SS_RIGHT: fmt |= DT_RIGHT | DT_WORDBREAK; break;
      case SS_SIMPLE:
      case SS_LEFTNOWORDWRAP: fmt |= DT_LEFT | DT_SINGLELINE; break;
      default: fmt |= DT_LEFT | DT_WORDBREAK; break;
    }
    if (style() & SS_NOPREFIX) fmt |= DT_NOPREFIX;
    // DT_VCENTER works only with DT_SINGLELINE, so centring gives up word wrap and a long text
    // stays on one line.
    if (style() & SS_CENTERIMAGE) fmt = (fmt & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
    draw_label(dc, font_, window_text(hwnd_), rc, fmt, IsWindowEnabled(hwnd_) != 0, GetTextColor(dc));
  }

  HICON icon_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  bool need_fit_ = false;
};

}  // namespace

// Without CS_DBLCLKS no WM_LBUTTONDBLCLK would arrive and STN_DBLCLK would not be sent. Sizing
// redraws everything because centred content moves.
void register_static_class() {
  register_control_class("STATIC", control_proc<Static>, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
}

}  // namespace plat::dlg
