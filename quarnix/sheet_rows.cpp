// Control rows and the module pages.
#include "sheet_rows.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "controls.h"
#include "scrnsave.h"
#include "module_table.h"
#include "picture_files.h"
#include "sheet.h"
#include "win_commdlg.h"

namespace quarnix {

// Builds and runs the rows of controls through which a module's numbers, ranges and sources are
// edited. Each row control's identifier encodes a role and a slot, so RowOfId leads from a message
// to the ModuleControl it concerns. ModulePageProc creates the rows at WM_INITDIALOG and keeps the
// module index in DWLP_USER. From then on RefreshModulePage copies g_modules into the controls,
// while TakeSliders and TakeField copy edits back. The rows must exist before a refresh, and
// hidden rows are kept filled as well, because TakeSliders reads them too.
const RowLayout kModuleRowLayout = {0, 174, 0, 62, 84, 62, 174, 62, 146, 169, 198, true};
// The low, high and sense controls lie over the strip of the value slider and field, since
// ShowControlRow shows one set or the other. Here the low slider runs from 0 to 42 with its field
// up to 64, the high slider from 64 to 106 with its field up to 128, and the sense pair from 130
// to 157, just before the source box at 158.
const RowLayout kPaletteRowLayout = {0, 134, 0, 42, 64, 42, 135, 42, 106, 130, 158, false};

// Inverse of RowId for identifiers 100 to 299, ten roles of twenty slots. Identifier 187 gives 87
// / 20 = role 4, the source box, and 87 % 20 = slot 7. Outside the range the outputs stay unset,
// so callers test the result first.
bool RowOfId(int id, int* role, int* slot) {
  if (id < 100 || id >= 300) return false;
  *role = (id - 100) / 20;
  *slot = (id - 100) % 20;
  return true;
}

namespace {

// Dialog units depend on the page's font, so the page itself does the mapping. The corners are
// converted rather than the size, which is why Make subtracts to get width and height.
RECT Units(HWND page, int x, int y, int w, int h) {
  RECT r{x, y, x + w, y + h};
  MapDialogRect(page, &r);
  return r;
}

HWND Make(HWND page, const char* cls, const char* text, DWORD style, DWORD ex, int id, RECT r, bool visible) {
  HWND h = CreateWindowEx(ex, cls, text, WS_CHILD | style | (visible ? WS_VISIBLE : 0), r.left, r.top,
                          r.right - r.left, r.bottom - r.top, page,
                          reinterpret_cast<HMENU>(static_cast<LONG_PTR>(id)), hMainInstance, nullptr);
  // A window made with CreateWindowEx does not take over the dialog's font; without this the
  // control would draw in the system font.
  if (h) SendMessage(h, WM_SETFONT, SendMessage(page, WM_GETFONT, 0, 0), FALSE);
  return h;
}

}  // namespace

// The spin lacks UDS_SETBUDDYINT, so it does not write the field itself: the page answers
// UDN_DELTAPOS and sets the text.
void CreateSenseSpin(HWND page, int x, int y, int w, int h, bool visible, int spin_id, int field_id) {
  HWND field = Make(page, "EDIT", "", ES_READONLY | WS_TABSTOP, WS_EX_CLIENTEDGE, field_id, Units(page, x, y, w, h),
                    visible);
  HWND spin = Make(page, UPDOWN_CLASS, "", UDS_ALIGNLEFT | UDS_ARROWKEYS, 0, spin_id, Units(page, x, y, 8, h), visible);
  if (spin) {
    // MAKELONG takes the upper limit in the low word and the lower limit in the high word, so this
    // is 1 to 10, the bounds StepSense holds.
    SendMessage(spin, UDM_SETRANGE, 0, MAKELONG(10, 1));
    SendMessage(spin, UDM_SETPOS, 0, MAKELONG(7, 0));
    // With UDS_ALIGNLEFT, setting the buddy moves the spin to the field's left edge and narrows
    // the field to make room, so the field has to exist first.
    SendMessage(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(field), 0);
  }
}

// Low, high and sense controls start hidden whatever visible says; a later ShowControlRow picks
// the set that fits the source. The slot must stay within 0 to 19, or its identifiers run into
// those of the next role.
void CreateRow(HWND page, const RowLayout& l, int x0, int y, int slot, std::uint32_t caption, bool visible) {
  const DWORD track = TBS_AUTOTICKS | WS_TABSTOP;
  const DWORD edit = ES_NUMBER | ES_AUTOHSCROLL | WS_TABSTOP;
  if (l.caption) {
    char text[64] = {};
    LoadString(hMainInstance, caption, text, sizeof text);
    // The caption spans x0 - 60 to x0 - 4, so a layout with captions needs 60 units of room left
    // of x0; the module pages pass 70.
    Make(page, "STATIC", text, SS_RIGHT, 0, RowId(kCaption, slot), Units(page, x0 - 60, y + 2, 56, 12), visible);
  }
  Make(page, TRACKBAR_CLASS, "", track, WS_EX_CLIENTEDGE, RowId(kValueSlider, slot),
       Units(page, x0 + l.value_x, y, l.value_w, 12), visible);
  Make(page, TRACKBAR_CLASS, "", track, WS_EX_CLIENTEDGE, RowId(kLowSlider, slot),
       Units(page, x0 + l.low_x, y, l.low_w, 12), false);
  Make(page, TRACKBAR_CLASS, "", track, WS_EX_CLIENTEDGE, RowId(kHighSlider, slot),
       Units(page, x0 + l.high_x, y, l.high_w, 12), false);
  Make(page, "EDIT", "", edit, WS_EX_CLIENTEDGE, RowId(kValueField, slot), Units(page, x0 + l.vfield_x, y, 22, 12),
       visible);
  Make(page, "EDIT", "", edit, WS_EX_CLIENTEDGE, RowId(kLowField, slot), Units(page, x0 + l.lfield_x, y, 22, 12),
       false);
  Make(page, "EDIT", "", edit, WS_EX_CLIENTEDGE, RowId(kHighField, slot), Units(page, x0 + l.hfield_x, y, 22, 12),
       false);
  CreateSenseSpin(page, x0 + l.sense_x, y, 27, 12, false, RowId(kSenseSpin, slot), RowId(kSenseField, slot));
  // For a combo box the height of 96 includes the dropped list, not just the closed box.
  Make(page, "COMBOBOX", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE, RowId(kSourceBox, slot),
       Units(page, x0 + l.source_x, y, 46, 96), visible);
}

// The box has no CBS_SORT, so an entry's position is the source number that RefreshModulePage
// selects and WM_COMMAND stores. A control that is not animatable gets just the first 2 labels.
// The reset keeps a second call from doubling the list.
void FillSourceList(HWND box, bool animatable) {
  if (!box) return;
  SendMessage(box, CB_RESETCONTENT, 0, 0);
  int n = animatable ? 22 : 2;
  for (int i = 0; i < n; ++i) SendMessage(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kSourceLabels[i]));
}

