// Stand-in of the common-dialog control of forms programs: its file-open, colour and
// font dialogs over the platform's GetOpenFileName, ChooseColor and ChooseFont, with the
// control's properties (FileName, Filter as "text|patterns|...", Flags, Color, the Font
// ones, CancelError).
#pragma once
#include <string>

#include "frameworks/forms/forms.h"
#include "winapi.h"

namespace ole {

class CommonDialog {
 public:
  // The error a cancelled dialog raises when CancelError is on.
  static constexpr int kCancelError = 32755;

  std::string FileName;     // in: the first name shown; out: the chosen full path
  std::string FileTitle;    // out: the chosen name without its folder
  std::string Filter;       // "Images (*.bmp)|*.bmp|All|*.*"
  int FilterIndex = 1;
  std::string InitDir;
  std::string DialogTitle;  // empty: the dialog's own title
  DWORD Flags = 0;          // OFN_ flags for ShowOpen, CC_ for ShowColor, CF_ for ShowFont
  COLORREF Color = 0;       // also the text colour of ShowFont with CF_EFFECTS
  std::string FontName;     // ShowFont starts from these and sets them
  int FontSize = 0;         // points
  bool FontBold = false, FontItalic = false, FontStrikethru = false, FontUnderline = false;
  bool CancelError = false;
  HWND Owner = nullptr;     // null: the active form's window

  // The dialogs. On Cancel nothing changes; with CancelError it raises kCancelError.
  void ShowOpen();
  void ShowColor();
  void ShowFont();

  // The filter in the dialog's form: pairs of zero-ended texts, then one more zero.
  static std::string NativeFilter(const std::string& filter);

 private:
  HWND owner() const;
  COLORREF custom_[16] = {};
};

}  // namespace ole
