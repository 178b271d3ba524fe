// The dialog forms of the sprite savers: the password prompt, the wrong-password
// notice, the password change, the settings form and the About form. Control ids are
// fixed so that scripts can address them.
#pragma once
#include "frameworks/forms/forms.h"
#include "frameworks/ole/ole.h"

namespace sprite {

enum ControlId {
  kIdOk = 1,
  kIdCancel = 2,
  kIdPromptText = 101,
  kIdOld = 201,
  kIdNew = 202,
  kIdRetype = 203,
  kIdChkPassword = 301,
  kIdCmdPassword = 302,
  kIdAbout = 303,
  kIdChkAudio = 304,
};

class EnterPassForm : public forms::Form {
 public:
  EnterPassForm();
  forms::Label Label1;
  forms::TextBox txtPassword;
  forms::CommandButton Exit;      // OK (cmdOK in zelkor32.scr)
  forms::CommandButton Command1;  // Cancel (cmdCancel in zelkor32.scr)
  forms::Timer Timer1;

 private:
  bool activated_ = false;
};

class ErrorForm : public forms::Form {
 public:
  ErrorForm();
  forms::PictureBox Picture1;
  forms::Label lblText;
  forms::CommandButton cmdOK;
  forms::Timer Timer1;
};

class PasswordForm : public forms::Form {
 public:
  PasswordForm();
  forms::Label lblOld, lblNew, lblRetype;
  forms::TextBox txtOld, txtNew, txtRetype;
  forms::CommandButton cmdOK, cmdCancel;
};

class AboutForm : public forms::Form {
 public:
  AboutForm();
  forms::Label lblAppName;
  forms::CommandButton cmdOk;
};

// A panel drawn on the form's layer: its colour inside a frame of another colour.
class FramedPanel : public forms::Control {
 public:
  FramedPanel(forms::Form* form, std::string name);
  COLORREF BackColor = 0x000000;
  COLORREF BorderColor = 0x00FFFF;  // yellow
  int BorderWidth = 2;              // pixels
  void Created() override;
};

class SetupForm : public forms::Form {
 public:
  SetupForm();
  FramedPanel pnlTitle;  // the title's yellow frame (not in zelkor32.scr)
  forms::Label lblTitle, lblSubtitle;
  forms::Frame fraPassword;
  forms::CheckBox chkPassword, chkAudio;
  forms::CommandButton cmdPassword, cmdAbout, cmdOK, cmdCancel;
  forms::PictureBox Picture1;  // the turning planet (zelkor32.scr)
  forms::Timer Timer1;
  int PlanetCell = 1;

 private:
  ole::PictureClip planet_;
};

}  // namespace sprite
