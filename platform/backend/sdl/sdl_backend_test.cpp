// The SDL back end on SDL's display-less "dummy" video driver: input translation and
// presenting, without a real display.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "backend/backend.h"
#include "backend/sdl/sdl_keys.h"
#include "testing/core/fixture.h"

namespace {

using plat::backend::InputEvent;

// Gives each test its own back end. Events go in through SDL's process-wide queue, from push_key
// or a direct SDL_PushEvent, and come out through poll() as the InputEvents the back end made of
// them.
class SdlBackendTest : public plat::testing::TempRoot {
 protected:
  void SetUp() override {
    TempRoot::SetUp();
    // Both variables are set before make_sdl, because SDL picks its video driver from the
    // environment when video starts. The last argument, 1, replaces a value already there.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SAVERS_WINDOWED", "1", 1);
    backend_ = plat::backend::make_sdl();
    // Skipping in SetUp keeps the test body from running, so the bodies use backend_ without a
    // null check. TearDown still runs, and resetting an empty pointer does nothing.
    if (!backend_) GTEST_SKIP() << "SDL's dummy video driver is not available";
  }
  void TearDown() override {
    backend_.reset();
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("SAVERS_WINDOWED");
    TempRoot::TearDown();
  }
  // Fills in only the type, state, scan code and modifiers; the key symbol stays 0, so the
  // expected results rest on the physical key and not on a layout. Num Lock travels in the event's
  // own `mod`. SDL_PushEvent copies the event, so a local one is enough.
  static void push_key(SDL_Scancode sc, bool down, Uint16 mod = 0) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = sc;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
  }
  std::vector<InputEvent> poll() {
    std::vector<InputEvent> out;
    backend_->poll(out);
    return out;
  }
  std::unique_ptr<plat::backend::Backend> backend_;
};

TEST_F(SdlBackendTest, KeysBecomeWindowsKeys) {
  poll();  // whatever the window's creation queued
  push_key(SDL_SCANCODE_A, true);
  push_key(SDL_SCANCODE_A, false);
  push_key(SDL_SCANCODE_RIGHT, true);
  push_key(SDL_SCANCODE_KP_8, true, KMOD_NUM);
  push_key(SDL_SCANCODE_KP_8, true);  // Num Lock off: the arrow printed on the key
  push_key(SDL_SCANCODE_F12, true);
  push_key(SDL_SCANCODE_RSHIFT, true);
  push_key(SDL_SCANCODE_KP_ENTER, true);
  auto ev = poll();
  // One row per pushed key, in push order. Keypad 8 shows the Num Lock rule: 0x68 with it on and
  // 0x26 with it off, both with scan 0x48 and not extended.
  struct Want {
    InputEvent::Kind kind;
    int vk, scan;
    bool ext;
  } want[] = {
      {InputEvent::KeyDown, 'A', 0x1E, false}, {InputEvent::KeyUp, 'A', 0x1E, false},
      {InputEvent::KeyDown, 0x27, 0x4D, true}, {InputEvent::KeyDown, 0x68, 0x48, false},
      {InputEvent::KeyDown, 0x26, 0x48, false}, {InputEvent::KeyDown, 0x7B, 0x58, false},
      {InputEvent::KeyDown, 0x10, 0x36, false}, {InputEvent::KeyDown, 0x0D, 0x1C, true},
  };
  // This has to stop the test on a mismatch, since the loop indexes `want` by the size of `ev`.
  ASSERT_EQ(ev.size(), std::size(want));
  for (std::size_t i = 0; i < ev.size(); ++i) {
    EXPECT_EQ(ev[i].kind, want[i].kind) << i;
    EXPECT_EQ(ev[i].vk, want[i].vk) << i;
    EXPECT_EQ(ev[i].scancode, want[i].scan) << i;
    EXPECT_EQ(ev[i].extended, want[i].ext) << i;
  }
}

TEST_F(SdlBackendTest, TextMouseFocusAndQuit) {
  poll();
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  // The bytes C3 A9 are UTF-8 for an accented e; the text is expected to come through byte for
  // byte.
  SDL_strlcpy(e.text.text, "h\xC3\xA9", sizeof e.text.text);
  SDL_PushEvent(&e);
  // SDL_Event is a union, so without a full reset the text bytes would show up as button fields.
  e = SDL_Event{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_RIGHT;
  e.button.clicks = 2;
  e.button.x = 30;
  e.button.y = 40;
  SDL_PushEvent(&e);
  e = SDL_Event{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = 4;  // a side button Windows 95 never knew
  SDL_PushEvent(&e);
  e = SDL_Event{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_PushEvent(&e);
  e = SDL_Event{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  auto ev = poll();
  // Five events went in and four come out: button 4 yields nothing, which puts the focus loss at
  // index 2.
  ASSERT_EQ(ev.size(), 4u);
  EXPECT_EQ(ev[0].kind, InputEvent::Text);
  EXPECT_EQ(ev[0].text, "h\xC3\xA9");
  EXPECT_EQ(ev[1].kind, InputEvent::ButtonDown);
  EXPECT_EQ(ev[1].button, 1);
  EXPECT_TRUE(ev[1].double_click);
  EXPECT_EQ(ev[1].x, 30);
  EXPECT_EQ(ev[1].y, 40);
  EXPECT_EQ(ev[2].kind, InputEvent::FocusLost);
  EXPECT_EQ(ev[3].kind, InputEvent::Quit);
  // Presenting and the cursor calls work without a real display.
  backend_->present();
  // No expectation follows these calls; the test passes if they return.
  backend_->present();
  backend_->show_cursor(false);
  backend_->warp_mouse(10, 10);
  backend_->wait_input(0);
}

TEST(SdlPreview, ABadForeignWindowOpensNothing) {
  // Without a display there is no preview back end, and no window is said missing.
  const char* d = std::getenv("DISPLAY");
  if (!d) {
    // Starts as true so that the check below proves the call itself wrote false.
    bool missing = true;
    EXPECT_EQ(plat::backend::make_x11_preview(0x7FFFFFF0, &missing), nullptr);
    EXPECT_FALSE(missing);
  }
}

// The whole string must be a number from 1 to UINT64_MAX. Signs, spaces and trailing characters
// give no id, though strtoull would let them pass, and so does 2^64 in either base.
TEST(WindowId, DecimalOrHexAfter0x) {
  struct Case {
    const char* text;
    std::optional<std::uint64_t> id;
  } cases[] = {
      {"2097153", 2097153},        {"0x200001", 0x200001},   {"0X1F", 0x1F},   {"0xabcDEF", 0xABCDEF},
      {"18446744073709551615", UINT64_MAX},                  {"0", std::nullopt}, {"0x0", std::nullopt},
      {"", std::nullopt},          {"0x", std::nullopt},     {"-5", std::nullopt}, {"+5", std::nullopt},
      {" 5", std::nullopt},        {"5 ", std::nullopt},     {"12a", std::nullopt}, {"0x12g", std::nullopt},
      {"1e3", std::nullopt},       {"18446744073709551616", std::nullopt}, {"0x10000000000000000", std::nullopt},
      {"010", 10},  // decimal, never octal
  };
  for (const Case& c : cases) EXPECT_EQ(plat::backend::parse_window_id(c.text), c.id) << c.text;
}

}  // namespace
