// The common controls: track bar, up-down control, progress bar and tab control.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "user/dialogs/common.h"
#include "user/dialogs/dialogs.h"
#include "win_resource.h"

namespace plat::dlg {

namespace {

// ---- Track bar -----------------------------------------------------------------------------
class TrackBar final : public Control {
 public:
  using Control::Control;

  LRESULT handle(UINT msg, WPARAM wp, LPARAM lp) override {
    switch (msg) {
      case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
      case WM_ERASEBKGND:
        return 1;
      case WM_PAINT:
        return paint_message();
      case WM_ENABLE:
      case WM_SETFOCUS:
      case WM_KILLFOCUS:
        focused_ = msg == WM_SETFOCUS ? true : (msg == WM_KILLFOCUS ? false : focused_);
        InvalidateRect(hwnd_, nullptr, FALSE);
        return 0;
      case TBM_GETPOS: return pos_;
      case TBM_GETRANGEMIN: return min_;
      case TBM_GETRANGEMAX: return max_;
      case TBM_SETPOS:
        pos_ = std::clamp(static_cast<int>(lp), min_, max_);
        if (wp) InvalidateRect(hwnd_, nullptr, FALSE);
        return 0;
      case TBM_SETRANGE:
        min_ = static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lp)));
        max_ = std::max(min_, static_cast<int>(static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lp)))));
        range_changed(wp != 0);
        return 0;
      case TBM_SETRANGEMIN:
        min_ = static_cast<int>(lp);
        max_ = std::max(min_, max_);
        range_changed(wp != 0);
        return 0;
      case TBM_SETRANGEMAX:
        max_ = std::max(min_, static_cast<int>(lp));
        range_changed(wp != 0);
        return 0;
      case TBM_SETTICFREQ:
        freq_ = std::max(1, static_cast<int>(wp));
        InvalidateRect(hwnd_, nullptr, FALSE);
        return 0;
      case TBM_SETTIC:
        if (lp <= min_ || lp >= max_) return FALSE;
        tics_.push_back(static_cast<int>(lp));
        InvalidateRect(hwnd_, nullptr, FALSE);
        return TRUE;
      case TBM_CLEARTICS:
        tics_.clear();
        if (wp) InvalidateRect(hwnd_, nullptr, FALSE);
        return 0;
      case TBM_GETNUMTICS:
        if (style() & TBS_NOTICKS) return 0;
        return (style() & TBS_AUTOTICKS) ? (max_ - min_) / freq_ + 1 : static_cast<LRESULT>(tics_.size()) + 2;
      case TBM_SETPAGESIZE: {
        int old = page_;
        page_ = static_cast<int>(lp);
        return old;
      }
      case TBM_GETPAGESIZE: return page_;
      case TBM_SETLINESIZE: {
        int old = line_;
        line_ = static_cast<int>(lp);
        return old;
      }
      case TBM_GETLINESIZE: return line_;
      case WM_KEYDOWN: {
        int code = -1, to = pos_;
        switch (wp) {
          case VK_LEFT: case VK_UP: code = TB_LINEUP; to = pos_ - line_; break;
          case VK_RIGHT: case VK_DOWN: code = TB_LINEDOWN; to = pos_ + line_; break;
          case VK_PRIOR: code = TB_PAGEUP; to = pos_ - page_; break;
          case VK_NEXT: code = TB_PAGEDOWN; to = pos_ + page_; break;
          case VK_HOME: code = TB_TOP; to = min_; break;
          case VK_END: code = TB_BOTTOM; to = max_; break;
          default: break;
        }
        if (code >= 0) {
          move_to(to);
          send(code, 0);
          key_down_ = true;
        }
        return 0;
      }
      case WM_KEYUP:
        if (key_down_) {
          key_down_ = false;
          send(TB_ENDTRACK, 0);
        }
        return 0;
      case WM_LBUTTONDOWN: {
        SetFocus(hwnd_);
        SetCapture(hwnd_);
        int p = along(lp);
        RECT t = thumb();
        int t0 = vert() ? t.top : t.left, t1 = vert() ? t.bottom : t.right;
        if (p >= t0 && p < t1) {
          dragging_ = true;
          grab_ = p - (t0 + t1) / 2;
        } else {
          // A page towards the pointer now, and more in the same direction while the
          // button is held, until the thumb reaches or passes the pointer.
          paging_ = true;
          page_up_ = p < t0;
          page_to_ = p;
          page_toward_pointer();
          SetTimer(hwnd_, kPageRepeat, 400, nullptr);
        }
        return 0;
      }
      case WM_TIMER:
        if (wp == kPageRepeat && paging_) {
          SetTimer(hwnd_, kPageRepeat, 50, nullptr);
          page_toward_pointer();
        }
        return 0;
      case WM_MOUSEMOVE:
        if (paging_) page_to_ = along(lp);
        if (dragging_) {
          int v = value_at(along(lp) - grab_);
          if (v != pos_) {
            move_to(v);
            send(TB_THUMBTRACK, pos_);
          }
        }
        return 0;
      case WM_LBUTTONUP:
      case WM_CAPTURECHANGED:  // another window took the mouse: the press ends here
        if (dragging_ || paging_) {
          bool was_drag = dragging_;
          dragging_ = paging_ = false;
          KillTimer(hwnd_, kPageRepeat);
          if (msg == WM_LBUTTONUP) ReleaseCapture();
          if (was_drag) send(TB_THUMBPOSITION, pos_);
          send(TB_ENDTRACK, 0);
        }
        return 0;
      default:
        return def(msg, wp, lp);
    }
  }

 private:
  bool vert() const { return (style() & TBS_VERT) != 0; }
  int along(LPARAM lp) const { return vert() ? GET_Y_LPARAM(lp) : GET_X_LPARAM(lp); }

  static constexpr UINT_PTR kPageRepeat = 0x5C02;

  // One page in the press's direction, while the held pointer still lies ahead of the
  // thumb; a page that carries the thumb past the pointer ends the paging, never turns it.
  void page_toward_pointer() {
    RECT t = thumb();
    int t0 = vert() ? t.top : t.left, t1 = vert() ? t.bottom : t.right;
    if (page_up_ ? page_to_ >= t0 : page_to_ < t1) return;
    move_to(page_up_ ? pos_ - page_ : pos_ + page_);
    send(page_up_ ? TB_PAGEUP : TB_PAGEDOWN, 0);
  }

  void range_changed(bool redraw) {
    pos_ = std::clamp(pos_, min_, max_);
    page_ = std::max(1, (max_ - min_) / 5);
    if (redraw) InvalidateRect(hwnd_, nullptr, FALSE);
  }

  void move_to(int v) {
    v = std::clamp(v, min_, max_);
    if (v == pos_) return;
    pos_ = v;
    InvalidateRect(hwnd_, nullptr, FALSE);
  }

  void send(int code, int pos) {
    HWND parent = GetParent(hwnd_);
    if (!parent) return;
    SendMessage(parent, vert() ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(pos)),
                reinterpret_cast<LPARAM>(hwnd_));
  }

  // The channel runs between the thumb's half widths at both ends.
  void channel(int& from, int& to) const {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    int len = vert() ? height(rc) : width(rc);
    from = 8;
    to = std::max(from + 1, len - 8);
  }

  int coord_of(int v) const {
    int a, b;
    channel(a, b);
    if (max_ == min_) return a;
    return a + static_cast<int>(static_cast<long long>(b - a) * (v - min_) / (max_ - min_));
  }

  int value_at(int p) const {
    int a, b;
    channel(a, b);
    if (b <= a) return min_;
    int t = std::clamp(p, a, b);
    return min_ + static_cast<int>((static_cast<long long>(t - a) * (max_ - min_) + (b - a) / 2) / (b - a));
  }

  RECT thumb() const {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    int c = coord_of(pos_);
    if (vert()) {
      int x0 = (width(rc) - 21) / 2;
      return RECT{x0, c - 5, x0 + 21, c + 6};
    }
    int y0 = (height(rc) - 21) / 2;
    return RECT{c - 5, y0, c + 6, y0 + 21};
  }

  void paint(HDC dc) override {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    HBRUSH bg = control_colors(hwnd_, dc, WM_CTLCOLORSTATIC);
    FillRect(dc, &rc, bg);
    int a, b;
    channel(a, b);
    RECT t = thumb();
    RECT ch = vert() ? RECT{(t.left + t.right) / 2 - 2, a - 2, (t.left + t.right) / 2 + 2, b + 2}
                     : RECT{a - 2, (t.top + t.bottom) / 2 - 2, b + 2, (t.top + t.bottom) / 2 + 2};
    frame_sunken(dc, ch);
    fill(dc, RECT{ch.left + 2, ch.top + 2, ch.right - 2, ch.bottom - 2}, sys(COLOR_WINDOW));
    if (!(style() & TBS_NOTICKS)) {
      auto tick = [&](int v, int len) {
        int c = coord_of(v);
        if (vert()) fill(dc, t.right + 2, c, t.right + 2 + len, c + 1, sys(COLOR_BTNTEXT));
        else fill(dc, c, t.bottom + 2, c + 1, t.bottom + 2 + len, sys(COLOR_BTNTEXT));
      };
      tick(min_, 4);
      tick(max_, 4);
      if (style() & TBS_AUTOTICKS)
        for (int v = min_ + freq_; v < max_; v += freq_) tick(v, 3);
      for (int v : tics_) tick(v, 3);
    }
    fill(dc, t, sys(COLOR_BTNFACE));
    frame_raised(dc, t);
    if (focused_) {
      RECT f = rc;
      focus_rect(dc, f);
    }
  }

  int min_ = 0, max_ = 100, pos_ = 0, line_ = 1, page_ = 20, freq_ = 1, grab_ = 0, page_to_ = 0;
  std::vector<int> tics_;
  bool focused_ = false, dragging_ = false, paging_ = false, page_up_ = false, key_down_ = false;
};

