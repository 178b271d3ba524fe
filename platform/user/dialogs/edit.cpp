// The "EDIT" class: single-line and multi-line text fields with selection, caret,
// keyboard and mouse editing, password, case and number styles and a length limit.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "user/dialogs/common.h"
#include "user/dialogs/dialogs.h"
#include "win_crt.h"

namespace plat::dlg {

namespace {

// Returns a reference to one static string, so what WM_COPY assigns in one edit is what WM_PASTE
// reads in another. Nothing here exchanges text with the system clipboard.
std::string& clipboard() {
  static std::string s;  // the edits' own clipboard, shared by all edits of the process
  return s;
}

// One display row as a range of text_. The gap between rows holds the break characters: "ab\r\ncd"
// gives {0, 2} and {4, 2}, with indexes 2 and 3 being the "\r\n". Rows made by word wrap touch
// without a gap.
struct Line {
  std::size_t start = 0;  // index of the first character
  std::size_t len = 0;    // characters shown (without the line break)
};

// Keeps the text as one flat string and derives the rows in lines_ from it. Whatever changes text_
// must call layout() before line_of(), ensure_visible() or place_caret(), because those index
// lines_ and would otherwise use ranges of the old text. Typing, pasting, cutting and deleting all
// end in replace_selection(), which does these steps in order.
class Edit final : public Control {
 public:
  using Control::Control;

