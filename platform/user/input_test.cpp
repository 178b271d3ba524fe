// Mouse routing, double clicks, capture, the cursor, and saved screen bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testing/core/fixture.h"
#include "testing/programs/runner.h"
#include "kernel/state.h"
#include "user/host.h"
#include "winapi.h"

namespace {

// One recorded mouse message. x and y are the signed halves of lParam, which are client
// coordinates for moves and buttons. WM_CAPTURECHANGED carries a window handle in lParam, so they
// mean nothing there.
struct Hit {
  HWND hwnd;
  UINT msg;
  WPARAM wp;
  int x, y;
};
// A window procedure is a plain function with no way to reach the fixture, so it records through
// this pointer. While it is null, recording() just forwards to DefWindowProc.
std::vector<Hit>* g_hits = nullptr;

LRESULT CALLBACK recording(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  // The range takes in moves and the left, right and middle buttons with their double clicks, but
  // not the wheel. Tests count hits exactly, so widening it would break their sizes and indexes.
  if (g_hits && ((m >= WM_MOUSEFIRST && m <= WM_MBUTTONDBLCLK) || m == WM_CAPTURECHANGED))
    g_hits->push_back({h, m, wp, GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
  return DefWindowProc(h, m, wp, lp);
}

// A label that lets the mouse through, as a static control without SS_NOTIFY.
LRESULT CALLBACK see_through(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  // HTTRANSPARENT passes the hit test on to the window beneath, here the parent. Everything else
  // is still recorded, so a click wrongly delivered to the label would show up in hits.
  if (m == WM_NCHITTEST) return HTTRANSPARENT;
  return recording(h, m, wp, lp);
}

// Each test registers the same class names anew. RegisterClass returns 0 for a name already taken,
// so registrations must not outlive a test within one process.
class Input : public plat::testing::TempRoot {
 protected:
  void SetUp() override {
    TempRoot::SetUp();
    g_hits = &hits;
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = recording;
    wc.lpszClassName = "Rec";
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    ASSERT_NE(RegisterClass(&wc), 0);
    // The structure is reused, so "RecNoDbl" differs from "Rec" only in lacking CS_DBLCLKS.
    // "Label" then inherits the empty style as well.
    wc.style = 0;
    wc.lpszClassName = "RecNoDbl";
    ASSERT_NE(RegisterClass(&wc), 0);
    wc.lpfnWndProc = see_through;
    wc.lpszClassName = "Label";
    ASSERT_NE(RegisterClass(&wc), 0);
  }
  void TearDown() override {
    // Cleared before the base teardown, so messages sent during it or later are not recorded into
    // a vector that dies with the fixture.
    g_hits = nullptr;
    TempRoot::TearDown();
  }
  // Empties the queue without blocking, painting included. There is no TranslateMessage, so an
  // injected key down yields no WM_CHAR by itself.
  void pump() {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  }
  // Injects one event and dispatches its messages at once, so hits is up to date on return. The
  // tests use button 0 for left and 1 for right.
  void event(plat::backend::InputEvent::Kind k, int x, int y, int button = 0) {
    plat::backend::InputEvent e;
    e.kind = k;
    e.x = x;
    e.y = y;
    e.button = button;
    plat::user::inject(e);
    pump();
  }
  // Records three messages when the pointer has to move to the point (move, down, up) and two when
  // it is already there.
  void click(int x, int y, int button = 0) {
    event(plat::backend::InputEvent::ButtonDown, x, y, button);
    event(plat::backend::InputEvent::ButtonUp, x, y, button);
  }
  std::vector<Hit> hits;
};

TEST_F(Input, MouseGoesToTheDeepestChildInClientCoordinatesUnlessTransparentOrDisabled) {
  HWND top = CreateWindowEx(0, "Rec", "top", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr,
                            nullptr, nullptr, nullptr);
  HWND child = CreateWindowEx(0, "Rec", "", WS_CHILD | WS_VISIBLE, 10, 20, 100, 50, top, nullptr,
                              nullptr, nullptr);
  HWND label = CreateWindowEx(0, "Label", "", WS_CHILD | WS_VISIBLE, 150, 20, 100, 50, top,
                              nullptr, nullptr, nullptr);
  HWND off = CreateWindowEx(0, "Rec", "", WS_CHILD | WS_VISIBLE | WS_DISABLED, 10, 100, 50, 50,
                            top, nullptr, nullptr, nullptr);
  ASSERT_TRUE(child && label && off);
  pump();
  // Drops whatever creating and showing the windows recorded, so that index 0 is the move of the
  // first click.
  hits.clear();
  click(115, 125);  // inside the child at (5, 5)
  ASSERT_EQ(hits.size(), 3u);  // the move there, down, up
  EXPECT_EQ(hits[1].hwnd, child);
  EXPECT_EQ(hits[1].msg, WM_LBUTTONDOWN);
  // wParam holds the buttons down after the event: MK_LBUTTON for the press, and 0 for the
  // release.
  EXPECT_EQ(hits[1].wp, MK_LBUTTON);
  // The child's client origin is at screen (110, 120), its parent's position plus its own, so
  // (115, 125) becomes (5, 5).
  EXPECT_EQ(hits[1].x, 5);
  EXPECT_EQ(hits[1].y, 5);
  EXPECT_EQ(hits[2].msg, WM_LBUTTONUP);
  EXPECT_EQ(hits[2].wp, 0u);
  hits.clear();
  click(255, 125);  // through the label to the parent at (155, 25)
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[1].hwnd, top);
  EXPECT_EQ(hits[1].x, 155);
  EXPECT_EQ(hits[1].y, 25);
  hits.clear();
  // The disabled child covers screen x 110 to 159 and y 200 to 249, so the point is well inside
  // it.
  click(115, 205, 1);  // over the disabled child: the parent, right button
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[1].hwnd, top);
  EXPECT_EQ(hits[1].msg, WM_RBUTTONDOWN);
  EXPECT_EQ(hits[1].wp, MK_RBUTTON);
}

TEST_F(Input, DoubleClicksOnlyForClassesThatAskAndMovesOnlyWhenThePointerMoves) {
  HWND a = CreateWindowEx(0, "Rec", "a", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                          nullptr, nullptr);
  HWND b = CreateWindowEx(0, "RecNoDbl", "b", WS_POPUP | WS_VISIBLE, 200, 0, 100, 100, nullptr,
                          nullptr, nullptr, nullptr);
  ASSERT_TRUE(a && b);
  pump();
  // Returns the messages recorded since the last call and empties hits, so each expectation covers
  // just its own clicks.
  auto msgs = [&] {
    std::vector<UINT> v;
    for (auto& h : hits) v.push_back(h.msg);
    hits.clear();
    return v;
  };
  hits.clear();
  // Both clicks land on one spot with no wait between them, within the double click limits. The
  // second press then arrives as WM_LBUTTONDBLCLK in place of WM_LBUTTONDOWN, and no second move
  // is sent.
  click(10, 10);
  click(10, 10);
  EXPECT_EQ(msgs(), (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP,
                                       WM_LBUTTONDBLCLK, WM_LBUTTONUP}));
  click(210, 10);
  click(210, 10);
  EXPECT_EQ(msgs(), (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP,
                                       WM_LBUTTONDOWN, WM_LBUTTONUP}));
  // A window appearing under a still pointer sends no move; SetCursorPos does.
  HWND c = CreateWindowEx(WS_EX_TOPMOST, "Rec", "c", WS_POPUP | WS_VISIBLE, 150, 0, 100, 100,
                          nullptr, nullptr, nullptr, nullptr);
  // c spans x 150 to 249 and is topmost, so it now covers b under the pointer, which still rests
  // at (210, 10).
  pump();
  EXPECT_TRUE(msgs().empty());
  SetCursorPos(211, 11);
  pump();
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].hwnd, c);
  EXPECT_EQ(hits[0].msg, WM_MOUSEMOVE);
  hits.clear();
  SetCursorPos(211, 11);  // no change: nothing
  SetCursorPos(-50, 100000);  // clamped to the screen
  // Read without pumping, since the position changes at once: x goes from -50 up to 0, and y from
  // 100000 down to the last screen row.
  POINT p;
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, GetSystemMetrics(SM_CYSCREEN) - 1);
}

