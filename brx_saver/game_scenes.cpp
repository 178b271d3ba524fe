// Scenes 1 and 2: the skate and fighter games loaded from the archive, their sprites
// made from the sheets, stepped and drawn by the scene object.
#include <cstdlib>
#include <map>
#include <string>

#include "games.h"
#include "saver.h"

namespace {

// Runs either game as a scene: the factories at the end choose the game and palette, Load() turns
// the archive's sheets into sprites for records 1 to 15 and hands them to the game, and Update()
// then steps and presents it. Load() must succeed before stepping starts; until then Update() just
// presents. StdRand() is the games' source of random numbers.
int StdRand() { return std::rand(); }

template <class Game>
class GameScene : public Scene {
 public:
  GameScene(HWND w, int width, int height, const char* palette)
      : Scene(w, width, height), game(width, height, StdRand), pal_(palette) {}
  ~GameScene() override {
    HDC dc = GetDC(window_);
    RECT r{0, 0, W, H};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(window_, dc);
    if (cd_) KN_DeleteCDAudioObject(cd_);
  }
  void Load() override {
    if (OpenScene(pal_)) {
      if (palette_) {
        std::map<std::string, KNHANDLE> sheets;
        std::array<KNHANDLE, 16> sprites{};
        for (int a = 1; a <= 15; ++a) {
          const auto s = SheetOf(a);
          auto it = sheets.find(s.member);
          // Records often share a sheet, so each member is loaded once: skate records 1 to 5 all
          // cut their sprites from one cone.img picture.
          if (it == sheets.end()) it = sheets.emplace(s.member, Picture(s.member)).first;
          sprites[static_cast<std::size_t>(a)] = Sprite(it->second, s.w, s.h, s.frames, KN_DrawTransparent);
        }
        game.Setup(sprites);
        ready_ = true;
      }
      KN_CloseDataDrive();
    }
    // Set even when the palette or archive failed to open; ready_ is what tells whether the game
    // can step.
    loaded = 1;
    CWinApp* app = AfxGetApp();
    ConfigValue(app, "AnimSpeed", 0, 0, 0x7fffffff);  // read and not used
    ConfigValue(app, "MIDI", 1);
    if (ConfigValue(app, "CDAudio", 0)) {
      cd_ = KN_CreateCDAudioObject(window_);
      if (cd_) KN_PlayCDAudio(cd_, ConfigValue(app, "CDTrack", 1, 1, 99));
    }
  }
  void Update(int full) override {
    if (!ready_) return Present(full);
    KN_SortScene(scene_, 1);
    game.Step();
    Present(full);
  }

  Game game;

 private:
  static typename Game::Sheet SheetOf(int a);
  const char* pal_;
  bool ready_ = false;
  KNHANDLE cd_ = 0;
};

template <>
SkateGame::Sheet GameScene<SkateGame>::SheetOf(int a) {
  // Two lookups: record 8 maps to sheet 2, scrnrat.img. Record 0 maps to -1 and must not be
  // passed.
  return SkateGame::kSheets[SkateGame::kRecordSheet[a]];
}
template <>
KykGame::Sheet GameScene<KykGame>::SheetOf(int a) {
  return KykGame::kRecords[a];
}

}  // namespace

std::unique_ptr<Scene> MakeSkateScene(HWND window, int width, int height) {
  return std::make_unique<GameScene<SkateGame>>(window, width, height, "skate.pal");
}

std::unique_ptr<Scene> MakeKykScene(HWND window, int width, int height) {
  return std::make_unique<GameScene<KykGame>>(window, width, height, "kyk.pal");
}
