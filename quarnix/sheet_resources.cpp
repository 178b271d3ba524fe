// Resources of the settings sheet and the setup wizard: the page templates, the
// captions of the module controls and the icons.
#include <cstdint>
#include <string>
#include <vector>

#include "sheet.h"
#include "winapi.h"

namespace {

using plat::res::DialogItem;
using plat::res::DialogTemplate;
using quarnix::kPaletteCtrlNote;
using quarnix::kPaletteIntro;

constexpr DWORD kPush = BS_PUSHBUTTON | WS_TABSTOP;
constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;
constexpr DWORD kRadio = BS_AUTORADIOBUTTON | WS_TABSTOP;
constexpr DWORD kGroup = BS_GROUPBOX;
constexpr DWORD kText = SS_LEFT;
constexpr DWORD kReadOnly = ES_READONLY | ES_AUTOHSCROLL | WS_BORDER;
constexpr DWORD kNote = ES_READONLY | ES_MULTILINE | WS_BORDER;

DialogTemplate Page(int cx, int cy, std::vector<DialogItem> items) {
  DialogTemplate t;
  t.style = WS_CHILD | DS_SETFONT;
  t.cx = cx;
  t.cy = cy;
  t.font_face = "Helv";
  t.font_size = 8;
  t.items = std::move(items);
  return t;
}

// A disc of one colour with a lighter ring, 32 x 32.
plat::res::Image Icon(std::uint32_t colour) {
  plat::res::Image img;
  img.width = img.height = 32;
  img.argb.assign(32 * 32, 0);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      double dx = x - 15.5, dy = y - 15.5, r2 = dx * dx + dy * dy;
      if (r2 < 15.5 * 15.5) img.argb[static_cast<std::size_t>(y * 32 + x)] = r2 > 11 * 11 ? 0xFFFFFFFF : colour;
    }
  return img;
}

std::vector<DialogItem> ModulePageItems(bool slide_show) {
  std::vector<DialogItem> v = {
      {"BUTTON", "Settings", 1038, kGroup, 0, 3, 0, 314, 172},
      {"STATIC", "Source", -1, kText, 0, 287, 9, 26, 8},
  };
  if (slide_show) {
    v.push_back({"STATIC", "File formats supported on this system include:", -1, kText, 0, 10, 11, 172, 8});
    v.push_back({"EDIT", "", 1300, kReadOnly, 0, 184, 9, 126, 12});
    v.push_back({"STATIC", "Filename (or mask):", -1, kText, 0, 10, 29, 76, 8});
    v.push_back({"EDIT", "", 1292, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 0, 88, 27, 178, 12});
    v.push_back({"BUTTON", "Browse", 1299, kPush, 0, 270, 26, 40, 14});
  } else {
    v.push_back({UPDOWN_CLASS, "", 1319, UDS_HORZ | UDS_ARROWKEYS, 0, 9, 9, 16, 8});
    v.push_back({"STATIC", "", 1320, kText, 0, 32, 9, 243, 8});
  }
  v.push_back({"BUTTON", "Reset", 1087, kPush, 0, 3, 174, 90, 14});
  v.push_back({"BUTTON", "Test Module Settings", 1086, kPush, 0, 97, 174, 90, 14});
  v.push_back({"BUTTON", "Test All Settings", 1085, kPush, 0, 191, 174, 72, 14});
  v.push_back({"BUTTON", "Help", 1298, kPush, 0, 267, 174, 50, 14});
  return v;
}

