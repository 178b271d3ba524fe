// The scenes: the shared load from the archive, the splash, the two picture shows
// and the surf scene. Every engine result is checked: a missing archive, member or
// palette leaves the scene black instead of passing null objects on.
#include <cstdlib>
#include <ctime>

#include "saver.h"

namespace {

// The buffer starts zeroed, so a failed call leaves an empty directory and the path becomes
// "\brx.dat".
std::string ArchivePath() {
  char dir[MAX_PATH] = {};
  GetSystemDirectory(dir, sizeof dir);
  return std::string(dir) + "\\brx.dat";
}

// A member's bytes locked for `use`; false when the member is missing.
template <class Use>
bool WithMember(const char* name, Use use) {
  // The data drive must be open already. The pointer is good only until the unlock below, so `use`
  // has to convert the bytes and not keep them. The result says that bytes were found, not that
  // `use` could make anything of them.
  KNHANDLE f = KN_OpenFileObject(name);
  if (!f) return false;
  const void* data = KN_LockFileObject(f);
  if (data) use(data, static_cast<std::uint32_t>(KN_GetFileObjectSize(f)));
  KN_UnlockFileObject(f);
  KN_CloseFileObject(f);
  return data != nullptr;
}

}  // namespace

// Users go before what they use: the scene, then the sprites attached to it, then the bitmaps
// their frames were cut from. palette_ is borrowed from the scene and is not deleted here.
Scene::~Scene() {
  if (scene_) KN_DeleteSceneObject(scene_);
  for (KNHANDLE s : sprites_) KN_DeleteAnimObject(s);
  for (KNHANDLE b : bitmaps_) KN_DeleteDibObject(b);
  if (background_) KN_DeleteDibObject(background_);
}

void Scene::RealizePalette() {
  if (palette_) KN_UpdatePal(palette_, window_, 1);
}

// On true the data drive is open and the caller must close it with KN_CloseDataDrive. True does
// not promise a palette: if that member is missing, palette_ stays 0, Picture then returns 0 and
// Present draws nothing.
bool Scene::OpenScene(const char* palette) {
  background_ = KN_CreateDibObject(W, H);
  scene_ = KN_CreateSceneObject();
  if (!KN_OpenDataDrive(ArchivePath().c_str(), 1)) return false;
  WithMember(palette, [&](const void* data, std::uint32_t) {
    // The scene gets its palette data in the set-up, so the palette can be asked for only
    // afterwards.
    KN_SetupScene(scene_, window_, background_, data);
    palette_ = KN_GetScenePalette(scene_);
  });
  return true;
}

// The bitmap belongs to the scene until its destructor, because sprite frames refer to it. Callers
// must not delete it.
KNHANDLE Scene::Picture(const char* member) {
  KNHANDLE dib = 0;
  if (!palette_) return 0;  // no palette: the scene stays black
  WithMember(member, [&](const void* data, std::uint32_t size) {
    dib = KN_GIF2Dib(data, size);
    if (dib) KN_BindDibToPalette(dib, palette_);
  });
  Own(dib);
  return dib;
}

void Scene::AddFrames(KNHANDLE sprite, KNHANDLE sheet, int w, int h, int frames) {
  for (int i = 0; i < frames; ++i) {
    // Cells stand in one row, w + 1 apart, behind a one-pixel border. With w = 170, cell 0 starts
    // at column 1 and cell 1 at column 172.
    RECT r{1 + i * (w + 1), 1, w + i * (w + 1), h};
    KN_AddAnimFrame(sprite, sheet, &r);
  }
}

KNHANDLE Scene::Sprite(KNHANDLE sheet, int w, int h, int frames, int mode) {
  // A missing picture arrives here as 0 and gives no sprite, so Picture's result can be passed
  // straight in.
  if (!sheet || !scene_) return 0;
  KNHANDLE a = KN_CreateAnimObject();
  if (!a) return 0;
  if (w == 0) {
    RECT r{0, 0, KN_GetDibWidth(sheet), KN_GetDibHeight(sheet)};
    KN_AddAnimFrame(a, sheet, &r);
  } else {
    AddFrames(a, sheet, w, h, frames);
  }
  KN_AttachAnimObjectToScene(scene_, a);
  KN_SetAnimState(a, KN_AnimHiding);
  KN_SetAnimDrawMode(a, mode);
  KN_SetAnimFrame(a, 0);
  sprites_.push_back(a);
  return a;
}

