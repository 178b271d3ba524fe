/*
 * Tests the tray program in two ways: tables of cases call its pure functions directly, and timed
 * text scripts drive WinMain inside the test process. A script queues the menu choice before the
 * click that opens the menu, then states when the program should end. The tests then compare the
 * recorded events that start with a given word, so their order and number count as well as their
 * content.
 */
#include "tray.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "testing/core/fixture.h"
#include "testing/programs/runner.h"

namespace {

// Going from 0x0710 to 0x0410 clears bits 0x0100 and 0x0200 and takes items 101 and 102 away. With
// no state left, the separator before the states goes too.
TEST(MenuZero, HoldsTheSupportedStatesOnly) {
  struct Case {
    LONG caps;
    std::vector<UINT> items;
  } cases[] = {
      {0x0710, {100, 111, 0, 101, 102, 103, 0, 120}},
      {0x0410, {100, 111, 0, 103, 0, 120}},
      {0, {100, 111, 0, 120}},
  };
  for (const Case& c : cases) EXPECT_EQ(MenuZeroItems(c.caps), c.items) << c.caps;
}

// Standby is checked against the capabilities: 1 falls to 0 when bit 0x0100 is clear, while 3
// stays 3 with 0x0110, a word without the 0x0400 bit.
TEST(DefAction, OutOfRangeOrUnsupportedStandbyBecomesTheScreenSaver) {
  struct Case {
    DWORD action;
    LONG caps;
    DWORD valid;
  } cases[] = {{1, 0x0710, 1}, {1, 0x0610, 0}, {3, 0x0110, 3}, {4, 0x0710, 0}, {0xFFFFFFFF, 0x0710, 0}, {0, 0, 0}};
  for (const Case& c : cases) EXPECT_EQ(ValidDefAction(c.action, c.caps), c.valid) << c.action;
}

class TrayRun : public plat::testing::TempRoot {
 protected:
  // Clears the variable here rather than in the test that sets it, so it goes even when an ASSERT
  // ends that test early.
  void TearDown() override {
    TempRoot::TearDown();
    ::unsetenv("SAVERS_DPMS");
  }
  int run(const std::string& script) { return plat::testing::run_in_process(WinMain, {}, script, "kwentray.exe"); }
  // The 2000 ms allowance covers the double-click time, since a single left click opens the menu
  // only after it has passed. exit_at(5000) clicks at 5000 and expects code 0 at 7000.
  static std::string exit_at(int t) {
    return "at " + std::to_string(t) + " menu 120\nat " + std::to_string(t) + " tray click left\nat " +
           std::to_string(t + 2000) + " expect-exit 0\n";
  }
  std::vector<std::string> with_prefix(const std::string& prefix) const {
    std::vector<std::string> v;
    for (const auto& e : events())
      if (e.rfind(prefix, 0) == 0) v.push_back(e);
    return v;
  }
  static constexpr char kSaver[] = "start C:\\WINDOWS\\SYSTEM\\Kwentray Screen Saver.scr";
};

// Item 103 must give state 4 but item 101 state 1, so the state is not simply the id less 100.
TEST_F(TrayRun, StateItemsRunTheInstalledSaverWithTheirState) {
  std::string script = "at 1000 menu 103\nat 1000 tray click left\n"
                       "at 3000 menu 101\nat 3000 tray click left\n" + exit_at(5000);
  ASSERT_EQ(run(script), 0);
  EXPECT_EQ(with_prefix("start "),
            (std::vector<std::string>{std::string(kSaver) + " -s 4 -> recorded",
                                      std::string(kSaver) + " -s 1 -> recorded"}));
  // The screen-saving setting is left alone; the icon comes and goes.
  EXPECT_TRUE(with_prefix("spi screensaveactive").empty());
  EXPECT_EQ(with_prefix("tray "), (std::vector<std::string>{"tray add 0 Kwenlo", "tray delete 0"}));
}

// Still running just before the double-click time has passed, ended just after.
class TrayClickTiming : public TrayRun, public ::testing::WithParamInterface<int> {};

TEST_P(TrayClickTiming, ASingleClickOpensMenuZeroAfterTheDoubleClickTime) {
  const int t = 1000 + static_cast<int>(GetDoubleClickTime()) + GetParam();
  std::string script = "at 1000 menu 120\nat 1000 tray click left\nat " + std::to_string(t) + " expect-exit 0\n";
  // The early check must find the program still running, which run reports as 99.
  EXPECT_EQ(run(script), GetParam() < 0 ? 99 : 0);
}

INSTANTIATE_TEST_SUITE_P(Around, TrayClickTiming, ::testing::Values(-20, 20));

TEST_F(TrayRun, DoubleClickRunsTheDefaultActionEvenWithoutAScreenSaverChosen) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKey(HKEY_CURRENT_USER, kwenlo::kSettingsKey, &key), ERROR_SUCCESS);
  DWORD zero = 0;
  RegSetValueEx(key, "DefAction", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&zero), sizeof zero);
  RegCloseKey(key);
  ASSERT_EQ(run("at 1000 tray click double\n" + exit_at(3000)), 0);
  EXPECT_EQ(with_prefix("screensave"), std::vector<std::string>{"screensave -> none"});
  // No menu came from the double click; the one menu shown (to exit) grays item 100.
  auto menus = with_prefix("menu track");
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_NE(menus[0].find("100 Start &Windows Screen Saver [default] [grayed]"), std::string::npos) << menus[0];
  EXPECT_TRUE(with_prefix("start ").empty());
}

