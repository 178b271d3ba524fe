// Animation objects: sprites with a frame table, a location, a movement, a z-order,
// a visibility state and a draw mode.
#include "objects.h"

namespace brx {

// Returns 1 when the sprite was marked dirty, moved, or has a changed frame or z-order, otherwise
// 0. The checks run in that order and the first that applies ends the call.
int Anim::step() {
  // A dirty step uses up the mark and returns before any movement, so a delta or a pending place
  // waits for the next call.
  if (dirty) {
    dirty = 0;
    return 1;
  }
  if (dx != 0 || dy != 0) {
    // The pending place is the base of the movement and must be taken before the delta is added:
    // pending (100, 100) with delta (2, -1) ends at (102, 99).
    if (pendingMove) {
      x = pendingX;
      y = pendingY;
      pendingMove = 0;
    }
    x += dx;
    y += dy;
    return 1;
  }
  if (pendingMove) {
    x = pendingX;
    y = pendingY;
    pendingMove = 0;
    return 1;
  }
  // Neither condition is reset here: draw clears zChanged, and the two frame indexes become equal
  // when KN_SetAnimFrame is given the index already shown.
  return currentFrame != previousFrame || zChanged ? 1 : 0;
}

void Anim::draw(const RECT* clip) {
  // Cleared ahead of the early returns, so a hidden or fully clipped sprite loses its z-change
  // mark too.
  zChanged = 0;
  // KN_AnimHiding does not stop the drawing, only KN_AnimHidden does.
  if (state == KN_AnimHidden) return;
  RECT r = bounds();
  if (clip && !rect_intersect(r, *clip, &r)) return;
  if (rect_empty(r)) return;
  // Also covers a sprite without frames, as no index is below a frameCount of 0.
  if (currentFrame < 0 || currentFrame >= frameCount) return;
  const Frame& f = frames[currentFrame];
  Dib* src = find<Dib>(f.bitmap);
  Dib* dst = find<Dib>(target);
  if (!src || !dst) return;  // a frame bitmap or target deleted under the sprite
  // Clipping moves the left and top edges, and the source start must shift with them: a sprite at
  // x 4 clipped to begin at 6 reads from 2 columns into its frame.
  const int sx = f.source.left + r.left - x;
  const int sy = f.source.top + r.top - y;
  const int w = r.right - r.left, h = r.bottom - r.top;
  switch (drawMode) {
    case KN_DrawOpaque: transfer(*src, *dst, r.left, r.top, w, h, sx, sy, false); break;
    case KN_DrawTransparent: transfer(*src, *dst, r.left, r.top, w, h, sx, sy, true); break;
    case KN_DrawDissolve: dissolve(*src, *dst, r.left, r.top, w, h, sx, sy, fadePercent); break;
    default: break;
  }
}

}  // namespace brx

using namespace brx;

