// The "SCROLLBAR" class and the scroll-bar calls. Scroll-bar controls draw and take
// input; the bars of other windows (SB_HORZ / SB_VERT) keep their values only.
#include <algorithm>
#include <map>
#include <mutex>

#include "user/dialogs/common.h"
#include "user/dialogs/dialogs.h"

namespace plat::dlg {

namespace {

// Keeps scroll values and turns mouse, timer and key input on a scroll-bar control into WM_HSCROLL
// or WM_VSCROLL messages to its parent. The values sit in a ScrollBar object or, for a window's
// own bars, in a map behind a mutex; the public calls at the end choose between the two by the bar
// argument. Input never changes the position itself: the parent has to answer with SetScrollInfo
// or SetScrollPos, or the thumb goes back after a drag. Painting, hit testing and dragging share
// geometry(), so what is drawn and what is hit agree.
struct ScrollValues {
  int min = 0, max = 0;
  UINT page = 0;
  int pos = 0;
  int track = 0;

  // The last reachable position, where the page just ends at max: range 0..100 with page 10 gives
  // 100 - 9 = 91. Pages 0 and 1 take nothing off. The floor at min keeps the bounds in clamp() in
  // order, which std::clamp requires.
  int max_pos() const {
    int m = max - std::max(0, static_cast<int>(page) - 1);
    return std::max(min, m);
  }
  void clamp() { pos = std::clamp(pos, min, max_pos()); }
  // Applies SCROLLINFO; returns the new position.
  int apply(const SCROLLINFO& si) {
    if (si.fMask & SIF_RANGE) {
      min = si.nMin;
      max = std::max(si.nMin, si.nMax);
    }
    // The range comes first because the page is cut to it, and the position is clamped last
    // against both. A new page alone can therefore move the position: at 95 in 0..100, page 10
    // pulls it to 91.
    if (si.fMask & SIF_PAGE) page = std::min<UINT>(si.nPage, static_cast<UINT>(max - min + 1));
    if (si.fMask & SIF_POS) pos = si.nPos;
    clamp();
    return pos;
  }
  void fill(SCROLLINFO& si) const {
    if (si.fMask & SIF_RANGE) {
      si.nMin = min;
      si.nMax = max;
    }
    if (si.fMask & SIF_PAGE) si.nPage = page;
    if (si.fMask & SIF_POS) si.nPos = pos;
    if (si.fMask & SIF_TRACKPOS) si.nTrackPos = track;
  }
};

// The bars of ordinary windows.
struct WindowBars {
  std::mutex mu;
  // Indexed by SB_HORZ (0) and SB_VERT (1), so callers check the bar number first. The first
  // access to a window makes both bars with all values 0.
  std::map<HWND, ScrollValues[2]> bars;
};
WindowBars& window_bars() {
  static WindowBars* w = new WindowBars;
  return *w;
}

constexpr UINT kTimerRepeat = 0x5C01;

class ScrollBar final : public Control {
 public:
  using Control::Control;

