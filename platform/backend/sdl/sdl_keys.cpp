/*
 * Turns an SDL scan code, which names a physical key, into the virtual key, set 1 scan code and
 * extended flag of the matching Windows key. translate_key tries the runs of neighbouring codes
 * first, where an offset gives the answer, then the keypad keys that depend on Num Lock, then a
 * switch for the rest. It keeps no state, so the caller supplies Num Lock with each call.
 */
#include "backend/sdl/sdl_keys.h"

namespace plat::backend::sdl {

namespace {

// Indexed by the letter's distance from A. A table is needed because set 1 codes follow the
// keyboard's rows and not the alphabet: Q, W and E are 0x10, 0x11 and 0x12.
constexpr int kLetterScan[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,  // A-M
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,  // N-Z
};

}  // namespace

WinKey translate_key(SDL_Scancode sc, bool numlock) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) {
    int i = sc - SDL_SCANCODE_A;
    // For C, i is 2, which gives 'C' and scan 0x2E.
    return {'A' + i, kLetterScan[i], false};
  }
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) {
    int i = sc - SDL_SCANCODE_1;  // '1' .. '9' -> scan 2 .. 10
    return {'1' + i, 0x02 + i, false};
  }
  // SDL numbers 0 after 9, but the character '0' comes before '1'. Taken into the range above, it
  // would give '1' + 9, which is ':'.
  if (sc == SDL_SCANCODE_0) return {'0', 0x0B, false};
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10) {
    int i = sc - SDL_SCANCODE_F1;
    // F5 has i = 4 and becomes 0x74 with scan 0x3F.
    return {0x70 + i, 0x3B + i, false};
  }
  // The virtual keys run on from F10 but the scan codes do not: after F10's 0x44 come 0x45 and
  // 0x46, which belong to Num Lock and Scroll Lock.
  if (sc == SDL_SCANCODE_F11) return {0x7A, 0x57, false};
  if (sc == SDL_SCANCODE_F12) return {0x7B, 0x58, false};

  // Keypad: digits and the decimal point depend on Num Lock.
  struct Pad { SDL_Scancode sc; int vk_on; int vk_off; int scan; };
  static constexpr Pad kPad[] = {
      {SDL_SCANCODE_KP_0, 0x60, 0x2D, 0x52}, {SDL_SCANCODE_KP_1, 0x61, 0x23, 0x4F},
      {SDL_SCANCODE_KP_2, 0x62, 0x28, 0x50}, {SDL_SCANCODE_KP_3, 0x63, 0x22, 0x51},
      {SDL_SCANCODE_KP_4, 0x64, 0x25, 0x4B}, {SDL_SCANCODE_KP_5, 0x65, 0x0C, 0x4C},
      {SDL_SCANCODE_KP_6, 0x66, 0x27, 0x4D}, {SDL_SCANCODE_KP_7, 0x67, 0x24, 0x47},
      {SDL_SCANCODE_KP_8, 0x68, 0x26, 0x48}, {SDL_SCANCODE_KP_9, 0x69, 0x21, 0x49},
      {SDL_SCANCODE_KP_PERIOD, 0x6E, 0x2E, 0x53},
  };
  for (const Pad& p : kPad)
    if (p.sc == sc) return {numlock ? p.vk_on : p.vk_off, p.scan, false};

  switch (sc) {
    case SDL_SCANCODE_ESCAPE: return {0x1B, 0x01, false};
    case SDL_SCANCODE_MINUS: return {0xBD, 0x0C, false};
    case SDL_SCANCODE_EQUALS: return {0xBB, 0x0D, false};
    case SDL_SCANCODE_BACKSPACE: return {0x08, 0x0E, false};
    case SDL_SCANCODE_TAB: return {0x09, 0x0F, false};
    case SDL_SCANCODE_LEFTBRACKET: return {0xDB, 0x1A, false};
    case SDL_SCANCODE_RIGHTBRACKET: return {0xDD, 0x1B, false};
    // Shares both codes with keypad Enter, which differs only in being extended.
    case SDL_SCANCODE_RETURN: return {0x0D, 0x1C, false};
    case SDL_SCANCODE_LCTRL: return {0x11, 0x1D, false};
    case SDL_SCANCODE_SEMICOLON: return {0xBA, 0x27, false};
    case SDL_SCANCODE_APOSTROPHE: return {0xDE, 0x28, false};
    case SDL_SCANCODE_GRAVE: return {0xC0, 0x29, false};
    // Both Shift keys give 0x10 and neither is extended, so the scan code, 0x2A or 0x36, tells
    // left from right. For Ctrl and Alt the extended flag does that.
    case SDL_SCANCODE_LSHIFT: return {0x10, 0x2A, false};
    case SDL_SCANCODE_BACKSLASH: return {0xDC, 0x2B, false};
    case SDL_SCANCODE_NONUSBACKSLASH: return {0xE2, 0x56, false};
    case SDL_SCANCODE_COMMA: return {0xBC, 0x33, false};
    case SDL_SCANCODE_PERIOD: return {0xBE, 0x34, false};
    case SDL_SCANCODE_SLASH: return {0xBF, 0x35, false};
    case SDL_SCANCODE_RSHIFT: return {0x10, 0x36, false};
    case SDL_SCANCODE_KP_MULTIPLY: return {0x6A, 0x37, false};
    case SDL_SCANCODE_LALT: return {0x12, 0x38, false};
    case SDL_SCANCODE_SPACE: return {0x20, 0x39, false};
    case SDL_SCANCODE_CAPSLOCK: return {0x14, 0x3A, false};
    // Num Lock and Pause share scan 0x45; here Num Lock is the extended one.
    case SDL_SCANCODE_NUMLOCKCLEAR: return {0x90, 0x45, true};
    case SDL_SCANCODE_SCROLLLOCK: return {0x91, 0x46, false};
    case SDL_SCANCODE_KP_MINUS: return {0x6D, 0x4A, false};
    case SDL_SCANCODE_KP_PLUS: return {0x6B, 0x4E, false};
    case SDL_SCANCODE_PAUSE: return {0x13, 0x45, false};
    // Extended keys (E0 prefix).
    case SDL_SCANCODE_KP_ENTER: return {0x0D, 0x1C, true};
    case SDL_SCANCODE_RCTRL: return {0x11, 0x1D, true};
    case SDL_SCANCODE_KP_DIVIDE: return {0x6F, 0x35, true};
    case SDL_SCANCODE_PRINTSCREEN: return {0x2C, 0x37, true};
    case SDL_SCANCODE_RALT: return {0x12, 0x38, true};
    case SDL_SCANCODE_HOME: return {0x24, 0x47, true};
    case SDL_SCANCODE_UP: return {0x26, 0x48, true};
    case SDL_SCANCODE_PAGEUP: return {0x21, 0x49, true};
    case SDL_SCANCODE_LEFT: return {0x25, 0x4B, true};
    case SDL_SCANCODE_RIGHT: return {0x27, 0x4D, true};
    case SDL_SCANCODE_END: return {0x23, 0x4F, true};
    case SDL_SCANCODE_DOWN: return {0x28, 0x50, true};
    case SDL_SCANCODE_PAGEDOWN: return {0x22, 0x51, true};
    case SDL_SCANCODE_INSERT: return {0x2D, 0x52, true};
    case SDL_SCANCODE_DELETE: return {0x2E, 0x53, true};
    case SDL_SCANCODE_LGUI: return {0x5B, 0x5B, true};
    case SDL_SCANCODE_RGUI: return {0x5C, 0x5C, true};
    case SDL_SCANCODE_APPLICATION: return {0x5D, 0x5D, true};
    // A key without an entry, such as F13, gets the zero defaults, so a vk of 0 means no match.
    default: return {};
  }
}

}  // namespace plat::backend::sdl
