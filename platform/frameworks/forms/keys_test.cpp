// The keyboard on the run time's forms, headless: the focus a form gets back when it
// is activated again (after a message box too), the default button's mark following
// the focus, and Alt with a caption's underlined letter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frameworks/forms/forms.h"
#include "frameworks/forms/lists.h"
#include "testing/core/fixture.h"
#include "testing/programs/runner.h"

namespace {

using namespace forms;

std::vector<std::string> trace;
std::function<void()> program_start;

int WINAPI TestMain(HINSTANCE, HINSTANCE, LPSTR cmd, int) { return RunProgram(cmd, program_start); }

class FormKeys : public plat::testing::TempRoot {
 protected:
  void SetUp() override {
    TempRoot::SetUp();
    trace.clear();
  }
  void TearDown() override {
    program_start = nullptr;
    TempRoot::TearDown();
  }
};

bool marked_default(const WindowedControl& b) {
  return (GetWindowLongPtr(b.hWnd(), GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON;
}

TEST_F(FormKeys, TheFocusComesBackOnActivationAndTheDefaultMarkFollowsIt) {
  Form form("frmMain");
  TextBox text(&form, "txtName", 101);
  CommandButton ok(&form, "cmdOK", 1, "OK");
  CommandButton other(&form, "cmdOther", 102, "Other");
  ok.Default = true;
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "FormKeysOther";
  RegisterClass(&wc);
  program_start = [&] {
    form.Show();
    DoEvents();
    EXPECT_EQ(GetFocus(), text.hWnd());
    EXPECT_TRUE(marked_default(ok));
    other.SetFocus();
    DoEvents();
    EXPECT_TRUE(marked_default(other));
    EXPECT_FALSE(marked_default(ok));
    // Another window active and back: the focus returns to the button.
    HWND away = CreateWindowEx(0, "FormKeysOther", "Other", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 100, 100,
                               nullptr, nullptr, nullptr, nullptr);
    SetActiveWindow(away);
    DoEvents();
    EXPECT_NE(GetFocus(), other.hWnd());
    SetActiveWindow(form.hWnd());
    DoEvents();
    EXPECT_EQ(GetFocus(), other.hWnd());
    DestroyWindow(away);
    text.SetFocus();
    DoEvents();
    EXPECT_FALSE(marked_default(other));
    EXPECT_TRUE(marked_default(ok));
    End();
  };
  EXPECT_EQ(plat::testing::run_in_process(TestMain, {}), 0);
}

// The settings of a saver, worked by keys: Tab to Help, Space, OK on the message box;
// the form answers Tab and Escape again. Alt with a letter clicks a
// button, check box or option button, or focuses the control after a label or frame;
// a control that is no tab stop is passed over.
TEST_F(FormKeys, KeysAfterAMessageBoxAndMnemonics) {
  Form form("frmSettings");
  form.Width = 6000, form.Height = 4000;
  Label lblDelay(&form, "lblDelay", 201, "&Delay");
  TextBox txtDelay(&form, "txtDelay", 202);
  Frame fraMode(&form, "fraMode", 203, "&Mode");
  OptionButton optSlow(&form, "optSlow", 204, "Slow", 1), optFast(&form, "optFast", 205, "&Fast", 1);
  CheckBox chkSound(&form, "chkSound", 206, "&Sound");
  TextBox txtSkipped(&form, "txtSkipped", 207);
  txtSkipped.TabStop = false;
  CommandButton cmdOK(&form, "cmdOK", 1, "OK"), cmdCancel(&form, "cmdCancel", 2, "Cancel"),
      cmdHelp(&form, "cmdHelp", 208, "&Help");
  cmdOK.Default = true;
  cmdCancel.Cancel = true;
  int y = 100;
  for (Control* c : form.Controls()) c->Move(100, y += 400, 2000, 300);
  optSlow.OnClick = [&] { trace.push_back("slow"); };
  optFast.OnClick = [&] { trace.push_back("fast"); };
  chkSound.OnClick = [&] { trace.push_back("sound " + std::to_string(chkSound.Value())); };
  cmdHelp.OnClick = [&] {
    trace.push_back("help");
    MsgBox("No help.");
    trace.push_back("help closed");
  };
  cmdOK.OnClick = [&] { trace.push_back("ok " + txtDelay.Text()); };
  cmdCancel.OnClick = [&] {
    trace.push_back("cancel");
    Unload(form);
  };
  program_start = [&] { form.Show(true); };
  int code = plat::testing::run_in_process(TestMain, {},
                                           "at 100 key Alt+S\n"        // sound 1, the focus on it
                                           "at 150 key Tab\n"          // -> OK (the text box is no stop)
                                           "at 200 key Tab\n"          // -> Cancel
                                           "at 250 key Tab\n"          // -> Help
                                           "at 300 key space\n"
                                           "at 400 dlg click 1\n"      // the message box's OK
                                           "at 500 key Shift+Tab\n"    // -> Cancel
                                           "at 550 key Shift+Tab\n"    // -> OK
                                           "at 600 key Alt+D\n"        // -> txtDelay
                                           "at 650 text 9\n"
                                           "at 700 key Alt+M\n"        // -> optSlow
                                           "at 750 key space\n"
                                           "at 800 key Alt+F\n"
                                           "at 850 key Alt+X\n"
                                           "at 900 key Return\n"       // on an option button: OK
                                           "at 950 key Escape\n"
                                           "at 3000 expect-exit 0\n");
  EXPECT_EQ(code, 0);
  EXPECT_EQ(trace, (std::vector<std::string>{"sound 1", "help", "help closed", "slow", "fast", "ok 9", "cancel"}));
}

// A modal form opened from a button and closed gives the focus back to that button.
TEST_F(FormKeys, AModalFormGivesTheFocusBackToTheButtonThatOpenedIt) {
  Form main("frmMain"), options("frmOptions");
  CommandButton first(&main, "cmdFirst", 101, "First"), open(&main, "cmdOptions", 102, "&Options"),
      after(&main, "cmdAfter", 103, "After");
  CommandButton cancel(&options, "cmdCancel", 2, "&Cancel");
  cancel.Cancel = true;
  first.OnClick = [] { trace.push_back("first"); };
  open.OnClick = [&] {
    options.Show(true);
    trace.push_back("options closed");
  };
  cancel.OnClick = [&] { Unload(options); };
  after.OnClick = [] {
    trace.push_back("after");
    End();
  };
  program_start = [&] { main.Show(); };
  int code = plat::testing::run_in_process(
      TestMain, {}, "at 100 key Alt+O\nat 200 key Escape\nat 300 key Tab\nat 400 key space\nat 1000 expect-exit 0\n");
  EXPECT_EQ(code, 0);
  EXPECT_EQ(trace, (std::vector<std::string>{"options closed", "after"}));
}

}  // namespace
