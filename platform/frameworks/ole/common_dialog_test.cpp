// The common-dialog stand-in: its filter text, the chosen file and colour, and Cancel
// with and without CancelError.
#include "frameworks/ole/common_dialog.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/core/fixture.h"
#include "testing/programs/runner.h"

namespace {

TEST(CommonDialogFilter, PipesBecomeZeroSeparatedPairs) {
  using ole::CommonDialog;
  // The literal's implicit ending zero counts in sizeof and serves as the list's closing zero, so
  // each text spells out one zero fewer.
  static const char two[] = "Images\0*.bmp; *.gif\0All\0*.*\0", odd[] = "Odd\0*.*\0";
  EXPECT_EQ(CommonDialog::NativeFilter("Images|*.bmp; *.gif|All|*.*"), std::string(two, sizeof two));
  EXPECT_EQ(CommonDialog::NativeFilter(""), std::string(2, '\0'));
  EXPECT_EQ(CommonDialog::NativeFilter("Odd"), std::string(odd, sizeof odd));
}

// Carries data both ways between a test and show, whose WinMain signature has no place for it: the
// test sets cancel_error and the dialog choice before the run, and show fills in the rest.
struct Outcome {
  bool cancel_error = false;
  int error = 0;
  std::string file;
  COLORREF colour = 0;
  bool colour_dialog = false;
  bool font_dialog = false;
  std::string font;  // name, size and styles after ShowFont
};
Outcome outcome;

int WINAPI show(HINSTANCE, HINSTANCE, LPSTR, int) {
  ole::CommonDialog d;
  d.CancelError = outcome.cancel_error;
  d.FileName = "start.bmp";
  // The three bytes differ, so a changed colour or swapped channels would be noticed.
  d.Color = 0x123456;
  d.Filter = "Pictures (*.bmp)|*.bmp";
  d.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  try {
    if (outcome.font_dialog) {
      d.Flags = CF_SCREENFONTS | CF_EFFECTS;
      d.FontName = "Arial";
      d.FontSize = 12;
      d.FontItalic = true;
      d.ShowFont();
    } else if (outcome.colour_dialog) {
      d.ShowColor();
    } else {
      d.ShowOpen();
    }
  } catch (const forms::RuntimeError& e) {
    outcome.error = e.Number();
  }
  // Reached after a raised error too, so the cancel test can check that the properties kept their
  // values.
  outcome.file = d.FileName;
  outcome.colour = d.Color;
  outcome.font = d.FontName + " " + std::to_string(d.FontSize) + (d.FontBold ? " bold" : "") +
                 (d.FontItalic ? " italic" : "") + (d.FontStrikethru ? " strikethru" : "") +
                 (d.FontUnderline ? " underline" : "");
  return 0;
}

class CommonDialogRun : public plat::testing::TempRoot {
 protected:
  // The outcome is global, so each test starts from a fresh one. The file must exist because show
  // opens with OFN_FILEMUSTEXIST.
  void SetUp() override {
    TempRoot::SetUp();
    outcome = Outcome{};
    write_win("C:\\Pics\\sea.bmp", "x");
  }
};

TEST_F(CommonDialogRun, OpenGivesTheFullPath) {
  plat::testing::run_in_process(show, {}, "at 100 dlg set 1152 \"C:\\Pics\\sea.bmp\"\nat 200 dlg click 1\n");
  EXPECT_EQ(outcome.error, 0);
  EXPECT_EQ(outcome.file, "C:\\Pics\\sea.bmp");
}

TEST_F(CommonDialogRun, CancelRaisesOnlyWithCancelError) {
  // The outcome is reset inside the loops because SetUp runs once for the whole test. A trace of
  // "10" means the colour dialog without CancelError.
  for (bool colour : {false, true})
    for (bool raise : {false, true}) {
      SCOPED_TRACE(std::to_string(colour) + std::to_string(raise));
      outcome = Outcome{};
      outcome.colour_dialog = colour, outcome.cancel_error = raise;
      plat::testing::run_in_process(show, {}, "at 100 dlg click 2\n");
      EXPECT_EQ(outcome.error, raise ? ole::CommonDialog::kCancelError : 0);
      EXPECT_EQ(outcome.file, "start.bmp");
      EXPECT_EQ(outcome.colour, 0x123456u);
    }
}

TEST_F(CommonDialogRun, ColourFromTheFields) {
  outcome.colour_dialog = true;
  // The values go in field by field and are expected back as red, green and blue in that order.
  plat::testing::run_in_process(
      show, {}, "at 100 dlg set 706 \"10\"\nat 110 dlg set 707 \"20\"\nat 120 dlg set 708 \"30\"\nat 200 dlg click 1\n");
  EXPECT_EQ(outcome.error, 0);
  EXPECT_EQ(outcome.colour, RGB(10, 20, 30));
}

TEST_F(CommonDialogRun, FontStartsFromThePropertiesAndSetsThem) {
  outcome.font_dialog = true;
  // Accepting without a change checks the round trip: 12 points go in as height -16 and must come
  // back as 12, with style and colour kept.
  plat::testing::run_in_process(show, {}, "at 100 dlg click 1\n");
  EXPECT_EQ(outcome.font, "Arial 12 italic");
  EXPECT_EQ(outcome.colour, 0x123456u);
  outcome = Outcome{};
  outcome.font_dialog = true;
  // Choosing the Bold style replaces the italic one that show starts with. The new colour comes
  // back only because show sets CF_EFFECTS.
  plat::testing::run_in_process(show, {},
                                "at 100 dlg select 1137 Bold\nat 110 dlg set 1138 20\nat 120 dlg check 1041 1\n"
                                "at 130 dlg select 1139 Navy\nat 200 dlg click 1\n");
  EXPECT_EQ(outcome.font, "Arial 20 bold underline");
  EXPECT_EQ(outcome.colour, RGB(0, 0, 128));
}

}  // namespace
