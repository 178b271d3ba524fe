// The caption check: every registered dialog template is made (hidden, with no dialog
// procedure of its own) and each caption of a static, button, check box, radio button
// or group box is measured in the control's font against the room its control gives
// it; the one-line caption of a check box or radio button must also stand clear of the
// next control on its line and of the frame of its group; an icon control must show
// an icon. Programs run it when SAVERS_CHECK_DIALOGS names a file (see entry.cpp);
// tests read that file.
#include "user/dialogs/caption_check.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "kernel/strings.h"
#include "user/dialogs/common.h"
#include "user/dialogs/dialog_internal.h"
#include "user/dialogs/resources.h"
#include "win_module.h"

namespace plat::dlg {

namespace {

INT_PTR CALLBACK quiet_proc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

bool is_class(HWND h, const char* name) {
  char cls[64] = {};
  GetClassName(h, cls, sizeof cls);
  return plat::str::iequal(cls, name);
}

// The room a caption has in its control (width; height for wrapped text) and how it
// is laid out there; false for a control without a caption to check.
struct Room {
  int width = 0, height = 0;
  bool wraps = false;
  bool prefix = true;
};

bool room_of(HWND c, Room& room) {
  RECT rc;
  GetClientRect(c, &rc);
  const DWORD style = static_cast<DWORD>(GetWindowLongPtr(c, GWL_STYLE));
  room.width = width(rc);
  room.height = height(rc);
  if (is_class(c, "BUTTON")) {
    if (style & (BS_ICON | BS_BITMAP)) return false;
    room.wraps = (style & BS_MULTILINE) != 0;
    const DWORD type = style & BS_TYPEMASK;
    if ((style & BS_PUSHLIKE) && type != BS_GROUPBOX && type != BS_OWNERDRAW) {
      room.width -= 8;  // drawn as a push button
      room.height -= 8;
      return true;
    }
    switch (type) {
      case BS_PUSHBUTTON:
      case BS_DEFPUSHBUTTON:
        room.width -= 8;  // the text lies 4 pixels inside the bevel all round
        room.height -= 8;
        return true;
      case BS_CHECKBOX:
      case BS_AUTOCHECKBOX:
      case BS_3STATE:
      case BS_AUTO3STATE:
        room.width -= 13 + 4;  // the box and the gap beside it
        return true;
      case BS_RADIOBUTTON:
      case BS_AUTORADIOBUTTON:
        room.width -= 12 + 4;
        return true;
      case BS_GROUPBOX:
        room.width -= 2 * 8;  // the caption sits 8 pixels in, the frame runs on past it
        room.wraps = false;
        return true;
      default:
        return false;
    }
  }
  if (is_class(c, "STATIC")) {
    room.prefix = !(style & SS_NOPREFIX);
    switch (style & SS_TYPEMASK) {
      case SS_LEFT:
      case SS_CENTER:
      case SS_RIGHT:
        room.wraps = !(style & SS_CENTERIMAGE);
        return true;
      case SS_LEFTNOWORDWRAP:
      case SS_SIMPLE:
        return true;
      default:
        return false;
    }
  }
  return false;
}

// The extent the caption takes in the room: one line, or the wrapped lines.
SIZE caption_extent(HWND c, const std::string& text, const Room& room) {
  HDC dc = GetDC(nullptr);
  HFONT font = reinterpret_cast<HFONT>(SendMessage(c, WM_GETFONT, 0, 0));
  HGDIOBJ old = SelectObject(dc, font_or_default(font));
  RECT r{0, 0, std::max(room.width, 1), 0};
  UINT fmt = DT_CALCRECT | DT_EXPANDTABS | (room.prefix ? 0 : DT_NOPREFIX);
  fmt |= room.wraps ? DT_WORDBREAK : DT_SINGLELINE;
  DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r, fmt);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return SIZE{width(r), height(r)};
}

// Pixels a check box's or radio button's caption keeps clear of the next control on
// its line and of its group's frame: a space of the dialog font.
constexpr int kCaptionClearance = 3;

RECT rect_in(HWND dlg, HWND c) {
  RECT r;
  GetWindowRect(c, &r);
  MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// A left-aligned one-line caption of a check box or radio button beside its box:
// where its text starts in the control, or 0 for any other control.
int caption_start(HWND c) {
  if (!is_class(c, "BUTTON")) return 0;
  const DWORD style = static_cast<DWORD>(GetWindowLongPtr(c, GWL_STYLE));
  if (style & (BS_PUSHLIKE | BS_MULTILINE | BS_LEFTTEXT | BS_ICON | BS_BITMAP)) return 0;
  if ((style & BS_CENTER) != 0) return 0;  // BS_CENTER or BS_RIGHT
  switch (style & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
      return 13 + 4;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
      return 12 + 4;
    default:
      return 0;
  }
}

// The controls that a check box's or radio button's caption runs into: a visible
// control on its line that starts within the clearance after the caption's end, or
// the right frame of the group box around it.
void check_clearance(const res::NamedDialog& d, HWND dlg, HWND c, int text_width, std::vector<std::string>& faults) {
  const RECT own = rect_in(dlg, c);
  const int end = own.left + caption_start(c) + text_width;
  const std::string text = window_text(c);
  auto fault = [&](const std::string& what) {
    faults.push_back("dialog " + d.name + ": control " + std::to_string(GetDlgCtrlID(c)) + " \"" + text +
                     "\" runs into " + what);
  };
  for (HWND o = GetWindow(dlg, GW_CHILD); o; o = GetWindow(o, GW_HWNDNEXT)) {
    if (o == c || !(GetWindowLongPtr(o, GWL_STYLE) & WS_VISIBLE)) continue;
    const RECT r = rect_in(dlg, o);
    if (r.bottom <= own.top || r.top >= own.bottom) continue;  // not on its line
    const bool group = is_class(o, "BUTTON") && (GetWindowLongPtr(o, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
    if (group) {
      // The etched frame's two pixels lie inside the group box's right edge.
      const bool inside = r.left <= own.left && own.right <= r.right && r.top <= own.top && own.bottom <= r.bottom;
      if (inside && end + kCaptionClearance > r.right - 2) fault("the frame of its group");
    } else if (r.left > own.left && r.left < end + kCaptionClearance) {
      fault("control " + std::to_string(GetDlgCtrlID(o)));
    }
  }
}

void check_dialog(const res::NamedDialog& d, std::vector<std::string>& faults) {
  res::DialogTemplate t = d.tmpl;
  // Made as a hidden pop-up of the dialog class; controls of classes this program
  // has not registered are left out.
  t.window_class.clear();
  t.style = (t.style & ~(WS_VISIBLE | WS_CHILD | DS_CONTROL)) | WS_POPUP | DS_NOFAILCREATE;
  t.menu = res::Name();
  HWND dlg = create_dialog(GetModuleHandle(nullptr), t, nullptr, quiet_proc, 0, false);
  if (!dlg) {
    faults.push_back("dialog " + d.name + ": cannot be made");
    return;
  }
  for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    // An icon control shows the icon its template names.
    const DWORD style = static_cast<DWORD>(GetWindowLongPtr(c, GWL_STYLE));
    if (is_class(c, "STATIC") && (style & SS_TYPEMASK) == SS_ICON && !SendMessage(c, STM_GETICON, 0, 0))
      faults.push_back("dialog " + d.name + ": icon control " + std::to_string(GetDlgCtrlID(c)) + " shows no icon");
    const std::string text = window_text(c);
    Room room;
    if (text.empty() || !room_of(c, room)) continue;
    const SIZE need = caption_extent(c, text, room);
    const bool fits = need.cx <= room.width && (!room.wraps || need.cy <= room.height);
    if (fits) {
      if (caption_start(c) && (style & WS_VISIBLE)) check_clearance(d, dlg, c, need.cx, faults);
      continue;
    }
    char line[512];
    std::snprintf(line, sizeof line, "dialog %s: control %d \"%s\" needs %ld x %ld pixels, has %d x %d",
                  d.name.c_str(), GetDlgCtrlID(c), text.c_str(), static_cast<long>(need.cx),
                  static_cast<long>(need.cy), room.width, room.height);
    faults.emplace_back(line);
  }
  DestroyWindow(dlg);
}

}  // namespace

std::vector<std::string> caption_faults() {
  std::vector<std::string> faults;
  for (const res::NamedDialog& d : res::all_dialogs()) check_dialog(d, faults);
  return faults;
}

int write_caption_faults(const char* path) {
  const std::vector<std::string> faults = caption_faults();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (const auto& f : faults) out << f << "\n";
  out.flush();
  if (!out) return 2;
  return faults.empty() ? 0 : 1;
}

}  // namespace plat::dlg
