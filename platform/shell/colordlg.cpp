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

// The swatch grids: 8 columns each; the basic one has 6 rows, the custom one 2.
constexpr int kColumns = 8;
bool in_grid(int id) { return id >= kBasic && id < kCustom + 16; }
int grid_first(int id) { return id < kCustom ? kBasic : kCustom; }
int grid_count(int id) { return id < kCustom ? 48 : 16; }

// The swatch an arrow key leads to from `id` within its grid; `id` itself at the grid's edge.
int neighbour(int id, WPARAM key) {
  const int first = grid_first(id), n = grid_count(id), at = id - first;
  int col = at % kColumns, row = at / kColumns;
  const int rows = n / kColumns;
  switch (key) {
    case VK_LEFT: col = std::max(col - 1, 0); break;
    case VK_RIGHT: col = std::min(col + 1, kColumns - 1); break;
    case VK_UP: row = std::max(row - 1, 0); break;
    case VK_DOWN: row = std::min(row + 1, rows - 1); break;
    default: break;
  }
  return first + row * kColumns + col;
}

// Each grid is one tab stop: the swatch that last had the focus (at first the chosen one).
void make_tab_stop(HWND dlg, int id) {
  const int first = grid_first(id);
  for (int k = first; k < first + grid_count(id); ++k) {
    HWND w = GetDlgItem(dlg, k);
    if (!w) continue;
    const auto style = static_cast<DWORD>(GetWindowLongPtr(w, GWL_STYLE));
    const DWORD want = k == id ? style | WS_TABSTOP : style & ~WS_TABSTOP;
    if (want != style) SetWindowLongPtr(w, GWL_STYLE, static_cast<LONG_PTR>(want));
  }
}

// The swatches are owner-drawn buttons that act as a grid: arrows move within it and
// choose the swatch reached, Space chooses, and Enter is left to the dialog (its default
// button), since a swatch is no push button.
LRESULT CALLBACK swatch_proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  auto old = reinterpret_cast<WNDPROC>(GetWindowLongPtr(w, GWLP_USERDATA));
  switch (msg) {
    case WM_GETDLGCODE:
      return DLGC_BUTTON | DLGC_WANTARROWS;
    case WM_SETFOCUS:
      make_tab_stop(GetParent(w), GetDlgCtrlID(w));
      break;
    case WM_KEYDOWN:
      if (wp == VK_LEFT || wp == VK_RIGHT || wp == VK_UP || wp == VK_DOWN) {
        HWND dlg = GetParent(w);
        HWND to = GetDlgItem(dlg, neighbour(GetDlgCtrlID(w), wp));
        if (to && to != w) {
          SendMessage(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(to), TRUE);
          SendMessage(to, BM_CLICK, 0, 0);
        }
        return 0;
      }
      break;
    default:
      break;
  }
  return old ? CallWindowProc(old, w, msg, wp, lp) : DefWindowProc(w, msg, wp, lp);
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
      for (int id = kBasic; id < kCustom + 16; ++id) {
        HWND w = GetDlgItem(dlg, id);
        if (!w) continue;
        SetWindowLongPtr(w, GWLP_USERDATA, GetWindowLongPtr(w, GWLP_WNDPROC));
        SetWindowLongPtr(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(swatch_proc));
      }
      make_tab_stop(dlg, d->chosen >= kBasic && d->chosen < kCustom ? d->chosen : kBasic);
      make_tab_stop(dlg, d->chosen >= kCustom ? d->chosen : kCustom);
      return TRUE;
    case WM_DRAWITEM: {
      if (!d) break;
      auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
      const int id = static_cast<int>(di->CtlID);
      const COLORREF c = id == kCurrent ? d->current : swatch(*d, id);
      RECT r = di->rcItem;
      if (id == kCurrent) {
        DrawEdge(di->hDC, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
      } else {
        // A swatch: the focus mark around it, then a black frame when it is the chosen
        // one, else a sunken edge, around its colour.
        FillRect(di->hDC, &r, GetSysColorBrush(COLOR_BTNFACE));
        if (di->itemState & ODS_FOCUS) DrawFocusRect(di->hDC, &r);
        InflateRect(&r, -2, -2);
        if (id == d->chosen) {
          HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
          FrameRect(di->hDC, &r, black);
          InflateRect(&r, -1, -1);
          FrameRect(di->hDC, &r, black);
          InflateRect(&r, -1, -1);
        } else {
          DrawEdge(di->hDC, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
        }
      }
      HBRUSH b = CreateSolidBrush(c);
      FillRect(di->hDC, &r, b);
      DeleteObject(b);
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
      if (in_grid(id) && HIWORD(wp) == BN_CLICKED) {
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
  // Each grid starts a group and is one tab stop (moved to the swatch in use).
  auto grid = [&](int i) { return BS_OWNERDRAW | (i == 0 ? WS_GROUP | tab : 0); };
  plat::res::DialogTemplate t{DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 160, 196, "Color",
                              {}, "MS Sans Serif", 8, "", {}};
  t.items.push_back({"STATIC", "&Basic colors:", -1, SS_LEFT, 0, 6, 4, 100, 8});
  for (int i = 0; i < 48; ++i)
    t.items.push_back({"BUTTON", "", kBasic + i, grid(i), 0, 6 + (i % 8) * 18,
                       14 + (i / 8) * 14, 16, 12});
  t.items.push_back({"STATIC", "&Custom colors:", -1, SS_LEFT, 0, 6, 100, 100, 8});
  for (int i = 0; i < 16; ++i)
    t.items.push_back({"BUTTON", "", kCustom + i, grid(i), 0, 6 + (i % 8) * 18,
                       110 + (i / 8) * 14, 16, 12});
  t.items.push_back({"BUTTON", "", kCurrent, BS_OWNERDRAW | WS_DISABLED | WS_GROUP, 0, 6, 142, 40, 26});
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
