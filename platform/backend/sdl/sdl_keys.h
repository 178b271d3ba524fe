// Translation of SDL keys to Windows virtual-key codes and PC (set 1) scan codes.
#pragma once
#include <SDL.h>

namespace plat::backend::sdl {

struct WinKey {
  int vk = 0;         // 0: a key Windows programs never see
  int scancode = 0;
  bool extended = false;
};

// The Windows key for an SDL scan code; `numlock` decides whether the keypad digits
// are VK_NUMPAD0-9 (on) or the cursor keys printed on them (off), as on Windows.
WinKey translate_key(SDL_Scancode sc, bool numlock);

}  // namespace plat::backend::sdl
