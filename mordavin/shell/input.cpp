// Keys, mouse and the end of a run.
#include <climits>

#include "designs/tilt_clock.h"
#include "dialogs.h"
#include "engine/saver.h"
#include "ftapp.h"
#include "ftdisplay.h"
#include "fttrace.h"
#include "keys.h"
#include "password.h"
#include "savewin.h"
#include "settings.h"
#include "winapi.h"

namespace {

// FALSE leaves the background unerased, so repainting starts over what is already shown. In the
// Windows API a null handle would invalidate every window, hence the check.
void invalidate(HWND h) {
  if (h) InvalidateRect(h, nullptr, FALSE);
}

bool palette_animation_possible() {
  ft_Palette& p = app.display.pal();
  return p.palette_mode && p.palette_device;
}

}  // namespace

// Without a password the close message is sent, not posted, so it has been handled by the time
// this returns. With one, the answer decides, so callers cannot take the run as over afterwards.
void SaveWin::end_run() {
  if (password.empty()) {
    if (hwnd) SendMessage(hwnd, WM_CLOSE, 0, 0);
  } else {
    ask_password();
  }
}

// Unlike the bare finish() calls for F3, F5 and "c", this also zeroes the layout budget.
void SaveWin::finish_design() {
  if (current_saver) current_saver->finish();
  layout_budget = 0;
}

// Carries out what key_action decides and returns 1 whatever the key was, even for Nothing.
int SaveWin::on_key(WinMsg& m) {
  // GetKeyState sets the top bit of its signed 16-bit result while the key is down, so a held key
  // reads as negative.
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  switch (key_action(m.msg, m.wparam, shift)) {
    case KeyAction::Nothing:
      break;
    case KeyAction::EndRun:
      end_run();
      break;
    case KeyAction::FinishForTilt:
      if (current_saver) current_saver->finish();
      design_request = 25;
      last_tilt = 0;
      break;
    case KeyAction::LikePalette: {
      const int seed = app.display.pal().palette_seed;
      // A negative index means the seed is not listed yet, so liking the same palette twice stores
      // it once. New seeds go to the front.
      if (liked_palettes.index_of(seed) < 0) liked_palettes.prepend(seed);
      write_votes();
      break;
    }
    case KeyAction::VoteFor:
      vote_for();
      make_avail_savers();
      break;
    case KeyAction::VoteAgainst:
    case KeyAction::ResetVotes:
      // Both F5 actions share this body; the Shift state that told them apart in the key table
      // picks between them again here.
      if (shift) reset_votes();
      else vote_against();
      if (current_saver) current_saver->finish();
      design_request = 3;
      make_avail_savers();
      break;
    case KeyAction::AnimFaster:
      if (current_saver && palette_animation_possible()) {
        Saver& s = *current_saver;
        // The first press starts mode 3 with a period of 400, and further presses halve it to 200,
        // then 100. The countdown is reset along with the period so that the remainder of a longer
        // one does not delay the new pace.
        if (s.anim_mode == 0) {
          s.anim_mode = 3;
          s.anim_period = s.anim_countdown = 400;
        } else {
          s.anim_period /= 2;
          s.anim_countdown = s.anim_period;
        }
      }
      break;
    case KeyAction::AnimSlower:
      if (current_saver && palette_animation_possible() && current_saver->anim_mode != 0) {
        Saver& s = *current_saver;
        // Doubling stops short of overflowing.
        s.anim_period = s.anim_period > INT_MAX / 2 ? INT_MAX : s.anim_period * 2;
        s.anim_countdown = s.anim_period;
      }
      break;
    case KeyAction::Speed1:
    case KeyAction::Speed2:
    case KeyAction::Speed3: {
      // The key table gives these actions only for the characters 1 to 3, so the subtraction
      // yields 1 to 3 and one digit plus a terminator is enough for the stored text.
      const char digit = static_cast<char>(m.wparam);
      speed = speed_setting = digit - '0';
      const char text[2] = {digit, 0};
      put_setting("speed", text);
      finish_design();
      make_avail_savers();
      break;
    }
    case KeyAction::KeepTrace:
      MessageBeep(0);
      keep_trace = true;
      break;
    case KeyAction::InvertOff:
      invert_region = false;
      MessageBeep(0);
      put_setting("invert region", "no");
      break;
    case KeyAction::InvertOn:
      invert_region = true;
      put_setting("invert region", nullptr);
      break;
    case KeyAction::Resume:
      pause_state = 0;
      invalidate(hwnd);
      break;
    case KeyAction::TogglePause:
      // Any non-zero state goes back to 0, not just 1.
      pause_state = pause_state == 0 ? 1 : 0;
      invalidate(hwnd);
      break;
    case KeyAction::TraceOn:
      MessageBeep(0);
      trace_on = true;
      put_setting("trace", "yes");
      if (current_saver) trace_value("savewin.c", 1106, "*current_saver", *current_saver);
      break;
    case KeyAction::TraceOff:
      trace_on = false;
      put_setting("trace", nullptr);
      // Turning the trace off also deletes what has been written so far.
      DeleteFile(trace_file_path().c_str());
      break;
    case KeyAction::MordspelOn:
      use_mordspel = true;
      put_setting("mordspel", "yes");
      break;
    case KeyAction::MordspelOff:
      use_mordspel = false;
      put_setting("mordspel", nullptr);
      break;
    case KeyAction::Restart:
      if (current_saver) current_saver->finish();
      run_total = 0;
      design_request = 3;
      make_avail_savers();
      break;
    case KeyAction::Finish:
      finish_design();
      break;
    case KeyAction::KeepDesktop:
      keep_desktop = true;
      break;
    case KeyAction::TogglePaletteAnim:
      if (current_saver) current_saver->anim_mode = 0;
      palette_anim_on = !palette_anim_on;
      break;
    case KeyAction::Settings:
      settings_dialog();
      break;
  }
  return 1;
}