// ---- Up-down control ------------------------------------------------------------------------
constexpr char kBuddyProp[] = "SaversUpDownOfBuddy";
constexpr char kBuddyOldProc[] = "SaversUpDownBuddyProc";

LRESULT CALLBACK buddy_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

class UpDown final : public Control {
 public:
  using Control::Control;

  LRESULT handle(UINT msg, WPARAM wp, LPARAM lp) override {
    switch (msg) {
      case WM_CREATE: {
        LRESULT r = def(msg, wp, lp);
        if (style() & UDS_AUTOBUDDY) set_buddy(GetWindow(hwnd_, GW_HWNDPREV));
        return r;
      }
      case WM_DESTROY:
        set_buddy(nullptr);
        return def(msg, wp, lp);
      case WM_ERASEBKGND:
        return 1;
      case WM_PAINT:
        return paint_message();
      case WM_ENABLE:
        InvalidateRect(hwnd_, nullptr, FALSE);
        return 0;
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK: {
        RECT rc;
        GetClientRect(hwnd_, &rc);
        bool horz = (style() & UDS_HORZ) != 0;
        // Top (or right) half: towards the upper limit.
        bool up = horz ? GET_X_LPARAM(lp) >= width(rc) / 2 : GET_Y_LPARAM(lp) < height(rc) / 2;
        pressed_ = up ? 1 : 2;
        InvalidateRect(hwnd_, nullptr, FALSE);
        SetCapture(hwnd_);
        step(up);
        return 0;
      }
      case WM_LBUTTONUP:
      case WM_CAPTURECHANGED:
        if (pressed_) {
          pressed_ = 0;
          InvalidateRect(hwnd_, nullptr, FALSE);
          if (msg == WM_LBUTTONUP) ReleaseCapture();
          scroll(SB_ENDSCROLL);
        }
        return 0;
      case WM_KEYDOWN:
        if (wp == VK_UP || wp == VK_DOWN) {
          step(wp == VK_UP);
          return 0;
        }
        return def(msg, wp, lp);
      case WM_KEYUP:
        if (wp == VK_UP || wp == VK_DOWN) scroll(SB_ENDSCROLL);
        return 0;
      case UDM_SETRANGE:
        upper_ = static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lp)));
        lower_ = static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lp)));
        pos_ = clamp(pos_);
        return 0;
      case UDM_GETRANGE:
        return MAKELRESULT(static_cast<WORD>(upper_), static_cast<WORD>(lower_));
      case UDM_SETPOS: {
        int old = current();
        pos_ = clamp(static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lp))));
        update_buddy();
        return static_cast<WORD>(old);
      }
      case UDM_GETPOS: {
        bool err = false;
        int v = current(&err);
        return MAKELRESULT(static_cast<WORD>(v), err ? 1 : 0);
      }
      case UDM_SETBUDDY: {
        HWND old = buddy_;
        set_buddy(reinterpret_cast<HWND>(wp));
        return reinterpret_cast<LRESULT>(old);
      }
      case UDM_GETBUDDY:
        return reinterpret_cast<LRESULT>(buddy_);
      case UDM_SETBASE: {
        int old = base_;
        if (wp == 10 || wp == 16) base_ = static_cast<int>(wp);
        return wp == 10 || wp == 16 ? old : 0;
      }
      case UDM_GETBASE:
        return base_;
      case UDM_SETACCEL:
        return TRUE;
      case UDM_GETACCEL:
        return 0;
      default:
        return def(msg, wp, lp);
    }
  }

  // Arrow keys in the buddy.
  void buddy_key(bool up) { step(up); }
  void buddy_key_up() { scroll(SB_ENDSCROLL); }

 private:
  int lo() const { return std::min(lower_, upper_); }
  int hi() const { return std::max(lower_, upper_); }
  int clamp(int v) const { return std::clamp(v, lo(), hi()); }

  // The position, re-read from the buddy's text when the buddy shows it.
  int current(bool* err = nullptr) {
    if (buddy_ && (style() & UDS_SETBUDDYINT)) {
      std::string s = window_text(buddy_);
      s.erase(std::remove(s.begin(), s.end(), ','), s.end());
      char* end = nullptr;
      long v = std::strtol(s.c_str(), &end, base_);
      if (!s.empty() && end && *end == 0) pos_ = clamp(static_cast<int>(v));
      else if (err) *err = true;
    }
    return pos_;
  }

  void update_buddy() {
    if (!buddy_ || !(style() & UDS_SETBUDDYINT)) return;
    char buf[32];
    if (base_ == 16) std::snprintf(buf, sizeof buf, "0x%X", static_cast<unsigned>(pos_));
    else std::snprintf(buf, sizeof buf, "%d", pos_);
    SetWindowText(buddy_, buf);
  }

  void scroll(int code) {
    HWND parent = GetParent(hwnd_);
    if (!parent) return;
    SendMessage(parent, (style() & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL,
                MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(pos_)), reinterpret_cast<LPARAM>(hwnd_));
  }

  void step(bool up) {
    if (!IsWindowEnabled(hwnd_)) return;
    int cur = current();
    int delta = (upper_ >= lower_) == up ? 1 : -1;
    NMUPDOWN nm{};
    nm.iPos = cur;
    nm.iDelta = delta;
    if (notify_hdr(hwnd_, &nm.hdr, UDN_DELTAPOS)) return;
    int to = cur + nm.iDelta;
    if (to > hi()) to = (style() & UDS_WRAP) ? lo() : hi();
    if (to < lo()) to = (style() & UDS_WRAP) ? hi() : lo();
    if (to == cur) return;
    pos_ = to;
    update_buddy();
    scroll(SB_THUMBPOSITION);
  }

  void set_buddy(HWND b) {
    // The same buddy again keeps its place and width: it gave its width up once.
    if (b && b == buddy_ && IsWindow(b)) return;
    if (buddy_ && IsWindow(buddy_)) {
      auto old = reinterpret_cast<WNDPROC>(GetProp(buddy_, kBuddyOldProc));
      if (old) SetWindowLongPtr(buddy_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
      RemoveProp(buddy_, kBuddyOldProc);
      RemoveProp(buddy_, kBuddyProp);
    }
    buddy_ = b && IsWindow(b) ? b : nullptr;
    if (!buddy_) return;
    if (style() & UDS_ARROWKEYS) {
      SetProp(buddy_, kBuddyProp, hwnd_);
      auto old = reinterpret_cast<WNDPROC>(
          SetWindowLongPtr(buddy_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(buddy_proc)));
      SetProp(buddy_, kBuddyOldProc, reinterpret_cast<HANDLE>(old));
    }
    if (style() & (UDS_ALIGNLEFT | UDS_ALIGNRIGHT)) {
      // The control moves beside its buddy and takes its width from it.
      HWND parent = GetParent(hwnd_);
      RECT br;
      GetWindowRect(buddy_, &br);
      POINT tl{br.left, br.top};
      if (parent) ScreenToClient(parent, &tl);
      RECT me;
      GetWindowRect(hwnd_, &me);
      int w = std::max(1, width(me) > 0 ? static_cast<int>(width(me)) : 16);
      if (w > width(br) / 2) w = 16;
      int bw = std::max(1, static_cast<int>(width(br)) - w);
      if (style() & UDS_ALIGNLEFT) {
        MoveWindow(hwnd_, tl.x, tl.y, w, height(br), TRUE);
        MoveWindow(buddy_, tl.x + w, tl.y, bw, height(br), TRUE);
      } else {
        MoveWindow(buddy_, tl.x, tl.y, bw, height(br), TRUE);
        MoveWindow(hwnd_, tl.x + bw, tl.y, w, height(br), TRUE);
      }
    }
    update_buddy();
  }

  void paint(HDC dc) override {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    bool horz = (style() & UDS_HORZ) != 0;
    bool enabled = IsWindowEnabled(hwnd_) != 0;
    RECT a = horz ? RECT{rc.left, rc.top, (rc.left + rc.right) / 2, rc.bottom}
                  : RECT{rc.left, rc.top, rc.right, (rc.top + rc.bottom) / 2};
    RECT b = horz ? RECT{a.right, rc.top, rc.right, rc.bottom} : RECT{rc.left, a.bottom, rc.right, rc.bottom};
    // a: up (or left), b: down (or right); pressed_ 1 is the upper-limit half.
    bool a_pressed = horz ? pressed_ == 2 : pressed_ == 1;
    bool b_pressed = horz ? pressed_ == 1 : pressed_ == 2;
    for (int k = 0; k < 2; ++k) {
      const RECT& r = k ? b : a;
      bool p = k ? b_pressed : a_pressed;
      fill(dc, r, sys(COLOR_BTNFACE));
      if (p) frame_rect(dc, r, sys(COLOR_BTNSHADOW));
      else frame_raised(dc, r);
      RECT ar = r;
      if (p) OffsetRect(&ar, 1, 1);
      draw_arrow(dc, ar, horz ? (k ? 3 : 2) : (k ? 1 : 0), enabled ? sys(COLOR_BTNTEXT) : sys(COLOR_GRAYTEXT));
    }
  }

  int lower_ = 100, upper_ = 0, pos_ = 0, base_ = 10;
  int pressed_ = 0;
  HWND buddy_ = nullptr;
};

