// Internal seams of the resource table: icon and cursor objects, and the program
// cursors the window manager's LoadCursor falls through to.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "win_resource.h"

namespace plat::res {

struct IconObject {
  Image image;
  bool is_cursor = false;
};

// The icon or cursor behind a handle, or null.
const IconObject* icon_object(HICON h);
// DestroyIcon / DestroyCursor: frees a handle made by make_icon (shared handles of
// LoadIcon, LoadCursor and the system icons stay); false for an unknown handle.
bool destroy_icon(HICON h);
// Makes a new icon handle (DestroyIcon frees it).
HICON make_icon(Image image, bool is_cursor);

// LoadCursor(hinst, name) for a non-null instance: the program's cursor, or null.
HCURSOR load_program_cursor(HINSTANCE inst, LPCSTR name);

// The system icons for message boxes and LoadIcon(NULL, IDI_*): 32 x 32.
HICON system_icon(int id);

// Every registered dialog template, named "NAME" or "#123" (a library's as "MODULE:NAME").
struct NamedDialog {
  std::string name;
  DialogTemplate tmpl;
};
std::vector<NamedDialog> all_dialogs();

// A string of the program's string table ("" with found=false when missing).
std::string load_string(HINSTANCE inst, UINT id, bool* found = nullptr);

}  // namespace plat::res
