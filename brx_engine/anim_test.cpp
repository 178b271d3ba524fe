/*
 * Checks sprites both through their handles and on the brx::Anim behind them, which find gives for
 * fields that have no getter. Step is run on plain objects from a table of states, while frames,
 * countdowns and locations go through the KN_ functions. Drawing is checked by reading single
 * pixels of a small target bitmap. Within a test the checks build on each other, so the order of
 * the calls matters.
 */
#include "test_builders.h"

using namespace brx_test;

namespace {

class AnimObjects : public Engine {};

TEST_F(AnimObjects, CreationValues) {
  KNHANDLE a = KN_CreateAnimObject();
  brx::Anim* o = brx::find<brx::Anim>(a);
  std::int32_t p[2];
  KN_GetAnimLocation(a, p);
  EXPECT_EQ(p[0], -9000);
  EXPECT_EQ(p[1], -9000);
  EXPECT_EQ(o->pendingMove, 1);
  EXPECT_EQ(o->drawMode, 1);
  EXPECT_EQ(KN_GetAnimState(a), 0);
  EXPECT_EQ(KN_GetAnimZOrder(a), 0);
  EXPECT_EQ(KN_HasAnimZChange(a), 0);
  // A sprite shown without a location stays outside any scene.
  EXPECT_EQ(o->step(), 1);
  // The step returned 1 because it took the pending place, which therefore starts at -9000 as
  // well.
  KN_GetAnimLocation(a, p);
  EXPECT_EQ(p[0], -9000);
  KN_DeleteAnimObject(a);
}

TEST_F(AnimObjects, StepTable) {
  struct Case {
    const char* what;
    // The first row of fields is the state before the step, the second the return value and the
    // state after it.
    int dirty, dx, dy, pending, current, previous, zchanged;
    int result, x, y, pending_after, dirty_after;
  } cases[] = {
      {"dirty wins and nothing moves", 1, 2, 0, 1, 0, 0, 0, 1, 5, 5, 1, 0},
      {"movement takes the pending place first", 0, 2, -1, 1, 0, 0, 0, 1, 102, 99, 0, 0},
      {"movement without a pending place", 0, 2, -1, 0, 0, 0, 0, 1, 7, 4, 0, 0},
      {"pending place alone", 0, 0, 0, 1, 0, 0, 0, 1, 100, 100, 0, 0},
      {"changed frame", 0, 0, 0, 0, 1, 0, 0, 1, 5, 5, 0, 0},
      {"changed z", 0, 0, 0, 0, 0, 0, 1, 1, 5, 5, 0, 0},
      {"nothing to do", 0, 0, 0, 0, 2, 2, 0, 0, 5, 5, 0, 0},
  };
  for (const Case& c : cases) {
    // Each case needs a fresh sprite, since step uses up the dirty mark and the pending place.
    brx::Anim a;
    a.x = a.y = 5;
    // Set even in cases without a pending move, so the end position tells which base was used:
    // with delta (2, -1), 102 and 99 come from the pending place, 7 and 4 from the sprite's own.
    a.pendingX = a.pendingY = 100;
    a.dirty = c.dirty;
    a.dx = c.dx;
    a.dy = c.dy;
    a.pendingMove = c.pending;
    a.currentFrame = c.current;
    a.previousFrame = c.previous;
    a.zChanged = c.zchanged;
    EXPECT_EQ(a.step(), c.result) << c.what;
    EXPECT_EQ(a.x, c.x) << c.what;
    EXPECT_EQ(a.y, c.y) << c.what;
    EXPECT_EQ(a.pendingMove, c.pending_after) << c.what;
    EXPECT_EQ(a.dirty, c.dirty_after) << c.what;
  }
}

TEST_F(AnimObjects, FramesAndTheirSizes) {
  KNHANDLE big = KN_CreateDibObject(40, 30);
  KNHANDLE a = KN_CreateAnimObject();
  // Measures 12 - 2 = 10 by 8 - 3 = 5, unlike the 40 by 30 of the whole bitmap.
  RECT small{2, 3, 12, 8};
  EXPECT_EQ(KN_AddAnimFrame(a, big, nullptr), 1);
  std::int32_t size[2];
  KN_GetAnimSize(a, size);
  EXPECT_EQ(size[0], 40);
  EXPECT_EQ(size[1], 30);
  EXPECT_EQ(KN_AddAnimFrame(a, big, &small), 1);
  KN_GetAnimSize(a, size);  // the frame added last sets the size
  EXPECT_EQ(size[0], 10);
  EXPECT_EQ(size[1], 5);
  // Two frames are in already, so these 98 fill the table to 100.
  for (int i = 2; i < 100; ++i) ASSERT_EQ(KN_AddAnimFrame(a, big, &small), 1);
  EXPECT_EQ(KN_AddAnimFrame(a, big, nullptr), 0);  // the 101st
  EXPECT_EQ(brx::find<brx::Anim>(a)->frameCount, 100);
  // The refused frame would have made the width 40; 10 shows that it left the size alone.
  KN_GetAnimSize(a, size);
  EXPECT_EQ(size[0], 10);

  // Frame stepping: prior never returns to frame 0.
  EXPECT_EQ(KN_SetAnimFrame(a, 100), 0);
  EXPECT_EQ(KN_SetAnimFrame(a, -1), 0);
  EXPECT_EQ(KN_SetAnimFrame(a, 1), 1);
  EXPECT_EQ(KN_GetAnimFrameCount(a), 1);  // the index shown
  // Frame 1 is shown, so the prior one would be frame 0.
  EXPECT_EQ(KN_SetAnimPriorFrame(a), 0);
  EXPECT_EQ(KN_GetAnimFrameCount(a), 1);
  EXPECT_EQ(KN_SetAnimNextFrame(a), 1);
  EXPECT_EQ(KN_SetAnimPriorFrame(a), 1);
  // Next went from 1 to 2 and prior back to 1, which makes 2 the frame just left.
  EXPECT_EQ(brx::find<brx::Anim>(a)->previousFrame, 2);
  EXPECT_EQ(KN_SetAnimFrame(a, 99), 1);
  // Index 99 is the last of the 100 frames.
  EXPECT_EQ(KN_SetAnimNextFrame(a), 0);
  KN_DeleteAnimObject(a);
  KN_DeleteDibObject(big);
}

TEST_F(AnimObjects, CountsLocationAndValues) {
  KNHANDLE a = KN_CreateAnimObject();
  EXPECT_EQ(KN_UpdateAnimCount(a), 0);  // from 0: returns 0 and goes on to -1
  EXPECT_EQ(brx::find<brx::Anim>(a)->updateDelay, -1);
  // The count was -1, and any value but 0 gives 1.
  EXPECT_EQ(KN_UpdateAnimCount(a), 1);
  KN_SetAnimUpdateDelay(a, 2);
  EXPECT_EQ(KN_UpdateAnimCount(a), 1);
  EXPECT_EQ(KN_UpdateAnimCount(a), 1);
  EXPECT_EQ(KN_UpdateAnimCount(a), 0);
  KN_SetAnimFrameChangeDelay(a, 1);
  EXPECT_EQ(KN_UpdateAnimFrameChangeDelay(a), 1);
  EXPECT_EQ(KN_UpdateAnimFrameChangeDelay(a), 0);

  KN_SetAnimLocation(a, 10, 20, 7);
  EXPECT_EQ(KN_GetAnimZOrder(a), 7);
  EXPECT_EQ(KN_HasAnimZChange(a), 1);
  // Reset by hand, as draw would do, so that the check below sees only what the next call does.
  brx::find<brx::Anim>(a)->zChanged = 0;
  KN_SetAnimLocation(a, 11, 21, KN_KeepZOrder);
  EXPECT_EQ(KN_GetAnimZOrder(a), 7);
  EXPECT_EQ(KN_HasAnimZChange(a), 0);
  std::int32_t p[2];
  KN_GetAnimLocation(a, p);
  // Two places have been set by now, yet neither shows; the step below takes the later one, 11 and
  // 21.
  EXPECT_EQ(p[0], -9000);  // taken at the next step
  brx::find<brx::Anim>(a)->step();
  KN_GetAnimLocation(a, p);
  EXPECT_EQ(p[0], 11);
  EXPECT_EQ(p[1], 21);
  RECT r;
  KN_GetAnimRect(a, &r);
  EXPECT_EQ(r.left, 11);
  EXPECT_EQ(r.right, 11);  // no frames yet

  KN_SetAnimDelta(a, 3, -4);
  KN_GetAnimDelta(a, p);
  EXPECT_EQ(p[0], 3);
  EXPECT_EQ(p[1], -4);
  KN_SetAnimData(a, 42);
  KN_SetAnimTag(a, -5);
  EXPECT_EQ(KN_GetAnimData(a), 42);
  EXPECT_EQ(KN_GetAnimTag(a), -5);
  KN_SetAnimState(a, 2);
  EXPECT_EQ(KN_IsAnimHidden(a), 1);
  KN_MarkAnimDirty(a);
  EXPECT_EQ(brx::find<brx::Anim>(a)->dirty, 1);
  KN_DeleteAnimObject(a);
  // The value was 42 before the deletion, so 0 can only come from the refused handle.
  EXPECT_EQ(KN_GetAnimData(a), 0);  // stale
}

TEST_F(AnimObjects, DrawModesAndClipping) {
  KNHANDLE target = filled_dib(20, 20, 1);
  KNHANDLE frame = filled_dib(6, 6, 50);
  px(frame, 0, 0) = 0;  // the transparency index
  // A new sprite starts in transparent mode, which the first draw relies on.
  KNHANDLE a = KN_CreateAnimObject();
  KN_AddAnimFrame(a, frame, nullptr);
  brx::Anim* o = brx::find<brx::Anim>(a);
  // Frames hold handles and so does the target, and draw returns without painting if it can't
  // resolve either.
  o->target = target;
  // At (4, 5) the 6 by 6 frame covers columns 4 to 9 and rows 5 to 10 of the target.
  o->x = 4;
  o->y = 5;
  o->zChanged = 1;
  // The right edge is exclusive, so column 7 is the first one left out.
  RECT clip{0, 0, 7, 20};
  o->draw(&clip);  // transparent, clipped to columns 4 to 6
  EXPECT_EQ(o->zChanged, 0);
  EXPECT_EQ(px(target, 4, 5), 1);   // transparent pixel skipped
  EXPECT_EQ(px(target, 5, 5), 50);
  EXPECT_EQ(px(target, 6, 10), 50);
  EXPECT_EQ(px(target, 7, 6), 1);   // outside the clip
  o->drawMode = 0;
  o->draw(nullptr);
  EXPECT_EQ(px(target, 4, 5), 0);   // opaque copies it
  EXPECT_EQ(px(target, 9, 10), 50);
  o->drawMode = 7;                  // unknown modes draw nothing
  // Put back to the background value, so that a draw by mistake would show as 50; the hidden and
  // deleted cases below rely on it too.
  px(target, 9, 10) = 1;
  o->draw(nullptr);
  EXPECT_EQ(px(target, 9, 10), 1);
  o->drawMode = 0;
  o->state = 2;                     // hidden
  o->draw(nullptr);
  EXPECT_EQ(px(target, 9, 10), 1);
  // A frame bitmap deleted under the sprite draws nothing.
  o->state = 0;
  // The sprite is shown and opaque again, so only the missing bitmap can keep the pixel at 1.
  KN_DeleteDibObject(frame);
  o->draw(nullptr);
  EXPECT_EQ(px(target, 9, 10), 1);
  KN_DeleteAnimObject(a);
  KN_DeleteDibObject(target);
}

}  // namespace