LRESULT CALLBACK buddy_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto old = reinterpret_cast<WNDPROC>(GetProp(hwnd, kBuddyOldProc));
  auto ud = reinterpret_cast<HWND>(GetProp(hwnd, kBuddyProp));
  if (ud && (msg == WM_KEYDOWN || msg == WM_KEYUP) && (wp == VK_UP || wp == VK_DOWN)) {
    auto* c = reinterpret_cast<UpDown*>(GetWindowLongPtr(ud, 0));
    if (c) {
      if (msg == WM_KEYDOWN) c->buddy_key(wp == VK_UP);
      else c->buddy_key_up();
      return 0;
    }
  }
  return old ? CallWindowProc(old, hwnd, msg, wp, lp) : DefWindowProc(hwnd, msg, wp, lp);
}

// ---- Progress bar -------------------------------------------------------------------------
class Progress final : public Control {
 public:
  using Control::Control;

  LRESULT handle(UINT msg, WPARAM wp, LPARAM lp) override {
    switch (msg) {
      case WM_ERASEBKGND:
        return 1;
      case WM_PAINT:
        return paint_message();
      case PBM_SETRANGE: {
        LRESULT old = MAKELRESULT(static_cast<WORD>(min_), static_cast<WORD>(max_));
        set_range(LOWORD(static_cast<DWORD_PTR>(lp)), HIWORD(static_cast<DWORD_PTR>(lp)));
        return old;
      }
      case PBM_SETRANGE32: {
        LRESULT old = MAKELRESULT(static_cast<WORD>(min_), static_cast<WORD>(max_));
        set_range(static_cast<int>(wp), static_cast<int>(lp));
        return old;
      }
      case PBM_GETRANGE: {
        struct Range {
          int lo, hi;
        };
        if (lp) *reinterpret_cast<Range*>(lp) = Range{min_, max_};
        return wp ? min_ : max_;
      }
      case PBM_SETPOS: return set_pos(static_cast<int>(wp));
      case PBM_DELTAPOS: return set_pos(pos_ + static_cast<int>(wp));
      case PBM_GETPOS: return pos_;
      case PBM_SETSTEP: {
        int old = step_;
        step_ = static_cast<int>(wp);
        return old;
      }
      case PBM_STEPIT: {
        int to = pos_ + step_;
        // Past the end it starts over from the beginning.
        if (to > max_) to = min_ + (to - max_);
        return set_pos(to);
      }
      default:
        return def(msg, wp, lp);
    }
  }

