// TConfigDlg: the German (or English) settings dialog over GLIMMORA.INI. Every number
// is checked before anything is written, and every value read is held to its range.
#include "config_dialog.h"

#include <algorithm>
#include <vector>

#include "command_line.h"
#include "settings.h"

namespace glimmora {

using vcl::TColor;
using vcl::TIniFile;

namespace {

// A number outside the range lands on its nearer end instead of falling back to def: with lo 0 and
// hi 5, a stored 9 reads as 5 and -2 as 0.
int clamp_read(const TIniFile& ini, const char* section, const char* key, int def, int lo, int hi) {
  return std::clamp(ini.ReadInteger(section, key, def), lo, hi);
}

// The mask keeps the low 24 bits, which hold red, green and blue in a Windows colour. A stored -1
// therefore reads as 0xFFFFFF.
TColor colour_read(const TIniFile& ini, const char* section, const char* key, TColor def) {
  return static_cast<TColor>(ini.ReadInteger(section, key, static_cast<int>(def))) & 0xFFFFFF;
}

}  // namespace

// Fills each field from its key, with a fallback equal to the field's default in DialogSettings.
// The two sets of defaults are written out separately, so a change to one needs the same change in
// the other.
DialogSettings ReadDialogSettings(const TIniFile& ini) {
  DialogSettings s;
  // Two languages exist here: 43 stays 43 and any other number, 49 for example, becomes 1, so
  // later tests can treat "not 43" as English.
  s.country = ini.ReadInteger("Config", "Country", 43) == 43 ? 43 : 1;
  s.trail_left = ini.ReadBool("Logos", "TrailLeft", false);
  s.trail_right = ini.ReadBool("Logos", "TrailRight", false);
  s.trail_up = ini.ReadBool("Logos", "TrailUp", false);
  s.trail_down = ini.ReadBool("Logos", "TrailDown", false);
  s.bg_color = colour_read(ini, "Logos", "BGColor", 0);
  s.logo_speed = clamp_read(ini, "Logos", "Speed", 3, 0, 5);
  s.use_dir = ini.ReadBool("Logos", "UseDir", true);
  s.fader_speed = clamp_read(ini, "Fader", "Speed", 4, 1, 5);
  s.fader_mode = clamp_read(ini, "Fader", "FaderMode", 1, 1, 3);
  s.fader_width = clamp_read(ini, "Fader", "FaderWidth", 1, 0, 5);
  s.blend_type = clamp_read(ini, "Blend", "BlendType", 0, 0, 7);
  s.blend_from = colour_read(ini, "Blend", "From", 0xFF0000);
  s.blend_to = colour_read(ini, "Blend", "To", 0xFFFFFF);
  s.rain_type = clamp_read(ini, "Rain", "RainType", 0, 0, 7);
  s.step_hor = clamp_read(ini, "Logos", "StepHor", 1, 1, 9);
  s.step_vert = clamp_read(ini, "Logos", "StepVert", 1, 1, 9);
  s.use_sub_dirs = ini.ReadBool("Logos", "UseSubDirs", false);
  s.clear_bg = ini.ReadBool("Logos", "ClearBG", true);
  s.fader_color = colour_read(ini, "Fader", "FaderColor", 255);
  s.blend_speed = clamp_read(ini, "Blend", "Speed", 3, 1, 5);
  s.rain_speed = clamp_read(ini, "Rain", "Speed", 4, 1, 5);
  s.mode = ini.ReadInteger("Config", "Mode", 1);
  // Unlike the clamped numbers, a mode out of range goes back to 1 rather than to the nearer end:
  // 7 gives 1, not 4. FormCreate uses the value as a page index, so it has to stay within the five
  // pages.
  if (s.mode < 0 || s.mode > 4) s.mode = 1;
  s.image_dir = ini.ReadString("Logos", "ImageDir", "C:\\windows");
  return s;
}

// Stores the fields as they come; apart from the country nothing is checked here, so the caller
// has to hand over numbers already within range. Each section and key must match the one
// ReadDialogSettings asks for, or the setting would be lost at the next opening.
void WriteDialogSettings(TIniFile& ini, const DialogSettings& s) {
  ini.WriteBool("Logos", "TrailLeft", s.trail_left);
  ini.WriteBool("Logos", "TrailRight", s.trail_right);
  ini.WriteBool("Logos", "TrailUp", s.trail_up);
  ini.WriteBool("Logos", "TrailDown", s.trail_down);
  ini.WriteInteger("Logos", "BGColor", static_cast<int>(s.bg_color));
  ini.WriteInteger("Logos", "Speed", s.logo_speed);
  ini.WriteBool("Logos", "UseDir", s.use_dir);
  ini.WriteString("Logos", "ImageDir", s.image_dir);
  ini.WriteBool("Logos", "ClearBG", s.clear_bg);
  ini.WriteInteger("Logos", "StepHor", s.step_hor);
  ini.WriteInteger("Logos", "StepVert", s.step_vert);
  ini.WriteBool("Logos", "UseSubDirs", s.use_sub_dirs);
  ini.WriteInteger("Fader", "Speed", s.fader_speed);
  ini.WriteInteger("Fader", "FaderMode", s.fader_mode);
  ini.WriteInteger("Fader", "FaderColor", static_cast<int>(s.fader_color));
  ini.WriteInteger("Fader", "FaderWidth", s.fader_width);
  ini.WriteInteger("Blend", "BlendType", s.blend_type);
  ini.WriteInteger("Blend", "From", static_cast<int>(s.blend_from));
  ini.WriteInteger("Blend", "To", static_cast<int>(s.blend_to));
  ini.WriteInteger("Blend", "Speed", s.blend_speed);
  ini.WriteInteger("Rain", "RainType", s.rain_type);
  ini.WriteInteger("Rain", "Speed", s.rain_speed);
  ini.WriteInteger("Config", "Mode", s.mode);
  ini.WriteInteger("Config", "Country", s.country == 43 ? 43 : 1);
}

std::string SpeedInfo(int p) {
  static const char* const kTexts[] = {"Pensionist", "gemütlich", "mittelmäßig", "flott", "Herzinfarkt"};
  // Positions count from 1 and the array from 0, so 4 gives kTexts[3], "flott". The range test
  // comes before the index, so 0 or 6 gives an empty text without touching the array.
  return p >= 1 && p <= 5 ? kTexts[p - 1] : "";
}

std::string FaderModeInfo(int p) {
  static const char* const kTexts[] = {"Wahlfarbe", "Smooth", "Kombination"};
  return p >= 1 && p <= 3 ? kTexts[p - 1] : "";
}

// Text that is no number is left for OK to report; only numbers out of range are fixed.
std::optional<RangeFix> CheckSpeedEdit(const std::string& text) {
  auto v = vcl::TryStrToInt(text);
  if (v && (*v < 0 || *v > 5)) return RangeFix{"Ungültiger Wert (nur 0..5 erlaubt) !", "0"};
  return std::nullopt;
}

// Works like CheckSpeedEdit, but the range starts at 1, so the replacement is "1" rather than "0".
// "0" and "12" are both replaced, "9" stays, and "abc" is left alone.
std::optional<RangeFix> CheckStepEdit(const std::string& text) {
  auto v = vcl::TryStrToInt(text);
  if (v && (*v < 1 || *v > 9)) return RangeFix{"Ungültiger Wert (nur 1..9 erlaubt) !", "1"};
  return std::nullopt;
}

namespace {

using namespace vcl;

const char* const kProduct = "\"Glimmorant Screen-Saver\"";

// The form holds its controls as plain members, so they live exactly as long as it does. The
// constructor lays them out and connects the events, FormCreate loads the file into them,
// btnOkayClick collects and saves, and FormClose gives the former foreground window its input
// back. The chosen colours have no control that holds them and are kept in fields instead.
class TConfigDlg : public TForm {
 public:
  TConfigDlg();

