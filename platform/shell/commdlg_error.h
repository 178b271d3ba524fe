// The error code CommDlgExtendedError answers, set by each common dialog.
#pragma once
#include "win_commdlg.h"

namespace plat::shell {
void set_commdlg_error(DWORD code);

// The start of a dialog call: the error cleared, then false (with its error) for a
// missing structure or one whose lStructSize is not its size.
template <class T>
bool commdlg_struct_ok(const T* s) {
  set_commdlg_error(0);
  if (!s) set_commdlg_error(CDERR_INITIALIZATION);
  else if (s->lStructSize != sizeof(T)) set_commdlg_error(CDERR_STRUCTSIZE);
  else return true;
  return false;
}
}
