// Window life cycle, message order and the queue's priorities.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "kernel/clock.h"
#include "testing/core/fixture.h"
#include "testing/programs/runner.h"
#include "winapi.h"

namespace {

// Collects one line per logged message, as the window's title, a colon and the message's name, in
// the order in which the window procedure saw them.
struct Log {
  std::vector<std::string> lines;
  void add(const std::string& s) { lines.push_back(s); }
};
// Points at the running test's log. While it is null, logging_proc records nothing and only passes
// messages on.
Log* g_log = nullptr;

// Gives an empty string for a message that is not listed. logging_proc leaves those out, so a new
// entry here can add lines to the logs that tests compare in full.
std::string name(UINT m) {
  switch (m) {
    case WM_GETMINMAXINFO: return "GETMINMAXINFO";
    case WM_NCCREATE: return "NCCREATE";
    case WM_NCCALCSIZE: return "NCCALCSIZE";
    case WM_CREATE: return "CREATE";
    case WM_SIZE: return "SIZE";
    case WM_MOVE: return "MOVE";
    case WM_SHOWWINDOW: return "SHOWWINDOW";
    case WM_WINDOWPOSCHANGING: return "POSCHANGING";
    case WM_WINDOWPOSCHANGED: return "POSCHANGED";
    case WM_ACTIVATEAPP: return "ACTIVATEAPP";
    case WM_NCACTIVATE: return "NCACTIVATE";
    case WM_ACTIVATE: return "ACTIVATE";
    case WM_SETFOCUS: return "SETFOCUS";
    case WM_KILLFOCUS: return "KILLFOCUS";
    case WM_ERASEBKGND: return "ERASEBKGND";
    case WM_PAINT: return "PAINT";
    case WM_DESTROY: return "DESTROY";
    case WM_NCDESTROY: return "NCDESTROY";
    case WM_CLOSE: return "CLOSE";
    case WM_TIMER: return "TIMER";
    case WM_KEYDOWN: return "KEYDOWN";
    case WM_KEYUP: return "KEYUP";
    case WM_CHAR: return "CHAR";
    case WM_SYSKEYDOWN: return "SYSKEYDOWN";
    case WM_SYSKEYUP: return "SYSKEYUP";
    case WM_SYSCHAR: return "SYSCHAR";
    case WM_PARENTNOTIFY: return "PARENTNOTIFY";
    case WM_QUERYNEWPALETTE: return "QUERYNEWPALETTE";
    case WM_USER: return "USER";
  }
  return "";
}

LRESULT CALLBACK logging_proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  std::string n = name(m);
  if (g_log && !n.empty()) {
    char who[64];
    // The title is read before DefWindowProc handles the message, so the line carries the title as
    // it stood when the message arrived.
    GetWindowText(h, who, sizeof who);
    g_log->add(std::string(who) + ":" + n);
  }
  return DefWindowProc(h, m, wp, lp);
}

class Messages : public plat::testing::TempRoot {
 protected:
  // The base is set up first. The class registered here uses logging_proc, and the windows that
  // make() creates belong to it.
  void SetUp() override {
    TempRoot::SetUp();
    g_log = &log;
    WNDCLASS wc{};
    wc.lpfnWndProc = logging_proc;
    wc.hInstance = inst;
    wc.lpszClassName = "LogClass";
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    ASSERT_NE(RegisterClass(&wc), 0);
  }
  void TearDown() override {
    // The log is a member of the fixture and dies with it, so the pointer is cleared before
    // anything else is torn down.
    g_log = nullptr;
    TempRoot::TearDown();
  }
  HWND make(const char* title, DWORD style, HWND parent = nullptr, int x = 0, int y = 0,
            int w = 100, int h = 80) {
    return CreateWindowEx(0, "LogClass", title, style, x, y, w, h, parent, nullptr, inst, nullptr);
  }
  // Retrieves and dispatches what waits now; the names of the messages retrieved.
  std::vector<std::string> pump() {
    std::vector<std::string> got;
    MSG m;
    // Runs until nothing waits, including what handlers post meanwhile. It can end because
    // DefWindowProc validates a window on WM_PAINT; a procedure that left the area invalid would
    // be sent paints for ever.
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      got.push_back(name(m.message));
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
    return got;
  }
  HINSTANCE inst = reinterpret_cast<HINSTANCE>(0x400000);
  Log log;
};

TEST_F(Messages, CreationOrderOfAVisibleTopLevelWindow) {
  HWND h = make("A", WS_POPUP | WS_VISIBLE);
  ASSERT_TRUE(h);
  std::vector<std::string> want = {
      "A:NCCREATE",  // the title is set by DefWindowProc here, so the first one is unnamed
      "A:NCCALCSIZE", "A:CREATE",     "A:SIZE",         "A:MOVE",       "A:SHOWWINDOW",
      "A:POSCHANGING", "A:QUERYNEWPALETTE", "A:ACTIVATEAPP", "A:NCACTIVATE", "A:ACTIVATE",
      "A:SETFOCUS", "A:ERASEBKGND", "A:POSCHANGED"};
  // The title is stored only when DefWindowProc handles WM_NCCREATE, after logging_proc has read
  // it, so the first line has nothing before the colon.
  want[0] = ":NCCREATE";
  // The whole log is compared, so an extra, absent or swapped message among those that name()
  // knows fails the test.
  EXPECT_EQ(log.lines, want);
  EXPECT_EQ(GetActiveWindow(), h);
  EXPECT_EQ(GetFocus(), h);
}

