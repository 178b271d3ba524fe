// The script runner: parsing, and the actions run from the main thread's queue as
// they fall due on the clock.
#include "user/script.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <mutex>

#include "gdi/gdi_internal.h"
#include "kernel/strings.h"
#include "kernel/clock.h"
#include "kernel/state.h"
#include "shell/tray.h"
#include "user/host.h"
#include "user/wm.h"
#include "win_dialog.h"

namespace plat::script {
namespace {

// Turns script text into time-ordered actions and plays them back as injected input and window
// messages. parse splits each line with tokenize, lets check refuse malformed ones and sorts the
// rest. install puts the result into the one Running object of the process, where next marks the
// first action not yet taken. run_due takes the due actions one by one and hands each to run,
// which relies on the argument counts check has accepted. When the program ends, verdict searches
// the actions still left for an expected exit code.
struct Running {
  std::mutex m;
  Script s;
  // Moves forward by one per action taken; everything before it is done. install and a reset put
  // it back to 0.
  size_t next = 0;
  // Set by install for a script with at least one action, and dropped by run_due once next has
  // passed the last one.
  bool active = false;
};

Running& R() {
  // Created on first use and not freed here, so the pointer held by the reset callback stays
  // valid. A reset empties the object in place.
  static Running* r = [] {
    auto* x = new Running;
    plat::on_reset([x] {
      std::lock_guard g(x->m);
      x->s = Script{};
      x->next = 0;
      x->active = false;
    });
    return x;
  }();
  return *r;
}

// Splits a line into words: blanks separate, "..." groups (\" and \\ inside), a word
// starting with # begins a comment.
bool tokenize(std::string_view line, std::vector<std::string>& out, std::string& err) {
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    // A # counts as a comment only where a word would begin, so a#b stays one word.
    if (i >= line.size() || line[i] == '#') break;
    std::string w;
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        // A backslash is special only before a quote or another backslash. In "C:\dir" it is kept
        // as an ordinary character, so paths need no doubling there.
        if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
          w += line[i++];
        } else if (c == '"') {
          // The closing quote ends the word even without a blank after it: "a"b gives the two
          // words a and b. A quote inside an unquoted word is an ordinary character.
          closed = true;
          break;
        } else {
          w += c;
        }
      }
      if (!closed) {
        err = "unterminated quote";
        return false;
      }
    } else {
      while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) w += line[i++];
    }
    // An empty pair of quotes still adds a word, which lets an action take an empty argument.
    out.push_back(std::move(w));
  }
  return true;
}

