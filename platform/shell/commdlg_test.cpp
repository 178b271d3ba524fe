// The colour dialog and the folder browser, driven by scripts.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "testing/core/fixture.h"
#include "testing/programs/runner.h"
#include "winapi.h"

namespace {

struct Colour {
  DWORD size = sizeof(CHOOSECOLOR);
  BOOL result = FALSE;
  DWORD error = 0;
  COLORREF colour = 0;
};
Colour colour;

int WINAPI choose_colour(HINSTANCE, HINSTANCE, LPSTR, int) {
  COLORREF custom[16] = {};
  CHOOSECOLOR cc{};
  cc.lStructSize = colour.size;
  cc.rgbResult = RGB(1, 2, 3);
  cc.lpCustColors = custom;
  cc.Flags = CC_RGBINIT;
  colour.result = ChooseColor(&cc);
  colour.error = CommDlgExtendedError();
  colour.colour = cc.rgbResult;
  return 0;
}

// The pixels of colour cells, read while the dialog is open.
std::vector<std::vector<COLORREF>> cells;
const int kCells[] = {770, 771, 760};  // two black custom cells, the black basic cell

void CALLBACK read_cells(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  HWND dlg = GetActiveWindow();
  for (int cell : kCells) {
    HWND w = GetDlgItem(dlg, cell);
    RECT r{};
    GetClientRect(w, &r);
    HDC dc = GetDC(w);
    std::vector<COLORREF> px;
    for (int y = 0; y < r.bottom; ++y)
      for (int x = 0; x < r.right; ++x) px.push_back(GetPixel(dc, x, y));
    ReleaseDC(w, dc);
    cells.push_back(px);
  }
}

int WINAPI choose_black(HINSTANCE, HINSTANCE, LPSTR, int) {
  COLORREF custom[16] = {};  // all black
  CHOOSECOLOR cc{};
  cc.lStructSize = sizeof cc;
  cc.lpCustColors = custom;
  SetTimer(nullptr, 0, 200, read_cells);
  colour.result = ChooseColor(&cc);
  return 0;
}

struct Font {
  DWORD flags = CF_SCREENFONTS | CF_EFFECTS | CF_INITTOLOGFONTSTRUCT;
  LOGFONT start{};
  COLORREF start_colour = RGB(255, 0, 0);
  std::vector<std::string> faces;  // as EnumFontFamilies reports them
  BOOL result = FALSE;
  DWORD error = 0;
  LOGFONT got{};
  int points = 0;
  COLORREF colour = 0;
  WORD type = 0;
};
Font font;

int CALLBACK face_seen(const LOGFONT* lf, const TEXTMETRIC*, DWORD, LPARAM) {
  font.faces.push_back(lf->lfFaceName);
  return 1;
}

int WINAPI choose_font(HINSTANCE, HINSTANCE, LPSTR, int) {
  HDC dc = GetDC(nullptr);
  EnumFontFamilies(dc, nullptr, face_seen, 0);
  ReleaseDC(nullptr, dc);
  LOGFONT lf = font.start;
  CHOOSEFONT cf{};
  cf.lStructSize = sizeof cf;
  cf.lpLogFont = &lf;
  cf.Flags = font.flags;
  cf.rgbColors = font.start_colour;
  font.result = ChooseFont(&cf);
  font.error = CommDlgExtendedError();
  font.got = lf;
  font.points = cf.iPointSize;
  font.colour = cf.rgbColors;
  font.type = cf.nFontType;
  return 0;
}

// The font given back, in a line: face, height, weight, the styles, size, colour, type.
std::string described() {
  const LOGFONT& lf = font.got;
  char colour[8];
  std::snprintf(colour, sizeof colour, "%06x", static_cast<unsigned>(font.colour));
  return std::string(lf.lfFaceName) + " " + std::to_string(lf.lfHeight) + " " + std::to_string(lf.lfWeight) +
         (lf.lfItalic ? " italic" : "") + (lf.lfUnderline ? " underline" : "") + (lf.lfStrikeOut ? " strikeout" : "") +
         " " + std::to_string(font.points) + " " + colour + " " + std::to_string(font.type);
}

struct Folder {
  std::string start;
  bool chosen = false;
  std::string path, name;
};
Folder folder;

int CALLBACK start_at(HWND dlg, UINT msg, LPARAM, LPARAM data) {
  if (msg == BFFM_INITIALIZED) SendMessage(dlg, BFFM_SETSELECTION, TRUE, data);
  return 0;
}

int WINAPI browse(HINSTANCE, HINSTANCE, LPSTR, int) {
  char name[MAX_PATH] = {};
  BROWSEINFO bi{};
  bi.pszDisplayName = name;
  bi.lpszTitle = "Pick a folder";
  bi.ulFlags = BIF_RETURNONLYFSDIRS;
  if (!folder.start.empty()) {
    bi.lpfn = start_at;
    bi.lParam = reinterpret_cast<LPARAM>(folder.start.c_str());
  }
  PIDLIST_ABSOLUTE got = SHBrowseForFolder(&bi);
  folder.chosen = got != nullptr;
  if (got) {
    char path[MAX_PATH] = {};
    SHGetPathFromIDList(got, path);
    folder.path = path;
    folder.name = name;
    CoTaskMemFree(got);
  }
  return 0;
}

class CommonDialogs : public plat::testing::TempRoot {
 protected:
  void SetUp() override {
    TempRoot::SetUp();
    colour = Colour{};
    folder = Folder{};
    write_win("C:\\Pics\\Summer\\a.bmp", "x");
    write_win("C:\\Pics\\Winter\\b.bmp", "x");
  }
};

TEST_F(CommonDialogs, ColourFromTheFieldsOrASwatch) {
  struct Case {
    const char* script;
    BOOL result;
    COLORREF want;
  } cases[] = {
      {"at 100 dlg click 1\n", TRUE, RGB(1, 2, 3)},  // starts with the colour given
      {"at 100 dlg set 706 \"200\"\nat 150 dlg set 708 \"300\"\nat 200 dlg click 1\n", TRUE, RGB(200, 2, 255)},
      {"at 100 dlg click 728\nat 200 dlg click 1\n", TRUE, RGB(255, 0, 0)},  // the first basic red
      {"at 100 dlg set 706 \"9\"\nat 200 dlg click 2\n", FALSE, RGB(1, 2, 3)},  // Cancel keeps it
  };
  for (const Case& c : cases) {
    colour = Colour{};
    plat::testing::run_in_process(choose_colour, {}, c.script);
    EXPECT_EQ(colour.result, c.result) << c.script;
    EXPECT_EQ(colour.colour, c.want) << c.script;
    EXPECT_EQ(colour.error, 0u);
  }
  colour = Colour{};
  colour.size = 4;
  plat::testing::run_in_process(choose_colour, {}, "");
  EXPECT_FALSE(colour.result);
  EXPECT_EQ(colour.error, CDERR_STRUCTSIZE);
}

TEST_F(CommonDialogs, OnlyTheChosenCellIsFramed) {
  cells.clear();
  plat::testing::run_in_process(choose_black, {}, "at 100 dlg click 770\nat 300 dlg click 1\n");
  ASSERT_EQ(cells.size(), 3u);
  EXPECT_NE(cells[0], cells[1]);  // the chosen black cell is framed
  EXPECT_EQ(cells[1], cells[2]);  // the other black cells are not
}

TEST_F(CommonDialogs, FontFromTheListsAndEffects) {
  // The dialog starts from the font given and hands it back as it was.
  font = Font{};
  std::snprintf(font.start.lfFaceName, LF_FACESIZE, "%s", "Arial");
  font.start.lfHeight = -16;  // 12 points
  font.start.lfItalic = TRUE;
  font.start.lfUnderline = TRUE;
  plat::testing::run_in_process(choose_font, {}, "at 100 dlg click 1\n");
  ASSERT_TRUE(font.result);
  ASSERT_GE(font.faces.size(), 2u);
  // 12 points; red; a screen font, regular and italic.
  EXPECT_EQ(described(), "Arial -16 400 italic underline 120 0000ff " +
                             std::to_string(SCREEN_FONTTYPE | REGULAR_FONTTYPE | ITALIC_FONTTYPE));

  // Every control driven through its id: another installed face, style, size, effects
  // and colour.
  const std::string face = font.faces.back();
  font = Font{};
  plat::testing::run_in_process(choose_font, {},
                                "at 100 dlg select 1136 \"" + face + "\"\n"
                                "at 110 dlg select 1137 \"Bold Italic\"\n"
                                "at 120 dlg set 1138 14\n"
                                "at 130 dlg check 1040 1\n"
                                "at 140 dlg check 1041 0\n"
                                "at 150 dlg select 1139 Blue\n"
                                "at 200 dlg click 1\n");
  ASSERT_TRUE(font.result);
  // 14 points at 96 pixels an inch; blue (COLORREF 0xff0000).
  EXPECT_EQ(described(), face + " -19 700 italic strikeout 140 ff0000 " +
                             std::to_string(SCREEN_FONTTYPE | BOLD_FONTTYPE | ITALIC_FONTTYPE));
}

TEST_F(CommonDialogs, FontRefusesWhatItCannotTake) {
  // A size that is no number keeps the dialog open (its message answered); Cancel gives
  // nothing back.
  font = Font{};
  std::snprintf(font.start.lfFaceName, LF_FACESIZE, "%s", "Arial");
  plat::testing::run_in_process(choose_font, {},
                                "at 100 dlg set 1138 big\nat 200 dlg click 1\nat 250 dlg click 1\n"
                                "at 300 dlg click 2\n");
  EXPECT_FALSE(font.result);
  EXPECT_EQ(font.error, 0u);
  EXPECT_EQ(font.points, 0);
  int boxes = 0;
  for (const auto& e : events()) boxes += e.find("messagebox Font | Size must be a number.") != std::string::npos;
  EXPECT_EQ(boxes, 1);
  // Without effects there are no effect controls; without screen fonts no fonts at all.
  font = Font{};
  font.flags = CF_SCREENFONTS;
  plat::testing::run_in_process(choose_font, {}, "at 100 dlg check 1040 1\nat 110 dlg set 1138 10\nat 120 dlg set 1136 Arial\n"
                                "at 200 dlg click 1\n");
  EXPECT_TRUE(font.result);
  EXPECT_FALSE(font.got.lfStrikeOut);
  EXPECT_EQ(font.colour, RGB(255, 0, 0));
  font = Font{};
  font.flags = CF_EFFECTS;
  plat::testing::run_in_process(choose_font, {}, "");
  EXPECT_FALSE(font.result);
  EXPECT_EQ(font.error, CFERR_NOFONTS);
}

TEST_F(CommonDialogs, FolderFromTheStartTheListOrTheField) {
  struct Case {
    const char* start;
    const char* script;
    bool chosen;
    const char* path;
    const char* name;
  } cases[] = {
      {"C:\\Pics", "at 100 dlg click 1\n", true, "C:\\Pics", "Pics"},
      {"C:\\Pics", "at 100 dlg select 1120 [Winter]\nat 200 dlg click 1\n", true, "C:\\Pics\\Winter", "Winter"},
      // A double click enters a folder; ".." goes back up.
      {"C:\\Pics\\Summer", "at 100 dlg select 1120 [..]\nat 200 dlg click 1\n", true, "C:\\Pics", "Pics"},
      {"", "at 100 dlg set 1152 \"C:\\Pics\\Summer\"\nat 200 dlg click 1\n", true, "C:\\Pics\\Summer", "Summer"},
      // A typed folder that does not exist keeps the browser open.
      {"C:\\Pics", "at 100 dlg set 1152 \"C:\\Nowhere\"\nat 200 dlg click 1\nat 250 dlg click 1\nat 300 dlg click 2\n",
       false, "", ""},
  };
  for (const Case& c : cases) {
    folder = Folder{};
    folder.start = c.start;
    plat::testing::run_in_process(browse, {}, c.script);
    EXPECT_EQ(folder.chosen, c.chosen) << c.script;
    EXPECT_EQ(folder.path, c.path) << c.script;
    EXPECT_EQ(folder.name, c.name) << c.script;
  }
}

}  // namespace
