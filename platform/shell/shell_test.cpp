// The notification-area icon, Windows help and the scripted popup-menu choice.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "shell/display_power.h"
#include "shell/tray.h"
#include "shell/x11_tray.h"
#include "testing/core/fixture.h"
#include "user/host.h"
#include "winapi.h"

namespace {

// Checks the shell calls by what they leave behind: return values, posted messages and the lines
// events() returns. The tests on this fixture call the Windows functions as a program would, then
// compare the recorded lines in order, so changing a line's wording breaks them. The two plain
// TESTs call one function over a table and need neither a window nor the record. The click table
// shares one state across its rows, so their order matters.
class ShellTest : public plat::testing::TempRoot {
 protected:
  HWND window() {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "ShellTestWindow";
    RegisterClass(&wc);
    return CreateWindowEx(0, "ShellTestWindow", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  }
};

TEST_F(ShellTest, IconsAreAddedChangedAndRemovedOnce) {
  HWND w = window();
  // Zero-filling leaves uID at 0, which is the 0 in the recorded lines below.
  NOTIFYICONDATA d{};
  d.cbSize = sizeof d;
  d.hWnd = w;
  d.uFlags = NIF_MESSAGE | NIF_TIP;
  d.uCallbackMessage = WM_USER + 5;
  lstrcpyn(d.szTip, "Tip", sizeof d.szTip);
  EXPECT_TRUE(Shell_NotifyIcon(NIM_ADD, &d));
  EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &d));  // already there
  lstrcpyn(d.szTip, "Other", sizeof d.szTip);
  EXPECT_TRUE(Shell_NotifyIcon(NIM_MODIFY, &d));
  EXPECT_EQ(plat::shell::tray_icon_count(), 1);
  EXPECT_TRUE(plat::shell::tray_click("double"));
  // An unknown button is refused before anything is posted, so the queue read below holds the
  // double click's four messages alone.
  EXPECT_FALSE(plat::shell::tray_click("middle"));
  // The callback messages arrive as the shell sends them.
  std::vector<LPARAM> got;
  MSG m;
  while (PeekMessage(&m, w, WM_USER + 5, WM_USER + 5, PM_REMOVE)) got.push_back(m.lParam);
  // The mouse message travels in lParam; wParam carries the icon's id.
  EXPECT_EQ(got, (std::vector<LPARAM>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));
  EXPECT_TRUE(Shell_NotifyIcon(NIM_DELETE, &d));
  EXPECT_FALSE(Shell_NotifyIcon(NIM_DELETE, &d));
  EXPECT_FALSE(plat::shell::tray_click("left"));
  // Five Shell_NotifyIcon calls leave three lines, because the refused second add and second
  // delete return before recording.
  EXPECT_EQ(events(), (std::vector<std::string>{"tray add 0 Tip", "tray modify 0 Other", "tray delete 0"}));
}

TEST(X11TrayClicks, AreTheShellsCallbackMessages) {
  // (button, press, time in ms) -> messages, in order, with a 500 ms double-click time.
  struct Step {
    int button;
    bool press;
    unsigned long time;
    std::vector<UINT> want;
  } steps[] = {
      {1, true, 1000, {WM_LBUTTONDOWN}},   {1, false, 1050, {WM_LBUTTONUP}},
      {1, true, 1200, {WM_LBUTTONDBLCLK}}, {1, false, 1250, {WM_LBUTTONUP}},
      {1, true, 1300, {WM_LBUTTONDOWN}},   // a third press starts a new pair
      {1, true, 1900, {WM_LBUTTONDOWN}},   // too late for a double click
      {3, true, 2000, {WM_RBUTTONDOWN}},   {3, false, 2010, {WM_RBUTTONUP}},
      {1, true, 2100, {WM_LBUTTONDOWN}},   // a right click between ends the pair
      {2, true, 2200, {}},                 {4, true, 2300, {}},
  };
  // One state runs through all the steps. The press at 1200 is 200 ms after the one at 1000 and
  // makes a double click, while 1900 is 600 ms after 1300 and does not. The press at 2100 is only
  // 200 ms after 1900, but the right click at 2000 has cleared the pair.
  plat::shell::x11::ClickState state;
  for (const Step& s : steps)
    EXPECT_EQ(plat::shell::x11::click_messages(state, s.button, s.press, s.time, 500), s.want) << s.time;
}

TEST_F(ShellTest, TrayIconPicturesAreDrawnOverTheMenuColour) {
  // No icon gives an empty picture, not one filled with the menu colour.
  EXPECT_TRUE(plat::shell::x11::icon_pixels(nullptr).empty());
  HICON icon = LoadIcon(nullptr, IDI_APPLICATION);
  ASSERT_NE(icon, nullptr);
  const auto px = plat::shell::x11::icon_pixels(icon);
  ASSERT_EQ(px.size(), static_cast<std::size_t>(plat::shell::x11::kIconSide * plat::shell::x11::kIconSide));
  const std::uint32_t menu = GetSysColor(COLOR_MENU);
  // GetSysColor keeps red in the low byte and the pixels keep blue there, so the outer bytes swap:
  // 0x112233 becomes 0x332211.
  const std::uint32_t menu_rgb = (menu & 0xFF) << 16 | (menu & 0xFF00) | (menu >> 16 & 0xFF);
  // The background fill alone would make every pixel menu_rgb, so one differing pixel proves that
  // something was drawn over it.
  EXPECT_TRUE(std::any_of(px.begin(), px.end(), [&](std::uint32_t p) { return p != menu_rgb; })) << "the icon shows";
}

