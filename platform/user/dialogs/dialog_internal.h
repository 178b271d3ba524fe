// Dialogs built at run time (message boxes, property sheets) share the template path.
#pragma once
#include "win_dialog.h"
#include "win_resource.h"

namespace plat::dlg {

// The font a template's controls draw in: the font it names (DS_SETFONT), or the
// system font when it names none (an empty face). Shared; never deleted.
HFONT template_font(const res::DialogTemplate& t);
// Dialog base units of a font: the average width of the letters "A".."Z" and "a".."z"
// (rounded to whole pixels) and the cell height.
SIZE font_base_units(HFONT font);
// A template's dialog units in pixels: x * cx / 4 and y * cy / 8.
inline SIZE template_units(const res::DialogTemplate& t) { return font_base_units(template_font(t)); }

// Creates a dialog from a template (WS_VISIBLE in the template shows it after
// WM_INITDIALOG); null when a control cannot be created.
HWND create_dialog(HINSTANCE inst, const res::DialogTemplate& t, HWND owner, DLGPROC proc,
                   LPARAM param, bool modal);
// Keys a dialog takes before the dialog manager sees them (a property sheet's Ctrl+Tab);
// true when the message was taken.
using KeyFilter = bool (*)(HWND dlg, const MSG& msg);
// DialogBoxParam for a template: the owner is disabled while the dialog runs.
INT_PTR dialog_box(HINSTANCE inst, const res::DialogTemplate& t, HWND owner, DLGPROC proc,
                   LPARAM param, KeyFilter keys = nullptr);

}  // namespace plat::dlg
