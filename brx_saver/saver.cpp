// The application, the full-screen window with its input rules, the scene sequence
// with its music, and the configuration dialog.
#include "saver.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "artwork.h"

// ---- Pure rules -------------------------------------------------------------------

LaunchMode ParseCommandLine(const std::string& args) {
  std::string s;
  // The cast to unsigned char is needed because tolower is undefined for negative char values.
  for (char c : args) s += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The whole string has to match: "/S" selects the saver, while "/s x" matches nothing and ends
  // as None, on which InitInstance opens no window.
  if (s == "/s" || s == "-s" || s == "s") return LaunchMode::Saver;
  if (s == "/c" || s == "-c" || s == "c") return LaunchMode::Config;
  return LaunchMode::None;
}

bool MovedTooFar(POINT first, POINT now) {
  // Adds the two distances: a move of (2, 1) gives 3 and is tolerated, (2, 2) gives 4 and counts
  // as too far.
  return std::abs(now.x - first.x) + std::abs(now.y - first.y) > 3;
}

POINT NudgedCursor(POINT asked, POINT got) {
  POINT p = asked;
  // Both coordinates differ when the cursor was stopped in the bottom right corner. On an 800 by
  // 600 screen a click at (799, 599) asks for (800, 600), gets (799, 599) and ends at (798, 598).
  // A click at (10, 20) asks for (11, 21), gets it and ends at (11, 19).
  if (got.x != asked.x && got.y != asked.y) p.x -= 2;
  p.y -= 2;
  return p;
}

int ConfigValue(CWinApp* app, const char* name, int def, int lo, int hi) {
  const int v = static_cast<int>(app->GetProfileInt(kSection, name, def));
  // A value out of range is replaced by the default, not clamped: a stored track of 120 with
  // limits 1 to 99 and default 1 gives 1.
  return v < lo || v > hi ? def : v;
}

// Wraps after the last track: 12 of 12 leads to 1. A count of 0 also gives 1.
int NextCdTrack(int current, int count) { return current + 1 > count ? 1 : current + 1; }

int SceneChooser::Next(bool random, bool slideShow, int (*rand)()) {
  if (!random) {
    // The index moves before it is read, and after 9 it returns to 0, so kCycle must hold ten
    // scenes.
    cycleIndex = cycleIndex == 9 ? 0 : cycleIndex + 1;
    return kCycle[cycleIndex];
  }
  int r = rand() % 3;
  // The turn flips on each random call, so pictures come every second time. With the slide show
  // off, both turns draw from the animated group.
  pictureTurn = 1 - pictureTurn;
  const bool pictures = pictureTurn == 1 && slideShow;
  const int* group = pictures ? kPictures : kAnimated;
  bool* used = pictures ? pictureUsed : animatedUsed;
  if (!used[r]) {
    used[r] = true;
    return group[r];
  }
  // The drawn scene was already shown in this round, so the first unused one is taken: with 0 and
  // 2 used, a draw of 0 yields 1.
  for (int i = 0; i < 3; ++i) {
    if (!used[i]) {
      used[i] = true;
      return group[i];
    }
  }
  // All three were used, so a new round starts with a fresh draw. That draw may repeat the last
  // scene of the old round.
  for (int i = 0; i < 3; ++i) used[i] = false;
  r = rand() % 3;
  used[r] = true;
  return group[r];
}

int SceneSteps(int scene) { return scene == 0 ? 125 : scene == 4 || scene == 5 ? 200 : 1600; }

// ---- The application --------------------------------------------------------------

