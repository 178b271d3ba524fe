// Test support of the engine: the shell's globals, a host whose values the tests set,
// and a fixture that chooses the screen, seeds app.rand and starts without a layout.
#pragma once
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "engine/host.h"
#include "engine/layout.h"
#include "engine/saver.h"
#include "ft_gui_test_util.h"
#include "ftglobals.h"

namespace engine_test {

// A host with the default answers and regime values that the tests choose.
class TestHost : public SaverHost {
 public:
  TestHost() {
    for (int i = 0; i < 75; ++i) regime_values[i] = static_cast<float>((i * 37 % 100) / 100.0);
    for (int i = 0; i < 4; ++i) side_keep_chances[i] = 0.5f;
  }
  bool no_msg() override { return messages_after < 0 || --messages_after > 0; }
  // While a message is only pretended, the real queue's wait would not see it: the
  // waits look again at once.
  void wait_msg(std::uint32_t ms) override {
    ++waits;
    if (messages_after < 0) SaverHost::wait_msg(ms);
  }
  int waits = 0;
  // The layout's arrangement pick (salt 1000) gives forced_arrangement when set.
  std::int32_t pick_weighted(const Array<float>& probs, std::int32_t salt) override {
    if (salt == 1000 && forced_arrangement >= 0) return forced_arrangement;
    return SaverHost::pick_weighted(probs, salt);
  }
  int forced_arrangement = -1;
  // Number of queue looks after which a message "waits" (negative: never).
  int messages_after = -1;
};

class EngineFixture : public ft_test::ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    set_saver_host(&h);
    reset_engine();
  }
  void TearDown() override {
    clear_areas();
    set_saver_host(nullptr);
    ScreenFixture::TearDown();
  }
  // A fresh screen, seed and empty layout.
  void start(const std::string& mode, int seed, const char* cmd = "") {
    choose_screen(mode, seed, cmd);
    reset_engine();
  }
  void reset_engine() {
    app.display.pal();  // the palette exists before any design, as under the shell
    clear_areas();
    spread = 0;
    layout_budget = -1;
    layout_phase = 0;
    gap_mode = false;
    horizon_fraction = 0.5f;
    run_total = 0;
    fade_total = 0;
  }
  static std::string dump(const Saver& s) {
    std::ostringstream os;
    s.print(os);
    return os.str();
  }
  TestHost h;
};

}  // namespace engine_test