TEST_F(Messages, DestructionGoesParentFirstThenChildrenAndNcDestroyChildrenFirst) {
  HWND p = make("P", WS_POPUP | WS_VISIBLE);
  HWND c = make("C", WS_CHILD | WS_VISIBLE, p);
  ASSERT_TRUE(c);
  // Drops the lines of the two creations, so that only the destruction is looked at.
  log.lines.clear();
  DestroyWindow(p);
  std::vector<std::string> tail;
  for (auto& l : log.lines)
    if (l.find("DESTROY") != std::string::npos) tail.push_back(l);
  // The search text also matches NCDESTROY, so both kinds are kept. The child's two messages lie
  // between the parent's two: the parent is told first and finished last.
  EXPECT_EQ(tail, (std::vector<std::string>{"P:DESTROY", "C:DESTROY", "C:NCDESTROY", "P:NCDESTROY"}));
  EXPECT_FALSE(IsWindow(p));
  EXPECT_FALSE(IsWindow(c));
  EXPECT_EQ(GetActiveWindow(), nullptr);
}

TEST_F(Messages, CreateReturningMinusOneFailsCreation) {
  static auto proc = [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    // A result of -1 from WM_CREATE makes the creation fail, so CreateWindowEx must return null
    // even though the class exists and the window had begun to receive messages.
    if (m == WM_CREATE) return -1;
    return DefWindowProc(h, m, wp, lp);
  };
  WNDCLASS wc{};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = "Refuses";
  ASSERT_NE(RegisterClass(&wc), 0);
  EXPECT_EQ(CreateWindowEx(0, "Refuses", "x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                           nullptr),
            nullptr);
  EXPECT_EQ(CreateWindowEx(0, "NoSuchClass", "x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                           nullptr, nullptr),
            nullptr);
}

TEST_F(Messages, CreationFailuresReportTheirCause) {
  HWND gone = make("gone", WS_POPUP);
  // Leaves a handle that was once valid, for the two cases below whose parent no longer exists.
  DestroyWindow(gone);
  struct Case {
    const char* cls;
    DWORD style;
    HWND parent;
    DWORD error;
  } cases[] = {
      {"NoSuchClass", WS_POPUP, nullptr, ERROR_CANNOT_FIND_WND_CLASS},
      {"LogClass", WS_CHILD, nullptr, ERROR_TLW_WITH_WSCHILD},
      {"LogClass", WS_CHILD, gone, ERROR_INVALID_WINDOW_HANDLE},
      {"LogClass", WS_POPUP, gone, ERROR_INVALID_WINDOW_HANDLE},
  };
  for (const Case& c : cases) {
    // Clears the error left by the case before, so that a call which sets none cannot pass on an
    // old value.
    SetLastError(0);
    // On the first round this also removes what the creation and destruction of "gone" logged.
    log.lines.clear();
    EXPECT_EQ(CreateWindowEx(0, c.cls, "x", c.style, 0, 0, 10, 10, c.parent, nullptr, inst,
                             nullptr),
              nullptr)
        << c.cls << " " << c.style;
    EXPECT_EQ(GetLastError(), c.error) << c.cls << " " << c.style;
    EXPECT_TRUE(log.lines.empty());  // no message reaches a window that was never made
  }
}

TEST_F(Messages, CreateSeesTheCompletedRequestAndTheParentHearsOfTheChild) {
  // Static because a lambda that serves as a window procedure cannot capture. The structure is
  // copied, since the pointer in lp need not outlive the message.
  static CREATESTRUCT seen;
  static auto proc = [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_CREATE) seen = *reinterpret_cast<CREATESTRUCT*>(lp);
    return logging_proc(h, m, wp, lp);
  };
  WNDCLASS wc{};
  wc.lpfnWndProc = proc;
  wc.hInstance = inst;
  wc.lpszClassName = "Sees";
  ASSERT_NE(RegisterClass(&wc), 0);
  // Its value does not matter; its address is what must arrive unchanged as lpCreateParams.
  int param = 0;
  HWND top = CreateWindowEx(0, "Sees", "T", WS_OVERLAPPED, CW_USEDEFAULT, 5, CW_USEDEFAULT, 7,
                            nullptr, nullptr, inst, &param);
  ASSERT_TRUE(top);
  // An overlapped window gets a caption and clips its siblings; CW_USEDEFAULT becomes a
  // cascade position and three quarters of the screen.
  EXPECT_EQ(static_cast<DWORD>(seen.style) & (WS_CAPTION | WS_CLIPSIBLINGS),
            WS_CAPTION | WS_CLIPSIBLINGS);
  EXPECT_EQ(seen.x, 22);
  // With CW_USEDEFAULT as x the y passed in (5) is ignored, so both coordinates come from the
  // cascade.
  EXPECT_EQ(seen.y, 22);
  EXPECT_EQ(seen.cx, GetSystemMetrics(SM_CXSCREEN) * 3 / 4);
  EXPECT_EQ(seen.lpCreateParams, &param);
  EXPECT_EQ(seen.hwndParent, nullptr);

  HWND parent = make("P", WS_POPUP);
  log.lines.clear();
  // For a child window the menu argument carries its control id, which GetDlgCtrlID reads back as
  // 42. This creation also overwrites `seen`.
  HWND child = CreateWindowEx(0, "Sees", "C", WS_CHILD, 1, 2, 3, 4, parent,
                              reinterpret_cast<HMENU>(42), inst, nullptr);
  ASSERT_TRUE(child);
  EXPECT_EQ(seen.hwndParent, parent);
  EXPECT_EQ(seen.x, 1);
  EXPECT_EQ(seen.cy, 4);
  EXPECT_EQ(GetParent(child), parent);
  EXPECT_EQ(GetDlgCtrlID(child), 42);
  // The parent's notice comes after the child's WM_CREATE and before its size and move. There is
  // no SHOWWINDOW line because the child is not created visible.
  EXPECT_EQ(log.lines, (std::vector<std::string>{":NCCREATE", "C:NCCALCSIZE", "C:CREATE",
                                                 "P:PARENTNOTIFY", "C:SIZE", "C:MOVE"}));
}

TEST_F(Messages, ACaptionedWindowIsPlacedWithItsCaptionOnTheScreen) {
  // The screen is 800 x 600: a captioned window that would stick out is moved inside,
  // one larger than the screen goes to its top-left corner with its size kept;
  // windows without a caption and children stay where they are asked to be.
  struct Case {
    DWORD style;
    int x, y, w, h;
    POINT want;
  } cases[] = {
      {WS_POPUP | WS_CAPTION | WS_SYSMENU, 10, -50, 780, 580, {10, 0}},  // centred on a smaller screen
      {WS_OVERLAPPEDWINDOW, -40, -60, 900, 700, {0, 0}},
      {WS_POPUP | WS_CAPTION, 700, 500, 300, 200, {500, 400}},
      {WS_POPUP | WS_CAPTION, 100, 50, 300, 200, {100, 50}},
      {WS_POPUP, -50, -40, 900, 700, {-50, -40}},
  };
  // In the third case the window is pushed back to 800 - 300 = 500 and 600 - 200 = 400, so that
  // its far corner touches the screen's. The fourth already fits and stays.
  for (const Case& c : cases) {
    HWND h = make("W", c.style, nullptr, c.x, c.y, c.w, c.h);
    ASSERT_TRUE(h);
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_EQ(r.left, c.want.x) << c.x << "," << c.y;
    EXPECT_EQ(r.top, c.want.y) << c.x << "," << c.y;
    EXPECT_EQ(r.right - r.left, c.w);
    EXPECT_EQ(r.bottom - r.top, c.h);
    DestroyWindow(h);
  }
  // Moved before it shows (a form centred by its program) it is placed the same way;
  // once shown, it goes where it is moved.
  HWND form = make("F", WS_POPUP | WS_CAPTION, nullptr, 0, 0, 780, 580);
  // Only y changes: 10 + 780 = 790 still fits the width of 800, while -50 would put the caption
  // above the screen.
  MoveWindow(form, 10, -50, 780, 580, TRUE);
  RECT fr;
  GetWindowRect(form, &fr);
  EXPECT_EQ(fr.left, 10);
  EXPECT_EQ(fr.top, 0);
  ShowWindow(form, SW_SHOW);
  // The same call as before; the only difference is that the window has been shown, and now y
  // stays at -50.
  MoveWindow(form, 10, -50, 780, 580, TRUE);
  GetWindowRect(form, &fr);
  EXPECT_EQ(fr.top, -50);
  DestroyWindow(form);
  // The parent sits at 0,0, so the child's position within it equals the screen position that
  // GetWindowRect reports.
  HWND parent = make("P", WS_POPUP, nullptr, 0, 0, 200, 200);
  HWND child = make("C", WS_CHILD | WS_CAPTION, parent, -20, -30, 300, 300);
  RECT r;
  GetWindowRect(child, &r);
  EXPECT_EQ(r.left, -20);
  EXPECT_EQ(r.top, -30);
}

TEST_F(Messages, PaintComesOnlyWhenNothingElseWaits) {
  HWND h = make("A", WS_POPUP | WS_VISIBLE);
  // Takes away the paint due from the creation, so that the one seen below comes from
  // InvalidateRect.
  pump();
  // The area is made invalid before the posts. If messages came purely in order of arrival, the
  // paint would be first.
  InvalidateRect(h, nullptr, FALSE);
  PostMessage(h, WM_USER, 0, 0);
  PostMessage(h, WM_USER, 0, 0);
  MSG m;
  // "A message waits" sees the paint too, but behind the posted ones.
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, WM_USER);
  // The peek above did not remove anything, so both posted messages are still there, followed by
  // the paint.
  EXPECT_EQ(pump(), (std::vector<std::string>{"USER", "USER", "PAINT"}));
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(Messages, BeginPaintValidatesAndReportsTheArea) {
  HWND h = make("A", WS_POPUP | WS_VISIBLE, nullptr, 10, 10, 100, 80);
  // Without this the whole window would still be invalid from its creation, and the area reported
  // below would be larger than r.
  pump();
  RECT r{5, 6, 20, 30};
  InvalidateRect(h, &r, TRUE);
  RECT u;
  // FALSE asks for no erasing. The call only reports the area, which stays invalid for BeginPaint.
  ASSERT_TRUE(GetUpdateRect(h, &u, FALSE));
  EXPECT_EQ(u.left, 5);
  EXPECT_EQ(u.bottom, 30);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  ASSERT_TRUE(dc);
  // The area is in client coordinates, so the window's own position of 10,10 does not shift it.
  EXPECT_EQ(ps.rcPaint.left, 5);
  EXPECT_EQ(ps.rcPaint.top, 6);
  EXPECT_EQ(ps.rcPaint.right, 20);
  EXPECT_EQ(ps.rcPaint.bottom, 30);
  MSG m;
  // Looked at before EndPaint, which shows that BeginPaint is what validates the area.
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));  // validated
  EndPaint(h, &ps);
  EXPECT_FALSE(GetUpdateRect(h, &u, FALSE));
}