TEST_F(Input, CaptureGetsEverything) {
  HWND a = CreateWindowEx(0, "Rec", "a", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                          nullptr, nullptr);
  CreateWindowEx(0, "Rec", "b", WS_POPUP | WS_VISIBLE, 200, 0, 100, 100, nullptr, nullptr, nullptr,
                 nullptr);
  pump();
  // Taken before the click, so the press over the second window, at x 200 to 299, goes to a
  // instead.
  SetCapture(a);
  hits.clear();
  click(250, 50);
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[1].hwnd, a);
  // a sits at the screen origin, so client and screen coordinates agree. 250 lies outside its
  // width of 100 and is passed on unclipped.
  EXPECT_EQ(hits[1].x, 250);
  ReleaseCapture();
  // ReleaseCapture sends this message directly, so it is already recorded without a pump.
  EXPECT_EQ(hits.back().msg, static_cast<UINT>(WM_CAPTURECHANGED));
  EXPECT_EQ(GetCapture(), nullptr);
}

// A registered hot key goes to its window as WM_HOTKEY in place of the key's messages;
// other keys, and the same key once unregistered, arrive as keys.
TEST_F(Input, HotKeysGoToTheirWindowInPlaceOfTheKeys) {
  struct Seen {
    UINT msg;
    WPARAM wp;
    LPARAM lp;
  };
  // The window procedure is a lambda without captures, as a WNDPROC has to be, so it can reach
  // only static data. That outlives the test, hence the clear.
  static std::vector<Seen> seen;
  seen.clear();
  WNDCLASS wc{};
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_HOTKEY || m == WM_KEYDOWN || m == WM_SYSKEYDOWN) seen.push_back({m, wp, lp});
    return DefWindowProc(h, m, wp, lp);
  };
  wc.lpszClassName = "Keys";
  ASSERT_NE(RegisterClass(&wc), 0);
  HWND w = CreateWindowEx(0, "Keys", "k", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                          nullptr);
  SetFocus(w);
  EXPECT_FALSE(plat::user::hotkeys_held());
  ASSERT_TRUE(RegisterHotKey(w, 0xA009, MOD_ALT, VK_TAB));
  // The second id asks for the same key and modifier and is refused. One UnregisterHotKey later is
  // therefore enough to make hotkeys_held() false.
  EXPECT_FALSE(RegisterHotKey(w, 0xA00A, MOD_ALT, VK_TAB)) << "a hot key has one owner";
  EXPECT_TRUE(plat::user::hotkeys_held());
  // Unlike event(), this does not pump, so the whole sequence waits in the queue until the test
  // drains it.
  auto key = [&](int vk, bool down) {
    plat::backend::InputEvent e;
    e.kind = down ? plat::backend::InputEvent::KeyDown : plat::backend::InputEvent::KeyUp;
    e.vk = vk;
    plat::user::inject(e);
  };
  key(VK_MENU, true);
  key(VK_TAB, true);
  key(VK_TAB, false);
  key(VK_MENU, false);
  // Alt is up again by now, so this Tab does not match the hot key and arrives as an ordinary
  // WM_KEYDOWN.
  key(VK_TAB, true);
  key(VK_TAB, false);
  pump();
  // Alt's own key down, the hot key (posted, so it may come first), then Tab alone.
  auto count = [&](UINT msg, WPARAM wp) {
    return std::count_if(seen.begin(), seen.end(), [&](const Seen& x) { return x.msg == msg && x.wp == wp; });
  };
  // Key ups are not recorded. Three entries mean that the Tab pressed with Alt gave WM_HOTKEY
  // alone and no WM_SYSKEYDOWN beside it.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(count(WM_SYSKEYDOWN, VK_MENU), 1);
  EXPECT_EQ(count(WM_HOTKEY, 0xA009), 1);
  EXPECT_EQ(count(WM_KEYDOWN, VK_TAB), 1);
  for (const Seen& x : seen)
    if (x.msg == WM_HOTKEY) {
      // The low word holds the modifiers and the high word the key: 1 | (9 << 16) is 0x90001.
      EXPECT_EQ(x.lp, static_cast<LPARAM>(MOD_ALT | (VK_TAB << 16)));
    }
  ASSERT_TRUE(UnregisterHotKey(w, 0xA009));
  EXPECT_FALSE(plat::user::hotkeys_held());
  seen.clear();
  key(VK_MENU, true);
  key(VK_TAB, true);
  key(VK_TAB, false);
  key(VK_MENU, false);
  pump();
  // With the hot key gone, Alt and the Tab pressed under it both arrive as WM_SYSKEYDOWN, which
  // makes two.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(count(WM_SYSKEYDOWN, VK_TAB), 1);
  DestroyWindow(w);
}