// Switches a row between its two forms: kSet shows the value slider and field, any other source
// shows low, high and sense. A control that does not exist is skipped, as with rows made without a
// caption.
void ShowControlRow(HWND page, int slot, int source) {
  auto show = [&](int role, bool on) {
    if (HWND h = GetDlgItem(page, RowId(role, slot))) ShowWindow(h, on ? SW_SHOW : SW_HIDE);
  };
  bool set = source == kSet;
  show(kCaption, true);
  show(kSourceBox, true);
  show(kValueSlider, set);
  show(kValueField, set);
  for (int role : {kLowSlider, kHighSlider, kLowField, kHighField, kSenseField, kSenseSpin}) show(role, !set);
}

void HideControlRow(HWND page, int slot) {
  for (int role = 0; role < 10; ++role)
    if (HWND h = GetDlgItem(page, RowId(role, slot))) ShowWindow(h, SW_HIDE);
}

void SetFieldNumber(HWND page, int id, int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d", v);
  SetDlgItemText(page, id, buf);
}

// The field gets pos as given, while a trackbar holds its thumb inside the range, so the two agree
// only for a pos within min..max. Over 0 to 100 the tick frequency is 100 / 24 + 1 = 5.
void SetRowSlider(HWND page, int slider_id, int field_id, int min, int max, int pos) {
  HWND s = GetDlgItem(page, slider_id);
  if (s) {
    SendMessage(s, TBM_SETRANGEMIN, FALSE, min);
    SendMessage(s, TBM_SETRANGEMAX, TRUE, max);
    SendMessage(s, TBM_SETTICFREQ, static_cast<WPARAM>(TickFrequency(min, max)), 0);
    SendMessage(s, TBM_SETPOS, TRUE, pos);
  }
  SetFieldNumber(page, field_id, pos);
}

int SliderPos(HWND page, int id) { return static_cast<int>(SendDlgItemMessage(page, id, TBM_GETPOS, 0, 0)); }