TEST_F(Messages, QuitComesAfterMessagesPostedBeforeIt) {
  HWND h = make("A", WS_POPUP);
  PostMessage(h, WM_USER, 1, 0);
  PostQuitMessage(7);
  MSG m;
  ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, WM_USER);
  // GetMessage returns 0 for WM_QUIT but still fills in m, whose wParam holds the code given to
  // PostQuitMessage.
  EXPECT_FALSE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 7u);
}

TEST_F(Messages, FiltersSelectMessages) {
  HWND a = make("A", WS_POPUP);
  HWND b = make("B", WS_POPUP);
  PostMessage(a, WM_USER, 0, 0);
  PostMessage(b, WM_USER + 1, 0, 0);
  PostThreadMessage(GetCurrentThreadId(), WM_USER + 2, 0, 0);
  MSG m;
  // The filter on b passes over the message for a, although that one was posted first.
  ASSERT_TRUE(PeekMessage(&m, b, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER + 1);
  // A window handle of -1 selects messages that belong to no window, here the one posted to the
  // thread.
  ASSERT_TRUE(PeekMessage(&m, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER + 2);
  // Nothing lies in this range, and the message for a must stay queued for the next call.
  EXPECT_FALSE(PeekMessage(&m, nullptr, WM_USER + 5, WM_USER + 9, PM_REMOVE));
  ASSERT_TRUE(PeekMessage(&m, nullptr, WM_USER, WM_USER, PM_REMOVE));
  EXPECT_EQ(m.hwnd, a);
}

TEST_F(Messages, MessagesToDestroyedWindowsAreRefusedAndDropped) {
  HWND h = make("A", WS_POPUP);
  // Posted while the window is alive and never retrieved, so destroying the window has to take it
  // out of the queue.
  PostMessage(h, WM_USER, 0, 0);
  DestroyWindow(h);
  EXPECT_FALSE(PostMessage(h, WM_USER, 0, 0));
  // A send to a destroyed window returns 0 without reaching a procedure.
  EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 0);
  MSG m;
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
}

// A window procedure that destroys its own window while handling a message.
LRESULT CALLBACK self_destroying(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_USER) {
    DestroyWindow(h);
    // Still inside the message: calls on the dead handle are harmless.
    SetWindowText(h, "gone");
    InvalidateRect(h, nullptr, TRUE);
    // DefWindowProc must give 0 for the dead window. The 5 added shows the sender that the handler
    // ran to its end after the window was gone.
    return DefWindowProc(h, WM_PAINT, 0, 0) + 5;
  }
  return DefWindowProc(h, m, wp, lp);
}

