// Key names for scripts, scan codes and the characters of the US keyboard layout.
#include <cctype>
#include <string>
#include <string_view>
#include <unordered_map>

#include "user/host.h"

namespace plat::user {

namespace {
// The value of a run of decimal digits, or -1 when `s` is empty, holds anything else,
// or exceeds 9999 (no key number comes near).
int small_number(std::string_view s) {
  // Without this test an empty run would skip the loop and come back as 0, which reads as a real
  // number.
  if (s.empty()) return -1;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
    // Testing after each digit keeps v at 9999 or less before the next multiplication, so the
    // largest value ever formed is 99999 and a long run cannot overflow.
    if (v > 9999) return -1;
  }
  return v;
}
}  // namespace

// Tries the patterns first (one letter or digit, f1 to f16, numpad0 to numpad9, vk plus a decimal
// number) and the table last. Case is ignored, and 0 means that the name is unknown.
int vk_from_name(const std::string& raw) {
  std::string n;
  // The cast to unsigned char matters: tolower has no defined result for a negative char other
  // than EOF.
  for (char c : raw) n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (n.size() == 1) {
    char c = n[0];
    if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
    if (c >= '0' && c <= '9') return c;
  }
  if (n.size() >= 2 && n[0] == 'f' && std::isdigit(static_cast<unsigned char>(n[1]))) {
    int k = small_number(std::string_view(n).substr(1));
    // "f5" gives 0x70 + 5 - 1 = 0x74. A number outside 1 to 16, as in "f17", falls through to the
    // table, which has no such name, and ends as 0.
    if (k >= 1 && k <= 16) return 0x70 + k - 1;
  }
  // The length test admits exactly one digit: "numpad7" gives 0x67, while "numpad12" ends as 0.
  if (n.rfind("numpad", 0) == 0 && n.size() == 7 && std::isdigit(static_cast<unsigned char>(n[6])))
    return 0x60 + (n[6] - '0');
  if (n.rfind("vk", 0) == 0 && n.size() > 2) {
    int v = small_number(std::string_view(n).substr(2));
    // The number is decimal, so "vk65" is the A key and "vk0x41" gives 0. Names that begin with vk
    // and go on return here and never reach the table.
    return v > 0 && v < 256 ? v : 0;
  }
  // Built once, on the first call. Keys must be written in lower case, since the name looked up
  // has been lowered. Both "+" and "=" give the same key; whether Shift is held is not part of the
  // result.
  static const std::unordered_map<std::string, int> names = {
      {"escape", VK_ESCAPE}, {"esc", VK_ESCAPE}, {"enter", VK_RETURN}, {"return", VK_RETURN},
      {"space", VK_SPACE}, {"tab", VK_TAB}, {"backspace", VK_BACK}, {"back", VK_BACK},
      {"left", VK_LEFT}, {"right", VK_RIGHT}, {"up", VK_UP}, {"down", VK_DOWN},
      {"home", VK_HOME}, {"end", VK_END}, {"pageup", VK_PRIOR}, {"pagedown", VK_NEXT},
      {"prior", VK_PRIOR}, {"next", VK_NEXT}, {"insert", VK_INSERT}, {"delete", VK_DELETE},
      {"del", VK_DELETE}, {"shift", VK_SHIFT}, {"ctrl", VK_CONTROL}, {"control", VK_CONTROL},
      {"alt", VK_MENU}, {"menu", VK_MENU}, {"lshift", VK_LSHIFT}, {"rshift", VK_RSHIFT},
      {"lctrl", VK_LCONTROL}, {"rctrl", VK_RCONTROL}, {"lalt", VK_LMENU}, {"ralt", VK_RMENU},
      {"capslock", VK_CAPITAL}, {"numlock", VK_NUMLOCK}, {"scrolllock", VK_SCROLL},
      {"pause", VK_PAUSE}, {"printscreen", VK_SNAPSHOT}, {"apps", VK_APPS}, {"lwin", VK_LWIN},
      {"rwin", VK_RWIN}, {"multiply", VK_MULTIPLY}, {"add", VK_ADD}, {"subtract", VK_SUBTRACT},
      {"decimal", VK_DECIMAL}, {"divide", VK_DIVIDE}, {"plus", VK_OEM_PLUS},
      {"minus", VK_OEM_MINUS}, {"comma", VK_OEM_COMMA}, {"period", VK_OEM_PERIOD},
      {"semicolon", VK_OEM_1}, {"slash", VK_OEM_2}, {"backquote", VK_OEM_3},
      {"lbracket", VK_OEM_4}, {"backslash", VK_OEM_5}, {"rbracket", VK_OEM_6},
      {"quote", VK_OEM_7}, {"+", VK_OEM_PLUS}, {"-", VK_OEM_MINUS}, {",", VK_OEM_COMMA},
      {".", VK_OEM_PERIOD}, {";", VK_OEM_1}, {"/", VK_OEM_2}, {"`", VK_OEM_3},
      {"[", VK_OEM_4}, {"\\", VK_OEM_5}, {"]", VK_OEM_6}, {"'", VK_OEM_7}, {"=", VK_OEM_PLUS},
  };
  auto it = names.find(n);
  return it == names.end() ? 0 : it->second;
}

