/*
 * Shows quotations full screen or in a small preview window, and runs the dialog that sets them
 * up. On WM_CREATE the window procedure loads the settings, checks the quotes file and collects
 * usable fonts into one shared state. A one-second timer then counts down and invalidates the
 * window; the erase and paint that follow fetch the next quotation into the global text buffers
 * and draw it. In-order reading stores its place in the profile file, so a later run goes on from
 * there. The dialog writes to the same profile section that the window reads at creation.
 */
#include "saver.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "quotes.h"

namespace {

// paint() indexes this with a modulus of 7, so the number of entries and that modulus must change
// together.
const COLORREF kColours[7] = {RGB(255, 0, 0),   RGB(0, 0, 255),   RGB(0, 255, 0), RGB(0, 255, 255),
                              RGB(255, 0, 255), RGB(255, 255, 0), RGB(255, 255, 255)};
// Compared by exact, case-sensitive name in FontEnumProc.
const char* const kSkippedFaces[] = {"Fences", "MT Extra", "Dixieland", "Windings",
                                     "CommonBullets", "WPSet", "Posse", "Ireland"};

// WM_CREATE replaces the whole state, so a second run in the same process does not inherit fonts
// or counters from the first.
struct SaverState {
  std::vector<std::string> faces;
  int colour_index = 0;
  int countdown = 0;
  bool first_paint_done = false;
  bool beep_pending = false;  // no face at all: beep once at the next tick
  QuoteSettings settings;
};
SaverState state;

int clamp_int(int v, int lo, int hi) { return std::min(std::max(v, lo), hi); }

// The value is handed on as an unsigned long, so the format must hold one conversion of that type,
// such as "%lu".
void write_number(const char* key, unsigned long value, const char* format) {
  char buf[32];
  std::snprintf(buf, sizeof buf, format, value);
  WritePrivateProfileString(kSection, key, buf, kIniFile);
}

// Returning 1 continues the enumeration and 0 stops it, which ends the list at kMaxFaces names.
// Faces that are not TrueType, are on the skip list or use the symbol character set are passed
// over.
int CALLBACK FontEnumProc(const LOGFONT* lf, const TEXTMETRIC*, DWORD font_type, LPARAM data) {
  auto* faces = reinterpret_cast<std::vector<std::string>*>(data);
  if (!(font_type & TRUETYPE_FONTTYPE)) return 1;
  for (const char* skip : kSkippedFaces)
    if (std::strcmp(lf->lfFaceName, skip) == 0) return 1;
  if (lf->lfCharSet == SYMBOL_CHARSET) return 1;
  // A LOGFONT face name has room for 31 characters and a terminating zero.
  faces->emplace_back(lf->lfFaceName, strnlen(lf->lfFaceName, 31));
  return static_cast<int>(faces->size()) < kMaxFaces ? 1 : 0;
}

bool is_preview(HWND hwnd) {
  RECT rc{};
  GetClientRect(hwnd, &rc);
  return rc.right < kPreviewWidth;
}

// Leaves its result in quoteText and authorText. A random read can miss a whole record, so it is
// tried up to five times; if all five fail the text stays short or empty, and paint() draws what
// there is.
void next_quote(const QuoteSettings& s) {
  if (s.random) {
    for (int reads = 0; reads < 5; ++reads) {
      ReadRandomQuote();
      if (std::strlen(quoteText) >= 2) break;
    }
    return;
  }
  auto read_in_order = [] {
    // -2 means the stored offset has no record after it, for example after the file was shortened;
    // reading then restarts at 0.
    if (ReadSequentialQuote(readOffset) == -2) {
      readOffset = 0;
      ReadSequentialQuote(readOffset);
    }
  };
  read_in_order();
  // A record of fewer than two characters is passed over once; a second short one in a row is
  // shown.
  if (std::strlen(quoteText) < 2) read_in_order();
  write_number("UPTO", readOffset, "%lu");
}

// BreakQuote takes a plain function pointer, so the device context travels through its void
// pointer.
struct MeasureCtx {
  HDC dc;
};

// The width depends on the font selected in the device context, so the quotation font must still
// be selected when BreakQuote runs.
int measure_text(void* ctx, const std::string& s) {
  SIZE sz{0, 0};
  GetTextExtentPoint32(static_cast<MeasureCtx*>(ctx)->dc, s.c_str(), static_cast<int>(s.size()), &sz);
  return sz.cx;
}

void draw_text_line(HDC dc, int x, int y, const std::string& s) {
  TextOut(dc, x, y, s.c_str(), static_cast<int>(s.size()));
}

// The quotation is read before BeginPaint, so any repaint, not just one caused by the timer, moves
// on to the next record.
void paint(HWND hwnd) {
  next_quote(state.settings);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  SetBkMode(dc, TRANSPARENT);
  SetROP2(dc, R2_COPYPEN);
  SetStretchBltMode(dc, COLORONCOLOR);
  SetTextColor(dc, kColours[state.colour_index % 7]);
  ++state.colour_index;

  RECT rc{};
  GetClientRect(hwnd, &rc);
  const int w = rc.right, h = rc.bottom;
  const bool preview = w < kPreviewWidth;
  // A preview gets 7 to 12. Full screen with fmax 70 gives 45 to 69; with fmax 45 the max() keeps
  // the modulus at 1 instead of 0, and the height is 45.
  int height = preview ? 7 + crt_rand() % 6 : 45 + crt_rand() % std::max(state.settings.fmax - 45, 1);
  // The weight and slant come from one more draw of the generator.
  int k = crt_rand() % 10;
  // Weights run from 100 to 1000, and k of 7, 8 or 9 also slants the text, so slanted text has a
  // weight of at least 800.
  int weight = k * 100 + 100;
  BOOL italic = k > 6;
  std::string face;
  if (!state.faces.empty()) {
    // "Symbol" is drawn again, but the limit of 11 ends the loop even if the list holds no other
    // name; the last draw then stands.
    for (int draws = 0; draws < 11; ++draws) {
      face = state.faces[crt_rand() % state.faces.size()];
      if (face != "Symbol") break;
    }
  }
  auto make_font = [&](int font_height) {
    return CreateFont(font_height, 0, 0, 0, weight, italic, FALSE, FALSE, ANSI_CHARSET, OUT_STROKE_PRECIS,
                      CLIP_STROKE_PRECIS, DRAFT_QUALITY, VARIABLE_PITCH | FF_ROMAN, face.c_str());
  };
  HFONT font = make_font(height);
  HGDIOBJ old_font = SelectObject(dc, font);

  std::string quote = quoteText;
  SIZE full{0, 0};
  GetTextExtentPoint32(dc, quote.c_str(), static_cast<int>(quote.size()), &full);
  int top = 0;
  // Estimates the line count from the unbroken width. With w 640, h 480 and a text 1500 wide and
  // 45 high: 1500 / 640 = 2, (480 - 90) / 2 - 22 = 173. Text too tall for the window starts at 0.
  if (w > 0 && full.cy > 0) top = std::max(0, (h - (full.cx / w) * full.cy) / 2 - full.cy / 2);
  MeasureCtx ctx{dc};
  std::vector<std::string> lines = BreakQuote(quote, w, measure_text, &ctx);
  for (size_t i = 0; i < lines.size(); ++i) {
    int lw = measure_text(&ctx, lines[i]);
    int x = (w - lw) / 2;
    // A line wider than the window would start left of it; it is aligned to the left edge instead,
    // so its beginning stays visible.
    if (x < 0 || x > w) x = 0;
    draw_text_line(dc, x, top + static_cast<int>(i) * full.cy, lines[i]);
  }

  // The quotation font must leave the device context before it is deleted. Full screen, the author
  // line is then drawn in the font the context had at first.
  SelectObject(dc, old_font);
  DeleteObject(font);
  HFONT author_font = preview ? make_font(4) : nullptr;
  if (author_font) SelectObject(dc, author_font);
  std::string author = authorText;
  SIZE asz{0, 0};
  GetTextExtentPoint32(dc, author.c_str(), static_cast<int>(author.size()), &asz);
  // An extent without height, as empty text may give, would put the line on the bottom edge; the
  // font's own height replaces it.
  if (asz.cy == 0) {
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    asz.cy = tm.tmHeight;
  }
  int ay = h - 2 * asz.cy;
  draw_text_line(dc, std::max(0, (w - asz.cx) / 2), ay, author);
  if (state.settings.font_names && !face.empty()) draw_text_line(dc, 0, ay, "Font - " + face);
  if (author_font) {
    SelectObject(dc, old_font);
    DeleteObject(author_font);
  }
  EndPaint(hwnd, &ps);
  state.first_paint_done = true;
}

void erase(HWND hwnd, HDC dc) {
  RECT rc{};
  GetClientRect(hwnd, &rc);
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  if (!state.first_paint_done) {
    // The blackout: 720 random cells of a 30 x 30 grid, one after another.
    int cw = rc.right / 30, ch = rc.bottom / 30;
    // Cell 37, for example, is column 7 of row 1. Cells can repeat, and whole-number division
    // leaves a rest (640 / 30 = 21 covers 630 pixels), so the full fill afterwards is still
    // needed.
    for (int i = 0; i < 720; ++i) {
      int cell = crt_rand() % 900;
      RECT r{(cell % 30) * cw, (cell / 30) * ch, (cell % 30 + 1) * cw, (cell / 30 + 1) * ch};
      FillRect(dc, &r, black);
    }
  }
  FillRect(dc, &rc, black);
}

}  // namespace