  LRESULT handle(UINT msg, WPARAM wp, LPARAM lp) override {
    switch (msg) {
      case WM_CREATE:
        v_.max = 100;  // a new scroll bar control has the range 0..100
        return def(msg, wp, lp);
      case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
      case WM_ERASEBKGND:
        return 1;
      case WM_PAINT:
        return paint_message();
      case WM_ENABLE:
        InvalidateRect(hwnd_, nullptr, TRUE);
        return 0;
      case WM_SETFOCUS:
      case WM_KILLFOCUS:
        focused_ = msg == WM_SETFOCUS;
        InvalidateRect(hwnd_, nullptr, FALSE);
        return 0;
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK: {
        if (style() & WS_TABSTOP) SetFocus(hwnd_);
        int p = along(lp);
        Geometry g = geometry();
        SetCapture(hwnd_);
        held_at_ = p;
        // The zones are tested from the start of the bar. With length 200, arrows of 16 and a
        // 16-pixel thumb at 92, 0..15 is line up, 16..91 page up, 92..107 the thumb, 108..183 page
        // down and the rest line down.
        if (p < g.arrow) hit_ = SB_LINEUP;
        else if (p >= g.length - g.arrow) hit_ = SB_LINEDOWN;
        else if (p < g.thumb_at) hit_ = SB_PAGEUP;
        else if (p >= g.thumb_at + g.thumb) hit_ = SB_PAGEDOWN;
        else {
          hit_ = SB_THUMBTRACK;
          grab_ = p - g.thumb_at;
          v_.track = v_.pos;
          InvalidateRect(hwnd_, nullptr, FALSE);
          return 0;
        }
        send(hit_, 0);
        // The first step has gone out at once; the repeat waits 400 ms, and each tick then re-arms
        // the same timer id at 50 ms.
        SetTimer(hwnd_, kTimerRepeat, 400, nullptr);
        InvalidateRect(hwnd_, nullptr, FALSE);
        return 0;
      }
      case WM_TIMER:
        if (wp == kTimerRepeat && hit_ >= 0 && hit_ != SB_THUMBTRACK) {
          SetTimer(hwnd_, kTimerRepeat, 50, nullptr);
          // A page press that has caught up with the pointer only pauses: the timer runs on, and
          // paging resumes if the pointer moves further in that direction.
          if (pointer_ahead_of_thumb()) send(hit_, 0);
        }
        return 0;
      case WM_MOUSEMOVE:
        if (hit_ >= 0) held_at_ = along(lp);
        if (hit_ == SB_THUMBTRACK) {
          int t = pos_at(along(lp) - grab_);
          if (t != v_.track) {
            // Stored before sending, so the parent can read the full value with SIF_TRACKPOS while
            // it handles a message that carries just 16 bits of it.
            v_.track = t;
            send(SB_THUMBTRACK, t);
            InvalidateRect(hwnd_, nullptr, FALSE);
          }
        }
        return 0;
      case WM_LBUTTONUP:
      case WM_CAPTURECHANGED:
        if (hit_ < 0) return 0;
        KillTimer(hwnd_, kTimerRepeat);
        if (hit_ == SB_THUMBTRACK) send(SB_THUMBPOSITION, v_.track);
        // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back into this case; the
        // hit_ < 0 test ends that nested call, so SB_ENDSCROLL goes out once.
        hit_ = -1;
        if (msg == WM_LBUTTONUP) ReleaseCapture();
        send(SB_ENDSCROLL, 0);
        InvalidateRect(hwnd_, nullptr, FALSE);
        return 0;
      case WM_KEYDOWN: {
        bool vert = (style() & SBS_VERT) != 0;
        int code = -1;
        switch (wp) {
          case VK_UP: code = vert ? SB_LINEUP : -1; break;
          case VK_DOWN: code = vert ? SB_LINEDOWN : -1; break;
          case VK_LEFT: code = vert ? -1 : SB_LINELEFT; break;
          case VK_RIGHT: code = vert ? -1 : SB_LINERIGHT; break;
          case VK_PRIOR: code = SB_PAGEUP; break;
          case VK_NEXT: code = SB_PAGEDOWN; break;
          case VK_HOME: code = SB_TOP; break;
          case VK_END: code = SB_BOTTOM; break;
          default: break;
        }
        if (code >= 0) {
          send(code, 0);
          send(SB_ENDSCROLL, 0);
        }
        return 0;
      }
      case SBM_SETPOS: {
        int old = v_.pos;
        v_.pos = static_cast<int>(wp);
        v_.clamp();
        if (lp) InvalidateRect(hwnd_, nullptr, FALSE);
        return old;
      }
      case SBM_GETPOS:
        return v_.pos;
      case SBM_SETRANGE:
      case SBM_SETRANGEREDRAW: {
        int old = v_.pos;
        v_.min = static_cast<int>(wp);
        v_.max = std::max(v_.min, static_cast<int>(lp));
        // A smaller range cuts the page as well: page 50 with a new range 0..9 becomes 10, which
        // leaves 0 as the sole position.
        v_.page = std::min<UINT>(v_.page, static_cast<UINT>(v_.max - v_.min + 1));
        v_.clamp();
        if (msg == SBM_SETRANGEREDRAW) InvalidateRect(hwnd_, nullptr, FALSE);
        return old;
      }
      case SBM_GETRANGE:
        if (wp) *reinterpret_cast<int*>(wp) = v_.min;
        if (lp) *reinterpret_cast<int*>(lp) = v_.max;
        return 0;
      case SBM_SETSCROLLINFO: {
        auto* si = reinterpret_cast<const SCROLLINFO*>(lp);
        if (!si) return v_.pos;
        int r = v_.apply(*si);
        if (wp) InvalidateRect(hwnd_, nullptr, FALSE);
        return r;
      }
      case SBM_GETSCROLLINFO: {
        auto* si = reinterpret_cast<SCROLLINFO*>(lp);
        if (!si) return FALSE;
        v_.fill(*si);
        return TRUE;
      }
      case SBM_ENABLE_ARROWS:
        return TRUE;
      default:
        return def(msg, wp, lp);
    }
  }

