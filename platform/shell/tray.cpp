// The notification-area icon: a recorded list of icons whose callback messages a script
// can send, shown in the desktop's system tray on an X11 display.
#include "shell/tray.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "kernel/eventlog.h"
#include "kernel/state.h"
#include "shell/x11_tray.h"
#include "win_shell.h"
#include "win_user.h"

namespace {

// Keeps a list of icons, told apart by window and id together, which Shell_NotifyIcon edits and
// the script's functions read. A successful call changes the list under the lock, then releases
// it, records an event line and passes the change to the X11 tray. tray_click copies the newest
// icon under the same lock and posts to its window afterwards. SHChangeNotify uses none of this
// and just records a line.
struct Icon {
  HWND hwnd = nullptr;
  UINT id = 0;
  UINT callback = 0;  // 0: no callback message
  HICON icon = nullptr;
  std::string tip;
};

struct Tray {
  std::mutex m;
  std::vector<Icon> icons;  // oldest first
};

// Made on first use and kept for the life of the process, since the reset hook holds its pointer;
// a reset empties the list but keeps the object.
Tray& tray() {
  static Tray* t = [] {
    auto* x = new Tray;
    plat::on_reset([x] {
      std::lock_guard g(x->m);
      x->icons.clear();
    });
    return x;
  }();
  return *t;
}

// The length is bounded by the array, so a tip that fills szTip with no ending zero is not read
// past its end.
std::string tip_of(const NOTIFYICONDATA& d) { return std::string(d.szTip, strnlen(d.szTip, sizeof d.szTip)); }

}  // namespace

BOOL Shell_NotifyIcon(DWORD message, PNOTIFYICONDATA data) {
  if (!data || (message != NIM_ADD && message != NIM_MODIFY && message != NIM_DELETE)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Tray& t = tray();
  std::string line;
  Icon shown;  // the icon as it now is, for the display's tray
  {
    std::lock_guard g(t.m);
    auto it = t.icons.begin();
    while (it != t.icons.end() && !(it->hwnd == data->hWnd && it->id == data->uID)) ++it;
    const std::string id = std::to_string(data->uID);
    if (message == NIM_ADD) {
      // A second add with the same window and id fails, as does one for a window that does not
      // exist; neither records a line.
      if (it != t.icons.end() || !IsWindow(data->hWnd)) return FALSE;
      Icon icon;
      icon.hwnd = data->hWnd;
      icon.id = data->uID;
      if (data->uFlags & NIF_MESSAGE) icon.callback = data->uCallbackMessage;
      if (data->uFlags & NIF_ICON) icon.icon = data->hIcon;
      if (data->uFlags & NIF_TIP) icon.tip = tip_of(*data);
      line = "tray add " + id + " " + icon.tip;
      shown = icon;
      t.icons.push_back(std::move(icon));
    } else if (it == t.icons.end()) {
      return FALSE;
    } else if (message == NIM_MODIFY) {
      // Only the flagged fields are replaced; the others keep what earlier calls set.
      if (data->uFlags & NIF_MESSAGE) it->callback = data->uCallbackMessage;
      if (data->uFlags & NIF_ICON) it->icon = data->hIcon;
      if (data->uFlags & NIF_TIP) it->tip = tip_of(*data);
      line = "tray modify " + id + " " + it->tip;
      shown = *it;
    } else {
      t.icons.erase(it);
      line = "tray delete " + id;
    }
  }
  plat::event(line);
  // A delete leaves shown empty, so the key comes from the caller's data.
  if (message == NIM_DELETE)
    plat::shell::x11::remove(data->hWnd, data->uID);
  else
    plat::shell::x11::show(shown.hwnd, shown.id, shown.callback, shown.icon, shown.tip);
  return TRUE;
}

namespace plat::shell {

bool tray_click(const std::string& button) {
  Icon icon;
  {
    Tray& t = tray();
    std::lock_guard g(t.m);
    if (t.icons.empty()) return false;
    icon = t.icons.back();
  }
  // An icon added without NIF_MESSAGE has callback 0 and cannot be clicked; its window may also
  // have gone since it was added.
  if (!icon.callback || !IsWindow(icon.hwnd)) return false;
  std::vector<UINT> seq;
  if (button == "left") seq = {WM_LBUTTONDOWN, WM_LBUTTONUP};
  else if (button == "right") seq = {WM_RBUTTONDOWN, WM_RBUTTONUP};
  else if (button == "double") seq = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP};
  else return false;
  for (UINT m : seq) PostMessage(icon.hwnd, icon.callback, icon.id, static_cast<LPARAM>(m));
  return true;
}

int tray_icon_count() {
  Tray& t = tray();
  std::lock_guard g(t.m);
  return static_cast<int>(t.icons.size());
}

}  // namespace plat::shell

void SHChangeNotify(LONG event, UINT flags, LPCVOID item1, LPCVOID) {
  std::string what = event == SHCNE_ASSOCCHANGED ? "assoc" : event == SHCNE_UPDATEDIR ? "updatedir" : std::to_string(event);
  // The item is read as text only when SHCNF_PATH says so, because with other flags the pointer
  // may lead to something else.
  std::string path = (flags & SHCNF_PATH) && item1 ? static_cast<const char*>(item1) : "";
  plat::event("shell notify " + what + (path.empty() ? "" : " " + path));
}
