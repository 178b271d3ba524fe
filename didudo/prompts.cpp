/*
 * Asks the user for a line of text or for the password, in small centred windows kept above the
 * others. AskText runs TextEntryForm until it closes and copies the text out only if it was
 * accepted. EnterPassForm reports through Passed, and ends on a match, after too many wrong
 * entries or when its time runs out.
 */
#include "prompts.h"

namespace didudo {
namespace {

void centre(forms::Form& f) { f.Move(forms::ScreenWidth() / 2 - f.Width / 2, forms::ScreenHeight() / 2 - f.Height / 2); }

void topmost(forms::Form& f) {
  // The two flags make the zero position and size ignored, so the placement by centre stays.
  if (f.hWnd()) SetWindowPos(f.hWnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

}  // namespace

TextEntryForm::TextEntryForm(const std::string& prompt, const std::string& text, bool password)
    : forms::Form("TextBox1"),
      csLabel1(this, "csLabel1", 100, prompt.empty() ? "Enter Text" : prompt),
      Text1(this, "Text1", kIdText),
      CSCmdBtn1(this, "CSCmdBtn1", kIdAccept, "&Accept Text"),
      CSCmdBtn2(this, "CSCmdBtn2", kIdCancel, "&Cancel") {
  Border = forms::BorderStyle::FixedDialog;
  Caption = "Lumivox Savers!";
  Width = 5400, Height = 2200;
  csLabel1.Move(200, 150, 5000, 300);
  Text1.Move(200, 500, 4900, 330);
  Text1.SetText(text);
  if (password) Text1.PasswordChar = '*';
  CSCmdBtn1.Move(900, 1050, 1600, 420);
  CSCmdBtn1.Default = true;
  CSCmdBtn2.Move(2800, 1050, 1600, 420);
  CSCmdBtn2.Cancel = true;
  CSCmdBtn1.ToolTipText = "Accept entered text.";
  CSCmdBtn2.ToolTipText = "Cancel the entered text.";
  OnLoad = [this] {
    centre(*this);
    topmost(*this);
  };
  // The focus is set on activation, when the window is up.
  OnActivate = [this] { Text1.SetFocus(); };
  CSCmdBtn1.OnClick = [this] {
    Accepted = true;
    forms::Unload(*this);
  };
  CSCmdBtn2.OnClick = [this] { forms::Unload(*this); };
}

bool AskText(const std::string& prompt, std::string* text, bool password) {
  // A password box starts empty and doesn't show what *text holds. On cancel *text is left
  // unchanged.
  TextEntryForm f(prompt, password ? "" : *text, password);
  f.Show(true);
  if (!f.Accepted) return false;
  *text = f.Text1.Text();
  return true;
}

EnterPassForm::EnterPassForm(const Options& options)
    : forms::Form("EnterPass"),
      Label2(this, "Label2", 100, "Enter PASSWORD for Lumivox Savers!"),
      csLabel2(this, "csLabel2", 102, "Attempt Number : 1"),
      Label1(this, "Label1", 103, "60"),
      Text1(this, "Text1", kIdText),
      CSCmdBtn1(this, "CSCmdBtn1", kIdAccept, "Accept Entered Password"),
      Timer1(this, 64000, false),
      Timer2(this, 1000, false),
      options_(options) {
  Border = forms::BorderStyle::FixedDialog;
  Caption = "Lumivox Savers Password";
  Width = 5400, Height = 2600;
  Label2.Move(200, 150, 5000, 300);
  Text1.Move(200, 500, 4900, 330);
  Text1.PasswordChar = '*';
  csLabel2.Move(200, 950, 2500, 300);
  Label1.Move(4500, 950, 600, 300);
  CSCmdBtn1.Move(1200, 1400, 3000, 420);
  CSCmdBtn1.Default = true;
  OnLoad = [this] {
    centre(*this);
    topmost(*this);
    // The timers are created disabled and start here, so the time runs from loading.
    Timer1.SetEnabled(true);
    Timer2.SetEnabled(true);
  };
  OnActivate = [this] { Text1.SetFocus(); };
  CSCmdBtn1.OnClick = [this] {
    if (PasswordMatches(options_, Text1.Text())) {
      Passed = true;
      forms::Unload(*this);
      return;
    }
    // The count rises before the test, so going from 3 to 4 closes the form without setting
    // Passed.
    if (++Attempts > 3) {
      forms::Unload(*this);
      return;
    }
    csLabel2.SetCaption("Attempt Number : " + std::to_string(Attempts));
    Text1.SetText("");
    Text1.SetFocus();
  };
  // A second limit, independent of the countdown shown by Timer2.
  Timer1.OnTimer = [this] { forms::Unload(*this); };
  Timer2.OnTimer = [this] {
    if (SecondsLeft > 0) --SecondsLeft;
    Label1.SetCaption(std::to_string(SecondsLeft));
    if (SecondsLeft == 0) forms::Unload(*this);
  };
  // Runs however the form closes, so neither timer goes on ticking afterwards.
  OnUnload = [this](int&) {
    Timer1.SetEnabled(false);
    Timer2.SetEnabled(false);
  };
}

}  // namespace didudo