 private:
  struct Geometry {
    int length = 0, thickness = 0, arrow = 0, thumb_at = 0, thumb = 0;
  };

  // Lays the bar out in pixels along its axis. The thumb's share of the track is page over range:
  // page 25 in 0..99 on a 168-pixel track gives 42. Without a page the thumb is as long as the bar
  // is thick. Products are taken in 64 bits so that large ranges don't overflow them.
  Geometry geometry() const {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    bool vert = (style() & SBS_VERT) != 0;
    Geometry g;
    g.length = vert ? height(rc) : width(rc);
    g.thickness = vert ? width(rc) : height(rc);
    // On a bar too short for two full arrows each takes half: length 20 and thickness 16 give
    // arrows of 10 and no track.
    g.arrow = std::min(g.thickness, g.length / 2);
    int track = std::max(0, g.length - 2 * g.arrow);
    int range = v_.max - v_.min + 1;
    g.thumb = v_.page ? std::max(8, static_cast<int>(static_cast<long long>(track) * v_.page / std::max(range, 1)))
                      : g.thickness;
    if (g.thumb > track) g.thumb = track;
    int span = v_.max_pos() - v_.min;
    int pos = hit_ == SB_THUMBTRACK ? v_.track : v_.pos;
    g.thumb_at = g.arrow + (span > 0 ? static_cast<int>(static_cast<long long>(track - g.thumb) * (pos - v_.min) / span) : 0);
    return g;
  }

  int along(LPARAM lp) const { return (style() & SBS_VERT) ? GET_Y_LPARAM(lp) : GET_X_LPARAM(lp); }

  // Whether a held page press goes on: only while the pointer still lies beyond the
  // thumb in the press's direction, so the paging stops once the thumb reaches or passes
  // it and never turns round. Arrows repeat while held.
  bool pointer_ahead_of_thumb() const {
    if (hit_ != SB_PAGEUP && hit_ != SB_PAGEDOWN) return true;
    Geometry g = geometry();
    return hit_ == SB_PAGEUP ? held_at_ < g.thumb_at : held_at_ >= g.thumb_at + g.thumb;
  }

  // Inverse of the thumb placement in geometry(), rounded to the nearest position. With a 16-pixel
  // arrow, 152 pixels of free track and positions 0..100, a thumb at 92 gives t = 76 and (7600 +
  // 76) / 152 = 50. A drag beyond either end stays at that end's position.
  int pos_at(int thumb_at) const {
    Geometry g = geometry();
    int track = g.length - 2 * g.arrow - g.thumb;
    int span = v_.max_pos() - v_.min;
    if (track <= 0 || span <= 0) return v_.min;
    int t = std::clamp(thumb_at - g.arrow, 0, track);
    return v_.min + static_cast<int>((static_cast<long long>(t) * span + track / 2) / track);
  }

  // The control's handle in lParam tells the parent which bar is meant. The position is cut to 16
  // bits, so 70000 arrives as 4464.
  void send(int code, int pos) {
    HWND parent = GetParent(hwnd_);
    if (!parent) return;
    UINT msg = (style() & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
    SendMessage(parent, msg, MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(pos)),
                reinterpret_cast<LPARAM>(hwnd_));
  }

