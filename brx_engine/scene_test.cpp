#include <vector>

#include "test_builders.h"

using namespace brx_test;

namespace {

// A scene of 40 x 30 over background index 20 in a window at the screen's corner,
// with sprites of solid 4 x 4 frames.
class SceneObjects : public Engine {
 protected:
  void SetUp() override {
    Engine::SetUp();
    window = plain_window(0, 0, 64, 48);
    ASSERT_NE(window, nullptr);
    bg = filled_dib(40, 30, 20);
    pal_file = palette_file();
    scene = KN_CreateSceneObject();
    KN_SetupScene(scene, window, bg, pal_file.data());
    ASSERT_NE(brx::find<brx::Scene>(scene)->work, 0u);
  }
  void TearDown() override {
    KN_DeleteSceneObject(scene);
    for (KNHANDLE s : sprites) KN_DeleteAnimObject(s);
    for (KNHANDLE f : frames) KN_DeleteDibObject(f);
    KN_DeleteDibObject(bg);
    DestroyWindow(window);
    Engine::TearDown();
  }
  KNHANDLE sprite(std::uint8_t index, int x, int y, int z, int w = 4, int h = 4) {
    KNHANDLE f = filled_dib(w, h, index);
    frames.push_back(f);
    KNHANDLE a = KN_CreateAnimObject();
    sprites.push_back(a);
    KN_AddAnimFrame(a, f, nullptr);
    // The z without a z change, so the first update does not reorder the list.
    KN_SetAnimLocation(a, x, y, KN_KeepZOrder);
    brx::find<brx::Anim>(a)->z = z;
    KN_AttachAnimObjectToScene(scene, a);
    return a;
  }
  brx::Scene& s() { return *brx::find<brx::Scene>(scene); }
  const RECT& slot(int i) { return s().dirtyRects[i]; }
  std::uint8_t work(int x, int y) { return px(s().work, x, y); }
  COLORREF shown(int x, int y) {
    HDC dc = GetDC(nullptr);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(nullptr, dc);
    return c;
  }
  static COLORREF colour(int index) {
    PALETTEENTRY e = test_colour(index);
    return RGB(e.peRed, e.peGreen, e.peBlue);
  }