BOOL CSaverApp::InitInstance() {
  // Must come before the profile calls, which from here on use the registry under this key.
  SetRegistryKey(kCompany);
  switch (ParseCommandLine(m_cmdLine)) {
    case LaunchMode::Saver: {
      // Done before the window or dialog is made, because both start loading artwork while they
      // are being created.
      brx_art::InstallData();
      anim = new CAnimSaverWnd;
      if (!anim->Create()) {
        anim = nullptr;
        return FALSE;
      }
      m_pMainWnd = anim;
      return TRUE;
    }
    case LaunchMode::Config: {
      brx_art::InstallData();
      CConfigDlg dlg(GetActiveWindow());
      dlg.cdAudio = ConfigValue(this, "CDAudio", 0);
      dlg.cdTrack = ConfigValue(this, "CDTrack", 1, 1, 99);
      dlg.entireCD = ConfigValue(this, "EntireCD", 0);
      dlg.random = ConfigValue(this, "Random", 0);
      dlg.waveMusic = ConfigValue(this, "WaveMusic", 0);
      dlg.slideShow = ConfigValue(this, "SlideShow", 1);
      // Only OK stores the settings; Cancel leaves the stored values alone. Either way the FALSE
      // below ends the program without entering the message loop.
      if (dlg.DoModal() == IDOK) {
        WriteProfileInt(kSection, "CDAudio", dlg.cdAudio);
        WriteProfileInt(kSection, "CDTrack", dlg.cdTrack);
        WriteProfileInt(kSection, "EntireCD", dlg.entireCD);
        WriteProfileInt(kSection, "Random", dlg.random);
        WriteProfileInt(kSection, "WaveMusic", dlg.waveMusic);
        WriteProfileInt(kSection, "SlideShow", dlg.slideShow);
      }
      return FALSE;
    }
    case LaunchMode::None: return FALSE;
  }
  return FALSE;
}

BOOL CSaverApp::OnIdle(LONG) {
  if (!anim) return FALSE;
  // The first call only notes the time, so the first step comes a full kStepMs later.
  if (!noted_) {
    last_ = timeGetTime();
    noted_ = true;
  }
  const DWORD now = timeGetTime();
  // Unsigned subtraction keeps the difference right when timeGetTime wraps past zero.
  if (now - last_ >= kStepMs) {
    anim->Step();
    // The clock is read again after the step, so a slow step delays the next one instead of
    // causing a burst to catch up.
    last_ = timeGetTime();
  } else {
    // Sleep until the next step is due or a message arrives, rather than spin.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, kStepMs - (now - last_), QS_ALLINPUT);
  }
  // TRUE asks for another idle call even when no message arrives; that is what keeps the animation
  // going.
  return TRUE;
}

// ---- The full-screen window -------------------------------------------------------

namespace {
POINT g_firstMouse{};
bool g_mouseSeen = false;
}  // namespace

BOOL CSaverWnd::Create() {
  HINSTANCE inst = AfxGetApp() ? AfxGetApp()->m_hInstance : nullptr;
  // The class uses the blank cursor, and WM_SETCURSOR below removes the cursor as well.
  LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS, LoadCursor(inst, MAKEINTRESOURCE(IDC_BLANK_CURSOR)), nullptr, nullptr);
  return CreateEx(WS_EX_TOPMOST, cls, "", WS_POPUP | WS_VISIBLE, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                  GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr);
}

LRESULT CSaverWnd::WindowProc(UINT message, WPARAM wp, LPARAM lp) {
  switch (message) {
    case WM_DESTROY:
      PostQuitMessage(0);
      break;
    case WM_ACTIVATE:
    case WM_ACTIVATEAPP:
      // Activation needs nothing more. Losing activation falls through to the mouse test, so by
      // itself it does not close the window; the cursor must also have moved.
      if (LOWORD(wp) != 0 || (message == WM_ACTIVATEAPP && wp != 0)) break;
      [[fallthrough]];
    case WM_MOUSEMOVE: {
      POINT now{};
      GetCursorPos(&now);
      // The first event only records the position, since Windows can send a mouse move without any
      // movement when a window appears under the cursor.
      if (!g_mouseSeen) {
        g_firstMouse = now;
        g_mouseSeen = true;
      } else if (MovedTooFar(g_firstMouse, now)) {
        PostMessage(WM_CLOSE);
      }
      break;
    }
    case WM_SETCURSOR:
      SetCursor(nullptr);
      // TRUE stops further processing, which would otherwise set the class cursor again.
      return TRUE;
    case WM_NCACTIVATE:
      // Returning 0 refuses the change to the inactive state.
      if (wp == 0) return 0;
      break;
    case WM_KEYDOWN:
      // The ten number pad keys go to OnNumPadKey; any other key closes the saver.
      if (wp >= VK_NUMPAD0 && wp <= VK_NUMPAD0 + 9) {
        OnNumPadKey(static_cast<int>(wp));
      } else {
        PostMessage(WM_CLOSE);
      }
      break;
    case WM_SYSCOMMAND:
      // Windows uses the low four bits of wp itself, so they are masked off before the comparison.
      // Swallowing SC_SCREENSAVE keeps another saver from starting over this one; closing from the
      // input rules uses a posted WM_CLOSE and does not pass here.
      if ((wp & 0xFFF0) == SC_SCREENSAVE || (wp & 0xFFF0) == SC_CLOSE) return 0;
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
      POINT p{};
      GetCursorPos(&p);
      // The cursor is pushed one pixel down and right, then read back, so that NudgedCursor can
      // tell whether the screen edge stopped it.
      const POINT asked{p.x + 1, p.y + 1};
      SetCursorPos(asked.x, asked.y);
      POINT got{};
      GetCursorPos(&got);
      const POINT to = NudgedCursor(asked, got);
      SetCursorPos(to.x, to.y);
      PostMessage(WM_CLOSE);
      break;
    }
    case WM_SYSKEYDOWN:
      PostMessage(WM_CLOSE);
      break;
    default:
      break;
  }
  return CWnd::WindowProc(message, wp, lp);
}

