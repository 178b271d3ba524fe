// dresmond.scr on a real display (its own Xvfb): the saver covers the screen and a key
// ends it; the information dialog's link starts the desktop's URL opener with the
// address as its one argument (a stand-in opener here, found first on PATH).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "info_dialog.h"
#include "testing/programs/runner.h"
#include "testing/programs/xdisplay.h"

namespace {

using plat::testing::Child;
using plat::testing::eventually;

class DresmondOnDisplay : public plat::testing::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (IsSkipped()) return;
    if (!have_xdotool()) GTEST_SKIP() << "xdotool is not installed (scripts/setup installs it)";
  }
};

TEST_F(DresmondOnDisplay, CoversTheScreenAndAKeyEnds) {
  expect_input_rule("dresmond.scr", {"/s"}, {{{"mousemove", "300", "200"}}, {{"key", "a"}, true}});
}

TEST_F(DresmondOnDisplay, LinkStartsTheUrlOpener) {
  namespace fs = std::filesystem;
  fs::path bin = root() / "fakebin", out = root() / "opened.txt";
  fs::create_directories(bin);
  {
    std::ofstream s(bin / "xdg-open");
    s << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" > '" << out.string() << "'\n";
  }
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (bin.string() + ":" + old_path).c_str(), 1);
  Child info("dresmond.scr", {"/c"});
  ::setenv("PATH", old_path.c_str(), 1);
  auto wins = wait_for_windows(info.pid());
  ASSERT_EQ(wins.size(), 1u);
  // The link picture lies in the middle of the dialog, below the title and first line.
  int x = wins[0].x + wins[0].width / 2, y = wins[0].y + 96 + 20 + (wins[0].height - 270 + 22) / 2;
  ASSERT_EQ(xdotool({"mousemove", std::to_string(x), std::to_string(y)}), 0);
  ASSERT_EQ(xdotool({"click", "--repeat", "2", "--delay", "80", "1"}), 0);
  EXPECT_EQ(info.wait(20000), 0);
  std::string line;
  ASSERT_TRUE(eventually([&] {
    std::ifstream in(out);
    return std::getline(in, line) && !line.empty();
  }));
  EXPECT_EQ(line, std::string("1|") + dresmond::kWebSite);
}

}  // namespace