// Accepts an optional sign and one to nine digits. The largest value, 999999999, fits a 32-bit
// int, so std::stoi cannot overflow on an accepted string; a lone "-" and "1234567890" are
// refused.
bool is_int(const std::string& s) {
  if (s.empty()) return false;
  size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
  if (i >= s.size() || s.size() - i > 9) return false;
  return std::all_of(s.begin() + static_cast<std::ptrdiff_t>(i), s.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// Splits a combination by the same steps as press_combo, so a change to the splitting belongs in
// both. Each part must be a name that vk_from_name knows, since 0 means no such key.
bool valid_keys(const std::string& combo, bool allow_combo) {
  if (combo.empty()) return false;
  // One character is a key by itself, which keeps "+" from being read as a separator with nothing
  // around it.
  if (!allow_combo || combo.size() == 1) return plat::user::vk_from_name(combo) != 0;
  size_t start = 0;
  for (;;) {
    // For "Ctrl++" the first plus is at 4 and gives "Ctrl". The search from 5 finds the second at
    // once, so the part is empty and stands for the plus key; start becomes 6, the length, and the
    // loop ends.
    size_t p = combo.find('+', start);
    std::string part = combo.substr(start, p == std::string::npos ? std::string::npos : p - start);
    if (p != std::string::npos && part.empty()) part = "+";  // "Ctrl++"
    if (plat::user::vk_from_name(part) == 0) return false;
    if (p == std::string::npos) break;
    start = p + 1;
    if (start >= combo.size()) break;
  }
  return true;
}

// Returns an empty string for a valid action, else the reason that parse reports. A new verb needs
// an entry here as well as a branch in run, otherwise its lines are refused as unknown.
std::string check(const Action& a) {
  const auto& v = a.verb;
  const auto& x = a.args;
  auto n = x.size();
  if (v == "snap") return n == 1 ? "" : "snap needs one file name";
  if (v == "move")
    return n == 2 && is_int(x[0]) && is_int(x[1]) ? "" : "move needs x and y";
  if (v == "click") {
    if (n != 3 || !is_int(x[1]) || !is_int(x[2])) return "click needs a button and x y";
    if (x[0] != "left" && x[0] != "right" && x[0] != "middle" && x[0] != "double")
      return "unknown button '" + x[0] + "'";
    return "";
  }
  // Only "key" may name a combination, because it presses and releases in one go. The other two
  // handle a single key, so a script can hold it down across later actions.
  if (v == "key" || v == "keydown" || v == "keyup") {
    if (n != 1) return v + " needs one key name";
    return valid_keys(x[0], v == "key") ? "" : "unknown key '" + x[0] + "'";
  }
  if (v == "text") return n >= 1 ? "" : "text needs characters";
  if (v == "tray")
    return n == 2 && x[0] == "click" && (x[1] == "left" || x[1] == "right" || x[1] == "double")
               ? ""
               : "tray needs click left, right or double";
  if (v == "menu") return n == 1 && is_int(x[0]) && std::stoi(x[0]) > 0 ? "" : "menu needs an item id";
  if (v == "away") return n == 0 ? "" : "away takes nothing";
  if (v == "expect-exit") return n == 1 && is_int(x[0]) ? "" : "expect-exit needs an exit code";
  if (v == "dlg") {
    if (n < 2) return "dlg needs an action and a control id";
    if (!is_int(x[1])) return "dlg needs a numeric control id";
    if (x[0] == "set") return n == 3 ? "" : "dlg set needs an id and a text";
    if (x[0] == "check")
      return n == 2 || (n == 3 && (x[2] == "0" || x[2] == "1" || x[2] == "2"))
                 ? ""
                 : "dlg check needs an id and 0, 1 or 2";
    if (x[0] == "select") return n == 3 ? "" : "dlg select needs an id and an index or text";
    if (x[0] == "click") return n == 2 ? "" : "dlg click needs an id";
    return "unknown dlg action '" + x[0] + "'";
  }
  return "unknown action '" + v + "'";
}

// ---- Actions ----------------------------------------------------------------------------------

using plat::backend::InputEvent;

// The scan code lookup also fills in the extended flag of the event, so both come from the same
// key.
void key(int vk, bool down) {
  InputEvent e;
  e.kind = down ? InputEvent::KeyDown : InputEvent::KeyUp;
  e.vk = vk;
  e.scancode = plat::user::scan_code(vk, &e.extended);
  plat::user::inject(e);
}

void press_combo(const std::string& combo) {
  std::vector<int> vks;
  if (combo.size() == 1) {
    vks.push_back(plat::user::vk_from_name(combo));
  } else {
    size_t start = 0;
    for (;;) {
      size_t p = combo.find('+', start);
      std::string part = combo.substr(start, p == std::string::npos ? std::string::npos : p - start);
      if (p != std::string::npos && part.empty()) part = "+";
      vks.push_back(plat::user::vk_from_name(part));
      if (p == std::string::npos) break;
      start = p + 1;
      if (start >= combo.size()) break;
    }
  }
  // Keys go down in the written order and up in reverse: "Ctrl+Shift+A" releases A first, then
  // Shift, then Ctrl, so the modifiers are held for the whole stroke of the last key.
  for (int vk : vks) key(vk, true);
  for (auto it = vks.rbegin(); it != vks.rend(); ++it) key(*it, false);
}

// Works byte by byte. A byte that vk_for_char maps to a key is typed as a real key stroke; a
// negative result means there is none, and the byte is sent as a text event instead.
void type_text(const std::string& s) {
  for (unsigned char c : s) {
    int v = plat::user::vk_for_char(c);
    if (v < 0) {
      InputEvent e;
      e.kind = InputEvent::Text;
      e.text = std::string(1, static_cast<char>(c));
      plat::user::inject(e);
      continue;
    }
    // Bit 0x100 of the result asks for Shift and the low byte is the virtual key. A result of
    // 0x141 thus gives Shift down, 0x41 down, 0x41 up, Shift up.
    bool shift = v & 0x100;
    if (shift) key(VK_SHIFT, true);
    key(v & 0xFF, true);
    key(v & 0xFF, false);
    if (shift) key(VK_SHIFT, false);
  }
}

// Moves the pointer first, then presses. The same event object is reused, so the button events
// carry the same x and y. "double" is the left button pressed and released twice.
void click(const std::string& button, int x, int y) {
  InputEvent e;
  e.x = x;
  e.y = y;
  e.kind = InputEvent::MouseMove;
  plat::user::inject(e);
  int b = button == "right" ? 1 : button == "middle" ? 2 : 0;
  int times = button == "double" ? 2 : 1;
  for (int i = 0; i < times; ++i) {
    e.button = b;
    e.kind = InputEvent::ButtonDown;
    plat::user::inject(e);
    e.kind = InputEvent::ButtonUp;
    plat::user::inject(e);
  }
}

// Searches depth first, testing a child before its own children. With visible_only a hidden child
// is skipped together with everything below it.
HWND find_control_in(HWND parent, int id, bool visible_only) {
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (visible_only && !IsWindowVisible(c)) continue;
    if (static_cast<int>(GetWindowLongPtr(c, GWLP_ID)) == id) return c;
    if (HWND d = find_control_in(c, id, visible_only)) return d;
  }
  return nullptr;
}

// A visible control first (the pages of a property sheet share ids), else any.
HWND find_control(HWND parent, int id) {
  if (HWND c = find_control_in(parent, id, true)) return c;
  return find_control_in(parent, id, false);
}

// The dialog the "dlg" actions address: the active window, else the frontmost visible one.
HWND target_dialog() {
  // The active window is taken whatever its kind; nothing here checks that it is a dialog.
  HWND a = GetActiveWindow();
  if (a) return a;
  for (HWND t = GetTopWindow(nullptr); t; t = GetWindow(t, GW_HWNDNEXT))
    if (IsWindowVisible(t)) return t;
  return nullptr;
}

// Compares without regard to case. If GetClassName fails it returns 0, the view is empty and no
// class name matches.
bool class_is(HWND h, const char* name) {
  char buf[64];
  int n = GetClassName(h, buf, sizeof buf);
  return plat::str::iequal(std::string_view(buf, static_cast<size_t>(n)), name);
}

// Message numbers of the standard controls used here.
constexpr UINT kBM_GETCHECK = 0x00F0, kBM_SETCHECK = 0x00F1, kBM_CLICK = 0x00F5;
constexpr UINT kCB_SELECTSTRING = 0x014D, kCB_SETCURSEL = 0x014E;
constexpr UINT kLB_SELECTSTRING = 0x018C, kLB_SETCURSEL = 0x0186;
constexpr WORD kCBN_SELCHANGE = 1, kLBN_SELCHANGE = 1, kBN_CLICKED = 0, kCBN_SELENDOK = 9;

// Carries out one dlg action on the control with the given id. The handlers reached by SendMessage
// run before it returns and may destroy the dialog, which is why IsWindow is asked again between
// some of the steps.
void dlg(const Action& a) {
  const std::string& what = a.args[0];
  int id = std::stoi(a.args[1]);
  HWND d = target_dialog();
  HWND c = d ? find_control(d, id) : nullptr;
  auto complain = [&](const char* m) {
    std::fprintf(stderr, "script line %d: dlg %s %d: %s\n", a.line, what.c_str(), id, m);
  };
  // Handled before the check for a missing control: an id without a control, such as a cancel
  // command, can still be sent to the dialog as WM_COMMAND, then with a null control handle.
  if (what == "click") {
    if (c && class_is(c, "BUTTON")) {
      SendMessage(c, kBM_CLICK, 0, 0);
    } else if (d) {
      SendMessage(d, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), kBN_CLICKED),
                  reinterpret_cast<LPARAM>(c));
    } else {
      complain("no dialog");
    }
    return;
  }
  if (!c) {
    complain("no such control");
    return;
  }
  HWND parent = GetParent(c);
  if (what == "set") {
    SendMessage(c, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(a.args[2].c_str()));
  } else if (what == "check") {
    int want = a.args.size() > 2 ? std::stoi(a.args[2]) : 1;
    // A control already in the wanted state is left alone, since a click would toggle it away
    // again.
    if (static_cast<int>(SendMessage(c, kBM_GETCHECK, 0, 0)) != want) {
      DWORD type = static_cast<DWORD>(GetWindowLongPtr(c, GWL_STYLE)) & 0xF;
      // Types 4 and 9 are the plain and the automatic radio button. Clicking one selects it and
      // cannot clear it, so clearing goes straight to BM_SETCHECK.
      bool radio = type == 4 || type == 9;
      if (!(radio && want == 0)) SendMessage(c, kBM_CLICK, 0, 0);
      // The click comes first so that the parent is notified as for a user. One click may not
      // reach the wanted state, for instance on a three-state box going from 0 to 2; the rest is
      // then set directly.
      if (IsWindow(c) && static_cast<int>(SendMessage(c, kBM_GETCHECK, 0, 0)) != want)
        SendMessage(c, kBM_SETCHECK, static_cast<WPARAM>(want), 0);
    }
  } else if (what == "select" && class_is(c, "SysTabControl32")) {
    // A tab: chosen as a click on it would, with the notifications to the parent.
    NMHDR nm{};
    nm.hwndFrom = c;
    nm.idFrom = static_cast<UINT_PTR>(id);
    nm.code = TCN_SELCHANGING;
    // A nonzero answer to TCN_SELCHANGING is the parent's veto, and the tab stays as it is.
    // TCM_SETCURSEL sends no notifications itself, hence the two sent by hand around it.
    if (parent && SendMessage(parent, WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&nm))) return;
    SendMessage(c, TCM_SETCURSEL, static_cast<WPARAM>(std::stoi(a.args[2])), 0);
    nm.code = TCN_SELCHANGE;
    if (parent) SendMessage(parent, WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&nm));
  } else if (what == "select" && class_is(c, "msctls_trackbar32")) {
    // A track bar: its thumb moved to the position, told as the end of a drag.
    int pos = std::stoi(a.args[2]);
    // TBM_SETPOS moves the thumb without telling the parent, so the scroll messages of a drag
    // follow: track, final position, end.
    SendMessage(c, TBM_SETPOS, TRUE, pos);
    bool vert = (GetWindowLongPtr(c, GWL_STYLE) & TBS_VERT) != 0;
    UINT scroll = vert ? WM_VSCROLL : WM_HSCROLL;
    if (parent) {
      SendMessage(parent, scroll, MAKEWPARAM(TB_THUMBTRACK, static_cast<WORD>(pos)), reinterpret_cast<LPARAM>(c));
      SendMessage(parent, scroll, MAKEWPARAM(TB_THUMBPOSITION, static_cast<WORD>(pos)), reinterpret_cast<LPARAM>(c));
      SendMessage(parent, scroll, MAKEWPARAM(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(c));
    }
  } else if (what == "select") {
    bool combo = class_is(c, "COMBOBOX");
    const std::string& v = a.args[2];
    // Digits are always taken as an index, so an entry whose text is "12" cannot be picked by that
    // text. Other text selects the first entry that begins with it, with -1 starting the search at
    // the top.
    if (is_int(v)) {
      SendMessage(c, combo ? kCB_SETCURSEL : kLB_SETCURSEL, static_cast<WPARAM>(std::stoi(v)), 0);
    } else {
      SendMessage(c, combo ? kCB_SELECTSTRING : kLB_SELECTSTRING, static_cast<WPARAM>(-1),
                  reinterpret_cast<LPARAM>(v.c_str()));
    }
    // Selecting by message does not notify the parent, so the change is reported here. A combo box
    // gets a second notice, unless the first one destroyed it.
    if (parent && IsWindow(c)) {
      if (combo) {
        SendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), kCBN_SELCHANGE),
                    reinterpret_cast<LPARAM>(c));
        if (IsWindow(c))
          SendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), kCBN_SELENDOK),
                      reinterpret_cast<LPARAM>(c));
      } else {
        SendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), kLBN_SELCHANGE),
                    reinterpret_cast<LPARAM>(c));
      }
    }
  }
}