// ---- The animation window ---------------------------------------------------------

int g_sceneDone = 0;

BOOL CAnimSaverWnd::Create() {
  if (!CSaverWnd::Create()) return FALSE;
  RECT r{};
  GetClientRect(&r);
  // The size has to be known before MakeScene, which receives it.
  width = r.right - r.left;
  height = r.bottom - r.top;
  CWinApp* app = AfxGetApp();
  scene = MakeScene(0, m_hWnd, width, height);
  scene->Load();
  sceneNumber = 0;
  slideShow = ConfigValue(app, "SlideShow", 1);
  entireCD = ConfigValue(app, "EntireCD", 1);
  // Entire CD takes precedence over a single track. Only this mode needs trackCount, for the wrap
  // in OnMciNotify; the single track is simply played again.
  if (entireCD) {
    currentTrack = 1;
    cdPlayer = KN_CreateCDAudioObject(m_hWnd);
    trackCount = KN_GetTotalCDAudioTracks(cdPlayer);
    KN_PlayCDAudio(cdPlayer, 1);
  } else if (ConfigValue(app, "CDAudio", 1)) {
    currentTrack = ConfigValue(app, "CDTrack", 1, 1, 99);
    cdPlayer = KN_CreateCDAudioObject(m_hWnd);
    KN_PlayCDAudio(cdPlayer, currentTrack);
  }
  waveMusic = ConfigValue(app, "WaveMusic", 0);
  if (waveMusic) PlaySound("brx.wav", nullptr, SND_FILENAME | SND_ASYNC | SND_LOOP);
  random = ConfigValue(app, "Random", 1);
  return TRUE;
}

CAnimSaverWnd::~CAnimSaverWnd() {
  if (cdPlayer) KN_DeleteCDAudioObject(cdPlayer);
  if (waveMusic) PlaySound("", nullptr, SND_ASYNC);
  scene.reset();
  // OnIdle steps the window through this pointer, so it must not outlive the window. The
  // comparison leaves a pointer to another window alone.
  if (auto* app = dynamic_cast<CSaverApp*>(AfxGetApp()); app && app->anim == this) app->anim = nullptr;
}

void CAnimSaverWnd::Step() {
  // A scene ends when its countdown runs out or when g_sceneDone is set. The flag is cleared at
  // once, or the next scene would be cut off after one update.
  if (--countdown < 0 || g_sceneDone) {
    g_sceneDone = 0;
    if (scene) scene->Finish();
    // The old scene is destroyed before the next one is made, so the two never exist together.
    scene.reset();
    if (random) srand(static_cast<unsigned>(time(nullptr)));
    sceneNumber = chooser.Next(random != 0, slideShow != 0, ::crt_rand);
    scene = MakeScene(sceneNumber, m_hWnd, width, height);
    scene->Load();
    // The update below already belongs to the new scene. With a countdown of 125 it gets that one
    // and 125 more before the count falls below zero.
    countdown = SceneSteps(sceneNumber);
  }
  if (scene) scene->Update(0);
}

