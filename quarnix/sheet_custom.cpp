// The Custom Palette page: a grid of the 236 custom entries, a drag selects a run of
// them, three sliders set or scale their colour, and buttons apply the operations.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "custom_palette.h"
#include "picture_files.h"
#include "sheet.h"

namespace quarnix {

namespace {

// Edits the custom palette held in g_sheet.palette in place. Mouse messages of the subclassed grid
// mark a run of entries in g_custom.sel, and buttons, sliders and file import then change those
// colours after copying the old ones to g_custom.undo. CopyToPreview passes the result to a
// logical palette the grid is painted with, and EndOfSelection, reached by a button release or
// through Finish, completes a waiting copy or merge and brings the controls in line. WM_INITDIALOG
// has to run first, since it resets g_custom and creates that palette.
constexpr int kGrid = 1018;
const int kSliders[3] = {1000, 1003, 1004};
const int kMaskBoxes[3] = {1303, 1304, 1305};

// One instance serves each page that is created, so WM_INITDIALOG assigns a fresh value to it. The
// undo member holds a single snapshot, not a history.
struct CustomPage {
  HPALETTE preview = nullptr;
  HDC preview_dc = nullptr;
  HWND preview_window = nullptr;
  bool sel[kRampSize] = {};
  int anchor = 0, end = 0;
  bool tracking = false;
  Masks masks;
  PalEntries undo = {};
  // Copy and merge take two steps: the button records the source run, and the next finished
  // selection is the destination.
  bool copy_pending = false, merge_pending = false;
  int src_first = -1, src_last = -1;
  // Slider positions at the beginning of a slide; a negative first element means that no slide is
  // under way.
  int start[3] = {-1, 0, 0};
  WNDPROC grid_proc = nullptr;
  HWND page = nullptr;
} g_custom;

// Dereferences the shared palette pointer unchecked. The page procedure returns early while that
// pointer is null, which protects the callers below.
PalEntries& Custom() { return g_sheet.palette->Custom; }

// AnimatePalette replaces only entries flagged PC_RESERVED, so the flag has to be set here as well
// as when the palette is created.
void CopyToPreview() {
  if (!g_custom.preview || !g_sheet.palette) return;
  PALETTEENTRY e[kRampSize];
  for (int i = 0; i < kRampSize; ++i)
    e[i] = PALETTEENTRY{Custom()[i][0], Custom()[i][1], Custom()[i][2], PC_RESERVED};
  AnimatePalette(g_custom.preview, 0, kRampSize, e);
}

void Realize() {
  if (!g_custom.preview || !g_custom.preview_dc) return;
  SelectPalette(g_custom.preview_dc, g_custom.preview, FALSE);
  RealizePalette(g_custom.preview_dc);
}

// Both ends are included and may come in either order: a drag from 40 back to 12 selects 12 to 40.
// Flags outside the run are cleared, so there is one unbroken run at a time.
void SelectRun(int a, int b) {
  if (a > b) std::swap(a, b);
  for (int e = 0; e < kRampSize; ++e) g_custom.sel[e] = e >= a && e <= b;
}

// Draws the grid and returns the entry under `point` (screen), 235 when none.
int DrawPaletteGrid(HWND control, HDC dc, const POINT* point) {
  RECT rc;
  GetClientRect(control, &rc);
  HPALETTE old = nullptr;
  if (g_custom.preview) {
    old = SelectPalette(dc, g_custom.preview, TRUE);
    RealizePalette(dc);
  }
  int found = kRampSize - 1;
  POINT p{};
  if (point) {
    p = *point;
    ScreenToClient(control, &p);
    found = GridEntryAt(rc, p);
  }
  HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  for (int e = 0; e < kRampSize; ++e) {
    RECT c = GridCell(rc, e);
    InflateRect(&c, -1, -1);
    FrameRect(dc, &c, g_custom.sel[e] ? white : black);
    // The second shrink keeps the fill inside the one-pixel frame, which is what shows the
    // selection.
    InflateRect(&c, -1, -1);
    // PALETTEINDEX names a slot of the selected logical palette instead of a fixed colour, so the
    // cell follows the preview palette. Without a preview palette the direct RGB value is used.
    HBRUSH b = CreateSolidBrush(g_custom.preview ? PALETTEINDEX(e)
                                                 : RGB(Custom()[e][0], Custom()[e][1], Custom()[e][2]));
    FillRect(dc, &c, b);
    DeleteObject(b);
  }
  if (old) SelectPalette(dc, old, TRUE);
  return found;
}

void RedrawGrid() {
  HWND grid = GetDlgItem(g_custom.page, kGrid);
  if (!grid) return;
  HDC dc = GetDC(grid);
  DrawPaletteGrid(grid, dc, nullptr);
  ReleaseDC(grid, dc);
}

void EndOfSelection() {
  // A button release that ends no drag stops here. Finish sets the flag itself to get past this
  // test.
  if (!g_custom.tracking) return;
  HWND page = g_custom.page;
  int first, last;
  SelectionBounds(g_custom.sel, &first, &last);
  bool single = first == last;
  g_custom.tracking = false;
  ReleaseCapture();
  // Reverse (1015) and gradient (1002) work between two ends, so they are disabled when the run
  // has one entry.
  EnableWindow(GetDlgItem(page, 1015), !single);
  EnableWindow(GetDlgItem(page, 1002), !single);
  for (int c = 0; c < 3; ++c) EnableWindow(GetDlgItem(page, kSliders[c]), !g_custom.masks[c]);
  // The current selection is now the destination. With 10 to 19 selected when copy was pressed and
  // 50 to 59 dragged afterwards, the call receives 10, 19, 50 and 59.
  if (g_custom.copy_pending) {
    CopyEntriesTo(Custom(), g_custom.undo, g_custom.src_first, g_custom.src_last, first, last, g_custom.masks);
    g_custom.copy_pending = false;
    CopyToPreview();
  }
  if (g_custom.merge_pending) {
    MergeEntriesTo(Custom(), g_custom.undo, g_custom.src_first, g_custom.src_last, first, last, g_custom.masks);
    g_custom.merge_pending = false;
    CopyToPreview();
  }
  RedrawGrid();
  // One selected entry puts its own colour on the sliders; a longer run puts them at 128, leaving
  // room to move both ways. TBM_SETPOS sends no scroll message, so this does not re-enter Slider.
  for (int c = 0; c < 3; ++c)
    SendDlgItemMessage(page, kSliders[c], TBM_SETPOS, TRUE, single && first >= 0 ? Custom()[first][c] : 128);
}

// After an operation: the same step as the end of a drag.
void Finish() {
  g_custom.tracking = true;
  EndOfSelection();
}

void Slider(HWND page, int code) {
  int first, last;
  SelectionBounds(g_custom.sel, &first, &last);
  int now[3];
  for (int c = 0; c < 3; ++c) now[c] = static_cast<int>(SendDlgItemMessage(page, kSliders[c], TBM_GETPOS, 0, 0));
  // Only the first message of a slide takes the snapshot, which makes the whole slide one undo
  // step.
  if (g_custom.start[0] < 0) {
    std::memcpy(g_custom.undo, Custom(), sizeof g_custom.undo);
    for (int c = 0; c < 3; ++c) g_custom.start[c] = now[c];
  }
  if (first >= 0 && first == last) {
    for (int c = 0; c < 3; ++c)
      if (!g_custom.masks[c]) Custom()[first][c] = static_cast<std::uint8_t>(now[c]);
  } else {
    // Receives the colours and positions from before the slide, so a step need not build on the
    // rounded result of the previous one. Masks are not passed: EndOfSelection disables the masked
    // sliders, which therefore stay at their start.
    ScaleEntries(Custom(), g_custom.undo, first, last, now, g_custom.start);
  }
  // The end of the slide rearms the snapshot for the next one.
  if (code == TB_ENDTRACK) g_custom.start[0] = -1;
  CopyToPreview();
  RedrawGrid();
  SetChanged();
}

void ImportPal() {
  char file[MAX_PATH] = "";
  if (!AskFileName(file, "*.PAL", false)) return;
  std::memcpy(g_custom.undo, Custom(), sizeof g_custom.undo);
  std::string bytes;
  HANDLE h = CreateFile(file, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  bool ok = h != INVALID_HANDLE_VALUE;
  if (ok) {
    DWORD size = GetFileSize(h, nullptr);
    // The size is limited before the buffer is allocated: 8 bytes, the palette data and 65536
    // bytes of allowance.
    ok = size != INVALID_FILE_SIZE && size <= 8 + kPalBytes + 65536;
    if (ok) {
      bytes.resize(size);
      DWORD got = 0;
      // An empty file skips ReadFile and leaves the verdict to ParsePalFile; a short read counts
      // as a failure.
      ok = size == 0 || (ReadFile(h, bytes.data(), size, &got, nullptr) && got == size);
    }
    CloseHandle(h);
  }
  if (!ok || !ParsePalFile(bytes, Custom())) MessageBeep(0);
  else CopyToPreview();
  Finish();
}

void ExportPal() {
  char file[MAX_PATH] = "Scratch.PAL";
  if (!AskFileName(file, "*.PAL", true)) return;
  std::string bytes = EncodePalFile(Custom());
  // The data goes to a neighbouring temporary file that replaces the target only after a complete
  // write, so a failed write leaves an existing file as it was.
  std::string tmp = std::string(file) + ".tmp";
  HANDLE h = CreateFile(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  DWORD wrote = 0;
  bool ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr) && wrote == bytes.size();
  CloseHandle(h);
  if (!ok || !MoveFileEx(tmp.c_str(), file, MOVEFILE_REPLACE_EXISTING)) DeleteFile(tmp.c_str());
}

void Operation(int id) {
  int first, last;
  SelectionBounds(g_custom.sel, &first, &last);
  // Because of the swap, a second Undo brings the change back. This branch must come before the
  // snapshot further down, which would overwrite the buffer.
  if (id == 1013) {  // Undo: the palette and the undo buffer swap places
    PalEntries t;
    std::memcpy(t, Custom(), sizeof t);
    std::memcpy(Custom(), g_custom.undo, sizeof t);
    std::memcpy(g_custom.undo, t, sizeof t);
    CopyToPreview();
    Finish();
    return;
  }
  // Returns without Finish, which would carry out the pending step at once with the source run as
  // its own destination.
  if (id == 1005 || id == 1008) {
    std::memcpy(g_custom.undo, Custom(), sizeof g_custom.undo);
    g_custom.src_first = first;
    g_custom.src_last = last;
    (id == 1005 ? g_custom.copy_pending : g_custom.merge_pending) = true;
    SetChanged();
    return;
  }
  std::memcpy(g_custom.undo, Custom(), sizeof g_custom.undo);
  Masks m = g_custom.masks;
  switch (id) {
    case 1001: RandomEntries(Custom(), g_custom.sel, m); break;
    case 1002: GradientEntries(Custom(), first, last, m); break;
    case 1009: SmoothEntries(Custom(), g_custom.sel, m); break;
    case 1011: RoughenEntries(Custom(), g_custom.sel, m); break;
    case 1015: ReverseEntries(Custom(), first, last, m); break;
    case 1010: ShiftEntries(Custom(), g_custom.sel, m); break;
    case 1012: NegativeEntries(Custom(), g_custom.sel, m); break;
    default: return;
  }
  CopyToPreview();
  Finish();
  SetChanged();
}

LRESULT CALLBACK GridProc(HWND grid, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      // DrawPaletteGrid expects screen coordinates and converts them back itself.
      ClientToScreen(grid, &p);
      HDC dc = GetDC(grid);
      // This call finds the entry while painting the old selection; the second call below paints
      // the new one.
      int e = DrawPaletteGrid(grid, dc, &p);
      g_custom.anchor = g_custom.end = e;
      g_custom.tracking = true;
      // Capture delivers the button release even when it happens outside the grid.
      SetCapture(grid);
      SelectRun(e, e);
      DrawPaletteGrid(grid, dc, nullptr);
      ReleaseDC(grid, dc);
      return 0;
    }
    case WM_MOUSEMOVE: {
      if (!g_custom.tracking || GetCapture() != grid) return 0;
      POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      RECT rc;
      GetClientRect(grid, &rc);
      // Captured moves can lie outside the grid, even at negative coordinates. They are ignored,
      // so the run keeps its last end.
      if (p.x < rc.left || p.y < rc.top || p.x >= rc.right || p.y >= rc.bottom) return 0;
      ClientToScreen(grid, &p);
      HDC dc = GetDC(grid);
      int e = DrawPaletteGrid(grid, dc, &p);
      if (e != g_custom.end) {
        // The run is rebuilt from the anchor: from 30, moving to 20 and then to 35 leaves 30 to 35
        // selected.
        SelectRun(g_custom.anchor, e);
        g_custom.end = e;
        DrawPaletteGrid(grid, dc, nullptr);
      }
      ReleaseDC(grid, dc);
      return 0;
    }
    case WM_LBUTTONUP:
      EndOfSelection();
      return 0;
    default:
      return CallWindowProc(g_custom.grid_proc, grid, msg, wp, lp);
  }
}

}  // namespace