 private:
  void set_range(int lo, int hi) {
    min_ = lo;
    max_ = std::max(lo, hi);
    pos_ = std::clamp(pos_, min_, max_);
    InvalidateRect(hwnd_, nullptr, FALSE);
  }
  int set_pos(int v) {
    int old = pos_;
    pos_ = std::clamp(v, min_, max_);
    if (pos_ != old) InvalidateRect(hwnd_, nullptr, FALSE);
    return old;
  }

  void paint(HDC dc) override {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    fill(dc, rc, sys(COLOR_BTNFACE));
    if (!(GetWindowLongPtr(hwnd_, GWL_EXSTYLE) & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE))) {
      // Without a frame from its styles, the bar draws the thin sunken one itself.
      frame_thin_sunken(dc, rc);
    }
    InflateRect(&rc, -1, -1);
    if (max_ <= min_ || width(rc) <= 0) return;
    bool vertical = (style() & 0x04) != 0;  // PBS_VERTICAL
    int len = vertical ? height(rc) : width(rc);
    int filled = static_cast<int>(static_cast<long long>(len) * (pos_ - min_) / (max_ - min_));
    int thick = vertical ? width(rc) : height(rc);
    int block = std::max(2, thick * 2 / 3), gap = 2;
    for (int at = 0; at < filled; at += block + gap) {
      int e = std::min(at + block, len);
      if (vertical) fill(dc, rc.left, rc.bottom - e, rc.right, rc.bottom - at, sys(COLOR_HIGHLIGHT));
      else fill(dc, rc.left + at, rc.top, rc.left + e, rc.bottom, sys(COLOR_HIGHLIGHT));
    }
  }

  int min_ = 0, max_ = 100, pos_ = 0, step_ = 10;
};