  LRESULT handle(UINT msg, WPARAM wp, LPARAM lp) override {
    switch (msg) {
      case WM_CREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lp);
        if (style() & ES_PASSWORD) password_ = '*';
        // A multi-line edit never masks its text, even when ES_PASSWORD is set; EM_SETPASSWORDCHAR
        // keeps to the same rule.
        if (multiline()) password_ = 0;
        if (cs && cs->lpszName) text_ = cs->lpszName;
        normalize_breaks();
        layout();
        return def(msg, wp, lp);
      }
      case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        if (multiline()) {
          auto* m = reinterpret_cast<MSG*>(lp);
          // Tab, Escape and, without ES_WANTRETURN, Return are left to the dialog, so they can
          // still move the focus or press a button. The dialog manager may also ask without a
          // message, in which case lp is null and all keys are claimed.
          bool special = m && m->message == WM_KEYDOWN &&
                         (m->wParam == VK_TAB || m->wParam == VK_ESCAPE ||
                          (m->wParam == VK_RETURN && !(style() & ES_WANTRETURN)));
          if (!special) code |= DLGC_WANTALLKEYS;
        }
        return code;
      }
      case WM_SETFONT:
        font_ = reinterpret_cast<HFONT>(wp);
        layout();
        rescroll();
        if (lp) InvalidateRect(hwnd_, nullptr, TRUE);
        return 0;
      case WM_GETFONT:
        return reinterpret_cast<LRESULT>(font_);
      case WM_SIZE:
        // Word wrap depends on the client width, so the rows are rebuilt before rescroll() looks
        // for the caret's row.
        layout();
        rescroll();
        InvalidateRect(hwnd_, nullptr, TRUE);
        return 0;
      case WM_SETTEXT: {
        def(msg, wp, lp);  // the window manager keeps the title in step
        const char* s = reinterpret_cast<const char*>(lp);
        text_ = s ? s : "";
        normalize_breaks();
        // The old selection, scroll position and undo text belong to the replaced text. They are
        // reset before layout() and changed(), so a parent that reacts to EN_CHANGE finds a
        // consistent, unmodified edit.
        sel_anchor_ = sel_caret_ = 0;
        scroll_x_ = 0;
        first_line_ = 0;
        modified_ = false;
        undo_valid_ = false;
        layout();
        changed();
        return TRUE;
      }
      case WM_GETTEXT: {
        if (wp == 0 || !lp) return 0;
        // wp counts the terminating zero too: with 10 characters of text and wp = 5, four
        // characters and the zero are written and 4 is returned. The early return for wp == 0
        // keeps wp - 1 from wrapping around.
        std::size_t n = std::min(text_.size(), static_cast<std::size_t>(wp - 1));
        std::memcpy(reinterpret_cast<char*>(lp), text_.data(), n);
        reinterpret_cast<char*>(lp)[n] = 0;
        return static_cast<LRESULT>(n);
      }
      case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(text_.size());
      case WM_ERASEBKGND:
        // Reports the background as erased, because paint() fills the whole client area itself;
        // erasing here as well would only add flicker.
        return 1;
      case WM_PAINT:
        return paint_message();
      case WM_ENABLE:
        InvalidateRect(hwnd_, nullptr, TRUE);
        return 0;
      case WM_SETFOCUS:
        // Must be set before place_caret(), which does nothing while focused_ is false. The caret
        // is shown only after it has been created and positioned, so it doesn't flash at an old
        // place.
        focused_ = true;
        CreateCaret(hwnd_, nullptr, 1, line_height());
        place_caret();
        ShowCaret(hwnd_);
        InvalidateRect(hwnd_, nullptr, FALSE);
        notify(hwnd_, EN_SETFOCUS);
        return 0;
      case WM_KILLFOCUS:
        focused_ = false;
        HideCaret(hwnd_);
        DestroyCaret();
        InvalidateRect(hwnd_, nullptr, FALSE);
        notify(hwnd_, EN_KILLFOCUS);
        return 0;
      case WM_CHAR:
        on_char(static_cast<unsigned char>(wp));
        return 0;
      case WM_KEYDOWN:
        on_key(static_cast<int>(wp));
        return 0;
      case WM_LBUTTONDOWN: {
        // SetFocus() sends WM_SETFOCUS before it returns, so the caret already exists when
        // set_selection() places it.
        if (GetFocus() != hwnd_) SetFocus(hwnd_);
        std::size_t pos = char_at(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
        bool shift = (wp & MK_SHIFT) != 0;
        // A plain click puts both ends at the clicked position; with Shift the old anchor stays
        // and only the caret end moves.
        set_selection(shift ? sel_anchor_ : pos, pos);
        // With the capture, mouse moves keep arriving while the button is held outside the window,
        // so a drag can go on past the edges.
        SetCapture(hwnd_);
        selecting_ = true;
        return 0;
      }
      case WM_MOUSEMOVE:
        if (selecting_) set_selection(sel_anchor_, char_at(GET_X_LPARAM(lp), GET_Y_LPARAM(lp)));
        return 0;
      case WM_LBUTTONUP:
        if (selecting_) {
          // Cleared before ReleaseCapture(), which itself sends WM_CAPTURECHANGED. That message
          // also ends the drag when another window takes the capture.
          selecting_ = false;
          ReleaseCapture();
        }
        return 0;
      case WM_CAPTURECHANGED:
        selecting_ = false;
        return 0;
      case WM_LBUTTONDBLCLK: {
        std::size_t pos = char_at(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
        std::size_t a = pos, b = pos;
        // A word is a run of characters that aren't white space, so punctuation belongs to it. In
        // "foo bar" a double click at position 5 grows to 4..7, which selects "bar".
        auto word = [&](std::size_t i) { return !std::isspace(static_cast<unsigned char>(text_[i])); };
        while (a > 0 && word(a - 1)) --a;
        while (b < text_.size() && word(b)) ++b;
        set_selection(a, b);
        return 0;
      }
      case EM_GETSEL: {
        DWORD s = static_cast<DWORD>(sel_min()), e = static_cast<DWORD>(sel_max());
        // The pointers receive the full positions, while the packed return value caps each at
        // 65535. Callers with longer text need the pointers.
        if (wp) *reinterpret_cast<DWORD*>(wp) = s;
        if (lp) *reinterpret_cast<DWORD*>(lp) = e;
        return MAKELRESULT(std::min<DWORD>(s, 0xFFFF), std::min<DWORD>(e, 0xFFFF));
      }
      case EM_SETSEL: {
        // The casts through int turn a 32-bit -1 into a negative number on 64-bit builds too. A
        // negative start drops the selection at the caret; a negative end means the end of the
        // text, so (0, -1) selects everything.
        long long s = static_cast<int>(wp), e = static_cast<int>(lp);
        if (s < 0) {
          set_selection(sel_caret_, sel_caret_);
          return 0;
        }
        long long n = static_cast<long long>(text_.size());
        if (e < 0 || e > n) e = n;
        if (s > n) s = n;
        set_selection(static_cast<std::size_t>(s), static_cast<std::size_t>(e));
        return 0;
      }
      case EM_REPLACESEL: {
        const char* s = reinterpret_cast<const char*>(lp);
        std::string ins = s ? s : "";
        replace_selection(ins, wp != 0, false);
        return 0;
      }
      case EM_LIMITTEXT:
        // Zero stands for the largest limit. Text already longer than a new limit isn't cut; the
        // limit takes effect at the next replacement.
        limit_ = wp ? static_cast<std::size_t>(wp) : kMaxLimit;
        return 0;
      case EM_GETLIMITTEXT:
        return static_cast<LRESULT>(limit_);
      case EM_GETMODIFY:
        return modified_ ? TRUE : FALSE;
      case EM_SETMODIFY:
        modified_ = wp != 0;
        return 0;
      case EM_SETPASSWORDCHAR:
        if (!multiline()) {
          password_ = static_cast<char>(wp);
          DWORD s = style();
          // The style bit is kept in step with password_, but drawing, measuring and WM_COPY look
          // only at password_.
          SetWindowLongPtr(hwnd_, GWL_STYLE, static_cast<LONG_PTR>(wp ? (s | ES_PASSWORD) : (s & ~ES_PASSWORD)));
          layout();
          InvalidateRect(hwnd_, nullptr, TRUE);
        }
        return 0;
      case EM_GETPASSWORDCHAR:
        return static_cast<unsigned char>(password_);
      case EM_SETREADONLY: {
        DWORD s = style();
        SetWindowLongPtr(hwnd_, GWL_STYLE, static_cast<LONG_PTR>(wp ? (s | ES_READONLY) : (s & ~ES_READONLY)));
        InvalidateRect(hwnd_, nullptr, TRUE);
        return TRUE;
      }
      case EM_GETLINECOUNT:
        return static_cast<LRESULT>(lines_.size());
      case EM_LINEINDEX: {
        long long l = static_cast<int>(wp);
        // A negative index asks for the caret's row; an index past the last row gives -1.
        if (l < 0) l = static_cast<long long>(line_of(sel_caret_));
        if (l >= static_cast<long long>(lines_.size())) return -1;
        return static_cast<LRESULT>(lines_[static_cast<std::size_t>(l)].start);
      }
      case EM_LINEFROMCHAR: {
        long long c = static_cast<int>(wp);
        std::size_t at = c < 0 ? sel_min() : std::min(static_cast<std::size_t>(c), text_.size());
        return static_cast<LRESULT>(line_of(at));
      }
      case EM_LINELENGTH: {
        long long c = static_cast<int>(wp);
        if (c < 0) return static_cast<LRESULT>(lines_[line_of(sel_caret_)].len - (sel_max() - sel_min()));
        return static_cast<LRESULT>(lines_[line_of(std::min(static_cast<std::size_t>(c), text_.size()))].len);
      }
      case EM_GETLINE: {
        std::size_t l = static_cast<std::size_t>(wp);
        if (l >= lines_.size() || !lp) return 0;
        char* buf = reinterpret_cast<char*>(lp);
        WORD cap = 0;
        // The caller passes the buffer's size in its first two bytes, so it has to be read before
        // the text overwrites it. A terminating zero is added only when there is room left.
        std::memcpy(&cap, buf, sizeof cap);
        std::size_t n = std::min<std::size_t>(cap, lines_[l].len);
        std::memcpy(buf, text_.data() + lines_[l].start, n);
        if (n < cap) buf[n] = 0;
        return static_cast<LRESULT>(n);
      }
      case EM_GETFIRSTVISIBLELINE:
        return multiline() ? static_cast<LRESULT>(first_line_) : 0;
      case EM_LINESCROLL:
        if (!multiline()) return FALSE;
        scroll_lines(static_cast<int>(lp));
        return TRUE;
      case EM_SCROLL:
      case WM_VSCROLL: {
        if (!multiline()) return 0;
        // A page is one row less than what fits, so one row of the old view stays visible as
        // context; at least one row is always scrolled.
        int page = std::max(1, visible_lines() - 1);
        switch (LOWORD(wp)) {
          case SB_LINEUP: scroll_lines(-1); break;
          case SB_LINEDOWN: scroll_lines(1); break;
          case SB_PAGEUP: scroll_lines(-page); break;
          case SB_PAGEDOWN: scroll_lines(page); break;
          // Moving by the full row count is more than enough to reach either end, and
          // scroll_lines() clamps the result.
          case SB_TOP: scroll_lines(-static_cast<int>(lines_.size())); break;
          case SB_BOTTOM: scroll_lines(static_cast<int>(lines_.size())); break;
          case SB_THUMBPOSITION:
          case SB_THUMBTRACK:
            // The thumb gives an absolute row, and scroll_lines() takes a distance: thumb 12 with
            // first row 5 scrolls by 7.
            scroll_lines(static_cast<int>(HIWORD(wp)) - static_cast<int>(first_line_));
            break;
          default: break;
        }
        return TRUE;
      }
      case EM_SCROLLCARET:
        ensure_visible();
        return TRUE;
      case EM_CANUNDO:
        return undo_valid_ ? TRUE : FALSE;
      case EM_UNDO:
      case WM_UNDO:
        undo();
        return TRUE;
      case EM_EMPTYUNDOBUFFER:
        undo_valid_ = false;
        return 0;
      case EM_GETRECT:
        if (lp) *reinterpret_cast<RECT*>(lp) = format_rect();
        return 0;
      case WM_COPY:
        // Masked text never reaches the clipboard, and an empty selection leaves its previous
        // content in place.
        if (!password_ && sel_min() != sel_max()) clipboard() = text_.substr(sel_min(), sel_max() - sel_min());
        return 0;
      case WM_CUT:
        // The copy must come first, since the replacement empties the selection. In a read-only
        // edit the cut thus becomes a plain copy.
        handle(WM_COPY, 0, 0);
        if (!read_only()) replace_selection("", true, true);
        return 0;
      case WM_CLEAR:
        if (!read_only()) replace_selection("", true, true);
        return 0;
      case WM_PASTE:
        if (!read_only()) replace_selection(filter(clipboard()), true, true);
        return 0;
      default:
        return def(msg, wp, lp);
    }
  }

