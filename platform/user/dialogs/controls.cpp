// Registration of the control classes, and InitCommonControls.
#include "user/dialogs/common.h"
#include "user/dialogs/dialogs.h"

namespace plat::dlg {

void register_controls() {
  register_button_class();
  register_static_class();
  register_edit_class();
  register_list_classes();
  register_scrollbar_class();
  register_common_classes();
}

}  // namespace plat::dlg

void InitCommonControls() { plat::dlg::register_classes(); }

// A null pointer or an unexpected structure size fails before anything is registered. The classes
// the caller names are not looked at: the whole set is registered either way.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* icc) {
  if (!icc || icc->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
  plat::dlg::register_classes();
  return TRUE;
}
