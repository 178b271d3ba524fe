// The colour dialog and the folder browser, driven by scripts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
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
const int kCells[] = {770, 771, 772};  // three black custom cells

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

// Where the focus was at each tick of a 100 ms timer while a dialog ran: the id of the
// dialog's control that holds it (a combo box for its edit field). Keys sent at 150,
// 250, ... ms so show at the ticks after them.
std::vector<int> focus_seen;
// The centre pixel of each basic colour swatch, read at the 8th tick.
std::vector<COLORREF> basic_seen;

void CALLBACK note_focus(HWND, UINT, UINT_PTR, DWORD) {
  HWND f = GetFocus();
  char cls[32] = {};
  if (f && GetParent(f)) GetClassName(GetParent(f), cls, sizeof cls);
  if (lstrcmpi(cls, "ComboBox") == 0) f = GetParent(f);
  focus_seen.push_back(f ? GetDlgCtrlID(f) : 0);
  if (focus_seen.size() != 8) return;
  HWND dlg = GetActiveWindow();
  for (int id = 720; id < 768; ++id) {
    HWND w = GetDlgItem(dlg, id);
    RECT r{};
    GetClientRect(w, &r);
    HDC dc = GetDC(w);
    basic_seen.push_back(GetPixel(dc, r.right / 2, r.bottom / 2));
    ReleaseDC(w, dc);
  }
}

// A program's entry run with the focus noted.
template <int(WINAPI* Entry)(HINSTANCE, HINSTANCE, LPSTR, int)>
int WINAPI noting_focus(HINSTANCE a, HINSTANCE b, LPSTR c, int d) {
  focus_seen.clear();
  basic_seen.clear();
  UINT_PTR t = SetTimer(nullptr, 0, 100, note_focus);
  int r = Entry(a, b, c, d);
  KillTimer(nullptr, t);
  return r;
}

