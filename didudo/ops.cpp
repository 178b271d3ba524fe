/*
 * Builds the options window and the voice recording windows, and moves values between their
 * controls and the stored options. OpsForm reads the options into Opt, spreads them over its
 * controls with ToControls, and gathers them with FromControls when Save && Exit is clicked; the
 * text, font and password buttons change Opt directly. Closing in another way drops those edits.
 * VoiceForm works on its own copy and writes it itself, after which OpsForm reads the voice fields
 * back. A recording goes to a work file first and replaces the voice message only on Save.
 */
#include "ops.h"

#include <algorithm>
#include <cstdlib>

#include "frameworks/ole/common_dialog.h"
#include "prompts.h"

namespace didudo {
namespace {

// Buttons are kRow - 20 = 250 high, which leaves a gap of 20 between lines.
constexpr int kRow = 270;  // twips a line of a group

void centre(forms::Form& f) { f.Move(forms::ScreenWidth() / 2 - f.Width / 2, forms::ScreenHeight() / 2 - f.Height / 2); }

// The system's font dialog, starting from the choice; false when it is cancelled.
bool pick_font(FontChoice* font) {
  ole::CommonDialog d;
  d.Flags = CF_SCREENFONTS | CF_EFFECTS;
  // Makes a cancelled dialog raise an error, which the catch below turns into false. Other errors
  // go on to the caller.
  d.CancelError = true;
  d.FontName = font->name;
  d.FontSize = font->size;
  d.FontBold = font->bold, d.FontItalic = font->italic;
  d.FontStrikethru = font->strike, d.FontUnderline = font->under;
  d.Color = static_cast<COLORREF>(font->color);
  try {
    d.ShowFont();
  } catch (const forms::RuntimeError& e) {
    if (e.Number() == ole::CommonDialog::kCancelError) return false;
    throw;
  }
  // The choice is written only after the dialog returns, so a cancel leaves *font as it was and
  // callers may ignore the result.
  font->name = d.FontName;
  // A size of 4 becomes 6 and one of 120 becomes 96.
  font->size = std::clamp(d.FontSize, 6, 96);  // the sizes the settings keep
  font->color = static_cast<int>(d.Color & 0xFFFFFF);
  font->bold = d.FontBold, font->italic = d.FontItalic;
  font->strike = d.FontStrikethru, font->under = d.FontUnderline;
  return true;
}

// Low byte first, as RIFF files need: 0x5646 is appended as 46 56, and put32 of the same value
// adds 00 00 after it.
void put16(std::string& s, unsigned v) { s += static_cast<char>(v & 0xFF), s += static_cast<char>((v >> 8) & 0xFF); }
void put32(std::string& s, unsigned v) { put16(s, v & 0xFFFF), put16(s, v >> 16); }

}  // namespace

// ---- Option and check lists ---------------------------------------------------------------

OptionList::OptionList(forms::Form* f, const std::string& name, int list_no, const std::string& caption,
                       const std::vector<std::string>& items)
    : frame(f, name, 0, caption) {
  // Ids step by 10 from list to list, so a list can hold at most ten items before its ids run into
  // the next one: list 6 with seven items takes 460 to 466.
  for (size_t i = 0; i < items.size(); ++i)
    buttons.push_back(std::make_unique<forms::OptionButton>(f, name + "(" + std::to_string(i) + ")",
                                                            kOptBase + 10 * list_no + static_cast<int>(i), items[i],
                                                            list_no));
}

int OptionList::Get() const {
  // The first button that is on gives the index; -1 means none is on.
  for (size_t i = 0; i < buttons.size(); ++i)
    if (buttons[i]->Value()) return static_cast<int>(i);
  return -1;
}

void OptionList::Set(int i) {
  if (i >= 0 && i < static_cast<int>(buttons.size())) {
    buttons[static_cast<size_t>(i)]->SetValue(true);
  } else {
    // An index outside the list, -1 included, switches every button off, so a following Get
    // returns -1.
    for (auto& b : buttons) b->SetValue(false);
  }
}

// Stacks the buttons from 240 below the top, under the caption, and sizes the frame last, when the
// height is known. Three items at top 1400 start at 1640 and end at 2450; the frame is 1130 high
// and 2530 is returned, which is just where the frame ends, so callers can use it as the next top.
int OptionList::Layout(int left, int top, int width) {
  int y = top + 240;
  for (auto& b : buttons) {
    b->Move(left + 120, y, width - 240, kRow - 20);
    y += kRow;
  }
  frame.Move(left, top, width, y - top + 80);
  return y + 80;
}

CheckList::CheckList(forms::Form* f, const std::string& name, int list_no, const std::string& caption,
                     const std::vector<std::string>& items)
    : frame(f, name, 0, caption) {
  for (size_t i = 0; i < items.size(); ++i)
    boxes.push_back(std::make_unique<forms::CheckBox>(f, name + "(" + std::to_string(i) + ")",
                                                      kChkBase + 10 * list_no + static_cast<int>(i), items[i]));
}

// Box i gives bit i: the first and third boxes on give 1 + 4 = 5.
int CheckList::Get() const {
  int bits = 0;
  for (size_t i = 0; i < boxes.size(); ++i)
    if (boxes[i]->Value()) bits |= 1 << i;
  return bits;
}

// Bits without a box are dropped: 9 set on three boxes switches on only the first, and Get then
// returns 1.
void CheckList::Set(int bits) {
  for (size_t i = 0; i < boxes.size(); ++i) boxes[i]->SetValue((bits >> i) & 1);
}

int CheckList::Layout(int left, int top, int width) {
  int y = top + 240;
  for (auto& b : boxes) {
    b->Move(left + 120, y, width - 240, kRow - 20);
    y += kRow;
  }
  frame.Move(left, top, width, y - top + 80);
  return y + 80;
}

// ---- Ops ----------------------------------------------------------------------------------

OpsForm::OpsForm()
    : forms::Form("Ops"),
      Frame1(this, "Frame1", 0, ""),
      Combo2(this, "Combo2", kCombo2),
      Combo1(this, "Combo1", kCombo1),
      lblVolume(this, "lblVolume", 800, "Movie Volume"),
      lblFormat(this, "lblFormat", 801, "Time Format"),
      CSChkList1(this, "CSChkList1", 1, "Movie Options", {"Frame around movie", "Text && Movie On", "Sound Track On"}),
      CSChkList2(this, "CSChkList2", 2, "Clock", {"Clock On/Off"}),
      CSChkList3(this, "CSChkList3", 3, "Calendar", {"Calendar On/Off", "Calendar 3D", "Allow for clock", "Random"}),
      CSOptList1(this, "CSOptList1", 1, "Movie Placement", {"Random", "Center", "Full screen", "Default Size"}),
      CSOptList2(this, "CSOptList2", 2, "Sound Options",
                 {"Sound always On", "Only on its turn", "Sound Off with movie", "Wait to finish song"}),
      CSOptList3(this, "CSOptList3", 3, "Standard Screens",
                 {"Kaleidoscope", "Kaleidoscope 2", "Kaleidobox", "Lines", "Polywhat"}),
      CSOptList4(this, "CSOptList4", 4, "Clock Placement",
                 {"Lower Right", "Upper Right", "Lower Left", "Upper Left", "Random"}),
      CSOptList5(this, "CSOptList5", 5, "Graphic Placement", {"Stationary (centered)", "Move around screen"}),
      CSOptList6(this, "CSOptList6", 6, "Logo Options",
                 {"Upper Right", "Lower Right", "Upper Left", "Lower Left", "Center", "Only Logo",
                  "Only Logo with Picture"}),
      CSOptList7(this, "CSOptList7", 7, "Text Options", {"Scroll Right", "Scroll Left", "Center "}),
      CSOptList8(this, "CSOptList8", 8, "Display Order", {"Random", "In Order"}),
      CSOptList9(this, "CSOptList9", 9, "Message", {"Message Off", "Message On"}),
      lblSpin6(this, "lblSpin6", 802, "Movie Size"),
      lblSpin7(this, "lblSpin7", 803, "Line Width"),
      lblSpin1(this, "lblSpin1", 804, "Speed"),
      lblSpin2(this, "lblSpin2", 805, "Speed"),
      CSSpin6(this, "CSSpin6", kSpin6, 10, 100, 50),
      CSSpin7(this, "CSSpin7", kSpin7, 1, 20, 1),
      CSSpin1(this, "CSSpin1", kSpin1, 1, 50, 5),
      CSSpin2(this, "CSSpin2", kSpin2, 1, 50, 5),
      FontLogo(this, "FontLogo", kOpsFontLogo, "Font"),
      FontText(this, "FontText", kOpsFontText, "Font"),
      FontMsg(this, "FontMsg", kOpsFontMsg, "Font"),
      LogoBtn(this, "LogoBtn", kOpsLogo, "&Logo"),
      TextBtn(this, "TextBtn", kOpsText, "&Text"),
      MsgBtn(this, "MsgBtn", kOpsMessage, "&Message"),
      VoiceBtn(this, "VoiceBtn", kOpsVoice, "&Voice"),
      VolumeBtn(this, "VolumeBtn", kOpsVolume, ""),
      ScreensOff(this, "ScreensOff", kOpsScreensOff, "Off"),
      LogoOff(this, "LogoOff", kOpsLogoOff, "Off"),
      TextOff(this, "TextOff", kOpsTextOff, "Off"),
      CSCmdBtn12(this, "CSCmdBtn12", kOpsSave, "Save && &Exit"),
      CSCmdBtn15(this, "CSCmdBtn15", kOpsPassword, "&Password"),
      CSCmdBtn16(this, "CSCmdBtn16", kOpsDisablePassword, "&Disable Password"),
      CSCmdBtn13(this, "CSCmdBtn13", kOpsCancel, "&Cancel"),
      lblVoice(this, "lblVoice", 806, "Voice requires a microphone.") {
  Caption = "Options";
  Border = forms::BorderStyle::FixedDialog;
  Width = 11700, Height = 8700;
  // Both lists are filled before ToControls below sets their texts, so that the stored text can be
  // matched to an entry.
  for (const char* v : kVolumes) Combo2.AddItem(v);
  for (const char* t : kTimeFormats) Combo1.AddItem(t);
  // Three columns of groups.
  const int cw = 3600, x1 = 150, x2 = x1 + cw + 150, x3 = x2 + cw + 150;
  // The columns start at 150, 3900 and 7650. Within a column y is a running top: each Layout
  // returns the bottom of its group, and the next group or row of buttons starts there. Adding an
  // item to a list therefore moves everything under it down by 270, and the form's fixed Height
  // must still hold the longest column.
  int y = 150;
  lblVolume.Move(x1, y, cw, 240);
  Combo2.Move(x1, y + 240, cw, 300);
  lblFormat.Move(x1, y + 600, cw, 240);
  Combo1.Move(x1, y + 840, cw, 300);
  y = CSChkList1.Layout(x1, y + 1250, cw);
  y = CSOptList1.Layout(x1, y, cw);
  lblSpin6.Move(x1, y, 1600, 280);
  CSSpin6.Move(x1 + 1700, y, 1200, 300);
  y = CSOptList2.Layout(x1, y + 380, cw);
  y = CSOptList3.Layout(x1, y, cw);
  ScreensOff.Move(x1, y, 800, 330);
  lblSpin7.Move(x1 + 900, y + 30, 1000, 280);
  CSSpin7.Move(x1 + 1900, y, 1200, 300);

  y = 150;
  y = CSChkList2.Layout(x2, y, cw);
  y = CSOptList4.Layout(x2, y, cw);
  y = CSOptList5.Layout(x2, y, cw);
  lblSpin1.Move(x2, y, 800, 280);
  CSSpin1.Move(x2 + 900, y, 1200, 300);
  y = CSOptList6.Layout(x2, y + 380, cw);
  LogoOff.Move(x2, y, 800, 330);
  LogoBtn.Move(x2 + 900, y, 1000, 330);
  FontLogo.Move(x2 + 2000, y, 800, 330);
  y = CSChkList3.Layout(x2, y + 420, cw);

  y = 150;
  y = CSOptList7.Layout(x3, y, cw);
  TextOff.Move(x3, y, 800, 330);
  TextBtn.Move(x3 + 900, y, 1000, 330);
  FontText.Move(x3 + 2000, y, 800, 330);
  lblSpin2.Move(x3, y + 420, 800, 280);
  CSSpin2.Move(x3 + 900, y + 420, 1200, 300);
  y = CSOptList8.Layout(x3, y + 820, cw);
  y = CSOptList9.Layout(x3, y, cw);
  MsgBtn.Move(x3, y, 1200, 330);
  FontMsg.Move(x3 + 1300, y, 800, 330);
  y += 420;
  VoiceBtn.Move(x3, y, 1200, 330);
  VolumeBtn.Move(x3 + 1300, y, 400, 330);
  lblVoice.Move(x3, y + 360, cw, 260);
  y += 700;
  CSCmdBtn15.Move(x3, y, 1700, 360);
  CSCmdBtn16.Move(x3 + 1800, y, 1800, 360);
  y += 450;
  CSCmdBtn12.Move(x3, y, 1700, 400);
  CSCmdBtn13.Move(x3 + 1800, y, 1800, 400);
  CSCmdBtn13.Cancel = true;
  // The outer frame follows Width and Height, so it needs no change when the form is resized here.
  Frame1.Move(60, 60, Width - 220, Height - 520);

  for (auto* b : {&FontLogo, &FontText, &FontMsg}) b->ToolTipText = "Select Font, Color, Size.";
  LogoBtn.ToolTipText = "Enter your company name.";
  TextBtn.ToolTipText = "Enter text to scroll across screen.";
  MsgBtn.ToolTipText = "Enter message to display.";
  VoiceBtn.ToolTipText = "Click here to add voice message!";
  VolumeBtn.ToolTipText = "Click here to adjust the volume.";
  ScreensOff.ToolTipText = "Click here to turn OFF standard screens. ";
  LogoOff.ToolTipText = "Turn OFF the logo option.";
  TextOff.ToolTipText = "Turn OFF text.";
  CSCmdBtn12.ToolTipText = "Save all options, and return back to Custom List.";
  CSCmdBtn15.ToolTipText = "Enter a password for Lumivox Savers! (optional) ";
  CSCmdBtn16.ToolTipText = "Turn Off the Password option.";
  CSCmdBtn13.ToolTipText = "Don't save options! Return to Custom List.";
  CSSpin6.Text1.ToolTipText = "Select the size YOU want for the movie.";
  CSSpin7.Text1.ToolTipText = "Set line width for drawings.";
  CSSpin1.Text1.ToolTipText = "Set speed for graphics.";
  CSSpin2.Text1.ToolTipText = "Set speed for text to scroll.";

  // Opt must be read before ToControls copies it to the controls.
  Opt = ReadOptions();
  ToControls();
  OnLoad = [this] { centre(*this); };
  // The Off buttons only clear the option list on screen. The resulting -1 reaches Opt in
  // FromControls, when the form is saved.
  ScreensOff.OnClick = [this] { CSOptList3.Set(-1); };
  LogoOff.OnClick = [this] { CSOptList6.Set(-1); };
  TextOff.OnClick = [this] { CSOptList7.Set(-1); };
  // AskText writes straight into Opt and leaves it alone on cancel. These texts, like the fonts
  // below, have no control on this form, so FromControls doesn't touch them.
  LogoBtn.OnClick = [this] { AskText("Enter your Logo!", &Opt.logo_text); };
  TextBtn.OnClick = [this] { AskText("Enter Text to display!", &Opt.text_text); };
  MsgBtn.OnClick = [this] { AskText("Enter Message to display!", &Opt.message_text); };
  FontLogo.OnClick = [this] { pick_font(&Opt.logo_font); };
  FontText.OnClick = [this] { pick_font(&Opt.text_font); };
  FontMsg.OnClick = [this] { pick_font(&Opt.msg_font); };
  VoiceBtn.OnClick = [this] {
    // The recorder stores its own values when saved; the form's others wait for
    // "Save && Exit".
    RunVoiceForm();
    // Only these three fields are taken over, since replacing the whole of Opt would lose texts,
    // fonts and a password changed on this form. Without the copy, a later save would put the old
    // voice values back over those the recorder stored.
    Options back = ReadOptions();
    Opt.voice_status = back.voice_status, Opt.time_style = back.time_style, Opt.time_amount = back.time_amount;
  };
  VolumeBtn.OnClick = [this] {
    // Steps the film volume up, round from the loudest to the quietest.
    int i = Combo2.ListIndex();
    // With nothing chosen the index is -1, so the step gives entry 0; from the last entry the
    // remainder also gives 0.
    Combo2.SetListIndex((i + 1) % Combo2.ListCount());
  };
  CSCmdBtn15.OnClick = [this] {
    std::string entry;
    // The entry must be accepted and not empty, and StoredPassword must return something;
    // otherwise the password in Opt stays.
    if (AskText("Enter your password!", &entry, true) && !entry.empty()) {
      std::string stored = StoredPassword(entry);
      if (!stored.empty()) Opt.password = stored;
    }
  };
  // Like a new password, this waits in Opt until the form is saved.
  CSCmdBtn16.OnClick = [this] { Opt.password = "NONE"; };
  CSCmdBtn12.OnClick = [this] {
    // The controls must be gathered before the write, or only the directly edited fields would be
    // new. Saved is what RunOptionsForm returns, and it stays false when the form closes in
    // another way.
    FromControls();
    WriteOptions(Opt);
    Saved = true;
    forms::Unload(*this);
  };
  CSCmdBtn13.OnClick = [this] { forms::Unload(*this); };
}

// A stored index that a list doesn't have leaves the list with no button on. FromControls then
// turns that -1 into 0 for the lists it limits, so 7 in a list of four is saved as 0.
void OpsForm::ToControls() {
  Combo2.SetText(Opt.movie_volume);
  Combo1.SetText(Opt.time_format);
  CSChkList1.Set(Opt.movie_status);
  CSOptList1.Set(Opt.movie_ops);
  CSSpin6.SetValue(Opt.movie_size);
  CSOptList2.Set(Opt.sound_status);
  CSOptList3.Set(Opt.background);
  CSSpin7.SetValue(Opt.line_width);
  CSChkList2.Set(Opt.clock_status);
  CSOptList4.Set(Opt.clock_place);
  CSOptList5.Set(Opt.pic_status);
  CSSpin1.SetValue(Opt.pic_speed);
  CSOptList6.Set(Opt.logo_status);
  CSOptList7.Set(Opt.text_status);
  CSSpin2.SetValue(Opt.text_speed);
  CSChkList3.Set(Opt.calendar);
  CSOptList8.Set(Opt.order);
  CSOptList9.Set(Opt.message_status);
}

void OpsForm::FromControls() {
  // A text that is not an entry of the list has index -1; the value already in Opt is then kept.
  if (Combo2.ListIndex() >= 0) Opt.movie_volume = Combo2.Text();
  if (Combo1.ListIndex() >= 0) Opt.time_format = Combo1.Text();
  Opt.movie_status = CSChkList1.Get();
  // Lists without an Off button are limited to 0 or more, so no choice is saved as the first item:
  // max(0, -1) = 0.
  Opt.movie_ops = std::max(0, CSOptList1.Get());
  Opt.movie_size = CSSpin6.Value();
  Opt.sound_status = std::max(0, CSOptList2.Get());
  // No limit here, nor for logo_status and text_status: these lists have Off buttons, and -1 must
  // be stored as it is to mean off.
  Opt.background = CSOptList3.Get();
  Opt.line_width = CSSpin7.Value();
  Opt.clock_status = CSChkList2.Get();
  Opt.clock_place = std::max(0, CSOptList4.Get());
  Opt.pic_status = std::max(0, CSOptList5.Get());
  Opt.pic_speed = CSSpin1.Value();
  Opt.logo_status = CSOptList6.Get();
  Opt.text_status = CSOptList7.Get();
  Opt.text_speed = CSSpin2.Value();
  Opt.calendar = CSChkList3.Get();
  Opt.order = std::max(0, CSOptList8.Get());
  Opt.message_status = std::max(0, CSOptList9.Get());
}

bool RunOptionsForm() {
  OpsForm f;
  // Show(true) returns when the form has closed; f is still alive, so Saved can be read.
  f.Show(true);
  return f.Saved;
}

// ---- SetTime and Voice --------------------------------------------------------------------

SetTimeForm::SetTimeForm(Options& o)
    : forms::Form("SetTime"),
      CSOptList1(this, "CSOptList1", 1, "Select Time Format", {"Seconds", "Minutes"}),
      CSSpin1(this, "CSSpin1", kSetTimeSpin, 1, 999, o.time_amount),
      Label1(this, "Label1", 100, "Enter the time between playing VOICE message."),
      CSCmdBtn1(this, "CSCmdBtn1", kSetTimeAccept, "Accept") {
  Caption = "Set Time";
  Border = forms::BorderStyle::FixedDialog;
  Width = 5000, Height = 2900;
  int y = CSOptList1.Layout(150, 150, 2200);
  // Any stored style other than "Seconds" shows as Minutes, and Accept applies the same rule when
  // no button is on.
  CSOptList1.Set(o.time_style == "Seconds" ? 0 : 1);
  CSSpin1.Move(2600, 400, 1500, 320);
  Label1.Move(150, y + 60, 4500, 280);
  CSCmdBtn1.Move(1800, y + 420, 1200, 400);
  CSCmdBtn1.Default = true;
  CSCmdBtn1.ToolTipText = "Accept time and exit.";
  OnLoad = [this] { centre(*this); };
  // The click writes through the reference given to the constructor, so that Options object must
  // outlive the form. Closing without Accept leaves it unchanged.
  CSCmdBtn1.OnClick = [this, &o] {
    o.time_style = CSOptList1.Get() == 0 ? "Seconds" : "Minutes";
    o.time_amount = CSSpin1.Value();
    forms::Unload(*this);
  };
}

// The two names differ only in their last letter. Recording into the first keeps the current
// message intact until the user saves.
std::string VoiceWorkFile() { return forms::App::Path() + "\\CinMsg.Wax"; }
std::string VoiceFile() { return forms::App::Path() + "\\CinMsg.Wav"; }

bool WriteSilentWave(const std::string& path, DWORD ms) {
  const unsigned rate = 11025;
  // The product is taken in 64 bits, as 32 bits would overflow for times beyond about 389 seconds.
  // 2000 ms give 22050 samples, and each sample is one byte.
  unsigned samples = static_cast<unsigned>(static_cast<unsigned long long>(ms) * rate / 1000);
  std::string w = "RIFF";
  // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk and 8
  // for the data header make 36. With 22050 samples it is 22086, and the file has 22094 bytes.
  put32(w, 36 + samples);
  w += "WAVEfmt ";
  put32(w, 16);
  // In order: PCM, one channel, samples a second, bytes a second, bytes a sample frame, bits a
  // sample. The two rates are equal because a frame is one byte; more channels or bits would
  // change the second rate and the frame size.
  put16(w, 1), put16(w, 1), put32(w, rate), put32(w, rate), put16(w, 1), put16(w, 8);
  w += "data";
  put32(w, samples);
  // 8-bit samples are unsigned, so silence is the midpoint 0x80 and not 0.
  w.append(samples, static_cast<char>(0x80));
  HANDLE f = CreateFile(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD wrote = 0;
  // A short write counts as failure too, and the handle is closed in both cases.
  BOOL ok = WriteFile(f, w.data(), static_cast<DWORD>(w.size()), &wrote, nullptr) && wrote == w.size();
  CloseHandle(f);
  return ok;
}

VoiceForm::VoiceForm()
    : forms::Form("Voice"),
      Label1(this, "Label1", 100, "Get mic ready..  Click on record when ready!"),
      lblState(this, "lblState", 101, ""),
      Record(this, "Record", kVoiceRecord, "Record"),
      Stop(this, "Stop", kVoiceStop, "Stop"),
      CSCmdBtn1(this, "CSCmdBtn1", kVoiceSave, "&Save"),
      CSCmdBtn2(this, "CSCmdBtn2", kVoiceCancel, "&Cancel"),
      CSCmdBtn3(this, "CSCmdBtn3", kVoiceRedo, "&Redo"),
      CSCmdBtn4(this, "CSCmdBtn4", kVoiceTimeOnly, "Save Time &Only"),
      CSCmdBtn5(this, "CSCmdBtn5", kVoiceSetTime, "Set &Time") {
  Caption = "Voice Message";
  Border = forms::BorderStyle::FixedDialog;
  Width = 6800, Height = 2500;
  Label1.Move(150, 150, 5600, 280);
  Record.Move(150, 550, 1200, 380);
  Stop.Move(1450, 550, 1200, 380);
  lblState.Move(2800, 600, 3000, 280);
  int x = 150;
  for (auto* b : {&CSCmdBtn1, &CSCmdBtn2, &CSCmdBtn3, &CSCmdBtn4, &CSCmdBtn5}) {
    // The fourth button is wider for its longer caption, so the step after it is too: the buttons
    // start at 150, 1250, 2350, 3450 and 5050.
    b->Move(x, 1300, b == &CSCmdBtn4 ? 1500 : 1000, 400);
    x += b == &CSCmdBtn4 ? 1600 : 1100;
  }
  CSCmdBtn2.Cancel = true;
  CSCmdBtn1.ToolTipText = "Save time, recording for message.";
  CSCmdBtn2.ToolTipText = "Cancel this recording!";
  CSCmdBtn3.ToolTipText = "Record that one over again!";
  CSCmdBtn4.ToolTipText = "Leave voice message alone & save time & message option ONLY!";
  CSCmdBtn5.ToolTipText = "Set time between playing message.";
  // A copy of the form's own: Set Time changes it, and only the two save buttons carry it to the
  // stored options.
  Opt = ReadOptions();
  OnLoad = [this] { centre(*this); };
  Record.OnClick = [this] { StartRecording(); };
  Stop.OnClick = [this] { StopRecording(); };
  CSCmdBtn3.OnClick = [this] {
    Recording = Recorded = false;
    DeleteFile(VoiceWorkFile().c_str());
    lblState.SetCaption("");
    Record.Click();
  };
  CSCmdBtn1.OnClick = [this] {
    // Saving during a recording ends it first; when nothing is being recorded the call does
    // nothing.
    StopRecording();
    if (Recorded) {
      // The flag is needed because the move would otherwise fail when an earlier message exists.
      MoveFileEx(VoiceWorkFile().c_str(), VoiceFile().c_str(), MOVEFILE_REPLACE_EXISTING);
      Opt.voice_status = 1;
    }
    // The options are read afresh and only the three voice fields replaced, so the write leaves
    // the others as stored. Without a recording, voice_status keeps the value it was loaded with.
    Options o = ReadOptions();
    o.voice_status = Opt.voice_status, o.time_style = Opt.time_style, o.time_amount = Opt.time_amount;
    WriteOptions(o);
    forms::Unload(*this);
  };
  CSCmdBtn4.OnClick = [this] {
    Options o = ReadOptions();
    // Turns the message on without a new recording; the existing voice file is not touched, and
    // the work file is deleted.
    o.voice_status = 1, o.time_style = Opt.time_style, o.time_amount = Opt.time_amount;
    WriteOptions(o);
    DeleteFile(VoiceWorkFile().c_str());
    forms::Unload(*this);
  };
  CSCmdBtn2.OnClick = [this] {
    DeleteFile(VoiceWorkFile().c_str());
    forms::Unload(*this);
  };
  CSCmdBtn5.OnClick = [this] {
    // Accept in this form changes Opt only, so Cancel in the recorder drops the new time as well.
    SetTimeForm t(Opt);
    t.Show(true);
  };
}

void VoiceForm::StartRecording() {
  // Ends a running recording first, because the alias can't be opened twice.
  StopRecording();
  Recording = mciSendString("open new type waveaudio alias didudovoice", nullptr, 0, nullptr) == 0;
  // mciSendString returns 0 on success. If the device opens but won't record, it is closed again
  // so that the alias is free for the next try.
  if (Recording && mciSendString("record didudovoice", nullptr, 0, nullptr) != 0) {
    mciSendString("close didudovoice", nullptr, 0, nullptr);
    Recording = false;
  }
  lblState.SetCaption(Recording ? "Recording..." : "Cannot record");
}

void VoiceForm::StopRecording() {
  if (!Recording) return;
  Recording = false;
  mciSendString("stop didudovoice", nullptr, 0, nullptr);
  char length[32] = "0";
  // The length is asked for before the close, while the alias still exists. If the query fails,
  // the text "0" should give 0 seconds.
  mciSendString("status didudovoice length", length, sizeof length, nullptr);
  // Saving must come before the close, which discards the recorded sound. The quotes keep a path
  // with spaces in one piece.
  Recorded = mciSendString(("save didudovoice \"" + VoiceWorkFile() + "\"").c_str(), nullptr, 0, nullptr) == 0;
  mciSendString("close didudovoice", nullptr, 0, nullptr);
  const long ms = std::atol(length);
  // Whole seconds only: 7900 ms show as 7 s.
  lblState.SetCaption(Recorded ? "Recorded " + std::to_string(ms / 1000) + " s" : "Cannot record");
}

void RunVoiceForm() {
  VoiceForm f;
  f.Show(true);
}

}  // namespace didudo