TEST_F(Messages, WindowDestroyingItselfInsideAMessage) {
  WNDCLASS wc{};
  wc.lpfnWndProc = self_destroying;
  wc.lpszClassName = "SelfDestroying";
  ASSERT_NE(RegisterClass(&wc), 0);
  HWND h = CreateWindowEx(0, "SelfDestroying", "x", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr,
                          nullptr, nullptr, nullptr);
  ASSERT_TRUE(h);
  EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 5);
  EXPECT_FALSE(IsWindow(h));
  // Handles whatever is still queued after the window's end; getting through it is the check.
  pump();
}

TEST_F(Messages, SubclassingThroughTheWindowProcedureSlot) {
  HWND h = make("A", WS_POPUP);
  // The replacement procedure cannot capture, so the old procedure and the count are static. The
  // count is set back to 0 because statics outlive a run of the test.
  static WNDPROC old = nullptr;
  static int seen = 0;
  seen = 0;
  auto sub = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_USER) ++seen;
    return CallWindowProc(old, w, m, wp, lp);
  };
  // SetWindowLongPtr returns the value it replaces, which is the procedure that `sub` must hand
  // each message on to.
  old = reinterpret_cast<WNDPROC>(
      SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(static_cast<WNDPROC>(sub))));
  EXPECT_EQ(old, logging_proc);
  SendMessage(h, WM_USER, 0, 0);
  EXPECT_EQ(seen, 1);
  // Extra bytes hold a pointer even when the class asked for 4.
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.cbWndExtra = 4;
  wc.lpszClassName = "Extra4";
  ASSERT_NE(RegisterClass(&wc), 0);
  HWND e = CreateWindowEx(0, "Extra4", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  LONG_PTR p = reinterpret_cast<LONG_PTR>(&wc);
  SetWindowLongPtr(e, 0, p);
  // The full pointer must come back, not just its lower 4 bytes.
  EXPECT_EQ(GetWindowLongPtr(e, 0), p);
  EXPECT_EQ(GetWindowLongPtr(e, 8), 0);  // beyond the class's bytes
}

