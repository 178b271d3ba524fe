#include <gtest/gtest.h>

#include <string>

#include "testing/core/fixture.h"
#include "testing/programs/runner.h"
#include "winapi.h"

namespace {

// One open-file dialog per run, with what it gave back.
struct Asked {
  DWORD max_file = MAX_PATH;
  std::string first;
  BOOL result = FALSE;
  DWORD error = 0;
  std::string file;
  std::string title;
  WORD offset = 0, extension = 0;
  DWORD filter = 0;
};
Asked asked;

int WINAPI open_once(HINSTANCE inst, HINSTANCE, LPSTR, int) {
  char file[MAX_PATH] = {};
  char title[MAX_PATH] = {};
  asked.first.copy(file, sizeof file - 1);
  OPENFILENAME o{};
  o.lStructSize = sizeof o;
  o.hInstance = inst;
  o.lpstrFilter = "Sounds (*.wav)\0*.wav;*.snd\0All files (*.*)\0*.*\0";
  o.lpstrFile = file;
  o.nMaxFile = asked.max_file;
  o.lpstrFileTitle = title;
  o.nMaxFileTitle = sizeof title;
  o.lpstrInitialDir = "C:\\Sons";
  o.lpstrTitle = "Choose a sound";
  o.lpstrDefExt = "wav";
  o.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  asked.result = GetOpenFileName(&o);
  asked.error = CommDlgExtendedError();
  if (asked.result) {
    asked.file = file;
    asked.title = title;
    asked.offset = o.nFileOffset;
    asked.extension = o.nFileExtension;
    asked.filter = o.nFilterIndex;
  }
  return 0;
}

class FileDialogTest : public plat::testing::TempRoot {
 protected:
  void SetUp() override {
    TempRoot::SetUp();
    asked = Asked{};
    write_win("C:\\Sons\\cloche.wav", "x");
    write_win("C:\\Sons\\notes.txt", "x");
    write_win("C:\\Sons\\Autres\\gong.snd", "x");
  }
  int run(const std::string& script) { return plat::testing::run_in_process(open_once, {}, script); }
  int boxes() {
    int n = 0;
    for (auto& e : events()) n += e.rfind("messagebox Choose a sound", 0) == 0;
    return n;
  }
};

TEST_F(FileDialogTest, ChoosesANameTypedWithoutExtension) {
  run("at 100 dlg set 1152 cloche\nat 200 dlg click 1\n");
  EXPECT_TRUE(asked.result);
  EXPECT_EQ(asked.file, "C:\\Sons\\cloche.wav");
  EXPECT_EQ(asked.title, "cloche.wav");
  EXPECT_EQ(asked.offset, 8);
  EXPECT_EQ(asked.extension, 15);
  EXPECT_EQ(asked.filter, 1u);
  char cwd[MAX_PATH];
  GetCurrentDirectory(sizeof cwd, cwd);
  EXPECT_STREQ(cwd, "C:\\Sons");
}

TEST_F(FileDialogTest, EntersFoldersAndPicksFromTheFilteredList) {
  // A file the filter hides cannot be selected; a folder is entered from the list.
  run("at 100 dlg select 1120 notes.txt\n"
      "at 150 dlg click 1\n"
      "at 200 dlg select 1120 [Autres]\n"
      "at 250 dlg click 1\n"
      "at 300 dlg select 1120 gong.snd\n"
      "at 400 dlg click 1\n");
  EXPECT_TRUE(asked.result);
  EXPECT_EQ(asked.file, "C:\\Sons\\Autres\\gong.snd");
  EXPECT_EQ(boxes(), 0);
}

TEST_F(FileDialogTest, MissingFilesKeepTheDialogOpenAndCancelGivesNothing) {
  run("at 100 dlg set 1152 absent\n"
      "at 200 dlg click 1\n"
      "at 250 dlg click 1\n"  // the box's OK
      "at 300 dlg set 1152 C:\\Nowhere\\x.wav\n"
      "at 400 dlg click 1\n"
      "at 450 dlg click 1\n"
      "at 500 dlg click 2\n");
  EXPECT_FALSE(asked.result);
  EXPECT_EQ(asked.error, 0u);
  EXPECT_EQ(boxes(), 2);
}

TEST_F(FileDialogTest, TooSmallABufferIsAnError) {
  asked.max_file = 10;
  run("at 100 dlg set 1152 cloche.wav\nat 200 dlg click 1\n");
  EXPECT_FALSE(asked.result);
  EXPECT_EQ(asked.error, FNERR_BUFFERTOOSMALL);
}

}  // namespace
