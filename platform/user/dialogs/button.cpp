// The "BUTTON" class: push buttons, check boxes, radio buttons, group boxes and
// owner-drawn buttons.
#include "user/dialogs/common.h"
#include "user/dialogs/dialogs.h"
#include "user/dialogs/resources.h"

namespace plat::dlg {

namespace {

class Button final : public Control {
 public:
  using Control::Control;

  LRESULT handle(UINT msg, WPARAM wp, LPARAM lp) override {
    switch (msg) {
      case WM_GETDLGCODE: {
        DWORD t = type();
        if (t == BS_GROUPBOX) return DLGC_STATIC;
        if (t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON) return DLGC_BUTTON | DLGC_RADIOBUTTON;
        if (t == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (t == BS_PUSHBUTTON || t == BS_OWNERDRAW || t == BS_USERBUTTON || t == BS_PUSHBOX)
          return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        return DLGC_BUTTON;
      }
      case WM_NCHITTEST:
        if (type() == BS_GROUPBOX) return HTTRANSPARENT;
        return def(msg, wp, lp);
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
        LRESULT r = def(msg, wp, lp);
        InvalidateRect(hwnd_, nullptr, TRUE);
        return r;
      }
      case WM_LBUTTONDBLCLK:
      case WM_LBUTTONDOWN:
        if (type() == BS_GROUPBOX) return 0;
        SetFocus(hwnd_);
        SetCapture(hwnd_);
        tracking_ = true;
        set_pushed(true);
        return 0;
      case WM_MOUSEMOVE:
        if (tracking_) set_pushed(inside(lp));
        return 0;
      case WM_LBUTTONUP:
        if (tracking_) {
          tracking_ = false;
          bool in = inside(lp);
          set_pushed(false);
          ReleaseCapture();
          if (in) click();
        }
        return 0;
      case WM_CAPTURECHANGED:
        if (tracking_ && reinterpret_cast<HWND>(lp) != hwnd_) {
          tracking_ = false;
          set_pushed(false);
        }
        return 0;
      case WM_KEYDOWN:
        if (wp == VK_SPACE && type() != BS_GROUPBOX) {
          space_ = true;
          set_pushed(true);
          return 0;
        }
        return def(msg, wp, lp);
      case WM_KEYUP:
        if (wp == VK_SPACE && space_) {
          space_ = false;
          set_pushed(false);
          click();
          return 0;
        }
        return def(msg, wp, lp);
      case WM_CHAR: {
        DWORD t = type();
        if (t == BS_CHECKBOX || t == BS_AUTOCHECKBOX) {
          // '+' and '=' check, '-' clears, as on Windows.
          if (wp == '+' || wp == '=') return handle(BM_SETCHECK, BST_CHECKED, 0);
          if (wp == '-') return handle(BM_SETCHECK, BST_UNCHECKED, 0);
        }
        return 0;
      }
      case WM_SETFOCUS:
        focused_ = true;
        InvalidateRect(hwnd_, nullptr, FALSE);
        if (style() & BS_NOTIFY) notify(hwnd_, BN_SETFOCUS);
        return 0;
      case WM_KILLFOCUS:
        focused_ = false;
        if (space_) {
          space_ = false;
          set_pushed(false);
        }
        InvalidateRect(hwnd_, nullptr, FALSE);
        if (style() & BS_NOTIFY) notify(hwnd_, BN_KILLFOCUS);
        return 0;
      case BM_GETCHECK:
        return check_;
      case BM_SETCHECK: {
        DWORD t = type();
        if (t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON || t == BS_GROUPBOX || t == BS_OWNERDRAW) return 0;
        int v = static_cast<int>(wp);
        if (v == BST_INDETERMINATE && t != BS_3STATE && t != BS_AUTO3STATE) v = BST_CHECKED;
        if (v != BST_INDETERMINATE && v != BST_CHECKED) v = BST_UNCHECKED;
        if (t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON) {
          // The checked radio button is the one the tab key reaches.
          DWORD s = style();
          DWORD ns = v ? (s | WS_TABSTOP) : (s & ~WS_TABSTOP);
          if (ns != s) SetWindowLongPtr(hwnd_, GWL_STYLE, static_cast<LONG_PTR>(ns));
        }
        if (v != check_) {
          check_ = v;
          InvalidateRect(hwnd_, nullptr, FALSE);
        }
        return 0;
      }
      case BM_GETSTATE:
        return check_ | (pushed_ ? BST_PUSHED : 0) | (focused_ ? BST_FOCUS : 0);
      case BM_SETSTATE:
        set_pushed(wp != 0);
        return 0;
      case BM_SETSTYLE: {
        DWORD s = (style() & ~0xFFFFu) | static_cast<DWORD>(wp & 0xFFFF);
        SetWindowLongPtr(hwnd_, GWL_STYLE, static_cast<LONG_PTR>(s));
        if (lp) InvalidateRect(hwnd_, nullptr, TRUE);
        return 0;
      }
      case BM_CLICK:
        if (IsWindowEnabled(hwnd_) && type() != BS_GROUPBOX) click();
        return 0;
      case BM_GETIMAGE:
        return reinterpret_cast<LRESULT>(wp == 1 /*IMAGE_ICON*/ ? static_cast<HANDLE>(icon_) : bitmap_);
      case BM_SETIMAGE: {
        HANDLE old;
        if (wp == 1) {
          old = icon_;
          icon_ = reinterpret_cast<HICON>(lp);
        } else {
          old = bitmap_;
          bitmap_ = reinterpret_cast<HBITMAP>(lp);
        }
        InvalidateRect(hwnd_, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(old);
      }
      default:
        return def(msg, wp, lp);
    }
  }

 private:
  DWORD type() const { return style() & BS_TYPEMASK; }

  bool inside(LPARAM lp) const {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    return PtInRect(&rc, p) != 0;
  }

  void set_pushed(bool p) {
    if (p == pushed_) return;
    pushed_ = p;
    InvalidateRect(hwnd_, nullptr, FALSE);
  }

  // The state change of an automatic button, then BN_CLICKED to the parent.
  void click() {
    switch (type()) {
      case BS_AUTOCHECKBOX:
        handle(BM_SETCHECK, check_ ? BST_UNCHECKED : BST_CHECKED, 0);
        break;
      case BS_AUTO3STATE:
        handle(BM_SETCHECK, (check_ + 1) % 3, 0);
        break;
      case BS_AUTORADIOBUTTON: {
        // Unchecks the other automatic radio buttons of the group.
        HWND parent = GetParent(hwnd_);
        if (parent) {
          HWND h = hwnd_;
          for (HWND x = GetNextDlgGroupItem(parent, h, FALSE); x && x != h;
               x = GetNextDlgGroupItem(parent, x, FALSE)) {
            if (SendMessage(x, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)
              if ((static_cast<DWORD>(GetWindowLongPtr(x, GWL_STYLE)) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
                SendMessage(x, BM_SETCHECK, BST_UNCHECKED, 0);
          }
        }
        handle(BM_SETCHECK, BST_CHECKED, 0);
        break;
      }
      default: break;
    }
    notify(hwnd_, BN_CLICKED);
  }

  void paint(HDC dc) override {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    DWORD t = type();
    bool enabled = IsWindowEnabled(hwnd_) != 0;
    std::string text = window_text(hwnd_);
    if (t == BS_OWNERDRAW) {
      DRAWITEMSTRUCT di{};
      di.CtlType = ODT_BUTTON;
      di.CtlID = static_cast<UINT>(id());
      di.itemAction = ODA_DRAWENTIRE;
      di.itemState = (pushed_ ? ODS_SELECTED : 0) | (focused_ ? ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
      di.hwndItem = hwnd_;
      di.hDC = dc;
      di.rcItem = rc;
      SendMessage(GetParent(hwnd_), WM_DRAWITEM, static_cast<WPARAM>(di.CtlID), reinterpret_cast<LPARAM>(&di));
      return;
    }
    bool push_like = t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON || t == BS_USERBUTTON ||
                     t == BS_PUSHBOX || (style() & BS_PUSHLIKE);
    if (push_like) {
      paint_push(dc, rc, text, enabled, t == BS_DEFPUSHBUTTON);
      return;
    }
    HBRUSH bg = control_colors(hwnd_, dc, WM_CTLCOLORSTATIC);
    COLORREF text_color = GetTextColor(dc);
    if (t == BS_GROUPBOX) {
      paint_group(dc, rc, text, enabled, bg, text_color);
      return;
    }
    FillRect(dc, &rc, bg);
    bool radio = t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON;
    int box = radio ? 12 : 13;
    bool left_text = (style() & BS_LEFTTEXT) != 0;
    int by = (height(rc) - box) / 2;
    int bx = left_text ? rc.right - box : 0;
    RECT b{bx, by, bx + box, by + box};
    if (radio)
      paint_radio(dc, b, enabled);
    else
      paint_check(dc, b, enabled);
    RECT tr = left_text ? RECT{0, 0, rc.right - box - 4, rc.bottom} : RECT{box + 4, 0, rc.right, rc.bottom};
    UINT fmt = (style() & BS_MULTILINE) ? DT_WORDBREAK : (DT_SINGLELINE | DT_VCENTER);
    if ((style() & BS_CENTER) == BS_CENTER) fmt |= DT_CENTER;
    else if (style() & BS_RIGHT) fmt |= DT_RIGHT;
    if (style() & BS_MULTILINE) {
      // Vertically centred block of wrapped lines.
      RECT calc = tr;
      HGDIOBJ old = SelectObject(dc, font_or_default(font_));
      DrawText(dc, text.c_str(), static_cast<int>(text.size()), &calc, fmt | DT_CALCRECT);
      SelectObject(dc, old);
      int dy = (height(tr) - height(calc)) / 2;
      if (dy > 0) tr.top += dy;
    }
    draw_label(dc, font_, text, tr, fmt, enabled, text_color);
    if (focused_ && !text.empty()) {
      SIZE s = text_size(dc, font_, text);
      int fx = tr.left - 1;
      if (fmt & DT_CENTER) fx = tr.left + (width(tr) - s.cx) / 2 - 1;
      else if (fmt & DT_RIGHT) fx = tr.right - s.cx - 1;
      int fy = (height(rc) - s.cy) / 2 - 1;
      RECT fr{fx, std::max(0, fy), fx + s.cx + 2, std::min(static_cast<int>(rc.bottom), fy + s.cy + 2)};
      if (!(style() & BS_MULTILINE)) focus_rect(dc, fr);
    }
  }

  void paint_push(HDC dc, RECT rc, const std::string& text, bool enabled, bool is_default) {
    fill(dc, rc, sys(COLOR_BTNFACE));
    if (pushed_ || check_ == BST_CHECKED) {
      if (is_default || pushed_) frame_pushed(dc, rc);
      else frame_sunken(dc, rc);
    } else {
      frame_raised(dc, rc, is_default);
    }
    RECT tr = rc;
    InflateRect(&tr, -4, -4);
    if (pushed_) OffsetRect(&tr, 1, 1);
    HICON icon = icon_;
    if ((style() & BS_ICON) && icon) {
      const res::IconObject* o = res::icon_object(icon);
      int w = o ? o->image.width : 32, h = o ? o->image.height : 32;
      DrawIcon(dc, (tr.left + tr.right - w) / 2, (tr.top + tr.bottom - h) / 2, icon);
    } else {
      UINT fmt = DT_CENTER | ((style() & BS_MULTILINE) ? DT_WORDBREAK : (DT_SINGLELINE | DT_VCENTER));
      draw_label(dc, font_, text, tr, fmt, enabled, sys(COLOR_BTNTEXT));
    }
    if (focused_) {
      RECT fr = rc;
      InflateRect(&fr, is_default ? -4 : -3, is_default ? -4 : -3);
      focus_rect(dc, fr);
    }
  }

  void paint_group(HDC dc, RECT rc, const std::string& text, bool enabled, HBRUSH, COLORREF color) {
    SIZE s = text_size(dc, font_, text.empty() ? std::string() : text);
    int top = s.cy / 2;
    RECT frame{rc.left, rc.top + top, rc.right, rc.bottom};
    frame_etched(dc, frame);
    if (!text.empty()) {
      RECT tr{rc.left + 8, rc.top, rc.left + 8 + s.cx + 4, rc.top + s.cy};
      fill(dc, tr, sys(COLOR_BTNFACE));
      tr.left += 2;
      draw_label(dc, font_, text, tr, DT_LEFT | DT_TOP | DT_SINGLELINE, enabled, color);
    }
  }

  void paint_check(HDC dc, RECT b, bool enabled) {
    frame_sunken(dc, b);
    RECT in{b.left + 2, b.top + 2, b.right - 2, b.bottom - 2};
    fill(dc, in, (pushed_ || !enabled) ? sys(COLOR_BTNFACE) : sys(COLOR_WINDOW));
    if (check_ == BST_CHECKED) draw_check(dc, in, enabled ? sys(COLOR_WINDOWTEXT) : sys(COLOR_BTNSHADOW));
    if (check_ == BST_INDETERMINATE) draw_check(dc, in, sys(COLOR_BTNSHADOW));
  }

  void paint_radio(HDC dc, RECT b, bool enabled) {
    COLORREF inner = (pushed_ || !enabled) ? sys(COLOR_BTNFACE) : sys(COLOR_WINDOW);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 12; ++x) {
        double dx = x + 0.5 - 6, dy = y + 0.5 - 6, d = dx * dx + dy * dy;
        if (d > 36.5) continue;
        bool upper_left = x + y < 11;
        COLORREF c;
        if (d > 20.3) c = upper_left ? sys(COLOR_BTNSHADOW) : sys(COLOR_BTNHIGHLIGHT);
        else if (d > 12.3) c = upper_left ? sys(COLOR_3DDKSHADOW) : sys(COLOR_3DLIGHT);
        else if (check_ && d <= 3.3) c = enabled ? sys(COLOR_WINDOWTEXT) : sys(COLOR_BTNSHADOW);
        else c = inner;
        fill(dc, b.left + x, b.top + y, b.left + x + 1, b.top + y + 1, c);
      }
  }

  int check_ = BST_UNCHECKED;
  bool pushed_ = false;
  bool focused_ = false;
  bool tracking_ = false;
  bool space_ = false;
  HICON icon_ = nullptr;
  HBITMAP bitmap_ = nullptr;
};

}  // namespace

void register_button_class() {
  register_control_class("BUTTON", control_proc<Button>, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
}

}  // namespace plat::dlg