TEST_F(Messages, SendMessageAcrossThreadsWaitsForTheOwner) {
  HWND h = make("A", WS_POPUP);
  static DWORD handled_on = 0;
  auto proc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_USER + 7) {
      handled_on = GetCurrentThreadId();
      return static_cast<LRESULT>(wp * 2);
    }
    return DefWindowProc(w, m, wp, lp);
  };
  SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(static_cast<WNDPROC>(proc)));
  LRESULT got = 0;
  std::thread t([&] {
    plat::clock::register_thread();
    // Blocks until the main thread answers. That happens inside its GetMessage call, which runs
    // the window procedure for a sent message without returning it to the loop.
    got = SendMessage(h, WM_USER + 7, 21, 0);
    // Posted only after the send has returned, so it tells the main loop that the answer has
    // arrived.
    PostMessage(h, WM_USER, 0, 0);
    plat::clock::unregister_thread();
  });
  MSG m;
  while (GetMessage(&m, nullptr, 0, 0)) {
    if (m.message == WM_USER) break;
  }
  // The join comes before `got` is read, so the worker's write to it is complete and visible here.
  t.join();
  EXPECT_EQ(got, 42);
  // The sender was the worker, yet the procedure ran on the thread that made the window.
  EXPECT_EQ(handled_on, GetCurrentThreadId());
}

TEST_F(Messages, SendsBetweenTwoThreadsNestWithoutDeadlockAndAThreadsWindowsEndWithIt) {
  static HWND main_win = nullptr;
  main_win = make("M", WS_POPUP);
  auto main_proc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_USER + 1) return 100 + static_cast<LRESULT>(wp);
    return DefWindowProc(w, m, wp, lp);
  };
  SetWindowLongPtr(main_win, GWLP_WNDPROC,
                   reinterpret_cast<LONG_PTR>(static_cast<WNDPROC>(main_proc)));
  // The worker publishes its handle here and the main thread polls for it, so it must be atomic,
  // as must the stop flag.
  std::atomic<HWND> worker_win{nullptr};
  std::atomic<bool> stop{false};
  std::thread t([&] {
    plat::clock::register_thread();
    WNDCLASS wc{};
    wc.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
      // Handling a send from the main thread, send back to it.
      if (m == WM_USER + 2) return SendMessage(main_win, WM_USER + 1, wp, 0) + 1000;
      return DefWindowProc(w, m, wp, lp);
    };
    wc.lpszClassName = "WorkerWin";
    RegisterClass(&wc);
    worker_win = CreateWindowEx(0, "WorkerWin", "w", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                nullptr, nullptr);
    MSG m;
    while (!stop) {
      // PeekMessage is also where sends from the main thread get handled. The loop does not block,
      // so that it notices `stop`.
      if (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
      else std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    plat::clock::unregister_thread();
  });
  while (!worker_win) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The worker's procedure sends 5 back to main_win, which answers 105 while the main thread is
  // still inside its own send; adding 1000 gives 1105.
  EXPECT_EQ(SendMessage(worker_win, WM_USER + 2, 5, 0), 1105);
  stop = true;
  t.join();
  // The worker never calls DestroyWindow. Its window must be gone because its thread has ended,
  // and a later send to it gives 0.
  EXPECT_FALSE(IsWindow(worker_win));
  EXPECT_EQ(SendMessage(worker_win, WM_USER + 2, 5, 0), 0);
}

TEST_F(Messages, TimersRunOnTheVirtualClockWithoutWaiting) {
  HWND h = make("A", WS_POPUP);
  SetTimer(h, 1, 1000, nullptr);
  int ticks = 0;
  auto start = std::chrono::steady_clock::now();
  std::uint64_t t0 = plat::clock::peek_ms();
  MSG m;
  // With only a timer to wait for, GetMessage moves the virtual clock on to the next tick instead
  // of sleeping through it.
  while (GetMessage(&m, nullptr, 0, 0)) {
    if (m.message == WM_TIMER && ++ticks == 600) break;  // ten virtual minutes
    DispatchMessage(&m);
  }
  auto real = std::chrono::steady_clock::now() - start;
  // 600 ticks of 1000 ms make 600000 ms. The upper bound allows less than one further period, so
  // ticks may not drift.
  EXPECT_GE(plat::clock::peek_ms() - t0, 600000u);
  EXPECT_LT(plat::clock::peek_ms() - t0, 601000u);
  // Ten virtual minutes must pass in under two real seconds.
  EXPECT_LT(real, std::chrono::seconds(2));
}

TEST_F(Messages, TimerKilledInsideItsHandlerAndNeverQueuedTwice) {
  static int fired = 0;
  fired = 0;
  auto proc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_TIMER) {
      ++fired;
      // For WM_TIMER wp is the timer's id, so this stops the very timer being handled.
      KillTimer(w, wp);
      // Lies outside the WM_TIMER range that the loop below asks for, so it must not be counted or
      // keep the loop going.
      PostMessage(w, WM_USER, 0, 0);
      return 0;
    }
    return DefWindowProc(w, m, wp, lp);
  };
  HWND h = make("A", WS_POPUP);
  SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(static_cast<WNDPROC>(proc)));
  SetTimer(h, 3, 10, nullptr);
  // Far past several periods: still one WM_TIMER waiting.
  plat::clock::jump_to(plat::clock::peek_ms() + 100);
  int timers = 0;
  MSG m;
  // Looking without removing and then removing must agree on a single message; a timer queued once
  // per period would be counted about ten times.
  while (PeekMessage(&m, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE)) {
    PeekMessage(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE);
    ++timers;
    DispatchMessage(&m);
  }
  EXPECT_EQ(timers, 1);
  EXPECT_EQ(fired, 1);
  // Another ten periods pass, and the killed timer must stay silent.
  plat::clock::jump_to(plat::clock::peek_ms() + 100);
  EXPECT_FALSE(PeekMessage(&m, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE));
}

