/*
 * Runs a screen saver that draws a face at a random place on a timer, keeps it for a while, then
 * wipes it to black. Window messages drive it: creation loads settings, bitmaps and sound into the
 * shared faceRun and starts the timer, each timer message performs one step, and destruction
 * releases what was loaded. Deciding what a tick does is kept apart from drawing it, in a function
 * that depends only on its arguments, so the cycle can be stepped without a window. In preview
 * mode no timer is started and a centred text is painted instead.
 */
#include "saver.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "artwork.h"

FaceRun faceRun;

namespace {

const char kPreviewText[] = "Cliquez sur 'Aperçu'";

std::string read_text(const char* key, const char* def) {
  // Room for 400 characters and the terminator; a longer value comes back cut.
  char buf[kMaxSoundFile + 1] = {};
  GetPrivateProfileString(kSection, key, def, buf, sizeof buf, kIniFile);
  return buf;
}

// Text that is not a number reads as 0, which the callers then clamp or take as off.
int read_number(const char* key, const char* def) { return std::atoi(read_text(key, def).c_str()); }

int rand_draw() { return crt_rand(); }

void play_face_sound(const FaceRun& run) {
  // SND_NOSTOP lets a sound that is still playing finish and drops the new one; SND_NODEFAULT
  // keeps a missing file silent instead of sounding the system default.
  const DWORD flags = SND_ASYNC | SND_NODEFAULT | SND_NOSTOP;
  if (run.settings.soundSource == IDC_BUILTIN) {
    if (run.soundData) PlaySound(static_cast<LPCSTR>(run.soundData), nullptr, flags | SND_MEMORY);
  } else if (!run.settings.soundFile.empty()) {
    // The user's file is only ever played as a sound, by its name.
    PlaySound(run.settings.soundFile.c_str(), nullptr, flags | SND_FILENAME);
  }
}

void tick(HWND hwnd) {
  FaceRun& run = faceRun;
  ++run.ticks;
  TickStep step = NextTick(run.phase, run.settings.waitTicks, run.settings.showTicks);
  HDC dc = GetDC(hwnd);
  HDC mem = CreateCompatibleDC(dc);
  if (step.action == TickAction::Face) {
    int x = FaceOrigin(run.screenWidth, kFaceWidth, rand_draw);
    int y = FaceOrigin(run.screenHeight, kFaceHeight, rand_draw);
    int face = crt_rand() % kFaceCount;
    // Kept in faceRun because the transition ticks come much later and must hit the same spot.
    run.face = RECT{x, y, x + kFaceWidth, y + kFaceHeight};
    HGDIOBJ old = SelectObject(mem, run.faces);
    BitBlt(dc, x, y, kFaceWidth, kFaceHeight, mem, face * kFaceWidth, 0, SRCCOPY);
    SelectObject(mem, old);
    ++run.facesShown;
    if (run.settings.soundOn) play_face_sound(run);
  } else if (step.action == TickAction::Transition) {
    if (run.settings.transitionOn) {
      HGDIOBJ old = SelectObject(mem, run.transition);
      // Black in the strip frame clears the screen and white keeps it. The face is not redrawn
      // between frames, so what one frame clears stays cleared.
      BitBlt(dc, run.face.left, run.face.top, kFaceWidth, kFaceHeight, mem, step.frame * kFaceWidth, 0, SRCAND);
      SelectObject(mem, old);
    } else {
      // The first of the seven transition ticks already blackens the face; the others repeat it,
      // so the cycle keeps its length.
      PatBlt(dc, run.face.left, run.face.top, kFaceWidth, kFaceHeight, BLACKNESS);
    }
  }
  run.phase = step.nextPhase;
  ValidateRect(hwnd, &run.face);
  DeleteDC(mem);
  ReleaseDC(hwnd, dc);
}

void paint_preview(HWND hwnd) {
  RECT rc{};
  GetClientRect(hwnd, &rc);
  HDC dc = GetDC(hwnd);
  SetTextAlign(dc, TA_CENTER);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));  // readable on the black preview
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  TextOut(dc, rc.right / 2, (rc.bottom - tm.tmHeight) / 2, kPreviewText, int(sizeof kPreviewText - 1));
  ReleaseDC(hwnd, dc);
  // GetDC, unlike BeginPaint, leaves the update region set, so it is cleared here to mark the
  // paint as done.
  ValidateRect(hwnd, nullptr);
}

void start(HWND hwnd) {
  FaceRun& run = faceRun;
  run = FaceRun{};
  run.settings = ReadFaceSettings();
  HINSTANCE inst = GetModuleHandle(nullptr);
  run.faces = LoadBitmap(inst, MAKEINTRESOURCE(IDB_FACES));
  run.transition = LoadBitmap(inst, MAKEINTRESOURCE(IDB_TRANSITION));
  if (HRSRC r = FindResource(inst, MAKEINTRESOURCE(IDR_CHIME), kSoundType)) {
    run.sound = LoadResource(inst, r);
    run.soundData = run.sound ? LockResource(run.sound) : nullptr;
  }
  run.screenWidth = GetSystemMetrics(SM_CXSCREEN);
  run.screenHeight = GetSystemMetrics(SM_CYSCREEN);
  crt_srand(static_cast<unsigned>(plat_time(nullptr)));
  char title[32] = {};
  GetWindowText(hwnd, title, sizeof title);
  run.previewMode = std::string(title) == "Preview";
  if (!run.previewMode) SetTimer(hwnd, kTimerId, kTickMs, nullptr);
  run.phase = 1;
}