void AddCaptions() {
  struct {
    UINT id;
    const char* text;
  } const captions[] = {
      {10, "Beziers"}, {11, "Symmetry"}, {12, "Trail Length"}, {13, "Width"}, {14, "Speed"}, {15, "Duration"},
      {16, "X Tiling"}, {17, "Y Tiling"}, {18, "Tile Type"}, {19, "Strength"},
      {20, "Objects"}, {21, "Spasticity"}, {22, "Trail Length"}, {23, "Diameter"}, {24, "Planar Symmetry"},
      {25, "Object Rotation"}, {26, "Object Sides"}, {27, "Object Type"}, {28, "Strength"},
      {103, "X Tiling"}, {104, "Y Tiling"}, {105, "Tile Type"},
      {41, "Waves"}, {42, "Turbulence"}, {43, "Type"}, {44, "Image Duration"}, {45, "Turbulence Type"},
      {46, "Pattern Density"}, {47, "Wave type"}, {115, "Folding"}, {48, "Strength"},
      {109, "X Tiling"}, {110, "Y Tiling"}, {111, "Tile Type"},
      {49, "Roughness"}, {50, "Update Interval"}, {51, "Effect"}, {52, "Image Duration"}, {53, "Strength"},
      {91, "Vertices"}, {92, "Symmetry"}, {93, "Speed"}, {94, "Outline"}, {95, "X Tiling"}, {96, "Y Tiling"},
      {97, "Tile Type"}, {98, "Strength"},
      {60, "Size"}, {61, "Symmetry"}, {62, "Type"}, {63, "Image Duration"}, {64, "X Tiling"}, {65, "Y Tiling"},
      {66, "Tile Type"}, {67, "Strength"},
      {68, "Nodes"}, {116, "Folding"}, {69, "Type"}, {70, "Image Duration"}, {71, "Strength"},
      {112, "X Tiling"}, {113, "Y Tiling"}, {114, "Tile Type"},
      {72, "Stars"}, {73, "Star Size"}, {74, "Speed"}, {75, "X Revolve"}, {76, "Y Revolve"}, {77, "Z Revolve"},
      {78, "Star Rotation"}, {79, "Star Sides"}, {80, "Star Type"}, {81, "Strength"},
      {99, "X Tiling"}, {100, "Y Tiling"}, {101, "Tile Type"}, {102, "Symmetry"},
      {82, "Points on edge"}, {83, "Spasticity"}, {84, "Amplitude"}, {85, "Image Duration"}, {86, "Type"},
      {87, "Collapse Rate"}, {88, "Radius Flux"}, {89, "Flux Amplitude"}, {90, "Strength"},
      {106, "X Tiling"}, {107, "Y Tiling"}, {108, "Tile Type"},
      {29, "Type"}, {30, "X Strength"}, {31, "Y Strength"}, {32, "Display Interval"}, {33, "Strength"},
      {34, "Display Type"}, {35, "Force Gradient"}, {36, "Duration"}, {37, "Smoothing"}, {38, "Random Order"},
      {39, "File or Screen"}, {40, "Strength"},
      {54, "Actv/Svd/Snd"}, {55, "Maximum at once"}, {56, "Duration"}, {57, "Random Controls"},
      {58, "Clear Screen"}, {59, "Strength"},
  };
  for (const auto& c : captions) plat::res::add_string(c.id, c.text);
}

