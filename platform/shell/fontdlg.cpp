// ChooseFont: the layer's own font dialog, over the faces the GDI draws with.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/paths.h"
#include "shell/commdlg_error.h"
#include "user/dialogs/dialog_internal.h"
#include "win_commdlg.h"
#include "win_dialog.h"
#include "win_font.h"
#include "win_gdi.h"
#include "win_user.h"

namespace {

// Shows a modal font dialog and writes the choice back into the caller's CHOOSEFONT. ChooseFont
// gathers the faces and runs proc with a FontDialog kept on its stack and reached through
// DWLP_USER. The controls themselves hold the current choice: init fills them from the caller's
// structure, and font_of, size_of and colour_of read them back, both for the owner-drawn sample
// and for accept. The caller's structure is changed only when accept has passed its checks, so
// Cancel leaves it alone.
constexpr int kFaceLabel = 1088, kStyleLabel = 1089, kSizeLabel = 1090, kColourLabel = 1091;  // stc1..stc4
constexpr int kFace = 1136, kStyle = 1137, kSize = 1138, kColour = 1139;                      // cmb1..cmb4
constexpr int kStrikeout = 1040, kUnderline = 1041;                                            // chx1, chx2
constexpr int kEffects = 1072, kSampleGroup = 1073, kSample = 1092;                           // grp1, grp2, stc5

// The position carries meaning: 2 and above is bold, odd is italic. init and font_of calculate
// with it, so the order must stay and the combo box must not sort.
constexpr const char* kStyles[] = {"Regular", "Italic", "Bold", "Bold Italic"};
// These are suggestions for the list; the edit part takes other sizes as well.
constexpr int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

struct NamedColour {
  const char* name;
  COLORREF colour;
};
// The combo row is the index into this table, so the box is filled in this order and left
// unsorted. A "Custom" row, when needed, follows the sixteen names at index 16.
constexpr NamedColour kColours[] = {
    {"Black", RGB(0, 0, 0)},       {"Maroon", RGB(128, 0, 0)},    {"Green", RGB(0, 128, 0)},
    {"Olive", RGB(128, 128, 0)},   {"Navy", RGB(0, 0, 128)},      {"Purple", RGB(128, 0, 128)},
    {"Teal", RGB(0, 128, 128)},    {"Gray", RGB(128, 128, 128)},  {"Silver", RGB(192, 192, 192)},
    {"Red", RGB(255, 0, 0)},       {"Lime", RGB(0, 255, 0)},      {"Yellow", RGB(255, 255, 0)},
    {"Blue", RGB(0, 0, 255)},      {"Fuchsia", RGB(255, 0, 255)}, {"Aqua", RGB(0, 255, 255)},
    {"White", RGB(255, 255, 255)},
};
constexpr int kPixelsPerInch = 96;

struct Face {
  std::string name;
  BYTE charset = ANSI_CHARSET;
  BYTE pitch_and_family = DEFAULT_PITCH | FF_DONTCARE;
};

// Lives for one ChooseFont call. The faces are complete before the dialog opens and do not change
// while it runs, which keeps the pointers from find_face valid.
struct FontDialog {
  CHOOSEFONT* cf = nullptr;
  std::vector<Face> faces;
  COLORREF custom = 0;  // a starting colour that none of the named ones is
  bool effects() const { return (cf->Flags & CF_EFFECTS) != 0; }
};

int CALLBACK add_face(const LOGFONT* lf, const TEXTMETRIC*, DWORD, LPARAM data) {
  auto* faces = reinterpret_cast<std::vector<Face>*>(data);
  if (lf->lfFaceName[0] == '@') return 1;  // vertical forms are not offered
  faces->push_back({lf->lfFaceName, lf->lfCharSet, lf->lfPitchAndFamily});
  // A nonzero result keeps the enumeration going.
  return 1;
}

std::vector<Face> screen_faces() {
  std::vector<Face> faces;
  HDC dc = GetDC(nullptr);
  EnumFontFamilies(dc, nullptr, add_face, reinterpret_cast<LPARAM>(&faces));
  ReleaseDC(nullptr, dc);
  // Sorting comes first because std::unique removes only neighbouring duplicates; both steps
  // ignore case, so they agree on which names are equal.
  std::sort(faces.begin(), faces.end(),
            [](const Face& a, const Face& b) { return plat::paths::icompare(a.name, b.name) < 0; });
  faces.erase(std::unique(faces.begin(), faces.end(),
                          [](const Face& a, const Face& b) { return plat::paths::icompare(a.name, b.name) == 0; }),
              faces.end());
  return faces;
}

// Looks a face up without regard to case. The result points into d.faces, and null means that the
// name is not a listed one.
const Face* find_face(const FontDialog& d, const std::string& name) {
  for (const Face& f : d.faces)
    if (plat::paths::icompare(f.name, name) == 0) return &f;
  return nullptr;
}

std::string text_of(HWND dlg, int id) {
  // Longer text is cut to fit the buffer, which holds twice a LOGFONT face name.
  char buf[LF_FACESIZE * 2] = {};
  GetDlgItemText(dlg, id, buf, sizeof buf);
  std::string s = buf;
  s.erase(0, s.find_first_not_of(' '));
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// The size typed or chosen, in points; 0 when it is no positive number.
int size_of(HWND dlg) {
  std::string s = text_of(dlg, kSize);
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  // The whole text must be a number: "12pt" stops at the "p" and is refused. Writing !(v > 0) also
  // turns away NaN.
  if (s.empty() || !end || *end || !(v > 0) || v > 1638) return 0;
  // Halves round up, so "10.5" becomes 11; "0.4" rounds to 0 and so also counts as no size.
  return static_cast<int>(std::lround(v));
}

// Maps the selected row to its colour. A row past the table is "Custom", and with no selection the
// caller's own colour is kept, cut to its low 24 bits.
COLORREF colour_of(HWND dlg, const FontDialog& d) {
  LRESULT i = SendDlgItemMessage(dlg, kColour, CB_GETCURSEL, 0, 0);
  if (i >= 0 && i < static_cast<LRESULT>(std::size(kColours))) return kColours[i].colour;
  return i >= 0 ? d.custom : d.cf->rgbColors & 0xFFFFFF;
}

// The font the controls show (the size given, or that of the list when none is).
LOGFONT font_of(HWND dlg, const FontDialog& d, int points) {
  LOGFONT lf{};
  std::string face = text_of(dlg, kFace);
  const Face* known = find_face(d, face);
  // Takes the listed spelling, so "arial" typed by hand becomes "Arial" if that is how the face is
  // listed. An unlisted name is kept as typed, with default charset and pitch.
  if (known) face = known->name;
  std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face.c_str());
  lf.lfCharSet = known ? known->charset : static_cast<BYTE>(DEFAULT_CHARSET);
  lf.lfPitchAndFamily = known ? known->pitch_and_family : static_cast<BYTE>(DEFAULT_PITCH | FF_DONTCARE);
  // A negative height asks for character height rather than cell height. Adding 36, half the
  // divisor, rounds to the nearest pixel: 10 points give (960 + 36) / 72 = 13, stored as -13.
  lf.lfHeight = -((points * kPixelsPerInch + 36) / 72);
  LRESULT style = SendDlgItemMessage(dlg, kStyle, CB_GETCURSEL, 0, 0);
  // With no row selected the index is negative, which gives a normal, upright font.
  lf.lfWeight = style >= 2 ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = style == 1 || style == 3;
  // Without the effects flag the two check boxes do not exist, and the fields keep their zero from
  // the initialiser.
  if (d.effects()) {
    lf.lfStrikeOut = IsDlgButtonChecked(dlg, kStrikeout) == BST_CHECKED;
    lf.lfUnderline = IsDlgButtonChecked(dlg, kUnderline) == BST_CHECKED;
  }
  return lf;
}

void select_text(HWND dlg, int id, const std::string& text) {
  // Searching from -1 starts at the first row. Without a match the result is negative, and
  // selecting it clears both selection and edit text; the text is therefore set afterwards, so a
  // value missing from the list still shows.
  LRESULT i = SendDlgItemMessage(dlg, id, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                 reinterpret_cast<LPARAM>(text.c_str()));
  SendDlgItemMessage(dlg, id, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
  SetDlgItemText(dlg, id, text.c_str());
}

void init(HWND dlg, FontDialog& d) {
  for (const Face& f : d.faces)
    SendDlgItemMessage(dlg, kFace, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.name.c_str()));
  for (const char* s : kStyles) SendDlgItemMessage(dlg, kStyle, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  const CHOOSEFONT& cf = *d.cf;
  const bool limit = (cf.Flags & CF_LIMITSIZE) != 0;
  for (int s : kSizes) {
    // Sizes outside the caller's limits are not listed; one typed by hand is checked again in
    // accept.
    if (limit && (s < cf.nSizeMin || s > cf.nSizeMax)) continue;
    SendDlgItemMessage(dlg, kSize, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::to_string(s).c_str()));
  }
  if (d.effects()) {
    for (const NamedColour& c : kColours)
      SendDlgItemMessage(dlg, kColour, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(c.name));
    const COLORREF want = cf.rgbColors & 0xFFFFFF;
    int at = -1;
    for (int i = 0; i < static_cast<int>(std::size(kColours)); ++i)
      if (kColours[i].colour == want) at = i;
    if (at < 0) {
      // Kept so that colour_of can return it for the extra row, which has no entry in kColours.
      d.custom = want;
      at = static_cast<int>(SendDlgItemMessage(dlg, kColour, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Custom")));
    }
    SendDlgItemMessage(dlg, kColour, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
  }
  if ((cf.Flags & CF_INITTOLOGFONTSTRUCT) && cf.lpLogFont) {
    const LOGFONT& lf = *cf.lpLogFont;
    const Face* known = find_face(d, lf.lfFaceName);
    select_text(dlg, kFace, known ? known->name : std::string(lf.lfFaceName));
    // Builds the index into kStyles: weight 700 with italic gives 2 + 1 = 3, "Bold Italic".
    // Semibold already counts as bold.
    SendDlgItemMessage(dlg, kStyle, CB_SETCURSEL, (lf.lfWeight >= FW_SEMIBOLD ? 2 : 0) + (lf.lfItalic ? 1 : 0), 0);
    // A zero height names no particular size, so the size box is left empty.
    if (lf.lfHeight != 0) {
      // Reverses the calculation in font_of, again to the nearest: a height of -13 gives (936 +
      // 48) / 96 = 10 points.
      const int points = (std::abs(lf.lfHeight) * 72 + kPixelsPerInch / 2) / kPixelsPerInch;
      select_text(dlg, kSize, std::to_string(points));
    }
    if (d.effects()) {
      CheckDlgButton(dlg, kStrikeout, lf.lfStrikeOut ? BST_CHECKED : BST_UNCHECKED);
      CheckDlgButton(dlg, kUnderline, lf.lfUnderline ? BST_CHECKED : BST_UNCHECKED);
    }
  } else {
    // Only the style gets a default here; face and size stay empty, and accept refuses until both
    // are given.
    SendDlgItemMessage(dlg, kStyle, CB_SETCURSEL, 0, 0);
  }
}

void complain(HWND dlg, const char* text) { MessageBox(dlg, text, "Font", MB_OK | MB_ICONEXCLAMATION); }

// OK: the choice is checked and handed back; false (after telling the user) when it
// cannot be taken.
bool accept(HWND dlg, FontDialog& d) {
  CHOOSEFONT& cf = *d.cf;
  const std::string face = text_of(dlg, kFace);
  // An unlisted face passes unless the caller set CF_FORCEFONTEXIST; an empty one never does.
  if (face.empty() || ((cf.Flags & CF_FORCEFONTEXIST) && !find_face(d, face))) {
    complain(dlg, "There is no font with that name.\nChoose a font from the list of fonts.");
    SetFocus(GetDlgItem(dlg, kFace));
    return false;
  }
  const int points = size_of(dlg);
  if (points == 0) {
    complain(dlg, "Size must be a number.");
    SetFocus(GetDlgItem(dlg, kSize));
    return false;
  }
  // Needed although the list was filtered, since the edit part takes any number.
  if ((cf.Flags & CF_LIMITSIZE) && (points < cf.nSizeMin || points > cf.nSizeMax)) {
    std::string text = "Size must be between " + std::to_string(cf.nSizeMin) + " and " +
                       std::to_string(cf.nSizeMax) + " points.";
    complain(dlg, text.c_str());
    SetFocus(GetDlgItem(dlg, kSize));
    return false;
  }
  *cf.lpLogFont = font_of(dlg, d, points);
  // Counted in tenths of a point, so 12 points are stored as 120.
  cf.iPointSize = points * 10;
  if (d.effects()) cf.rgbColors = colour_of(dlg, d);
  const LOGFONT& lf = *cf.lpLogFont;
  // Derived from the finished LOGFONT, so the type flags always agree with the weight and slant
  // handed back.
  cf.nFontType = static_cast<WORD>(SCREEN_FONTTYPE | (lf.lfWeight >= FW_BOLD ? BOLD_FONTTYPE : REGULAR_FONTTYPE) |
                                   (lf.lfItalic ? ITALIC_FONTTYPE : 0));
  return true;
}

void draw_sample(HWND dlg, const FontDialog& d, const DRAWITEMSTRUCT& di) {
  RECT r = di.rcItem;
  FillRect(di.hDC, &r, GetSysColorBrush(COLOR_BTNFACE));
  const int points = size_of(dlg);
  // While the size text is unusable, for instance half typed, the sample is drawn at 10 points.
  LOGFONT lf = font_of(dlg, d, points ? points : 10);
  HFONT font = CreateFontIndirect(&lf);
  HGDIOBJ old = SelectObject(di.hDC, font);
  SetBkMode(di.hDC, TRANSPARENT);
  SetTextColor(di.hDC, d.effects() ? colour_of(dlg, d) : GetSysColor(COLOR_WINDOWTEXT));
  DrawText(di.hDC, "AaBbYyZz", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  // The old font goes back first, because a font must not be deleted while it is selected into a
  // device context.
  SelectObject(di.hDC, old);
  DeleteObject(font);
}

// No erase is requested because draw_sample paints the whole background itself.
void refresh_sample(HWND dlg) { InvalidateRect(GetDlgItem(dlg, kSample), nullptr, FALSE); }

INT_PTR CALLBACK proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  auto* d = reinterpret_cast<FontDialog*>(GetWindowLongPtr(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      d = reinterpret_cast<FontDialog*>(lp);
      SetWindowLongPtr(dlg, DWLP_USER, lp);
      init(dlg, *d);
      return TRUE;
    case WM_DRAWITEM: {
      auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
      // Before WM_INITDIALOG has stored the state there is nothing to draw from.
      if (!d || di->CtlID != kSample) break;
      draw_sample(dlg, *d, *di);
      return TRUE;
    }
    case WM_COMMAND: {
      if (!d) break;
      const int id = LOWORD(wp);
      const WORD code = HIWORD(wp);
      switch (id) {
        case IDOK:
          // When accept refuses, the dialog stays open with the focus on the field to correct.
          if (accept(dlg, *d)) EndDialog(dlg, IDOK);
          return TRUE;
        case IDCANCEL:
          EndDialog(dlg, IDCANCEL);
          return TRUE;
        case kFace:
        case kSize:
          if (code == CBN_SELCHANGE) {
            // The edit shows the entry chosen before the sample is drawn from it.
            LRESULT i = SendDlgItemMessage(dlg, id, CB_GETCURSEL, 0, 0);
            char item[LF_FACESIZE * 2] = {};
            // The length excludes the terminator, so it must be below the buffer size; a longer
            // entry is not copied.
            if (i >= 0 && SendDlgItemMessage(dlg, id, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0) <
                              static_cast<LRESULT>(sizeof item)) {
              SendDlgItemMessage(dlg, id, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item));
              SetDlgItemText(dlg, id, item);
            }
          }
          if (code == CBN_SELCHANGE || code == CBN_EDITCHANGE) refresh_sample(dlg);
          return TRUE;
        case kStyle:
        case kColour:
          // Style and colour are read by row index, so no text needs copying first.
          if (code == CBN_SELCHANGE) refresh_sample(dlg);
          return TRUE;
        case kStrikeout:
        case kUnderline:
          refresh_sample(dlg);
          return TRUE;
        default:
          break;
      }
      break;
    }
    default:
      break;
  }
  return FALSE;
}

// Lays out the controls in tab order. Each label comes directly before its combo box, because its
// mnemonic moves the focus to the next control. Without effects the colour box is absent as well,
// so colour_of may only be used when the flag is set.
plat::res::DialogTemplate dialog_template(bool effects) {
  const DWORD tab = WS_TABSTOP;
  plat::res::DialogTemplate t{DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 283, 124, "Font",
                              {}, "MS Sans Serif", 8, "", {}};
  auto& v = t.items;
  v.push_back({"STATIC", "&Font:", kFaceLabel, SS_LEFT, 0, 7, 7, 98, 9});
  v.push_back({"COMBOBOX", "", kFace, CBS_DROPDOWN | CBS_SORT | CBS_AUTOHSCROLL | WS_VSCROLL | tab, 0, 7, 17, 98, 110});
  v.push_back({"STATIC", "Font st&yle:", kStyleLabel, SS_LEFT, 0, 110, 7, 74, 9});
  v.push_back({"COMBOBOX", "", kStyle, CBS_DROPDOWNLIST | WS_VSCROLL | tab, 0, 110, 17, 74, 80});
  v.push_back({"STATIC", "&Size:", kSizeLabel, SS_LEFT, 0, 189, 7, 36, 9});
  v.push_back({"COMBOBOX", "", kSize, CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | tab, 0, 189, 17, 36, 110});
  v.push_back({"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | tab, 0, 231, 17, 45, 14});
  v.push_back({"BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | tab, 0, 231, 35, 45, 14});
  if (effects) {
    v.push_back({"BUTTON", "Effects", kEffects, BS_GROUPBOX, 0, 7, 40, 98, 76});
    v.push_back({"BUTTON", "Stri&keout", kStrikeout, BS_AUTOCHECKBOX | tab, 0, 13, 52, 80, 10});
    v.push_back({"BUTTON", "&Underline", kUnderline, BS_AUTOCHECKBOX | tab, 0, 13, 66, 80, 10});
    v.push_back({"STATIC", "&Color:", kColourLabel, SS_LEFT, 0, 13, 82, 80, 9});
    v.push_back({"COMBOBOX", "", kColour, CBS_DROPDOWNLIST | WS_VSCROLL | tab, 0, 13, 92, 86, 100});
  }
  v.push_back({"BUTTON", "Sample", kSampleGroup, BS_GROUPBOX, 0, 110, 58, 166, 58});
  v.push_back({"STATIC", "", kSample, SS_OWNERDRAW | SS_NOPREFIX, 0, 116, 70, 154, 40});
  return t;
}

}  // namespace

BOOL ChooseFont(LPCHOOSEFONT cf) {
  if (!plat::shell::commdlg_struct_ok(cf)) return FALSE;
  // Checked up front because accept writes through this pointer.
  if (!cf->lpLogFont) {
    plat::shell::set_commdlg_error(CDERR_INITIALIZATION);
    return FALSE;
  }
  FontDialog d;
  d.cf = cf;
  // Either flag in CF_BOTH, screen or printer, brings the screen faces; with neither, the list
  // stays empty and the call ends in CFERR_NOFONTS.
  if (cf->Flags & CF_BOTH) d.faces = screen_faces();
  if (d.faces.empty()) {
    plat::shell::set_commdlg_error(CFERR_NOFONTS);
    return FALSE;
  }
  INT_PTR r = plat::dlg::dialog_box(nullptr, dialog_template(d.effects()), cf->hwndOwner, proc,
                                    reinterpret_cast<LPARAM>(&d));
  return r == IDOK;
}
