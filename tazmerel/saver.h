// The faces saver: faces at random places with a sound, wiped out through a
// transition strip; its settings, its run state and its French settings dialog.
#pragma once
#include <string>

#include "scrnsave.h"

inline constexpr char kIniFile[] = "control.ini";
inline constexpr char kSection[] = "Screen Saver.TazmerelSaver";
inline constexpr char kCaption[] = "Tazmerel Saver";
inline constexpr UINT_PTR kTimerId = 1;
inline constexpr UINT kTickMs = 60;
inline constexpr int kMaxSoundFile = 400;

// Resources.
inline constexpr int IDI_FACE = 100;
inline constexpr int IDI_FACE_BLINK = 114;
inline constexpr int IDB_FACES = 103;
inline constexpr int IDB_TRANSITION = 107;
inline constexpr int IDR_CHIME = 115;
inline constexpr char kSoundType[] = "WAV";

// Dialog 2003 and its controls; the two radio buttons' ids are also the sound sources.
inline constexpr int IDC_SOUND = 1002;
inline constexpr int IDC_TRANSITION = 1003;
inline constexpr int IDC_SHOW_BAR = 1006;
inline constexpr int IDC_SOUND_FILE = 1007;
inline constexpr int IDC_WAIT_BAR = 1008;
inline constexpr int IDC_BUILTIN = 1009;
inline constexpr int IDC_OTHER = 1010;
inline constexpr int IDC_PICTURE = 1011;
inline constexpr int IDC_ABOUT = 3;
inline constexpr int IDC_BROWSE = 4;
inline constexpr int IDC_PLAY = 5;

struct FaceSettings {
  int showTicks = 10;  // 10..100
  int waitTicks = 10;  // 1..100
  bool soundOn = true;
  bool transitionOn = true;
  int soundSource = IDC_BUILTIN;
  std::string soundFile;
};

// Reads the section; numbers are kept in the dialog's ranges. `wait_default` is the
// text taken when "TimerAttente" is missing ("10" for the saver, "1" for the dialog).
FaceSettings ReadFaceSettings(const char* wait_default = "10");

// One tick of the cycle: wait, show a face, keep it, then seven transition frames.
enum class TickAction { Wait, Face, Show, Transition };
struct TickStep {
  TickAction action;
  int frame;       // the transition frame (0..6) for Transition
  int nextPhase;
};
TickStep NextTick(int phase, int wait, int show);

// Where a face of `face_extent` starts along a screen of `screen_extent`: a draw of
// `rnd` modulo the room left, or 0 when there is no room.
int FaceOrigin(int screen_extent, int face_extent, int (*rnd)());

// What the running saver holds.
struct FaceRun {
  FaceSettings settings;
  int phase = 1;
  RECT face{0, 0, 0, 0};
  int screenWidth = 0, screenHeight = 0;
  HBITMAP faces = nullptr;
  HBITMAP transition = nullptr;
  HGLOBAL sound = nullptr;
  const void* soundData = nullptr;
  bool previewMode = false;
  int ticks = 0;        // timer ticks handled
  int facesShown = 0;
};
extern FaceRun faceRun;

// The French error boxes, captioned "Tazmerel Saver"; code -1 stands for the last error.
void FileErrorBox(long code, HWND hwnd, const char* file);