// Key lines for a script: one key every 100 ms from 150 ms on.
std::string keys(std::initializer_list<const char*> names) {
  std::string s;
  int at = 150;
  for (const char* k : names) {
    s += "at " + std::to_string(at) + (std::strncmp(k, "text ", 5) == 0 ? " " : " key ") + k + "\n";
    at += 100;
  }
  return s;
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

TEST_F(CommonDialogs, ColourSwatchesAreAGridWorkedByKeys) {
  // The focus starts on the first basic swatch (no swatch shows the colour given).
  // Arrows move within the 8 x 6 grid and stop at its edges, choosing the swatch
  // reached; Tab goes from grid to grid to the fields; Enter presses OK.
  struct Case {
    std::initializer_list<const char*> keys;
    COLORREF want;
  } cases[] = {
      {{"Right", "Right", "Down", "Enter"}, RGB(128, 255, 0)},  // row 2, column 3
      {{"Right", "Left", "Left", "Up", "Enter"}, RGB(255, 128, 128)},
      {{"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Right", "Right", "Right", "Right", "Right",
        "Right", "Right", "Right", "Enter"},
       RGB(255, 255, 255)},  // the last basic swatch
      {{"Tab", "Right", "Enter"}, RGB(0, 0, 0)},  // a custom swatch (all black here)
      {{"Tab", "Tab", "text 200", "Enter"}, RGB(200, 2, 3)},
  };
  for (const Case& c : cases) {
    colour = Colour{};
    std::string script = keys(c.keys) + "at 5000 key Escape\n";
    plat::testing::run_in_process(noting_focus<choose_colour>, {}, script);
    EXPECT_TRUE(colour.result) << script;
    EXPECT_EQ(colour.colour, c.want) << script;
  }
  // The tab order, round the dialog; swatches visited keep their colours.
  colour = Colour{};
  plat::testing::run_in_process(noting_focus<choose_colour>, {},
                                keys({"Right", "Down", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab"}) +
                                    "at 1500 key Escape\n");
  EXPECT_FALSE(colour.result);
  ASSERT_GE(focus_seen.size(), 11u);
  EXPECT_EQ(std::vector<int>(focus_seen.begin(), focus_seen.begin() + 11),
            (std::vector<int>{720, 721, 729, 768, 706, 707, 708, IDOK, IDCANCEL, 729, 768}))
      << "720 721 729: the basic grid; 768: the custom grid; 706-708: the fields";
  ASSERT_EQ(basic_seen.size(), 48u);
  EXPECT_EQ(basic_seen[0], RGB(255, 128, 128));
  EXPECT_EQ(basic_seen[1], RGB(255, 255, 128));
  EXPECT_EQ(basic_seen[9], RGB(255, 255, 0));
}

TEST_F(CommonDialogs, FontDialogTabsThroughEveryControl) {
  // From the font name, Tab goes through the style and size boxes to OK, Cancel and the
  // effects, and round; Shift+Tab goes back.
  font = Font{};
  std::snprintf(font.start.lfFaceName, LF_FACESIZE, "%s", "Arial");
  plat::testing::run_in_process(noting_focus<choose_font>, {},
                                keys({"Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Shift+Tab",
                                      "Shift+Tab", "Shift+Tab", "Shift+Tab", "Space"}) +
                                    "at 3000 dlg click 1\n");
  ASSERT_GE(focus_seen.size(), 13u);
  EXPECT_EQ(std::vector<int>(focus_seen.begin(), focus_seen.begin() + 13),
            (std::vector<int>{1136, 1137, 1138, IDOK, IDCANCEL, 1040, 1041, 1139, 1136, 1139, 1041, 1040, IDCANCEL}));
  EXPECT_FALSE(font.result) << "Space on Cancel";
  // Tab from the size box reaches OK, which Space presses.
  font = Font{};
  std::snprintf(font.start.lfFaceName, LF_FACESIZE, "%s", "Arial");
  font.start.lfHeight = -16;
  plat::testing::run_in_process(choose_font, {}, keys({"Tab", "Tab", "Tab", "Space"}) + "at 3000 key Escape\n");
  EXPECT_TRUE(font.result);
  EXPECT_EQ(font.points, 120);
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

TEST_F(CommonDialogs, FolderBrowserWorksByKeys) {
  // The focus starts in the folder field: a path typed at once and Enter choose it; one
  // that does not exist brings the focus back there. Shift+Tab reaches the list, whose
  // arrows pick a folder that Enter chooses. Tab goes round the list, field and buttons.
  struct Case {
    std::initializer_list<const char*> keys;
    const char* path;
  } cases[] = {
      {{"text C:\\Pics\\Summer", "Enter"}, "C:\\Pics\\Summer"},
      {{"text C:\\Nowhere", "Enter", "text C:\\Pics\\Winter", "Enter"}, "C:\\Pics\\Winter"},
      {{"Shift+Tab", "Down", "Down", "Down", "Enter"}, "C:\\Pics\\Winter"},
      {{"Shift+Tab", "Down", "Up", "Tab", "Tab", "Space"}, "C:\\"},  // "[..]", then OK
  };
  for (const Case& c : cases) {
    folder = Folder{};
    folder.start = "C:\\Pics";
    std::string script = keys(c.keys) + "at 5000 key Escape\n";
    plat::testing::run_in_process(noting_focus<browse>, {}, script);
    EXPECT_TRUE(folder.chosen) << script;
    EXPECT_EQ(folder.path, c.path) << script;
  }
  folder = Folder{};
  folder.start = "C:\\Pics";
  plat::testing::run_in_process(noting_focus<browse>, {},
                                keys({"Tab", "Tab", "Tab", "Tab", "Shift+Tab"}) + "at 1000 key Escape\n");
  EXPECT_FALSE(folder.chosen);
  ASSERT_GE(focus_seen.size(), 6u);
  EXPECT_EQ(std::vector<int>(focus_seen.begin(), focus_seen.begin() + 6),
            (std::vector<int>{1152, IDOK, IDCANCEL, 1120, 1152, 1120}));
}

}  // namespace
