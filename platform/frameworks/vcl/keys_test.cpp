// The keyboard on the library's forms, headless: the focus a form starts with and gets
// back when it is activated again, the default button's mark following the focus, Enter
// in a folder list, and keys from a script (Tab, Shift+Tab, Alt with a letter).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frameworks/vcl/vcl.h"
#include "testing/core/fixture.h"
#include "testing/programs/runner.h"

namespace {

class VclKeys : public plat::testing::TempRoot {
 protected:
  void SetUp() override {
    TempRoot::SetUp();
    vcl::Application().Initialize();
  }
};

bool marked_default(const vcl::TControl& b) {
  return (GetWindowLongPtr(b.Handle(), GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON;
}

HWND other_window() {
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "VclKeysOther";
  RegisterClass(&wc);
  return CreateWindowEx(0, "VclKeysOther", "Other", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 100, 100, nullptr,
                        nullptr, nullptr, nullptr);
}

TEST_F(VclKeys, FocusOnShowAndReturnTheDefaultMarkAndEnterInAFolderList) {
  write_win("C:\\DATA\\SUB\\a.jpg", "x");
  vcl::TForm f;
  vcl::TLabel label(&f, 10, "&Name:");
  vcl::TEdit edit(&f, 11);
  vcl::TDirectoryListBox dirs(&f, 12);
  vcl::TButton ok(&f, 1, "OK"), other(&f, 13, "Other");
  ok.Default = true;
  int clicks = 0;
  ok.OnClick = [&] { ++clicks; };
  ASSERT_TRUE(dirs.SetDirectory("C:\\DATA"));
  f.Show();
  vcl::Application().ProcessMessages();
  // The first control in tab order has the focus; the Default button the mark.
  EXPECT_EQ(GetFocus(), edit.Handle());
  EXPECT_TRUE(marked_default(ok));

  // A focused button takes the mark; elsewhere it goes back to the Default button.
  SetFocus(other.Handle());
  vcl::Application().ProcessMessages();
  EXPECT_TRUE(marked_default(other));
  EXPECT_FALSE(marked_default(ok));
  SetFocus(dirs.Handle());
  vcl::Application().ProcessMessages();
  EXPECT_FALSE(marked_default(other));
  EXPECT_TRUE(marked_default(ok));

  // Another window active and back: the focus returns to the folder list.
  HWND away = other_window();
  SetActiveWindow(away);
  vcl::Application().ProcessMessages();
  EXPECT_NE(GetFocus(), dirs.Handle());
  SetActiveWindow(f.Handle());
  vcl::Application().ProcessMessages();
  EXPECT_EQ(GetFocus(), dirs.Handle());
  DestroyWindow(away);

  // Enter opens the chosen folder rather than pressing OK.
  SendMessage(dirs.Handle(), LB_SETCURSEL, 2, 0);  // "C:\", "  DATA", "    SUB"
  PostMessage(dirs.Handle(), WM_KEYDOWN, VK_RETURN, 0);
  vcl::Application().ProcessMessages();
  EXPECT_EQ(dirs.Directory(), "C:\\DATA\\SUB");
  EXPECT_EQ(clicks, 0);
}

// Only the checked radio button of a group is a tab stop; the arrows move through the
// group and check the button they reach.
TEST_F(VclKeys, ArrowsMoveThroughARadioGroup) {
  vcl::TForm f;
  vcl::TRadioButton german(&f, 10, "Deutsch", true), english(&f, 11, "English", true);
  vcl::TButton ok(&f, 1, "OK");
  std::vector<std::string> clicks;
  german.OnClick = [&] { clicks.push_back("german"); };
  english.OnClick = [&] { clicks.push_back("english"); };
  german.SetChecked(true);
  english.SetChecked(false);
  f.Show();
  vcl::Application().ProcessMessages();
  EXPECT_EQ(GetFocus(), german.Handle());
  auto key = [&](WPARAM vk) {
    PostMessage(GetFocus(), WM_KEYDOWN, vk, 0);
    vcl::Application().ProcessMessages();
  };
  key(VK_TAB);
  EXPECT_EQ(GetFocus(), ok.Handle());  // the unchecked button is passed over
  SetFocus(german.Handle());
  key(VK_DOWN);
  EXPECT_EQ(GetFocus(), english.Handle());
  EXPECT_TRUE(english.Checked());
  key(VK_DOWN);  // round to the first
  EXPECT_EQ(GetFocus(), german.Handle());
  EXPECT_TRUE(german.Checked());
  EXPECT_EQ(clicks, (std::vector<std::string>{"english", "german"}));
}

// ---- Keys from a script ----------------------------------------------------------------

std::vector<std::string> trace;

class ScriptForm : public vcl::TForm {
 public:
  ScriptForm() {
    Width = 400, Height = 200;
    pages.AddPage(&page1);
    pages.AddPage(&page2);
    ok.Default = true;
    cancel.Cancel = true;
    for (vcl::TControl* c : std::initializer_list<vcl::TControl*>{&speed, &left, &label, &mode, &units})
      c->Page = &page1;
    units.FocusControl = &speed;  // a label after the edit it names
    hidden.Page = &page2;
    pages.SetBounds(0, 0, 200, 150);
    left.OnClick = [this] { trace.push_back(std::string("left ") + (left.Checked() ? "1" : "0")); };
    hidden.OnClick = [] { trace.push_back("hidden"); };
    ok.OnClick = [this] { trace.push_back("ok " + speed.Text() + " " + mode.Text()); };
    cancel.OnClick = [this] {
      trace.push_back("cancel");
      Close();
    };
  }
  vcl::TTabSheet page1{"One"}, page2{"Two"};
  vcl::TButton ok{this, 1, "OK"}, cancel{this, 2, "&Abbrechen"};
  vcl::TPageControl pages{this, 100};
  vcl::TEdit speed{this, 101};
  vcl::TCheckBox left{this, 102, "Spur &links"};
  vcl::TLabel label{this, 103, "&Modus:"};
  vcl::TEdit mode{this, 104};
  vcl::TLabel units{this, 105, "&Vielfache"};
  vcl::TCheckBox hidden{this, 201, "&Hidden"};
};

int WINAPI script_program(HINSTANCE, HINSTANCE, LPSTR, int) {
  vcl::Application().Initialize();
  auto form = vcl::CreateForm<ScriptForm>();
  vcl::Application().Run();
  return 0;
}

// Tab order runs as the controls were made, a page control's page after it; Shift+Tab
// goes back; Alt with a letter clicks its check box or button, or focuses its label's
// FocusControl or else what follows the label; a letter of a hidden page or of no
// caption does nothing.
TEST_F(VclKeys, TabShiftTabAndMnemonicsFromAScript) {
  trace.clear();
  int code = plat::testing::run_in_process(script_program, {},
                                           "at 200 key Tab\n"          // OK -> Abbrechen
                                           "at 250 key Tab\n"          // -> the page control
                                           "at 300 key Tab\n"          // -> speed
                                           "at 350 text 5\n"
                                           "at 400 key Tab\n"          // -> left
                                           "at 450 key space\n"
                                           "at 500 key Alt+M\n"        // -> mode
                                           "at 550 text 2\n"
                                           "at 560 key Alt+V\n"        // -> speed, its text selected
                                           "at 570 text 1\n"
                                           "at 600 key Alt+L\n"
                                           "at 650 key Alt+H\n"
                                           "at 700 key Alt+Q\n"
                                           "at 750 key Shift+Tab\n"    // -> speed
                                           "at 800 key Shift+Tab\n"    // -> the page control
                                           "at 850 key Shift+Tab\n"    // -> Abbrechen
                                           "at 900 key Shift+Tab\n"    // -> OK
                                           "at 950 key space\n"
                                           "at 1000 key Alt+A\n"
                                           "at 3000 expect-exit 0\n");
  EXPECT_EQ(code, 0);
  EXPECT_EQ(trace, (std::vector<std::string>{"left 1", "left 0", "ok 1 2", "cancel"}));
}

}  // namespace
