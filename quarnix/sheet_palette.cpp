// The Palette and Sound pages.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "palette.h"
#include "schemes.h"
#include "sheet.h"
#include "sheet_rows.h"

namespace quarnix {

namespace {

const int kChannelButtons[3] = {1303, 1304, 1305};
struct EffectButton {
  int id, effect;
};
const EffectButton kEffectButtons[7] = {{1307, kEffectRamp},     {1309, kEffectFade},   {1311, kEffectSmooth},
                                        {1310, kEffectCoarse},   {1308, kEffectBlackout}, {1070, kEffectRandom},
                                        {1071, kEffectCustom}};
const COLORREF kChannelColours[3] = {RGB(128, 0, 0), RGB(0, 128, 0), RGB(0, 0, 128)};

// The channels an edit applies to: all three with CTRL held, else the shown one.
template <class F>
void ForChannels(bool all, F f) {
  if (all) {
    for (int c = 0; c < 3; ++c) f(c);
  } else {
    f(g_sheet.current_channel);
  }
}

void RefreshPalettePage(HWND page, int c) {
  PaletteAnimator* pal = g_sheet.palette;
  if (!pal) return;
  for (int i = 0; i < kParams; ++i) {
    int k = ParamIndex(i, c);
    ShowControlRow(page, i, pal->Source[k]);
    SetRowSlider(page, RowId(kLowSlider, i), RowId(kLowField, i), pal->min[i], pal->max[i], pal->RangeLo[k]);
    SetRowSlider(page, RowId(kHighSlider, i), RowId(kHighField, i), pal->min[i], pal->max[i], pal->RangeHi[k]);
    SetRowSlider(page, RowId(kValueSlider, i), RowId(kValueField, i), pal->min[i], pal->max[i], pal->Value[k]);
    SetFieldNumber(page, RowId(kSenseField, i), pal->Sense[k]);
    SendDlgItemMessage(page, RowId(kSourceBox, i), CB_SETCURSEL, static_cast<WPARAM>(pal->Source[k]), 0);
  }
  for (const EffectButton& b : kEffectButtons)
    CheckDlgButton(page, b.id, pal->Effect[c] == b.effect ? BST_CHECKED : BST_UNCHECKED);
}

void TakePaletteField(HWND page, int id) {
  PaletteAnimator* pal = g_sheet.palette;
  int role, i;
  if (!pal || !RowOfId(id, &role, &i) || i >= kParams) return;
  if (role != kValueField && role != kLowField && role != kHighField) return;
  int k = ParamIndex(i, g_sheet.current_channel);
  int v = std::clamp(FieldNumber(page, id), pal->min[i], pal->max[i]);
  int& stored = role == kValueField ? pal->Value[k] : role == kLowField ? pal->RangeLo[k] : pal->RangeHi[k];
  int slider = role == kValueField ? kValueSlider : role == kLowField ? kLowSlider : kHighSlider;
  if (v != stored) {
    SetRowSlider(page, RowId(slider, i), id, pal->min[i], pal->max[i], v);
    SetChanged();
  }
  SetFieldNumber(page, id, v);
  stored = v;
}

}  // namespace

INT_PTR CALLBACK PalettePageProc(HWND page, UINT msg, WPARAM wp, LPARAM lp) {
  PaletteAnimator* pal = g_sheet.palette;
  switch (msg) {
    case WM_INITDIALOG: {
      static HFONT small = CreateFont(-10, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                                      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "MS Sans Serif");
      for (int id : {kPaletteIntro, kPaletteCtrlNote})
        SendDlgItemMessage(page, id, WM_SETFONT, reinterpret_cast<WPARAM>(small), FALSE);
      for (int i = 0; i < kParams; ++i) CreateRow(page, kPaletteRowLayout, 111, 22 + 15 * i, i, 0, true);
      for (int i = 0; i < kParams; ++i)
        FillSourceList(GetDlgItem(page, RowId(kSourceBox, i)), pal && pal->animatable[i]);
      return TRUE;
    }
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(lp);
      if (hdr->code == PSN_SETACTIVE) {
        for (int c = 0; c < 3; ++c)
          CheckDlgButton(page, kChannelButtons[c], c == g_sheet.current_channel ? BST_CHECKED : BST_UNCHECKED);
        RefreshPalettePage(page, g_sheet.current_channel);
        SetWindowLongPtr(page, DWLP_MSGRESULT, 0);
        return TRUE;
      }
      if (hdr->code == PSN_KILLACTIVE) {
        for (int i = 0; i < kParams; ++i)
          for (int role : {kValueField, kLowField, kHighField}) TakePaletteField(page, RowId(role, i));
        SetWindowLongPtr(page, DWLP_MSGRESULT, FALSE);
        return TRUE;
      }
      if (hdr->code == UDN_DELTAPOS && pal) {
        auto* nm = reinterpret_cast<NMUPDOWN*>(lp);
        int role, i;
        if (RowOfId(static_cast<int>(hdr->idFrom), &role, &i) && role == kSenseSpin && i < kParams) {
          int k = ParamIndex(i, g_sheet.current_channel);
          pal->Sense[k] = StepSense(pal->Sense[k], nm->iDelta);
          SetFieldNumber(page, RowId(kSenseField, i), pal->Sense[k]);
          if (CtrlHeld())
            for (int c = 0; c < 3; ++c) pal->Sense[ParamIndex(i, c)] = pal->Sense[k];
          SetChanged();
          SetWindowLongPtr(page, DWLP_MSGRESULT, 0);
          return TRUE;
        }
      }
      return FALSE;
    }
    case WM_HSCROLL: {
      int id = GetDlgCtrlID(reinterpret_cast<HWND>(lp));
      int role, i;
      if (!pal || !RowOfId(id, &role, &i) || i >= kParams) return FALSE;
      if (role != kValueSlider && role != kLowSlider && role != kHighSlider) return FALSE;
      int field = role == kValueSlider ? kValueField : role == kLowSlider ? kLowField : kHighField;
      SetFieldNumber(page, RowId(field, i), SliderPos(page, id));
      int v = SliderPos(page, RowId(kValueSlider, i)), lo = SliderPos(page, RowId(kLowSlider, i)),
          hi = SliderPos(page, RowId(kHighSlider, i));
      ForChannels(CtrlHeld(), [&](int c) {
        int k = ParamIndex(i, c);
        pal->Value[k] = v;
        pal->RangeLo[k] = lo;
        pal->RangeHi[k] = hi;
      });
      SetChanged();
      return TRUE;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX: {
      HDC dc = reinterpret_cast<HDC>(wp);
      SetTextColor(dc, kChannelColours[g_sheet.current_channel]);
      SetBkColor(dc, RGB(255, 255, 255));
      return reinterpret_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
    }
    case WM_COMMAND: {
      int id = LOWORD(wp), code = HIWORD(wp);
      for (int c = 0; c < 3; ++c)
        if (id == kChannelButtons[c]) {
          g_sheet.current_channel = c;
          RefreshPalettePage(page, c);
          return TRUE;
        }
      for (const EffectButton& b : kEffectButtons)
        if (id == b.id) {
          if (pal && IsDlgButtonChecked(page, id) == BST_CHECKED) {
            ForChannels(CtrlHeld(), [&](int c) { pal->Effect[c] = b.effect; });
            SetChanged();
          }
          return TRUE;
        }
      int role, i;
      if (RowOfId(id, &role, &i) && i < kParams && pal) {
        if (role == kSourceBox && code == CBN_SELCHANGE) {
          LRESULT sel = SendDlgItemMessage(page, id, CB_GETCURSEL, 0, 0);
          if (sel != CB_ERR) {
            ForChannels(CtrlHeld(), [&](int c) { pal->Source[ParamIndex(i, c)] = static_cast<int>(sel & 0xFF); });
            ShowControlRow(page, i, pal->Source[ParamIndex(i, g_sheet.current_channel)]);
            SetChanged();
          }
        } else if (code == EN_KILLFOCUS) {
          TakePaletteField(page, id);
        }
        return TRUE;
      }
      if (id == kIdTestAll) {
        StartTestRun();
        return TRUE;
      }
      if (id == kIdHelp) {
        ShowHelp(page, "The Vellisar Screen Saver - Palette Settings");
        return TRUE;
      }
      return FALSE;
    }
    default:
      if (msg == kMsgSheetActive) {
        CleanUpAfterTest();
        return TRUE;
      }
      return FALSE;
  }
}

// ---- Sound page ---------------------------------------------------------------------

std::string SoundStatusText(std::uint32_t version, bool running) {
  unsigned major = version >> 16, minor = version & 0xFFFF;
  if (version == 0) return "Tormeline has not been installed -- sound synchronization is unavaliable!";
  if (major != 3 || minor != 1) {
    char buf[300];
    std::snprintf(buf, sizeof buf,
                  "You are running version %d.%d of Tormeline.  This version is not fully compatible withversion "
                  "%d.%d of The Vellisar Screen Saver.  Please download the latest versions of both packages.",
                  static_cast<int>(major), static_cast<int>(minor), 3, 6);
    return buf;
  }
  if (running)
    return "The present versions of The Vellisar Screen Saver and Tormeline will function together to provide sound "
           "synchronization.";
  return "Tormeline must be running in order for sound synchronization to function.";
}

namespace {

void ShowSoundSettings(HWND page) {
  CheckDlgButton(page, 1042, g_scheme.SlowCPU ? BST_CHECKED : 0);
  CheckDlgButton(page, 1043, g_scheme.AutoRun ? BST_CHECKED : 0);
  CheckDlgButton(page, 1044, g_scheme.AutoGain ? BST_CHECKED : 0);
  CheckDlgButton(page, 1039, g_scheme.ShowInfo ? BST_CHECKED : 0);
}

void StoreSoundSettings(HWND page) {
  g_scheme.SlowCPU = IsDlgButtonChecked(page, 1042) == BST_CHECKED;
  g_scheme.AutoRun = IsDlgButtonChecked(page, 1043) == BST_CHECKED;
  g_scheme.AutoGain = IsDlgButtonChecked(page, 1044) == BST_CHECKED;
  g_scheme.ShowInfo = IsDlgButtonChecked(page, 1039) == BST_CHECKED;
  if (g_sheet.view) {
    g_sheet.view->set_u32(kSlowCPU, g_scheme.SlowCPU);
    g_sheet.view->set_u32(kAutoGain, g_scheme.AutoGain);
  }
}

void ShowStatus(HWND page) {
  bool running = g_sheet.view && g_sheet.view->analyser_running();
  SetDlgItemText(page, 1110, SoundStatusText(ReadAnalyserVersion(), running).c_str());
}

void LaunchAnalyser() {
  HKEY k;
  if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Tormeline", 0, KEY_READ, &k) != ERROR_SUCCESS) return;
  char path[261] = {};
  DWORD size = 260, type = 0;
  LONG r = RegQueryValueEx(k, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(path), &size);
  RegCloseKey(k);
  if (r != ERROR_SUCCESS || type != REG_SZ || !path[0]) return;
  // The value is a program's path: started as that one program, quoted.
  std::string cmd = path[0] == '"' ? std::string(path) : "\"" + std::string(path) + "\"";
  WinExec(cmd.c_str(), SW_SHOWNORMAL);
}

}  // namespace

INT_PTR CALLBACK SoundPageProc(HWND page, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      ShowSoundSettings(page);
      return TRUE;
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(lp);
      if (hdr->code == PSN_SETACTIVE) {
        ShowStatus(page);
        ShowSoundSettings(page);
      } else if (hdr->code == PSN_KILLACTIVE || hdr->code == PSN_APPLY) {
        StoreSoundSettings(page);
      } else {
        return FALSE;
      }
      SetWindowLongPtr(page, DWLP_MSGRESULT, 0);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case 1042:
        case 1043:
        case 1044:
        case 1039:
          if (HIWORD(wp) == BN_CLICKED) SetChanged();
          return TRUE;
        case kIdTestAll:
          StoreSoundSettings(page);
          StartTestRun();
          return TRUE;
        case 1109: LaunchAnalyser(); return TRUE;
        case kIdHelp: ShowHelp(page, "The Vellisar Screen Saver - Sound Settings"); return TRUE;
        default: return FALSE;
      }
    default:
      if (msg == kMsgSheetActive) {
        CleanUpAfterTest();
        ShowStatus(page);
        return TRUE;
      }
      return FALSE;
  }
}

}  // namespace quarnix