TEST_F(ShellTest, HelpRecordsTheControlsTopic) {
  HWND w = window();
  SetWindowLongPtr(w, GWLP_ID, 2004);
  // Pairs of control id and topic, ended by a zero pair; window id 2004 therefore finds topic 25.
  const DWORD pairs[] = {2002, 22, 2004, 25, 0, 0};
  WinHelp(w, "Kwentray.hlp", HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(pairs));
  // Id 9 is not in the pairs, so the same request is recorded with no topic.
  SetWindowLongPtr(w, GWLP_ID, 9);
  WinHelp(w, "Kwentray.hlp", HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(pairs));
  WinHelp(w, "Kwentray.hlp", HELP_CONTEXT, 6);
  WinHelp(w, "Kwentray.hlp", HELP_KEY, reinterpret_cast<ULONG_PTR>("Power Settings"));
  std::vector<std::string> asked;
  // Searching back from position 0 can match only at the start, which makes this a prefix test. It
  // drops other lines, such as the message boxes a missing help file records.
  for (const std::string& e : events())
    if (e.rfind("winhelp", 0) == 0) asked.push_back(e);
  EXPECT_EQ(asked, (std::vector<std::string>{"winhelp Kwentray.hlp control 2004 topic 25",
                                             "winhelp Kwentray.hlp control 9 topic none",
                                             "winhelp Kwentray.hlp topic 6",
                                             "winhelp Kwentray.hlp key Power Settings"}));
}

TEST_F(ShellTest, HelpWithoutItsFileSaysSoInAMessageBox) {
  // Every request for a help file that is not there shows a box naming the file (it
  // answers by itself headless); a file that is there, found as given, beside the
  // program or in the Windows folders, and the end of help show none.
  HWND w = window();
  auto boxes = [&] {
    std::vector<std::string> out;
    for (const std::string& e : events())
      if (e.rfind("messagebox", 0) == 0) out.push_back(e);
    return out;
  };
  WinHelp(w, "Kwentray.hlp", HELP_CONTEXT, 6);
  WinHelp(w, "C:\\WINDOWS\\ORVANEDSP.HLP", HELP_CONTENTS, 0);
  EXPECT_EQ(boxes(), (std::vector<std::string>{
                         "messagebox Help | Cannot find the help file Kwentray.hlp. -> IDOK",
                         "messagebox Help | Cannot find the help file C:\\WINDOWS\\ORVANEDSP.HLP. -> IDOK"}));
  // Empty files are enough, as only their presence counts here. The first is asked for by its full
  // path, the second by its bare name, which must then be found in the SYSTEM folder.
  for (const char* f : {"C:\\WINDOWS\\ORVANEDSP.HLP", "C:\\WINDOWS\\SYSTEM\\Kwentray.hlp"}) {
    HANDLE h = CreateFile(f, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << f;
    CloseHandle(h);
  }
  WinHelp(w, "Kwentray.hlp", HELP_CONTEXT, 6);
  WinHelp(w, "C:\\WINDOWS\\ORVANEDSP.HLP", HELP_KEY, reinterpret_cast<ULONG_PTR>("Main"));
  WinHelp(w, "Missing.hlp", HELP_QUIT, 0);
  // Still the two boxes from before the files were made: the later requests add none, not even the
  // quit that names a missing file.
  EXPECT_EQ(boxes().size(), 2u);
  EXPECT_EQ(events().back(), "winhelp quit");
}

TEST_F(ShellTest, ChangeNoticesAreRecorded) {
  SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
  // With SHCNF_PATH the item is text and ends the line; the call above has no item, so its line
  // stops at the event's name.
  SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_PATH, "C:\\WINDOWS\\Desktop", nullptr);
  EXPECT_EQ(events(), (std::vector<std::string>{"shell notify assoc", "shell notify updatedir C:\\WINDOWS\\Desktop"}));
}

TEST_F(ShellTest, APopupMenuTakesTheScriptedItemOnlyWhenEnabled) {
  HMENU m = CreatePopupMenu();
  AppendMenu(m, MF_STRING, 10, "Ten");
  AppendMenu(m, MF_STRING | MF_GRAYED, 11, "Eleven");
  struct Case {
    UINT choose;
    BOOL got;
  } cases[] = {{10, 10}, {11, 0}, {12, 0}, {0, 0}};
  // With TPM_RETURNCMD the result is the chosen item's id. Item 11 is grayed, 12 is not in the
  // menu and 0 sets no choice, so all three give 0.
  for (const Case& c : cases) {
    if (c.choose) plat::user::choose_menu_item(c.choose);
    EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 0, 0, 0, nullptr, nullptr), c.got) << c.choose;
  }
  // A choice is used once.
  EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 0, 0, 0, nullptr, nullptr), 0);
  // The first line belongs to the first case; it lists the items with their state, then the
  // result.
  EXPECT_EQ(events().front(), "menu track | 10 Ten | 11 Eleven [grayed] -> 10");
  DestroyMenu(m);
}

TEST(SimulatedDisplay, ListsItsStates) {
  struct Case {
    const char* spec;
    unsigned caps;
  } cases[] = {{"standby,suspend,off", 0x710}, {"off", 0x410}, {"suspend+standby", 0x310},
               {"none", 0}, {"", 0}, {"Off", 0}};
  // Names may be joined by a comma or a plus, and case counts, so "Off" gives 0. The full list is
  // the other two masks combined: 0x410 | 0x310 = 0x710.
  for (const Case& c : cases) EXPECT_EQ(plat::power::parse_simulated(c.spec), c.caps) << c.spec;
}

}  // namespace