 protected:
  void CreateParams(TCreateParams& p) override {
    // The base class goes first, so nothing it fills in can replace the owner set below. The
    // window disabled here has to be enabled again, which FormClose does.
    TForm::CreateParams(p);
    // Owned by the window that was in front at the start, which waits disabled.
    if (SavedForeground && IsWindow(SavedForeground)) {
      p.WndParent = SavedForeground;
      EnableWindow(SavedForeground, FALSE);
    }
  }

 private:
  void FormCreate();
  void FormClose(TCloseAction& action);
  void btnOkayClick();
  void rbUseINIClick(TCheckBox* sender);
  void meSpeedExit();
  void set_english();

  TTabSheet TabSheet1{"Bitmaps && Logos"}, TabSheet2{"Wipe Out"}, TabSheet3{"Fraktale"},
      TabSheet4{"Farben-Blende"}, TabSheet5{"Regen"};
  TPageControl PageControl1{this, 110};
  // Right and bottom panels.
  TButton btnOkay{this, 1, "&OK"}, btnCancel{this, 2, "&Abbrechen"};
  TRadioButton rbGerman{this, 101, "Deutsch", true}, rbEnglish{this, 102, "English", true};
  TLabel Label4{this, 103, "GLIMMORANT Screen-Saver v1.2"};
  TCheckBox CheckBox2{this, 104, "random selection of Saver-mode"};
  TLabel Label25{this, 105, "(if not checked, the currently selected mode will be used)"};
  // Page 0.
  TCheckBox cbTrailLeft{this, 201, "Spur &links"}, cbTrailRight{this, 202, "Spur &rechts"},
      cbTrailUp{this, 203, "Spur &oben"}, cbTraildown{this, 204, "Spur &unten"};
  TRadioButton rbUseINI{this, 205, "in &GLIMMORA.INI definierte Bilder anzeigen", true},
      rbUseDir{this, 206, "alle &Bilder in", true};
  TEdit Edit1{this, 207, ES_UPPERCASE};
  TButton sbtDirSelect{this, 208, ".."};
  TCheckBox cbUseSubDirs{this, 209, "incl. Unter&verzeichnisse"};
  TButton sbtColor{this, 210, "&Hintergrundfarbe"};
  TCheckBox cbClearBG{this, 211, "Hin&tergrund löschen"};
  TLabel Label3{this, 212, "&Speed:"};
  TEdit meSpeed{this, 213};
  TUpDown udSpeed{this, 214, &meSpeed, 0, 5};
  TLabel lblSteps{this, 215, "Schritt&weite:"};
  TEdit meStepHor{this, 216};
  TUpDown udStepHor{this, 217, &meStepHor, 1, 15};
  TLabel lblHor{this, 218, "&waagrecht,"};
  TEdit meStepVert{this, 219};
  TUpDown udStepVert{this, 220, &meStepVert, 1, 15};
  TLabel lblVert{this, 221, "s&enkrecht"};
  // Page 1.
  TLabel Label10{this, 301, "&Speed:"};
  TTrackBar tbFSpeed{this, 302, 1, 5};
  TLabel lblTrackInfo{this, 303, ""};
  TLabel Label11{this, 304, "&Modus:"};
  TTrackBar tbFMode{this, 305, 1, 3, true};
  TLabel lblModeInfo{this, 306, ""};
  TButton sbtFaderColor{this, 307, "&Radierer-Farbe"};
  TLabel Label18{this, 308, "Radierer-&Breite:"};
  TEdit meRadWidth{this, 309};
  TUpDown udRadWidth{this, 310, &meRadWidth, 0, 5};
  // Page 2: shown, never used.
  TLabel Label19{this, 401, "&Fraktal-Typ:"};
  TRadioButton rbMandel{this, 402, "&Mandel", true}, rbJulian{this, 403, "&Julian", true},
      rbPersonal{this, 404, "&personal", true};
  TLabel Label2{this, 405, "Farb-&Palette:"};
  TComboBox cbPalette{this, 406, {"<default>"}};
  TCheckBox cbLooping{this, 407, "Auto-&Looping"};
  TLabel Label17{this, 408, "Basis-Werte:"};
  TLabel lblX0{this, 409, "x0:"}, lblX1{this, 410, "x1:"}, lblY0{this, 411, "y0:"}, lblY1{this, 412, "y1:"};
  TEdit meX0{this, 413}, meX1{this, 414}, meY0{this, 415}, meY1{this, 416};
  // Page 3.
  TLabel Label22{this, 501, "&Modus:"};
  TComboBox cbBlendType{this, 502, {"horizontal", "vertikal", "elliptisch", "kreisförmig", "rechteckig",
                                    "quadratisch", "konisch", "schräg"}};
  TLabel Label21{this, 503, "&Farbverlauf:"};
  TButton sbtBlendFrom{this, 504, "&von.."}, sbtBlendTo{this, 505, "..&bis"};
  TLabel Label20{this, 506, "&Speed:"};
  TTrackBar tbBlendSpeed{this, 507, 1, 5};
  TLabel lblBlendInfo{this, 508, ""};
  // Page 4.
  TLabel Label23{this, 601, "&Modus:"};
  TComboBox cbRainType{this, 602, {"Regen", "Inverse Rain", "Inverse & gray", "horizontal Mirror",
                                   "vertical Mirror", "Black Rain", "Dark rain", "Colored Rain"}};
  TLabel Label24{this, 603, "&Speed:"};
  TTrackBar tbRainSpeed{this, 604, 1, 5};
  TLabel lblRainInfo{this, 605, ""};

