// The window framework: every message to a framework window becomes a call of one
// virtual operation of its object.
#pragma once
#include <cstdint>

#include "ftrect.h"
#include "winapi.h"

class ft_Dc;

// The record handed to window_proc, on_key and on_other. Parameters keep their full
// width: some messages carry addresses.
struct WinMsg {
  std::uint32_t msg = 0;
  WPARAM wparam = 0;
  LPARAM lparam = 0;
  LRESULT result = 0;
};

// The class description shared by all framework windows.
extern WNDCLASS window_class;
// Pending creation parameters, reset by every ft_Window constructor.
extern const char* create_title;
extern DWORD create_style;
extern DWORD create_ex_style;
extern ft_Rect create_rect;
class ft_Window;
extern ft_Window* create_parent;
extern HMENU create_menu;
extern void* create_param;

class ft_Window {
 public:
  explicit ft_Window(const char* class_name = nullptr);
  virtual ~ft_Window();
  ft_Window(const ft_Window&) = delete;
  ft_Window& operator=(const ft_Window&) = delete;

  virtual void close();
  virtual LRESULT window_proc(WinMsg& m);
  virtual int on_activate(int state, int minimised);
  virtual int on_close();
  virtual int on_enable(int flag);
  virtual int on_set_focus(ft_Window* losing);
  virtual int on_key(WinMsg& m);
  virtual int on_kill_focus(ft_Window* getting);
  virtual int on_init_menu(HMENU* menu);
  virtual int on_menu_select(unsigned item, int flags);
  virtual int on_mouse(unsigned msg, int x, int y, WPARAM keys);
  virtual int on_move(unsigned x, unsigned y);
  virtual int on_paint();
  virtual int can_close();
  virtual int spare_query();
  virtual int on_size(const ft_Rect& client, WPARAM type);
  virtual int on_timer(WPARAM id);
  virtual int on_other(WinMsg& m);
  virtual int on_command(unsigned id, unsigned code);

  bool create(const char* title = nullptr);
  static ft_Window* from_hwnd(HWND h);
  static LRESULT CALLBACK static_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
  int dispatch(WinMsg& m);
  static void show_cursor(bool on);

  HWND hwnd = nullptr;
  WNDPROC old_proc = nullptr;
};

class ft_MainWindow : public ft_Window {
 public:
  explicit ft_MainWindow(const char* class_name = nullptr);

  // Called by the loop while no message waits; 0 stops the idle calls.
  virtual int on_idle();
  virtual void paint(ft_Dc& dc);

  int on_close() override;
  int on_paint() override;
  int on_command(unsigned id, unsigned code) override;
};