 private:
  static constexpr std::size_t kMaxLimit = 0x7FFFFFFE;

  bool multiline() const { return (style() & ES_MULTILINE) != 0; }
  bool read_only() const { return (style() & ES_READONLY) != 0; }
  std::size_t sel_min() const { return std::min(sel_anchor_, sel_caret_); }
  std::size_t sel_max() const { return std::max(sel_anchor_, sel_caret_); }

  void normalize_breaks() {
    if (!multiline()) {
      // A single-line edit shows one line: it keeps the text up to the first break.
      std::size_t p = text_.find_first_of("\r\n");
      if (p != std::string::npos) text_.resize(p);
    }
  }

  std::string shown() const {
    // Has the same length as text_, so paint() can use positions in text_ as positions in the
    // mask.
    if (password_) return std::string(text_.size(), password_);
    return text_;
  }

  int line_height() {
    HDC dc = GetDC(hwnd_);
    SIZE s = text_size(dc, font_, std::string());
    ReleaseDC(hwnd_, dc);
    return std::max(1, static_cast<int>(s.cy));
  }

  RECT format_rect() const {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    // One pixel is kept free on the left and right. Wrapping, scrolling, hit testing and clipping
    // all use this rectangle, so the margin needs changing only here.
    rc.left += 1;
    rc.right -= 1;
    return rc;
  }

