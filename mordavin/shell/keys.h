// What a key or mouse message does to a running saver: the key table and the mouse
// rule, apart from the window that carries them out.
#pragma once
#include <cstdint>

#include "winapi.h"

enum class KeyAction {
  Nothing,
  EndRun,
  FinishForTilt,   // F3: design 25 next
  VoteFor,         // F4
  LikePalette,     // Shift+F4
  VoteAgainst,     // F5
  ResetVotes,      // Shift+F5
  AnimFaster,      // "+"
  AnimSlower,      // "-"
  Speed1,
  Speed2,
  Speed3,
  KeepTrace,       // "D"
  InvertOff,       // "I"
  InvertOn,        // "i"
  Resume,          // "P"
  TogglePause,     // "p"
  TraceOn,         // "T"
  TraceOff,        // "t"
  MordspelOn,      // "U"
  MordspelOff,     // "u"
  Restart,         // "c"
  Finish,          // "f"
  KeepDesktop,     // "k"
  TogglePaletteAnim,  // "n"
  Settings,        // "s"
};

// The action of a keyboard message: `code` is the virtual key of WM_KEYDOWN and
// WM_SYSKEYDOWN, the character of WM_CHAR and WM_DEADCHAR; `shift` whether Shift is held.
KeyAction key_action(std::uint32_t msg, WPARAM code, bool shift);

enum class MouseOutcome { Follow, Ignore, EndRun };

// The mouse rule: a move within 19 pixels of the remembered position on both axes
// only moves the remembered position, as does any message while a dialog is open;
// with "ignore mouse" everything else is ignored; anything else ends the run.
MouseOutcome mouse_rule(std::uint32_t msg, POINT remembered, POINT now, bool dialog_open,
                        bool ignore_mouse);