std::vector<DialogItem> MainItems() {
  std::vector<DialogItem> v = {
      {"STATIC",
       "Use the controls here to build your own displays using the modules provided.  You may configure the "
       "controls for the individual modules and the palette by selecting the corresponding panel.",
       -1, kText, 0, 5, 1, 307, 19},
      {"BUTTON", "Active Modules", -1, kGroup, 0, 5, 21, 150, 78},
  };
  const int ids[12] = {1021, 1041, 1060, 1061, 1062, 1082, 1083, 1084, 1099, 1046, 1070, 1048};
  const char* names[12] = {"Bezier", "Cyclic",  "Pattern", "Plasma", "Polygon", "Sphere",
                           "Stain",  "Star",    "Vortex",  "Effect", "Random",  "Slide Show"};
  for (int i = 0; i < 12; ++i)
    v.push_back({"BUTTON", names[i], ids[i], kCheck, 0, 11 + (i / 6) * 72, 32 + (i % 6) * 11, 66, 10});
  std::vector<DialogItem> rest = {
      {"BUTTON", "CPU Usage", -1, kGroup, 0, 160, 21, 90, 48},
      {"BUTTON", "High", 1065, kRadio | WS_GROUP, 0, 166, 32, 58, 10},
      {"BUTTON", "Normal", 1067, kRadio, 0, 166, 43, 58, 10},
      {"BUTTON", "Low", 1066, kRadio, 0, 166, 54, 58, 10},
      {"BUTTON", "Clear screen at startup", 1036, kCheck | WS_GROUP, 0, 158, 79, 96, 10},
      {"BUTTON", "Animate", -1, kGroup, 0, 255, 21, 57, 78},
      {"STATIC", "Fast", -1, kText, 0, 260, 32, 20, 8},
      {"STATIC", "Slow", -1, kText, 0, 260, 86, 20, 8},
      {TRACKBAR_CLASS, "", 1301, TBS_VERT | TBS_AUTOTICKS | WS_TABSTOP, 0, 283, 30, 24, 66},
      {"STATIC", "Seconds to display title:", -1, kText, 0, 5, 105, 88, 8},
      {TRACKBAR_CLASS, "", 1314, TBS_AUTOTICKS | WS_TABSTOP, 0, 95, 102, 180, 14},
      {"EDIT", "", 1315, kReadOnly, 0, 280, 103, 30, 12},
      {"BUTTON", "Saved Displays", -1, kGroup, 0, 5, 117, 307, 27},
      {"COMBOBOX", "", 1078, CBS_DROPDOWN | CBS_SORT | WS_VSCROLL | WS_TABSTOP, 0, 11, 128, 86, 90},
      {"BUTTON", "Save Selection", 1080, kPush, 0, 100, 127, 62, 14},
      {"BUTTON", "Delete Selection", 1077, kPush, 0, 164, 127, 62, 14},
      {"BUTTON", "Export", 1047, kPush, 0, 228, 127, 40, 14},
      {"BUTTON", "Import", 1054, kPush, 0, 270, 127, 40, 14},
      {"EDIT", "", 1059, kNote, 0, 5, 146, 307, 27},
      {"BUTTON", "Preview", 1085, kPush, 0, 205, 174, 55, 14},
      {"BUTTON", "Help", 1298, kPush, 0, 263, 174, 49, 14},
  };
  v.insert(v.end(), rest.begin(), rest.end());
  return v;
}

std::vector<DialogItem> VideoItems() {
  return {
      {"STATIC",
       "Use the controls here to select the video mode to use with the screen saver.  Please note that the "
       "Vellisar Screen Saver looks best in 256 color modes.",
       -1, kText, 0, 5, 3, 307, 18},
      {"STATIC", "Current Display Mode:", -1, kText, 0, 5, 26, 88, 8},
      {"EDIT", "", 1039, kReadOnly, 0, 95, 24, 155, 12},
      {"STATIC", "Run screen saver in:", -1, kText, 0, 5, 42, 88, 8},
      {"EDIT", "", 1040, kReadOnly, 0, 95, 40, 155, 12},
      {"STATIC", "Available video modes:", -1, kText, 0, 5, 58, 88, 8},
      {"LISTBOX", "", 1043, LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 0, 95, 56, 155, 80},
      {"BUTTON", "Set", 1106, kPush, 0, 253, 56, 62, 14},
      {"BUTTON", "&Clear", 1107, kPush, 0, 253, 74, 62, 14},
      {"BUTTON", "&Test Video Mode", 2, kPush, 0, 253, 92, 62, 14},
      {"STATIC",
       "Use the \"Test Video Mode\" button to test the currently selected video mode.  When you find a mode you "
       "like, use the \"Set\" button to tell the screen saver to run in that mode.  If you prefer the screen saver "
       "to run in the default mode, press \"Clear.\"",
       1321, kText, 0, 5, 140, 307, 32},
      {"BUTTON", "Help", 1298, kPush, 0, 263, 174, 49, 14},
  };
}

