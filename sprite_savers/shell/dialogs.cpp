/*
 * Builds the savers' dialogs: each constructor lays out the controls and hangs lambdas on their
 * events, and ID.zelkor picks between two variants of look and behaviour. The forms do not return
 * results. They leave them in the shared state G (the prompt's outcome, the cursor position) or
 * pass them to WriteIniString and StoreNewPassword. Values that depend on G are read in OnLoad,
 * not at construction, so G must be filled before a form is loaded. SetupForm opens the password
 * change and About forms itself.
 */
#include "dialogs.h"

#include "art.h"
#include "password.h"
#include "shell.h"

namespace sprite {
namespace {

// Records where the pointer stands as a dialog closes, so that G holds the position after the
// user's last move to a button and not the one from before the dialog.
void remember_cursor() {
  POINT p{};
  GetCursorPos(&p);
  G.SavedCursorX = p.x, G.SavedCursorY = p.y;
}

void dialog_frame(forms::Form& f, int w, int h, bool control_box) {
  f.Border = forms::BorderStyle::FixedDialog;
  f.ControlBox = control_box;
  f.Width = w, f.Height = h;
}

}  // namespace

// ---- The password prompt ------------------------------------------------------------------

EnterPassForm::EnterPassForm()
    : forms::Form("frmEnterPass"),
      Label1(this, "Label1", 100, "Enter your screen saver password:"),
      txtPassword(this, "txtPassword", kIdPromptText),
      Exit(this, ID.zelkor ? "cmdOK" : "Exit", kIdOk, "&OK"),
      Command1(this, ID.zelkor ? "cmdCancel" : "Command1", kIdCancel, "&Cancel"),
      Timer1(this, 30000, false) {
  dialog_frame(*this, 4800, 2100, true);
  Caption = "Enter Password";
  Label1.Move(180, 150, 4300, 300);
  txtPassword.Move(180, 500, 4300, 330);
  txtPassword.PasswordChar = '*';
  if (ID.zelkor) txtPassword.MaxLength = 20;
  Exit.Move(1100, 1050, 1200, 400);
  Exit.Default = true;
  Command1.Move(2500, 1050, 1200, 400);
  Command1.Cancel = true;
  OnLoad = [this] {
    if (!ID.zelkor) {
      KeyPreview = true;
      Caption = ID.section + " Screen Saver";
      // Caption changes here after construction, so a window that already exists is given the new
      // title directly.
      if (hWnd()) SetWindowText(hWnd(), Caption.c_str());
    }
    CenterForm(*this);
    MakeTopmost(*this);
    activated_ = false;
    // 0 means no answer yet. The buttons set 1 for a match, 2 for cancel or 3 for a wrong entry,
    // and OnUnload turns a remaining 0 into 2.
    G.PromptResult = 0;
    Timer1.SetEnabled(true);
  };
  OnActivate = [this] {
    // Only the first activation after a load moves the focus; a later one leaves it where the user
    // put it. OnLoad clears the flag, so a form loaded again starts afresh.
    if (activated_) return;
    activated_ = true;
    txtPassword.SetFocus();
  };
  Exit.OnClick = [this] {
    // The result has to be set before Unload, because OnUnload would take a 0 for a cancel.
    G.PromptResult = EntryMatchesSavedPassword(txtPassword.Text()) ? 1 : 3;
    if (!ID.zelkor) remember_cursor();
    forms::Unload(*this);
  };
  Command1.OnClick = [this] {
    G.PromptResult = 2;
    if (!ID.zelkor) remember_cursor();
    forms::Unload(*this);
  };
  // Running out of time sets no result of its own, so OnUnload reports it as a cancel (2).
  Timer1.OnTimer = [this] { forms::Unload(*this); };
  // Only this variant extends the time: a key typed at 25 s moves the end from 30 s to 55 s. In
  // the others the 30 s count from the load, whatever is typed.
  if (ID.zelkor)
    txtPassword.OnKeyPress = [this](int&) {
      // Typing keeps the prompt open another 30 s.
      Timer1.SetEnabled(false);
      Timer1.SetInterval(30000);
      Timer1.SetEnabled(true);
    };
  // Every way of closing passes through here, including the timer and the window's own close box,
  // so the timer is stopped and a result is set in each case.
  OnUnload = [this](int&) {
    Timer1.SetEnabled(false);
    if (G.PromptResult == 0) G.PromptResult = 2;
    if (ID.zelkor) remember_cursor();
  };
}

// ---- The wrong-password notice ------------------------------------------------------------

ErrorForm::ErrorForm()
    : forms::Form("frmError"),
      Picture1(this, "Picture1"),
      lblText(this, "lblText", 100,
              ID.zelkor ? "The password you typed is incorrect.  Check your screen saver password and try again."
                        : "The password you entered is incorrect.  Please try typing your password again."),
      cmdOK(this, "cmdOK", kIdOk, "&OK"),
      Timer1(this, 30000, false) {
  dialog_frame(*this, 5400, 2100, true);
  Caption = ID.zelkor ? "Incorrect Password!" : "";
  Picture1.Move(240, 240);
  lblText.Move(1000, 240, 4100, 700);
  cmdOK.Move(2100, 1100, 1200, 400);
  cmdOK.Default = cmdOK.Cancel = true;
  OnLoad = [this] {
    // LoadIcon returns a shared system icon, which must not be destroyed. The picture therefore
    // gets a copy of its own. Without an icon the notice still opens, with the picture left empty.
    if (HICON icon = LoadIcon(nullptr, IDI_EXCLAMATION))
      Picture1.SetPicture(forms::Picture::FromIcon(CopyIcon(icon), 32, 32));
    if (!ID.zelkor) {
      KeyPreview = true;
      // Only this variant closes by itself after 30 s; with ID.zelkor set the timer is never
      // started and the notice waits for the user.
      Timer1.SetEnabled(true);
      Caption = ID.section + " Screen Saver";
      if (hWnd()) SetWindowText(hWnd(), Caption.c_str());
      // Every key is swallowed: the notice closes by its button or its timer.
      OnKeyDown = [](int& key, int) { key = 0; };
      OnKeyPress = [](int& ascii) { ascii = 0; };
    }
    CenterForm(*this);
    MakeTopmost(*this);
  };
  cmdOK.OnClick = [this] { forms::Unload(*this); };
  Timer1.OnTimer = [this] { forms::Unload(*this); };
  OnUnload = [this](int&) {
    Timer1.SetEnabled(false);
    remember_cursor();
  };
}

// ---- The password change ------------------------------------------------------------------

PasswordForm::PasswordForm()
    : forms::Form("frmPassword"),
      lblOld(this, "lblOld", 210, "Old Password:"),
      lblNew(this, "lblNew", 211, "New Password"),
      lblRetype(this, "lblRetype", 212, "Retype New Password:"),
      txtOld(this, "txtOld", kIdOld),
      txtNew(this, "txtNew", kIdNew),
      txtRetype(this, "txtRetype", kIdRetype),
      cmdOK(this, "cmdOK", kIdOk, "OK"),
      cmdCancel(this, "cmdCancel", kIdCancel, "Cancel") {
  dialog_frame(*this, 5200, 2700, false);
  Caption = "Change Password";
  int y = 200;
  // Lays out three rows 500 apart, at y = 200, 700 and 1200. Each label sits 40 lower than its box
  // to line up with the text inside it.
  for (auto [label, text] : {std::pair{&lblOld, &txtOld}, {&lblNew, &txtNew}, {&lblRetype, &txtRetype}}) {
    label->Move(200, y + 40, 2000, 300);
    text->Move(2300, y, 2500, 330);
    text->PasswordChar = '*';
    text->MaxLength = 20;
    y += 500;
  }
  cmdOK.Move(1300, 1750, 1200, 400);
  cmdOK.Default = true;
  cmdCancel.Move(2700, 1750, 1200, 400);
  cmdCancel.Cancel = true;
  for (forms::WindowedControl* c : {static_cast<forms::WindowedControl*>(&txtNew), static_cast<forms::WindowedControl*>(&txtRetype),
                                    static_cast<forms::WindowedControl*>(&lblOld), static_cast<forms::WindowedControl*>(&lblNew),
                                    static_cast<forms::WindowedControl*>(&lblRetype)})
    c->SetEnabled(false);
  // Switches the new and retype boxes together with their labels. The handlers below keep a copy
  // of this lambda, since the local one ends with the constructor; it captures only the form
  // pointer.
  auto new_boxes = [this](bool on) {
    txtNew.SetEnabled(on);
    lblNew.SetEnabled(on);
    txtRetype.SetEnabled(on);
    lblRetype.SetEnabled(on);
  };
  OnLoad = [this, new_boxes] {
    // With a password saved, the old one must be typed first and the new boxes stay off until
    // then. With none saved, the old box is off and the new ones are open at once.
    bool set = !G.SavedPassword.empty();
    txtOld.SetEnabled(set);
    lblOld.SetEnabled(set);
    new_boxes(!set);
    CenterForm(*this);
  };
  // The new boxes open as soon as the old box holds any text and close when it is emptied. Whether
  // that text is right is checked only on OK.
  txtOld.OnChange = [this, new_boxes] { new_boxes(!txtOld.Text().empty()); };
  txtOld.OnLostFocus = [this] {
    bool any = !txtOld.Text().empty();
    txtNew.SetEnabled(any);
    txtRetype.SetEnabled(any);
    std::string upper = UpperText(txtOld.Text());
    if (upper != txtOld.Text()) txtOld.SetText(upper);
  };
  // The handlers capture t by value: the loop variable is gone when they run, while the text box
  // it points to lives as long as the form.
  for (forms::TextBox* t : {&txtNew, &txtRetype})
    t->OnLostFocus = [t] {
      std::string upper = UpperText(t->Text());
      if (upper != t->Text()) t->SetText(upper);
    };
  for (forms::TextBox* t : {&txtOld, &txtNew, &txtRetype}) t->OnGotFocus = [t] { t->SelectAll(); };
  cmdOK.OnClick = [this] {
    // The text is uppercased again here, so the check does not depend on the lost-focus handlers
    // having run. With no password saved, the old box is disabled and the entry passed is normally
    // empty.
    if (!EntryMatchesSavedPassword(UpperText(txtOld.Text()))) {
      forms::MsgBox("The value for Old Password is not correct.\r\rCheck your screen saver password, and then try again.",
                    forms::vbCritical, "Change Password");
      txtNew.SetText("");
      txtRetype.SetText("");
      lblNew.SetEnabled(false);
      lblRetype.SetEnabled(false);
      txtOld.SetFocus();
      return;
    }
    // Both entries are compared in upper case, so "Abc" and "aBC" match and are stored as "ABC".
    // Two empty boxes match as well, and StoreNewPassword then receives an empty string.
    if (UpperText(txtRetype.Text()) != UpperText(txtNew.Text())) {
      forms::MsgBox("The Values for New Password and Retype New\rPassword do not match.\r\rTry again.",
                    forms::vbCritical, "Change Password");
      txtNew.SetText("");
      txtRetype.SetText("");
      txtNew.SetFocus();
      return;
    }
    StoreNewPassword(UpperText(txtNew.Text()));
    forms::Unload(*this);
  };
  cmdCancel.OnClick = [this] { forms::Unload(*this); };
}

// ---- About --------------------------------------------------------------------------------

AboutForm::AboutForm()
    : forms::Form("frmAbout"), lblAppName(this, "lblAppName", 100, ID.about_line, true), cmdOk(this, "cmdOk", kIdOk, "OK") {
  dialog_frame(*this, 5000, 1800, false);
  Caption = "About";
  lblAppName.Move(200, 250, 4500, 300);
  lblAppName.FontSize = 8;
  lblAppName.FontBold = true;
  cmdOk.Move(1900, 800, 1200, 400);
  cmdOk.Default = cmdOk.Cancel = true;  // its one way out: Enter and Esc take it too
  OnLoad = [this] {
    // Replaces the ID.about_line text that the label was constructed with.
    if (ID.zelkor) lblAppName.SetCaption("Zelkor Screen Saver v 2.0 - 32 bit version");
    CenterForm(*this);
  };
  cmdOk.OnClick = [this] { forms::Unload(*this); };
}

// ---- Settings -----------------------------------------------------------------------------

FramedPanel::FramedPanel(forms::Form* form, std::string name) : forms::Control(form, std::move(name)) {}

// Paints the frame by filling the whole rectangle with the border colour and then a smaller one
// with the inside colour. This class draws nowhere else, so position, colours and visibility must
// be set before the control is created.
void FramedPanel::Created() {
  HDC dc = form_ ? form_->LayerDC() : nullptr;
  if (!dc || !visible_) return;
  const RECT r{forms::TwipsToPixels(left_), forms::TwipsToPixels(top_), forms::TwipsToPixels(left_ + width_),
               forms::TwipsToPixels(top_ + height_)};
  HBRUSH border = CreateSolidBrush(BorderColor), inside = CreateSolidBrush(BackColor);
  FillRect(dc, &r, border);
  // Position and size are in twips but BorderWidth is in pixels, so the inset is taken after the
  // conversion. At 96 dpi a left of 180 twips is pixel 12, and with a width of 2 the inside starts
  // at 14.
  const RECT in{r.left + BorderWidth, r.top + BorderWidth, r.right - BorderWidth, r.bottom - BorderWidth};
  FillRect(dc, &in, inside);
  DeleteObject(border);
  DeleteObject(inside);
  form_->Redraw(r);
}

SetupForm::SetupForm()
    : forms::Form("frmSetup"),
      pnlTitle(this, "pnlTitle"),
      lblTitle(this, "lblTitle", 100, ID.zelkor ? "Zelkor" : ID.setup_title, true),
      lblSubtitle(this, "lblSubtitle", 101, ID.zelkor ? "SCREEN SAVER " : "", true),
      fraPassword(this, "fraPassword", 102, "Password"),
      chkPassword(this, "chkPassword", kIdChkPassword, ID.zelkor ? "Password Protect?" : "Password Protected"),
      chkAudio(this, "chkAudio", kIdChkAudio, "Audio Off?"),
      cmdPassword(this, "cmdPassword", kIdCmdPassword, ID.zelkor ? "Set Password" : "Set Password..."),
      cmdAbout(this, ID.zelkor ? "cmdAbout" : "Command2", kIdAbout, "&About"),
      cmdOK(this, ID.zelkor ? "cmdExitSetup" : "cmdOK", kIdOk, ID.zelkor ? "E&xit" : ID.exit_caption),
      cmdCancel(this, "cmdCancel", kIdCancel, "&Cancel"),
      Picture1(this, "Picture1"),
      Timer1(this, 500, ID.zelkor) {
  dialog_frame(*this, 6000, 4200, true);
  // Must come before the controls below, which copy BackColor to blend into the form. These
  // colours are COLORREF values, 0xBBGGRR, the reverse of the 0xRRGGBB used for the sheet inks.
  BackColor = ID.zelkor ? 0x000000 : ID.setup_color;
  lblTitle.Move(300, 200, 5200, 600);
  lblTitle.FontName = "Times New Roman";
  lblTitle.FontSize = 24;
  lblTitle.FontBold = true;
  lblTitle.HasColors = true;
  lblTitle.ForeColor = 0x00FFFF;  // yellow
  lblTitle.BackColor = BackColor;
  // Leaves a margin of 120 at the left and right of lblTitle and 90 above and below it; both must
  // be moved together.
  pnlTitle.Move(180, 110, 5440, 780);  // around the title
  pnlTitle.BackColor = BackColor;
  if (ID.zelkor) {
    pnlTitle.SetVisible(false);
    Caption = "Zelkor Setup";
    lblSubtitle.Move(300, 800, 5200, 300);
    lblSubtitle.HasColors = true;
    lblSubtitle.ForeColor = 0x00FFFF;
    lblSubtitle.BackColor = BackColor;
    Picture1.Move(300, 1200);
    for (forms::CheckBox* c : {&chkAudio, &chkPassword}) {  // on the black form
      c->HasColors = true;
      c->ForeColor = 0x00FFFF;
      c->BackColor = BackColor;
    }
    chkAudio.Move(3300, 1200, 2300, 300);
    chkPassword.Move(3300, 1650, 2300, 300);
    cmdPassword.Move(3300, 2100, 2300, 400);
    cmdAbout.Move(600, 3000, 1500, 400);
    cmdOK.Move(3700, 3000, 1500, 400);
    cmdOK.Default = cmdOK.Cancel = true;  // the one way out: Enter and Esc take it too
    fraPassword.SetVisible(false);
    cmdCancel.SetVisible(false);
  } else {
    fraPassword.Move(300, 1100, 5200, 1200);
    chkPassword.Move(500, 1450, 2600, 300);
    cmdPassword.Move(3200, 1400, 2100, 400);
    cmdAbout.Move(300, 2600, 1500, 400);
    cmdOK.Move(2100, 2600, 1500, 400);
    cmdOK.Default = true;
    cmdCancel.Move(3900, 2600, 1500, 400);
    cmdCancel.Cancel = true;
    chkAudio.SetVisible(false);
    lblSubtitle.SetVisible(false);
  }
  cmdPassword.SetEnabled(false);
  // The password button follows the check box: it can be used only while protection is ticked.
  chkPassword.OnClick = [this] { cmdPassword.SetEnabled(chkPassword.Value() == 1); };
  // The form is a local variable, so it has to be shown modally: it is destroyed as soon as Show
  // returns. The About form below works the same way.
  cmdPassword.OnClick = [] {
    PasswordForm change;
    change.Show(true);
  };
  cmdAbout.OnClick = [] {
    AboutForm about;
    about.Show(true);
  };
  OnLoad = [this] {
    if (!ID.zelkor) {
      Caption = ID.product + " Settings";
      if (hWnd()) SetWindowText(hWnd(), Caption.c_str());
    }
    CenterForm(*this);
    if (ID.zelkor) {
      // The box reads "Audio Off?", so its sense is inverted: a flag of "Y" leaves it clear and
      // any other value ticks it. Saving keeps to this, with a tick written as "Off".
      chkAudio.SetValue(G.AudioFlag != "Y" ? 1 : 0);
      forms::ResumeNext on_error;
      // Clip raises error 481 for an unknown sheet. The picture is only decoration, so the error
      // is kept from stopping the rest of the load.
      on_error([&] {
        planet_ = art::Clip("pclSaturn");
        Picture1.SetPicture(planet_.GraphicCell(0));
      });
      PlanetCell = 1;
    }
    chkPassword.SetValue(G.PasswordOn ? 1 : 0);
  };
  Timer1.OnTimer = [this] {
    // Steps through cells 0 to 3 and back to 0, one every 500 ms, so a full round takes two
    // seconds. From the 1 set at load, the ticks show 2, 3, 0, 1 and so on.
    PlanetCell = PlanetCell >= 3 ? 0 : PlanetCell + 1;
    forms::ResumeNext on_error;
    on_error([&] { Picture1.SetPicture(planet_.GraphicCell(PlanetCell)); });
  };
  // The check boxes reach the ini file only here; Cancel or closing the window leaves it as it
  // was. A password changed through cmdPassword has already been passed on by then, so Cancel does
  // not undo it.
  cmdOK.OnClick = [this] {
    if (ID.zelkor) {
      WriteIniString(G.IniFileName, ID.section, "Audio", chkAudio.Value() ? "Off" : "On");
      WriteIniString(G.IniFileName, ID.section, "PWProtected", chkPassword.Value() ? "True" : "False");
      forms::End();
    }
    WriteIniString(G.IniFileName, ID.section, "PWProtected", chkPassword.Value() ? "True" : "False");
    forms::Unload(*this);
  };
  cmdCancel.OnClick = [this] { forms::Unload(*this); };
  // In this variant, closing the settings window by any route ends the program.
  if (ID.zelkor) OnUnload = [](int&) { forms::End(); };
}

}  // namespace sprite
