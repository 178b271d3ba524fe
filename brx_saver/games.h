// The two self-running games: the skater (scene 1) and the fighter (scene 2). Each
// game works on sprites it is given, so it runs the same in the scene and in tests.
#pragma once
#include <array>

#include "world.h"

// Values kept from one showing of the skate scene to the next.
struct SkateState {
  int tick = 0, actionSteps = 23, crashCooldown = 0, slidePos1 = 0, slidePos2 = 0, ratSeqIndex = 0, pushCount = 0;
};
extern SkateState g_skate;

class SkateGame : public brx_world::World {
 public:
  // Records: 1-5 cones, 6-7 sawhorses, 8 the screen rat, 9 glide, 10 ollie, 11 push,
  // 12 rotate, 13 face plant, 14 slide 1, 15 slide 2.
  enum Kind { kGlide, kOllie, kFacePlant, kPush, kRotate, kSlide1, kSlide2, kCone, kSawhorse, kRat };
  static constexpr int kActionSheet[8] = {9, 10, 14, 11, 11, 12, 15, 13};
  static constexpr int kOffsets[8][2] = {{0, 0}, {31, 74}, {4, 23}, {17, 2}, {17, 2}, {9, 7}, {23, 5}, {273, 67}};
  struct Sheet { const char* member; int w, h, frames, percent, kind; };
  static constexpr Sheet kSheets[10] = {
      {"cone.img", 50, 50, 1, 40, kCone},          {"sawhorse.img", 61, 71, 1, 20, kSawhorse},
      {"scrnrat.img", 81, 82, 24, 40, kRat},       {"glide.img", 62, 142, 1, 20, kGlide},
      {"ollie1.img", 118, 222, 12, 20, kOllie},    {"push1.img", 84, 154, 8, 20, kPush},
      {"rotate1.img", 97, 158, 9, 20, kRotate},    {"facep.img", 377, 229, 27, 10, kFacePlant},
      {"brxsld1.img", 94, 168, 11, 10, kSlide1},   {"brxsld2.img", 94, 168, 12, 10, kSlide2}};
  // The sheet of each record 1 to 15 (an index into kSheets).
  static constexpr int kRecordSheet[16] = {-1, 0, 0, 0, 0, 0, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9};

  SkateGame(int width, int height, brx_world::RandFn rand);
  // Sprites of records 1 to 15 (index 0 unused); places the world and the skater.
  void Setup(const std::array<KNHANDLE, 16>& sprites);
  // One step: the skater, then every object by its kind.
  void Step();

  int slideMode = 0;
  int ratFrameDelay = 1;

 private:
  void SkaterStep();
  void ConeStep(int a);
  void SawhorseStep(int a);
  void RatStep(int a);
  void PlaceCone(int a);
  void PlaceSawhorse(int a);
  void EnterAction(int next);
  static int NextAction(int a);
};

// Values kept from one showing of the fighter scene to the next.
struct KykState {
  int glideSteps = 20;
  int bridgeRecord = 1, firstFlame = 3, firstPole = 5;
  int anchorX = 0, anchorY = 0, bridgeZ = 0;
  int flameX[2] = {8000, 8000}, flameY[2] = {8000, 8000}, torchZ[2] = {100, 100};
};
extern KykState g_kyk;

class KykGame : public brx_world::World {
 public:
  // Records: 1 front bridge, 2 back bridge, 3-4 flames, 5-6 poles, 7-8 rock_1,
  // 9 rock_2, 10-11 rock_3, 12 glide, 13 roll, 14 pad, 15 jab.
  enum Kind { kGlide, kRoll, kPad, kJab, kFrontBridge, kBackBridge, kFlames, kPole, kRock1 = 12, kRock2, kRock3 };
  static constexpr int kActionSheet[4] = {12, 13, 14, 15};
  static constexpr int kOffsets[4][2] = {{0, 0}, {13, 0}, {30, 0}, {56, 3}};
  struct Sheet { const char* member; int w, h, frames, percent, kind; };
  static constexpr Sheet kRecords[16] = {
      {nullptr, 0, 0, 0, 0, 0},
      {"bridge2.img", 238, 237, 1, 40, kFrontBridge}, {"bridge1.img", 275, 173, 1, 40, kBackBridge},
      {"flames.img", 62, 63, 8, 40, kFlames},         {"flames.img", 62, 63, 8, 40, kFlames},
      {"stand1.img", 26, 126, 1, 40, kPole},          {"stand1.img", 26, 126, 1, 40, kPole},
      {"rock_1.img", 40, 46, 1, 40, kRock1},          {"rock_1.img", 40, 46, 1, 40, kRock1},
      {"rock_2.img", 60, 59, 1, 40, kRock2},          {"rock_3.img", 53, 39, 1, 40, kRock3},
      {"rock_3.img", 53, 39, 1, 40, kRock3},          {"glide_k.img", 132, 143, 6, 40, kGlide},
      {"roll_k.img", 148, 150, 25, 20, kRoll},        {"pad_k.img", 171, 143, 16, 40, kPad},
      {"jab_k.img", 210, 159, 21, 20, kJab}};

  KykGame(int width, int height, brx_world::RandFn rand);
  void Setup(const std::array<KNHANDLE, 16>& sprites);
  void Step();

  int direction = 0;
  int rockHit = 0;
  int tick = 0;

  // The bridge test on x alone: the bridge's quarter range shifted by -50 against
  // the fighter's eighth range.
  bool BridgeNear(int a);

 private:
  void FighterStep();
  void FrontBridgeStep(int a);
  void BackBridgeStep(int a);
  void FlamesStep(int a);
  void PoleStep(int a);
  void RockStep(int a);
  void PlaceByRule(int a);
  void SelectAction(int next);
};