  HWND window = nullptr;
  KNHANDLE bg = 0, scene = 0;
  Bytes pal_file;
  std::vector<KNHANDLE> sprites, frames;
};

#define EXPECT_RECT(r, l, t, rt, b)                                        \
  do {                                                                    \
    const RECT& rr = (r);                                                 \
    EXPECT_EQ(rr.left, l);                                                \
    EXPECT_EQ(rr.top, t);                                                 \
    EXPECT_EQ(rr.right, rt);                                              \
    EXPECT_EQ(rr.bottom, b);                                              \
  } while (0)

TEST_F(SceneObjects, SetupOwnsItsCopiesAndRemapsTheCallersBackground) {
  EXPECT_RECT(s().bounds, 0, 0, 40, 30);
  KNHANDLE pal = KN_GetScenePalette(scene);
  ASSERT_NE(pal, 0u);
  EXPECT_EQ(KN_GetPaletteIndex(pal, 77), test_colour(77).peRed | (test_colour(77).peGreen << 8) | (77 << 16));
  // The caller's bitmap was remapped in place; the scene keeps no reference to it.
  EXPECT_EQ(brx::find<brx::Dib>(bg)->colorTable[200].rgbRed, 200);
  EXPECT_EQ(brx::find<brx::Dib>(bg)->colorTable[200].rgbGreen, 55);
  EXPECT_EQ(px(s().background, 5, 5), 20);
  EXPECT_EQ(work(39, 29), 20);
  EXPECT_EQ(reinterpret_cast<BITMAPINFOHEADER*>(s().sectionHeader)->biClrUsed, 0u);
  // Nothing to show yet: the full update copies the background.
  KN_UpdateSceneFull(scene);
  EXPECT_EQ(shown(39, 29), colour(20));
  // Setup refuses malformed palette data.
  KNHANDLE other = KN_CreateSceneObject();
  Bytes bad = palette_file(256, 0);
  bad[8] = 'X';
  KN_SetupScene(other, window, bg, bad.data());
  EXPECT_EQ(brx::find<brx::Scene>(other)->work, 0u);
  EXPECT_NE(KN_UpdateScene(other), 0);  // nothing set up: nothing happens
  KN_DeleteSceneObject(other);
}

TEST_F(SceneObjects, TwoSpritesSlotsAndPixelsAfterEachUpdate) {
  KNHANDLE a = sprite(60, 2, 2, 0);
  KNHANDLE b = sprite(70, 30, 20, 1);
  // 1: both come from (-9000, -9000): one rectangle, clipped to the scene.
  KN_UpdateScene(scene);
  EXPECT_RECT(slot(0), 0, 0, 34, 24);
  EXPECT_TRUE(brx::rect_unused(slot(1)));
  EXPECT_EQ(work(2, 2), 60);
  EXPECT_EQ(work(33, 23), 70);
  EXPECT_EQ(shown(2, 2), colour(60));
  EXPECT_EQ(shown(33, 23), colour(70));
  // 2: nothing changes; slot 0 stays and is repainted.
  KN_UpdateScene(scene);
  EXPECT_RECT(slot(0), 0, 0, 34, 24);
  // 3: a moves one to the right: old and new bounds in slot 0.
  KN_SetAnimDelta(a, 1, 0);
  KN_UpdateScene(scene);
  EXPECT_RECT(slot(0), 2, 2, 7, 6);
  EXPECT_EQ(work(2, 2), 20);
  EXPECT_EQ(work(3, 2), 60);
  EXPECT_EQ(shown(2, 2), colour(20));
  // 4: both change, far apart: slots 0 and 2; slot 1 only grows by merging.
  KN_SetAnimLocation(b, 30, 25, KN_KeepZOrder);
  KN_UpdateScene(scene);
  EXPECT_RECT(slot(0), 3, 2, 8, 6);
  EXPECT_TRUE(brx::rect_unused(slot(1)));
  EXPECT_RECT(slot(2), 30, 20, 34, 29);
  EXPECT_EQ(work(31, 21), 20);
  EXPECT_EQ(work(31, 27), 70);
  EXPECT_EQ(shown(31, 21), colour(20));
  EXPECT_EQ(shown(31, 27), colour(70));
  // 5: b's rectangle meets a's: merged into slot 0, slot 2 keeps its old contents.
  KN_SetAnimDelta(a, 0, 0);
  KN_SetAnimLocation(a, 27, 23, KN_KeepZOrder);
  KN_SetAnimLocation(b, 29, 24, KN_KeepZOrder);
  KN_UpdateScene(scene);
  EXPECT_RECT(slot(0), 4, 2, 34, 29);
  EXPECT_RECT(slot(2), 30, 20, 34, 29);
  EXPECT_EQ(work(29, 26), 70);  // b (z 1) over a
  EXPECT_EQ(work(28, 24), 60);
  EXPECT_EQ(work(5, 3), 20);
}

TEST_F(SceneObjects, HidingSpriteIsRepaintedAwayAndParkedSpritesAreDropped) {
  KNHANDLE a = sprite(60, 10, 10, 0);
  KN_UpdateScene(scene);
  EXPECT_EQ(work(11, 11), 60);
  KN_SetAnimState(a, 1);
  KN_UpdateScene(scene);
  EXPECT_EQ(KN_GetAnimState(a), 2);
  EXPECT_RECT(slot(0), 10, 10, 14, 14);
  EXPECT_EQ(work(11, 11), 20);
  EXPECT_EQ(shown(11, 11), colour(20));
  // Hidden sprites take no steps: the pending place waits.
  KN_SetAnimLocation(a, 20, 20, KN_KeepZOrder);
  KN_UpdateScene(scene);
  std::int32_t p[2];
  KN_GetAnimLocation(a, p);
  EXPECT_EQ(p[0], 10);
  KN_SetAnimState(a, 0);
  KN_UpdateScene(scene);
  EXPECT_EQ(work(21, 21), 60);
  // A sprite moving at (-9000, -9000) gives a rectangle wholly outside: dropped.
  KNHANDLE parked = KN_CreateAnimObject();
  sprites.push_back(parked);
  KN_AddAnimFrame(parked, frames[0], nullptr);
  brx::find<brx::Anim>(parked)->pendingMove = 0;
  KN_SetAnimDelta(parked, 1, 0);
  KN_AttachAnimObjectToScene(scene, parked);
  KN_UpdateScene(scene);
  EXPECT_TRUE(brx::rect_unused(slot(0)));
}

TEST_F(SceneObjects, EqualZDrawsInAttachOrderAndAZChangeSwapsOnce) {
  KNHANDLE a = sprite(60, 5, 5, 0);
  KNHANDLE b = sprite(70, 5, 5, 0);
  KNHANDLE c = sprite(80, 5, 5, 5);
  KNHANDLE d = sprite(90, 20, 5, 7);
  using List = std::vector<KNHANDLE>;
  EXPECT_EQ((List{a, b, c, d}), s().list);
  KN_UpdateScene(scene);
  EXPECT_EQ(work(6, 6), 80);  // c on top of a and b
  // c goes below everything: swapped with the first sprite of greater z (a) only,
  // so the list is not sorted afterwards (b, z 0, after a, z 0... and c before b).
  KN_SetAnimZOrder(c, -1);
  KN_UpdateScene(scene);
  EXPECT_EQ((List{c, b, a, d}), s().list);
  EXPECT_EQ(work(6, 6), 60);  // a is drawn last now
  // The walk goes on over the nodes: a sprite swapped to a later node is met again
  // there and swapped back, so raising a z below a later sprite's leaves the order.
  KN_SetAnimZOrder(b, 3);
  KN_UpdateScene(scene);
  EXPECT_EQ((List{c, b, a, d}), s().list);
  // Lowering d below b moves d to b's node and b to d's.
  KN_SetAnimZOrder(d, 1);
  KN_UpdateScene(scene);
  EXPECT_EQ((List{c, d, a, b}), s().list);
  // Without sorting the list stays.
  KN_SortScene(scene, 0);
  KN_SetAnimZOrder(b, -5);
  KN_UpdateScene(scene);
  EXPECT_EQ((List{c, d, a, b}), s().list);
  // Attaching places a sprite before the first of greater z.
  KNHANDLE e = sprite(100, 0, 0, 0);
  EXPECT_EQ((List{c, e, d, a, b}), s().list);
}

TEST_F(SceneObjects, RectanglesBeyondTheLastSlotMergeIntoIt) {
  // Sprites 0 to 97 apart from each other in rows above; 98 to 119 side by side on
  // the bottom row.
  auto place = [](int i) {
    return i < 98 ? POINT{(i % 13) * 3, (i / 13) * 2} : POINT{i - 98, 28};
  };
  for (int i = 0; i < 120; ++i) {
    KNHANDLE a = KN_CreateAnimObject();
    sprites.push_back(a);
    KNHANDLE f = filled_dib(1, 1, 100);
    frames.push_back(f);
    KN_AddAnimFrame(a, f, nullptr);
    brx::Anim* o = brx::find<brx::Anim>(a);
    o->x = place(i).x;
    o->y = place(i).y;
    o->pendingMove = 0;
    KN_AttachAnimObjectToScene(scene, a);
  }
  for (KNHANDLE a : sprites) KN_MarkAnimDirty(a);
  KN_UpdateScene(scene);
  // Sprite 0 in slot 0, sprite k in slot k + 1, sprites 98 to 119 all in slot 99.
  EXPECT_RECT(slot(0), 0, 0, 1, 1);
  EXPECT_TRUE(brx::rect_unused(slot(1)));
  EXPECT_RECT(slot(2), 3, 0, 4, 1);
  EXPECT_RECT(slot(98), place(97).x, place(97).y, place(97).x + 1, place(97).y + 1);
  EXPECT_RECT(slot(99), 0, 28, 22, 29);
  for (int i = 0; i < 120; ++i) EXPECT_EQ(work(place(i).x, place(i).y), 100) << i;
}

TEST_F(SceneObjects, DeletedSpriteIsSkippedAndSpritesOutliveTheScene) {
  KNHANDLE a = sprite(60, 5, 5, 0);
  KNHANDLE b = sprite(70, 15, 5, 0);
  KN_UpdateScene(scene);
  KN_DeleteAnimObject(a);
  KN_SetAnimLocation(b, 16, 5, KN_KeepZOrder);
  KN_UpdateScene(scene);
  EXPECT_EQ(work(16, 6), 70);
  KN_DeleteSceneObject(scene);
  scene = 0;
  EXPECT_EQ(KN_GetAnimTag(b), 0);  // still a live sprite
  KN_SetAnimTag(b, 3);
  EXPECT_EQ(KN_GetAnimTag(b), 3);
}

TEST_F(SceneObjects, DissolvingSpriteInSlotZeroIsRedrawnAtEveryUpdate) {
  KNHANDLE a = sprite(60, 5, 5, 0, 8, 8);
  KN_SetAnimDrawMode(a, 2);
  KN_SetAnimFadePercent(a, 50);
  KN_UpdateScene(scene);
  auto pattern = [&] {
    std::vector<std::uint8_t> v;
    for (int y = 5; y < 13; ++y)
      for (int x = 5; x < 13; ++x) v.push_back(work(x, y));
    return v;
  };
  const auto first = pattern();
  KN_UpdateScene(scene);  // no sprite changed
  const auto second = pattern();
  EXPECT_NE(first, second);
  KN_SetAnimFadePercent(a, 100);
  KN_UpdateScene(scene);
  for (std::uint8_t v : pattern()) EXPECT_EQ(v, 20);
}

TEST_F(SceneObjects, LocationPointLookupAndCollisions) {
  KNHANDLE a = sprite(60, 5, 5, 2);
  KNHANDLE b = sprite(70, 7, 7, 1);
  KN_UpdateScene(scene);
  EXPECT_EQ(KN_GetSceneAnimObjectFromPoint(scene, POINT{8, 8}), a);   // higher z
  EXPECT_EQ(KN_GetSceneAnimObjectFromPoint(scene, POINT{10, 10}), b);
  EXPECT_EQ(KN_GetSceneAnimObjectFromPoint(scene, POINT{11, 10}), 0u);  // right edge outside
  EXPECT_EQ(KN_GetSceneAnimObjectFromPoint(scene, POINT{5, 5}), a);    // left/top inside
  EXPECT_EQ(KN_SceneAnimCollide(scene, a, b), 1);
  EXPECT_EQ(KN_SceneAnimRectCollide(scene, a, RECT{9, 0, 20, 20}), 0);  // touching only
  EXPECT_EQ(KN_SceneAnimRectCollide(scene, a, RECT{8, 8, 20, 20}), 1);
  // The scene shows at its location.
  POINT at{10, 6};
  KN_SetSceneLocation(scene, at);
  KN_UpdateSceneFull(scene);
  EXPECT_EQ(shown(15, 11), colour(60));
  EXPECT_EQ(shown(10 + 39, 6 + 29), colour(20));
}

}  // namespace