// Keys that arrived together go to the focus window of the moment each is taken from
// the queue: a key that moves the focus sends the ones after it to the new focus.
TEST_F(Input, KeysGoToTheFocusOfTheMomentTheyAreTaken) {
  // "<window> <message> <wParam>" of every key message.
  static std::vector<std::string> seen;
  static HWND next_focus = nullptr;
  seen.clear();
  WNDCLASS wc{};
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_KEYDOWN || m == WM_KEYUP || m == WM_CHAR) {
      char name[8] = {};
      // The window's title serves as its name in the log. Eight bytes hold "top", "a" or "b" with
      // the terminator.
      GetWindowText(h, name, sizeof name);
      const char* what = m == WM_KEYDOWN ? "down" : m == WM_KEYUP ? "up" : "char";
      seen.push_back(std::string(name) + " " + what + " " + std::to_string(wp));
    }
    // Moves the focus after logging, while the later keys are still queued. Tab's key down thus
    // counts for a and its key up for b.
    if (m == WM_KEYDOWN && wp == VK_TAB) SetFocus(next_focus);
    return DefWindowProc(h, m, wp, lp);
  };
  wc.lpszClassName = "FocusKeys";
  ASSERT_NE(RegisterClass(&wc), 0);
  HWND top = CreateWindowEx(0, "FocusKeys", "top", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                            nullptr, nullptr, nullptr);
  HWND a = CreateWindowEx(0, "FocusKeys", "a", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, top, nullptr,
                          nullptr, nullptr);
  HWND b = CreateWindowEx(0, "FocusKeys", "b", WS_CHILD | WS_VISIBLE, 50, 0, 50, 50, top, nullptr,
                          nullptr, nullptr);
  next_focus = b;
  SetActiveWindow(top);
  // Comes after the activation, because DefWindowProc gives the focus to a window being activated
  // and would take it from a.
  SetFocus(a);
  // Only queues the event. Pumping here would deliver each key before the next one arrived, and
  // the test needs them waiting together.
  auto inject = [](plat::backend::InputEvent::Kind k, int vk, const char* text = "") {
    plat::backend::InputEvent e;
    e.kind = k;
    e.vk = vk;
    e.text = text;
    plat::user::inject(e);
  };
  using K = plat::backend::InputEvent;
  inject(K::KeyDown, VK_TAB);
  inject(K::KeyUp, VK_TAB);
  inject(K::KeyDown, 'X');
  inject(K::Text, 0, "\xE9");  // a character without a key: WM_CHAR
  pump();
  // 9 is VK_TAB, 88 is 'X' and 233 is 0xE9, taken as an unsigned byte and not sign-extended. X
  // gives no "char" entry because pump() does not translate keys.
  EXPECT_EQ(seen, (std::vector<std::string>{"a down 9", "b up 9", "b down 88", "b char 233"}));
  DestroyWindow(top);
}

