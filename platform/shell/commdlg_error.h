// The error code CommDlgExtendedError answers, set by each common dialog.
#pragma once
#include "win_types.h"

namespace plat::shell {
void set_commdlg_error(DWORD code);
}
