// The fighter game: a fighter at a third of the screen width glides, pushes off with
// his pads and rolls under a bridge while bridges, torches and rocks scroll past.
#include "games.h"

// State the records pass between steps: the front bridge leaves an anchor for the back one, and
// the poles leave places for the flames. It lives outside KykGame, and Setup writes only its three
// record numbers.
KykState g_kyk;

KykGame::KykGame(int width, int height, brx_world::RandFn rand) : World(24, 2, 1, kOffsets, rand) {
  W = width;
  H = height;
}

void KykGame::PlaceByRule(int a) {
  const int kind = objects[static_cast<std::size_t>(a)].kind;
  if (kind == kBackBridge) {
    // Behind the front bridge, with no drawing of its own.
    const brx_world::Object& front = objects[static_cast<std::size_t>(g_kyk.bridgeRecord)];
    brx_world::Object& o = objects[static_cast<std::size_t>(a)];
    // Copies the front bridge, so that record must be placed first; the rising order in Setup sees
    // to it.
    o.x = front.x - 2, o.y = 0, o.z = front.z - 248;
    Settle(a);
    return;
  }
  // The rule can run many times for one record, since each overlap brings a new draw, up to a
  // hundred.
  PlaceRandomly(a, [this, kind](brx_world::Object& o) {
    o.y = 0;
    switch (kind) {
      case kFrontBridge:
        o.x = (Rand() & 511) + W;
        o.z = -190;
        break;
      case kFlames:
        o.x = (Rand() & 511) + W / 2;
        o.z = (Rand() & 255) - 228;
        break;
      case kPole:
        o.x = (Rand() & 511) + W / 2 + 40;
        if (Rand() & 1) o.z = (Rand() & 31) + 48;
        else o.z = -(Rand() & 31) - 248;
        break;
      default:  // the rocks
        o.x = (Rand() & 511) + W / 2;
        o.z = (Rand() & 127) - 163;
        break;
    }
  });
}

void KykGame::Setup(const std::array<KNHANDLE, 16>& sprites) {
  for (int a = 1; a <= 15; ++a) {
    const Sheet& s = kRecords[a];
    Attach(a, sprites[static_cast<std::size_t>(a)], s.kind, s.percent);
  }
  g_kyk.bridgeRecord = 1, g_kyk.firstFlame = 3, g_kyk.firstPole = 5;
  for (int a = 1; a <= 11; ++a) PlaceByRule(a);

  brx_world::Object& p = player();
  p.sprite = objects[12].sprite;
  KN_SetAnimState(p.sprite, KN_AnimShown);
  p.x = W / 3, p.y = 0, p.z = -100;
  p.vy = p.vz = 0;
  p.vx = 48;
  p.placed = 1;
  action = 0;
  SelectAction(0);
  KN_SetAnimDelta(p.sprite, 0, 0);
}

void KykGame::SelectAction(int next) {
  action = next;
  ChangePlayerSprite(kActionSheet[action]);
}

bool KykGame::BridgeNear(int a) {
  const brx_world::Object& b = objects[static_cast<std::size_t>(a)];
  const brx_world::Object& p = player();
  // Only x counts. The middle half of the bridge is tested 50 to the left of its place, so a
  // bridge at player x + 50 lies exactly over the fighter.
  return brx_world::Overlap(b.x - b.extentX / 4 - 50, b.x + b.extentX / 4 - 50, p.x - p.extentX / 8,
                            p.x + p.extentX / 8);
}

void KykGame::Step() {
  // The fighter goes first, so a rock hit found below steers him in the next step. Record order
  // matters too: the front bridge sets the anchor before the back one reads it, while flames use
  // their pole's place from the step before.
  FighterStep();
  for (int a = 1; a <= 23; ++a) {
    switch (objects[static_cast<std::size_t>(a)].kind) {
      case kFrontBridge: FrontBridgeStep(a); break;
      case kBackBridge: BackBridgeStep(a); break;
      case kFlames: FlamesStep(a); break;
      case kPole: PoleStep(a); break;
      case kRock1: case kRock2: case kRock3: RockStep(a); break;
      default: break;
    }
  }
}