TEST_F(Messages, UncoveredPartsAreRepainted) {
  HWND back = make("Back", WS_POPUP | WS_VISIBLE, nullptr, 0, 0, 200, 200);
  pump();
  HWND front = make("Front", WS_POPUP | WS_VISIBLE, nullptr, 50, 50, 40, 30);
  pump();
  RECT u;
  // Opening a window on top leaves nothing to repaint beneath it.
  EXPECT_FALSE(GetUpdateRect(back, &u, FALSE));
  ShowWindow(front, SW_HIDE);
  ASSERT_TRUE(GetUpdateRect(back, &u, FALSE));
  // The uncovered area is the front window's rectangle, from 50,50 to 50 + 40 = 90 and 50 + 30 =
  // 80. The back window starts at 0,0, so its client coordinates are the same.
  EXPECT_EQ(u.left, 50);
  EXPECT_EQ(u.top, 50);
  EXPECT_EQ(u.right, 90);
  EXPECT_EQ(u.bottom, 80);
}

TEST_F(Messages, ScriptedKeysGiveKeyDownCharKeyUpAndAltGivesSysKeys) {
  // The procedures below cannot capture, so they reach the local list through this static pointer.
  static std::vector<std::string>* seen;
  std::vector<std::string> s;
  seen = &s;
  auto winmain = [](HINSTANCE, HINSTANCE, LPSTR, int) -> int {
    WNDCLASS wc{};
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
      if (m >= WM_KEYDOWN && m <= WM_SYSCHAR) {
        char buf[64];
        // Writes the name, wParam in decimal and the low 32 bits of lParam as eight hex digits.
        // The mask keeps a wider LPARAM to that length.
        std::snprintf(buf, sizeof buf, "%s %d %08lx", name(m).c_str(), static_cast<int>(wp),
                      static_cast<unsigned long>(lp & 0xFFFFFFFF));
        seen->push_back(buf);
      }
      // Reached through Alt+F4: the close destroys the window, and the 3 becomes the exit code
      // that the script expects.
      if (m == WM_DESTROY) PostQuitMessage(3);
      return DefWindowProc(h, m, wp, lp);
    };
    wc.lpszClassName = "KeyWin";
    RegisterClass(&wc);
    CreateWindowEx(0, "KeyWin", "k", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                   nullptr, nullptr);
    MSG m;
    while (GetMessage(&m, nullptr, 0, 0)) {
      // Turns key-down messages into the character messages; without it the CHAR and SYSCHAR lines
      // would not appear.
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
    return static_cast<int>(m.wParam);
  };
  int code = plat::testing::run_in_process(winmain, {}, R"(
# a letter, then Alt+X, then F4 with Alt closes the window
at 100 key A
at 200 key Alt+X
at 300 key F3
at 400 key Alt+F4
at 500 expect-exit 3
)");
  EXPECT_EQ(code, 3);
  ASSERT_GE(s.size(), 9u);
  // In lParam the low word is the repeat count 1 and the next byte the scan code, 0x1e for A. A
  // release also sets the two top bits, giving c01e0001.
  EXPECT_EQ(s[0], "KEYDOWN 65 001e0001");
  // No Shift is held, so the A key gives the character 97, a small a.
  EXPECT_EQ(s[1], "CHAR 97 001e0001");
  EXPECT_EQ(s[2], "KEYUP 65 c01e0001");
  // 18 is the Alt key with scan code 0x38. The bit 0x20000000 says that Alt is down, and X (88)
  // carries it too.
  EXPECT_EQ(s[3], "SYSKEYDOWN 18 20380001");
  EXPECT_EQ(s[4], "SYSKEYDOWN 88 202d0001");
  EXPECT_EQ(s[5], "SYSCHAR 120 202d0001");
  EXPECT_EQ(s[6], "SYSKEYUP 88 e02d0001");
  // When Alt itself is released, the Alt bit is already clear, so the message is a plain KEYUP.
  EXPECT_EQ(s[7], "KEYUP 18 c0380001");
  // F3 has scan code 0x3B + 2 = 0x3D.
  EXPECT_EQ(s[8], "KEYDOWN 114 003d0001");  // F3: no character
  EXPECT_EQ(s[9], "KEYUP 114 c03d0001");
}

