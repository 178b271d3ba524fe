// "LISTBOX" and "COMBOBOX": the item list they share, the list box with its own
// vertical scroll bar, and the combo box with its drop-down list ("ComboLBox").
#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "kernel/strings.h"
#include "user/dialogs/common.h"
#include "user/dialogs/dialogs.h"

namespace plat::dlg {

namespace {

// Orders two strings byte by byte without regard to case: negative, 0 or positive. When one string
// is the start of the other the shorter comes first, so "ab" sorts before "ABC".
int icompare(const std::string& a, const std::string& b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    // The cast matters for bytes above 127: a negative char is not a valid argument for tolower.
    int x = std::tolower(static_cast<unsigned char>(a[i])), y = std::tolower(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The length is tested first, so the comparison is between two pieces of equal length.
bool iprefix(const std::string& s, const std::string& prefix) {
  return prefix.size() <= s.size() &&
         plat::str::iequal(std::string_view(s).substr(0, prefix.size()), prefix);
}

// `data` is the application's own value for the item. It is stored and handed back, and nothing
// here interprets it.
struct Item {
  std::string text;
  ULONG_PTR data = 0;
};

// The items, the selection and the messages common to list and combo boxes.
LRESULT copy_text(const std::string& s, LPARAM lp) {
  // -1 equals LB_ERR and CB_ERR, so the result can go straight back as the answer to the message.
  if (!lp) return -1;
  // The terminating zero is copied but not counted: "abc" writes 4 bytes and returns 3. The buffer
  // must hold the length from length_message plus one.
  std::memcpy(reinterpret_cast<char*>(lp), s.c_str(), s.size() + 1);
  return static_cast<LRESULT>(s.size());
}

// `cur` is the one selected item, or -1 for none. insert and remove move it along so that it stays
// on the same item when others come or go. Code that clears `items` directly must reset it too.
struct ItemList {
  std::vector<Item> items;
  int cur = -1;
  bool sorted = false;

  int count() const { return static_cast<int>(items.size()); }
  bool valid(long long i) const { return i >= 0 && i < count(); }

  // A sorted list places the new text after those that compare equal, so duplicates keep the order
  // they were added in: "b" added to "a", "B", "c" goes to index 2. An unsorted list appends.
  int add(const std::string& s) {
    std::size_t at = items.size();
    if (sorted) {
      at = 0;
      while (at < items.size() && icompare(items[at].text, s) <= 0) ++at;
    }
    return insert(static_cast<int>(at), s);
  }
  // Inserts at the given place even in a sorted list. An index out of range, such as -1, means the
  // end, and the place actually used is returned.
  int insert(int at, const std::string& s) {
    if (at < 0 || at > count()) at = count();
    items.insert(items.begin() + at, Item{s, 0});
    // With item 2 selected, an insertion at 2 pushes that item to 3, and the selection follows it.
    // No selection (-1) stays as it is, because `at` is at least 0 here.
    if (cur >= at) ++cur;
    return at;
  }
  // Returns the number of items left, or -1 for a bad index. With item 3 selected, removing item 1
  // moves the selection to 2, and removing item 3 clears it.
  int remove(long long i) {
    if (!valid(i)) return -1;
    items.erase(items.begin() + i);
    if (cur == i) cur = -1;
    else if (cur > i) --cur;
    return count();
  }
  // Prefix (or exact) search after `start`, wrapping, ignoring case.
  int find(long long start, const std::string& s, bool exact) const {
    int n = count();
    if (n == 0) return -1;
    // A start out of range, usually -1, begins at item 0. Otherwise the start item is tried last:
    // with 4 items and start 2 the order is 3, 0, 1, 2.
    int first = (start < 0 || start >= n) ? 0 : static_cast<int>(start) + 1;
    for (int k = 0; k < n; ++k) {
      int i = (first + k) % n;
      const std::string& t = items[static_cast<std::size_t>(i)].text;
      if (exact ? icompare(t, s) == 0 : iprefix(t, s)) return i;
    }
    return -1;
  }

  // The messages list boxes and combo boxes share; -1 (LB_ERR, CB_ERR) for a bad index
  // or no match. `lp` is the caller's buffer or string.
  LRESULT text_message(WPARAM i, LPARAM lp) const {
    return valid(static_cast<int>(i)) ? copy_text(items[i].text, lp) : -1;
  }
  LRESULT length_message(WPARAM i) const {
    return valid(static_cast<int>(i)) ? static_cast<LRESULT>(items[i].text.size()) : -1;
  }
  int find_message(WPARAM start, LPARAM lp, bool exact) const {
    // A null string is searched for as an empty one.
    const char* str = reinterpret_cast<const char*>(lp);
    return find(static_cast<int>(start), str ? str : "", exact);
  }
};

// ---- The list box --------------------------------------------------------------------------
constexpr int kScrollW = 16;

// A list box with single selection, used alone or as a combo box's drop-down list. It works
// through `list_`, which is its own list until a combo box points it at another. Mouse and
// keyboard select through user_select, which tells the owner; the LB_ messages change the
// selection silently.
class ListBox : public Control {
 public:
  using Control::Control;

  // A combo box's drop-down list reports to the combo box instead of its parent.
  ItemList* list_ = &own_;
  // Null for a list box on its own. When set, the window leaves the focus alone, shows a scroll
  // bar whenever it needs one, and closes after a click.
  HWND combo_ = nullptr;

  LRESULT handle(UINT msg, WPARAM wp, LPARAM lp) override {
    ItemList& L = *list_;
    switch (msg) {
      case WM_CREATE:
        // The sort style is read once, at creation, into the window's own list. A combo box's
        // shared list carries its own flag.
        own_.sorted = (style() & LBS_SORT) != 0;
        // Without LBS_NOINTEGRALHEIGHT the box shows whole items only; its height is
        // fitted once the window exists (the WM_SIZE after creation).
        need_fit_ = !(style() & LBS_NOINTEGRALHEIGHT);
        return def(msg, wp, lp);
      case WM_SIZE:
        if (need_fit_ && !combo_) {
          // Cleared before fitting, because the resize in fit_height brings another WM_SIZE to
          // this handler.
          need_fit_ = false;
          RECT cr;
          GetClientRect(hwnd_, &cr);
          // The original height is kept so that a later font starts from it. With 100 asked for
          // and 16-pixel items the box becomes 96; a change to 20-pixel items then gives 5 rows,
          // where starting from 96 would give 4.
          asked_h_ = height(cr);
          fit_height();
        }
        return 0;
      case WM_GETDLGCODE:
        // Asks the dialog code to leave arrow keys and characters to this control.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
      case WM_SETFONT:
        font_ = reinterpret_cast<HFONT>(wp);
        // asked_h_ is still 0 when the box has not been fitted or does not want whole items; its
        // height is then left alone.
        if (asked_h_ > 0) fit_height();
        if (lp) InvalidateRect(hwnd_, nullptr, TRUE);
        return 0;
      case WM_GETFONT:
        return reinterpret_cast<LRESULT>(font_);
      case WM_ERASEBKGND:
        // paint fills the entire client area, so erasing it first would only cause flicker.
        return 1;
      case WM_PAINT:
        return paint_message();
      case WM_ENABLE:
        InvalidateRect(hwnd_, nullptr, TRUE);
        return 0;
      case WM_SETFOCUS:
        focused_ = true;
        InvalidateRect(hwnd_, nullptr, FALSE);
        if (style() & LBS_NOTIFY) notify(hwnd_, LBN_SETFOCUS);
        return 0;
      case WM_KILLFOCUS:
        focused_ = false;
        InvalidateRect(hwnd_, nullptr, FALSE);
        if (style() & LBS_NOTIFY) notify(hwnd_, LBN_KILLFOCUS);
        return 0;
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK: {
        int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
        // The drop-down list leaves the focus with the combo box, which passes the arrow keys on
        // to it.
        if (!combo_ && GetFocus() != hwnd_) SetFocus(hwnd_);
        // The scroll bar is painted inside the client area. Clicks on it must be sorted out first,
        // since item_at looks only at y and would find an item.
        if (has_scroll() && x >= client_w() - kScrollW) {
          scroll_click(y);
          return 0;
        }
        int i = item_at(y);
        // The selection moves before any closing or double-click message, so the receiver already
        // finds the new item.
        if (i >= 0) user_select(i);
        if (combo_) {
          // wp tells whether the choice is accepted: a click on an item accepts, one anywhere else
          // cancels. The combo box destroys this window during the call, so the handler returns at
          // once.
          SendMessage(combo_, WM_USER + 0x7F0, static_cast<WPARAM>(i >= 0), 0);  // close the list
          return 0;
        }
        if (msg == WM_LBUTTONDBLCLK && i >= 0 && (style() & LBS_NOTIFY)) notify(hwnd_, LBN_DBLCLK);
        if (msg == WM_LBUTTONDOWN) {
          SetCapture(hwnd_);
          dragging_ = true;
        }
        return 0;
      }
      case WM_MOUSEMOVE:
        // A list box on its own follows the mouse only while the button is held. The drop-down
        // list has had the capture since it was opened and follows without a button.
        if (dragging_ || (combo_ && GetCapture() == hwnd_)) {
          int i = item_at(GET_Y_LPARAM(lp));
          if (i >= 0 && i != L.cur) user_select(i);
        }
        return 0;
      case WM_LBUTTONUP:
        if (dragging_) {
          dragging_ = false;
          ReleaseCapture();
        }
        return 0;
      case WM_KEYDOWN:
        on_key(static_cast<int>(wp));
        return 0;
      case WM_CHAR: {
        // Enter, Escape, Backspace and the like also arrive as characters; they are not search
        // text.
        if (wp < ' ') return 0;
        std::string p(1, static_cast<char>(wp));
        // The search starts after the selected item, so typing the same letter again steps through
        // the items that begin with it and then wraps.
        int i = L.find(L.cur, p, false);
        if (i >= 0) user_select(i);
        return 0;
      }
      case WM_VSCROLL:
        switch (LOWORD(wp)) {
          case SB_LINEUP: set_top(top_ - 1); break;
          case SB_LINEDOWN: set_top(top_ + 1); break;
          case SB_PAGEUP: set_top(top_ - page()); break;
          case SB_PAGEDOWN: set_top(top_ + page()); break;
          case SB_TOP: set_top(0); break;
          // The item count lies past the last possible top, and set_top brings it back: 10 items
          // with 4 on a page end at top 6.
          case SB_BOTTOM: set_top(L.count()); break;
          case SB_THUMBPOSITION:
          case SB_THUMBTRACK: set_top(HIWORD(wp)); break;
          default: break;
        }
        return 0;
      case LB_ADDSTRING:
      case LB_INSERTSTRING: {
        const char* s = reinterpret_cast<const char*>(lp);
        // Only LB_ADDSTRING respects the sort order. A null string becomes an empty item, and an
        // index of -1 appends.
        int i = msg == LB_ADDSTRING ? L.add(s ? s : "") : L.insert(static_cast<int>(wp), s ? s : "");
        // The item count changed, so the scroll position has to be checked again.
        changed();
        return i;
      }
      case LB_DELETESTRING: {
        int r = L.remove(static_cast<int>(wp));
        changed();
        return r < 0 ? LB_ERR : r;
      }
      case LB_RESETCONTENT:
        L.items.clear();
        L.cur = -1;
        top_ = 0;
        changed();
        return 0;
      case LB_GETCOUNT:
        return L.count();
      case LB_GETCURSEL:
        return L.cur;
      case LB_SETCURSEL: {
        // Going through int turns a WPARAM of -1 into a negative index. That clears the selection
        // and returns LB_ERR, just as an index past the end does.
        long long i = static_cast<int>(wp);
        if (!L.valid(i)) {
          L.cur = -1;
          InvalidateRect(hwnd_, nullptr, FALSE);
          return LB_ERR;
        }
        L.cur = static_cast<int>(i);
        ensure_visible(L.cur);
        InvalidateRect(hwnd_, nullptr, FALSE);
        return L.cur;
      }
      case LB_GETSEL:
        return L.valid(static_cast<int>(wp)) ? (static_cast<int>(wp) == L.cur ? 1 : 0) : LB_ERR;
      case LB_SETSEL:
        // lp is the item and wp says on or off. Switching off clears the selection only if that
        // item has it: with item 3 selected, switching off item 2 changes nothing. For -1, "off"
        // clears and "on" leaves things as they are.
        if (static_cast<int>(lp) == -1) L.cur = wp ? L.cur : -1;
        else if (L.valid(static_cast<int>(lp))) L.cur = wp ? static_cast<int>(lp) : (L.cur == lp ? -1 : L.cur);
        InvalidateRect(hwnd_, nullptr, FALSE);
        return 0;
      case LB_GETSELCOUNT:
        return L.cur >= 0 ? 1 : 0;
      case LB_GETTEXT:
        return L.text_message(wp, lp);
      case LB_GETTEXTLEN:
        return L.length_message(wp);
      case LB_FINDSTRING:
      case LB_FINDSTRINGEXACT:
        return L.find_message(wp, lp, msg == LB_FINDSTRINGEXACT);
      case LB_SELECTSTRING: {
        int i = L.find_message(wp, lp, false);
        if (i < 0) return LB_ERR;
        // Goes through LB_SETCURSEL so that the item found is also scrolled into view; the result
        // is its index.
        return handle(LB_SETCURSEL, static_cast<WPARAM>(i), 0);
      }
      case LB_GETITEMDATA:
        if (!L.valid(static_cast<int>(wp))) return LB_ERR;
        return static_cast<LRESULT>(L.items[wp].data);
      case LB_SETITEMDATA:
        if (!L.valid(static_cast<int>(wp))) return LB_ERR;
        L.items[wp].data = static_cast<ULONG_PTR>(lp);
        return 0;
      case LB_GETTOPINDEX:
        return top_;
      case LB_SETTOPINDEX:
        if (!L.valid(static_cast<int>(wp))) return LB_ERR;
        // An item near the end may not reach the top row, because set_top does not scroll past the
        // last full page.
        set_top(static_cast<int>(wp));
        return 0;
      case LB_GETITEMHEIGHT:
        return item_h();
      case LB_SETITEMHEIGHT:
        // A height from 1 to 255 replaces the one measured from the font; other values are
        // ignored.
        if (lp > 0 && lp < 256) item_h_ = static_cast<int>(lp);
        InvalidateRect(hwnd_, nullptr, TRUE);
        return 0;
      case LB_GETITEMRECT: {
        if (!L.valid(static_cast<int>(wp)) || !lp) return LB_ERR;
        // Items scrolled out of view get coordinates outside the window: item 2 with top 5 and
        // 16-pixel rows starts at -48.
        int y = (static_cast<int>(wp) - top_) * item_h();
        *reinterpret_cast<RECT*>(lp) = RECT{0, y, client_w() - (has_scroll() ? kScrollW : 0), y + item_h()};
        return 0;
      }
      case LB_ITEMFROMPOINT: {
        int i = item_at(GET_Y_LPARAM(lp));
        return i < 0 ? MAKELRESULT(L.count(), 1) : MAKELRESULT(i, 0);
      }
      case LB_GETCARETINDEX:
        return L.cur < 0 ? 0 : L.cur;
      case LB_SETCARETINDEX:
        return 0;
      default:
        return def(msg, wp, lp);
    }
  }

  // Selection by the user: moves the selection and tells the owner.
  void user_select(int i) {
    ItemList& L = *list_;
    if (!L.valid(i)) return;
    bool change = L.cur != i;
    L.cur = i;
    ensure_visible(i);
    InvalidateRect(hwnd_, nullptr, FALSE);
    // Choosing the selected item again still scrolls it into view, but the owner hears nothing.
    if (!change) return;
    // `cur` is already set in the list shared with the combo box, which reads it from there to
    // update its field.
    if (combo_) SendMessage(combo_, WM_USER + 0x7F1, static_cast<WPARAM>(i), 0);  // selection moved
    else if (style() & LBS_NOTIFY) notify(hwnd_, LBN_SELCHANGE);
  }

  int item_h() {
    // A height set by LB_SETITEMHEIGHT wins. Otherwise it is measured on each call, so a new font
    // takes effect without further work.
    if (item_h_ > 0) return item_h_;
    HDC dc = GetDC(hwnd_);
    SIZE s = text_size(dc, font_, std::string());
    ReleaseDC(hwnd_, dc);
    // Rows and pages are found by dividing by this value, so it must not be 0.
    return std::max(1, static_cast<int>(s.cy));
  }

  // Has to run after items are added or removed, also when the combo box changes the shared list.
  // With 10 items, 4 on a page and top 6, removing one lowers the highest top to 5 and `top_` with
  // it.
  void changed() {
    int n = list_->count();
    top_ = std::clamp(top_, 0, std::max(0, n - page()));
    InvalidateRect(hwnd_, nullptr, FALSE);
  }

 private:
  int client_w() const {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    return width(rc);
  }
  int client_h() const {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    return height(rc);
  }
  // Counts whole rows: 70 pixels with 16-pixel items make 4. The cut-off fifth row is painted but
  // not counted, and the result is at least 1 even in a tiny window.
  int page() { return std::max(1, client_h() / item_h()); }
  bool has_scroll() {
    // WS_VSCROLL only permits a scroll bar; it appears when the items exceed a page, or regardless
    // with LBS_DISABLENOSCROLL.
    if (!(style() & WS_VSCROLL) && !combo_) return false;
    return list_->count() > page() || (style() & LBS_DISABLENOSCROLL);
  }

  // Turns a client y into an item index, or -1 outside the window or below the last item. With top
  // 5 and 16-pixel rows, y = 40 gives 5 + 2 = 7.
  int item_at(int y) {
    if (y < 0 || y >= client_h()) return -1;
    int i = top_ + y / item_h();
    return list_->valid(i) ? i : -1;
  }

  // Callers may pass any number, such as top_ - page() below 0. It is limited to the range from 0
  // to the last full page, and the window is redrawn only if the top really moves.
  void set_top(int t) {
    int n = list_->count();
    t = std::clamp(t, 0, std::max(0, n - page()));
    if (t != top_) {
      top_ = t;
      InvalidateRect(hwnd_, nullptr, FALSE);
    }
  }

  // Scrolls no further than needed: with top 0 and 4 rows, item 6 sets the top to 3 and so appears
  // in the last row.
  void ensure_visible(int i) {
    if (i < top_) set_top(i);
    else if (i >= top_ + page()) set_top(i - page() + 1);
  }

  // The first and last kScrollW pixels are the arrow buttons and scroll by one item.
  void scroll_click(int y) {
    int h = client_h();
    if (y < kScrollW) set_top(top_ - 1);
    else if (y >= h - kScrollW) set_top(top_ + 1);
    else {
      // Above or below the thumb: a page.
      RECT thumb = thumb_rect();
      set_top(y < thumb.top ? top_ - page() : top_ + page());
    }
  }

  // The thumb's length shows the share of items in view, its place the share scrolled past. In a
  // window 132 high the track is 100; with 20 items and 5 on a page the thumb is 25 high. At the
  // last top, 15, it starts at 16 + 75 = 91 and ends at 116, where the lower button begins.
  RECT thumb_rect() {
    int w = client_w(), h = client_h();
    int track = std::max(0, h - 2 * kScrollW);
    int n = list_->count(), pg = page();
    // At least 1, because it is the divisor for the position even when everything fits.
    int range = std::max(1, n - pg);
    // Very long lists still get a thumb of 8 pixels, unless the track itself is shorter, which the
    // next step takes care of.
    int th = std::max(8, n > 0 ? track * pg / std::max(n, 1) : track);
    th = std::min(th, track);
    int ty = kScrollW + (track - th) * std::min(top_, range) / range;
    return RECT{w - kScrollW, ty, w, ty + th};
  }

  // Works out the target item and hands it to user_select, so a key press scrolls and notifies
  // just as a click does.
  void on_key(int vk) {
    ItemList& L = *list_;
    int n = L.count();
    if (n == 0) return;
    int i = L.cur;
    switch (vk) {
      // With nothing selected, both Up and Down choose the first item. At either end the selection
      // stays put and does not wrap.
      case VK_UP: i = i < 0 ? 0 : std::max(0, i - 1); break;
      case VK_DOWN: i = i < 0 ? 0 : std::min(n - 1, i + 1); break;
      // A page moves by one row less than fits, which keeps one item in common: from item 10 with
      // 4 rows, Page Up goes to 7 and Page Down to 13.
      case VK_PRIOR: i = std::max(0, (i < 0 ? 0 : i) - page() + 1); break;
      case VK_NEXT: i = std::min(n - 1, (i < 0 ? 0 : i) + page() - 1); break;
      case VK_HOME: i = 0; break;
      case VK_END: i = n - 1; break;
      case VK_RETURN:
        // Enter accepts and Escape cancels. Either way this window is gone when the call returns,
        // so nothing more is done with it.
        if (combo_) SendMessage(combo_, WM_USER + 0x7F0, 1, 0);
        return;
      case VK_ESCAPE:
        if (combo_) SendMessage(combo_, WM_USER + 0x7F0, 0, 0);
        return;
      default: return;
    }
    user_select(i);
  }

  void paint(HDC dc) override {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    // The drop-down list asks for its colours in the name of the combo box. The text colour is
    // read from the DC afterwards, since this call may have set it.
    HBRUSH bg = control_colors(combo_ ? combo_ : hwnd_, dc, WM_CTLCOLORLISTBOX);
    COLORREF fg = IsWindowEnabled(hwnd_) ? GetTextColor(dc) : sys(COLOR_GRAYTEXT);
    FillRect(dc, &rc, bg);
    bool scroll = has_scroll();
    int w = width(rc) - (scroll ? kScrollW : 0);
    int ih = item_h();
    ItemList& L = *list_;
    // Starts at the first visible item and stops once a row would begin below the window, so the
    // last row may be cut off.
    for (int i = top_, y = 0; i < L.count() && y < height(rc); ++i, y += ih) {
      RECT ir{0, y, w, y + ih};
      bool sel = i == L.cur;
      if (sel) fill(dc, ir, sys(COLOR_HIGHLIGHT));
      RECT tr = ir;
      tr.left += 2;
      draw_label(dc, font_, L.items[static_cast<std::size_t>(i)].text, tr,
                 DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_EXPANDTABS, true,
                 sel ? sys(COLOR_HIGHLIGHTTEXT) : fg);
      if (sel && focused_ && !combo_) focus_rect(dc, ir);
    }
    // An empty list has no selected row to carry the focus mark, so it is drawn where the first
    // item would be.
    if (L.count() == 0 && focused_ && !combo_) focus_rect(dc, RECT{0, 0, w, ih});
    if (scroll) paint_scroll(dc, rc);
  }

  void paint_scroll(HDC dc, const RECT& rc) {
    int x = rc.right - kScrollW;
    RECT track{x, rc.top, rc.right, rc.bottom};
    fill(dc, track, sys(COLOR_3DLIGHT));
    RECT up{x, rc.top, rc.right, rc.top + kScrollW};
    RECT down{x, rc.bottom - kScrollW, rc.right, rc.bottom};
    for (const RECT* b : {&up, &down}) {
      fill(dc, *b, sys(COLOR_BTNFACE));
      frame_raised(dc, *b);
    }
    // With LBS_DISABLENOSCROLL the bar may be shown although everything fits; it then has grey
    // arrows and no thumb.
    bool enabled = list_->count() > page();
    draw_arrow(dc, up, 0, enabled ? sys(COLOR_BTNTEXT) : sys(COLOR_GRAYTEXT));
    draw_arrow(dc, down, 1, enabled ? sys(COLOR_BTNTEXT) : sys(COLOR_GRAYTEXT));
    if (enabled) {
      RECT t = thumb_rect();
      fill(dc, t, sys(COLOR_BTNFACE));
      frame_raised(dc, t);
    }
  }

  // Whole items only: the height asked for at creation, rounded down to items.
  void fit_height() {
    RECT wr, cr;
    GetWindowRect(hwnd_, &wr);
    GetClientRect(hwnd_, &cr);
    int ih = item_h();
    int rows = asked_h_ / ih;
    // A box lower than one item keeps its height, and one that already fits is not resized again.
    if (rows < 1 || height(cr) == rows * ih) return;
    // The border is added back to the rows: a window of 104 with a client area of 100 and 16-pixel
    // items becomes 4 + 96 = 100.
    int h = height(wr) - height(cr) + rows * ih;
    SetWindowPos(hwnd_, nullptr, 0, 0, width(wr), h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  ItemList own_;
  bool need_fit_ = false;
  int asked_h_ = 0;
  // Index of the first item shown. set_top and changed keep it between 0 and the last full page.
  int top_ = 0;
  int item_h_ = 0;
  bool focused_ = false;
  bool dragging_ = false;
};

// ---- The combo box -------------------------------------------------------------------------
constexpr UINT kCloseList = WM_USER + 0x7F0;
// This value and the one above must match the numbers ListBox sends, which are written out there.
constexpr UINT kListMoved = WM_USER + 0x7F1;
constexpr int kEditId = 1001;

// The combo box owns the items and the selection for its whole life, while the list window exists
// only when dropped down and works on the same ItemList. All kinds except CBS_DROPDOWNLIST also
// have an edit child for the text. Moves in the open list update the field at once, but the parent
// hears of the new selection only when the list closes.
class ComboBox final : public Control {
 public:
  using Control::Control;

  LRESULT handle(UINT msg, WPARAM wp, LPARAM lp) override {
    switch (msg) {
      case WM_CREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lp);
        list_.sorted = (style() & CBS_SORT) != 0;
        // The height given at creation is meant for the dropped-down box. It has to be saved here
        // because fit_height shrinks the window to its field.
        drop_h_ = cs ? std::max(cs->cy, 0) : 100;
        if (kind() != CBS_DROPDOWNLIST) {
          DWORD es = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL;
          if (style() & CBS_UPPERCASE) es |= ES_UPPERCASE;
          if (style() & CBS_LOWERCASE) es |= ES_LOWERCASE;
          // The 10 x 10 size is provisional; WM_SIZE gives the edit its place in the field.
          edit_ = CreateWindowEx(0, "EDIT", "", es, 3, 3, 10, 10, hwnd_,
                                 reinterpret_cast<HMENU>(static_cast<LONG_PTR>(kEditId)), cs ? cs->hInstance : nullptr,
                                 nullptr);
        }
        // The height is fitted once the window exists (the WM_SIZE after creation).
        need_fit_ = true;
        return def(msg, wp, lp);
      }
      case WM_SIZE:
        if (need_fit_) {
          // Cleared first, because the resize in fit_height sends a WM_SIZE of its own, and that
          // one must go on to place the edit.
          need_fit_ = false;
          fit_height();
          return 0;
        }
        // The edit gets what the button and edges leave: in a client area 100 wide, 100 - 3 - 16 -
        // 2 = 79.
        if (edit_) MoveWindow(edit_, 3, 3, std::max(1, LOWORD(lp) - 3 - button_w() - 2), std::max(1, HIWORD(lp) - 6), TRUE);
        return 0;
      case WM_DESTROY:
        // The list must be closed while this window can still take part, since closing updates the
        // field and notifies the parent.
        close_list(false);
        return def(msg, wp, lp);
      case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
      case WM_SETFONT:
        font_ = reinterpret_cast<HFONT>(wp);
        if (edit_) SendMessage(edit_, WM_SETFONT, wp, lp);
        // Before the first WM_SIZE there is nothing to refit; that message will measure with the
        // new font.
        if (!need_fit_) fit_height();
        if (lp) InvalidateRect(hwnd_, nullptr, TRUE);
        return 0;
      case WM_GETFONT:
        return reinterpret_cast<LRESULT>(font_);
      case WM_ERASEBKGND:
        return 1;
      case WM_PAINT:
        return paint_message();
      case WM_ENABLE:
        if (edit_) EnableWindow(edit_, wp ? TRUE : FALSE);
        InvalidateRect(hwnd_, nullptr, TRUE);
        return 0;
      case WM_SETFOCUS:
        if (edit_) {
          // A combo box with an edit passes the focus on and selects the whole text, so typing
          // replaces it.
          SetFocus(edit_);
          SendMessage(edit_, EM_SETSEL, 0, -1);
        } else {
          focused_ = true;
          InvalidateRect(hwnd_, nullptr, FALSE);
        }
        notify(hwnd_, CBN_SETFOCUS);
        return 0;
      case WM_KILLFOCUS:
        focused_ = false;
        InvalidateRect(hwnd_, nullptr, FALSE);
        // Losing the focus to its own list does not close it; losing it to another window cancels
        // the choice.
        if (reinterpret_cast<HWND>(wp) != list_wnd_) close_list(false);
        notify(hwnd_, CBN_KILLFOCUS);
        return 0;
      case WM_COMMAND:
        // The second test keeps commands with a null lp from matching when there is no edit.
        if (reinterpret_cast<HWND>(lp) == edit_ && edit_) {
          WORD code = HIWORD(wp);
          if (code == EN_CHANGE) notify(hwnd_, CBN_EDITCHANGE);
          else if (code == EN_UPDATE) notify(hwnd_, CBN_EDITUPDATE);
          else if (code == EN_SETFOCUS) {
            focused_ = true;
          }
        }
        return 0;
      case WM_CTLCOLOREDIT:
      case WM_CTLCOLORSTATIC:
      case WM_CTLCOLORLISTBOX: {
        // The combo's parent chooses the colours of its parts.
        HWND parent = GetParent(hwnd_);
        // The parent gets the combo box's handle in place of the part's, so it sees one control.
        return parent ? SendMessage(parent, msg, wp, reinterpret_cast<LPARAM>(hwnd_)) : 0;
      }
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
        if (GetFocus() != hwnd_ && GetFocus() != edit_) SetFocus(hwnd_);
        // A click while the list is open cancels it. With an edit, only a click on the button
        // opens the list; without one, the whole field does.
        if (list_wnd_) close_list(false);
        else if (kind() == CBS_DROPDOWNLIST || GET_X_LPARAM(lp) >= client_w() - button_w() - 2) open_list();
        return 0;
      case WM_KEYDOWN:
        switch (wp) {
          case VK_F4:
            if (list_wnd_) close_list(true);
            else open_list();
            return 0;
          case VK_UP:
          case VK_DOWN:
            // A negative key state means Alt is held. Alt with an arrow key then opens or closes
            // the list, as F4 does, and closing this way accepts the choice.
            if (GetKeyState(VK_MENU) < 0) {
              if (list_wnd_) close_list(true);
              else open_list();
              return 0;
            }
            // An open list moves the selection itself and reports back with kListMoved. When it is
            // closed, the selection moves here and the parent is told right away.
            if (list_wnd_) return SendMessage(list_wnd_, WM_KEYDOWN, wp, lp);
            move_selection(wp == VK_UP ? -1 : 1);
            return 0;
          case VK_RETURN:
          case VK_ESCAPE:
            if (list_wnd_) close_list(wp == VK_RETURN);
            return 0;
          default:
            return 0;
        }
      case WM_CHAR: {
        if (kind() != CBS_DROPDOWNLIST || wp < ' ') return 0;
        // Starting after the current item lets a repeated letter step through the matches.
        int i = list_.find(list_.cur, std::string(1, static_cast<char>(wp)), false);
        if (i >= 0) select_by_user(i);
        return 0;
      }
      case kCloseList:
        close_list(wp != 0);
        return 0;
      case kListMoved:
        // The list has already changed the shared `cur`, so only the field needs updating.
        // close_list decides later whether to report a change or undo it.
        show_selection();
        return 0;
      case WM_SETTEXT:
        def(msg, wp, lp);
        if (edit_) return SendMessage(edit_, WM_SETTEXT, 0, lp);
        {
          const char* s = reinterpret_cast<const char*>(lp);
          // Without an edit, the text must match an item exactly apart from case. If none matches,
          // the selection stays and CB_ERR is returned.
          int i = list_.find(-1, s ? s : "", true);
          if (i < 0) return CB_ERR;
          list_.cur = i;
          InvalidateRect(hwnd_, nullptr, FALSE);
        }
        return TRUE;
      case WM_GETTEXT:
        if (edit_) return SendMessage(edit_, WM_GETTEXT, wp, lp);
        if (wp == 0 || !lp) return 0;
        {
          std::string s = list_.valid(list_.cur) ? list_.items[static_cast<std::size_t>(list_.cur)].text : "";
          // wp counts the terminating zero: a buffer of 4 gets "hel" from "hello", and 3 is
          // returned.
          std::size_t n = std::min(s.size(), static_cast<std::size_t>(wp - 1));
          std::memcpy(reinterpret_cast<char*>(lp), s.data(), n);
          reinterpret_cast<char*>(lp)[n] = 0;
          return static_cast<LRESULT>(n);
        }
      case WM_GETTEXTLENGTH:
        if (edit_) return SendMessage(edit_, WM_GETTEXTLENGTH, 0, 0);
        return list_.valid(list_.cur) ? static_cast<LRESULT>(list_.items[static_cast<std::size_t>(list_.cur)].text.size()) : 0;
      case CB_ADDSTRING:
      case CB_INSERTSTRING: {
        const char* s = reinterpret_cast<const char*>(lp);
        int i = msg == CB_ADDSTRING ? list_.add(s ? s : "") : list_.insert(static_cast<int>(wp), s ? s : "");
        list_changed();
        return i;
      }
      case CB_DELETESTRING: {
        int r = list_.remove(static_cast<int>(wp));
        list_changed();
        return r < 0 ? CB_ERR : r;
      }
      case CB_RESETCONTENT:
        list_.items.clear();
        list_.cur = -1;
        list_changed();
        if (edit_) SendMessage(edit_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
        return CB_OKAY;
      case CB_GETCOUNT:
        return list_.count();
      case CB_GETCURSEL:
        return list_.cur;
      case CB_SETCURSEL: {
        long long i = static_cast<int>(wp);
        // An index out of range, such as -1, clears the selection and the field and returns
        // CB_ERR. The parent gets no CBN_SELCHANGE for a selection made by message.
        list_.cur = list_.valid(i) ? static_cast<int>(i) : -1;
        show_selection();
        return list_.cur >= 0 ? list_.cur : CB_ERR;
      }
      case CB_GETLBTEXT:
        return list_.text_message(wp, lp);
      case CB_GETLBTEXTLEN:
        return list_.length_message(wp);
      case CB_FINDSTRING:
      case CB_FINDSTRINGEXACT:
        return list_.find_message(wp, lp, msg == CB_FINDSTRINGEXACT);
      case CB_SELECTSTRING: {
        int i = list_.find_message(wp, lp, false);
        if (i < 0) return CB_ERR;
        list_.cur = i;
        show_selection();
        return i;
      }
      case CB_GETITEMDATA:
        if (!list_.valid(static_cast<int>(wp))) return CB_ERR;
        return static_cast<LRESULT>(list_.items[wp].data);
      case CB_SETITEMDATA:
        if (!list_.valid(static_cast<int>(wp))) return CB_ERR;
        list_.items[wp].data = static_cast<ULONG_PTR>(lp);
        return CB_OKAY;
      case CB_SHOWDROPDOWN:
        if (wp) open_list();
        else close_list(false);
        return TRUE;
      case CB_GETDROPPEDSTATE:
        return list_wnd_ ? TRUE : FALSE;
      case CB_GETDROPPEDCONTROLRECT:
        if (lp) {
          RECT r;
          GetWindowRect(hwnd_, &r);
          // Reports the full dropped-down height from creation, whether or not the list is open.
          r.bottom = r.top + drop_h_;
          *reinterpret_cast<RECT*>(lp) = r;
        }
        return TRUE;
      case CB_LIMITTEXT:
        if (edit_) SendMessage(edit_, EM_LIMITTEXT, wp, 0);
        return TRUE;
      case CB_GETEDITSEL:
        return edit_ ? SendMessage(edit_, EM_GETSEL, wp, lp) : CB_ERR;
      case CB_SETEDITSEL:
        if (!edit_) return CB_ERR;
        // CB_SETEDITSEL packs both ends into lp, while EM_SETSEL takes them apart. The cast to
        // SHORT turns 0xFFFF back into -1, which EM_SETSEL treats specially.
        SendMessage(edit_, EM_SETSEL, static_cast<WPARAM>(static_cast<SHORT>(LOWORD(lp))),
                    static_cast<LPARAM>(static_cast<SHORT>(HIWORD(lp))));
        return TRUE;
      case CB_GETITEMHEIGHT:
        return item_h();
      case CB_SETITEMHEIGHT:
        return 0;
      case CB_GETTOPINDEX:
        return 0;
      case CB_SETTOPINDEX:
        return 0;
      default:
        return def(msg, wp, lp);
    }
  }

 private:
  DWORD kind() const {
    // The low two style bits hold the kind; 0 is treated as CBS_DROPDOWN.
    DWORD k = style() & 3;
    return k == 0 ? CBS_DROPDOWN : k;
  }
  int client_w() const {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    return width(rc);
  }
  int button_w() const { return 16; }
  int item_h() {
    HDC dc = GetDC(hwnd_);
    SIZE s = text_size(dc, font_, std::string());
    ReleaseDC(hwnd_, dc);
    return std::max(1, static_cast<int>(s.cy));
  }

  // The closed combo box is as tall as its field; the template's height is the list's.
  void fit_height() {
    RECT wr;
    GetWindowRect(hwnd_, &wr);
    RECT cr;
    GetClientRect(hwnd_, &cr);
    int frame = height(wr) - height(cr);
    int h = item_h() + 8 + frame;
    // The comparison spares a resize, and the messages it causes, when the height is already
    // right.
    if (height(wr) != h) SetWindowPos(hwnd_, nullptr, 0, 0, width(wr), h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  void list_changed() {
    if (list_wnd_) {
      // The open list sees the new items through the shared ItemList but keeps its own scroll
      // position, which has to be corrected. Its window stores the ListBox pointer at offset 0.
      auto* lb = reinterpret_cast<ListBox*>(GetWindowLongPtr(list_wnd_, 0));
      if (lb) lb->changed();
    }
    InvalidateRect(hwnd_, nullptr, FALSE);
  }

  void show_selection() {
    if (edit_) {
      // Without a selection the edit is emptied.
      std::string s = list_.valid(list_.cur) ? list_.items[static_cast<std::size_t>(list_.cur)].text : "";
      // The edit's own notifications are not the user's typing.
      HWND e = edit_;
      // While `edit_` is null, the WM_COMMAND handler does not recognise the sender and passes on
      // no CBN_EDITCHANGE. It must be restored before returning, or the combo box would act as one
      // without an edit.
      edit_ = nullptr;
      SendMessage(e, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s.c_str()));
      SendMessage(e, EM_SETSEL, 0, -1);
      edit_ = e;
    }
    InvalidateRect(hwnd_, nullptr, FALSE);
  }

  // For selections made while the list is closed. The field is updated before the parent is told,
  // so a parent that reads the text in its handler gets the new one.
  void select_by_user(int i) {
    if (!list_.valid(i) || i == list_.cur) return;
    list_.cur = i;
    show_selection();
    notify(hwnd_, CBN_SELCHANGE);
  }

  void move_selection(int d) {
    int n = list_.count();
    if (n == 0) return;
    // Moves without wrapping; with nothing selected either direction picks item 0. At the ends the
    // index stays the same and no message is sent.
    int i = list_.cur < 0 ? 0 : std::clamp(list_.cur + d, 0, n - 1);
    if (i != list_.cur) {
      select_by_user(i);
      notify(hwnd_, CBN_SELENDOK);
    }
  }

  void open_list() {
    if (list_wnd_ || !IsWindowEnabled(hwnd_)) return;
    // Sent before the items are counted, so a parent that fills the list in response gets a window
    // of the right height.
    notify(hwnd_, CBN_DROPDOWN);
    RECT wr;
    GetWindowRect(hwnd_, &wr);
    int ih = item_h();
    // As many rows as there are items, up to the room left under the field: with a height of 100,
    // a field of 24 and 16-pixel items, 76 / 16 = 4 rows at most. An empty list still gets one
    // row.
    int rows = std::clamp(list_.count(), 1, std::max(1, (drop_h_ - height(wr)) / ih));
    int h = rows * ih + 2;
    int sh = GetSystemMetrics(SM_CYSCREEN);
    int y = wr.bottom;
    // A list that would run past the bottom of the screen opens above the field, but no higher
    // than the screen's top edge.
    if (y + h > sh) y = std::max(0, static_cast<int>(wr.top) - h);
    // Kept so that close_list can restore the selection on cancel and tell on accept whether it
    // changed.
    start_cur_ = list_.cur;
    list_wnd_ = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "ComboLBox", "", WS_POPUP | WS_BORDER, wr.left, y,
                               width(wr), h, hwnd_, nullptr, nullptr, nullptr);
    if (!list_wnd_) return;
    auto* lb = reinterpret_cast<ListBox*>(GetWindowLongPtr(list_wnd_, 0));
    if (lb) {
      // The list must be redirected before LB_SETCURSEL is sent; until then the window works on
      // its own empty list.
      lb->list_ = &list_;
      lb->combo_ = hwnd_;
      SendMessage(list_wnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
      if (list_.cur >= 0) SendMessage(list_wnd_, LB_SETCURSEL, static_cast<WPARAM>(list_.cur), 0);
    }
    // Shown without being activated, so the focus and the keyboard stay with the combo box.
    ShowWindow(list_wnd_, SW_SHOWNA);
    // With the capture, the list also receives clicks outside itself and can close on them.
    SetCapture(list_wnd_);
    InvalidateRect(hwnd_, nullptr, FALSE);
  }

  void close_list(bool accept) {
    if (!list_wnd_) return;
    HWND w = list_wnd_;
    // Cleared before anything else: destroying the window and notifying the parent can lead back
    // here, and a second call then returns at the first test.
    list_wnd_ = nullptr;
    if (GetCapture() == w) ReleaseCapture();
    DestroyWindow(w);
    InvalidateRect(hwnd_, nullptr, FALSE);
    if (accept) {
      // However often the selection moved in the open list, the parent gets at most one
      // CBN_SELCHANGE, and none if it ended where it began.
      if (list_.cur != start_cur_) notify(hwnd_, CBN_SELCHANGE);
      notify(hwnd_, CBN_SELENDOK);
    } else {
      if (list_.cur != start_cur_) {
        // Moves in the open list have already changed the selection and the field, so a cancel has
        // to put both back.
        list_.cur = start_cur_;
        show_selection();
      }
      notify(hwnd_, CBN_SELENDCANCEL);
    }
    // Sent last in both cases, after the selection is final.
    notify(hwnd_, CBN_CLOSEUP);
  }

  void paint(HDC dc) override {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    bool enabled = IsWindowEnabled(hwnd_) != 0;
    HBRUSH bg = control_colors(hwnd_, dc, edit_ ? WM_CTLCOLOREDIT : WM_CTLCOLORLISTBOX);
    COLORREF fg = GetTextColor(dc);
    FillRect(dc, &rc, bg);
    // The field and its button sit in a sunken edge, as an edit's client edge.
    frame_sunken(dc, rc);
    // The button lies inside the 2-pixel edge: with a client width of 100 it covers 82 to 98.
    RECT btn{rc.right - button_w() - 2, rc.top + 2, rc.right - 2, rc.bottom - 2};
    fill(dc, btn, sys(COLOR_BTNFACE));
    if (list_wnd_) frame_rect(dc, btn, sys(COLOR_BTNSHADOW));
    else frame_raised(dc, btn);
    RECT ar = btn;
    // The arrow shifts by one pixel while the list is open, so the button looks pressed.
    if (list_wnd_) OffsetRect(&ar, 1, 1);
    draw_arrow(dc, ar, 1, enabled ? sys(COLOR_BTNTEXT) : sys(COLOR_GRAYTEXT));
    if (!edit_) {
      RECT field{rc.left + 3, rc.top + 3, btn.left - 1, rc.bottom - 3};
      // While the list is open the highlight is shown there, so the field is drawn plain.
      bool hi = focused_ && !list_wnd_;
      if (hi) fill(dc, field, sys(COLOR_HIGHLIGHT));
      std::string s = list_.valid(list_.cur) ? list_.items[static_cast<std::size_t>(list_.cur)].text : "";
      RECT tr = field;
      tr.left += 2;
      draw_label(dc, font_, s, tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, enabled,
                 hi ? sys(COLOR_HIGHLIGHTTEXT) : fg);
      if (hi) focus_rect(dc, field);
    }
  }

  ItemList list_;
  HWND edit_ = nullptr;
  HWND list_wnd_ = nullptr;
  int drop_h_ = 100;
  int start_cur_ = -1;
  bool focused_ = false;
  bool need_fit_ = false;
};

}  // namespace

// Must run before such controls are created; open_list also looks up "ComboLBox" by name. Both
// list classes run the same ListBox code and differ in style only. CS_DBLCLKS is needed for the
// WM_LBUTTONDBLCLK messages the handlers expect.
void register_list_classes() {
  register_control_class("LISTBOX", control_proc<ListBox>, CS_DBLCLKS);
  register_control_class("ComboLBox", control_proc<ListBox>, CS_DBLCLKS | CS_SAVEBITS);
  register_control_class("ComboBox", control_proc<ComboBox>, CS_DBLCLKS);
}

}  // namespace plat::dlg