void Scene::Present(int full) {
  // Without a palette KN_SetupScene has not run, so there is nothing fit to draw.
  if (!scene_ || !palette_) return;
  if (full) KN_UpdateSceneFull(scene_); else KN_UpdateScene(scene_);
}

namespace {

// ---- Scene 0: the splash picture, drawn whole at every step -----------------------

class SplashScene : public Scene {
 public:
  using Scene::Scene;
  // This palette was created by the scene itself, unlike the borrowed palette_ of the others, so
  // it is deleted here. The picture is left to the base class through Own.
  ~SplashScene() override {
    if (pal_) KN_DeletePalObject(pal_);
  }
  // No scene object is made, since the picture is drawn straight to the window. The palette has to
  // load first because the picture is bound to it; without it picture_ stays 0 and Update draws
  // nothing.
  void Load() override {
    if (KN_OpenDataDrive(ArchivePath().c_str(), 1)) {
      pal_ = KN_CreatePalObject();
      HDC dc = GetDC(window_);
      const bool havePal = WithMember("brxsplsh.pal", [&](const void* d, std::uint32_t) {
        KN_LoadPalFromData(pal_, dc, d);
      });
      ReleaseDC(window_, dc);
      if (havePal) {
        WithMember("brxsplsh.img", [&](const void* d, std::uint32_t size) {
          picture_ = KN_GIF2Dib(d, size);
          if (picture_) KN_BindDibToPalette(picture_, pal_);
        });
        Own(picture_);
      }
      KN_CloseDataDrive();
    }
    // Set after a failure too: a scene without its archive counts as loaded and stays black.
    loaded = 1;
  }
  void Update(int) override {
    if (!picture_) return;
    HDC dc = GetDC(window_);
    // Centres a 640 x 480 picture: at 800 x 600 it starts at (80, 60). On a smaller screen the
    // start is negative and the edges are cut off.
    KN_DisplayDib(picture_, dc, W / 2 - 320, H / 2 - 240);
    ReleaseDC(window_, dc);
  }
  void RealizePalette() override {
    if (pal_) KN_UpdatePal(pal_, window_, 1);
  }
  // With no sprites to hide, the direct drawing has to be painted over.
  void Finish() override {
    HDC dc = GetDC(window_);
    RECT r{0, 0, W, H};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(window_, dc);
  }