int FieldNumber(HWND page, int id) {
  char buf[32] = {};
  GetDlgItemText(page, id, buf, sizeof buf);
  return static_cast<int>(std::strtol(buf, nullptr, 10));
}

// The step is subtracted, so a positive step leads back: 1 - 1 = 0, while a step of -1 from page 0
// gives 1. Any result other than 0 or 1 leaves the page as it was.
int NextRowPage(int shown, int step) {
  int next = shown - step;
  return next == 0 || next == 1 ? next : shown;
}

// The format must hold exactly one %s and no other conversion. The result is cut at 127
// characters.
std::string FormatModuleTitle(const char* format, const char* name) {
  char buf[128];
  std::snprintf(buf, sizeof buf, format, name);
  return buf;
}

namespace {

int PageModule(HWND page) { return static_cast<int>(GetWindowLongPtr(page, DWLP_USER)); }

void RefreshModulePage(HWND page, EffectModule* m) {
  bool two_pages = false;
  for (int i = 0; i < kSlots; ++i) {
    const ModuleControl& c = m->controls[i];
    if (!c.used) continue;
    if (i >= 10) two_pages = true;
    // Ten slots make a row page, so slot 12 belongs to page 1 and takes the place of row 2 there.
    if (i / 10 != m->page_scroll) HideControlRow(page, i);
    else ShowControlRow(page, i, c.source);
    // Rows of the other page and the hidden form of a row are filled too, since TakeSliders later
    // reads all three sliders of every used slot.
    SetRowSlider(page, RowId(kLowSlider, i), RowId(kLowField, i), c.min, c.max, c.RangeLo);
    SetRowSlider(page, RowId(kHighSlider, i), RowId(kHighField, i), c.min, c.max, c.RangeHi);
    SetRowSlider(page, RowId(kValueSlider, i), RowId(kValueField, i), c.min, c.max, c.value);
    char sense[16];
    std::snprintf(sense, sizeof sense, "%u", static_cast<unsigned>(c.Sense));
    SetDlgItemText(page, RowId(kSenseField, i), sense);
    SendDlgItemMessage(page, RowId(kSourceBox, i), CB_SETCURSEL, static_cast<WPARAM>(c.source), 0);
  }
  HWND line = GetDlgItem(page, 1320), spin = GetDlgItem(page, 1319);
  if (two_pages) {
    char text[64];
    std::snprintf(text, sizeof text, "Page %lu of %lu", static_cast<unsigned long>(m->page_scroll + 1), 2ul);
    SetWindowText(line, text);
  }
  if (line) ShowWindow(line, two_pages ? SW_SHOW : SW_HIDE);
  if (spin) ShowWindow(spin, two_pages ? SW_SHOW : SW_HIDE);
  if (m == &g_modules[kBitmap] && m->page_scroll == 0) SetDlgItemText(page, 1292, m->Path);
}

// Reads every used slot, not just the slider that moved. This keeps the stored numbers intact only
// while the unmoved sliders stand at them, so code that changes a control must also set its
// slider.
void TakeSliders(HWND page, EffectModule* m) {
  for (int i = 0; i < kSlots; ++i) {
    ModuleControl& c = m->controls[i];
    if (!c.used) continue;
    c.value = SliderPos(page, RowId(kValueSlider, i));
    c.RangeLo = SliderPos(page, RowId(kLowSlider, i));
    c.RangeHi = SliderPos(page, RowId(kHighSlider, i));
  }
}

// A field left: its number, held to the control's range, becomes the stored number.
void TakeField(HWND page, EffectModule* m, int id) {
  int role, slot;
  if (RowOfId(id, &role, &slot) && (role == kValueField || role == kLowField || role == kHighField)) {
    ModuleControl& c = m->controls[slot];
    if (!c.used) return;
    // Typing 250 into a field with the range 0 to 100 stores 100, and unreadable text counts as 0
    // before the clamp.
    int v = std::clamp(FieldNumber(page, id), c.min, c.max);
    std::int32_t& stored = role == kValueField ? c.value : role == kLowField ? c.RangeLo : c.RangeHi;
    int slider = role == kValueField ? kValueSlider : role == kLowField ? kLowSlider : kHighSlider;
    if (v != stored) {
      // The slider has to follow the typed number; otherwise the next TakeSliders would put the
      // old position back into the control.
      SetRowSlider(page, RowId(slider, slot), id, c.min, c.max, v);
      SetChanged();
    }
    SetFieldNumber(page, id, v);
    stored = v;
  }
  // This part does not look at id, so a call with an identifier outside the rows, such as 0 or
  // 1292, takes the path alone.
  if (m == &g_modules[kBitmap] && GetDlgItem(page, 1292)) {
    char path[kPathSize] = {};
    GetDlgItemText(page, 1292, path, sizeof path);
    if (std::strcmp(path, m->Path) != 0) SetChanged();
    std::snprintf(m->Path, sizeof m->Path, "%s", path);
    SetDlgItemText(page, 1292, m->Path);
  }
}

// Starts from *.bmp and adds the extension of each import filter found in the registry, giving
// text such as "*.bmp, *.gif". Without the key the bitmap entry stands alone.
std::string FilterExtensions() {
  std::string text = "*.bmp";
  HKEY list;
  const char* key = "SOFTWARE\\Microsoft\\Shared Tools\\Graphics Filters\\Import";
  if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &list) != ERROR_SUCCESS) return text;
  char name[256];
  for (DWORD i = 0;; ++i) {
    // RegEnumKeyEx overwrites n with the length of the name, so the full size is set again for
    // each key.
    DWORD n = sizeof name;
    if (RegEnumKeyEx(list, i, name, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    HKEY f;
    if (RegOpenKeyEx(list, name, 0, KEY_READ, &f) != ERROR_SUCCESS) continue;
    char ext[17] = {};
    DWORD size = 16, type = 0;
    if (RegQueryValueEx(f, "Extensions", nullptr, &type, reinterpret_cast<BYTE*>(ext), &size) == ERROR_SUCCESS &&
        ext[0]) {
      // Registry strings may come without a terminator; at most 16 bytes are read into 17, so the
      // last one is free for it.
      ext[16] = 0;
      char buf[512];
      std::snprintf(buf, sizeof buf, "%s, *.%s", text.c_str(), ext);
      text = buf;
    }
    RegCloseKey(f);
  }
  RegCloseKey(list);
  return text;
}

// Runs a test with one module enabled by switching the shared g_enabled flags just for the
// duration of StartTestRun. For kRandomModule the flags stay as the user set them.
void TestModule(int index) {
  if (index == kRandomModule) {
    StartTestRun();
    return;
  }
  bool saved[kModuleCount];
  std::copy(std::begin(g_enabled), std::end(g_enabled), saved);
  std::fill(std::begin(g_enabled), std::end(g_enabled), false);
  g_enabled[index] = true;
  StartTestRun();
  std::copy(std::begin(saved), std::end(saved), g_enabled);
}

// The dialog writes straight into m->Path, so the earlier path is kept aside, both as an argument
// and to tell whether anything changed.
void BrowsePicture(HWND page, EffectModule* m) {
  char before[kPathSize];
  std::snprintf(before, sizeof before, "%s", m->Path);
  if (!AskPictureFileName(m->Path, static_cast<int>(sizeof m->Path), before, false)) return;
  if (std::strcmp(before, m->Path) != 0) SetChanged();
  SetDlgItemText(page, 1292, m->Path);
}

}  // namespace