TEST_F(Messages, BadScriptLinesAreLeftOutAndTheRestDecides) {
  auto winmain = [](HINSTANCE, HINSTANCE, LPSTR, int) -> int { return 0; };
  // Each line is malformed in its own way, for instance an unknown action, a time that is no
  // number, no time at all or an unknown key name.
  for (const char* bad : {"at 10 fly away\n", "at x key A\n", "key A\n", "at 5 key NoSuchKey\n",
                          "at 5 dlg set 12\n", "at 5 text \"open\n", "at 5 click left 1\n"}) {
    // Alone, the bad line changes nothing and the program's own code 0 comes back. With a good
    // line after it, that line still counts: the program ends with 0 instead of 4, which gives 99.
    EXPECT_EQ(plat::testing::run_in_process(winmain, {}, bad), 0) << bad;
    EXPECT_EQ(plat::testing::run_in_process(winmain, {}, std::string(bad) + "at 1000 expect-exit 4\n"), 99) << bad;
  }
  // A program still running at expect-exit time fails with 99; one that ended
  // with another code, too.
  auto forever = [](HINSTANCE, HINSTANCE, LPSTR, int) -> int {
    MSG m;
    while (GetMessage(&m, nullptr, 0, 0)) DispatchMessage(&m);
    return 0;
  };
  EXPECT_EQ(plat::testing::run_in_process(forever, {}, "at 1000 expect-exit 0\n"), 99);
  EXPECT_EQ(plat::testing::run_in_process(winmain, {}, "at 1000 expect-exit 4\n"), 99);
  // A comment line is no bad line, and an expectation that is met returns the program's code.
  EXPECT_EQ(plat::testing::run_in_process(winmain, {}, "# only a comment\nat 1000 expect-exit 0\n"), 0);
}

}  // namespace

namespace {

class Services : public plat::testing::TempRoot {};

TEST_F(Services, ScreenSaverFlagsAreRecordedWithTheirPreviousValue) {
  // Starts as TRUE so that the FALSE found afterwards shows that the call really wrote the
  // previous value. `active` below starts as the opposite of its expected value for the same
  // reason.
  BOOL old = TRUE;
  EXPECT_TRUE(SystemParametersInfo(SPI_SETSCREENSAVERRUNNING, TRUE, &old, 0));
  EXPECT_FALSE(old);
  EXPECT_TRUE(SystemParametersInfo(SPI_SETSCREENSAVERRUNNING, FALSE, &old, 0));
  EXPECT_TRUE(old);
  BOOL active = FALSE;
  EXPECT_TRUE(SystemParametersInfo(SPI_GETSCREENSAVEACTIVE, 0, &active, 0));
  EXPECT_TRUE(active);
  SystemParametersInfo(SPI_SETSCREENSAVEACTIVE, FALSE, nullptr, SPIF_UPDATEINIFILE);
  SystemParametersInfo(SPI_GETSCREENSAVEACTIVE, 0, &active, 0);
  EXPECT_FALSE(active);
  auto ev = events();
  ASSERT_GE(ev.size(), 3u);
  EXPECT_EQ(ev[0], "spi screensaverrunning 1 (was 0)");
  EXPECT_EQ(ev[1], "spi screensaverrunning 0 (was 1)");
  // Only part of the line is matched, so the test does not fix the rest of its text.
  EXPECT_NE(ev[2].find("spi screensaveactive 0"), std::string::npos);
}

TEST_F(Services, RegisteredMessagesAndTheDispatchFilter) {
  UINT a = RegisterWindowMessage("WinLog");
  EXPECT_GE(a, 0xC000u);
  // Names differing only in case share a number, and an empty name is refused with 0.
  EXPECT_EQ(RegisterWindowMessage("winlog"), a);
  EXPECT_NE(RegisterWindowMessage("Other"), a);
  EXPECT_EQ(RegisterWindowMessage(""), 0u);

  // A WH_GETMESSAGE filter sees messages before they are returned and can drop them.
  static int seen = 0;
  seen = 0;
  HHOOK hook = SetWindowsHookEx(
      WH_GETMESSAGE,
      [](int code, WPARAM, LPARAM lp) -> LRESULT {
        auto* m = reinterpret_cast<MSG*>(lp);
        ++seen;
        // Changing the message to WM_NULL is how this filter drops it; the message after it must
        // then be returned.
        if (code == HC_ACTION && m->message == WM_USER + 1) m->message = WM_NULL;
        return 0;
      },
      nullptr, GetCurrentThreadId());
  ASSERT_TRUE(hook);
  PostThreadMessage(GetCurrentThreadId(), WM_USER + 1, 0, 0);
  PostThreadMessage(GetCurrentThreadId(), WM_USER + 2, 0, 0);
  MSG m;
  // One call is enough: it shows the filter the first message, sees it dropped and goes on to the
  // second, which makes `seen` 2.
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER + 2);
  EXPECT_EQ(seen, 2);
  // The hook belongs to this thread, on which later tests may run too, so it is taken off again.
  EXPECT_TRUE(UnhookWindowsHookEx(hook));
}

TEST_F(Services, MsgWaitReturnsForMessagesAndTimesOutOnTheVirtualClock) {
  std::uint64_t t0 = plat::clock::peek_ms();
  // There is no handle and no message, so only the timeout can end the wait, and it passes on the
  // virtual clock.
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 5000, QS_ALLINPUT), WAIT_TIMEOUT);
  EXPECT_GE(plat::clock::peek_ms() - t0, 5000u);
  PostThreadMessage(GetCurrentThreadId(), WM_USER, 0, 0);
  // A message is reported as WAIT_OBJECT_0 plus the number of handles, which is 0 here.
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0);
  HANDLE ev = CreateEvent(nullptr, TRUE, TRUE, nullptr);
  // The event is created signalled. With one handle, index 0 means the event; a message would give
  // WAIT_OBJECT_0 + 1.
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &ev, FALSE, 0, QS_ALLINPUT), WAIT_OBJECT_0);
  CloseHandle(ev);
  HANDLE bogus = reinterpret_cast<HANDLE>(0x7777);
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &bogus, FALSE, 0, QS_ALLINPUT), WAIT_FAILED);
}