std::vector<DialogItem> PaletteItems() {
  std::vector<DialogItem> v = {
      {"BUTTON", "&Red", 1303, kRadio | BS_PUSHLIKE | WS_GROUP, 0, 5, 3, 24, 14},
      {"BUTTON", "&Green", 1304, kRadio | BS_PUSHLIKE, 0, 30, 3, 24, 14},
      {"BUTTON", "&Blue", 1305, kRadio | BS_PUSHLIKE, 0, 55, 3, 24, 14},
      {"STATIC",
       "Use the controls here to configure the color effect options.  These settings will be applied to all of "
       "the modules you've selected in the \"Main Settings\" panel.",
       kPaletteIntro, kText, 0, 82, 0, 202, 15},
  };
  const char* labels[10] = {"Brightness", "Color Frequency", "Fade Frequency", "Ramp Frequency", "Duration",
                            "Cycle Rate", "Event Rate",      "Direction",      "Morph Rate",     "Intensity"};
  for (int i = 0; i < 10; ++i) v.push_back({"STATIC", labels[i], -1, SS_RIGHT, 0, 5, 24 + 15 * i, 102, 8});
  std::vector<DialogItem> rest = {
      // Each effect's button is as wide as its caption; 3 units part a caption from
      // the next button's circle and the last one from the frame.
      {"BUTTON", "Color Effect", -1, kGroup, 0, 5, 169, 243, 20},
      {"BUTTON", "Ramp", 1307, kRadio | WS_GROUP, 0, 9, 177, 28, 10},
      {"BUTTON", "Fade", 1309, kRadio, 0, 40, 177, 25, 10},
      {"BUTTON", "Smooth", 1311, kRadio, 0, 68, 177, 32, 10},
      {"BUTTON", "Coarse", 1310, kRadio, 0, 103, 177, 31, 10},
      {"BUTTON", "Blackout", 1308, kRadio, 0, 137, 177, 35, 10},
      {"BUTTON", "Random", 1070, kRadio, 0, 175, 177, 34, 10},
      {"BUTTON", "Custom", 1071, kRadio, 0, 212, 177, 33, 10},
      {"STATIC", "Hold the CTRL key down to change red, green, and blue.", kPaletteCtrlNote, kText, 0, 82, 15, 202, 7},
      {"BUTTON", "Test Palette Settings", 1085, kPush | WS_GROUP, 0, 251, 172, 64, 14},
      // Help stands at the top right, beside the notes: the bottom line holds only the
      // seven effects and the test button.
      {"BUTTON", "Help", 1298, kPush, 0, 287, 3, 28, 14},
  };
  v.insert(v.end(), rest.begin(), rest.end());
  return v;
}

std::vector<DialogItem> CustomItems() {
  std::vector<DialogItem> v = {
      {"BUTTON", "Custom Palette Settings", 1038, kGroup, 0, 3, 0, 314, 172},
      {"STATIC",
       "Use the controls here to construct a palette that will be used when the \"Color Effect\" in the "
       "\"Palette\" configuration panel is set to \"Custom.\".",
       -1, kText, 0, 8, 9, 300, 18},
      {"STATIC", "R", -1, kText, 0, 8, 32, 8, 8},
      {TRACKBAR_CLASS, "", 1000, TBS_AUTOTICKS | WS_TABSTOP, 0, 16, 30, 124, 12},
      {"STATIC", "G", -1, kText, 0, 8, 46, 8, 8},
      {TRACKBAR_CLASS, "", 1003, TBS_AUTOTICKS | WS_TABSTOP, 0, 16, 44, 124, 12},
      {"STATIC", "B", -1, kText, 0, 8, 60, 8, 8},
      {TRACKBAR_CLASS, "", 1004, TBS_AUTOTICKS | WS_TABSTOP, 0, 16, 58, 124, 12},
  };
  struct {
    int id;
    const char* text;
  } const buttons[12] = {{1001, "R&andom"}, {1012, "&Negative"}, {1015, "&Reverse"}, {1005, "&Copy To"},
                         {1008, "&Merge To"}, {1002, "&Gradient"}, {1009, "&Smooth"}, {1011, "R&ough"},
                         {1010, "S&hift"},   {1006, "&Import"},   {1007, "&Export"},   {1013, "&Undo"}};
  for (int i = 0; i < 12; ++i)
    v.push_back({"BUTTON", buttons[i].text, buttons[i].id, kPush, 0, 8 + (i % 3) * 44, 76 + (i / 3) * 16, 42, 14});
  std::vector<DialogItem> rest = {
      {"STATIC", "Mask:", -1, kText, 0, 8, 145, 20, 8},
      {"BUTTON", "Red", 1303, kCheck, 0, 30, 144, 34, 10},
      {"BUTTON", "Green", 1304, kCheck, 0, 66, 144, 36, 10},
      {"BUTTON", "Blue", 1305, kCheck, 0, 104, 144, 34, 10},
      {"BUTTON", "Palette", -1, kGroup, 0, 143, 30, 170, 138},
      {"BUTTON", "", 1018, BS_OWNERDRAW, 0, 147, 40, 162, 125},
      {"BUTTON", "Test Palette Settings", 1086, kPush, 0, 180, 174, 80, 14},
      {"BUTTON", "Help", 1298, kPush, 0, 265, 174, 50, 14},
  };
  v.insert(v.end(), rest.begin(), rest.end());
  return v;
}

