// A small program that shows the platform layer at work: a full-screen window with
// "/s" (a normal window otherwise), a palette animation on the palette device (colour
// cycling on true colour), some text and shapes, a small dialog on the key D; any
// other key or a mouse click ends it. "/c" shows only the dialog.
#include <cstdio>
#include <cstring>
#include <string>

#include "win_main.h"
#include "winapi.h"

namespace {

// The number of colour bands is also the palette size and the length of one colour cycle.
// band_color's arithmetic depends on 64: with k from 0 to 63, k * 4 stays within a byte.
constexpr int kBands = 64;
constexpr UINT_PTR kTimer = 1;
constexpr int kEditId = 101, kCheckId = 102;

HPALETTE g_pal = nullptr;
// Set once in WinMain before the window exists, because the first paint already chooses between
// palette indices and direct colours by it.
bool g_palette_device = false;
int g_phase = 0;
std::string g_name = "world";
bool g_fast = false;

// The name "DEMO" and the control ids must match what the DialogBox calls and dialog_proc use.
const plat::res::Registrar g_resources([] {
  plat::res::DialogTemplate d;
  d.style = DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;
  d.cx = 180;
  d.cy = 76;
  d.caption = "Platform demo";
  d.items = {
      {"STATIC", "Name:", -1, SS_LEFT, 0, 8, 10, 40, 8},
      {"EDIT", "", kEditId, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 0, 50, 8, 120, 12},
      {"BUTTON", "Fast cycling", kCheckId, BS_AUTOCHECKBOX | WS_TABSTOP, 0, 50, 26, 100, 10},
      {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 64, 52, 50, 14},
      {"BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 0, 122, 52, 50, 14},
  };
  plat::res::add_dialog("DEMO", d);
});

// Red rises to 248 at k = 31 and falls again from k = 32, green rises and blue falls. Band 60 at
// phase 10 wraps to k = 70 % 64 = 6 and gives RGB(48, 24, 231).
COLORREF band_color(int i, int phase) {
  int k = (i + phase) % kBands;
  int r = k < 32 ? k * 8 : (63 - k) * 8;
  int g = (k * 4) & 0xFF;
  int b = 255 - k * 4;
  return RGB(static_cast<BYTE>(r), static_cast<BYTE>(g), static_cast<BYTE>(b));
}

void make_palette() {
  std::vector<BYTE> buf(sizeof(LOGPALETTE) + kBands * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = kBands;
  for (int i = 0; i < kBands; ++i) {
    COLORREF c = band_color(i, 0);
    // PC_RESERVED lets AnimatePalette change the entry later; entries without the flag are left
    // alone by that call.
    lp->palPalEntry[i] = {GetRValue(c), GetGValue(c), GetBValue(c), PC_RESERVED};
  }
  g_pal = CreatePalette(lp);
}

void draw_bands(HDC dc, const RECT& rc) {
  int h = rc.bottom / 3;
  for (int i = 0; i < kBands; ++i) {
    // Multiplying before dividing makes neighbouring bands share an edge and the last one end at
    // the right border. With a width of 100, band 0 covers 0 to 1 and band 1 covers 1 to 3.
    RECT b{rc.right * i / kBands, 0, rc.right * (i + 1) / kBands, h};
    // An index stays the same in all phases, since the timer changes the colour behind it. Without
    // a palette the phase has to go into the colour itself.
    COLORREF c = g_palette_device ? PALETTEINDEX(static_cast<WORD>(i)) : band_color(i, g_phase);
    HBRUSH br = CreateSolidBrush(c);
    FillRect(dc, &b, br);
    DeleteObject(br);
  }
}

void paint(HWND hwnd, HDC dc) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  HPALETTE old_pal = nullptr;
  if (g_pal) {
    // The palette must be selected and realized before the bands are drawn, as their colours are
    // indices into it.
    old_pal = SelectPalette(dc, g_pal, FALSE);
    RealizePalette(dc);
  }
  draw_bands(dc, rc);
  int top = rc.bottom / 3;
  HBRUSH red = CreateSolidBrush(RGB(200, 30, 30));
  HPEN pen = CreatePen(PS_SOLID, 3, RGB(250, 250, 0));
  HGDIOBJ ob = SelectObject(dc, red);
  HGDIOBJ op = SelectObject(dc, pen);
  // The shapes scale with the client area: at 640 x 480, top is 160 and the ellipse spans (80,
  // 180) to (240, 300).
  Ellipse(dc, rc.right / 8, top + 20, rc.right / 8 + rc.right / 4, top + 20 + rc.bottom / 4);
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  Rectangle(dc, rc.right / 2, top + 30, rc.right / 2 + rc.right / 5, top + 30 + rc.bottom / 5);
  MoveToEx(dc, 0, rc.bottom - 1, nullptr);
  LineTo(dc, rc.right, top);
  // The DC's former brush and pen go back first, because GDI objects must not be deleted while
  // selected.
  SelectObject(dc, ob);
  SelectObject(dc, op);
  DeleteObject(red);
  DeleteObject(pen);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  std::string line = "Hello, " + g_name + "! Press D for a dialog, any other key to end.";
  TextOut(dc, 16, rc.bottom - 40, line.c_str(), static_cast<int>(line.size()));
  if (old_pal) SelectPalette(dc, old_pal, FALSE);
}

INT_PTR CALLBACK dialog_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      SetDlgItemText(dlg, kEditId, g_name.c_str());
      CheckDlgButton(dlg, kCheckId, g_fast ? BST_CHECKED : BST_UNCHECKED);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK) {
        char buf[64];
        // The call cuts longer text to 63 characters and a terminating null. Only OK stores the
        // fields; Cancel leaves g_name and g_fast as they were.
        GetDlgItemText(dlg, kEditId, buf, sizeof buf);
        g_name = buf;
        g_fast = IsDlgButtonChecked(dlg, kCheckId) == BST_CHECKED;
        EndDialog(dlg, IDOK);
        return TRUE;
      }
      if (LOWORD(wp) == IDCANCEL) {
        EndDialog(dlg, IDCANCEL);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

LRESULT CALLBACK window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE:
      SetTimer(hwnd, kTimer, 40, nullptr);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      paint(hwnd, dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_TIMER: {
      // The remainder keeps the phase within 0 to 63; fast cycling from 62 goes to 65 % 64 = 1.
      g_phase = (g_phase + (g_fast ? 3 : 1)) % kBands;
      if (g_palette_device && g_pal) {
        PALETTEENTRY e[kBands];
        for (int i = 0; i < kBands; ++i) {
          COLORREF c = band_color(i, g_phase);
          e[i] = {GetRValue(c), GetGValue(c), GetBValue(c), PC_RESERVED};
        }
        // Changing the palette entries recolours the bands already on the screen, so nothing is
        // redrawn on this path.
        AnimatePalette(g_pal, 0, kBands, e);
      } else {
        HDC dc = GetDC(hwnd);
        RECT rc;
        GetClientRect(hwnd, &rc);
        // Only the bands depend on the phase, so they are drawn over directly, without a WM_PAINT
        // for the whole window.
        draw_bands(dc, rc);
        ReleaseDC(hwnd, dc);
      }
      return 0;
    }
    case WM_KEYDOWN:
      // WM_KEYDOWN carries a virtual key code, which for letters is the capital's code, so D
      // matches with or without Shift.
      if (wp == 'D') {
        // The dialog's modal loop would still deliver this window's timer messages, so the cycling
        // is stopped until the dialog closes. The repaint afterwards shows a changed name.
        KillTimer(hwnd, kTimer);
        DialogBox(reinterpret_cast<HINSTANCE>(GetWindowLongPtr(hwnd, GWLP_HINSTANCE)), "DEMO",
                  hwnd, dialog_proc);
        SetTimer(hwnd, kTimer, 40, nullptr);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
      }
      // WM_CLOSE falls through to DefWindowProc, which destroys the window; WM_DESTROY then posts
      // the quit message that ends the loop in WinMain.
      PostMessage(hwnd, WM_CLOSE, 0, 0);
      return 0;
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      PostMessage(hwnd, WM_CLOSE, 0, 0);
      return 0;
    case WM_QUERYNEWPALETTE:
      if (g_pal) {
        // The repaint selects and realizes the palette again through paint.
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
      }
      return FALSE;
    case WM_DESTROY:
      KillTimer(hwnd, kTimer);
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProc(hwnd, msg, wp, lp);
}

}  // namespace

int WINAPI WinMain(HINSTANCE inst, HINSTANCE, LPSTR cmd, int show) {
  std::string args = cmd ? cmd : "";
  for (char& c : args) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  bool saver = args.find("/s") != std::string::npos;
  // "/c" is tested before the saver flag is used, so it wins when both are given. The exit code is
  // 0 for OK and 1 for any other outcome.
  if (args.find("/c") != std::string::npos) {
    return DialogBox(inst, "DEMO", nullptr, dialog_proc) == IDOK ? 0 : 1;
  }
  HDC screen = GetDC(nullptr);
  g_palette_device = (GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE) != 0;
  ReleaseDC(nullptr, screen);
  if (g_palette_device) make_palette();

  WNDCLASS wc{};
  // The whole layout is computed from the client size, so a change of width or height must repaint
  // everything.
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = window_proc;
  wc.hInstance = inst;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = "PlatformDemo";
  if (!RegisterClass(&wc)) return 1;
  HWND hwnd;
  if (saver) {
    hwnd = CreateWindowEx(WS_EX_TOPMOST, "PlatformDemo", "Platform demo", WS_POPUP | WS_VISIBLE, 0,
                          0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr,
                          nullptr, inst, nullptr);
  } else {
    hwnd = CreateWindowEx(0, "PlatformDemo", "Platform demo", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                          CW_USEDEFAULT, 640, 480, nullptr, nullptr, inst, nullptr);
    if (hwnd) ShowWindow(hwnd, show);
  }
  if (!hwnd) return 1;
  UpdateWindow(hwnd);
  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  if (g_pal) DeleteObject(g_pal);
  return static_cast<int>(msg.wParam);
}

int main(int argc, char** argv) { return plat::run_winmain(argc, argv, WinMain); }