// Returns the set 1 scan code of a virtual key, or 0 for a key it does not list, such as F13. The
// flag is written on every call, so `extended` must not be null.
int scan_code(int vk, bool* extended) {
  *extended = false;
  static const char* row1 = "QWERTYUIOP";
  static const char* row2 = "ASDFGHJKL";
  static const char* row3 = "ZXCVBNM";
  if (vk >= 'A' && vk <= 'Z') {
    // The letters of a row have consecutive codes, so the position in the string is the offset:
    // 'R' is at index 3 and gives 0x13.
    for (int i = 0; row1[i]; ++i) if (row1[i] == vk) return 0x10 + i;
    for (int i = 0; row2[i]; ++i) if (row2[i] == vk) return 0x1E + i;
    for (int i = 0; row3[i]; ++i) if (row3[i] == vk) return 0x2C + i;
  }
  if (vk >= '1' && vk <= '9') return 0x02 + (vk - '1');
  // The 0 key sits to the right of 9, so its code follows that of 9 (0x0A) instead of preceding
  // that of 1.
  if (vk == '0') return 0x0B;
  if (vk >= VK_F1 && vk <= VK_F10) return 0x3B + (vk - VK_F1);
  // F11 and F12 do not continue the run of F1 to F10, which ends at 0x44.
  if (vk == VK_F11) return 0x57;
  if (vk == VK_F12) return 0x58;
  // Indexed by the digit. The pad has 7 8 9 on top, so the codes do not rise with the digits: 7 is
  // 0x47 and 1 is 0x4F.
  static const int pad[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return pad[vk - VK_NUMPAD0];
  // Marks keys that set 1 tells apart by the extended flag. Home and pad 7 are both 0x47, and only
  // the flag separates them.
  auto ext = [&](int sc) {
    *extended = true;
    return sc;
  };
  switch (vk) {
    case VK_ESCAPE: return 0x01;
    case VK_OEM_MINUS: return 0x0C;
    case VK_OEM_PLUS: return 0x0D;
    case VK_BACK: return 0x0E;
    case VK_TAB: return 0x0F;
    case VK_OEM_4: return 0x1A;
    case VK_OEM_6: return 0x1B;
    case VK_RETURN: return 0x1C;
    // The key without a side counts as the left one, as it does for Shift and Alt below.
    case VK_CONTROL: case VK_LCONTROL: return 0x1D;
    case VK_RCONTROL: return ext(0x1D);
    case VK_OEM_1: return 0x27;
    case VK_OEM_7: return 0x28;
    case VK_OEM_3: return 0x29;
    case VK_SHIFT: case VK_LSHIFT: return 0x2A;
    case VK_OEM_5: return 0x2B;
    case VK_OEM_COMMA: return 0x33;
    case VK_OEM_PERIOD: return 0x34;
    case VK_OEM_2: return 0x35;
    case VK_RSHIFT: return 0x36;
    case VK_MULTIPLY: return 0x37;
    case VK_MENU: case VK_LMENU: return 0x38;
    case VK_RMENU: return ext(0x38);
    case VK_SPACE: return 0x39;
    case VK_CAPITAL: return 0x3A;
    case VK_NUMLOCK: return 0x45;
    case VK_SCROLL: return 0x46;
    case VK_SUBTRACT: return 0x4A;
    case VK_ADD: return 0x4E;
    case VK_DECIMAL: return 0x53;
    case VK_DIVIDE: return ext(0x35);
    case VK_HOME: return ext(0x47);
    case VK_UP: return ext(0x48);
    case VK_PRIOR: return ext(0x49);
    case VK_LEFT: return ext(0x4B);
    case VK_RIGHT: return ext(0x4D);
    case VK_END: return ext(0x4F);
    case VK_DOWN: return ext(0x50);
    case VK_NEXT: return ext(0x51);
    case VK_INSERT: return ext(0x52);
    case VK_DELETE: return ext(0x53);
    case VK_LWIN: return ext(0x5B);
    case VK_RWIN: return ext(0x5C);
    case VK_APPS: return ext(0x5D);
  }
  return 0;
}

// The low byte of the result is the virtual key and 0x100 says that Shift is needed: 'a' gives
// 0x41 and 'A' gives 0x141. A character without a key here gives -1.
int vk_for_char(unsigned char c) {
  if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
  if (c >= 'A' && c <= 'Z') return c | 0x100;
  if (c >= '0' && c <= '9') return c;
  static const char shifted_digits[] = ")!@#$%^&*(";
  // The index is the digit under the symbol, so '!' at 1 gives 0x131. Stopping at 10 leaves out
  // the string's closing zero, so character 0 is not taken for a shifted digit.
  for (int i = 0; i < 10; ++i)
    if (shifted_digits[i] == c) return ('0' + i) | 0x100;
  switch (c) {
    case ' ': return VK_SPACE;
    case '\r': case '\n': return VK_RETURN;
    case '\t': return VK_TAB;
    case 8: return VK_BACK;
    case 27: return VK_ESCAPE;
    case ';': return VK_OEM_1;
    case ':': return VK_OEM_1 | 0x100;
    case '=': return VK_OEM_PLUS;
    case '+': return VK_OEM_PLUS | 0x100;
    case ',': return VK_OEM_COMMA;
    case '<': return VK_OEM_COMMA | 0x100;
    case '-': return VK_OEM_MINUS;
    case '_': return VK_OEM_MINUS | 0x100;
    case '.': return VK_OEM_PERIOD;
    case '>': return VK_OEM_PERIOD | 0x100;
    case '/': return VK_OEM_2;
    case '?': return VK_OEM_2 | 0x100;
    case '`': return VK_OEM_3;
    case '~': return VK_OEM_3 | 0x100;
    case '[': return VK_OEM_4;
    case '{': return VK_OEM_4 | 0x100;
    case '\\': return VK_OEM_5;
    case '|': return VK_OEM_5 | 0x100;
    case ']': return VK_OEM_6;
    case '}': return VK_OEM_6 | 0x100;
    case '\'': return VK_OEM_7;
    case '"': return VK_OEM_7 | 0x100;
  }
  return -1;
}

}  // namespace plat::user
