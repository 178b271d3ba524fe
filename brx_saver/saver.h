// brx.scr: the application, its full-screen window, the scene sequence and the
// configuration dialog, on the application framework and the engine brx.dll.
#pragma once
#include <memory>
#include <string>

#include "afx.h"
#include "brx.h"

inline constexpr char kCompany[] = "Vossmere Orlimar";
inline constexpr char kAppName[] = "Brx Screen Saver";
inline constexpr char kSection[] = "Config";
inline constexpr int IDS_DESCRIPTION = 1;
inline constexpr int IDC_BLANK_CURSOR = 130;
inline constexpr int IDD_CONFIG = 131;
inline constexpr int IDC_CDAUDIO = 1002, IDC_TRACK = 1007, IDC_ENTIRECD = 1010, IDC_RANDOM = 1015,
                     IDC_WAVEMUSIC = 1016, IDC_SLIDESHOW = 1017;
inline constexpr DWORD kStepMs = 33;

// ---- Pure rules -------------------------------------------------------------------

enum class LaunchMode { Saver, Config, None };
// The whole command line after the program name, compared without regard to case.
LaunchMode ParseCommandLine(const std::string& args);

// True when the pointer has moved more than 3 pixels (x plus y) from the first place.
bool MovedTooFar(POINT first, POINT now);

// Where a button press nudges the cursor: asked (x + 1, y + 1), read back `got`.
POINT NudgedCursor(POINT asked, POINT got);

// A registry value with its default when it is missing or out of [lo, hi].
int ConfigValue(CWinApp* app, const char* name, int def, int lo = 0, int hi = 1);

// The next CD track after a notification in whole-CD mode: wraps past the last to 1.
int NextCdTrack(int current, int count);

// Which scene comes next: the fixed cycle, or random picks from two groups of three.
struct SceneChooser {
  static constexpr int kCycle[10] = {0, 1, 0, 2, 0, 3, 0, 4, 0, 5};
  static constexpr int kPictures[3] = {0, 4, 5};
  static constexpr int kAnimated[3] = {1, 2, 3};
  int cycleIndex = 0;
  int pictureTurn = 1;
  bool pictureUsed[3] = {true, false, false};  // the splash counts as shown
  bool animatedUsed[3] = {false, false, false};
  // `rand` gives the next number of the seeded generator.
  int Next(bool random, bool slideShow, int (*rand)());
};

// The steps a scene is shown for.
int SceneSteps(int scene);

// ---- Scenes -----------------------------------------------------------------------

extern int g_sceneDone;

class Scene {
 public:
  Scene(HWND window, int width, int height) : window_(window), W(width), H(height) {}
  virtual ~Scene();
  virtual void Update(int full) = 0;
  virtual void Load() = 0;
  virtual void RealizePalette();
  virtual void Finish() {}
  int loaded = 0;

 protected:
  // The shared load: black background, archive, palette into the scene. False when
  // the archive is missing (the scene then stays black).
  bool OpenScene(const char* palette);
  // A picture of the open archive bound to the scene palette, or 0.
  KNHANDLE Picture(const char* member);
  // A sprite of `frames` cells of w x h from the sheet (the whole bitmap when w is 0),
  // attached to the scene, hiding, in the draw mode, at frame 0.
  KNHANDLE Sprite(KNHANDLE sheet, int w, int h, int frames, int mode);
  void AddFrames(KNHANDLE sprite, KNHANDLE sheet, int w, int h, int frames);
  void Own(KNHANDLE bitmap) { if (bitmap) bitmaps_.push_back(bitmap); }
  void Present(int full);

  HWND window_;
  int W, H;
  KNHANDLE scene_ = 0, background_ = 0, palette_ = 0;
  std::vector<KNHANDLE> bitmaps_, sprites_;
};

std::unique_ptr<Scene> MakeScene(int number, HWND window, int width, int height);
std::unique_ptr<Scene> MakeSkateScene(HWND window, int width, int height);
std::unique_ptr<Scene> MakeKykScene(HWND window, int width, int height);

// ---- Windows ----------------------------------------------------------------------

class CSaverWnd : public CWnd {
 public:
  BOOL Create();
  LRESULT WindowProc(UINT message, WPARAM wp, LPARAM lp) override;
  virtual void OnNumPadKey(int) {}
  void PostNcDestroy() override { delete this; }
};

class CAnimSaverWnd : public CSaverWnd {
 public:
  ~CAnimSaverWnd() override;
  BOOL Create();
  void Step();
  void OnNumPadKey(int key) override;
  BOOL OnMessage(UINT message, WPARAM wp, LPARAM lp, LRESULT& result) override;
  LRESULT OnMciNotify();

  std::unique_ptr<Scene> scene;
  SceneChooser chooser;
  int width = 0, height = 0;
  KNHANDLE cdPlayer = 0;
  int currentTrack = 1, entireCD = 0, trackCount = 0, countdown = 125;
  int random = 1, waveMusic = 0, slideShow = 1;
  int sceneNumber = 0;
};

class CConfigDlg : public CDialog {
 public:
  CConfigDlg(HWND parent) : CDialog(IDD_CONFIG, parent) {}
  ~CConfigDlg() override;
  int cdAudio = 0, entireCD = 0, random = 0, waveMusic = 0, slideShow = 1, cdTrack = 1;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wp, LPARAM lp) override;
  void OnOK() override;
  BOOL OnMessage(UINT message, WPARAM wp, LPARAM lp, LRESULT& result) override;
  int sourceX = 0;

 private:
  void FillTracks();
  KNHANDLE picture_ = 0, palette_ = 0;
};

class CSaverApp : public CWinApp {
 public:
  CSaverApp() : CWinApp(kAppName) {}
  BOOL InitInstance() override;
  BOOL OnIdle(LONG count) override;
  CAnimSaverWnd* anim = nullptr;

 private:
  DWORD last_ = 0;
  bool noted_ = false;
};
