/*
 * Decides what a keyboard or mouse message means for the run, from its arguments alone and without
 * changing any state. Special keys are settled when they go down, the rest by the character that
 * follows. The caller carries out the answer, and for the mouse it also keeps the remembered
 * position up to date.
 */
#include "keys.h"

#include <cstdlib>

KeyAction key_action(std::uint32_t msg, WPARAM code, bool shift) {
  switch (msg) {
    case WM_SYSKEYDOWN:
    case WM_DEADCHAR:
      // Ends the run whatever the code, so Alt combinations need no entries of their own.
      return KeyAction::EndRun;
    case WM_KEYDOWN:
      switch (code) {
        case VK_F3: return KeyAction::FinishForTilt;
        case VK_F4: return shift ? KeyAction::LikePalette : KeyAction::VoteFor;
        case VK_F5: return shift ? KeyAction::ResetVotes : KeyAction::VoteAgainst;
        case VK_CONTROL: return KeyAction::EndRun;
        default: return KeyAction::Nothing;  // its character, if any, decides
      }
    case WM_CHAR:
      // Characters are case-sensitive: "I" and "i" are opposites, and an unlisted capital such as
      // "S" ends the run.
      switch (code) {
        case '+': return KeyAction::AnimFaster;
        case '-': return KeyAction::AnimSlower;
        case '1': return KeyAction::Speed1;
        case '2': return KeyAction::Speed2;
        case '3': return KeyAction::Speed3;
        case 'D': return KeyAction::KeepTrace;
        case 'I': return KeyAction::InvertOff;
        case 'i': return KeyAction::InvertOn;
        case 'P': return KeyAction::Resume;
        case 'p': return KeyAction::TogglePause;
        case 'T': return KeyAction::TraceOn;
        case 't': return KeyAction::TraceOff;
        case 'U': return KeyAction::MordspelOn;
        case 'u': return KeyAction::MordspelOff;
        case 'c': return KeyAction::Restart;
        case 'f': return KeyAction::Finish;
        case 'k': return KeyAction::KeepDesktop;
        case 'n': return KeyAction::TogglePaletteAnim;
        // Listed only to keep it from the default, which would end the run.
        case 'o': return KeyAction::Nothing;
        case 's': return KeyAction::Settings;
        default: return KeyAction::EndRun;
      }
    default:
      return KeyAction::Nothing;
  }
}

MouseOutcome mouse_rule(std::uint32_t msg, POINT remembered, POINT now, bool dialog_open,
                        bool ignore_mouse) {
  long dx = std::labs(static_cast<long>(now.x) - remembered.x);
  long dy = std::labs(static_cast<long>(now.y) - remembered.y);
  // The limit holds per axis, not for the distance: 19 and 19 follows, 20 and 0 does not.
  if (msg == WM_MOUSEMOVE && dx <= 19 && dy <= 19) return MouseOutcome::Follow;
  // Tested before ignore_mouse, so the remembered position keeps following during a dialog even
  // when the mouse is ignored.
  if (dialog_open) return MouseOutcome::Follow;
  if (ignore_mouse) return MouseOutcome::Ignore;
  return MouseOutcome::EndRun;
}