void CAnimSaverWnd::OnNumPadKey(int key) {
  // Keys 0 to 5 jump to that scene with a full countdown; 6 to 9 only advance the current one by a
  // step. The chooser is not told, so its sequence later resumes where it stood.
  if (key >= VK_NUMPAD0 && key <= VK_NUMPAD0 + 5) {
    if (scene) scene->Finish();
    scene.reset();
    sceneNumber = key - VK_NUMPAD0;
    scene = MakeScene(sceneNumber, m_hWnd, width, height);
    scene->Load();
    countdown = SceneSteps(sceneNumber);
  }
  Step();
}

LRESULT CAnimSaverWnd::OnMciNotify() {
  if (entireCD) {
    currentTrack = NextCdTrack(currentTrack, trackCount);
    KN_StopCDAudio(cdPlayer);
    KN_PlayCDAudio(cdPlayer, currentTrack);
  } else if (cdPlayer) {
    KN_StopCDAudio(cdPlayer);
    KN_PlayCDAudio(cdPlayer, currentTrack);
  }
  return 0;
}

BOOL CAnimSaverWnd::OnMessage(UINT message, WPARAM wp, LPARAM lp, LRESULT& result) {
  switch (message) {
    case WM_ERASEBKGND: {
      // The whole client area: the first erase comes while the window is being made,
      // before width and height are known.
      RECT r{};
      GetClientRect(&r);
      FillRect(reinterpret_cast<HDC>(wp), &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      // A nonzero result tells Windows that the background has been erased.
      result = 1;
      return TRUE;
    }
    case WM_QUERYNEWPALETTE:
      if (scene) scene->RealizePalette();
      result = DefWindowProc(message, wp, lp);
      return TRUE;
    case WM_PALETTECHANGED:
      result = DefWindowProc(message, wp, lp);
      if (scene) scene->RealizePalette();
      return TRUE;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // The pair marks the window as painted; without it Windows would keep sending WM_PAINT. The
      // drawing itself is left to the scene, called with 1 here and with 0 from Step.
      BeginPaint(m_hWnd, &ps);
      EndPaint(m_hWnd, &ps);
      if (scene) scene->Update(1);
      result = 0;
      return TRUE;
    }
    case MM_MCINOTIFY:
      result = OnMciNotify();
      return TRUE;
    default:
      return FALSE;
  }
}

// ---- The configuration dialog -----------------------------------------------------

namespace {
// Left edges of the four panels within one wide picture; each is shown 242 pixels wide.
constexpr int kPanels[4] = {0, 242, 488, 740};
// Kept outside the dialog object, so a dialog opened again in the same run continues with the same
// panel.
int g_flipCountdown = 100, g_flipPending = 0, g_panelIndex = 0;
constexpr UINT_PTR kFlipTimer = 1;
}  // namespace

CConfigDlg::~CConfigDlg() {
  if (picture_) KN_DeleteDibObject(picture_);
  if (palette_) KN_DeletePalObject(palette_);
}

void CConfigDlg::DoDataExchange(CDataExchange* dx) {
  // UpdateData(TRUE) copies the boxes into these members and UpdateData(FALSE) copies them back.
  // The track is not exchanged here; OnOK reads it from the list.
  DDX_Check(dx, IDC_CDAUDIO, cdAudio);
  DDX_Check(dx, IDC_ENTIRECD, entireCD);
  DDX_Check(dx, IDC_RANDOM, random);
  DDX_Check(dx, IDC_WAVEMUSIC, waveMusic);
  DDX_Check(dx, IDC_SLIDESHOW, slideShow);
}

void CConfigDlg::FillTracks() {
  // This CD object exists only to count the tracks. A count of 0 leaves the list empty.
  KNHANDLE cd = KN_CreateCDAudioObject(nullptr);
  const int n = KN_GetTotalCDAudioTracks(cd);
  KN_DeleteCDAudioObject(cd);
  HWND combo = GetDlgItem(IDC_TRACK);
  ::SendMessage(combo, CB_RESETCONTENT, 0, 0);
  for (int i = 1; i <= n; ++i) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", i);
    ::SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
}