 private:
  KNHANDLE pal_ = 0, picture_ = 0;
};

// ---- Scenes 4 and 5: pictures dissolving in one after another ----------------------

struct ShowPicture {
  // The pointer is kept, not the text, so the name must outlive the show. MakeScene passes
  // literals.
  const char* member;
  bool topRight;
};

// Each entry of order_ is an index into pictures_ and, in parallel, into shown_, so it must stay
// below the number of pictures. The order must not be empty.
class PictureShow : public Scene {
 public:
  PictureShow(HWND w, int width, int height, const char* palette, std::vector<ShowPicture> pictures,
              std::vector<int> order)
      : Scene(w, width, height), palName_(palette), pictures_(std::move(pictures)), order_(std::move(order)) {}
  void Load() override {
    if (OpenScene(palName_)) {
      // Each picture keeps its slot even when it fails to load, as a 0, so the indices in order_
      // stay valid. If the archive does not open, shown_ stays empty and Update works with 0.
      shown_.assign(pictures_.size(), 0);
      for (std::size_t i = 0; i < pictures_.size(); ++i) {
        KNHANDLE dib = Picture(pictures_[i].member);
        KNHANDLE s = Sprite(dib, 0, 0, 1, KN_DrawDissolve);
        if (s) {
          const int w = KN_GetDibWidth(dib), h = KN_GetDibHeight(dib);
          // The two corners are top right and bottom left. A picture 200 wide on an 800 wide
          // screen starts at x = 600.
          if (pictures_[i].topRight) KN_SetAnimLocation(s, W - w, 0, KN_KeepZOrder);
          else KN_SetAnimLocation(s, 0, H - h, KN_KeepZOrder);
        }
        shown_[i] = s;
      }
      KN_CloseDataDrive();
    }
    loaded = 1;
  }
  void Update(int full) override {
    KNHANDLE p = shown_.empty() ? 0 : shown_[static_cast<std::size_t>(order_[static_cast<std::size_t>(current_)])];
    // The test sees the value before the decrement, so it holds on the picture's 20th step. A
    // round of six pictures takes 120 steps and one of five takes 100; then g_sceneDone is raised
    // and the show begins again.
    if (stepsLeft_-- == 1) {
      KN_SetAnimState(p, KN_AnimHiding);
      stepsLeft_ = 20;
      fade_ = 134;
      if (++current_ >= static_cast<int>(order_.size())) {
        current_ = 0;
        g_sceneDone = 1;
      }
    }
    KN_SetAnimState(p, KN_AnimShown);
    // From 134 the first picture gets 100, 66, 32 and then 0, where it stays.
    fade_ = fade_ - 34 < 0 ? 0 : fade_ - 34;
    KN_SetAnimFadePercent(p, fade_);
    Present(full);
  }
  void Finish() override {
    for (KNHANDLE s : shown_) KN_SetAnimState(s, KN_AnimHiding);
    Present(0);
  }

 private:
  const char* palName_;
  std::vector<ShowPicture> pictures_;
  std::vector<int> order_;
  std::vector<KNHANDLE> shown_;
  int current_ = 0, stepsLeft_ = 20, fade_ = 134;
};

// ---- Scene 3: the surfer, the spray and the muck -----------------------------------

int g_surfSteps = 0;

// Two things run side by side. The surfer alternates between a still glide that is moved by hand
// and the stand and cut animations, while puff and muck cross the screen on their own in Drift.
class SurfScene : public Scene {
 public:
  using Scene::Scene;
  void Load() override {
    srand(static_cast<unsigned>(time(nullptr)));
    // The counter is a global and outlives the scene object, so each load starts it afresh.
    g_surfSteps = 0;
    if (OpenScene("surf.pal")) {
      KNHANDLE puffSheet = Picture("puff_8.img"), muckSheet = Picture("muck000.img");
      puff_ = Sprite(puffSheet, 170, 131, 15, KN_DrawTransparent);
      KN_SetAnimLocation(puff_, -200, 0, 2);
      KN_SetAnimDelta(puff_, 6, 2);
      KN_SetAnimState(puff_, KN_AnimShown);
      muck_ = Sprite(muckSheet, 127, 135, 11, KN_DrawTransparent);
      // Far to the left, so the muck comes in well after the puff. Drift does not turn it round
      // there, because muckRight_ starts at 1 and the left limit is not tested on the way right.
      KN_SetAnimLocation(muck_, -1200, -400, 0);
      KN_SetAnimDelta(muck_, 6, 2);
      KN_SetAnimState(muck_, KN_AnimShown);
      // The mirrored frames must be added after the normal ones: Drift counts on them starting at
      // index 15 for the puff and 11 for the muck.
      Mirror(puffSheet, puff_, 170, 131, 15);
      Mirror(muckSheet, muck_, 127, 135, 11);
      glide_ = Sprite(Picture("glid0001.img"), 145, 168, 1, KN_DrawTransparent);
      stand_ = Sprite(Picture("stal0.img"), 151, 175, 10, KN_DrawTransparent);
      cut_ = Sprite(Picture("cut0.img"), 381, 242, 18, KN_DrawTransparent);
      for (KNHANDLE s : {glide_, stand_, cut_}) KN_SetAnimLocation(s, -400, -400, 10);
      order_[0] = glide_, order_[1] = stand_, order_[2] = glide_, order_[3] = cut_;
      order_[4] = glide_, order_[5] = stand_, order_[6] = glide_, order_[7] = cut_;
      current_ = glide_;
      KN_SetAnimState(current_, KN_AnimShown);
      // The first glide passes off screen; Switch brings the next figure to its place.
      KN_SetAnimLocation(current_, -400, -400, 10);
      KN_CloseDataDrive();
    }
    loaded = 1;
  }
  void Update(int full) override {
    const int baseX = W / 3, baseY = H / 3;
    if (current_ && current_ != glide_) {
      // Stand and cut advance on every second step, so the ten frames of stand last about 20
      // steps. When no next frame is left, the next figure takes over.
      if (++g_surfSteps % 2 == 1) {
        if (!KN_SetAnimNextFrame(current_)) Switch(baseX, baseY);
      }
    } else if (current_) {
      // The first glide has 10 steps and later ones 20, so the index into the table runs from at
      // most 19 down to 0.
      if (--stepsLeft_ >= 0) {
        static constexpr int kWobble[20] = {0, 1, 0, 1, 1, -2, -1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 1, -1, 0};
        std::int32_t at[2] = {0, 0};
        KN_GetAnimLocation(glide_, at);
        // Successive glides bob, move right and up, or move back left and down. Twenty steps of
        // the second kind shift the figure by 40 and -20. Switch places each glide anew, so the
        // shifts do not add up.
        if (moveMode_ == 0) at[1] += kWobble[stepsLeft_];
        else if (moveMode_ == 1) at[0] += 2, at[1] -= 1;
        else at[0] -= 2, at[1] += 1;
        KN_SetAnimLocation(glide_, at[0], at[1], 10);
      } else {
        stepsLeft_ = 20;
        moveMode_ = (moveMode_ + 1) % 3;
        Switch(baseX, baseY);
      }
    }
    Drift(puff_, puffRight_, puffFrame_, W, 2, 6, 15);
    Drift(muck_, muckRight_, muckFrame_, W + 100, 0, 8, 11);
    Present(full);
  }
  void Finish() override {
    for (KNHANDLE s : {glide_, stand_, cut_, puff_, muck_}) KN_SetAnimState(s, KN_AnimHiding);
    Present(0);
  }