  // Width in pixels of text_[from, to) as shown.
  int span_width(HDC dc, std::size_t from, std::size_t to) {
    // Measures with the font selected in dc, so the caller must select font_ first. A password is
    // measured by its mask character, which keeps the caret and hit tests in line with what is
    // drawn.
    if (to <= from) return 0;
    std::string s = password_ ? std::string(to - from, password_) : text_.substr(from, to - from);
    // Tabs count as the width of eight spaces from the start of the line segment.
    for (char& c : s)
      if (c == '\t') c = ' ';
    SIZE sz{0, 0};
    GetTextExtentPoint32(dc, s.c_str(), static_cast<int>(s.size()), &sz);
    return sz.cx;
  }

  // Splits the text into display lines (hard breaks, and word wrap for a multi-line
  // edit without ES_AUTOHSCROLL).
  void layout() {
    lines_.clear();
    if (!multiline()) {
      // A single-line edit is one row over the whole text, so the code that works on rows needs no
      // special case for it.
      lines_.push_back({0, text_.size()});
      return;
    }
    HDC dc = GetDC(hwnd_);
    HGDIOBJ old = SelectObject(dc, font_or_default(font_));
    RECT fr = format_rect();
    // At least one pixel, even for a window too narrow for its margins. The wrap loop takes at
    // least one character per row whatever the width, so it always ends.
    int avail = std::max(1, width(fr));
    bool wrap = !(style() & ES_AUTOHSCROLL);
    std::size_t i = 0;
    while (true) {
      std::size_t end = text_.find('\n', i);
      std::size_t hard = end == std::string::npos ? text_.size() : end;
      std::size_t content_end = hard;
      if (content_end > i && text_[content_end - 1] == '\r') --content_end;
      std::size_t s = i;
      if (wrap) {
        while (s < content_end && span_width(dc, s, content_end) > avail) {
          // The longest prefix that fits, broken after a space when there is one.
          std::size_t fit = s + 1;
          while (fit < content_end && span_width(dc, s, fit + 1) <= avail) ++fit;
          // Without a space the row breaks in mid-word at fit. With "hello world" and room for 8
          // characters, fit is 8 and the space at index 5 gives brk = 6, so the rows are {0, 6}
          // and {6, 5}. The space stays on the upper row.
          std::size_t brk = fit;
          for (std::size_t k = fit; k > s; --k)
            if (text_[k - 1] == ' ') {
              brk = k;
              break;
            }
          lines_.push_back({s, brk - s});
          s = brk;
        }
      }
      // Runs for empty rows too: an empty text gives {0, 0}, and "ab\n" gives {0, 2} and {3, 0},
      // so the caret has a row after a final break. Hence lines_ is never empty after layout().
      lines_.push_back({s, content_end - s});
      if (end == std::string::npos) break;
      i = end + 1;
    }
    SelectObject(dc, old);
    ReleaseDC(hwnd_, dc);
  }

  std::size_t line_of(std::size_t pos) const {
    // Searches from the end for the last row that starts at or before pos. A position inside a
    // line break belongs to the row above it; a position where a wrapped row ends equals the next
    // row's start and belongs to that next row.
    for (std::size_t l = lines_.size(); l-- > 0;)
      if (lines_[l].start <= pos) return l;
    return 0;
  }

