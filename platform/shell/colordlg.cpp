// ChooseColor: the layer's own colour dialog.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "shell/commdlg_error.h"
#include "user/dialogs/dialog_internal.h"
#include "win_commdlg.h"
#include "win_dialog.h"
#include "win_gdi.h"
#include "win_user.h"

namespace {

constexpr int kRed = 706, kGreen = 707, kBlue = 708, kCurrent = 709;
constexpr int kBasic = 720;   // 48 buttons
constexpr int kCustom = 768;  // 16 buttons

// The 48 basic colours, row by row (6 rows of 8).
constexpr COLORREF kBasicColours[48] = {
    RGB(255, 128, 128), RGB(255, 255, 128), RGB(128, 255, 128), RGB(0, 255, 128),
    RGB(128, 255, 255), RGB(0, 128, 255),   RGB(255, 128, 192), RGB(255, 128, 255),
    RGB(255, 0, 0),     RGB(255, 255, 0),   RGB(128, 255, 0),   RGB(0, 255, 64),
    RGB(0, 255, 255),   RGB(0, 128, 192),   RGB(128, 128, 192), RGB(255, 0, 255),
    RGB(128, 64, 64),   RGB(255, 128, 64),  RGB(0, 255, 0),     RGB(0, 128, 128),
    RGB(0, 64, 128),    RGB(128, 128, 255), RGB(128, 0, 64),    RGB(255, 0, 128),
    RGB(128, 0, 0),     RGB(255, 128, 0),   RGB(0, 128, 0),     RGB(0, 128, 64),
    RGB(0, 0, 255),     RGB(0, 0, 160),     RGB(128, 0, 128),   RGB(128, 0, 255),
    RGB(64, 0, 0),      RGB(128, 64, 0),    RGB(0, 64, 0),      RGB(0, 64, 64),
    RGB(0, 0, 128),     RGB(0, 0, 64),      RGB(64, 0, 64),     RGB(64, 0, 128),
    RGB(0, 0, 0),       RGB(128, 128, 0),   RGB(128, 128, 64),  RGB(128, 128, 128),
    RGB(64, 128, 128),  RGB(192, 192, 192), RGB(64, 0, 64),     RGB(255, 255, 255),
};

struct ColourDialog {
  CHOOSECOLOR* cc = nullptr;
  COLORREF current = 0;
  int chosen = 0;         // the cell framed as the chosen one, 0 for none
  bool updating = false;  // the fields are being set from a colour
};

COLORREF swatch(const ColourDialog& d, int id) {
  if (id >= kBasic && id < kBasic + 48) return kBasicColours[id - kBasic];
  if (id >= kCustom && id < kCustom + 16 && d.cc->lpCustColors) return d.cc->lpCustColors[id - kCustom];
  return RGB(255, 255, 255);
}

// The first cell, basic then custom, that shows the colour; 0 when none does.
int cell_of(const ColourDialog& d, COLORREF c) {
  for (int id = kBasic; id < kCustom + 16; ++id)
    if ((swatch(d, id) & 0xFFFFFF) == (c & 0xFFFFFF)) return id;
  return 0;
}

void show_colour(HWND dlg, ColourDialog& d, COLORREF c) {
  d.current = c & 0xFFFFFF;
  d.updating = true;
  SetDlgItemInt(dlg, kRed, GetRValue(c), FALSE);
  SetDlgItemInt(dlg, kGreen, GetGValue(c), FALSE);
  SetDlgItemInt(dlg, kBlue, GetBValue(c), FALSE);
  d.updating = false;
  InvalidateRect(GetDlgItem(dlg, kCurrent), nullptr, TRUE);
}

// A field's value held to 0..255 (what cannot be read counts as 0).
int channel(HWND dlg, int id) {
  char buf[16] = {};
  GetDlgItemText(dlg, id, buf, sizeof buf);
  return std::clamp(std::atoi(buf), 0, 255);
}

INT_PTR CALLBACK proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  auto* d = reinterpret_cast<ColourDialog*>(GetWindowLongPtr(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      d = reinterpret_cast<ColourDialog*>(lp);
      SetWindowLongPtr(dlg, DWLP_USER, lp);
      d->chosen = cell_of(*d, d->current);
      show_colour(dlg, *d, d->current);
      return TRUE;
    case WM_DRAWITEM: {
      if (!d) break;
      auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
      const int id = static_cast<int>(di->CtlID);
      const COLORREF c = id == kCurrent ? d->current : swatch(*d, id);
      HBRUSH b = CreateSolidBrush(c);
      RECT r = di->rcItem;
      DrawEdge(di->hDC, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
      FillRect(di->hDC, &r, b);
      DeleteObject(b);
      if (id == d->chosen) {
        RECT f = di->rcItem;
        InflateRect(&f, -1, -1);
        DrawFocusRect(di->hDC, &f);
      }
      return TRUE;
    }
    case WM_COMMAND: {
      if (!d) break;
      const int id = LOWORD(wp);
      if (id == IDOK) {
        d->cc->rgbResult = RGB(channel(dlg, kRed), channel(dlg, kGreen), channel(dlg, kBlue));
        EndDialog(dlg, IDOK);
        return TRUE;
      }
      if (id == IDCANCEL) {
        EndDialog(dlg, IDCANCEL);
        return TRUE;
      }
      if ((id >= kBasic && id < kCustom + 16) && HIWORD(wp) == BN_CLICKED) {
        if (d->chosen) InvalidateRect(GetDlgItem(dlg, d->chosen), nullptr, FALSE);
        d->chosen = id;
        InvalidateRect(GetDlgItem(dlg, id), nullptr, FALSE);
        show_colour(dlg, *d, swatch(*d, id));
        return TRUE;
      }
      if ((id == kRed || id == kGreen || id == kBlue) && HIWORD(wp) == EN_CHANGE && !d->updating) {
        d->current = RGB(channel(dlg, kRed), channel(dlg, kGreen), channel(dlg, kBlue));
        InvalidateRect(GetDlgItem(dlg, kCurrent), nullptr, TRUE);
        // A colour typed that the chosen cell does not show leaves no cell chosen.
        if (d->chosen && (swatch(*d, d->chosen) & 0xFFFFFF) != d->current) {
          InvalidateRect(GetDlgItem(dlg, d->chosen), nullptr, FALSE);
          d->chosen = 0;
        }
        return TRUE;
      }
      break;
    }
    default:
      break;
  }
  return FALSE;
}

plat::res::DialogTemplate dialog_template() {
  const DWORD tab = WS_TABSTOP;
  plat::res::DialogTemplate t{DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 160, 196, "Color",
                              {}, "MS Sans Serif", 8, "", {}};
  t.items.push_back({"STATIC", "&Basic colors:", -1, SS_LEFT, 0, 6, 4, 100, 8});
  for (int i = 0; i < 48; ++i)
    t.items.push_back({"BUTTON", "", kBasic + i, BS_OWNERDRAW | tab, 0, 6 + (i % 8) * 18,
                       14 + (i / 8) * 14, 16, 12});
  t.items.push_back({"STATIC", "&Custom colors:", -1, SS_LEFT, 0, 6, 100, 100, 8});
  for (int i = 0; i < 16; ++i)
    t.items.push_back({"BUTTON", "", kCustom + i, BS_OWNERDRAW | tab, 0, 6 + (i % 8) * 18,
                       110 + (i / 8) * 14, 16, 12});
  t.items.push_back({"BUTTON", "", kCurrent, BS_OWNERDRAW | WS_DISABLED, 0, 6, 142, 40, 26});
  t.items.push_back({"STATIC", "&Red:", -1, SS_RIGHT, 0, 50, 142, 30, 8});
  t.items.push_back({"EDIT", "", kRed, ES_NUMBER | WS_BORDER | tab, 0, 84, 140, 24, 12});
  t.items.push_back({"STATIC", "&Green:", -1, SS_RIGHT, 0, 50, 156, 30, 8});
  t.items.push_back({"EDIT", "", kGreen, ES_NUMBER | WS_BORDER | tab, 0, 84, 154, 24, 12});
  t.items.push_back({"STATIC", "Bl&ue:", -1, SS_RIGHT, 0, 50, 170, 30, 8});
  t.items.push_back({"EDIT", "", kBlue, ES_NUMBER | WS_BORDER | tab, 0, 84, 168, 24, 12});
  t.items.push_back({"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | tab, 0, 114, 140, 40, 14});
  t.items.push_back({"BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | tab, 0, 114, 158, 40, 14});
  return t;
}

}  // namespace

BOOL ChooseColor(LPCHOOSECOLOR cc) {
  if (!plat::shell::commdlg_struct_ok(cc)) return FALSE;
  ColourDialog d;
  d.cc = cc;
  d.current = (cc->Flags & CC_RGBINIT) ? cc->rgbResult & 0xFFFFFF : 0;
  INT_PTR r = plat::dlg::dialog_box(nullptr, dialog_template(), cc->hwndOwner, proc, reinterpret_cast<LPARAM>(&d));
  return r == IDOK;
}
