// The recorded notification-area icons, for the script's "tray click".
#pragma once
#include <string>

namespace plat::shell {

// Sends the newest icon's callback messages as the shell does for a click: "left"
// (button down, up), "right" (down, up) or "double" (down, up, double click, up).
// False when no icon with a callback message is shown or the button is unknown.
bool tray_click(const std::string& button);

// The number of icons shown.
int tray_icon_count();

}  // namespace plat::shell
