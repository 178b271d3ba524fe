// The small text forms: the text entry TextBox1 and the password prompt EnterPass.
// Control ids are fixed so that scripts can address them.
#pragma once
#include <string>

#include "frameworks/forms/forms.h"
#include "settings.h"

namespace didudo {

enum PromptId { kIdAccept = 1, kIdCancel = 2, kIdText = 101 };

class TextEntryForm : public forms::Form {
 public:
  TextEntryForm(const std::string& prompt, const std::string& text, bool password);
  forms::Label csLabel1;
  forms::TextBox Text1;
  forms::CommandButton CSCmdBtn1, CSCmdBtn2;
  bool Accepted = false;
};

// Shows TextBox1 with one of its prompts; true and the text when it is accepted.
bool AskText(const std::string& prompt, std::string* text, bool password = false);

// The password prompt: counts attempts, shows the seconds left from 60, and closes by
// itself after 64 seconds or after three wrong attempts.
class EnterPassForm : public forms::Form {
 public:
  explicit EnterPassForm(const Options& options);
  forms::Label Label2, csLabel2, Label1;
  forms::TextBox Text1;
  forms::CommandButton CSCmdBtn1;
  forms::Timer Timer1, Timer2;
  int Attempts = 1;
  int SecondsLeft = 60;
  bool Passed = false;

 private:
  const Options& options_;
};

}  // namespace didudo
