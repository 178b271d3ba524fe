/*
 * Checks by table how one input event is judged. key_action turns a message, its code and the
 * shift state into an action; mouse_rule compares the pointer with a remembered position and says
 * whether the run ends. Each row is one independent call, while the last test chains calls and
 * moves the remembered point between them.
 */
#include "keys.h"

#include <gtest/gtest.h>

TEST(Keys, Table) {
  struct Case {
    std::uint32_t msg;
    // A virtual-key code in the key-down and key-up rows, a character in the WM_CHAR and
    // WM_DEADCHAR rows. The numbers overlap: VK_F4 and 's' are both 0x73, yet one votes and the
    // other opens the settings, so the message has to be looked at before the code.
    WPARAM code;
    // Changes the answer in the F4 and F5 rows. Letter rows leave it false even for capitals,
    // because the character already carries the case.
    bool shift;
    KeyAction want;
  } cases[] = {
      {WM_KEYDOWN, VK_F3, false, KeyAction::FinishForTilt},
      {WM_KEYDOWN, VK_F4, false, KeyAction::VoteFor},
      {WM_KEYDOWN, VK_F4, true, KeyAction::LikePalette},
      {WM_KEYDOWN, VK_F5, false, KeyAction::VoteAgainst},
      {WM_KEYDOWN, VK_F5, true, KeyAction::ResetVotes},
      {WM_KEYDOWN, VK_CONTROL, false, KeyAction::EndRun},
      // Keys that give no character neither act nor end the run.
      {WM_KEYDOWN, VK_SHIFT, false, KeyAction::Nothing},
      {WM_KEYDOWN, VK_LEFT, false, KeyAction::Nothing},
      {WM_KEYDOWN, VK_F1, false, KeyAction::Nothing},
      {WM_KEYDOWN, VK_F2, false, KeyAction::Nothing},
      {WM_KEYDOWN, VK_F6, false, KeyAction::Nothing},
      {WM_KEYDOWN, VK_INSERT, false, KeyAction::Nothing},
      {WM_KEYDOWN, VK_DELETE, false, KeyAction::Nothing},
      {WM_KEYDOWN, VK_ESCAPE, false, KeyAction::Nothing},  // its character ends the run
      {WM_KEYUP, VK_CONTROL, false, KeyAction::Nothing},
      {WM_KEYUP, 'A', false, KeyAction::Nothing},
      // Alt with anything, and dead keys, end the run.
      {WM_SYSKEYDOWN, 'X', false, KeyAction::EndRun},
      {WM_SYSKEYDOWN, VK_F4, false, KeyAction::EndRun},
      {WM_DEADCHAR, '^', false, KeyAction::EndRun},
      // Escape, Enter and the space bar end it through their characters.
      {WM_CHAR, 27, false, KeyAction::EndRun},
      {WM_CHAR, '\r', false, KeyAction::EndRun},
      {WM_CHAR, ' ', false, KeyAction::EndRun},
      {WM_CHAR, 'x', false, KeyAction::EndRun},
      {WM_CHAR, 'S', false, KeyAction::EndRun},
      {WM_CHAR, '4', false, KeyAction::EndRun},
      {WM_CHAR, '+', false, KeyAction::AnimFaster},
      {WM_CHAR, '-', false, KeyAction::AnimSlower},
      {WM_CHAR, '1', false, KeyAction::Speed1},
      {WM_CHAR, '2', false, KeyAction::Speed2},
      {WM_CHAR, '3', false, KeyAction::Speed3},
      {WM_CHAR, 'D', false, KeyAction::KeepTrace},
      {WM_CHAR, 'd', false, KeyAction::EndRun},
      {WM_CHAR, 'I', false, KeyAction::InvertOff},
      {WM_CHAR, 'i', false, KeyAction::InvertOn},
      {WM_CHAR, 'P', false, KeyAction::Resume},
      {WM_CHAR, 'p', false, KeyAction::TogglePause},
      {WM_CHAR, 'T', false, KeyAction::TraceOn},
      {WM_CHAR, 't', false, KeyAction::TraceOff},
      {WM_CHAR, 'U', false, KeyAction::MordspelOn},
      {WM_CHAR, 'u', false, KeyAction::MordspelOff},
      {WM_CHAR, 'c', false, KeyAction::Restart},
      {WM_CHAR, 'C', false, KeyAction::EndRun},
      {WM_CHAR, 'f', false, KeyAction::Finish},
      {WM_CHAR, 'k', false, KeyAction::KeepDesktop},
      {WM_CHAR, 'n', false, KeyAction::TogglePaletteAnim},
      {WM_CHAR, 'o', false, KeyAction::Nothing},
      {WM_CHAR, 's', false, KeyAction::Settings},
  };
  // Both numbers print in hex, so a failing 's' row reads "102 73".
  for (const auto& c : cases)
    EXPECT_EQ(key_action(c.msg, c.code, c.shift), c.want) << std::hex << c.msg << " " << c.code;
}

TEST(Mouse, Rule) {
  // The limit is 20 pixels on either axis, taken separately: (119,119) is 19 off on both and still
  // follows, although the straight distance is about 27.
  const POINT at{100, 100};
  struct Case {
    std::uint32_t msg;
    POINT now;
    bool dialog, ignore;
    MouseOutcome want;
  } cases[] = {
      {WM_MOUSEMOVE, {119, 119}, false, false, MouseOutcome::Follow},
      {WM_MOUSEMOVE, {81, 81}, false, false, MouseOutcome::Follow},
      {WM_MOUSEMOVE, {120, 100}, false, false, MouseOutcome::EndRun},
      {WM_MOUSEMOVE, {100, 80}, false, false, MouseOutcome::EndRun},
      {WM_MOUSEMOVE, {120, 100}, false, true, MouseOutcome::Ignore},
      {WM_MOUSEMOVE, {300, 300}, true, false, MouseOutcome::Follow},
      {WM_LBUTTONDOWN, {100, 100}, false, false, MouseOutcome::EndRun},
      {WM_RBUTTONDOWN, {100, 100}, false, true, MouseOutcome::Ignore},
      {WM_LBUTTONDOWN, {100, 100}, true, false, MouseOutcome::Follow},
  };
  for (const auto& c : cases)
    EXPECT_EQ(mouse_rule(c.msg, at, c.now, c.dialog, c.ignore), c.want)
        << c.msg << " " << c.now.x << "," << c.now.y;
}

// Steps of 19 on both axes stay just under the limit, yet add up to 399 pixels.
TEST(Mouse, SlowCreepingNeverEndsTheRun) {
  POINT remembered{0, 0};
  for (int x = 0; x <= 400; x += 19) {
    POINT now{x, x};
    ASSERT_EQ(mouse_rule(WM_MOUSEMOVE, remembered, now, false, false), MouseOutcome::Follow);
    // Without this the third step, at x = 38, would be measured from 0 and end the run.
    remembered = now;
  }
}
