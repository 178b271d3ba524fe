#include <gtest/gtest.h>

#include <string>

#include "testing/core/fixture.h"
#include "testing/programs/runner.h"
#include "winapi.h"

namespace {

// One open-file dialog per run, with what it gave back.
struct Asked {
  DWORD max_file = MAX_PATH;
  bool save = false;
  DWORD flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  const char* dialog_title = "Choose a sound";
  std::string first;
  std::string raw;           // the whole buffer up to its double zero
  const char* template_name = nullptr;  // with OFN_ENABLETEMPLATE
  std::string caption, ok;   // of the dialog shown, seen by a timer while it runs
  std::string controls;      // which of the dialog's controls exist
  std::string drives;        // the drive list's entries
  BOOL result = FALSE;
  DWORD error = 0;
  std::string file;
  std::string title;
  WORD offset = 0, extension = 0;
  DWORD filter = 0;
};
Asked asked;

void CALLBACK look(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  HWND dlg = GetActiveWindow();
  char text[64] = {};
  GetWindowText(dlg, text, sizeof text);
  asked.caption = text;
  GetDlgItemText(dlg, 1, text, sizeof text);
  asked.ok = text;
  for (int id : {1120, 1121, 1136, 1137, 1152, 1038})
    if (GetDlgItem(dlg, id)) asked.controls += std::to_string(id) + " ";
  HWND drives = GetDlgItem(dlg, 1137);
  for (int i = 0; i < SendMessage(drives, CB_GETCOUNT, 0, 0); ++i) {
    SendMessage(drives, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    asked.drives += std::string(text) + " ";
  }
}

// A program's own open dialog: only the folder list and the drives.
const plat::res::Registrar folders_only([] {
  plat::res::add_dialog("FOLDERSONLY",
                        {DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 162, 134, "Open",
                         {
                             {"STATIC", "", 1088, SS_LEFT, 0, 6, 6, 150, 8},
                             {"LISTBOX", "", 1121, LBS_NOTIFY | WS_VSCROLL | WS_BORDER, 0, 6, 18, 92, 80},
                             {"COMBOBOX", "", 1137, CBS_DROPDOWNLIST | WS_VSCROLL, 0, 6, 104, 92, 60},
                             {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON, 0, 106, 18, 50, 14},
                             {"BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON, 0, 106, 36, 50, 14},
                         },
                         "MS Sans Serif", 8, "", {}});
});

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
  o.lpstrTitle = asked.dialog_title;
  o.lpstrDefExt = "wav";
  o.lpTemplateName = asked.template_name;
  o.Flags = asked.flags;
  SetTimer(nullptr, 0, 50, look);
  asked.result = asked.save ? GetSaveFileName(&o) : GetOpenFileName(&o);
  asked.error = CommDlgExtendedError();
  if (asked.result) {
    asked.file = file;
    size_t end = 0;
    while (end + 1 < sizeof file && (file[end] || file[end + 1])) ++end;
    asked.raw.assign(file, end + 2);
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
    write_win("C:\\Sons\\gong2.wav", "x");
  }
  int run(const std::string& script) { return plat::testing::run_in_process(open_once, {}, script); }
  int boxes(const std::string& start = "messagebox Choose a sound") {
    int n = 0;
    for (auto& e : events()) n += e.rfind(start, 0) == 0;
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

TEST_F(FileDialogTest, ANameTypedAtOnceGoesIntoTheNameField) {
  // The focus starts in the name field, and comes back there (its text selected) after
  // a name that is not found, so the next name typed replaces it.
  for (bool save : {false, true}) {
    asked = Asked{};
    asked.save = save;
    if (save) asked.flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    const int boxes_before = boxes();
    run(save ? "at 100 text C:\\Nowhere\\x\nat 200 key Enter\nat 300 text neuf\nat 400 key Enter\n"
                 "at 2000 key Escape\n"
             : "at 100 text absent\nat 200 key Enter\nat 300 text cloche\nat 400 key Enter\n"
               "at 2000 key Escape\n");
    EXPECT_TRUE(asked.result) << save;
    EXPECT_EQ(asked.file, save ? "C:\\Sons\\neuf.wav" : "C:\\Sons\\cloche.wav");
    EXPECT_EQ(boxes() - boxes_before, 1);
  }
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

TEST_F(FileDialogTest, SaveFormAsksBeforeReplacingAFile) {
  asked.save = true;
  asked.dialog_title = nullptr;
  asked.flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
  // "No" keeps the dialog open; a folder that does not exist is refused.
  run("at 100 dlg set 1152 cloche\nat 200 dlg click 1\nat 250 dlg click 7\n"
      "at 300 dlg set 1152 C:\\Nowhere\\x\nat 400 dlg click 1\nat 450 dlg click 1\n"
      "at 500 dlg set 1152 neuf\nat 600 dlg click 1\n");
  EXPECT_EQ(asked.caption, "Save As");
  EXPECT_EQ(asked.ok, "&Save");
  EXPECT_TRUE(asked.result);
  EXPECT_EQ(asked.file, "C:\\Sons\\neuf.wav");
  EXPECT_EQ(boxes("messagebox Save As | C:\\Sons\\cloche.wav already exists. Do you want to replace it? -> IDNO"), 1);
  EXPECT_EQ(boxes("messagebox Save As | C:\\Nowhere\\x.wav The path does not exist."), 1);
  // "Yes" takes the file.
  run("at 100 dlg set 1152 cloche.wav\nat 200 dlg click 1\nat 250 dlg click 6\n");
  EXPECT_TRUE(asked.result);
  EXPECT_EQ(asked.file, "C:\\Sons\\cloche.wav");
  // The open form keeps its own caption and button.
  asked = Asked{};
  run("at 100 dlg click 2\n");
  EXPECT_EQ(asked.caption, "Choose a sound");
  EXPECT_EQ(asked.ok, "&Open");
}

TEST_F(FileDialogTest, SeveralQuotedNamesComeBackAsTheFolderAndTheNames) {
  asked.flags |= OFN_ALLOWMULTISELECT | OFN_EXPLORER;
  // One missing name refuses the whole choice; then two (one without its extension).
  run("at 100 dlg set 1152 \"\\\"cloche.wav\\\" \\\"absent\\\"\"\nat 200 dlg click 1\nat 250 dlg click 1\n"
      "at 300 dlg set 1152 \"\\\"cloche\\\" \\\"gong2.wav\\\"\"\nat 400 dlg click 1\n");
  EXPECT_EQ(boxes(), 1);
  ASSERT_TRUE(asked.result);
  EXPECT_EQ(asked.raw, std::string("C:\\Sons\0cloche.wav\0gong2.wav\0\0", 30));
  EXPECT_EQ(asked.offset, 8);
  // One name alone comes back as its full path, as without multiple selection.
  run("at 100 dlg set 1152 \"\\\"gong2.wav\\\"\"\nat 200 dlg click 1\n");
  EXPECT_EQ(asked.file, "C:\\Sons\\gong2.wav");
  // Without the flag, quoted names are one name.
  asked.flags &= ~OFN_ALLOWMULTISELECT;
  run("at 100 dlg set 1152 \"\\\"cloche\\\" \\\"gong2.wav\\\"\"\nat 200 dlg click 1\nat 250 dlg click 1\n"
      "at 300 dlg click 2\n");
  EXPECT_FALSE(asked.result);
}

TEST_F(FileDialogTest, APatternAsTheNameListsItsFilesInItsFolder) {
  // The first name's folder comes before the initial folder asked for.
  asked.first = "C:\\Sons\\Autres\\*.snd";
  run("at 100 dlg select 1120 gong.snd\nat 200 dlg click 1\n");
  EXPECT_TRUE(asked.result);
  EXPECT_EQ(asked.file, "C:\\Sons\\Autres\\gong.snd");
  // A pattern typed shows what it matches, which the filter hid.
  asked = Asked{};
  run("at 100 dlg set 1152 *.txt\nat 150 dlg click 1\nat 200 dlg select 1120 notes.txt\nat 300 dlg click 1\n");
  EXPECT_TRUE(asked.result);
  EXPECT_EQ(asked.file, "C:\\Sons\\notes.txt");
  EXPECT_EQ(boxes(), 0);
}

TEST_F(FileDialogTest, TheHelpButtonComesWithItsFlag) {
  run("at 100 dlg click 2\n");
  EXPECT_EQ(asked.controls, "1120 1136 1152 ");
  asked = Asked{};
  asked.flags |= OFN_SHOWHELP;
  run("at 100 dlg click 2\n");
  EXPECT_EQ(asked.controls, "1120 1136 1152 1038 ");
}

TEST_F(FileDialogTest, AProgramsTemplateShowsOnlyItsControls) {
  asked.flags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_ENABLETEMPLATE;
  asked.template_name = "FOLDERSONLY";
  asked.first = "C:\\Sons\\keep";
  // OK enters the folder chosen in the list; with none chosen it takes the first name
  // there.
  run("at 100 dlg select 1121 [Autres]\nat 200 dlg click 1\nat 300 dlg click 1\n");
  EXPECT_EQ(asked.controls, "1121 1137 ");
  EXPECT_EQ(asked.drives, "c: z: ");
  EXPECT_EQ(asked.caption, "Choose a sound");
  EXPECT_TRUE(asked.result);
  EXPECT_EQ(asked.file, "C:\\Sons\\Autres\\keep.wav");
  // The drives list enters a drive's root; "[..]" goes back up.
  asked.result = FALSE;
  run("at 100 dlg select 1137 z:\nat 150 dlg select 1137 c:\nat 200 dlg select 1121 [Sons]\n"
      "at 250 dlg click 1\nat 300 dlg select 1121 [Autres]\nat 350 dlg click 1\n"
      "at 400 dlg select 1121 [..]\nat 450 dlg click 1\nat 500 dlg click 1\n");
  EXPECT_TRUE(asked.result);
  EXPECT_EQ(asked.file, "C:\\Sons\\keep.wav");
  // A template that is not there is an error.
  asked.template_name = "NOSUCH";
  run("");
  EXPECT_FALSE(asked.result);
  EXPECT_EQ(asked.error, static_cast<DWORD>(CDERR_FINDRESFAILURE));
}

}  // namespace