// ShowCursor returns the new count, starting from 0 here. The count runs below and above zero
// without clamping, so each hide needs its own show.
TEST_F(Input, ShowCursorKeepsTheExactCount) {
  EXPECT_EQ(ShowCursor(FALSE), -1);
  EXPECT_EQ(ShowCursor(FALSE), -2);
  EXPECT_EQ(ShowCursor(TRUE), -1);
  EXPECT_EQ(ShowCursor(TRUE), 0);
  EXPECT_EQ(ShowCursor(TRUE), 1);
  HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
  EXPECT_TRUE(arrow);
  // System cursors are shared: loading one again gives the same handle.
  EXPECT_EQ(LoadCursor(nullptr, IDC_ARROW), arrow);
  SetCursor(arrow);
  // SetCursor returns the cursor it replaces, and null leaves none set.
  EXPECT_EQ(SetCursor(nullptr), arrow);
  EXPECT_EQ(GetCursor(), nullptr);
}

TEST_F(Input, SaveBitsGiveBackThePixelsUnderAClosingWindow) {
  // A window without a background brush keeps what was drawn; a CS_SAVEBITS popup
  // over it gives the pixels back when it hides, without a repaint.
  WNDCLASS wc{};
  // hbrBackground stays null, so erasing paints nothing and the pixels drawn by hand survive.
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "Bare";
  ASSERT_NE(RegisterClass(&wc), 0);
  wc.style = CS_SAVEBITS;
  wc.lpszClassName = "Saving";
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  ASSERT_NE(RegisterClass(&wc), 0);
  HWND back = CreateWindowEx(0, "Bare", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr,
                             nullptr, nullptr, nullptr);
  // Gets the first WM_PAINT out of the way before drawing. Otherwise the update region would not
  // be empty for the GetUpdateRect check below.
  pump();
  HDC dc = GetDC(back);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT all{0, 0, 200, 200};
  FillRect(dc, &all, red);
  DeleteObject(red);
  ReleaseDC(back, dc);
  HWND pop = CreateWindowEx(0, "Saving", "", WS_POPUP | WS_VISIBLE, 50, 50, 40, 40, nullptr,
                            nullptr, nullptr, nullptr);
  pump();
  EXPECT_EQ(plat::testing::screen_pixel(60, 60), 0xFFFFFFu);
  DestroyWindow(pop);
  // Nothing is pumped after DestroyWindow, so the red can only come from the saved pixels.
  // screen_pixel gives 0xRRGGBB, whereas a COLORREF has red in the low byte.
  EXPECT_EQ(plat::testing::screen_pixel(60, 60), 0xFF0000u);
  RECT u;
  // FALSE means an empty update region: giving the pixels back left nothing to repaint.
  EXPECT_FALSE(GetUpdateRect(back, &u, FALSE));
  // Without CS_SAVEBITS the uncovered part is invalidated instead.
  HWND plain = CreateWindowEx(0, "Bare", "", WS_POPUP | WS_VISIBLE, 50, 50, 40, 40, nullptr,
                              nullptr, nullptr, nullptr);
  pump();
  DestroyWindow(plain);
  EXPECT_TRUE(GetUpdateRect(back, &u, FALSE));
}