INT_PTR CALLBACK CustomPalettePageProc(HWND page, UINT msg, WPARAM wp, LPARAM lp) {
  if (!g_sheet.palette) return FALSE;
  switch (msg) {
    case WM_INITDIALOG: {
      g_custom = CustomPage{};
      g_custom.page = page;
      std::vector<char> buf(sizeof(LOGPALETTE) + kRampSize * sizeof(PALETTEENTRY));
      auto* lp_pal = reinterpret_cast<LOGPALETTE*>(buf.data());
      lp_pal->palVersion = 0x300;
      lp_pal->palNumEntries = kRampSize;
      PALETTEENTRY* entries = lp_pal->palPalEntry;
      for (int i = 0; i < kRampSize; ++i)
        entries[i] = PALETTEENTRY{Custom()[i][0], Custom()[i][1], Custom()[i][2], PC_RESERVED};
      g_custom.preview = CreatePalette(lp_pal);
      // The window is remembered because ReleaseDC needs the same one that GetDC was given.
      g_custom.preview_window = GetActiveWindow();
      g_custom.preview_dc = GetDC(g_custom.preview_window);
      Realize();
      std::memcpy(g_custom.undo, Custom(), sizeof g_custom.undo);
      g_custom.sel[0] = true;
      for (int id : kSliders) {
        SendDlgItemMessage(page, id, TBM_SETRANGE, FALSE, MAKELONG(0, 255));
        SendDlgItemMessage(page, id, TBM_SETTICFREQ, 11, 0);
        SendDlgItemMessage(page, id, TBM_SETPOS, TRUE, 0);
      }
      HWND grid = GetDlgItem(page, kGrid);
      g_custom.grid_proc =
          reinterpret_cast<WNDPROC>(SetWindowLongPtr(grid, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(GridProc)));
      return TRUE;
    }
    case WM_DESTROY:
      // The DC goes first because the palette is selected into it. The null handles then turn
      // later CopyToPreview and Realize calls into no-ops.
      if (g_custom.preview_dc) ReleaseDC(g_custom.preview_window, g_custom.preview_dc);
      if (g_custom.preview) DeleteObject(g_custom.preview);
      g_custom.preview_dc = nullptr;
      g_custom.preview = nullptr;
      return FALSE;
    case WM_NOTIFY:
      if (reinterpret_cast<NMHDR*>(lp)->code == PSN_SETACTIVE) {
        // Picks up palette changes made while the page was not showing.
        CopyToPreview();
        Realize();
        SetWindowLongPtr(page, DWLP_MSGRESULT, 0);
        return TRUE;
      }
      return FALSE;
    case WM_DRAWITEM: {
      auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
      if (d->CtlID != kGrid) return FALSE;
      DrawPaletteGrid(d->hwndItem, d->hDC, nullptr);
      return TRUE;
    }
    case WM_PALETTECHANGED:
    case WM_QUERYNEWPALETTE:
      Realize();
      return TRUE;
    case WM_HSCROLL: {
      int id = GetDlgCtrlID(reinterpret_cast<HWND>(lp));
      if (id == kSliders[0] || id == kSliders[1] || id == kSliders[2]) Slider(page, LOWORD(wp));
      return TRUE;
    }
    case WM_COMMAND: {
      int id = LOWORD(wp);
      for (int c = 0; c < 3; ++c)
        if (id == kMaskBoxes[c]) {
          bool& flag = c == 0 ? g_custom.masks.red : c == 1 ? g_custom.masks.green : g_custom.masks.blue;
          flag = !flag;
          // Enables or disables the slider of the toggled channel through EndOfSelection.
          Finish();
          return TRUE;
        }
      switch (id) {
        case 1006: ImportPal(); return TRUE;
        case 1007: ExportPal(); return TRUE;
        case 1086: StartTestRun(); return TRUE;
        case kIdHelp: ShowHelp(page, "The Vellisar Screen Saver - Custom Palette Settings"); return TRUE;
        case kGrid: return TRUE;
        default: Operation(id); return TRUE;
      }
    }
    default:
      if (msg == kMsgSheetActive) {
        CleanUpAfterTest();
        Realize();
        return TRUE;
      }
      return FALSE;
  }
}

}  // namespace quarnix
