/*
 * Connects window handles to ft_Window objects and turns their messages into virtual calls. A
 * constructor fills the shared window_class and create_ variables, the caller may adjust them, and
 * create consumes them, so create has to run before another ft_Window is constructed. From then on
 * a message goes through static_proc, from_hwnd, window_proc and dispatch to a handler; a nonzero
 * result ends it with m.result, zero passes it on to the saved procedure. ft_MainWindow adds a
 * menu, an icon, closing by consent and painting through an ft_Dc.
 */
#include "ftwindow.h"

#include <string>

#include "ftapp.h"
#include "ftdc.h"

WNDCLASS window_class{};
const char* create_title = nullptr;
DWORD create_style = 0;
DWORD create_ex_style = 0;
ft_Rect create_rect;
ft_Window* create_parent = nullptr;
HMENU create_menu = nullptr;
void* create_param = nullptr;

namespace {

// Owns the characters window_class.lpszClassName points at; the next constructor overwrites them.
std::string& class_name_text() {
  static std::string name;
  return name;
}

std::string& menu_name_text() {
  static std::string name;
  return name;
}

}  // namespace

ft_Window::ft_Window(const char* class_name) {
  class_name_text() = class_name ? class_name : "Tamble_MAIN_WIN";
  window_class = WNDCLASS{};
  window_class.style = CS_HREDRAW | CS_VREDRAW;
  window_class.lpfnWndProc = DefWindowProc;
  window_class.cbClsExtra = 0;
  // The object's address lives in the window's extra bytes: room for a pointer.
  window_class.cbWndExtra = static_cast<int>(sizeof(ft_Window*));
  window_class.hInstance = app.hinstance;
  window_class.hIcon = nullptr;
  window_class.hCursor = LoadCursor(nullptr, IDC_ARROW);
  window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  window_class.lpszMenuName = nullptr;
  window_class.lpszClassName = class_name_text().c_str();

  create_title = nullptr;
  create_style = 0;
  create_ex_style = 0;
  const auto def = static_cast<std::uint32_t>(CW_USEDEFAULT);
  create_rect.left = CW_USEDEFAULT;
  create_rect.top = CW_USEDEFAULT;
  // Unsigned addition of 0x80000000 to itself wraps to 0, where signed addition would overflow.
  create_rect.right = static_cast<int>(def + def);
  create_rect.bottom = static_cast<int>(def + def);
  create_parent = nullptr;
  create_menu = nullptr;
  create_param = nullptr;
}

ft_Window::~ft_Window() {
  // A window that outlives its object must no longer reach it.
  if (hwnd && IsWindow(hwnd) && from_hwnd(hwnd) == this) SetWindowLongPtr(hwnd, 0, 0);
}

// DestroyWindow sends WM_DESTROY before it returns, so dispatch, and with it app.quit, runs inside
// this call.
void ft_Window::close() { DestroyWindow(hwnd); }

LRESULT ft_Window::window_proc(WinMsg& m) {
  if (dispatch(m) != 0) return m.result;
  HWND h = hwnd;
  if (old_proc) return CallWindowProc(old_proc, h, m.msg, m.wparam, m.lparam);
  return DefWindowProc(h, m.msg, m.wparam, m.lparam);
}

// A result of 0 means not handled, so with these defaults the message still gets its default
// processing: WM_CLOSE then destroys the window without asking can_close, and WM_PAINT validates
// the update region.
int ft_Window::on_activate(int, int) { return 0; }
int ft_Window::on_close() { return 0; }
int ft_Window::on_enable(int) { return 0; }
int ft_Window::on_set_focus(ft_Window*) { return 0; }
int ft_Window::on_key(WinMsg&) { return 0; }
int ft_Window::on_kill_focus(ft_Window*) { return 0; }
int ft_Window::on_init_menu(HMENU*) { return 0; }
int ft_Window::on_menu_select(unsigned, int) { return 0; }
int ft_Window::on_mouse(unsigned, int, int, WPARAM) { return 0; }
int ft_Window::on_move(unsigned, unsigned) { return 0; }
int ft_Window::on_paint() { return 0; }
int ft_Window::can_close() { return 1; }
int ft_Window::spare_query() { return 1; }
int ft_Window::on_size(const ft_Rect&, WPARAM) { return 0; }
int ft_Window::on_timer(WPARAM) { return 0; }
int ft_Window::on_other(WinMsg&) { return 0; }
int ft_Window::on_command(unsigned, unsigned) { return 0; }

bool ft_Window::create(const char* title) {
  if (title) create_title = title;
  WNDCLASS known{};
  // A class name is registered once; when it is already known, its first description stays in
  // force and later changes to window_class do not reach it.
  if (!GetClassInfo(app.hinstance, window_class.lpszClassName, &known) &&
      !GetClassInfo(nullptr, window_class.lpszClassName, &known)) {
    RegisterClass(&window_class);
  }
  // Both edges belong to the window: left 0 and right 199 give a width of 200. Unsigned arithmetic
  // wraps where signed would overflow.
  const auto w = static_cast<std::uint32_t>(create_rect.right) -
                 static_cast<std::uint32_t>(create_rect.left) + 1u;
  const auto h = static_cast<std::uint32_t>(create_rect.bottom) -
                 static_cast<std::uint32_t>(create_rect.top) + 1u;
  hwnd = CreateWindowEx(create_ex_style, window_class.lpszClassName, create_title, create_style,
                        create_rect.left, create_rect.top, static_cast<int>(w),
                        static_cast<int>(h), create_parent ? create_parent->hwnd : nullptr,
                        create_menu, app.hinstance, create_param);
  if (!hwnd) return false;
  // Must be read before static_proc is installed; otherwise old_proc would be static_proc itself
  // and an unhandled message would recurse without end. Messages sent during CreateWindowEx went
  // to the class's own procedure, so the object does not see WM_CREATE.
  old_proc = reinterpret_cast<WNDPROC>(GetWindowLongPtr(hwnd, GWLP_WNDPROC));
  SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ft_Window::static_proc));
  SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(this));
  return true;
}

