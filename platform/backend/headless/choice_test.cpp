// The back-end choice.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "testing/core/fixture.h"
#include "user/host.h"

namespace {

// The environment belongs to the whole process, so the fixture saves the variables these tests
// change and puts them back afterwards.
class Choice : public plat::testing::TempRoot {
 protected:
  void SetUp() override {
    TempRoot::SetUp();
    for (const char* v : {"SAVERS_BACKEND", "DISPLAY", "WAYLAND_DISPLAY"}) {
      const char* old = std::getenv(v);
      // Copies the text, since a later setenv() may invalidate getenv()'s pointer; nullopt keeps
      // unset apart from empty.
      saved.emplace_back(v, old ? std::optional<std::string>(old) : std::nullopt);
    }
  }
  void TearDown() override {
    for (auto& [k, v] : saved) {
      if (v) ::setenv(k.c_str(), v->c_str(), 1); else ::unsetenv(k.c_str());
    }
    // Chooses again once the variables are restored, so later tests do not inherit this test's
    // back end.
    plat::user::choose_backend();
    TempRoot::TearDown();
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST_F(Choice, HeadlessWhenAskedOrWhenNoDisplayIsNamed) {
  ::setenv("SAVERS_BACKEND", "headless", 1);
  ::setenv("DISPLAY", ":0", 1);
  // DISPLAY is set here, so the explicit request has to win over it.
  plat::user::choose_backend();
  EXPECT_STREQ(plat::user::host().name(), "headless");
  EXPECT_TRUE(plat::user::headless());
  ::unsetenv("SAVERS_BACKEND");
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  plat::user::choose_backend();
  EXPECT_STREQ(plat::user::host().name(), "headless");
}

}  // namespace
