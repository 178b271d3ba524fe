// What the window manager shares with the back end, the script runner and the program
// entry: the chosen back end, input injection and the script's hooks.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "backend/backend.h"
#include "win_user.h"

namespace plat::user {

// The back end in use (chosen on first use: headless when SAVERS_BACKEND=headless or
// no display opens). Never null.
backend::Backend& host();
bool headless();
// Chooses the back end now; `foreign_window` is the preview parent (0: none).
void choose_backend(std::uint64_t foreign_window = 0);

// Where the real pointer is while no back end is open yet (a program asking for the
// cursor before its start-up code runs), in the screen coordinates a full-screen
// window will have; false when no back end is to show on a display, or one is open.
bool pointer_before_backend(int* x, int* y);

// Before any back end is open, gives the screen the display's size when a display will
// show it and SAVERS_SCREEN chose none; asked once, by the first screen measure.
void screen_before_backend();

// True while the program keeps the keyboard and pointer to itself: a screen saver
// runs (SPI_SETSCREENSAVERRUNNING) or one of its windows holds a hot key. The SDL back
// end then grabs both for its full-screen window and keeps it on top.
bool input_held();
// True while a live window holds a hot key (RegisterHotKey).
bool hotkeys_held();

// Feeds one input event as the real keyboard and mouse would.
void inject(const backend::InputEvent& e);

// Virtual-key code of a key name used by scripts ("A", "7", "F3", "Escape", "Enter",
// "Space", "Tab", "Left", "Shift", "Ctrl", "Alt", "Numpad5" ...); 0 when unknown.
int vk_from_name(const std::string& name);
// Scan code and extended flag of a virtual key (US layout).
int scan_code(int vk, bool* extended);
// The key (low byte) and shift state (bit 0x100) that type a character; -1 for none.
int vk_for_char(unsigned char c);

// The scripted-answer hook for dialogs and message boxes: the virtual time of the
// next pending scripted action when it is a "dlg" action (nullopt otherwise).
std::optional<std::uint64_t> next_script_dialog_action();

// The scripted menu choice ("menu <id>"): the next popup menu tracked chooses that
// item when it is there and enabled, else nothing.
void choose_menu_item(UINT id);

}  // namespace plat::user