void run(const Action& a) {
  const auto& x = a.args;
  if (a.verb == "snap") {
    std::filesystem::path p(x[0]);
    std::error_code ec;
    // The error code is not looked at: if the folder could not be made, saving the picture fails
    // and that is what gets reported.
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    if (!plat::gdi::save_screen_png(p.string()))
      std::fprintf(stderr, "script line %d: cannot write %s\n", a.line, x[0].c_str());
  } else if (a.verb == "move") {
    InputEvent e;
    e.kind = InputEvent::MouseMove;
    e.x = std::stoi(x[0]);
    e.y = std::stoi(x[1]);
    plat::user::inject(e);
  } else if (a.verb == "click") {
    click(x[0], std::stoi(x[1]), std::stoi(x[2]));
  } else if (a.verb == "key") {
    press_combo(x[0]);
  } else if (a.verb == "keydown" || a.verb == "keyup") {
    key(plat::user::vk_from_name(x[0]), a.verb == "keydown");
  } else if (a.verb == "text") {
    std::string t;
    // Words are joined with one space each, so unquoted runs of blanks shrink to one; quoting the
    // text keeps them.
    for (size_t i = 0; i < x.size(); ++i) t += (i ? " " : "") + x[i];
    type_text(t);
  } else if (a.verb == "dlg") {
    dlg(a);
  } else if (a.verb == "tray") {
    if (!plat::shell::tray_click(x[1]))
      std::fprintf(stderr, "script line %d: no tray icon to click\n", a.line);
  } else if (a.verb == "away") {
    // The user switches to another program: the active window is deactivated.
    InputEvent e;
    e.kind = InputEvent::FocusLost;
    plat::user::inject(e);
  } else if (a.verb == "menu") {
    plat::user::choose_menu_item(static_cast<UINT>(std::stoi(x[0])));
  } else if (a.verb == "expect-exit") {
    // Being run at all means the program outlived the expected time. The exception leaves run_due
    // and the message loop; an earlier end is judged by verdict instead.
    std::fprintf(stderr, "script line %d: expected exit %s, but the program still runs\n", a.line,
                 x[0].c_str());
    throw ScriptExit{99};
  }
}

}  // namespace