ft_Window* ft_Window::from_hwnd(HWND h) {
  if (!h || !IsWindow(h)) return nullptr;
  // Only framework windows keep an object in their extra bytes; others (a dialog's
  // control getting the focus, say) use those bytes for something else.
  if (GetWindowLongPtr(h, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(&ft_Window::static_proc))
    return nullptr;
  return reinterpret_cast<ft_Window*>(GetWindowLongPtr(h, 0));
}

LRESULT CALLBACK ft_Window::static_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  WinMsg m{msg, wp, lp, 0};
  ft_Window* w = from_hwnd(h);
  if (!w) return 0;
  return w->window_proc(m);
}

int ft_Window::dispatch(WinMsg& m) {
  const auto wp = static_cast<DWORD_PTR>(m.wparam);
  const auto lp = static_cast<DWORD_PTR>(m.lparam);
  switch (m.msg) {
    case WM_DESTROY:
      app.quit(0);
      return 0;
    case WM_MOVE:
      return on_move(LOWORD(lp), HIWORD(lp));
    case WM_SIZE: {
      RECT rc{};
      GetClientRect(hwnd, &rc);
      // The origin is the client area's, the extent the message's; right and bottom lie one past
      // the last pixel, unlike those of create_rect.
      ft_Rect r{rc.left, rc.top, rc.left + LOWORD(lp), rc.top + HIWORD(lp)};
      return on_size(r, m.wparam);
    }
    case WM_ACTIVATE:
    case WM_ACTIVATEAPP:
      return on_activate(LOWORD(wp), HIWORD(wp));
    case WM_SETFOCUS:
      return on_set_focus(from_hwnd(reinterpret_cast<HWND>(m.wparam)));
    case WM_KILLFOCUS:
      return on_kill_focus(from_hwnd(reinterpret_cast<HWND>(m.wparam)));
    case WM_ENABLE:
      return on_enable(static_cast<int>(m.wparam));
    case WM_PAINT:
      return on_paint();
    case WM_CLOSE:
      return on_close();
    case WM_SYSCOLORCHANGE:
    case WM_NCACTIVATE:
    case 0x8000:
      return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_DEADCHAR:
    case WM_SYSKEYDOWN:
      return on_key(m);
    case WM_COMMAND:
      return on_command(LOWORD(wp), HIWORD(wp));
    case WM_SYSCOMMAND:
      // Only the exact commands are swallowed; the same with low bits set go on.
      if (wp == SC_SCREENSAVE || wp == SC_CLOSE) return 1;
      return on_command(LOWORD(wp), 0);
    case WM_TIMER:
      return on_timer(m.wparam);
    case WM_INITMENU: {
      HMENU copy = reinterpret_cast<HMENU>(m.wparam);
      return on_init_menu(&copy);
    }
    case WM_MENUSELECT:
      return on_menu_select(LOWORD(wp), static_cast<SHORT>(HIWORD(wp)));
    default:
      break;
  }
  // These are WM_MOUSEMOVE to WM_MBUTTONDBLCLK; the wheel, 0x020A, goes to on_other. Coordinates
  // are signed, since a captured mouse can lie left of or above the client area.
  if (m.msg >= 0x0200 && m.msg <= 0x0209)
    return on_mouse(m.msg, GET_X_LPARAM(m.lparam), GET_Y_LPARAM(m.lparam), m.wparam);
  return on_other(m);
}

void ft_Window::show_cursor(bool on) {
  SetCursor(on ? LoadCursor(nullptr, IDC_ARROW) : nullptr);
}

ft_MainWindow::ft_MainWindow(const char* class_name) : ft_Window(class_name) {
  // The base constructor has already reset the shared variables, so these settings survive until
  // the next construction.
  create_style = WS_OVERLAPPEDWINDOW;
  menu_name_text() = "APP_MENU";
  window_class.lpszMenuName = menu_name_text().c_str();
  HICON icon = app.load_icon(nullptr);
  if (!icon) icon = app.load_icon(32512);
  window_class.hIcon = icon;
}

int ft_MainWindow::on_idle() { return 0; }

void ft_MainWindow::paint(ft_Dc&) {}

int ft_MainWindow::on_close() {
  if (can_close()) close();
  // Handled even when can_close refuses, because a 0 would let DefWindowProc destroy the window
  // anyway.
  return 1;
}

int ft_MainWindow::on_paint() {
  ft_Dc dc(*this);
  paint(dc);
  return 1;
}

int ft_MainWindow::on_command(unsigned id, unsigned) {
  if (id == 256) {
    // Going through WM_CLOSE instead of close() brings in on_close and its can_close question.
    SendMessage(hwnd, WM_CLOSE, 0, 0);
    return 1;
  }
  return 0;
}