QuoteSettings ReadQuoteSettings() {
  QuoteSettings s;
  auto get = [](const char* key, int def) { return static_cast<int>(GetPrivateProfileInt(kSection, key, def, kIniFile)); };
  s.upto = static_cast<DWORD>(GetPrivateProfileInt(kSection, "UPTO", 0, kIniFile));
  // SPEED is taken as written (the dialog alone keeps it in 20..850): the countdown
  // only steps it down once a second, so any value from 0 up works. A negative value,
  // or one past what an int holds (both only from a hand-edited file), would make
  // every tick a new quotation; it gets the default.
  s.speed = get("SPEED", 350);
  if (s.speed < 0) s.speed = 350;
  // A font larger than the dialog allows is a fault, not a choice: FMAX stays in range.
  s.fmax = clamp_int(get("FMAX", 70), 45, 90);
  s.random = get("RANDOM", 0) != 0;
  s.font_names = get("BFONTS", 0) != 0;
  // The profile call returns more bits than a checksum has; the cast keeps the low 16.
  s.fonts = static_cast<WORD>(get("FONTS", kShippedChecksum));
  s.protected_ = get("PWProtected", 0) != 0;
  char ver[101];
  GetPrivateProfileString(kSection, "VER", "11/09/65", ver, sizeof ver, kIniFile);
  s.version = ver;
  return s;
}