bool parse(std::string_view text, Script& out, std::vector<std::string>& errors) {
  out.actions.clear();
  errors.clear();
  int line_no = 0;
  size_t pos = 0;
  auto bad = [&](const std::string& why) { errors.push_back("line " + std::to_string(line_no) + ": " + why); };
  // The last line needs no newline: without one, pos becomes size + 1 and ends the loop. Text
  // ending in a newline yields one more empty line, which is skipped below.
  while (pos <= text.size()) {
    size_t e = text.find('\n', pos);
    std::string_view line = text.substr(pos, e == std::string_view::npos ? std::string_view::npos : e - pos);
    pos = e == std::string_view::npos ? text.size() + 1 : e + 1;
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::vector<std::string> w;
    std::string err;
    if (!tokenize(line, w, err)) {
      bad(err);
      continue;
    }
    if (w.empty()) continue;
    // The time must be plain digits without a sign, at most 12 of them, so the std::stoull below
    // cannot overflow or throw.
    if (w[0] != "at" || w.size() < 3 || w[1].empty() ||
        w[1].find_first_not_of("0123456789") != std::string::npos || w[1].size() > 12) {
      bad("expected 'at <ms> <action> ...'");
      continue;
    }
    Action a;
    a.at = std::stoull(w[1]);
    a.line = line_no;
    a.verb = w[2];
    a.args.assign(w.begin() + 3, w.end());
    std::string why = check(a);
    if (!why.empty()) {
      bad(why);
      continue;
    }
    out.actions.push_back(std::move(a));
  }
  // Lines may be written in any order. The stable sort keeps actions with equal times in file
  // order, so "at 10 key A" before "at 10 key B" types AB.
  std::stable_sort(out.actions.begin(), out.actions.end(),
                   [](const Action& a, const Action& b) { return a.at < b.at; });
  return errors.empty();
}