TEST_F(Input, SavedBitsAreNotGivenBackWhereAWindowBeneathPaintedMeanwhile) {
  // The window beneath was invalid when the popup saved the pixels under it, and
  // painted (clipped) while covered: when the popup hides, the part it covered shows
  // the new paint, not the pixels saved before.
  static COLORREF colour = RGB(255, 0, 0);
  WNDCLASS wc{};
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m != WM_PAINT) return DefWindowProc(h, m, wp, lp);
    // BeginPaint limits drawing to the invalid, visible part and validates it. The full-size fill
    // below therefore leaves the area under the popup alone.
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    HBRUSH b = CreateSolidBrush(colour);
    RECT all{0, 0, 200, 200};
    FillRect(dc, &all, b);
    DeleteObject(b);
    EndPaint(h, &ps);
    return 0;
  };
  wc.lpszClassName = "Painted";
  ASSERT_NE(RegisterClass(&wc), 0);
  wc.lpfnWndProc = DefWindowProc;
  wc.style = CS_SAVEBITS;
  wc.lpszClassName = "Saving";
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  ASSERT_NE(RegisterClass(&wc), 0);
  HWND back = CreateWindowEx(0, "Painted", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr,
                             nullptr, nullptr, nullptr);
  pump();
  EXPECT_EQ(plat::testing::screen_pixel(60, 60), 0xFF0000u);
  colour = RGB(0, 0, 255);
  // Must not be pumped before the popup is created: the popup has to save red pixels while the
  // repaint in blue is still pending.
  InvalidateRect(back, nullptr, FALSE);
  HWND pop = CreateWindowEx(0, "Saving", "", WS_POPUP | WS_VISIBLE, 50, 50, 40, 40, nullptr,
                            nullptr, nullptr, nullptr);
  pump();
  EXPECT_EQ(plat::testing::screen_pixel(60, 60), 0xFFFFFFu);
  // Outside the popup, so blue here shows that the window beneath did paint while partly covered.
  EXPECT_EQ(plat::testing::screen_pixel(10, 10), 0x0000FFu);
  DestroyWindow(pop);
  // Lets the window beneath repaint the uncovered part. Red at (60, 60) afterwards would mean that
  // the stale saved pixels were put back.
  pump();
  EXPECT_EQ(plat::testing::screen_pixel(60, 60), 0x0000FFu);
  DestroyWindow(back);
}

}  // namespace

