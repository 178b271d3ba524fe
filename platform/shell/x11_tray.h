// Notification-area icons on an X11 desktop: each icon is a small window docked into
// the system tray (the freedesktop system-tray protocol over XEmbed), or, where the
// desktop has no tray, shown in a stand-in tray of small windows kept on top at the
// screen's bottom right corner; its clicks come back as the icon's callback messages.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "win_user.h"

namespace plat::shell::x11 {

inline constexpr int kIconSide = 24;

// An icon's picture: kIconSide × kIconSide pixels, 0x00RRGGBB, row by row from the top.
using Pixels = std::vector<std::uint32_t>;

// The picture of `icon` over the menu colour (empty for no icon).
Pixels icon_pixels(HICON icon);

// Shows, changes or removes the icon (hwnd, id) in the display's tray. Nothing happens
// when no X display is in use; without a tray the icon goes into the stand-in tray (one
// event says there is no tray).
void show(HWND hwnd, UINT id, UINT callback, HICON icon, const std::string& tip);
void remove(HWND hwnd, UINT id);

// One connection to a display and one thread serving its icons: the process has one on
// $DISPLAY for show() and remove(); tests make their own. An icon's window asks the
// tray for a square of the tray's icon size (_NET_SYSTEM_TRAY_ICON_SIZE, else
// kIconSide) and shows the picture scaled to the largest square the window holds,
// centred over `backdrop`, whenever it is exposed, sized or its picture changes.
class Tray {
 public:
  explicit Tray(const std::string& display = {});  // empty: $DISPLAY
  ~Tray();
  Tray(const Tray&) = delete;
  Tray& operator=(const Tray&) = delete;
  bool ok() const;  // the display opened
  void show(HWND hwnd, UINT id, UINT callback, const Pixels& pixels, std::uint32_t backdrop,
            const std::string& tip);
  void remove(HWND hwnd, UINT id);
  // The window showing an icon; 0 until it is made.
  unsigned long window(HWND hwnd, UINT id);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The callback messages of a button press or release on an icon, as the shell sends them
// (button 1 left, 3 right; a second left press within the double-click time is a double
// click). Empty for other buttons.
struct ClickState {
  unsigned long last_press_time = 0;
  int last_button = 0;
  bool has_last = false;
};
std::vector<UINT> click_messages(ClickState& state, int button, bool press, unsigned long time_ms,
                                 unsigned double_click_ms);

}  // namespace plat::shell::x11