// The processor time the calling thread has used, in milliseconds.
long thread_cpu_ms() {
  timespec t{};
  // This clock counts only the time in which the calling thread runs, so sleeping adds nothing to
  // it.
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// A wait for some kinds of message sleeps through a timer that fell due and that it does
// not take, until what it waits for comes 200 ms later (a post, an event). A wait going
// round without sleeping would hold the virtual clock until its watchdog sets the thread
// aside, after 2 s of processor time.
TEST_F(Services, WaitsSleepThroughADueTimerTheyDoNotTake) {
  static HANDLE ev;
  static DWORD waiter;
  struct Case {
    const char* name;
    bool (*wait)();  // true when the wait ended for what it waits for
  };
  const Case cases[] = {
      {"MsgWait for input or an event", [] { return MsgWaitForMultipleObjects(1, &ev, FALSE, INFINITE, QS_INPUT) == WAIT_OBJECT_0; }},
      {"MsgWait for a post", [] { return MsgWaitForMultipleObjects(0, nullptr, FALSE, 5000, QS_POSTMESSAGE) == WAIT_OBJECT_0; }},
      {"GetMessage of a range", [] {
         MSG m;
         // A result above 0 rules out both WM_QUIT and an error.
         return GetMessage(&m, nullptr, WM_USER, WM_USER) > 0 && m.message == WM_USER;
       }},
      {"WaitMessage between looks at a range", [] {
         MSG m;
         while (!PeekMessage(&m, nullptr, WM_USER, WM_USER, PM_REMOVE)) WaitMessage();
         return m.message == WM_USER;
       }},
  };
  waiter = GetCurrentThreadId();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A manual-reset event that starts unsignalled, made anew for each case so that none begins
    // with the event already set.
    ev = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    UINT_PTR timer = SetTimer(nullptr, 0, 10, nullptr);
    // Five periods of the 10 ms timer pass, so its message is already due when the wait begins.
    plat::clock::jump_to(plat::clock::peek_ms() + 50);
    HANDLE poster = CreateThread(
        nullptr, 0,
        [](LPVOID) -> DWORD {
          Sleep(200);
          PostThreadMessage(waiter, WM_USER, 0, 0);
          // Set after the post, so a case that waits for the message may return before this has
          // run.
          SetEvent(ev);
          return 0;
        },
        nullptr, 0, nullptr);
    const std::uint64_t t0 = plat::clock::peek_ms();
    const long cpu0 = thread_cpu_ms();
    EXPECT_TRUE(c.wait());
    // The limit lies well below the watchdog's 2 s, so a wait that spins fails here even if the
    // watchdog ends it.
    EXPECT_LT(thread_cpu_ms() - cpu0, 1000);
    EXPECT_GE(plat::clock::peek_ms() - t0, 200u);
    // The poster must be done before its event is closed, since it may still be about to call
    // SetEvent.
    EXPECT_EQ(WaitForSingleObject(poster, 5000), WAIT_OBJECT_0);
    CloseHandle(poster);
    CloseHandle(ev);
    KillTimer(nullptr, timer);
    MSG m;
    // Empties the queue of the timer message and the post, which would otherwise end the next
    // case's wait at once.
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
}

}  // namespace

namespace {

class NestedLoops : public plat::testing::TempRoot {};

// A scripted action that opens a nested message loop (as a button opening a modal
// dialog does) must not stop the later actions.
TEST_F(NestedLoops, LaterScriptedActionsReachANestedLoop) {
  auto winmain = [](HINSTANCE, HINSTANCE, LPSTR, int) -> int {
    static bool nested_done = false;
    // Reset because the static keeps its value from one run to the next.
    nested_done = false;
    WNDCLASS wc{};
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
      // The script's "dlg click 42" arrives here, and the handler does not return until the nested
      // loop below has ended.
      if (m == WM_COMMAND && LOWORD(wp) == 42) {
        MSG n;
        while (GetMessage(&n, nullptr, 0, 0)) {
          // The B key is taken by this loop itself and not dispatched. It can only get here if
          // scripted actions go on while the handler is still running.
          if (n.message == WM_KEYDOWN && n.wParam == 'B') {
            nested_done = true;
            break;
          }
          DispatchMessage(&n);
        }
        return 0;
      }
      // The exit code tells the outcomes apart: 5 when the nested loop had received its key, 1
      // when C came without that.
      if (m == WM_KEYDOWN && wp == 'C') PostQuitMessage(nested_done ? 5 : 1);
      return DefWindowProc(h, m, wp, lp);
    };
    wc.lpszClassName = "Nest";
    RegisterClass(&wc);
    CreateWindowEx(0, "Nest", "n", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr,
                   nullptr);
    MSG m;
    while (GetMessage(&m, nullptr, 0, 0)) DispatchMessage(&m);
    return static_cast<int>(m.wParam);
  };
  // The click at 100 opens the nested loop, B at 200 ends it, and C at 300 reaches the outer loop
  // and quits with 5, before the check at 400.
  EXPECT_EQ(plat::testing::run_in_process(
                winmain, {}, "at 100 dlg click 42\nat 200 key B\nat 300 key C\nat 400 expect-exit 5\n"),
            5);
}

}  // namespace