void InstallQuotesFile() {
  OFSTRUCT of{};
  if (OpenFile("quotes.dat", &of, OF_EXIST) != HFILE_ERROR) return;
  // Only on the first run: once "UPTO" was written, a missing file stays missing.
  char probe[8];
  // The call returns the number of characters copied, so 0 means the key is absent or empty.
  if (GetPrivateProfileString(kSection, "UPTO", "", probe, sizeof probe, kIniFile) > 0) return;
  char path[MAX_PATH];
  DWORD n = GetModuleFileName(nullptr, path, sizeof path);
  if (n == 0 || n >= sizeof path) return;
  char* slash = std::strrchr(path, '\\');
  if (!slash) return;
  std::strcpy(slash + 1, "quotes.dat");
  // CREATE_NEW fails if the file already exists, so an existing file is not overwritten.
  HANDLE f = CreateFile(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  BOOL ok = WriteFile(f, kShippedQuotes, kShippedQuotesSize, &written, nullptr);
  CloseHandle(f);
  // A partly written file would pass the existence test above on the next run and stay in place,
  // so it is removed.
  if (!ok || written != kShippedQuotesSize) DeleteFile(path);
}

// Works greedily: words are added while the measured text stays below the width. With 10 per
// character and width 75, "aaa bbb ccc ddd" gives "aaa bbb " (70 fits, 110 does not) and then "ccc
// ddd". Text left after the tenth line is dropped.
std::vector<std::string> BreakQuote(const std::string& text, int width,
                                    int (*measure)(void* ctx, const std::string& s), void* ctx) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (lines.size() < 10 && start < text.size()) {
    size_t taken = 0;  // bytes of the remaining text taken, spaces included
    size_t pos = 0;    // where the next word begins
    for (;;) {
      size_t space = text.find(' ', start + pos);
      if (space == std::string::npos) {
        // The last word of the text: the whole rest is the last line.
        lines.push_back(text.substr(start));
        return lines;
      }
      size_t word_end = space - start;
      // Measured without the space that follows, though the line keeps that space. A break here
      // implies a space was found, so the search for the first word's end below succeeds.
      if (measure(ctx, text.substr(start, word_end)) >= width) break;
      taken = word_end + 1;
      pos = taken;
    }
    // A first word wider than the window still takes its line, with its space.
    if (taken == 0) taken = text.find(' ', start) - start + 1;
    lines.push_back(text.substr(start, taken));
    start += taken;
  }
  return lines;
}

