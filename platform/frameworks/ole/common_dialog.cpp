/*
 * Runs the system's open, colour and font dialogs from the object's properties. Each call fills a
 * local Win32 structure, shows the dialog over `Owner` or the active form, and copies the results
 * back only when the dialog reports success. The structure holds plain pointers, so the texts and
 * buffers behind them are locals or members that last until the dialog returns.
 */
#include "common_dialog.h"

#include <algorithm>
#include <vector>

namespace ole {

std::string CommonDialog::NativeFilter(const std::string& filter) {
  if (filter.empty()) return std::string(2, '\0');
  std::string out = filter;
  for (char& c : out)
    if (c == '|') c = '\0';
  out += '\0';
  // An odd count of parts leaves the last description without patterns: use "*.*".
  size_t parts = 1;
  // "Odd" has no bar and so one part: the result is Odd, zero, *.*, zero, zero. "A|*.bmp" has two
  // parts and gets only the closing zeros.
  for (char c : filter) parts += c == '|';
  if (parts % 2) out += std::string("*.*") + '\0';
  out += '\0';
  return out;
}

HWND CommonDialog::owner() const {
  if (Owner) return Owner;
  forms::Form* f = forms::ActiveForm();
  return f ? f->hWnd() : nullptr;
}

void CommonDialog::ShowOpen() {
  std::string filter = NativeFilter(Filter);
  std::vector<char> file(MAX_PATH * 4, '\0'), title(MAX_PATH, '\0');
  // copy() adds no terminator; stopping one short of the zeroed buffer's size keeps its last zero.
  FileName.copy(file.data(), std::min(FileName.size(), file.size() - 1));
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner();
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = static_cast<DWORD>(FilterIndex > 0 ? FilterIndex : 1);
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrFileTitle = title.data();
  ofn.nMaxFileTitle = static_cast<DWORD>(title.size());
  ofn.lpstrInitialDir = InitDir.empty() ? nullptr : InitDir.c_str();
  ofn.lpstrTitle = DialogTitle.empty() ? nullptr : DialogTitle.c_str();
  ofn.Flags = Flags;
  if (!GetOpenFileName(&ofn)) {
    if (CancelError) forms::Raise(kCancelError);
    return;
  }
  FileName = file.data();
  FileTitle = title.data();
  FilterIndex = static_cast<int>(ofn.nFilterIndex);
}

void CommonDialog::ShowColor() {
  CHOOSECOLOR cc{};
  cc.lStructSize = sizeof cc;
  cc.hwndOwner = owner();
  cc.rgbResult = Color;
  // Kept in the object, so custom colours mixed in one call are offered in the next.
  cc.lpCustColors = custom_;
  cc.Flags = Flags | CC_RGBINIT;
  if (!ChooseColor(&cc)) {
    if (CancelError) forms::Raise(kCancelError);
    return;
  }
  Color = cc.rgbResult;
}

void CommonDialog::ShowFont() {
  LOGFONT lf{};
  FontName.copy(lf.lfFaceName, std::min<size_t>(FontName.size(), LF_FACESIZE - 1));
  // Points to pixels at 96 per inch, rounded; the minus sign means character height, not cell
  // height. 12 points give (1152 + 36) / 72 = 16, so -16.
  lf.lfHeight = -((FontSize * 96 + 36) / 72);
  lf.lfWeight = FontBold ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = FontItalic;
  lf.lfStrikeOut = FontStrikethru;
  lf.lfUnderline = FontUnderline;
  CHOOSEFONT cf{};
  cf.lStructSize = sizeof cf;
  cf.hwndOwner = owner();
  cf.lpLogFont = &lf;
  cf.Flags = Flags | CF_INITTOLOGFONTSTRUCT;
  cf.rgbColors = Color;
  if (!ChooseFont(&cf)) {
    if (CancelError) forms::Raise(kCancelError);
    return;
  }
  FontName = lf.lfFaceName;
  // iPointSize is in tenths of a point: 120 for 12.
  FontSize = cf.iPointSize / 10;
  FontBold = lf.lfWeight >= FW_BOLD;
  FontItalic = lf.lfItalic != 0;
  FontStrikethru = lf.lfStrikeOut != 0;
  FontUnderline = lf.lfUnderline != 0;
  if (Flags & CF_EFFECTS) Color = cf.rgbColors;
}

}  // namespace ole