std::vector<DialogItem> SoundItems() {
  return {
      {"STATIC",
       "Use the controls here to configure general options relating to the interaction between Tormeline and The "
       "Vellisar Screen Saver. ",
       -1, kText, 0, 5, 3, 306, 18},
      {"BUTTON", "Global Sound Options", -1, kGroup, 0, 5, 24, 150, 62},
      {"BUTTON", "Turbo Mode", 1042, kCheck, 0, 12, 36, 130, 10},
      {"BUTTON", "Auto run Tormelo", 1043, kCheck, 0, 12, 48, 130, 10},
      {"BUTTON", "Auto Adjust Gain", 1044, kCheck, 0, 12, 60, 130, 10},
      {"BUTTON", "Display CD Info", 1039, kCheck, 0, 12, 72, 130, 10},
      {"STATIC",
       "To configure a particular palette or module control to use sound, select the \"Palette\" or module panel "
       "and set the \"Source\" for the control to one of the sound options.  Please note that not all controls "
       "support sound based sources.",
       -1, kText, 0, 162, 26, 149, 58},
      {"EDIT", "", 1110, kNote, 0, 5, 92, 306, 28},
      {"STATIC",
       "If you are looking for tips and tricks on how to use the screen saver with sound, be sure to read the "
       "topic in the online help titled \"Using The Vellisar Screen Saver With Tormeline.\"",
       -1, kText, 0, 5, 126, 306, 26},
      {"BUTTON", "Launch Tormeline", 1109, kPush, 0, 5, 172, 80, 14},
      {"BUTTON", "Test All Settings", 1085, kPush, 0, 180, 172, 80, 14},
      {"BUTTON", "Help", 1298, kPush, 0, 264, 172, 47, 14},
  };
}