TEST_F(TrayRun, ToggleSwitchesScreenSavingAndTheCheckFollows) {
  std::string script = "at 1000 menu 111\nat 1000 tray click left\n" + exit_at(3000);
  ASSERT_EQ(run(script), 0);
  EXPECT_EQ(with_prefix("spi screensaveactive"), std::vector<std::string>{"spi screensaveactive 0 flags 2"});
  auto menus = with_prefix("menu track");
  // The first menu is shown before the toggle takes effect and the second after it, so only the
  // second carries the check.
  ASSERT_EQ(menus.size(), 2u);
  EXPECT_EQ(menus[0].find("[checked]"), std::string::npos);
  EXPECT_NE(menus[1].find("111 &Disable Windows Screen Saver [checked]"), std::string::npos) << menus[1];
}

TEST_F(TrayRun, ASecondStartEndsSilently) {
  // A bare window of the tray's class plays the copy already running; the class must be registered
  // before CreateWindowEx can use it.
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = kTrayClass;
  RegisterClass(&wc);
  ASSERT_TRUE(CreateWindowEx(0, kTrayClass, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(run("at 1000 expect-exit 0\n"), 0);
  EXPECT_TRUE(with_prefix("tray ").empty());
  EXPECT_TRUE(with_prefix("messagebox").empty());
}

TEST_F(TrayRun, WithoutPowerManagementItWarnsAndOffersNoStates) {
  ::setenv("SAVERS_DPMS", "none", 1);
  ASSERT_EQ(run(exit_at(1000)), 0);
  auto boxes = with_prefix("messagebox Kwentray | Your computer system does not have the VESA DPMS support");
  EXPECT_EQ(boxes.size(), 1u);
  auto menus = with_prefix("menu track");
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].find("101"), std::string::npos) << menus[0];
  EXPECT_EQ(menus[0].find("103"), std::string::npos) << menus[0];
}

struct CloseCase {
  const char* close;  // the script action that closes the window
  // nullopt means the value is absent from the registry.
  std::optional<std::uint32_t> stored;
  const char* name;
};

class TrayProperties : public TrayRun, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(TrayProperties, KeepTheChoiceOnOkOrCloseAndDropItOnCancel) {
  const CloseCase& c = GetParam();
  // Control 1004 is IDC_ACTION_SAVER + 3, the off action, hence the stored 3. After Cancel the
  // value must still be absent.
  std::string script = "at 1000 menu 200\nat 1000 tray click right\n"
                       "at 1500 dlg click 1004\n"
                       "at 2000 " + std::string(c.close) + "\n" + exit_at(3000);
  ASSERT_EQ(run(script), 0);
  EXPECT_EQ(plat::testing::registry_dword(HKEY_CURRENT_USER, kwenlo::kSettingsKey, "DefAction"), c.stored);
}

INSTANTIATE_TEST_SUITE_P(Closing, TrayProperties,
                         ::testing::Values(CloseCase{"dlg click 1", 3, "Ok"}, CloseCase{"key Alt+F4", 3, "CloseBox"},
                                           CloseCase{"dlg click 2", std::nullopt, "Cancel"}),
                         [](const ::testing::TestParamInfo<CloseCase>& i) { return std::string(i.param.name); });

}  // namespace