  int visible_lines() {
    RECT fr = format_rect();
    return std::max(1, height(fr) / line_height());
  }

  int text_top() {
    RECT fr = format_rect();
    if (multiline()) return fr.top;
    // A single line is centred vertically: a 24-pixel client area with a 16-pixel line starts at
    // 4. When the line is taller than the area, it starts at the top.
    return fr.top + std::max(0, (height(fr) - line_height()) / 2);
  }

  std::size_t char_at(int x, int y) {
    HDC dc = GetDC(hwnd_);
    HGDIOBJ old = SelectObject(dc, font_or_default(font_));
    RECT fr = format_rect();
    std::size_t l = 0;
    if (multiline()) {
      int row = (y - fr.top) / line_height();
      long long li = static_cast<long long>(first_line_) + std::max(0, row);
      // Needs its own case because integer division rounds toward zero: 5 pixels above the top
      // would still give row 0. Picking the row above the first visible one lets an upward drag
      // scroll, as set_selection() then brings that row into view.
      if (y < fr.top) li = static_cast<long long>(first_line_) - 1;
      l = static_cast<std::size_t>(std::clamp<long long>(li, 0, static_cast<long long>(lines_.size()) - 1));
    }
    const Line& ln = lines_[l];
    int rel = x - fr.left + scroll_x_;
    std::size_t best = ln.start;
    for (std::size_t k = ln.start; k <= ln.start + ln.len; ++k) {
      int w = span_width(dc, ln.start, k);
      if (k > ln.start) {
        int prev = span_width(dc, ln.start, k - 1);
        // The position changes at the middle of a character. With characters 8 pixels wide, rel =
        // 3 stays before the first one and rel = 5 goes after it.
        if (rel < (prev + w) / 2) break;
      }
      best = k;
    }
    SelectObject(dc, old);
    ReleaseDC(hwnd_, dc);
    return best;
  }

  POINT caret_point(HDC dc) {
    std::size_t l = line_of(sel_caret_);
    const Line& ln = lines_[l];
    RECT fr = format_rect();
    // The caret may stand inside a line break, beyond the row's shown characters; the min() then
    // draws it at the row's end.
    int x = fr.left + span_width(dc, ln.start, std::min(sel_caret_, ln.start + ln.len)) - scroll_x_;
    int y = text_top() + (static_cast<int>(l) - static_cast<int>(first_line_)) * line_height();
    return POINT{x, y};
  }

  void ensure_visible() {
    HDC dc = GetDC(hwnd_);
    HGDIOBJ old = SelectObject(dc, font_or_default(font_));
    RECT fr = format_rect();
    std::size_t l = line_of(sel_caret_);
    const Line& ln = lines_[l];
    int cx = span_width(dc, ln.start, std::min(sel_caret_, ln.start + ln.len));
    int w = width(fr);
    bool moved = false;
    if (!multiline() || (style() & ES_AUTOHSCROLL)) {
      if (cx - scroll_x_ > w - 1) {
        // A jump ahead, but never past the point where the line's end meets the right edge.
        const int line_w = span_width(dc, ln.start, ln.start + ln.len);
        scroll_x_ = std::max(0, std::min(cx - w * 3 / 4, line_w - w + 1));
        moved = true;
      }
      if (cx < scroll_x_) {
        // Going back, a quarter of the view is left before the caret: with w = 100 and the caret
        // at 40, scroll_x_ becomes 15, so the next few steps left need no scrolling.
        scroll_x_ = std::max(0, cx - w / 4);
        moved = true;
      }
    }
    if (multiline()) {
      int vis = visible_lines();
      if (l < first_line_) {
        first_line_ = l;
        moved = true;
      } else if (static_cast<int>(l) >= static_cast<int>(first_line_) + vis) {
        // Makes the caret's row the last one that fits: row 12 with 5 visible rows gives
        // first_line_ = 8, showing rows 8 to 12.
        first_line_ = l - static_cast<std::size_t>(vis) + 1;
        moved = true;
      }
    }
    SelectObject(dc, old);
    ReleaseDC(hwnd_, dc);
    if (moved) InvalidateRect(hwnd_, nullptr, FALSE);
  }

  // After a change of size or font: the text from its start, as far as the caret allows.
  void rescroll() {
    scroll_x_ = 0;
    ensure_visible();
    place_caret();
  }

  void place_caret() {
    if (!focused_) return;
    HDC dc = GetDC(hwnd_);
    HGDIOBJ old = SelectObject(dc, font_or_default(font_));
    POINT p = caret_point(dc);
    SelectObject(dc, old);
    ReleaseDC(hwnd_, dc);
    SetCaretPos(p.x, p.y);
  }