BOOL CConfigDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  FillTracks();
  EnableWindow(GetDlgItem(IDC_TRACK), cdAudio != 0);
  ::SendMessage(GetDlgItem(IDC_TRACK), CB_SETCURSEL, static_cast<WPARAM>(cdTrack - 1), 0);
  char dir[MAX_PATH] = {};
  GetSystemDirectory(dir, sizeof dir);
  // If the data cannot be opened, picture_ stays null and WM_PAINT draws no panel. The palette is
  // loaded before the picture because the picture is then bound to it.
  if (KN_OpenDataDrive((std::string(dir) + "\\brx.dat").c_str(), 1)) {
    palette_ = KN_CreatePalObject();
    if (KNHANDLE f = KN_OpenFileObject("dialog.pal")) {
      if (const void* data = KN_LockFileObject(f)) {
        HDC dc = GetDC(m_hWnd);
        KN_LoadPalFromData(palette_, dc, data);
        ReleaseDC(m_hWnd, dc);
        KN_UnlockFileObject(f);
      }
      KN_CloseFileObject(f);
    }
    if (KNHANDLE f = KN_OpenFileObject("dialog.img")) {
      if (const void* data = KN_LockFileObject(f)) {
        picture_ = KN_GIF2Dib(data, static_cast<std::uint32_t>(KN_GetFileObjectSize(f)));
        if (picture_) KN_BindDibToPalette(picture_, palette_);
        KN_UnlockFileObject(f);
      }
      KN_CloseFileObject(f);
    }
    KN_CloseDataDrive();
  }
  sourceX = kPanels[g_panelIndex];
  UpdateData(FALSE);
  SetTimer(m_hWnd, kFlipTimer, 55, nullptr);
  return TRUE;
}

BOOL CConfigDlg::OnCommand(WPARAM wp, LPARAM lp) {
  if (HIWORD(wp) == BN_CLICKED && LOWORD(wp) == IDC_CDAUDIO) {
    // Fetches the new state of the boxes first, so that the UpdateData(FALSE) below does not undo
    // other choices. Turning one CD option on turns the other off, though both may be off.
    UpdateData(TRUE);
    EnableWindow(GetDlgItem(IDC_TRACK), cdAudio != 0);
    if (cdAudio) {
      entireCD = 0;
      FillTracks();
    }
    ::SendMessage(GetDlgItem(IDC_TRACK), CB_SETCURSEL, 0, 0);
    UpdateData(FALSE);
    return TRUE;
  }
  if (HIWORD(wp) == BN_CLICKED && LOWORD(wp) == IDC_ENTIRECD) {
    UpdateData(TRUE);
    if (entireCD) {
      cdAudio = 0;
      EnableWindow(GetDlgItem(IDC_TRACK), FALSE);
    }
    UpdateData(FALSE);
    return TRUE;
  }
  return CDialog::OnCommand(wp, lp);
}

void CConfigDlg::OnOK() {
  const auto sel = static_cast<int>(::SendMessage(GetDlgItem(IDC_TRACK), CB_GETCURSEL, 0, 0));
  // With no entry selected (no CD) the first track is stored, never track 0.
  cdTrack = sel < 0 ? 1 : sel + 1;
  // Comes last because it ends the dialog; after that InitInstance stores cdTrack.
  CDialog::OnOK();
}

BOOL CConfigDlg::OnMessage(UINT message, WPARAM wp, LPARAM, LRESULT& result) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(m_hWnd, &ps);
      if (picture_) KN_DisplayDibRect(picture_, dc, sourceX, 0, 242, 360, 0, 0, 242, 360);
      EndPaint(m_hWnd, &ps);
      result = 0;
      return TRUE;
    }
    case WM_PALETTECHANGED:
    case WM_QUERYNEWPALETTE:
      if (palette_) KN_UpdatePal(palette_, m_hWnd, 1);
      return FALSE;
    case WM_TIMER:
      if (wp != kFlipTimer) return FALSE;
      // The turn takes two stages: the hundredth tick sets the flag and the next one changes the
      // panel. That makes 101 ticks of 55 ms, about 5.6 seconds a panel.
      if (g_flipPending) {
        g_panelIndex = g_panelIndex == 3 ? 0 : g_panelIndex + 1;
        sourceX = kPanels[g_panelIndex];
        g_flipPending = 0;
        RECT r{0, 0, 242, 360};
        // Only the panel area is redrawn, and without erasing it first, which avoids a flicker.
        InvalidateRect(m_hWnd, &r, FALSE);
      } else if (--g_flipCountdown == 0) {
        g_flipCountdown = 100;
        g_flipPending = 1;
      }
      return FALSE;
    case WM_DESTROY:
      KillTimer(m_hWnd, kFlipTimer);
      return FALSE;
    default:
      return FALSE;
  }
}
