// A form of the library worked by real keys on a display of its own (Xvfb, with and
// without openbox), in this process: the form opens with its first control focused,
// Tab and Shift+Tab move through its controls in tab order (into the pages of a page
// control), Alt with a caption's underlined letter clicks a check box or button and a
// label's letter focuses the next control, and after a message box the focus is back
// on the button that opened it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "frameworks/vcl/vcl.h"
#include "kernel/state.h"
#include "testing/programs/xdisplay.h"

namespace {

using plat::testing::eventually;
using plat::testing::Trace;

class KeysForm : public vcl::TForm {
 public:
  explicit KeysForm(Trace* trace) {
    Caption = "Einstellungen";
    BorderStyle = vcl::TBorderStyle::Dialog;
    Left = Top = 100;
    Width = 420, Height = 260;
    pages.AddPage(&page1);
    pages.AddPage(&page2);
    pages.SetBounds(4, 4, 280, 200);
    ok.SetBounds(300, 12, 100, 26);
    cancel.SetBounds(300, 44, 100, 26);
    info.SetBounds(300, 76, 100, 26);
    auto place = [](vcl::TControl& c, vcl::TTabSheet* p, int l, int t, int w, int h) {
      c.Page = p;
      c.SetBounds(l, t, w, h);
    };
    place(name, &page1, 16, 34, 200, 22);
    place(right, &page1, 16, 64, 200, 18);
    place(vert_label, &page1, 16, 94, 80, 16);
    place(vert, &page1, 100, 92, 60, 22);
    place(hidden, &page2, 16, 34, 200, 18);
    ok.Default = true;
    cancel.Cancel = true;
    right.OnClick = [this, trace] { trace->add(std::string("right ") + (right.Checked() ? "1" : "0")); };
    hidden.OnClick = [trace] { trace->add("hidden page"); };
    info.OnClick = [trace] {
      trace->add("info");
      vcl::Application().MessageBox("Version 1.2", "Info");
      trace->add("info closed");
    };
    ok.OnClick = [this, trace] { trace->add("ok " + name.Text() + " " + vert.Text()); };
    cancel.OnClick = [this, trace] {
      trace->add("cancel");
      Close();
    };
  }

  vcl::TTabSheet page1{"Bitmaps"}, page2{"Regen"};
  vcl::TPageControl pages{this, 110};
  vcl::TButton ok{this, 1, "&OK"}, cancel{this, 2, "&Abbrechen"}, info{this, 3, "&Info"};
  vcl::TEdit name{this, 201};
  vcl::TCheckBox right{this, 202, "Spur &rechts"};
  vcl::TLabel vert_label{this, 203, "s&enkrecht"};
  vcl::TEdit vert{this, 204};
  vcl::TCheckBox hidden{this, 301, "Spur &unten"};
};

class VclKeysOnDisplay : public plat::testing::OwnDisplayTest {};

TEST_F(VclKeysOnDisplay, TabOrderMnemonicsAndTheFocusAfterAMessageBox) {
  for (bool wm : {false, true}) {
    SCOPED_TRACE(wm ? "openbox" : "no window manager");
    std::string why;
    if (!own_display(wm, &why)) GTEST_SKIP() << "no display of its own for this test: " << why;
    vcl::Application().Initialize();
    Trace trace;
    auto form = vcl::CreateForm<KeysForm>(&trace);
    HWND hwnd = form->Handle();

    // The keys come from a thread of their own while this one runs the form; each step
    // waits for what the last one did. Should a step not come, the form is closed.
    std::string failed;
    std::thread keys([&] {
      // The message box shows inside the display's window: it is looked for by its
      // caption.
      failed = give_steps(
          trace,
          [] {
            HWND b = FindWindow(nullptr, "Info");
            return b && IsWindowVisible(b);
          },
          {// The page control has the focus first; Tab goes into its page.
           {{"key", "Tab"}, ""},
           {{"type", "n"}, ""},
           {{"key", "Tab", "space"}, "right 1"},
           {{"key", "alt+e"}, ""},
           {{"type", "7"}, ""},
           {{"key", "alt+r"}, "right 0"},
           {{"key", "alt+i"}, "info", true},
           {{"key", "Return"}, "info closed"},
           // The focus is back on Info: Shift+Tab goes back over Cancel to OK.
           {{"key", "shift+Tab", "shift+Tab", "space"}, "ok n 7"},
           {{"key", "alt+a"}, "cancel"}});
      if (!failed.empty()) eventually([&] { return !IsWindowVisible(hwnd) || (PostMessage(hwnd, WM_CLOSE, 0, 0), false); }, 10000);
    });
    vcl::Application().Run();
    keys.join();
    EXPECT_TRUE(failed.empty()) << failed;
    EXPECT_EQ(trace.all(), (std::vector<std::string>{"right 1", "right 0", "info", "info closed", "ok n 7", "cancel"}));
    form.reset();
  }
}

}  // namespace