LRESULT WINAPI ScreenSaverProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE: {
      crt_srand(static_cast<unsigned>(plat_time(nullptr)));
      // The steps from here depend on their order: the state is cleared before fonts are added to
      // it, and the quotes file is installed before its checksum is taken.
      state = SaverState{};
      InstallQuotesFile();
      state.settings = ReadQuoteSettings();
      plat::scrnsave::use_settings(kIniFile, kSection);
      readOffset = state.settings.upto;
      expectedChecksum = state.settings.fonts;
      checksumBad = QuotesChecksum() != expectedChecksum;
      SetTimer(hwnd, kTimerId, 1000, nullptr);
      HDC dc = GetDC(hwnd);
      EnumFontFamilies(dc, nullptr, FontEnumProc, reinterpret_cast<LPARAM>(&state.faces));
      ReleaseDC(hwnd, dc);
      state.beep_pending = state.faces.empty();
      // Replaces the stored interval, so this must follow the reading of the settings. A value of
      // 2 gives a change every three seconds.
      if (is_preview(hwnd)) state.settings.speed = 2;
      state.countdown = state.settings.speed;
      break;
    }
    case WM_TIMER:
      if (wp != kTimerId) break;
      if (state.beep_pending) {
        MessageBeep(static_cast<UINT>(-1));
        state.beep_pending = false;
      }
      // The tick that finds 0 is the one that repaints, so a speed of 5 means six ticks between
      // quotations.
      if (state.countdown > 0) {
        --state.countdown;
      } else {
        InvalidateRect(hwnd, nullptr, TRUE);
        state.countdown = state.settings.speed;
      }
      return 0;
    case WM_ERASEBKGND:
      erase(hwnd, reinterpret_cast<HDC>(wp));
      return 0;
    case WM_PAINT:
      paint(hwnd);
      return 0;
    case WM_DESTROY:
      KillTimer(hwnd, kTimerId);
      break;
    default:
      break;
  }
  return DefScreenSaverProc(hwnd, msg, wp, lp);
}

// The screen saver library calls this before opening the settings dialog; no window classes of its
// own are needed, so it just reports success.
BOOL WINAPI RegisterDialogClasses(HANDLE) { return TRUE; }

