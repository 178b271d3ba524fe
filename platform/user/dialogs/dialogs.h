// Internal seams of the dialog manager: class registration, and when a message box
// answers by itself.
#pragma once
#include "win_dialog.h"

namespace plat::dlg {

// Registers "#32770" (CS_SAVEBITS) and every control class as system classes. Cheap
// and idempotent; every entry point of this area calls it, and the window manager may
// call it before it looks a class up, so a program's CreateWindowEx("BUTTON") works
// without a dialog having been opened first.
void register_classes();

// The control classes, each registered by its own file; register_controls does them all.
void register_controls();
void register_button_class();
void register_static_class();
void register_edit_class();
void register_list_classes();
void register_scrollbar_class();
void register_common_classes();
void register_tooltip_class();

// Whether a message box answers by itself now: on the headless back end, unless the
// script's next pending action is a "dlg" one (which then answers it).
bool message_box_answers_itself();

}  // namespace plat::dlg