bool parse(std::string_view text, Script& out, std::string& errors) {
  std::vector<std::string> list;
  bool ok = parse(text, out, list);
  errors.clear();
  for (const auto& e : list) errors += (errors.empty() ? "" : "\n") + e;
  return ok;
}

void install(Script s) {
  {
    // The block ends the lock on the script before the queue is locked, so the two mutexes are not
    // held together. The queue's deadline is then recomputed, because the new script may have an
    // earlier action than the one it waits for.
    Running& r = R();
    std::lock_guard g(r.m);
    r.s = std::move(s);
    r.next = 0;
    r.active = !r.s.actions.empty();
  }
  if (auto* q = plat::user::queue_if_any()) {
    std::lock_guard g(q->m);
    q->update_deadline();
  }
}

void clear() { install(Script{}); }

bool active() { return R().active; }

std::uint64_t next_time() {
  Running& r = R();
  if (!r.active) return plat::clock::kForever;
  std::lock_guard g(r.m);
  return r.next < r.s.actions.size() ? r.s.actions[r.next].at : plat::clock::kForever;
}

// Looks only at the very next action: a dlg action behind another one gives no time. The time
// returned may already have passed.
std::optional<std::uint64_t> next_dialog_time() {
  Running& r = R();
  std::lock_guard g(r.m);
  if (!r.active || r.next >= r.s.actions.size()) return std::nullopt;
  const Action& a = r.s.actions[r.next];
  if (a.verb != "dlg") return std::nullopt;
  return a.at;
}

