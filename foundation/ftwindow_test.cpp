/*
 * Exercises the window framework at three depths: dispatch called directly with hand-made WinMsg
 * records, window_proc with a replaced old_proc, and whole windows reached by SendMessage.
 * Recorder turns a handler call into a line of text, so a test can compare the operation and its
 * arguments at once. The shared creation variables belong to whichever window was constructed
 * last, which is why the tests call create on a window before they construct the next.
 */
#include "ftwindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ft_gui_test_util.h"
#include "ftapp.h"

namespace {

// Records which operation the dispatcher called, with its arguments.
class Recorder : public ft_test::TestWindow {
 public:
  std::vector<std::string> calls;
  void note(const std::string& s) { calls.push_back(s); }

  // The handlers answer 5, a value dispatch does not produce itself, so a 5 coming back proves
  // that the handler's result was passed through.
  int on_activate(int s, int m) override { note("activate " + std::to_string(s) + " " + std::to_string(m)); return 5; }
  int on_close() override { note("close"); return 5; }
  int on_set_focus(ft_Window* w) override { note(w ? "focus obj" : "focus null"); return 5; }
  int on_kill_focus(ft_Window* w) override { note(w ? "kill obj" : "kill null"); return 5; }
  int on_enable(int f) override { note("enable " + std::to_string(f)); return 5; }
  int on_key(WinMsg& m) override { note("key " + std::to_string(m.msg)); return 5; }
  int on_init_menu(HMENU* menu) override { note(std::string("menu ") + (menu ? "ptr" : "null")); return 5; }
  int on_menu_select(unsigned item, int flags) override {
    note("menusel " + std::to_string(item) + " " + std::to_string(flags)); return 5;
  }
  int on_mouse(unsigned msg, int x, int y, WPARAM k) override {
    note("mouse " + std::to_string(msg) + " " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(k));
    return 5;
  }
  int on_move(unsigned x, unsigned y) override { note("move " + std::to_string(x) + " " + std::to_string(y)); return 5; }
  int on_size(const ft_Rect& r, WPARAM t) override {
    note("size " + std::to_string(r.right - r.left) + " " + std::to_string(r.bottom - r.top) + " " + std::to_string(t));
    return 5;
  }
  int on_timer(WPARAM id) override { note("timer " + std::to_string(id)); return 5; }
  int on_other(WinMsg& m) override { note("other " + std::to_string(m.msg)); return 5; }
  int on_command(unsigned id, unsigned code) override {
    note("command " + std::to_string(id) + " " + std::to_string(code)); return 5;
  }
};

class WindowTest : public ft_test::ScreenFixture {};

// Takes a waiting WM_QUIT out of the queue and reports whether there was one; code is written only
// in that case.
bool quit_waiting(int* code = nullptr) {
  MSG m{};
  if (!PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) return false;
  if (code) *code = static_cast<int>(m.wParam);
  return true;
}

TEST_F(WindowTest, DispatchMapsEachMessageToItsOperation) {
  struct Case {
    UINT msg;
    WPARAM wp;
    LPARAM lp;
    const char* call;  // nullptr: no operation
    int result;
  };
  // These cases need no window, as dispatch itself uses hwnd only for WM_SIZE, which has its own
  // test. Neighbours mark the borders: WM_SYSKEYDOWN is a key but WM_SYSKEYUP goes to on_other,
  // message 521 is still a mouse message and 522 is not. SC_SCREENSAVE is 61760, so with 2 added
  // it is 61762 and reaches on_command.
  const Case cases[] = {
      {WM_MOVE, 0, MAKELPARAM(30, 40), "move 30 40", 5},
      {WM_ACTIVATE, MAKEWPARAM(1, 1), 0, "activate 1 1", 5},
      {WM_ACTIVATEAPP, 1, 0, "activate 1 0", 5},
      {WM_ENABLE, 1, 0, "enable 1", 5},
      {WM_CLOSE, 0, 0, "close", 5},
      {WM_SYSCOLORCHANGE, 0, 0, nullptr, 0},
      {WM_NCACTIVATE, 1, 0, nullptr, 0},
      {0x8000, 0, 0, nullptr, 0},
      {WM_KEYDOWN, 65, 0, "key 256", 5},
      {WM_KEYUP, 65, 0, "key 257", 5},
      {WM_CHAR, 65, 0, "key 258", 5},
      {WM_DEADCHAR, 65, 0, "key 259", 5},
      {WM_SYSKEYDOWN, 65, 0, "key 260", 5},
      {WM_SYSKEYUP, 65, 0, "other 261", 5},
      {WM_COMMAND, MAKEWPARAM(300, 2), 0, "command 300 2", 5},
      {WM_SYSCOMMAND, SC_SCREENSAVE, 0, nullptr, 1},
      {WM_SYSCOMMAND, SC_CLOSE, 0, nullptr, 1},
      {WM_SYSCOMMAND, SC_SCREENSAVE | 2, 0, "command 61762 0", 5},
      {WM_SYSCOMMAND, SC_CLOSE | 0xF, 0, "command 61551 0", 5},
      {WM_SYSCOMMAND, SC_MINIMIZE, 0, "command 61472 0", 5},
      {WM_TIMER, 9, 0, "timer 9", 5},
      {WM_INITMENU, 0, 0, "menu ptr", 5},
      {WM_MENUSELECT, MAKEWPARAM(7, 0xFFFF), 0, "menusel 7 -1", 5},
      {WM_MOUSEMOVE, 1, MAKELPARAM(12, 34), "mouse 512 12 34 1", 5},
      {WM_MBUTTONDBLCLK, 0, MAKELPARAM(static_cast<WORD>(-3), 4), "mouse 521 -3 4 0", 5},
      {WM_MOUSEWHEEL, 0, 0, "other 522", 5},
      {WM_ERASEBKGND, 0, 0, "other 20", 5},
  };
  for (const Case& c : cases) {
    Recorder w;
    WinMsg m{c.msg, c.wp, c.lp, 0};
    EXPECT_EQ(w.dispatch(m), c.result) << c.msg << " " << c.wp;
    if (c.call) {
      ASSERT_EQ(w.calls.size(), 1u) << c.msg;
      EXPECT_EQ(w.calls[0], c.call);
    } else {
      EXPECT_TRUE(w.calls.empty()) << c.msg;
    }
  }
}

TEST_F(WindowTest, SizeMessageBuildsTheClientRectangle) {
  Recorder w;
  ASSERT_TRUE(w.create("size"));
  w.calls.clear();
  WinMsg m{WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(640, 480), 0};
  EXPECT_EQ(w.dispatch(m), 5);
  ASSERT_FALSE(w.calls.empty());
  EXPECT_EQ(w.calls.back(), "size 640 480 2");
}

// Plays the saved procedure. WM_NULL reads the number of WM_DESTROY messages counted so far; other
// messages give 77, a value to recognise it by.
LRESULT CALLBACK counting_proc(HWND, UINT msg, WPARAM, LPARAM) {
  static int destroys = 0;
  if (msg == WM_DESTROY) ++destroys;
  return msg == WM_NULL ? destroys : 77;
}

TEST_F(WindowTest, DestroyPostsQuitAndStillReachesTheSavedProcedure) {
  Recorder w;
  ASSERT_TRUE(w.create("destroy"));
  // A quit left over from earlier would make the later check pass by itself.
  quit_waiting();
  w.old_proc = counting_proc;
  const LRESULT before = counting_proc(nullptr, WM_NULL, 0, 0);
  WinMsg m{WM_DESTROY, 0, 0, 0};
  // 77 comes from counting_proc, so dispatch returned 0 and the message travelled on.
  EXPECT_EQ(w.window_proc(m), 77);
  EXPECT_EQ(counting_proc(nullptr, WM_NULL, 0, 0), before + 1);
  int code = -1;
  EXPECT_TRUE(quit_waiting(&code));
  EXPECT_EQ(code, 0);
  // The WM_DESTROY was made by hand, so the window still exists and needs a real procedure for its
  // remaining messages.
  w.old_proc = DefWindowProc;
}

TEST_F(WindowTest, HandledMessageReturnsTheRecordResult) {
  class Setter : public ft_test::TestWindow {
   public:
    int on_other(WinMsg& m) override {
      m.result = 42;
      return 1;
    }
  } w;
  ASSERT_TRUE(w.create());
  // The 1 from on_other marks the message as handled; the sender gets m.result, the 42.
  EXPECT_EQ(SendMessage(w.hwnd, WM_USER + 5, 0, 0), 42);
}

TEST_F(WindowTest, CreateStoresTheObjectAndSizesTheWindowInclusively) {
  ft_test::TestWindow w(199, 99);
  ASSERT_TRUE(w.create("incl"));
  EXPECT_EQ(ft_Window::from_hwnd(w.hwnd), &w);
  EXPECT_EQ(ft_Window::from_hwnd(nullptr), nullptr);
  RECT r{};
  GetWindowRect(w.hwnd, &r);
  // An edge difference of 199 counts both end pixels, hence 200.
  EXPECT_EQ(r.right - r.left, 200);
  EXPECT_EQ(r.bottom - r.top, 100);
  EXPECT_EQ(GetWindowLongPtr(w.hwnd, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&ft_Window::static_proc));
  // A second window of the same class reuses the class entered once.
  WNDCLASS wc{};
  EXPECT_TRUE(GetClassInfo(app.hinstance, "Tamble_MAIN_WIN", &wc) || GetClassInfo(nullptr, "Tamble_MAIN_WIN", &wc));
  ft_test::TestWindow second(9, 9);
  EXPECT_TRUE(second.create());
}

TEST_F(WindowTest, ConstructorResetsTheSharedDescription) {
  ft_MainWindow main_win("OtherClass");
  EXPECT_STREQ(window_class.lpszClassName, "OtherClass");
  EXPECT_EQ(window_class.cbWndExtra, static_cast<int>(sizeof(void*)));
  EXPECT_EQ(create_style, WS_OVERLAPPEDWINDOW);
  EXPECT_STREQ(window_class.lpszMenuName, "APP_MENU");
  ft_Window plain(nullptr);
  EXPECT_STREQ(window_class.lpszClassName, "Tamble_MAIN_WIN");
  // The second construction wipes what main_win had set, though main_win is still alive.
  EXPECT_EQ(create_style, 0u);
  EXPECT_EQ(create_rect.left, CW_USEDEFAULT);
  EXPECT_EQ(create_rect.right, 0);  // CW_USEDEFAULT twice wraps around to 0
  EXPECT_EQ(window_class.lpszMenuName, nullptr);
}

TEST_F(WindowTest, WindowsWithoutAnObjectGetNoObject) {
  class Setter : public ft_test::TestWindow {
   public:
    int on_other(WinMsg&) override { return 1; }
  } w;
  ASSERT_TRUE(w.create());
  SetWindowLongPtr(w.hwnd, 0, 0);
  EXPECT_EQ(ft_Window::from_hwnd(w.hwnd), nullptr);
  // With the slot empty, static_proc has no object to call and answers 0.
  EXPECT_EQ(ft_Window::static_proc(w.hwnd, WM_USER, 0, 0), 0);
  // The rest of the test needs the object again: the WM_KILLFOCUS check below expects to find it.
  SetWindowLongPtr(w.hwnd, 0, reinterpret_cast<LONG_PTR>(&w));
  // A window that is no framework window is never read as one, whatever its bytes hold.
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.cbWndExtra = static_cast<int>(sizeof(void*));
  wc.lpszClassName = "NotFramework";
  RegisterClass(&wc);
  HWND other = CreateWindowEx(0, "NotFramework", "x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  // Read as an object address this value would be a wild pointer; from_hwnd compares the window
  // procedure first and so does not look at it.
  SetWindowLongPtr(other, 0, 0x1234);
  EXPECT_EQ(ft_Window::from_hwnd(other), nullptr);
  Recorder r;
  WinMsg focus{WM_SETFOCUS, reinterpret_cast<WPARAM>(other), 0, 0};
  r.dispatch(focus);
  ASSERT_EQ(r.calls.size(), 1u);
  EXPECT_EQ(r.calls[0], "focus null");
  WinMsg kill{WM_KILLFOCUS, reinterpret_cast<WPARAM>(w.hwnd), 0, 0};
  r.dispatch(kill);
  EXPECT_EQ(r.calls.back(), "kill obj");
  // No ft_Window owns this window, so the test destroys it by hand.
  DestroyWindow(other);
}

TEST_F(WindowTest, MainWindowClosesOnlyWhenAllowedAndOnCommand256) {
  class Closer : public ft_test::TestWindow {
   public:
    int allow = 0;
    int can_close() override { return allow; }
  } w;
  ASSERT_TRUE(w.create());
  // Copied so that the handle can still be asked about once the window is gone.
  HWND h = w.hwnd;
  SendMessage(h, WM_CLOSE, 0, 0);  // handled: refused by can_close
  EXPECT_TRUE(IsWindow(h));
  // 255 borders on the closing command 256 and must leave the window alone.
  SendMessage(h, WM_COMMAND, 255, 0);
  EXPECT_TRUE(IsWindow(h));
  WinMsg m{WM_COMMAND, 256, 0, 0};
  w.allow = 0;
  // The command counts as handled although can_close refused the WM_CLOSE it sent.
  EXPECT_EQ(w.dispatch(m), 1);
  EXPECT_TRUE(IsWindow(h));
  w.allow = 1;
  SendMessage(h, WM_COMMAND, 256, 0);
  EXPECT_FALSE(IsWindow(h));
}

}  // namespace