const plat::res::Registrar resources([] {
  using plat::res::add_dialog;
  DialogTemplate frame;
  frame.style = WS_POPUP | DS_SETFONT;
  frame.x = 34;
  frame.y = 32;
  frame.cx = 111;
  frame.cy = 58;
  frame.font_face = "Helv";
  add_dialog(MAKEINTRESOURCE(2003), frame);

  const char* modules[12] = {"DLGBEZIER", "DLGCYCLIC", "DLGPATTERN", "DLGPLASMA", "DLGPOLY",   "DLGSPHERE",
                             "DLGSTAIN",  "DLGSTAR",   "DLGVORTEX",  "DLGEFFECT", "DLGRANDOM", "DLGBITMAP"};
  for (int i = 0; i < 12; ++i) add_dialog(modules[i], Page(317, 189, ModulePageItems(i == 11)));
  add_dialog("DLGMAIN", Page(317, 189, MainItems()));
  add_dialog("DLGVIDEO", Page(317, 189, VideoItems()));
  add_dialog("DLGPALETTE", Page(317, 189, PaletteItems()));
  add_dialog("DLGCUSTOMPALETTE", Page(317, 189, CustomItems()));
  add_dialog("DLGSOUND", Page(316, 189, SoundItems()));

  add_dialog("DLGDIRECTORY",
             Page(290, 80,
                  {{"BUTTON", " Quarnix 3.6 Directory ", -1, kGroup, 0, 5, 2, 280, 76},
                   {"STATIC",
                    "Please enter the folder that will hold the documentation and configuration files of the "
                    "screen saver.  The folder will be created if it does not exist.",
                    -1, kText, 0, 12, 14, 266, 26},
                   {"EDIT", "", 1100, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 0, 12, 46, 210, 12},
                   {"BUTTON", "Browse", 1101, kPush, 0, 228, 45, 50, 14}}));
  add_dialog("DLGINSTALL",
             Page(290, 80,
                  {{"BUTTON", " Installation Options ", -1, kGroup, 0, 5, 2, 280, 76},
                   {"STATIC",
                    "You are now ready to install The Vellisar Screen Saver.   Please review the options below and "
                    "then press \"Next\" when you are ready to proceed.",
                    -1, kText, 0, 12, 11, 266, 18},
                   {"BUTTON", "Set as your default screen saver", 1057, kCheck, 0, 9, 31, 138, 10},
                   {"BUTTON", "Add saver launcher to your task bar", 1058, kCheck, 0, 9, 42, 138, 10},
                   {"BUTTON", "Add configuration utility to Desktop", 1059, kCheck, 0, 148, 31, 136, 10},
                   {"BUTTON", "Add Saved Settings to Desktop", 1060, kCheck, 0, 148, 42, 136, 10},
                   {"BUTTON", "Install Tormeline", 1062, kCheck, 0, 9, 53, 138, 10},
                   {PROGRESS_CLASS, "", 1316, WS_BORDER, 0, 12, 65, 266, 9}}));
  add_dialog("DLGCONFIGURE",
             Page(290, 80,
                  {{"BUTTON", " *** The Vellisar Screen Saver has been installed ***   ", -1, kGroup, 0, 5, 2, 280,
                    76},
                   {"STATIC", "Make additional configuration changes or press the \"Finish\" button to exit.", -1,
                    kText, 0, 12, 12, 266, 10},
                   {"STATIC", "Launch the main settings panel for the Vellisar Screen Saver.", -1, kText, 0, 12, 30,
                    200, 16},
                   {"BUTTON", "Test Drive", 1087, kPush, 0, 220, 29, 58, 14},
                   {"STATIC", "Configure Windows settings like the screen saver \"timeout\" period and password.",
                    -1, kText, 0, 12, 52, 200, 16},
                   {"BUTTON", "Configure", 1037, kPush, 0, 220, 51, 58, 14}}));

  add_dialog(quarnix::kFolderBrowseTemplate,
             {DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 162, 134, "Open",
              {{"STATIC", "&Folders:", -1, kText, 0, 6, 6, 92, 8},
               {"STATIC", "", 1088, kText | SS_NOPREFIX, 0, 6, 16, 150, 8},
               {"LISTBOX", "", 1121, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 0, 6, 28, 92, 76},
               {"STATIC", "Dri&ves:", -1, kText, 0, 6, 106, 92, 8},
               {"COMBOBOX", "", 1137, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, 6, 116, 92, 60},
               {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 106, 28, 50, 14},
               {"BUTTON", "Cancel", IDCANCEL, kPush, 0, 106, 46, 50, 14}},
              "Helv", 8, "", {}});

  AddCaptions();
  const std::uint32_t colours[] = {0xFF2040C0, 0xFF20A040, 0xFFC02020, 0xFFC0A020, 0xFF8020C0, 0xFF20A0A0,
                                   0xFF606060};
  const int icons[] = {100, 102, 103, 104, 105, 106, 107};
  for (int i = 0; i < 7; ++i) plat::res::add_icon(MAKEINTRESOURCE(icons[i]), Icon(colours[i]));
});

}  // namespace