// The pointer position is asked of the system; the coordinates in the message go unused. Because
// Follow moves the reference along, the limit applies to each step: 100 to 119 to 138 is accepted,
// while 100 straight to 120 is not.
int SaveWin::on_mouse(unsigned msg, int, int, WPARAM) {
  POINT now{0, 0};
  GetCursorPos(&now);
  switch (mouse_rule(msg, app.start_cursor, now, dialog_up, ignore_mouse)) {
    case MouseOutcome::Follow:
      app.start_cursor = now;
      break;
    case MouseOutcome::Ignore:
      break;
    case MouseOutcome::EndRun:
      end_run();
      break;
  }
  return 1;
}

// Runs the prompt with painting stopped and dialog_up set; the flag makes mouse_rule answer
// Follow, so mouse messages meanwhile cannot call end_run again.
void SaveWin::ask_password() {
  painting_on = false;
  if (cursor_hidden) show_cursor(true);
  dialog_up = true;
  std::string entry;
  const INT_PTR r = prompt_password(hwnd, &entry);
  // The entry is compared only after a result of 1. Any other result, or a wrong password, just
  // repaints and the run goes on.
  if (r == 1 && password_matches(entry, password.c_str())) {
    SendMessage(hwnd, WM_CLOSE, 0, 0);
  } else {
    invalidate(hwnd);
  }
  if (cursor_hidden) show_cursor(false);
  dialog_up = false;
  // Takes the pointer where the dialog left it as the new reference; otherwise the first small
  // move afterwards could measure more than 19 pixels and count as input.
  GetCursorPos(&app.start_cursor);
  painting_on = true;
}

void SaveWin::settings_dialog() {
  painting_on = false;
  // Lifted for the time of the dialog so that the saver's window does not cover it; stay_on_top
  // decides the state again afterwards.
  set_on_top(false);
  if (cursor_hidden) show_cursor(true);
  dialog_up = true;
  // Remembered before the options are read again, so that the votes are reloaded only if this
  // choice changed.
  const bool had_ignore_votes = ignore_votes;
  if (open_options(hwnd) == 1) {
    read_options();
    if (ignore_votes != had_ignore_votes) read_votes();
    finish_design();
    make_avail_savers();
  }
  GetCursorPos(&app.start_cursor);
  if (cursor_hidden) show_cursor(false);
  dialog_up = false;
  set_on_top(stay_on_top);
  painting_on = true;
  invalidate(hwnd);
}