// ---- Tab control ----------------------------------------------------------------------------
class Tab final : public Control {
 public:
  using Control::Control;

  LRESULT handle(UINT msg, WPARAM wp, LPARAM lp) override {
    switch (msg) {
      case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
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
      case WM_SETFOCUS:
      case WM_KILLFOCUS:
        focused_ = msg == WM_SETFOCUS;
        InvalidateRect(hwnd_, nullptr, FALSE);
        return 0;
      case WM_LBUTTONDOWN: {
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        std::vector<RECT> places = layout();
        for (int i = 0; i < count(); ++i) {
          RECT r = places[static_cast<std::size_t>(i)];
          if (PtInRect(&r, p)) {
            if (style() & WS_TABSTOP) SetFocus(hwnd_);
            user_select(i);
            break;
          }
        }
        return 0;
      }
      case WM_KEYDOWN:
        if (wp == VK_LEFT && cur_ > 0) user_select(cur_ - 1);
        else if (wp == VK_RIGHT && cur_ + 1 < count()) user_select(cur_ + 1);
        return 0;
      case TCM_GETITEMCOUNT:
        return count();
      case TCM_INSERTITEM: {
        auto* it = reinterpret_cast<const TCITEM*>(lp);
        if (!it) return -1;
        int at = std::clamp(static_cast<int>(wp), 0, count());
        Item item;
        apply(item, *it);
        items_.insert(items_.begin() + at, item);
        if (cur_ < 0) cur_ = 0;
        else if (cur_ >= at && count() > 1) ++cur_;
        InvalidateRect(hwnd_, nullptr, FALSE);
        return at;
      }
      case TCM_SETITEM: {
        auto* it = reinterpret_cast<const TCITEM*>(lp);
        if (!it || !valid(static_cast<int>(wp))) return FALSE;
        apply(items_[wp], *it);
        InvalidateRect(hwnd_, nullptr, FALSE);
        return TRUE;
      }
      case TCM_GETITEM: {
        auto* it = reinterpret_cast<TCITEM*>(lp);
        if (!it || !valid(static_cast<int>(wp))) return FALSE;
        const Item& item = items_[wp];
        if ((it->mask & TCIF_TEXT) && it->pszText && it->cchTextMax > 0) {
          std::size_t n = std::min(item.text.size(), static_cast<std::size_t>(it->cchTextMax - 1));
          std::memcpy(it->pszText, item.text.data(), n);
          it->pszText[n] = 0;
        }
        if (it->mask & TCIF_IMAGE) it->iImage = item.image;
        if (it->mask & TCIF_PARAM) it->lParam = item.param;
        return TRUE;
      }
      case TCM_DELETEITEM:
        if (!valid(static_cast<int>(wp))) return FALSE;
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(wp));
        if (cur_ >= count()) cur_ = count() - 1;
        InvalidateRect(hwnd_, nullptr, TRUE);
        return TRUE;
      case TCM_DELETEALLITEMS:
        items_.clear();
        cur_ = -1;
        InvalidateRect(hwnd_, nullptr, TRUE);
        return TRUE;
      case TCM_GETCURSEL:
      case TCM_GETCURFOCUS:
        return cur_;
      case TCM_SETCURSEL:
      case TCM_SETCURFOCUS: {
        int old = cur_;
        if (!valid(static_cast<int>(wp))) return -1;
        cur_ = static_cast<int>(wp);
        InvalidateRect(hwnd_, nullptr, FALSE);
        return msg == TCM_SETCURSEL ? old : 0;
      }
      case kTabSetIcon:
        if (!valid(static_cast<int>(wp))) return FALSE;
        items_[wp].icon = reinterpret_cast<HICON>(lp);
        InvalidateRect(hwnd_, nullptr, FALSE);
        return TRUE;
      case TCM_GETITEMRECT:
        if (!valid(static_cast<int>(wp)) || !lp) return FALSE;
        *reinterpret_cast<RECT*>(lp) = item_rect(static_cast<int>(wp));
        return TRUE;
      case TCM_ADJUSTRECT: {
        auto* r = reinterpret_cast<RECT*>(lp);
        if (!r) return 0;
        int th = tab_h();
        if (wp) {  // display rectangle -> window rectangle
          r->left -= 4;
          r->right += 4;
          r->top -= th + 4;
          r->bottom += 4;
        } else {
          r->left += 4;
          r->right -= 4;
          r->top += th + 4;
          r->bottom -= 4;
        }
        return 0;
      }
      default:
        return def(msg, wp, lp);
    }
  }

 private:
  struct Item {
    std::string text;
    int image = -1;
    LPARAM param = 0;
    HICON icon = nullptr;
  };

  int count() const { return static_cast<int>(items_.size()); }
  bool valid(int i) const { return i >= 0 && i < count(); }

  static void apply(Item& item, const TCITEM& it) {
    if ((it.mask & TCIF_TEXT) && it.pszText) item.text = it.pszText;
    if (it.mask & TCIF_IMAGE) item.image = it.iImage;
    if (it.mask & TCIF_PARAM) item.param = it.lParam;
  }

  int row_h() {
    HDC dc = GetDC(hwnd_);
    SIZE s = text_size(dc, font_, std::string());
    ReleaseDC(hwnd_, dc);
    return s.cy + 6;
  }

  // The places of the tabs: one row, or with TCS_MULTILINE as many rows as the width
  // needs, the selected tab's row lowest.
  std::vector<RECT> layout(int* rows = nullptr) {
    HDC dc = GetDC(hwnd_);
    RECT rc;
    GetClientRect(hwnd_, &rc);
    int rh = row_h();
    bool multi = (style() & TCS_MULTILINE) != 0;
    std::vector<RECT> out;
    std::vector<int> row_of;
    int x = 2, row = 0;
    for (const Item& item : items_) {
      int w = tab_width(dc, font_, item.text, item.icon != nullptr);
      if (multi && x > 2 && x + w > rc.right - 2) {
        x = 2;
        ++row;
      }
      out.push_back(RECT{x, 0, x + w, 0});
      row_of.push_back(row);
      x += w;
    }
    ReleaseDC(hwnd_, dc);
    int n = row + 1;
    int sel_row = valid(cur_) ? row_of[static_cast<std::size_t>(cur_)] : n - 1;
    for (std::size_t k = 0; k < out.size(); ++k) {
      int shown = (row_of[k] + (n - 1 - sel_row)) % n;
      out[k].top = 2 + shown * rh;
      out[k].bottom = out[k].top + rh;
    }
    if (rows) *rows = n;
    return out;
  }

  int tab_h() {
    int rows = 1;
    layout(&rows);
    return rows * row_h();
  }

  RECT item_rect(int i) {
    std::vector<RECT> r = layout();
    return valid(i) ? r[static_cast<std::size_t>(i)] : RECT{};
  }

  void user_select(int i) {
    if (i == cur_ || !valid(i)) return;
    NMHDR hdr{};
    if (notify_hdr(hwnd_, &hdr, TCN_SELCHANGING)) return;
    cur_ = i;
    InvalidateRect(hwnd_, nullptr, FALSE);
    NMHDR hdr2{};
    notify_hdr(hwnd_, &hdr2, TCN_SELCHANGE);
  }

  void paint(HDC dc) override {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    HBRUSH bg = control_colors(hwnd_, dc, WM_CTLCOLORSTATIC);
    FillRect(dc, &rc, bg);
    int th = tab_h();
    RECT body{rc.left, rc.top + th + 2, rc.right, rc.bottom};
    frame_raised(dc, body);
    std::vector<RECT> places = layout();
    for (int i = 0; i < count(); ++i) {
      RECT r = places[static_cast<std::size_t>(i)];
      bool sel = i == cur_;
      if (sel) {
        r.left -= 2;
        r.right += 2;
        r.top -= 2;
        r.bottom += 2;
      }
      fill(dc, r, sys(COLOR_BTNFACE));
      // Left and top edges light, right edge dark; the selected tab joins the body.
      fill(dc, r.left, r.top + 2, r.left + 1, r.bottom, sys(COLOR_BTNHIGHLIGHT));
      fill(dc, r.left + 2, r.top, r.right - 2, r.top + 1, sys(COLOR_BTNHIGHLIGHT));
      fill(dc, r.left + 1, r.top + 1, r.left + 2, r.top + 2, sys(COLOR_BTNHIGHLIGHT));
      fill(dc, r.right - 1, r.top + 2, r.right, r.bottom, sys(COLOR_3DDKSHADOW));
      fill(dc, r.right - 2, r.top + 1, r.right - 1, r.bottom, sys(COLOR_BTNSHADOW));
      if (sel) fill(dc, r.left + 1, r.bottom - 1, r.right - 2, r.bottom + 1, sys(COLOR_BTNFACE));
      RECT tr = r;
      if (HICON icon = items_[static_cast<std::size_t>(i)].icon) {
        DrawIconEx(dc, r.left + 6, r.top + (height(r) - kTabIcon) / 2, icon, kTabIcon, kTabIcon, 0, nullptr,
                   DI_NORMAL);
        tr.left += 6 + kTabIcon;
      }
      draw_label(dc, font_, items_[static_cast<std::size_t>(i)].text, tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE,
                 IsWindowEnabled(hwnd_) != 0, sys(COLOR_BTNTEXT));
      if (sel && focused_) {
        RECT f = r;
        InflateRect(&f, -3, -3);
        focus_rect(dc, f);
      }
    }
  }

  std::vector<Item> items_;
  int cur_ = -1;
  bool focused_ = false;
};

}  // namespace