  void scroll_lines(int n) {
    long long f = static_cast<long long>(first_line_) + n;
    // The last row may be scrolled up to the top of the view. The selection stays as it is, so the
    // caret can end up outside the view.
    long long max_first = std::max<long long>(0, static_cast<long long>(lines_.size()) - 1);
    first_line_ = static_cast<std::size_t>(std::clamp<long long>(f, 0, max_first));
    InvalidateRect(hwnd_, nullptr, FALSE);
    place_caret();
  }

  void set_selection(std::size_t anchor, std::size_t caret) {
    anchor = std::min(anchor, text_.size());
    caret = std::min(caret, text_.size());
    // An unchanged selection returns before any redraw, which matters during a drag, where many
    // mouse moves hit the same character.
    if (anchor == sel_anchor_ && caret == sel_caret_) return;
    sel_anchor_ = anchor;
    sel_caret_ = caret;
    ensure_visible();
    InvalidateRect(hwnd_, nullptr, FALSE);
    place_caret();
  }

  // Applies the case and number styles to typed or pasted text.
  std::string filter(std::string s) const {
    if (style() & ES_UPPERCASE)
      for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    else if (style() & ES_LOWERCASE)
      for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!multiline()) {
      std::size_t p = s.find_first_of("\r\n");
      // Only the text before the first break is kept for a single line: pasting "ab\r\ncd" inserts
      // "ab".
      if (p != std::string::npos) s.resize(p);
    }
    return s;
  }

  // Replaces the selection; `user` edits obey the length limit and the number style.
  void replace_selection(std::string ins, bool can_undo, bool user) {
    // One character that isn't a digit rejects the whole insertion, so pasting "12a" beeps and
    // changes nothing. An empty insertion passes, so deleting still works.
    if (user && (style() & ES_NUMBER)) {
      for (char c : ins)
        if (!std::isdigit(static_cast<unsigned char>(c))) {
          MessageBeep(0);
          return;
        }
    }
    std::size_t a = sel_min(), b = sel_max();
    // The selected characters make room, as they are about to go: limit 10, text 10 and 3 selected
    // leave room for 3. The comparison before the subtraction keeps the unsigned result from
    // wrapping when the text is already over the limit. This applies to EM_REPLACESEL as well.
    std::size_t room = limit_ > text_.size() - (b - a) ? limit_ - (text_.size() - (b - a)) : 0;
    if (ins.size() > room) {
      ins.resize(room);
      notify(hwnd_, EN_MAXTEXT);
      // With a selection the edit goes on even if nothing is left to insert, and the selected text
      // is removed.
      if (ins.empty() && a == b) return;
    }
    if (can_undo) {
      // Saves the whole text, overwriting the previous snapshot, so there is a single undo level
      // and typing can be taken back by one character only.
      undo_text_ = text_;
      undo_anchor_ = sel_anchor_;
      undo_caret_ = sel_caret_;
      undo_valid_ = true;
    }
    text_.replace(a, b - a, ins);
    sel_anchor_ = sel_caret_ = a + ins.size();
    modified_ = true;
    layout();
    ensure_visible();
    InvalidateRect(hwnd_, nullptr, FALSE);
    place_caret();
    changed();
  }

  void undo() {
    if (!undo_valid_) return;
    // Swapping instead of copying leaves the current text and selection in the undo fields, so a
    // second undo brings the change back.
    std::swap(text_, undo_text_);
    std::size_t a = undo_anchor_, c = undo_caret_;
    undo_anchor_ = sel_anchor_;
    undo_caret_ = sel_caret_;
    sel_anchor_ = std::min(a, text_.size());
    sel_caret_ = std::min(c, text_.size());
    layout();
    ensure_visible();
    InvalidateRect(hwnd_, nullptr, FALSE);
    place_caret();
    changed();
  }

  void changed() {
    // EN_UPDATE before the new text shows, EN_CHANGE after, as Windows sends them.
    notify(hwnd_, EN_UPDATE);
    InvalidateRect(hwnd_, nullptr, FALSE);
    notify(hwnd_, EN_CHANGE);
  }

  void on_char(unsigned char ch) {
    bool ctrl = GetKeyState(VK_CONTROL) < 0;
    switch (ch) {
      case 3:  // Ctrl+C
        handle(WM_COPY, 0, 0);
        return;
      case 22:  // Ctrl+V
        handle(WM_PASTE, 0, 0);
        return;
      case 24:  // Ctrl+X
        handle(WM_CUT, 0, 0);
        return;
      case 26:  // Ctrl+Z
        undo();
        return;
      default: break;
    }
    // Stands after the control characters so that Ctrl+C works in a read-only edit; WM_PASTE and
    // WM_CUT check for read-only themselves.
    if (read_only()) return;
    if (ch == 8) {  // Backspace
      if (sel_min() == sel_max()) {
        if (sel_caret_ == 0) return;
        std::size_t from = sel_caret_ - 1;
        // A "\r\n" pair is removed as one character, so no lone "\r" stays behind. The range to
        // delete is selected first, and replace_selection() then removes it.
        if (from > 0 && text_[from] == '\n' && text_[from - 1] == '\r') --from;
        sel_anchor_ = from;
      }
      replace_selection("", true, true);
      return;
    }
    if (ch == '\r' || ch == '\n') {
      // Return is stored as the pair "\r\n", which the arrow keys, Backspace and Delete step over
      // as a unit.
      if (multiline()) replace_selection("\r\n", true, true);
      return;
    }
    if (ch == '\t') {
      if (multiline() && !ctrl) replace_selection("\t", true, true);
      return;
    }
    if (ch < 32 || ch == 127) return;
    std::string s(1, static_cast<char>(ch));
    replace_selection(filter(s), true, true);
  }

