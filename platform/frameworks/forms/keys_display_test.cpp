// A form of the run time worked by real keys on a display of its own (Xvfb, with and
// without openbox), in this process: Alt with a caption's underlined letter clicks a
// check box or button and a label's letter focuses the next control; after a message
// box the form has the focus back on the control that had it, so Tab, Shift+Tab,
// Space and Escape go on working.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "frameworks/forms/forms.h"
#include "kernel/state.h"
#include "testing/programs/xdisplay.h"

namespace {

using plat::testing::eventually;
using plat::testing::Trace;

class FormKeysOnDisplay : public plat::testing::OwnDisplayTest {};

TEST_F(FormKeysOnDisplay, MnemonicsAndTabKeepWorkingAfterAMessageBox) {
  for (bool wm : {false, true}) {
    SCOPED_TRACE(wm ? "openbox" : "no window manager");
    std::string why;
    if (!own_display(wm, &why)) GTEST_SKIP() << "no display of its own for this test: " << why;
    Trace trace;
    forms::Form form("frmKeys");
    form.Caption = "Keys";
    form.Border = forms::BorderStyle::FixedDialog;
    form.Left = form.Top = 1500;
    form.Width = 5400, form.Height = 3600;
    forms::TextBox txtName(&form, "txtName", 101);
    forms::Label lblDelay(&form, "lblDelay", 102, "&Delay");
    forms::TextBox txtDelay(&form, "txtDelay", 103);
    forms::CheckBox chkSound(&form, "chkSound", 104, "&Sound");
    forms::CommandButton cmdOK(&form, "cmdOK", 1, "OK");
    forms::CommandButton cmdCancel(&form, "cmdCancel", 2, "Cancel");
    forms::CommandButton cmdHelp(&form, "cmdHelp", 105, "&Help");
    txtName.Move(300, 300, 2400, 330);
    lblDelay.Move(300, 800, 1000, 300);
    txtDelay.Move(1400, 800, 1300, 330);
    chkSound.Move(300, 1300, 2400, 330);
    cmdOK.Move(3000, 300, 1500, 400);
    cmdCancel.Move(3000, 800, 1500, 400);
    cmdHelp.Move(3000, 1300, 1500, 400);
    cmdOK.Default = true;
    cmdCancel.Cancel = true;
    chkSound.OnClick = [&] { trace.add("sound " + std::to_string(chkSound.Value())); };
    cmdHelp.OnClick = [&] {
      trace.add("help");
      forms::MsgBox("No help here.", forms::vbOKOnly, "Help");
      trace.add("help closed");
    };
    cmdOK.OnClick = [&] { trace.add("ok " + txtName.Text() + " " + txtDelay.Text()); };
    cmdCancel.OnClick = [&] {
      trace.add("cancel");
      forms::Unload(form);
    };

    // The keys come from a thread of their own while this one runs the form; each step
    // waits for what the last one did. Should a step not come, the form is closed.
    std::string failed;
    std::thread keys([&] {
      // The message box shows inside the display's window: it is looked for by its
      // caption.
      failed = give_steps(
          trace,
          [] {
            HWND b = FindWindow(nullptr, "Help");
            return b && IsWindowVisible(b);
          },
          {{{"type", "n"}, ""},
           {{"key", "alt+s"}, "sound 1"},
           {{"key", "alt+d"}, ""},
           {{"type", "7"}, ""},
           {{"key", "alt+h"}, "help", true},
           {{"key", "Return"}, "help closed"},
           // The focus is back on Help: Tab leaves it for the first control, Shift+Tab
           // comes back and goes on to OK.
           {{"key", "Tab", "shift+Tab", "shift+Tab", "shift+Tab", "space"}, "ok n 7"},
           {{"key", "Escape"}, "cancel"}});
      if (!failed.empty()) eventually([&] { return !form.Loaded() || (PostMessage(form.hWnd(), WM_CLOSE, 0, 0), false); }, 10000);
    });
    forms::RunProgram("", [&] { form.Show(); });
    keys.join();
    EXPECT_TRUE(failed.empty()) << failed;
    EXPECT_EQ(trace.all(), (std::vector<std::string>{"sound 1", "help", "help closed", "ok n 7", "cancel"}));
  }
}

}  // namespace
