// The list form and the options form in process: building, saving and reading back
// the custom list, the file pattern, and the options written by "Save && Exit" only.
#include <gtest/gtest.h>

#include "filelist.h"
#include "ops.h"
#include "settings.h"
#include "testing/core/fixture.h"
#include "testing/programs/runner.h"

namespace {

using namespace didudo;

class DidudoForms : public plat::testing::TempRoot {};

TEST_F(DidudoForms, ListIsBuiltFromTheFolderAndComesBack) {
  for (const char* f : {"A.BMP", "b.jpg", "clip.mov", "clip.movie", "song.MID", "notes.txt"})
    write_win(std::string("C:\\PICS\\") + f, "x");
  {
    FileForm f;
    ASSERT_TRUE(f.Dir1.SetPath("C:\\PICS"));
    EXPECT_EQ(f.QPList1.Items(), (std::vector<std::string>{"A.BMP", "b.jpg", "clip.mov", "song.MID"}));
    for (int i : {0, 2, 3}) {
      f.QPList1.SetListIndex(i);
      f.QPList1.DblClick();
    }
    EXPECT_EQ(f.QPList2.ListCount(), 3);
    f.QPList2.SetListIndex(1);
    f.RemoveChosen();
    EXPECT_TRUE(f.Changed);
    f.List.interval = 7;
    ASSERT_TRUE(f.SaveList());
    EXPECT_FALSE(f.Changed);
  }
  // A FIFO listed like a picture is previewed as one that cannot be shown, at once.
  plat::testing::make_win_fifo("C:\\PICS\\pipe.bmp");
  {
    PreViewForm preview("C:\\PICS\\pipe.bmp");
    EXPECT_EQ(preview.Label1.Caption(), "pipe.bmp: a picture this preview cannot show");
  }
  FileForm again;
  EXPECT_EQ(again.QPList2.Items(), (std::vector<std::string>{"C:\\PICS\\A.BMP", "C:\\PICS\\song.MID"}));
  EXPECT_EQ(again.List.interval, 7);
  again.ClearList();
  EXPECT_EQ(again.QPList2.ListCount(), 0);
  EXPECT_EQ(ReadList().files.size(), 2u);  // not saved yet

  InterForm inter(10);
  inter.HScroll1.SetValue(5000);
  EXPECT_EQ(inter.HScroll1.Value(), 3600);
  EXPECT_EQ(inter.csLabel2.Caption(), "3600 seconds");
  std::string help = HelpText();
  EXPECT_NE(help.find("BMP, JPG, TGA, PCX, GIF, TIF, PCD, EPS, PSD, PNG, CAL, CMP"), std::string::npos);
  EXPECT_NE(help.find("For more HELP, see DIDUDO.WRI."), std::string::npos);
}

TEST_F(DidudoForms, OptionsAreWrittenOnlyBySaveAndExit) {
  {
    OpsForm f;
    f.ScreensOff.Click();
    f.CSOptList6.buttons[5]->SetValue(true);
    f.CSSpin1.Text1.SetText("99");
    f.Combo2.SetText("High");
    f.CSChkList3.boxes[1]->SetValue(1);
    f.CSCmdBtn13.Click();  // cancel
  }
  EXPECT_FALSE(read_win("C:\\WINDOWS\\CONTROL.INI"));
  {
    OpsForm f;
    f.ScreensOff.Click();
    f.TextOff.Click();
    f.CSOptList6.buttons[5]->SetValue(true);
    f.CSSpin1.Text1.SetText("99");
    f.Combo2.SetText("High");
    f.CSChkList3.boxes[1]->SetValue(1);
    f.CSCmdBtn16.Click();
    f.CSCmdBtn12.Click();
    EXPECT_TRUE(f.Saved);
  }
  Options o = ReadOptions();
  EXPECT_EQ(o.background, -1);
  EXPECT_EQ(o.text_status, -1);
  EXPECT_EQ(o.logo_status, 5);
  EXPECT_EQ(o.pic_speed, 50);
  EXPECT_EQ(o.movie_volume, "High");
  EXPECT_EQ(o.calendar, 2);
  EXPECT_EQ(o.password, "NONE");
  OpsForm back;
  EXPECT_EQ(back.CSOptList3.Get(), -1);
  EXPECT_EQ(back.CSOptList6.Get(), 5);
  EXPECT_EQ(back.Combo2.Text(), "High");
  EXPECT_EQ(back.CSSpin1.Value(), 50);
}

bool g_voice_seen = false;

// The options form on its own, with a watcher that notes when the recorder is up.
int WINAPI OptionsMain(HINSTANCE, HINSTANCE, LPSTR cmd, int) {
  return forms::RunProgram(cmd, [] {
    forms::Form watcher("watcher");
    forms::Timer look(&watcher, 50);
    look.OnTimer = [] {
      for (forms::Form* f : forms::AllForms()) g_voice_seen |= f->Name() == "Voice" && f->Loaded();
    };
    watcher.Load();
    RunOptionsForm();
    forms::Unload(watcher);
  });
}

// Opening the voice recorder and cancelling both forms leaves the options unwritten.
TEST_F(DidudoForms, VoiceThenCancelWritesNothing) {
  g_voice_seen = false;
  const std::string script = "at 300 dlg click " + std::to_string(kOpsVoice) + "\nat 600 dlg click " +
                             std::to_string(kVoiceCancel) + "\nat 900 dlg click " + std::to_string(kOpsCancel) +
                             "\nat 1500 expect-exit 0\n";
  EXPECT_EQ(plat::testing::run_in_process(OptionsMain, {}, script), 0);
  EXPECT_TRUE(g_voice_seen);
  EXPECT_FALSE(read_win("C:\\WINDOWS\\CONTROL.INI"));
}

// A "Font" button opens the system's font dialog on the stored font; what it gives back
// is saved with the options.
TEST_F(DidudoForms, FontButtonsUseTheFontDialog) {
  const std::string script = "at 300 dlg click " + std::to_string(kOpsFontMsg) +
                             "\nat 400 dlg select 1136 Arial\nat 410 dlg select 1137 Bold\nat 420 dlg set 1138 30\n"
                             "at 430 dlg check 1040 1\nat 440 dlg select 1139 Blue\nat 500 dlg click 1\n"
                             "at 600 dlg click " + std::to_string(kOpsFontLogo) + "\nat 700 dlg click 2\n"
                             "at 900 dlg click " + std::to_string(kOpsSave) + "\nat 1500 expect-exit 0\n";
  EXPECT_EQ(plat::testing::run_in_process(OptionsMain, {}, script), 0);
  Options o = ReadOptions();
  EXPECT_EQ(o.msg_font.name, "Arial");
  EXPECT_EQ(o.msg_font.size, 30);
  EXPECT_EQ(o.msg_font.color, 0xFF0000);
  EXPECT_EQ(o.msg_font.bold, 1);
  EXPECT_EQ(o.msg_font.italic, 0);
  EXPECT_EQ(o.msg_font.strike, 1);
  // Cancel keeps the font as it was.
  EXPECT_EQ(o.logo_font.name, "MS Sans Serif");
  EXPECT_EQ(o.logo_font.size, 18);
  EXPECT_EQ(o.logo_font.color, 255);
}

TEST_F(DidudoForms, SilentWaveHasItsLength) {
  ASSERT_TRUE(WriteSilentWave("C:\\WINDOWS\\TEMP\\s.wav", 2000));
  auto w = read_win("C:\\WINDOWS\\TEMP\\s.wav");
  ASSERT_TRUE(w);
  EXPECT_EQ(w->substr(0, 4), "RIFF");
  EXPECT_EQ(w->size(), 44u + 22050u);
  EXPECT_EQ(static_cast<unsigned char>((*w)[100]), 0x80);
}

}  // namespace