 private:
  // Adds the sheet mirrored left to right as more frames of the sprite.
  void Mirror(KNHANDLE sheet, KNHANDLE sprite, int w, int h, int frames) {
    if (!sheet || !sprite) return;
    const int sw = KN_GetDibWidth(sheet), sh = KN_GetDibHeight(sheet);
    HDC screen = GetDC(window_);
    // GDI needs device contexts for the flip, so the sheet is first copied into one such bitmap
    // and then stretched into another.
    KNHANDLE mirrored = KN_CreateAlgoDibObject(screen, palette_, sw, sh);
    KNHANDLE copy = KN_CreateAlgoDibObject(screen, palette_, sw, sh);
    ReleaseDC(window_, screen);
    if (mirrored && copy) {
      KN_DibTransfer(sheet, copy, 0, 0, sw, sh, 0, 0, 0);
      HDC to = KN_GetAlgoDibDC(mirrored), from = KN_GetAlgoDibDC(copy);
      // The negative width reads the source from its last column backwards. The cells fall on
      // AddFrames' grid again if the sheet is frames * (w + 1) + 1 wide, 2566 for the puff, and
      // then come in reverse order.
      StretchBlt(to, 0, 0, sw, sh, from, sw - 1, 0, -sw, sh, SRCCOPY);
      KN_ReleaseAlgoDibDC(mirrored, to);
      KN_ReleaseAlgoDibDC(copy, from);
      // The mirrored sheet must live as long as the frames cut from it; the copy is needed only
      // for the flip.
      Own(mirrored);
      AddFrames(sprite, mirrored, w, h, frames);
    } else if (mirrored) {
      KN_DeleteDibObject(mirrored);
    }
    if (copy) KN_DeleteDibObject(copy);
  }
  void Switch(int baseX, int baseY) {
    // One offset for each place in order_, making up for the different cell sizes. On an 800 x 600
    // screen the base is (266, 200), so the cut at place 3 starts at (122, 146).
    static constexpr int kOffset[7][2] = {{0, 0}, {3, 3}, {0, 0}, {144, 54}, {0, 0}, {3, 3}, {0, 0}};
    KN_SetAnimState(current_, KN_AnimHiding);
    sheetIndex_ = sheetIndex_ == 6 ? 0 : sheetIndex_ + 1;
    current_ = order_[sheetIndex_];
    KN_SetAnimLocation(current_, baseX - kOffset[sheetIndex_][0], baseY - kOffset[sheetIndex_][1], 10);
    KN_SetAnimFrame(current_, 0);
    KN_SetAnimState(current_, KN_AnimShown);
  }
  // A figure crossing the screen and coming back mirrored: frames 0 to n - 1 face
  // right, n to 2n - 1 (the mirrored sheet) face left.
  void Drift(KNHANDLE s, int& right, int& frame, int limit, int z, int dx, int n) {
    if (!s) return;
    std::int32_t at[2] = {0, 0};
    KN_GetAnimLocation(s, at);
    if (right) {
      if (at[0] > limit) {
        right = 0;
        // The return starts 100 to 163 pixels beyond the right edge, so the time of the next entry
        // varies.
        KN_SetAnimLocation(s, W + 100 + (rand() & 63), 0, z);
        KN_SetAnimDelta(s, -dx, 2);
        frame = n;
      } else {
        frame = frame + 1 >= n ? 0 : frame + 1;
      }
    } else if (at[0] < -300) {
      right = 1;
      // Starting at -100 to -163 is well inside the -300 limit that ended the leftward trip.
      KN_SetAnimLocation(s, -100 - (rand() & 63), 0, z);
      KN_SetAnimDelta(s, dx, 2);
      frame = 0;
    } else {
      // For the puff, n = 15: frames 15 to 29 repeat on the way left.
      frame = frame + 1 >= 2 * n ? n : frame + 1;
    }
    // If the mirrored frames could not be made, the higher numbers are refused and the count goes
    // back to 0.
    if (!KN_SetAnimFrame(s, frame)) frame = 0;
  }