void register_common_classes() {
  register_control_class(TRACKBAR_CLASS, control_proc<TrackBar>, 0);
  register_control_class(UPDOWN_CLASS, control_proc<UpDown>, CS_DBLCLKS);
  register_control_class(PROGRESS_CLASS, control_proc<Progress>, CS_HREDRAW | CS_VREDRAW);
  register_control_class(WC_TABCONTROL, control_proc<Tab>, CS_DBLCLKS);
  register_tooltip_class();
}

}  // namespace plat::dlg

HWND CreateUpDownControl(DWORD style, int x, int y, int cx, int cy, HWND parent, int id, HINSTANCE inst,
                         HWND buddy, int upper, int lower, int pos) {
  plat::dlg::register_classes();
  HWND h = CreateWindowEx(0, UPDOWN_CLASS, nullptr, style, x, y, cx, cy, parent,
                          reinterpret_cast<HMENU>(static_cast<LONG_PTR>(id)), inst, nullptr);
  if (!h) return nullptr;
  if (buddy) SendMessage(h, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy), 0);
  SendMessage(h, UDM_SETRANGE, 0, MAKELPARAM(static_cast<WORD>(upper), static_cast<WORD>(lower)));
  SendMessage(h, UDM_SETPOS, 0, MAKELPARAM(static_cast<WORD>(pos), 0));
  return h;
}