void KykGame::FighterStep() {
  brx_world::Object& p = player();
  ++tick;
  const bool odd = tick % 2 == 1;
  if (p.sprite != objects[12].sprite) {
    // A roll or push advances on odd ticks and returns before Move, so glideSteps stands still. A
    // push adds 6 to vx up to 48: 45 would give 51 and is cut to 48.
    if (!odd) return;
    if (action == 2) p.vx = p.vx + 6 > 48 ? 48 : p.vx + 6;
    if (!KN_SetAnimNextFrame(p.sprite)) SelectAction(0);
    return;
  }
  if (odd && !KN_SetAnimNextFrame(p.sprite)) SelectAction(0);
  // From 20, this allows twenty glide steps; the twenty-first reaches -1 and falls through to the
  // choice below.
  if (--g_kyk.glideSteps >= 0) {
    // Steering stops while rockHit is set, so the vz given by the rock lasts. Otherwise direction
    // 0 heads back to z -100, 1 raises vz to 2 and 2 lowers it to -2.
    if (rockHit == 0) {
      if (direction == 0) {
        if (p.z < -100) ++p.vz;
        else if (p.z >= -99) --p.vz;
      } else if (direction == 1) {
        if (p.vz < 2) ++p.vz;
      } else if (p.vz >= -1) {
        --p.vz;
      }
      if (p.z >= -59) p.vz -= 2;
      if (p.z < -140) p.vz += 2;
    }
    if (p.vx < 48) ++p.vx;
    Move(0);
    Place(0);
    return;
  }
  g_kyk.glideSteps = 20;
  direction = (direction + 1) % 3;
  // Below full speed he always pushes; at 48 an odd draw decides.
  if ((Rand() & 1) || p.vx < 48) SelectAction(2);
}

void KykGame::FrontBridgeStep(int a) {
  brx_world::Object& o = objects[static_cast<std::size_t>(a)];
  if (action != 1 && BridgeNear(a) && player().vx == 48) SelectAction(1);
  Move(a);
  Place(a);
  // Must follow Place, which sets a z-order from the bridge's own depth.
  KN_SetAnimZOrder(o.sprite, 10000);
  g_kyk.anchorX = o.screenX + 124;
  g_kyk.anchorY = o.screenY - 174;
  g_kyk.bridgeZ = 1000 - o.z;
  if (OffScreen(a)) PlaceByRule(a);
}

void KykGame::BackBridgeStep(int a) {
  brx_world::Object& o = objects[static_cast<std::size_t>(a)];
  Move(a);
  Place(a);
  KN_SetAnimLocation(o.sprite, g_kyk.anchorX, g_kyk.anchorY, g_kyk.bridgeZ);
  if (OffScreen(a)) PlaceByRule(a);
}

void KykGame::FlamesStep(int a) {
  brx_world::Object& o = objects[static_cast<std::size_t>(a)];
  if (!KN_SetAnimNextFrame(o.sprite)) KN_SetAnimFrame(o.sprite, 0);
  Move(a);
  Place(a);
  const int t = a - g_kyk.firstFlame;
  // Replaces the location Place just set: flame record 3 reads slot 0, which pole record 5 fills.
  KN_SetAnimLocation(o.sprite, g_kyk.flameX[t], g_kyk.flameY[t], g_kyk.torchZ[t]);
}

void KykGame::PoleStep(int a) {
  brx_world::Object& o = objects[static_cast<std::size_t>(a)];
  Move(a);
  Place(a);
  const int t = a - g_kyk.firstPole;
  g_kyk.flameX[t] = o.screenX - 40;
  g_kyk.flameY[t] = o.screenY - 60;
  g_kyk.torchZ[t] = 1000 - o.z;
  if (o.screenX < -100 || o.screenY < -100) PlaceByRule(a);
}

void KykGame::RockStep(int a) {
  brx_world::Object& o = objects[static_cast<std::size_t>(a)];
  brx_world::Object& p = player();
  // Each rock of the first kind starts the test afresh.
  if (o.kind == kRock1) rockHit = 0;
  if (brx_world::Hits(o, p)) {
    rockHit = 1;
    if (p.z < o.z) p.vz = -4, direction = 2;
    else if (p.z > o.z) p.vz = 4, direction = 1;
    // The two cuts run in turn: 48 becomes 45, 30 becomes 29, and 24 or less stays.
    if (p.vx > 36) p.vx -= 2;
    if (p.vx > 24) p.vx -= 1;
  }
  Move(a);
  Place(a);
  if (OffScreen(a)) PlaceByRule(a);
}