  KNHANDLE puff_ = 0, muck_ = 0, glide_ = 0, stand_ = 0, cut_ = 0, current_ = 0;
  KNHANDLE order_[8] = {};
  int puffFrame_ = 0, muckFrame_ = 0;
  int sheetIndex_ = 0, stepsLeft_ = 10, moveMode_ = 0, puffRight_ = 1, muckRight_ = 1;
};

}  // namespace

// The caller owns the scene, which stays empty until its Load is called. Numbers outside 1 to 5
// give the splash.
std::unique_ptr<Scene> MakeScene(int number, HWND window, int width, int height) {
  switch (number) {
    case 1: return MakeSkateScene(window, width, height);
    case 2: return MakeKykScene(window, width, height);
    case 3: return std::make_unique<SurfScene>(window, width, height);
    case 4:
      // The order 0, 4, 2, 3, 1, 5 takes a top right and a bottom left picture by turns.
      return std::make_unique<PictureShow>(
          window, width, height, "cast.pal",
          std::vector<ShowPicture>{{"boss1.img", true}, {"gangster.img", true}, {"hooker.img", true},
                                   {"pink.img", false}, {"redcap.img", false}, {"skinny.img", false}},
          std::vector<int>{0, 4, 2, 3, 1, 5});
    case 5:
      return std::make_unique<PictureShow>(
          window, width, height, "envir.pal",
          std::vector<ShowPicture>{{"house.img", true}, {"cab.img", false}, {"scull.img", true},
                                   {"plant.img", true}, {"palmtree.img", false}},
          std::vector<int>{0, 1, 2, 3, 4});
    default: return std::make_unique<SplashScene>(window, width, height);
  }
}
