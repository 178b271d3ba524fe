// The skate game: a skater at a third of the screen width goes through glide, slide,
// push and rotate while cones, sawhorses and a screen rat scroll past.
#include "games.h"

// A global that outlives each game. The constructor and Setup reset only crashCooldown, so the
// other counters carry on from the game before.
SkateState g_skate;

namespace {
constexpr int kBob[20] = {0, 1, 0, 1, 1, -2, -1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 1, -1, 0};
// The frames go up to 10 and back. The position stops at 21, so the last entry holds the end of
// the slide at frame 0.
constexpr int kSlideFrames[22] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0};
constexpr int kRatRun[4] = {0, 1, 2, 1};

int TowardZero(int v) { return v > 0 ? v - 1 : v < 0 ? v + 1 : 0; }
}  // namespace

SkateGame::SkateGame(int width, int height, brx_world::RandFn rand) : World(16, 7, 5, kOffsets, rand) {
  W = width;
  H = height;
  g_skate.crashCooldown = 0;
}

void SkateGame::PlaceCone(int a) {
  PlaceRandomly(a, [this](brx_world::Object& o) {
    // With W = 800 a cone lands at x 1120 to 1631, beyond the right edge, and at z -228 to 27.
    // Sawhorses spread twice as far in x.
    o.x = (Rand() & 511) + W * 7 / 5;
    o.y = 0;
    o.z = (Rand() & 255) - 228;
  });
}

void SkateGame::PlaceSawhorse(int a) {
  PlaceRandomly(a, [this](brx_world::Object& o) {
    o.x = (Rand() & 1023) + W * 7 / 5;
    o.y = 0;
    o.z = (Rand() & 511) - 256;
  });
}

void SkateGame::Setup(const std::array<KNHANDLE, 16>& sprites) {
  // The records must be attached first, since the player below takes its sprite and sizes from
  // record 9.
  for (int a = 1; a <= 15; ++a) {
    const Sheet& s = kSheets[kRecordSheet[a]];
    Attach(a, sprites[static_cast<std::size_t>(a)], s.kind, s.percent);
  }
  for (int a = 1; a <= 5; ++a) PlaceCone(a);
  for (int a = 6; a <= 7; ++a) PlaceSawhorse(a);
  brx_world::Object& rat = objects[8];
  rat.x = 0, rat.y = 0, rat.z = -200;
  Settle(8);

  action = 0;
  brx_world::Object& p = player();
  const brx_world::Object& glide = objects[9];
  p.sprite = glide.sprite;
  p.kind = glide.kind;
  p.width = glide.width, p.height = glide.height;
  p.extentX = glide.extentX, p.extentY = glide.extentY, p.extentZ = glide.extentZ;
  KN_SetAnimState(p.sprite, KN_AnimShown);
  p.x = W / 3, p.y = 0, p.z = -100;
  // 48 is full speed, the cap that pushing works up to and the speed the sawhorse tests ask for.
  p.vx = 48, p.vy = 0, p.vz = 0;
  p.placed = 1;
  Place(0);
  KN_SetAnimDelta(p.sprite, 0, 0);
}

void SkateGame::Step() {
  // The skater moves first, so the obstacles test against his new place. An action a sawhorse
  // starts here is played from the next step on.
  SkaterStep();
  for (int a = 1; a <= 15; ++a) {
    switch (objects[static_cast<std::size_t>(a)].kind) {
      case kCone: ConeStep(a); break;
      case kSawhorse: SawhorseStep(a); break;
      case kRat: RatStep(a); break;
      default: break;
    }
  }
}

int SkateGame::NextAction(int a) {
  // The round is 0, 2, 3, 4, 5, 6 and back to 0. Action 1 is stepped over because SawhorseStep
  // starts it, and 7 also leads to 0 here.
  const int n = a >= 6 ? 0 : a + 1;
  return n == 1 ? 2 : n;
}

// Takes up a new action: its slide mode, a fresh slide, a still skater on the glide,
// and its sheet.
void SkateGame::EnterAction(int next) {
  action = next;
  if (action == 0) slideMode = 0;
  if (action == 2) slideMode = 1, g_skate.slidePos1 = 0;
  if (action == 6) slideMode = 2, g_skate.slidePos2 = 0;
  ChangePlayerSprite(kActionSheet[action]);
}