namespace {

// Progress of the hidden sequence described at kHiddenClicks; reset when the settings dialog
// opens.
struct DialogState {
  int fame = 0;
  int clicks = 0;
};
DialogState dialog_state;

INT_PTR CALLBACK FameProc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) {
    EndDialog(dlg, LOWORD(wp));
    return TRUE;
  }
  return FALSE;
}

}  // namespace

BOOL WINAPI ScreenSaverConfigureDialog(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG: {
      QuoteSettings s = ReadQuoteSettings();
      SetDlgItemText(dlg, IDC_VERSION, s.version.c_str());
      SetDlgItemInt(dlg, IDC_INTERVAL, static_cast<UINT>(s.speed), FALSE);
      SetDlgItemInt(dlg, IDC_FONT_SIZE, static_cast<UINT>(s.fmax), FALSE);
      CheckDlgButton(dlg, IDC_PROTECTED, s.protected_ ? BST_CHECKED : BST_UNCHECKED);
      CheckDlgButton(dlg, IDC_RANDOM, s.random ? BST_CHECKED : BST_UNCHECKED);
      CheckDlgButton(dlg, IDC_SHOW_FONT_NAMES, s.font_names ? BST_CHECKED : BST_UNCHECKED);
      EnableWindow(GetDlgItem(dlg, IDC_SET_PASSWORD), s.protected_);
      dialog_state = DialogState{};
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case IDOK: {
          int speed = static_cast<WORD>(GetDlgItemInt(dlg, IDC_INTERVAL, nullptr, FALSE));
          int fmax = static_cast<int>(GetDlgItemInt(dlg, IDC_FONT_SIZE, nullptr, FALSE));
          write_number("SPEED", static_cast<unsigned long>(clamp_int(speed, 20, 850)), "%lu");
          write_number("FMAX", static_cast<unsigned long>(clamp_int(fmax, 45, 90)), "%lu");
          write_number("PWProtected", IsDlgButtonChecked(dlg, IDC_PROTECTED) == BST_CHECKED, "%lu");
          write_number("RANDOM", IsDlgButtonChecked(dlg, IDC_RANDOM) == BST_CHECKED, "%lu");
          write_number("BFONTS", IsDlgButtonChecked(dlg, IDC_SHOW_FONT_NAMES) == BST_CHECKED, "%lu");
          // The click count must match exactly: a fifth click spoils the sequence until "Fame" is
          // opened again, which sets it back to 0.
          if (dialog_state.fame > 0 && dialog_state.clicks == kHiddenClicks)
            write_number("FONTS", QuotesChecksum(), "%lu");
          EndDialog(dlg, 1);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(dlg, 0);
          return TRUE;
        case IDC_PROTECTED: {
          // The box does not flip itself, so its mark still shows the old state here and the new
          // one is its opposite.
          bool on = IsDlgButtonChecked(dlg, IDC_PROTECTED) != BST_CHECKED;
          CheckDlgButton(dlg, IDC_PROTECTED, on ? BST_CHECKED : BST_UNCHECKED);
          EnableWindow(GetDlgItem(dlg, IDC_SET_PASSWORD), on);
          return TRUE;
        }
        case IDC_SET_PASSWORD:
          ScreenSaverChangePassword(dlg);
          return TRUE;
        case IDC_FAME:
          DialogBox(GetModuleHandle(nullptr), kFameDialog, dlg, FameProc);
          ++dialog_state.fame;
          dialog_state.clicks = 0;
          return TRUE;
        case IDC_SHOW_FONT_NAMES:
          // The box is automatic, so four clicks leave its mark as it was before the sequence.
          ++dialog_state.clicks;
          return TRUE;
        case IDC_RESET:
          // Restarts the in-order reading.
          WritePrivateProfileString(kSection, "UPTO", "0", kIniFile);
          return TRUE;
        default:
          break;
      }
      break;
    default:
      break;
  }
  return FALSE;
}