namespace {

// A separate fixture, since this test resets the state to get a screen of its own and needs none
// of the recording classes.
class Palette : public plat::testing::TempRoot {};

TEST_F(Palette, RealizingInTheForegroundTellsTheOtherWindows) {
  ::setenv("SAVERS_SCREEN", "320x200x8", 1);
  // The variable has to be set before the reset, and the screen made before it is unset. The
  // metrics call below forces that, and its 320 confirms that the setting was used.
  plat::reset_all();
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 320);  // the screen is made now
  ::unsetenv("SAVERS_SCREEN");
  static std::vector<std::pair<HWND, WPARAM>> changed;
  changed.clear();
  WNDCLASS wc{};
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_PALETTECHANGED) changed.emplace_back(h, wp);
    return DefWindowProc(h, m, wp, lp);
  };
  wc.lpszClassName = "Pal";
  ASSERT_NE(RegisterClass(&wc), 0);
  HWND a = CreateWindowEx(0, "Pal", "a", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                          nullptr, nullptr);
  HWND b = CreateWindowEx(0, "Pal", "b", WS_POPUP | WS_VISIBLE, 60, 0, 50, 50, nullptr, nullptr,
                          nullptr, nullptr);
  ASSERT_TRUE(a && b);
  // LOGPALETTE declares room for one entry only, so this structure repeats its layout with four.
  // The count n has to match the array.
  struct {
    WORD ver, n;
    PALETTEENTRY e[4];
  } lp{0x300, 4, {{10, 20, 30, 0}, {40, 50, 60, 0}, {70, 80, 90, 0}, {1, 2, 3, 0}}};
  HPALETTE pal = CreatePalette(reinterpret_cast<LOGPALETTE*>(&lp));
  HDC dc = GetDC(b);
  // FALSE asks for a foreground palette, which applies when the window is active. b was created
  // last, so it is the active one.
  SelectPalette(dc, pal, FALSE);
  RealizePalette(dc);
  ReleaseDC(b, dc);
  // Deleted only once the DC is released, so the palette is no longer selected into a DC in use.
  DeleteObject(pal);
  // The messages were sent during RealizePalette, so no pump is needed. Two entries fit both
  // windows being told, b included; wParam names the window that realized, which lets a handler
  // recognise its own change.
  ASSERT_EQ(changed.size(), 2u);
  EXPECT_EQ(changed[0].second, reinterpret_cast<WPARAM>(b));  // the active window realized
}

}  // namespace