void SkateGame::SkaterStep() {
  brx_world::Object& p = player();
  if (g_skate.crashCooldown > 0) --g_skate.crashCooldown;
  ++g_skate.tick;
  if (action == 7 && p.vx > 0) --p.vx;

  if (action == 0 || action == 2 || action == 6) {
    // Actions 0, 2 and 6 run by count, not by frames: 23 moving steps, then one step that changes
    // the action without moving.
    if (--g_skate.actionSteps >= 0) {
      if (slideMode == 0) {
        // At exactly -100 the speed is kept, so the skater sways around that depth.
        if (p.z < -100) p.vz = 1;
        else if (p.z >= -99) p.vz = -1;
        // The glide lasts 23 steps but the bob table has 20 entries: the first
        // three steps (indices 22 to 20) do not bob.
        if (g_skate.actionSteps < 20) p.y += kBob[g_skate.actionSteps];
      } else {
        int& pos = slideMode == 1 ? g_skate.slidePos1 : g_skate.slidePos2;
        // From rest, the odd positions 1 to 11 build the sideways speed up to 6. From position 16
        // it falls by one a step, and the seven steps left are enough to reach 0.
        if (pos > 15) {
          p.vz = TowardZero(p.vz);
        } else if (pos % 2 == 1) {
          if (slideMode == 1 && p.vz < 6) ++p.vz;
          if (slideMode == 2 && p.vz > -6) --p.vz;
        }
        if (pos <= 20) ++pos;
        KN_SetAnimFrame(p.sprite, kSlideFrames[pos]);
      }
      Move(0);
      Place(0);
      return;
    }
    g_skate.actionSteps = 23;
    p.vz = 0;
    EnterAction(NextAction(action));
    return;
  }

  // The other actions advance on odd ticks, at half the step rate.
  if (g_skate.tick % 2 == 0) return;
  const bool pushing = action == 3 || action == 4;
  if (pushing && p.vx < 48) {
    ++g_skate.pushCount;
    // Counts 3, 4 and 5 add 6 each, so one run of the push sheet gains at most 18. From 20 the
    // skater reaches 38, then 48 on the next run.
    if (g_skate.pushCount >= 3 && g_skate.pushCount <= 5) p.vx = p.vx + 6 > 48 ? 48 : p.vx + 6;
  }
  if (KN_SetAnimNextFrame(p.sprite)) return;
  int next;
  if (pushing && p.vx < 48) {
    next = 4;
    g_skate.pushCount = 0;
  } else if (action == 7) {
    next = 3;
    // For the next ten steps a sawhorse he still touches cannot throw him again.
    g_skate.crashCooldown = 10;
    g_skate.pushCount = 0;
  } else {
    next = NextAction(action);
  }
  if (next == 0) p.vz = 0;
  EnterAction(next);
}

void SkateGame::ConeStep(int a) {
  brx_world::Object& o = objects[static_cast<std::size_t>(a)];
  const brx_world::Object& p = player();
  if (brx_world::Hits(o, p)) {
    // The cone flies away from the skater's side; at equal depth it gets no new sideways speed.
    // Once free it loses one unit a step and rests after eight.
    if (p.z < o.z) o.vz = 8;
    else if (p.z > o.z) o.vz = -8;
    o.vx = 8;
  } else {
    o.vz = TowardZero(o.vz);
    if (o.vx > 0) --o.vx;
  }
  Move(a);
  Place(a);
  if (OffScreen(a)) PlaceCone(a);
}

void SkateGame::SawhorseStep(int a) {
  brx_world::Object& o = objects[static_cast<std::size_t>(a)];
  const brx_world::Object& p = player();
  // The crash is tested before the approach, so a touch at full speed wins over starting action 1.
  if (brx_world::Hits(o, p) && action != 7 && p.vx >= 48 && g_skate.crashCooldown == 0) {
    EnterAction(7);
  } else if (brx_world::Near(o, p) && p.vx == 48 &&
             (action == 0 || action == 2 || action == 3 || action == 4 || action == 6)) {
    EnterAction(1);
  }
  Move(a);
  Place(a);
  if (OffScreen(a)) PlaceCone(a);
}

void SkateGame::RatStep(int a) {
  brx_world::Object& o = objects[static_cast<std::size_t>(a)];
  const brx_world::Object& p = player();
  Move(a);
  bool running = false;
  // Between 30 and 45 behind, chance decides whether the rat runs. Further back it gains 3 to 6 a
  // step, more than 30 ahead it drops back by 3, and in between it jitters.
  if (o.x < p.x - (Rand() & 15) - 30) {
    running = true;
    o.x += 3 + (Rand() & 3);
  } else if (o.x > p.x + 30) {
    o.x -= 3;
  } else {
    o.x += Rand() & 3;
    const int dz = Rand() & 3;
    o.z += (Rand() & 1) ? dz : -dz;
  }
  const int follow = p.z - (Rand() & 15);
  if (o.z < follow) o.z += 3;
  else if (o.z > follow) o.z -= 3;
  // The picture changes on every third step. Running uses the fixed sequence 0, 1, 2, 1, otherwise
  // the sheet plays through and restarts.
  if (--ratFrameDelay <= 0) {
    ratFrameDelay = 3;
    if (running) {
      g_skate.ratSeqIndex = (g_skate.ratSeqIndex + 1) % 4;
      KN_SetAnimFrame(o.sprite, kRatRun[g_skate.ratSeqIndex]);
    } else if (!KN_SetAnimNextFrame(o.sprite)) {
      KN_SetAnimFrame(o.sprite, 0);
    }
  }
  Place(a);
  // screenX is read after Place has run; the push to the right shows at the next step.
  if (o.screenX < 20) o.x += 4;
}
