// The three-dimensional worlds of the skate and fighter scenes: objects with a
// position, a speed and collision sizes, projected onto the screen with integer
// arithmetic; the z-order of every sprite follows its depth.
#pragma once
#include <cstdint>
#include <vector>

#include "brx.h"

namespace brx_world {

using RandFn = int (*)();

struct Object {
  KNHANDLE sprite = 0;
  int kind = 0;
  int x = 0, y = 0, z = 0;
  int vx = 0, vy = 0, vz = 0;
  int extentX = 0, extentY = 0, extentZ = 0;
  int width = 0, height = 0;
  int placed = 0;
  int screenX = 0, screenY = 0;  // the location last given to the sprite
};

// Closed ranges: ranges that only touch overlap.
inline bool Overlap(int lo1, int hi1, int lo2, int hi2) { return lo1 <= hi2 && lo2 <= hi1; }

// The hit test of two objects: x and z within a quarter of their extents, y over the
// lower half of their heights.
inline bool Hits(const Object& a, const Object& b) {
  return Overlap(a.x - a.extentX / 4, a.x + a.extentX / 4, b.x - b.extentX / 4, b.x + b.extentX / 4) &&
         Overlap(a.y, a.y + a.extentY / 2, b.y, b.y + b.extentY / 2) &&
         Overlap(a.z - a.extentZ / 4, a.z + a.extentZ / 4, b.z - b.extentZ / 4, b.z + b.extentZ / 4);
}

// The near test of object `o` against the player `p`: half extents, the object's x
// range shifted back by 14, whole heights and whole z extents.
inline bool Near(const Object& o, const Object& p) {
  return Overlap(o.x - o.extentX / 2 - 14, o.x + o.extentX / 2 - 14, p.x - p.extentX / 2, p.x + p.extentX / 2) &&
         Overlap(o.y, o.y + o.extentY, p.y, p.y + p.extentY) &&
         Overlap(o.z - o.extentZ, o.z + o.extentZ, p.z - p.extentZ, p.z + p.extentZ);
}

// Draws of a new position stop after this many overlapping tries; the last one stays.
inline constexpr int kMaxPlacementTries = 100;

class World {
 public:
  // The projection is (x * num / den + z, x - y - z); `player` holds the offsets of
  // record 0 by action.
  World(int records, int num, int den, const int (*offsets)[2], RandFn rand)
      : objects(static_cast<std::size_t>(records)), num_(num), den_(den), offsets_(offsets), rand_(rand) {}

  std::vector<Object> objects;
  int action = 0;
  int W = 0, H = 0;

  Object& player() { return objects[0]; }
  int Rand() { return rand_(); }

  // Gives record `a` its sprite and the sizes of that sprite's frames; `percent` sets
  // the x and z extents, 80 % of the height the y extent.
  void Attach(int a, KNHANDLE sprite, int kind, int percent) {
    Object& o = objects[static_cast<std::size_t>(a)];
    o.sprite = sprite;
    o.kind = kind;
    std::int32_t size[2] = {0, 0};
    KN_GetAnimSize(sprite, size);
    o.width = size[0];
    o.height = size[1];
    o.extentX = o.extentZ = percent * o.width / 100;
    o.extentY = 80 * o.height / 100;
    if (sprite) KN_SetAnimTag(sprite, a);
  }

  // Projects record `a` and moves its sprite there, z-order 1000 - z.
  void Place(int a) {
    Object& o = objects[static_cast<std::size_t>(a)];
    const int px = o.x * num_ / den_ + o.z, py = o.x - o.y - o.z;
    if (a > 0) {
      o.screenX = px - o.width / 2;
      o.screenY = py - o.height;
    } else {
      o.screenX = px - offsets_[action][0] - 31;
      o.screenY = py - offsets_[action][1] - 142;
    }
    KN_SetAnimZOrder(o.sprite, 1000 - o.z);
    KN_SetAnimLocation(o.sprite, o.screenX, o.screenY, 1000 - o.z);
  }

  // One step of movement; the world scrolls past at an eighth of the player's speed.
  void Move(int a) {
    Object& o = objects[static_cast<std::size_t>(a)];
    if (a > 0) o.x += o.vx - player().vx / 8;
    o.y += o.vy;
    o.z += o.vz;
  }

  bool OffScreen(int a) const {
    const Object& o = objects[static_cast<std::size_t>(a)];
    return o.screenX < -o.width || o.screenY < -o.height;
  }

  // True when record `a` hits any other placed record.
  bool Overlaps(int a) const {
    const Object& o = objects[static_cast<std::size_t>(a)];
    for (std::size_t i = 0; i < objects.size(); ++i)
      if (static_cast<int>(i) != a && objects[i].placed && objects[i].sprite && Hits(o, objects[i])) return true;
    return false;
  }

  // Draws positions for record `a` with `draw` until it overlaps nothing (at most
  // kMaxPlacementTries times), then stops it, places and shows it.
  template <class Draw>
  void PlaceRandomly(int a, Draw draw) {
    Object& o = objects[static_cast<std::size_t>(a)];
    for (int tries = 0; tries < kMaxPlacementTries; ++tries) {
      draw(o);
      if (!Overlaps(a)) break;
    }
    Settle(a);
  }

  // Stops record `a`, places it and shows it.
  void Settle(int a) {
    Object& o = objects[static_cast<std::size_t>(a)];
    o.vx = o.vy = o.vz = 0;
    Place(a);
    o.placed = 1;
    KN_SetAnimDelta(o.sprite, 0, 0);
    KN_SetAnimState(o.sprite, KN_AnimShown);
  }

  // The player takes the sheet of record `sheet`: the old sprite hides, the new one
  // is placed at frame 0 and shown.
  void ChangePlayerSprite(int sheet) {
    Object& p = player();
    KN_SetAnimState(p.sprite, KN_AnimHiding);
    const Object& s = objects[static_cast<std::size_t>(sheet)];
    p.sprite = s.sprite;
    p.kind = s.kind;
    p.width = s.width;
    p.height = s.height;
    p.extentX = s.extentX;
    p.extentY = s.extentY;
    p.extentZ = s.extentZ;
    Place(0);
    KN_SetAnimFrame(p.sprite, 0);
    KN_SetAnimState(p.sprite, KN_AnimShown);
  }

 private:
  int num_, den_;
  const int (*offsets_)[2];
  RandFn rand_;
};

}  // namespace brx_world