  void on_key(int vk) {
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool ctrl = GetKeyState(VK_CONTROL) < 0;
    std::size_t l = line_of(sel_caret_);
    std::size_t caret = sel_caret_;
    // With Shift the anchor stays and the selection grows or shrinks; without it both ends move to
    // the new position.
    auto move = [&](std::size_t to) { set_selection(shift ? sel_anchor_ : to, to); };
    // Column-preserving vertical moves measure in pixels.
    auto vertical = [&](long long dl) {
      HDC dc = GetDC(hwnd_);
      HGDIOBJ old = SelectObject(dc, font_or_default(font_));
      // The column is taken from the caret on each key press and not remembered, so going down
      // through a short row continues from that row's end.
      int x = span_width(dc, lines_[l].start, caret);
      long long target = std::clamp<long long>(static_cast<long long>(l) + dl, 0,
                                               static_cast<long long>(lines_.size()) - 1);
      const Line& t = lines_[static_cast<std::size_t>(target)];
      std::size_t best = t.start;
      for (std::size_t k = t.start; k <= t.start + t.len; ++k) {
        if (span_width(dc, t.start, k) > x) break;
        best = k;
      }
      SelectObject(dc, old);
      ReleaseDC(hwnd_, dc);
      move(best);
    };
    switch (vk) {
      case VK_LEFT:
        // Without Shift, an arrow key first collapses the selection to its edge on that side and
        // doesn't move further.
        if (!shift && sel_min() != sel_max()) move(sel_min());
        else if (caret > 0) move(caret >= 2 && text_[caret - 1] == '\n' && text_[caret - 2] == '\r' ? caret - 2 : caret - 1);
        break;
      case VK_RIGHT:
        if (!shift && sel_min() != sel_max()) move(sel_max());
        else if (caret < text_.size())
          move(caret + 1 < text_.size() && text_[caret] == '\r' && text_[caret + 1] == '\n' ? caret + 2 : caret + 1);
        break;
      case VK_HOME:
        move(ctrl || !multiline() ? 0 : lines_[l].start);
        break;
      case VK_END:
        move(ctrl || !multiline() ? text_.size() : lines_[l].start + lines_[l].len);
        break;
      case VK_UP:
        if (multiline()) vertical(-1);
        break;
      case VK_DOWN:
        if (multiline()) vertical(1);
        break;
      case VK_PRIOR:
        if (multiline()) vertical(-std::max(1, visible_lines() - 1));
        break;
      case VK_NEXT:
        if (multiline()) vertical(std::max(1, visible_lines() - 1));
        break;
      case VK_DELETE:
        // Comes before the Shift test, so Shift+Delete does nothing at all in a read-only edit.
        if (read_only()) break;
        if (shift) {
          handle(WM_CUT, 0, 0);
          break;
        }
        if (sel_min() == sel_max()) {
          if (caret >= text_.size()) break;
          std::size_t to = caret + 1;
          if (text_[caret] == '\r' && to < text_.size() && text_[to] == '\n') ++to;
          // Selects the next character, or a whole "\r\n", so that replace_selection() deletes it
          // by the same path as a selection.
          sel_anchor_ = caret;
          sel_caret_ = to;
        }
        replace_selection("", true, true);
        break;
      case VK_INSERT:
        if (ctrl) handle(WM_COPY, 0, 0);
        else if (shift) handle(WM_PASTE, 0, 0);
        break;
      default: {
        // A drop-down combo box's edit passes the list keys to the combo box.
        HWND parent = GetParent(hwnd_);
        if (parent && (vk == VK_F4 || vk == VK_UP || vk == VK_DOWN)) {
          char cls[16] = {};
          GetClassName(parent, cls, sizeof cls);
          if (std::strcmp(cls, "ComboBox") == 0) SendMessage(parent, WM_KEYDOWN, static_cast<WPARAM>(vk), 0);
        }
        break;
      }
    }
    // A single-line edit has no use for Up and Down, so a combo box parent gets them to move
    // through its list. Without a parent, cls stays empty and the comparison fails.
    if (!multiline() && (vk == VK_UP || vk == VK_DOWN)) {
      HWND parent = GetParent(hwnd_);
      char cls[16] = {};
      if (parent) GetClassName(parent, cls, sizeof cls);
      if (std::strcmp(cls, "ComboBox") == 0) SendMessage(parent, WM_KEYDOWN, static_cast<WPARAM>(vk), 0);
    }
  }