  void paint(HDC dc) override {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    bool vert = (style() & SBS_VERT) != 0;
    bool enabled = IsWindowEnabled(hwnd_) && v_.max > v_.min;
    Geometry g = geometry();
    // The track: the Windows 95 checker of face and highlight, as a pattern brush
    // (a monochrome pattern takes the text and background colours).
    static const WORD kChecker[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
    HBITMAP pat = CreateBitmap(8, 8, 1, 1, kChecker);
    HBRUSH brush = pat ? CreatePatternBrush(pat) : nullptr;
    if (brush) {
      COLORREF old_text = SetTextColor(dc, sys(COLOR_BTNFACE));
      COLORREF old_bk = SetBkColor(dc, sys(COLOR_BTNHIGHLIGHT));
      FillRect(dc, &rc, brush);
      SetTextColor(dc, old_text);
      SetBkColor(dc, old_bk);
      DeleteObject(brush);
    } else {
      fill(dc, rc, sys(COLOR_3DLIGHT));
    }
    if (pat) DeleteObject(pat);
    auto part = [&](int from, int len) {
      return vert ? RECT{rc.left, from, rc.right, from + len} : RECT{from, rc.top, from + len, rc.bottom};
    };
    if (hit_ == SB_PAGEUP || hit_ == SB_PAGEDOWN) {
      RECT r = hit_ == SB_PAGEUP ? part(g.arrow, g.thumb_at - g.arrow)
                                 : part(g.thumb_at + g.thumb, g.length - g.arrow - g.thumb_at - g.thumb);
      fill(dc, r, sys(COLOR_3DDKSHADOW));
    }
    RECT a1 = part(0, g.arrow), a2 = part(g.length - g.arrow, g.arrow);
    for (int k = 0; k < 2; ++k) {
      RECT& a = k ? a2 : a1;
      bool down = hit_ == (k ? SB_LINEDOWN : SB_LINEUP);
      fill(dc, a, sys(COLOR_BTNFACE));
      if (down) frame_rect(dc, a, sys(COLOR_BTNSHADOW));
      else frame_raised(dc, a);
      RECT ar = a;
      if (down) OffsetRect(&ar, 1, 1);
      int dir = vert ? (k ? 1 : 0) : (k ? 3 : 2);
      draw_arrow(dc, ar, dir, enabled ? sys(COLOR_BTNTEXT) : sys(COLOR_GRAYTEXT));
    }
    if (enabled && g.thumb > 0) {
      RECT t = part(g.thumb_at, g.thumb);
      fill(dc, t, sys(COLOR_BTNFACE));
      frame_raised(dc, t);
      if (focused_) {
        RECT f = t;
        InflateRect(&f, -3, -3);
        focus_rect(dc, f);
      }
    }
  }

  ScrollValues v_;
  // The SB_ code of the part being held, or -1 when idle, since 0 is taken by SB_LINEUP.
  int hit_ = -1;
  // Pixels from the thumb's start to the pointer at the press; subtracting them keeps the thumb
  // from jumping as a drag begins.
  int grab_ = 0;
  int held_at_ = 0;  // where along the bar the held button's pointer is
  bool focused_ = false;

};

bool is_control(HWND hwnd, int bar) { return bar == SB_CTL && hwnd; }

}  // namespace

void register_scrollbar_class() {
  // CS_DBLCLKS turns the second of two quick presses into WM_LBUTTONDBLCLK, which handle() treats
  // as another press. Sizing redraws the whole bar because its layout depends on the size.
  register_control_class("SCROLLBAR", control_proc<ScrollBar>, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
}

}  // namespace plat::dlg

using namespace plat::dlg;

int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw) {
  if (!info || !IsWindow(hwnd)) return 0;
  // Controls are reached by message and without the lock, as their values live in the ScrollBar
  // object.
  if (is_control(hwnd, bar)) return static_cast<int>(SendMessage(hwnd, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(info)));
  if (bar != SB_HORZ && bar != SB_VERT) return 0;
  WindowBars& w = window_bars();
  std::lock_guard lk(w.mu);
  return w.bars[hwnd][bar].apply(*info);
}

BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info) {
  if (!info || !IsWindow(hwnd)) return FALSE;
  if (is_control(hwnd, bar)) return static_cast<BOOL>(SendMessage(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)));
  if (bar != SB_HORZ && bar != SB_VERT) return FALSE;
  WindowBars& w = window_bars();
  std::lock_guard lk(w.mu);
  w.bars[hwnd][bar].fill(*info);
  return TRUE;
}

// Returns the previous position, read in a separate call before the write; 0 also stands for
// failure.
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  SCROLLINFO old{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
  if (!GetScrollInfo(hwnd, bar, &old)) return 0;
  SCROLLINFO si{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, pos, 0};
  SetScrollInfo(hwnd, bar, &si, redraw);
  return old.nPos;
}

int GetScrollPos(HWND hwnd, int bar) {
  SCROLLINFO si{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
  return GetScrollInfo(hwnd, bar, &si) ? si.nPos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int min_pos, int max_pos, BOOL redraw) {
  SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE, min_pos, max_pos, 0, 0, 0};
  if (!IsWindow(hwnd)) return FALSE;
  SetScrollInfo(hwnd, bar, &si, redraw);
  return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, LPINT min_pos, LPINT max_pos) {
  SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE, 0, 0, 0, 0, 0};
  if (!GetScrollInfo(hwnd, bar, &si)) return FALSE;
  if (min_pos) *min_pos = si.nMin;
  if (max_pos) *max_pos = si.nMax;
  return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  if (!IsWindow(hwnd)) return FALSE;
  // The bars of ordinary windows have no visible state here, so for them the call just reports
  // success.
  if (bar == SB_CTL) ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE);
  return TRUE;
}

BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows) {
  if (!IsWindow(hwnd)) return FALSE;
  if (bar == static_cast<UINT>(SB_CTL)) EnableWindow(hwnd, arrows != 3 /*ESB_DISABLE_BOTH*/);
  return TRUE;
}