void run_due() {
  Running& r = R();
  if (!r.active) return;
  for (;;) {
    Action a;
    {
      std::lock_guard g(r.m);
      if (r.next >= r.s.actions.size()) {
        r.active = false;
        return;
      }
      // The list is sorted, so if this action is not due, no later one is either. The clock is
      // read anew each round, since running an action may have let time pass.
      if (r.s.actions[r.next].at > plat::clock::peek_ms()) return;
      // Copied and counted as taken before it runs, with the lock released after this block. A
      // nested message loop can then call run_due or install without repeating the action,
      // blocking on the mutex or pulling the action away.
      a = r.s.actions[r.next++];
    }
    // Actions may open nested message loops (a dialog), which run later actions and
    // must see the next action's time.
    if (auto* q = plat::user::queue_if_any()) {
      std::lock_guard g(q->m);
      q->update_deadline();
    }
    run(a);
  }
}

// Starts at next, so actions already run do not count, and the first expect-exit left decides.
// With "expect-exit 2" pending, code 2 is returned as it is and code 3 becomes 99; with none left
// the code passes through.
int verdict(int code) {
  Running& r = R();
  std::lock_guard g(r.m);
  for (size_t i = r.next; i < r.s.actions.size(); ++i) {
    const Action& a = r.s.actions[i];
    if (a.verb == "expect-exit") {
      int want = std::stoi(a.args[0]);
      if (want != code) {
        std::fprintf(stderr, "script line %d: expected exit %d, got %d\n", a.line, want, code);
        return 99;
      }
      return code;
    }
  }
  return code;
}

}  // namespace plat::script