  void paint(HDC dc) override {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    bool enabled = IsWindowEnabled(hwnd_) != 0;
    // Read-only and disabled edits look like statics, as on Windows 95.
    UINT cmsg = (read_only() || !enabled) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
    // Has to run before the colours are read, since GetTextColor() and GetBkColor() pick up what
    // it leaves in dc.
    HBRUSH bg = control_colors(hwnd_, dc, cmsg);
    COLORREF fg = enabled ? GetTextColor(dc) : sys(COLOR_GRAYTEXT);
    COLORREF bk = GetBkColor(dc);
    FillRect(dc, &rc, bg);
    HGDIOBJ old = SelectObject(dc, font_or_default(font_));
    // Saved after the font is selected, so RestoreDC() drops the clipping and colours while
    // SelectObject() puts the old font back afterwards.
    int saved = SaveDC(dc);
    RECT fr = format_rect();
    IntersectClipRect(dc, fr.left, fr.top, fr.right, fr.bottom);
    SetBkMode(dc, OPAQUE);
    int lh = line_height();
    int y = text_top();
    bool show_sel = (focused_ || (style() & ES_NOHIDESEL)) && sel_min() != sel_max();
    std::string disp = shown();
    // A last row that fits only in part is still drawn and cut off by the clip rectangle.
    for (std::size_t l = multiline() ? first_line_ : 0; l < lines_.size() && y < fr.bottom; ++l, y += lh) {
      const Line& ln = lines_[l];
      int x0 = fr.left - scroll_x_;
      int align_dx = 0;
      if (style() & (ES_CENTER | ES_RIGHT)) {
        int w = span_width(dc, ln.start, ln.start + ln.len);
        if (style() & ES_CENTER) align_dx = (width(fr) - w) / 2;
        else if (style() & ES_RIGHT) align_dx = width(fr) - w - 1;
        // A row wider than the field gets no offset and starts at the left, leaving its position
        // to scroll_x_.
        align_dx = std::max(0, align_dx);
      }
      // Three runs: before, inside and after the selection.
      std::size_t a = ln.start, e = ln.start + ln.len;
      // Clamping to the row splits it without special cases: row 4..9 with selection 6..20 gives
      // runs 4..6, 6..9 and an empty one. With nothing to highlight both bounds are the row's end,
      // so the first run draws it all.
      std::size_t s0 = show_sel ? std::clamp(sel_min(), a, e) : e;
      std::size_t s1 = show_sel ? std::clamp(sel_max(), a, e) : e;
      auto run = [&](std::size_t from, std::size_t to, bool sel) {
        if (to <= from) return;
        int x = x0 + align_dx + span_width(dc, a, from);
        std::string seg = disp.substr(from, to - from);
        for (char& c : seg)
          if (c == '\t') c = ' ';
        SetTextColor(dc, sel ? sys(COLOR_HIGHLIGHTTEXT) : fg);
        SetBkColor(dc, sel ? sys(COLOR_HIGHLIGHT) : bk);
        SetBkMode(dc, sel ? OPAQUE : TRANSPARENT);
        TextOut(dc, x, y, seg.c_str(), static_cast<int>(seg.size()));
      };
      run(a, s0, false);
      run(s0, s1, true);
      run(s1, e, false);
    }
    RestoreDC(dc, saved);
    SelectObject(dc, old);
  }

  std::string text_;
  // Starts with one empty row and never holds fewer, so clamping to size() - 1 and indexing with
  // line_of() are valid even before the first layout().
  std::vector<Line> lines_{Line{}};
  // Positions in text_ from 0 to its size. The anchor is the fixed end and the caret the moving
  // one, so either may be the smaller; use sel_min() and sel_max() for the range.
  std::size_t sel_anchor_ = 0, sel_caret_ = 0;
  std::size_t limit_ = kMaxLimit;
  std::size_t first_line_ = 0;
  int scroll_x_ = 0;
  // Zero means the text is shown as it is.
  char password_ = 0;
  bool modified_ = false;
  bool focused_ = false;
  bool selecting_ = false;
  std::string undo_text_;
  std::size_t undo_anchor_ = 0, undo_caret_ = 0;
  bool undo_valid_ = false;
};

}  // namespace

void register_edit_class() {
  // CS_DBLCLKS is required for the word selection: without it Windows sends a second
  // WM_LBUTTONDOWN instead of WM_LBUTTONDBLCLK.
  register_control_class("EDIT", control_proc<Edit>, CS_DBLCLKS, 32513 /*IDC_IBEAM*/);
}

}  // namespace plat::dlg