  TColorDialog ColorDialog1{this};
  TBrowseDirectoryDlg BrowseDirectoryDlg1{this};

  // Colours kept by the colour buttons.
  TColor bg_color_ = 0, fader_color_ = 255, blend_from_ = 0xFF0000, blend_to_ = 0xFFFFFF;

  void sbtColorClick(TColor& setting);
  void sbtDirSelectClick();
};

TConfigDlg::TConfigDlg() {
  Caption = std::string("Einstellungen für ") + kProduct;
  BorderStyle = TBorderStyle::Dialog;
  Position = TPosition::ScreenCenter;
  Width = 492;
  Height = 329;
  for (TTabSheet* p : {&TabSheet1, &TabSheet2, &TabSheet3, &TabSheet4, &TabSheet5}) PageControl1.AddPage(p);
  PageControl1.SetBounds(4, 4, 380, 236);
  btnOkay.SetBounds(392, 12, 88, 26);
  btnCancel.SetBounds(392, 44, 88, 26);
  rbGerman.SetBounds(396, 100, 84, 18);
  rbEnglish.SetBounds(396, 120, 84, 18);
  Label4.SetBounds(8, 250, 300, 16);
  CheckBox2.SetBounds(8, 268, 300, 18);
  CheckBox2.SetEnabled(false);
  Label25.SetBounds(26, 286, 456, 16);

  // Puts each control on a page and sizes it. The RECT only serves as four numbers: its right and
  // bottom fields carry width and height, as SetBounds expects them, not the edges. {16, 34, 110,
  // 18} is a control at (16, 34), 110 wide and 18 high.
  auto place = [](TTabSheet* page, std::initializer_list<std::pair<TControl*, RECT>> items) {
    for (auto& [c, r] : items) {
      c->Page = page;
      c->SetBounds(r.left, r.top, r.right, r.bottom);
    }
  };
  // An up-down starts where its edit ends: meSpeed at 80 with width 36 puts udSpeed at 116. Moving
  // or widening an edit means moving its up-down too.
  place(&TabSheet1, {{&cbTrailLeft, {16, 34, 110, 18}},  {&cbTrailRight, {16, 54, 110, 18}},
                     {&cbTrailUp, {130, 34, 110, 18}},   {&cbTraildown, {130, 54, 110, 18}},
                     {&rbUseINI, {16, 82, 300, 18}},     {&rbUseDir, {16, 102, 110, 18}},
                     {&Edit1, {130, 100, 200, 22}},      {&sbtDirSelect, {334, 100, 24, 22}},
                     {&cbUseSubDirs, {130, 126, 200, 18}}, {&sbtColor, {250, 34, 120, 24}},
                     {&cbClearBG, {250, 62, 120, 18}},   {&Label3, {16, 156, 60, 16}},
                     {&meSpeed, {80, 154, 36, 22}},      {&udSpeed, {116, 154, 16, 22}},
                     {&lblSteps, {16, 190, 80, 16}},     {&meStepHor, {100, 188, 36, 22}},
                     {&udStepHor, {136, 188, 16, 22}},   {&lblHor, {158, 190, 70, 16}},
                     {&meStepVert, {232, 188, 36, 22}},  {&udStepVert, {268, 188, 16, 22}},
                     {&lblVert, {290, 190, 70, 16}}});
  place(&TabSheet2, {{&Label10, {16, 40, 60, 16}},    {&tbFSpeed, {80, 34, 160, 30}},
                     {&lblTrackInfo, {250, 40, 110, 16}}, {&Label11, {16, 90, 60, 16}},
                     {&tbFMode, {80, 84, 30, 80}},     {&lblModeInfo, {120, 110, 110, 16}},
                     {&sbtFaderColor, {250, 90, 110, 24}}, {&Label18, {16, 190, 110, 16}},
                     {&meRadWidth, {130, 188, 36, 22}}, {&udRadWidth, {166, 188, 16, 22}}});
  place(&TabSheet3, {{&Label19, {16, 40, 90, 16}},  {&rbMandel, {110, 38, 80, 18}},
                     {&rbJulian, {110, 58, 80, 18}}, {&rbPersonal, {110, 78, 80, 18}},
                     {&Label2, {16, 110, 90, 16}},   {&cbPalette, {110, 106, 140, 100}},
                     {&cbLooping, {260, 38, 100, 18}}, {&Label17, {16, 150, 90, 16}},
                     {&lblX0, {110, 150, 24, 16}},   {&meX0, {136, 148, 50, 22}},
                     {&lblX1, {200, 150, 24, 16}},   {&meX1, {226, 148, 50, 22}},
                     {&lblY0, {110, 180, 24, 16}},   {&meY0, {136, 178, 50, 22}},
                     {&lblY1, {200, 180, 24, 16}},   {&meY1, {226, 178, 50, 22}}});
  place(&TabSheet4, {{&Label22, {16, 40, 90, 16}},     {&cbBlendType, {110, 36, 140, 160}},
                     {&Label21, {16, 90, 90, 16}},     {&sbtBlendFrom, {110, 86, 60, 24}},
                     {&sbtBlendTo, {176, 86, 60, 24}}, {&Label20, {16, 140, 90, 16}},
                     {&tbBlendSpeed, {110, 134, 160, 30}}, {&lblBlendInfo, {276, 140, 90, 16}}});
  place(&TabSheet5, {{&Label23, {16, 40, 90, 16}},    {&cbRainType, {110, 36, 160, 160}},
                     {&Label24, {16, 90, 90, 16}},    {&tbRainSpeed, {110, 84, 160, 30}},
                     {&lblRainInfo, {276, 90, 90, 16}}});
  // The labels after the step edits name them.
  lblHor.FocusControl = &meStepHor;
  lblVert.FocusControl = &meStepVert;
  // The fractal page shows fixed values and takes no input.
  TabSheet3.Enabled = false;
  // Has to run after place, because Page is what picks out the fractal controls; a control put on
  // that page later would stay enabled.
  for (TControl* c : Controls())
    if (c->Page == &TabSheet3) c->SetEnabled(false);
  cbPalette.SetItemIndex(0);
  cbLooping.SetChecked(true);
  meX0.SetText("-2,5");
  meX1.SetText("-1,5");
  meY0.SetText("1,5");
  meY1.SetText("1,5");

  OnCreate = [this] { FormCreate(); };
  OnClose = [this](TCloseAction& a) { FormClose(a); };
  btnOkay.OnClick = [this] { btnOkayClick(); };
  btnOkay.Default = true;  // Enter saves, Esc leaves without saving
  btnCancel.Cancel = true;
  btnCancel.OnClick = [this] { Close(); };
  rbUseINI.OnClick = [this] { rbUseINIClick(&rbUseINI); };
  sbtColor.OnClick = [this] { sbtColorClick(bg_color_); };
  sbtFaderColor.OnClick = [this] { sbtColorClick(fader_color_); };
  sbtBlendFrom.OnClick = [this] { sbtColorClick(blend_from_); };
  sbtBlendTo.OnClick = [this] { sbtColorClick(blend_to_); };
  sbtDirSelect.OnClick = [this] { sbtDirSelectClick(); };
  rbUseDir.OnClick = [this] { rbUseINIClick(&rbUseDir); };
  // The four edits share one handler, which checks the speed and both steps whichever edit was
  // left. The eraser width gets no check of its own there and is limited in btnOkayClick.
  for (TEdit* e : {&meSpeed, &meStepHor, &meStepVert, &meRadWidth}) e->OnExit = [this] { meSpeedExit(); };
  tbFSpeed.OnChange = [this] { lblTrackInfo.SetCaption(SpeedInfo(tbFSpeed.Position())); };
  tbBlendSpeed.OnChange = [this] { lblBlendInfo.SetCaption(SpeedInfo(tbBlendSpeed.Position())); };
  tbRainSpeed.OnChange = [this] { lblRainInfo.SetCaption(SpeedInfo(tbRainSpeed.Position())); };
  tbFMode.OnChange = [this] { lblModeInfo.SetCaption(FaderModeInfo(tbFMode.Position())); };
}

// Runs as OnCreate, when the members and handlers are in place. It takes one snapshot of the file
// and spreads it over the controls; dependent states, such as the enabled folder controls and the
// info texts, are worked out at the end from what the controls then hold.
void TConfigDlg::FormCreate() {
  DialogSettings s = ReadDialogSettings(SettingsFile());
  rbGerman.SetChecked(s.country == 43);
  rbEnglish.SetChecked(s.country != 43);
  cbTrailLeft.SetChecked(s.trail_left);
  cbTrailRight.SetChecked(s.trail_right);
  cbTrailUp.SetChecked(s.trail_up);
  cbTraildown.SetChecked(s.trail_down);
  bg_color_ = s.bg_color;
  udSpeed.SetPosition(s.logo_speed);
  rbUseDir.SetChecked(s.use_dir);
  rbUseINI.SetChecked(!s.use_dir);
  tbFSpeed.SetPosition(s.fader_speed);
  tbFMode.SetPosition(s.fader_mode);
  udRadWidth.SetPosition(s.fader_width);
  cbBlendType.SetItemIndex(s.blend_type);
  blend_from_ = s.blend_from;
  blend_to_ = s.blend_to;
  cbRainType.SetItemIndex(s.rain_type);
  udStepHor.SetPosition(s.step_hor);
  udStepVert.SetPosition(s.step_vert);
  cbUseSubDirs.SetChecked(s.use_sub_dirs);
  cbClearBG.SetChecked(s.clear_bg);
  fader_color_ = s.fader_color;
  tbBlendSpeed.SetPosition(s.blend_speed);
  tbRainSpeed.SetPosition(s.rain_speed);
  // The stored mode doubles as the page index, so the dialog opens on the page of the effect in
  // use: mode 3 opens the colour gradient.
  PageControl1.SetActivePageIndex(s.mode);
  Edit1.SetText(s.image_dir);
  // Set before the language test, which reads it. German needs no branch, since the members were
  // built with their German captions.
  Country = s.country;
  if (Country == kEnglish) set_english();
  // Called by hand with the button that is checked, so that the folder field, its browse button
  // and the subfolder box start out enabled or disabled to match.
  rbUseINIClick(rbUseDir.Checked() ? &rbUseDir : &rbUseINI);
  // The four info texts are set here as well as in OnChange, so they are right from the start even
  // if loading a position raises no event.
  lblTrackInfo.SetCaption(SpeedInfo(tbFSpeed.Position()));
  lblBlendInfo.SetCaption(SpeedInfo(tbBlendSpeed.Position()));
  lblRainInfo.SetCaption(SpeedInfo(tbRainSpeed.Position()));
  lblModeInfo.SetCaption(FaderModeInfo(tbFMode.Position()));
}

// Replaces captions in place and has no counterpart for going back to German. The language buttons
// have no click handler, so a new choice shows when the dialog is next opened. Page captions are
// addressed from 0: 2 is TabSheet3.
void TConfigDlg::set_english() {
  Caption = std::string("Setup for ") + kProduct;
  if (HandleAllocated()) SetWindowText(Handle(), Caption.c_str());
  btnCancel.SetCaption("&Cancel");
  cbTrailLeft.SetCaption("Trail &left");
  cbTrailRight.SetCaption("Trail &right");
  cbTrailUp.SetCaption("Trail &above");
  cbTraildown.SetCaption("Trail &under");
  rbUseINI.SetCaption("show bitmaps defined in &GLIMMORA.INI");
  rbUseDir.SetCaption("&Bitmaps in:");
  cbClearBG.SetCaption("&erase Background");
  PageControl1.SetPageCaption(2, "Fractals");
  PageControl1.SetPageCaption(3, "Color-Blend");
  PageControl1.SetPageCaption(4, "Rain");
  lblSteps.SetCaption("Step&width:");
  lblHor.SetCaption("hori&zontal");
  lblVert.SetCaption("&vertical");
}

void TConfigDlg::rbUseINIClick(TCheckBox* sender) {
  // dir ends up true only when rbUseDir is the sender and is checked; a call for rbUseINI selects
  // the pictures listed in the file. Both buttons are then set from this one flag, so exactly one
  // stays checked.
  bool dir = sender == &rbUseDir && rbUseDir.Checked();
  if (sender == &rbUseINI && rbUseINI.Checked()) dir = false;
  rbUseDir.SetChecked(dir);
  rbUseINI.SetChecked(!dir);
  Edit1.SetEnabled(dir);
  cbUseSubDirs.SetEnabled(dir);
  sbtDirSelect.SetEnabled(dir);
}

void TConfigDlg::sbtColorClick(TColor& setting) {
  ColorDialog1.Color = setting;
  if (ColorDialog1.Execute()) setting = ColorDialog1.Color;
}

void TConfigDlg::sbtDirSelectClick() {
  const std::string typed = Edit1.Text();
  BrowseDirectoryDlg1.Directory =
      typed.find_first_not_of(' ') != std::string::npos ? typed : std::string();
  if (!BrowseDirectoryDlg1.Execute()) return;
  // Trailing backslashes are cut, so "C:\" turns into "C:"; ChooseFrameFile appends one again
  // before it searches.
  std::string dir = BrowseDirectoryDlg1.Directory;
  while (!dir.empty() && dir.back() == '\\') dir.pop_back();
  Edit1.SetText(dir);
}

void TConfigDlg::meSpeedExit() {
  if (auto fix = CheckSpeedEdit(meSpeed.Text())) {
    ShowMessage(fix->message);
    meSpeed.SetText(fix->replacement);
  }
  for (TEdit* e : {&meStepHor, &meStepVert})
    if (auto fix = CheckStepEdit(e->Text())) {
      ShowMessage(fix->message);
      e->SetText(fix->replacement);
    }
}

void TConfigDlg::btnOkayClick() {
  // Pressing OK leaves the edit that had the focus; then every number is converted
  // before a single key is written, so a bad field leaves the file as it was.
  meSpeedExit();
  // The order of edits fixes the indexes used below: 0 is the speed, 1 and 2 are the steps, 3 is
  // the eraser width. Reordering one means reordering the other.
  int numbers[4];
  TEdit* edits[4] = {&meSpeed, &meStepHor, &meStepVert, &meRadWidth};
  for (int i = 0; i < 4; ++i) {
    auto v = TryStrToInt(edits[i]->Text());
    // The first text that fails to convert is reported and ends the method with the dialog still
    // open, so the user can correct it; later fields are not looked at.
    if (!v) {
      ShowMessage(InvalidIntegerMessage(edits[i]->Text()));
      return;
    }
    numbers[i] = *v;
  }
  // Each field gets a value below. A field added to DialogSettings has to be filled here too, or
  // OK would write its default over the stored value.
  DialogSettings s;
  s.trail_left = cbTrailLeft.Checked();
  s.trail_right = cbTrailRight.Checked();
  s.trail_up = cbTrailUp.Checked();
  s.trail_down = cbTraildown.Checked();
  s.bg_color = bg_color_;
  // Already within 0..5, as meSpeedExit has replaced any number outside; the same goes for the
  // steps and 1..9.
  s.logo_speed = numbers[0];
  s.use_dir = rbUseDir.Checked();
  s.image_dir = Edit1.Text();
  s.clear_bg = cbClearBG.Checked();
  s.step_hor = numbers[1];
  s.step_vert = numbers[2];
  s.use_sub_dirs = cbUseSubDirs.Checked();
  s.fader_speed = tbFSpeed.Position();
  s.fader_mode = tbFMode.Position();
  s.fader_color = fader_color_;
  // The width's up-down goes from 0 to 5: a number typed beyond is held to it, so the
  // value stored is the one the dialog shows next time.
  s.fader_width = std::clamp(numbers[3], 0, 5);
  // A list without a selection reports -1, which is turned into the first entry; rain_type is
  // treated alike.
  s.blend_type = std::max(cbBlendType.ItemIndex(), 0);
  s.blend_from = blend_from_;
  s.blend_to = blend_to_;
  s.blend_speed = tbBlendSpeed.Position();
  s.rain_type = std::max(cbRainType.ItemIndex(), 0);
  s.rain_speed = tbRainSpeed.Position();
  // The page open at this moment becomes the saver's mode, so just turning to another page before
  // OK changes the effect.
  s.mode = PageControl1.ActivePageIndex();
  s.country = rbGerman.Checked() ? 43 : 1;
  TIniFile ini = SettingsFile();
  WriteDialogSettings(ini, s);
  Close();
}

// Runs for OK and Cancel alike, as both end in Close. The window is checked again because it may
// have gone while the dialog was open, and it is enabled before being brought forward, since a
// disabled window takes no input.
void TConfigDlg::FormClose(TCloseAction&) {
  if (SavedForeground && IsWindow(SavedForeground)) {
    EnableWindow(SavedForeground, TRUE);
    SetForegroundWindow(SavedForeground);
  }
}

}  // namespace

void RunConfigDialog() {
  // dlg is not used again, but it holds on to the form while Run handles its messages.
  auto dlg = CreateForm<TConfigDlg>();
  Application().Run();
}

}  // namespace glimmora
