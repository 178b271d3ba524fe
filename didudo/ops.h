// The options form Ops, the font form behind its "Font" buttons, the voice recorder
// Voice and its time form SetTime. Control ids are fixed for scripts: see OpsId.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "frameworks/forms/forms.h"
#include "frameworks/forms/lists.h"
#include "settings.h"

namespace didudo {

enum OpsId {
  kOpsSave = 1, kOpsCancel = 2, kOpsPassword = 15, kOpsDisablePassword = 16, kOpsLogo = 20, kOpsText = 21,
  kOpsMessage = 22, kOpsVoice = 23, kOpsVolume = 24, kOpsScreensOff = 25, kOpsLogoOff = 26, kOpsTextOff = 27,
  kOpsFontLogo = 28, kOpsFontText = 29, kOpsFontMsg = 30,
  // Option list n (1 to 9), item i: 400 + 10 n + i. Check list n (1 to 3), item i: 500 + 10 n + i.
  kOptBase = 400, kChkBase = 500,
  // Spin boxes (text, down, up): CSSpin1 600, CSSpin2 603, CSSpin6 606, CSSpin7 609.
  kSpin1 = 600, kSpin2 = 603, kSpin6 = 606, kSpin7 = 609,
  kCombo2 = 700, kCombo1 = 701,
  // Voice: record and stop (the multimedia control's buttons), then its five buttons.
  kVoiceRecord = 40, kVoiceStop = 41, kVoiceSave = 1, kVoiceCancel = 2, kVoiceRedo = 43, kVoiceTimeOnly = 44,
  kVoiceSetTime = 45,
  kSetTimeSpin = 610, kSetTimeAccept = 1,
};

// A captioned group of option buttons; with an "Off" button, -1 means none chosen.
struct OptionList {
  OptionList(forms::Form* f, const std::string& name, int list_no, const std::string& caption,
             const std::vector<std::string>& items);
  forms::Frame frame;
  std::vector<std::unique_ptr<forms::OptionButton>> buttons;
  int Get() const;
  void Set(int i);
  int Layout(int left, int top, int width);  // returns the bottom
};

// A captioned group of check boxes, read and set as a bit set.
struct CheckList {
  CheckList(forms::Form* f, const std::string& name, int list_no, const std::string& caption,
            const std::vector<std::string>& items);
  forms::Frame frame;
  std::vector<std::unique_ptr<forms::CheckBox>> boxes;
  int Get() const;
  void Set(int bits);
  int Layout(int left, int top, int width);
};

class OpsForm : public forms::Form {
 public:
  OpsForm();
  Options Opt;  // what the form edits; Save && Exit writes it
  bool Saved = false;
  forms::Frame Frame1;
  forms::ComboBox Combo2, Combo1;
  forms::Label lblVolume, lblFormat;
  CheckList CSChkList1, CSChkList2, CSChkList3;
  OptionList CSOptList1, CSOptList2, CSOptList3, CSOptList4, CSOptList5, CSOptList6, CSOptList7, CSOptList8,
      CSOptList9;
  forms::Label lblSpin6, lblSpin7, lblSpin1, lblSpin2;
  forms::SpinBox CSSpin6, CSSpin7, CSSpin1, CSSpin2;
  forms::CommandButton FontLogo, FontText, FontMsg, LogoBtn, TextBtn, MsgBtn, VoiceBtn, VolumeBtn, ScreensOff,
      LogoOff, TextOff, CSCmdBtn12, CSCmdBtn15, CSCmdBtn16, CSCmdBtn13;
  forms::Label lblVoice;

  // The controls from Opt, and Opt from the controls.
  void ToControls();
  void FromControls();
};

// Opens Ops on the stored options; true when they were saved.
bool RunOptionsForm();

// The font of one family: name, size, colour and styles.
class SetTimeForm : public forms::Form {
 public:
  explicit SetTimeForm(Options& o);
  OptionList CSOptList1;
  forms::SpinBox CSSpin1;
  forms::Label Label1;
  forms::CommandButton CSCmdBtn1;
};

class VoiceForm : public forms::Form {
 public:
  VoiceForm();
  Options Opt;
  forms::Label Label1, lblState;
  forms::CommandButton Record, Stop, CSCmdBtn1, CSCmdBtn2, CSCmdBtn3, CSCmdBtn4, CSCmdBtn5;
  bool Recording = false, Recorded = false;
  // Records from the microphone through the multimedia device (MMControl1 on
  // "WaveAudio"); StopRecording saves what came in to CinMsg.Wax.
  void StartRecording();
  void StopRecording();
};

void RunVoiceForm();

// The recording's work file and the voice message the show plays, beside the program.
std::string VoiceWorkFile();
std::string VoiceFile();
// A silent 8-bit mono 11025 Hz WAVE file of `ms` milliseconds.
bool WriteSilentWave(const std::string& path, DWORD ms);

}  // namespace didudo
