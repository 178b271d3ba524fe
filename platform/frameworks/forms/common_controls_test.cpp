// The run time's further controls: option-button arrays, list and combo boxes, scroll
// bars, the slider, the tab strip and the toolbar, driven by scripts and by the
// messages their windows send when the user works them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frameworks/forms/common_controls.h"
#include "testing/core/fixture.h"
#include "testing/programs/runner.h"

namespace {

using namespace forms;

// The program body of the running test. It is a global because Entry has the fixed WinMain
// signature and cannot capture anything.
std::function<void()> start;
int WINAPI Entry(HINSTANCE, HINSTANCE, LPSTR cmd, int) { return RunProgram(cmd, start); }

class FormsControls : public plat::testing::TempRoot {
 protected:
  void TearDown() override {
    // The function holds references to locals of the finished test, so it must not outlive it.
    start = nullptr;
    TempRoot::TearDown();
  }
};

TEST_F(FormsControls, ScriptedChoicesRunTheirEvents) {
  std::vector<std::string> trace;
  Form f("frmTest");
  f.Width = 9000, f.Height = 6000;
  OptionButton a(&f, "opt", 201, "A", 1), b(&f, "opt", 202, "B", 1), other(&f, "optOther", 203, "C", 2);
  // The numeric ids given here are the ones the script below uses to name its targets.
  ListBox list(&f, "lst", 210);
  ComboBox combo(&f, "cbo", 211);
  ImageList images;
  Toolbar bar(&f, "tb", 300, &images);
  CommandButton cancel(&f, "cmdCancel", 2, "Cancel");
  cancel.Cancel = true;
  a.Move(100, 100, 1500, 300), b.Move(100, 400, 1500, 300), other.Move(100, 700, 1500, 300);
  list.Move(2000, 100, 2000, 1500), combo.Move(4500, 100, 2000, 300);
  bar.Move(100, 2000);
  for (const char* item : {"one", "two", "three"}) list.AddItem(item), combo.AddItem(item);
  bar.AddButton("new", "New pattern");
  bar.AddButton("open", "Retrieve saved path");
  a.OnClick = [&] { trace.push_back("a"); };
  b.OnClick = [&] { trace.push_back("b"); };
  other.OnClick = [&] { trace.push_back("other"); };
  list.OnClick = [&] { trace.push_back("list " + list.List(list.ListIndex())); };
  combo.OnClick = [&] { trace.push_back("combo " + std::to_string(combo.ListIndex())); };
  bar.OnButtonClick = [&](const std::string& key) { trace.push_back("bar " + key); };
  cancel.OnClick = [&] { Unload(f); };
  start = [&] {
    // Setting the values before Show runs the handlers while there are no windows yet, which puts
    // "a" and "other" at the head of the trace.
    a.SetValue(true);
    other.SetValue(true);
    f.Show(true);
  };
  EXPECT_EQ(bar.ButtonId("open"), 301);
  EXPECT_EQ(bar.ButtonTip("new"), "New pattern");
  // Escape reaches cmdCancel through PreTranslate; its handler unloads the form, which ends the
  // modal loop and lets the program finish.
  int code = plat::testing::run_in_process(Entry, {},
                                           "at 100 dlg check 202 1\nat 200 dlg select 210 1\n"
                                           "at 300 dlg select 211 2\nat 400 dlg click 301\nat 500 dlg click 300\n"
                                           "at 600 key Escape\n");
  EXPECT_EQ(code, 0);
  EXPECT_EQ(trace, (std::vector<std::string>{"a", "other", "b", "list two", "combo 2", "bar open", "bar new"}));
  EXPECT_FALSE(a.Value());
  EXPECT_TRUE(b.Value());
  EXPECT_TRUE(other.Value());  // another array is another group
  // "two" was selected at index 1; with "one" removed it moves to index 0 and stays selected.
  list.RemoveItem(0);
  EXPECT_EQ(list.ListIndex(), 0);
  EXPECT_EQ(list.List(0), "two");
  // Two items are left, so 5 and 7 are both out of range.
  EXPECT_THROW(list.RemoveItem(5), RuntimeError);
  EXPECT_THROW(list.SetListIndex(7), RuntimeError);
}

TEST_F(FormsControls, ScrollBarsSlidersAndTabsFollowTheirWindows) {
  std::vector<std::string> trace;
  Form f("frmTest");
  f.Width = 9000, f.Height = 6000;
  ScrollBar h(&f, "hscr", 220);
  ScrollBar v(&f, "vscr", 221, true);
  Slider slider(&f, "sldr", 222);
  TabStrip tabs(&f, "tab", 223);
  h.Move(100, 100, 3000, 255), v.Move(3500, 100, 255, 2000);
  slider.Move(100, 600, 3000, 450);
  tabs.Move(100, 1500, 6000, 3000);
  // The value 0 already lies in the range and OnChange is not set yet, so this leaves no trace.
  h.SetRange(0, 10), h.LargeChange = 5;
  slider.Min = 1, slider.Max = 5;
  tabs.AddTab("About", "about", "About this"), tabs.AddTab("General"), tabs.AddTab("Rules");
  h.OnChange = [&] { trace.push_back("h " + std::to_string(h.Value())); };
  slider.OnChange = [&] { trace.push_back("slider " + std::to_string(slider.Value())); };
  tabs.OnClick = [&] { trace.push_back("tab " + std::to_string(tabs.SelectedIndex())); };
  start = [&] {
    // Load without Show is enough here: the windows exist and take messages while hidden.
    f.Load();
    // What the windows send when the user works them.
    SendMessage(f.hWnd(), WM_HSCROLL, SB_LINERIGHT, reinterpret_cast<LPARAM>(h.hWnd()));
    // With LargeChange 5 the value goes from 1 to 6, and the next page would reach 11.
    SendMessage(f.hWnd(), WM_HSCROLL, SB_PAGERIGHT, reinterpret_cast<LPARAM>(h.hWnd()));
    SendMessage(f.hWnd(), WM_HSCROLL, SB_PAGERIGHT, reinterpret_cast<LPARAM>(h.hWnd()));  // held at 10
    SendMessage(f.hWnd(), WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 3), reinterpret_cast<LPARAM>(h.hWnd()));
    // The key goes to the track bar itself, which moves and then tells the form with a scroll
    // message.
    SendMessage(slider.hWnd(), WM_KEYDOWN, VK_RIGHT, 0);
    RECT r{};
    // The click lands in the middle of the third tab, wherever the strip has laid it out.
    SendMessage(tabs.hWnd(), TCM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r));
    LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    SendMessage(tabs.hWnd(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessage(tabs.hWnd(), WM_LBUTTONUP, 0, at);
    // Clamped to 0, which differs from 3, so OnChange runs once more.
    h.SetValue(-4);
    Unload(f);
  };
  EXPECT_EQ(plat::testing::run_in_process(Entry, {}), 0);
  EXPECT_EQ(trace, (std::vector<std::string>{"h 1", "h 6", "h 10", "h 3", "slider 2", "tab 2", "h 0"}));
  EXPECT_EQ(tabs.Tabs()[0].ToolTipText, "About this");
}

}  // namespace