// Each module page runs through this one procedure; the index in DWLP_USER tells them apart.
// Results of notifications go through DWLP_MSGRESULT, because the return value only says whether
// the message was handled.
INT_PTR CALLBACK ModulePageProc(HWND page, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG: {
      int index = static_cast<int>(reinterpret_cast<PROPSHEETPAGE*>(lp)->lParam);
      SetWindowLongPtr(page, DWLP_USER, index);
      g_sheet.current_module = index;
      EffectModule* m = &g_modules[index];
      bool slide = index == kBitmap;
      if (slide) SetDlgItemText(page, 1300, FilterExtensions().c_str());
      for (int i = 0; i < kSlots; ++i) {
        const ModuleControl& c = m->controls[i];
        if (!c.used) continue;
        // Rows are 15 units apart and start lower on the kBitmap page. Slot 3 lies at 47 + 45 = 92
        // there and at 20 + 45 = 65 on other pages; slot 12 lies at 20 + 30 = 50.
        int y0 = slide && i < 9 ? 47 : 20;
        CreateRow(page, kModuleRowLayout, 70, y0 + (i % 10) * 15, i, c.caption, i < 10);
      }
      for (int i = 0; i < kSlots; ++i)
        if (m->controls[i].used) FillSourceList(GetDlgItem(page, RowId(kSourceBox, i)), m->controls[i].animatable);
      return TRUE;
    }
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(lp);
      int index = PageModule(page);
      EffectModule* m = &g_modules[index];
      if (hdr->code == PSN_SETACTIVE) {
        g_sheet.current_module = index;
        SetDlgItemText(page, 1086, FormatModuleTitle("Test %s Settings", m->name).c_str());
        SetDlgItemText(page, 1087, FormatModuleTitle("Reset %s Controls", m->name).c_str());
        SetDlgItemText(page, 1038, FormatModuleTitle(" Current settings for the %s module: ", m->name).c_str());
        RefreshModulePage(page, m);
        SetWindowLongPtr(page, DWLP_MSGRESULT, 0);
        return TRUE;
      }
      if (hdr->code == PSN_KILLACTIVE) {
        // Leaving the page takes what was typed into a field, as leaving the field does.
        for (int i = 0; i < kSlots; ++i)
          if (m->controls[i].used)
            for (int role : {kValueField, kLowField, kHighField}) TakeField(page, m, RowId(role, i));
        // Identifier 0 is no row control, so this call takes just the picture path.
        if (index == kBitmap) TakeField(page, m, 0);
        SetWindowLongPtr(page, DWLP_MSGRESULT, FALSE);
        return TRUE;
      }
      if (hdr->code == UDN_DELTAPOS) {
        auto* nm = reinterpret_cast<NMUPDOWN*>(lp);
        int id = static_cast<int>(hdr->idFrom);
        if (id == 1319) {
          m->page_scroll = NextRowPage(m->page_scroll, nm->iDelta);
          RefreshModulePage(page, m);
          return TRUE;
        }
        int role, slot;
        if (RowOfId(id, &role, &slot) && role == kSenseSpin && m->controls[slot].used) {
          ModuleControl& c = m->controls[slot];
          c.Sense = StepSense(c.Sense, nm->iDelta);
          SetFieldNumber(page, RowId(kSenseField, slot), c.Sense);
          SetChanged();
          SetWindowLongPtr(page, DWLP_MSGRESULT, 0);
          return TRUE;
        }
      }
      return FALSE;
    }
    case WM_HSCROLL: {
      HWND from = reinterpret_cast<HWND>(lp);
      int id = static_cast<int>(GetDlgCtrlID(from));
      int role, slot;
      if (!RowOfId(id, &role, &slot)) return FALSE;
      // Only the three slider roles have a matching number field to update.
      if (role != kValueSlider && role != kLowSlider && role != kHighSlider) return FALSE;
      EffectModule* m = &g_modules[PageModule(page)];
      int field = role == kValueSlider ? kValueField : role == kLowSlider ? kLowField : kHighField;
      SetFieldNumber(page, RowId(field, slot), SliderPos(page, id));
      TakeSliders(page, m);
      SetChanged();
      return TRUE;
    }
    case WM_COMMAND: {
      int id = LOWORD(wp), code = HIWORD(wp);
      int index = PageModule(page);
      EffectModule* m = &g_modules[index];
      int role, slot;
      if (RowOfId(id, &role, &slot)) {
        if (role == kSourceBox && code == CBN_SELCHANGE) {
          for (int i = 0; i < kSlots; ++i) {
            if (!m->controls[i].used) continue;
            // All source boxes are read, not just the changed one. A box without a selection
            // returns CB_ERR and its control keeps its source.
            LRESULT sel = SendDlgItemMessage(page, RowId(kSourceBox, i), CB_GETCURSEL, 0, 0);
            if (sel != CB_ERR) m->controls[i].source = static_cast<std::int32_t>(sel);
          }
          RefreshModulePage(page, m);
          SetChanged();
        } else if (code == EN_KILLFOCUS) {
          // Other row controls may send this code too; TakeField ignores roles that are not number
          // fields.
          TakeField(page, m, id);
        }
        return TRUE;
      }
      if (id == 1292 && code == EN_KILLFOCUS) {
        TakeField(page, m, id);
        return TRUE;
      }
      switch (id) {
        case 1087:
          ResetModuleControls(m);
          RefreshModulePage(page, m);
          SetChanged();
          return TRUE;
        case kIdTestAll: StartTestRun(); return TRUE;
        case 1086: TestModule(index); return TRUE;
        case 1299: BrowsePicture(page, m); return TRUE;
        case kIdHelp: ShowHelp(page, nullptr); return TRUE;
        default: return FALSE;
      }
    }
    default:
      if (msg == kMsgSheetActive) {
        CleanUpAfterTest();
        return TRUE;
      }
      return FALSE;
  }
}

}  // namespace quarnix
