// Dialogs built at run time (message boxes, property sheets) share the template path.
#pragma once
#include "win_dialog.h"
#include "win_resource.h"

namespace plat::dlg {

// Creates a dialog from a template (WS_VISIBLE in the template shows it after
// WM_INITDIALOG); null when a control cannot be created.
HWND create_dialog(HINSTANCE inst, const res::DialogTemplate& t, HWND owner, DLGPROC proc,
                   LPARAM param, bool modal);
// DialogBoxParam for a template: the owner is disabled while the dialog runs.
INT_PTR dialog_box(HINSTANCE inst, const res::DialogTemplate& t, HWND owner, DLGPROC proc,
                   LPARAM param);

}  // namespace plat::dlg