extern "C" {

KNHANDLE KN_CreateAnimObject(void) { return add(std::make_unique<Anim>()); }

void KN_DeleteAnimObject(KNHANDLE anim) { remove_object(anim, Kind::Anim); }

// A null source takes the whole bitmap. With a source given the bitmap handle is stored without a
// look-up, and draw is where it gets resolved.
int KN_AddAnimFrame(KNHANDLE anim, KNHANDLE bitmap, const RECT* source) {
  Anim* a = find<Anim>(anim);
  if (!a || a->frameCount >= 100) return 0;
  RECT r;
  if (source) {
    r = *source;
  } else {
    Dib* d = find<Dib>(bitmap);
    if (!d) return 0;
    r = {0, 0, d->width(), d->height()};
  }
  a->frames[a->frameCount++] = {bitmap, r};
  // The size belongs to the sprite, not to the single frame, so each added frame replaces it.
  a->frameWidth = r.right - r.left;
  a->frameHeight = r.bottom - r.top;
  return 1;
}

void KN_SetAnimUpdateDelay(KNHANDLE anim, int count) {
  if (Anim* a = find<Anim>(anim)) a->updateDelay = count;
}

// The result tests the count before it is lowered: a count of 2 gives 1, 1, 0 and leaves -1, which
// reads as 1 again until a new count is set.
int KN_UpdateAnimCount(KNHANDLE anim) {
  Anim* a = find<Anim>(anim);
  if (!a) return 0;
  return a->updateDelay-- != 0 ? 1 : 0;
}

void KN_SetAnimFrameChangeDelay(KNHANDLE anim, int count) {
  if (Anim* a = find<Anim>(anim)) a->frameDelay = count;
}

// Same countdown as KN_UpdateAnimCount, on a counter of its own.
int KN_UpdateAnimFrameChangeDelay(KNHANDLE anim) {
  Anim* a = find<Anim>(anim);
  if (!a) return 0;
  return a->frameDelay-- != 0 ? 1 : 0;
}

// Gives the index of the current frame, not the number of frames.
int KN_GetAnimFrameCount(KNHANDLE anim) {
  Anim* a = find<Anim>(anim);
  return a ? a->currentFrame : 0;
}

void KN_SetAnimState(KNHANDLE anim, int state) {
  if (Anim* a = find<Anim>(anim)) a->state = state;
}

void KN_SetAnimFadePercent(KNHANDLE anim, int percent) {
  if (Anim* a = find<Anim>(anim)) a->fadePercent = percent;
}

// Reports the place in effect; one set by KN_SetAnimLocation shows up only after step has taken
// it.
void KN_GetAnimLocation(KNHANDLE anim, std::int32_t* point) {
  Anim* a = find<Anim>(anim);
  if (!a || !point) return;
  point[0] = a->x;
  point[1] = a->y;
}

// The place waits for the next step, while a new z applies at once.
void KN_SetAnimLocation(KNHANDLE anim, int x, int y, int z) {
  Anim* a = find<Anim>(anim);
  if (!a) return;
  a->pendingMove = 1;
  a->pendingX = x;
  a->pendingY = y;
  if (z != KN_KeepZOrder) {
    a->z = z;
    a->zChanged = 1;
  }
}

void KN_SetAnimZOrder(KNHANDLE anim, int z) {
  if (Anim* a = find<Anim>(anim)) {
    a->zChanged = 1;
    a->z = z;
  }
}

int KN_GetAnimZOrder(KNHANDLE anim) {
  Anim* a = find<Anim>(anim);
  return a ? a->z : 0;
}

void KN_SetAnimDelta(KNHANDLE anim, int dx, int dy) {
  if (Anim* a = find<Anim>(anim)) {
    a->dx = dx;
    a->dy = dy;
  }
}

void KN_GetAnimDelta(KNHANDLE anim, std::int32_t* delta) {
  Anim* a = find<Anim>(anim);
  if (!a || !delta) return;
  delta[0] = a->dx;
  delta[1] = a->dy;
}

void KN_SetAnimDrawMode(KNHANDLE anim, int mode) {
  if (Anim* a = find<Anim>(anim)) a->drawMode = mode;
}

// A refused handle gives 0, the same value as KN_AnimShown.
int KN_GetAnimState(KNHANDLE anim) {
  Anim* a = find<Anim>(anim);
  return a ? a->state : 0;
}

void KN_GetAnimSize(KNHANDLE anim, std::int32_t* size) {
  Anim* a = find<Anim>(anim);
  if (!a || !size) return;
  size[0] = a->frameWidth;
  size[1] = a->frameHeight;
}

void KN_GetAnimRect(KNHANDLE anim, RECT* rect) {
  Anim* a = find<Anim>(anim);
  if (a && rect) *rect = a->bounds();
}

// A refused index leaves both frame indexes as they were.
int KN_SetAnimFrame(KNHANDLE anim, int index) {
  Anim* a = find<Anim>(anim);
  if (!a || index < 0 || index >= a->frameCount) return 0;
  a->previousFrame = a->currentFrame;
  a->currentFrame = index;
  return 1;
}

// Stops at the last frame without wrapping round.
int KN_SetAnimNextFrame(KNHANDLE anim) {
  Anim* a = find<Anim>(anim);
  if (!a || a->currentFrame + 1 >= a->frameCount) return 0;
  a->previousFrame = a->currentFrame;
  ++a->currentFrame;
  return 1;
}

// From frame 2 this goes to 1 and then returns 0; KN_SetAnimFrame can still select frame 0.
int KN_SetAnimPriorFrame(KNHANDLE anim) {
  Anim* a = find<Anim>(anim);
  // Never steps back onto frame 0.
  if (!a || a->currentFrame - 1 <= 0) return 0;
  a->previousFrame = a->currentFrame;
  --a->currentFrame;
  return 1;
}

int KN_HasAnimZChange(KNHANDLE anim) {
  Anim* a = find<Anim>(anim);
  return a ? a->zChanged : 0;
}

int KN_IsAnimHidden(KNHANDLE anim) {
  Anim* a = find<Anim>(anim);
  return a && a->state == KN_AnimHidden ? 1 : 0;
}

void KN_SetAnimData(KNHANDLE anim, int value) {
  if (Anim* a = find<Anim>(anim)) a->data = value;
}

int KN_GetAnimData(KNHANDLE anim) {
  Anim* a = find<Anim>(anim);
  return a ? a->data : 0;
}

void KN_SetAnimTag(KNHANDLE anim, int value) {
  if (Anim* a = find<Anim>(anim)) a->tag = value;
}

int KN_GetAnimTag(KNHANDLE anim) {
  Anim* a = find<Anim>(anim);
  return a ? a->tag : 0;
}

void KN_MarkAnimDirty(KNHANDLE anim) {
  if (Anim* a = find<Anim>(anim)) a->dirty = 1;
}

}  // extern "C"