void finish(HWND hwnd) {
  FaceRun& run = faceRun;
  // Stops the asynchronous sound first, as it may still be reading the resource memory released
  // below.
  PlaySound(nullptr, nullptr, 0);
  if (run.faces) DeleteObject(run.faces);
  if (run.transition) DeleteObject(run.transition);
  if (run.sound) FreeResource(run.sound);
  run.faces = run.transition = nullptr;
  run.sound = nullptr;
  run.soundData = nullptr;
  KillTimer(hwnd, kTimerId);
}

}  // namespace

FaceSettings ReadFaceSettings(const char* wait_default) {
  FaceSettings s;
  s.showTicks = std::clamp(read_number("TimerVisage", "10"), 10, 100);
  s.waitTicks = std::clamp(read_number("TimerAttente", wait_default), 1, 100);
  s.soundFile = read_text("NomFichierSon", "");
  s.soundOn = read_number("Son", "1") != 0;
  s.transitionOn = read_number("Transition", "1") != 0;
  // Only the exact text "defaut", or a missing key, picks the built-in sound; other values pick
  // the user's file.
  s.soundSource = read_text("TypeFichierSon", "defaut") == "defaut" ? IDC_BUILTIN : IDC_OTHER;
  return s;
}

// Positive phases count waiting and showing; zero and below count transition frames. With wait 1
// and show 10, phase 1 draws the face, 2 to 10 keep it, 11 is turned into 0 and plays frame 0,
// then -1 to -6 play frames 1 to 6 and the phase returns to 1. A cycle lasts wait + show + 6
// ticks, here 17.
TickStep NextTick(int phase, int wait, int show) {
  if (phase > 0 && phase < wait) return {TickAction::Wait, 0, phase + 1};
  if (phase == wait) return {TickAction::Face, 0, phase + 1};
  if (phase > wait && phase < wait + show) return {TickAction::Show, 0, phase + 1};
  if (phase > 0) phase = 0;
  int frame = -phase;
  return {TickAction::Transition, frame, frame >= kTransitionFrames - 1 ? 1 : phase - 1};
}

int FaceOrigin(int screen_extent, int face_extent, int (*rnd)()) {
  int room = screen_extent - face_extent;
  // The draw must not be negative. An 800 screen and a 160 face leave 640, so a draw of 1000 gives
  // 360.
  return room > 0 ? rnd() % room : 0;
}

void FileErrorBox(long code, HWND hwnd, const char* file) {
  // Read before another call can overwrite the last error.
  if (code == -1) code = static_cast<long>(GetLastError());
  char text[600];
  UINT icon = MB_ICONSTOP;
  switch (code) {
    case 2:
      std::snprintf(text, sizeof text, "%s",
                    "Erreur lors de la lecture du fichier :\n"
                    " - le fichier spécifié n'est pas un fichier son valide\n"
                    " - un fichier son est peut-être déjà en lecture.\n\n"
                    "Dans ce dernier cas, veuillez entre la fin de la lecture en cours ou la stopper.\n"
                    "Si le problème persiste, veuillez le signaler à l'adresse se trouvant dans la boîte "
                    "'à propos de'.");
      icon = MB_ICONEXCLAMATION;
      break;
    case 3:
      std::snprintf(text, sizeof text, "%s",
                    "Erreur lors du chargement du fichier son par defaut en mémoire.\n"
                    "Si le problème persiste, veuillez le signaler à l'adresse se trouvant dans la boîte "
                    "'à propos de'.");
      icon = MB_ICONEXCLAMATION;
      break;
    case 5:
      std::snprintf(text, sizeof text,
                    "Accès au fichier '%s' refusé.\nVous n'avez pas les bons droits. Contactez votre administrateur.",
                    file ? file : "");
      break;
    default:
      std::snprintf(text, sizeof text,
                    "Une erreur indéterminée s'est produite, numéro : 0x%08lx.\n"
                    "Veuillez contacter l'auteur du programme. Vous trouverez les coordonnées dans la rubrique "
                    "'A propos de'.",
                    static_cast<unsigned long>(code) & 0xFFFFFFFFul);
      // The mask above keeps eight digits where long has 64 bits: -2 prints as 0xfffffffe.
      break;
  }
  MessageBox(hwnd, text, kCaption, MB_OK | icon);
}

LRESULT WINAPI ScreenSaverProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE:
      start(hwnd);
      break;
    case WM_PAINT:
      if (faceRun.previewMode) paint_preview(hwnd);
      break;
    case WM_TIMER:
      if (wp == kTimerId) tick(hwnd);
      break;
    case WM_DESTROY:
      finish(hwnd);
      break;
    default:
      break;
  }
  return DefScreenSaverProc(hwnd, msg, wp, lp);
}

BOOL WINAPI RegisterDialogClasses(HANDLE) { return TRUE; }
