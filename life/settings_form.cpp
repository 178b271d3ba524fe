#include "settings_form.h"

#include "frameworks/forms/forms.h"
#include "settings.h"

namespace life {

void ShowSettings() {
  forms::Form f("fLifeRules");
  f.Caption = "Vozo Screen Saver";
  forms::CommandButton ok(&f, "cmdOK", 1, "OK");
  ok.Default = true;
  forms::CommandButton cancel(&f, "cmdCancel", 2, "Cancel");
  cancel.Cancel = true;
  ok.OnClick = [&] {
    SaveSettings(LoadSettings());
    forms::Unload(f);
  };
  cancel.OnClick = [&] { forms::Unload(f); };
  f.Show(true);
}

}  // namespace life
