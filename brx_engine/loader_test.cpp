// The engine as a program sees it: loaded by the platform's LoadLibrary, every
// function found by name, a scene of two sprites over a background read from an
// archive, shown on a palette screen.
#include <string>

#include "test_builders.h"
#include "testing/programs/runner.h"
#include "testing/programs/xdisplay.h"

using namespace brx_test;

namespace {

// One expected export. The name is looked up in the loaded library; the ordinal is only checked
// against the others in the list.
struct Export {
  int ordinal;
  const char* name;
};
// Grouped by subject, while the ordinals follow the names in ASCII order, capitals before small
// letters: KN_AVIAudioOff is 1 and KN_AddAnimFrame 3, KN_GIF2Dib is 29 and KN_GetAlgoDibDC 30.
const Export kExports[] = {
    {101, "KN_TraceOn"}, {100, "KN_TraceOff"}, {108, "KN_WinLog"},
    {15, "KN_CreatePalObject"}, {22, "KN_DeletePalObject"}, {105, "KN_UpdatePal"},
    {58, "KN_LoadPalFromFile"}, {57, "KN_LoadPalFromData"}, {47, "KN_GetPaletteIndex"},
    {91, "KN_SetPaletteIndex"}, {28, "KN_FadePaletteRangeToBlack"}, {73, "KN_RestorePalette"},
    {46, "KN_GetPaletteHandle"}, {72, "KN_ReservePaletteRange"}, {12, "KN_CreateDibObject"},
    {13, "KN_CreateDibObjectFromData"}, {9, "KN_CreateAlgoDibObject"}, {20, "KN_DeleteDibObject"},
    {44, "KN_GetDibWidth"}, {41, "KN_GetDibHeight"}, {42, "KN_GetDibSize"},
    {5, "KN_BindDibToPalette"}, {25, "KN_DisplayDib"}, {26, "KN_DisplayDibRect"},
    {54, "KN_IsAlgoDib"}, {31, "KN_GetAlgoDibHandle"}, {30, "KN_GetAlgoDibDC"},
    {71, "KN_ReleaseAlgoDibDC"}, {24, "KN_DibTransfer"}, {43, "KN_GetDibTransparencyIndex"},
    {90, "KN_SetDibTransparencyIndex"}, {29, "KN_GIF2Dib"}, {10, "KN_CreateAnimObject"},
    {18, "KN_DeleteAnimObject"}, {3, "KN_AddAnimFrame"}, {88, "KN_SetAnimUpdateDelay"},
    {103, "KN_UpdateAnimCount"}, {82, "KN_SetAnimFrameChangeDelay"}, {104, "KN_UpdateAnimFrameChangeDelay"},
    {34, "KN_GetAnimFrameCount"}, {86, "KN_SetAnimState"}, {80, "KN_SetAnimFadePercent"},
    {35, "KN_GetAnimLocation"}, {83, "KN_SetAnimLocation"}, {89, "KN_SetAnimZOrder"},
    {40, "KN_GetAnimZOrder"}, {78, "KN_SetAnimDelta"}, {33, "KN_GetAnimDelta"},
    {79, "KN_SetAnimDrawMode"}, {38, "KN_GetAnimState"}, {37, "KN_GetAnimSize"},
    {36, "KN_GetAnimRect"}, {81, "KN_SetAnimFrame"}, {84, "KN_SetAnimNextFrame"},
    {85, "KN_SetAnimPriorFrame"}, {53, "KN_HasAnimZChange"}, {55, "KN_IsAnimHidden"},
    {77, "KN_SetAnimData"}, {32, "KN_GetAnimData"}, {87, "KN_SetAnimTag"},
    {39, "KN_GetAnimTag"}, {60, "KN_MarkAnimDirty"}, {16, "KN_CreateSceneObject"},
    {23, "KN_DeleteSceneObject"}, {95, "KN_SetupScene"}, {92, "KN_SetSceneLocation"},
    {96, "KN_SortScene"}, {107, "KN_UpdateSceneFull"}, {106, "KN_UpdateScene"},
    {4, "KN_AttachAnimObjectToScene"}, {49, "KN_GetScenePalette"}, {48, "KN_GetSceneAnimObjectFromPoint"},
    {75, "KN_SceneAnimCollide"}, {76, "KN_SceneAnimRectCollide"}, {61, "KN_OpenDataDrive"},
    {6, "KN_CloseDataDrive"}, {62, "KN_OpenFileObject"}, {7, "KN_CloseFileObject"},
    {45, "KN_GetFileObjectSize"}, {59, "KN_LockFileObject"}, {102, "KN_UnlockFileObject"},
    {70, "KN_ReadFileObject"}, {67, "KN_ProfileCPUBenchmark"}, {68, "KN_ProfileCPUType"},
    {69, "KN_ProfileColorType"}, {11, "KN_CreateCDAudioObject"}, {19, "KN_DeleteCDAudioObject"},
    {65, "KN_PlayCDAudio"}, {98, "KN_StopCDAudio"}, {27, "KN_EjectCDAudio"},
    {51, "KN_GetVolumeCDAudio"}, {93, "KN_SetVolumeCDAudio"}, {50, "KN_GetTotalCDAudioTracks"},
    {14, "KN_CreateMIDIObject"}, {21, "KN_DeleteMIDIObject"}, {66, "KN_PlayMIDI"},
    {99, "KN_StopMIDI"}, {63, "KN_PauseMIDI"}, {74, "KN_ResumeMIDI"},
    {52, "KN_GetVolumeMIDI"}, {94, "KN_SetVolumeMIDI"}, {8, "KN_CreateAVIObject"},
    {17, "KN_DeleteAVIObject"}, {56, "KN_LoadAVI"}, {1, "KN_AVIAudioOff"},
    {2, "KN_AVIAudioOn"}, {97, "KN_StopAVI"}, {64, "KN_PlayAVI"},
};

// Writes PNG files of the screen, for a look at what a scene shows.
struct Png : plat::testing::DisplayTest {
  using DisplayTest::save_png;
};

// Calls the engine through pointers fetched from the loaded library instead of linking to its
// functions. Pointers from fn() are good only until TearDown frees the library.
class Loaded : public Engine {
 protected:
  // The base fixture is set up before the library loads. A failed load leaves `lib` null, which
  // each test checks first.
  void SetUp() override {
    Engine::SetUp();
    lib = LoadLibrary("brx.dll");
  }
  // Undoes SetUp in reverse, so the library is unloaded while the base fixture is still up.
  void TearDown() override {
    if (lib) FreeLibrary(lib);
    Engine::TearDown();
  }
  // F is the full function pointer type and must match the export's real signature, since the cast
  // checks nothing. An unknown name is recorded as a failure and gives a null pointer; the fatal
  // ASSERT macros cannot be used here because they return no value.
  template <class F>
  F fn(const char* name) {
    FARPROC p = GetProcAddress(lib, name);
    EXPECT_NE(p, nullptr) << name;
    return proc_cast<F>(p);
  }
  HMODULE lib = nullptr;
};

TEST_F(Loaded, EveryFunctionIsExportedByName) {
  ASSERT_NE(lib, nullptr);
  // 108 entries, each with an ordinal from 1 to 108 and none repeated, leave no gap in the
  // numbering.
  ASSERT_EQ(std::size(kExports), 108u);
  // Indexed by the ordinal itself, so slot 0 stays unused.
  bool seen[109] = {};
  for (const Export& e : kExports) {
    EXPECT_NE(GetProcAddress(lib, e.name), nullptr) << e.name;
    // Fatal, because a number out of range would index past `seen` on the next line.
    ASSERT_TRUE(e.ordinal >= 1 && e.ordinal <= 108);
    EXPECT_FALSE(seen[e.ordinal]) << e.ordinal;
    seen[e.ordinal] = true;
  }
  // An unknown name must give null, or the lookups above would prove nothing.
  EXPECT_EQ(GetProcAddress(lib, "KN_NoSuchFunction"), nullptr);
}

// Follows one scene from archive to screen: bitmaps and palette are read from the archive, two
// overlapping sprites are drawn with a full update, then one is moved with partial updates. Pixels
// read back from the screen show what was drawn, what showed through and what was restored.
TEST_F(Loaded, TwoSpritesOverABackgroundFromTheArchive) {
  ASSERT_NE(lib, nullptr);
  auto open_drive = fn<int (*)(const char*, int)>("KN_OpenDataDrive");
  auto open_file = fn<KNHANDLE (*)(const char*)>("KN_OpenFileObject");
  auto lock = fn<const void* (*)(KNHANDLE)>("KN_LockFileObject");
  auto unlock = fn<int (*)(KNHANDLE)>("KN_UnlockFileObject");
  auto size_of = fn<int (*)(KNHANDLE)>("KN_GetFileObjectSize");
  auto close_file = fn<int (*)(KNHANDLE)>("KN_CloseFileObject");
  auto close_drive = fn<void (*)()>("KN_CloseDataDrive");
  auto gif2dib = fn<KNHANDLE (*)(const void*, std::uint32_t)>("KN_GIF2Dib");
  auto create_scene = fn<KNHANDLE (*)()>("KN_CreateSceneObject");
  auto setup = fn<void (*)(KNHANDLE, HWND, KNHANDLE, const void*)>("KN_SetupScene");
  auto create_anim = fn<KNHANDLE (*)()>("KN_CreateAnimObject");
  auto add_frame = fn<int (*)(KNHANDLE, KNHANDLE, const RECT*)>("KN_AddAnimFrame");
  auto locate = fn<void (*)(KNHANDLE, int, int, int)>("KN_SetAnimLocation");
  auto delta = fn<void (*)(KNHANDLE, int, int)>("KN_SetAnimDelta");
  auto attach = fn<int (*)(KNHANDLE, KNHANDLE)>("KN_AttachAnimObjectToScene");
  auto update = fn<int (*)(KNHANDLE)>("KN_UpdateScene");
  auto update_full = fn<int (*)(KNHANDLE)>("KN_UpdateSceneFull");
  auto anim_rect = fn<void (*)(KNHANDLE, RECT*)>("KN_GetAnimRect");
  auto delete_scene = fn<void (*)(KNHANDLE)>("KN_DeleteSceneObject");
  auto delete_anim = fn<void (*)(KNHANDLE)>("KN_DeleteAnimObject");
  auto delete_dib = fn<void (*)(KNHANDLE)>("KN_DeleteDibObject");

  // The archive: a background of index 20, two sprites of 60 and 70 whose top-left
  // pixel is the transparent index 0, and the scene palette.
  GifOptions o;
  o.test_palette = true;
  std::vector<std::uint8_t> back(48 * 32, 20), one(6 * 6, 60), two(6 * 6, 70);
  // Element 0 is the top-left pixel. Index 0 is also the transparency index that the decoder gives
  // a bitmap.
  one[0] = two[0] = 0;
  auto text = [](const Bytes& b) { return std::string(b.begin(), b.end()); };
  write_win("C:\\WINDOWS\\SYSTEM\\brx.dat",
            text(archive({{"back.gif", text(gif(48, 32, back, o))},
                          {"one.gif", text(gif(6, 6, one, o))},
                          {"two.gif", text(gif(6, 6, two, o))},
                          {"scene.pal", text(palette_file())}})));
  ASSERT_EQ(open_drive("C:\\WINDOWS\\SYSTEM\\brx.dat", 4), 1);
  // The file is unlocked and closed as soon as it is decoded, so the bitmap has to stand without
  // the archive's bytes. The lock must last until gif2dib returns, as it reads through the locked
  // pointer.
  auto load_gif = [&](const char* name) {
    KNHANDLE f = open_file(name);
    EXPECT_NE(f, 0u) << name;
    KNHANDLE d = gif2dib(lock(f), static_cast<std::uint32_t>(size_of(f)));
    unlock(f);
    close_file(f);
    return d;
  };
  // Stored as back.gif but asked for in capitals: names are found whatever their case.
  KNHANDLE bg = load_gif("BACK.GIF"), f1 = load_gif("one.gif"), f2 = load_gif("two.gif");
  ASSERT_TRUE(bg && f1 && f2);

  // The window is as large as the background, and its origin (8, 4) is the offset that `shown`
  // adds.
  HWND window = plain_window(8, 4, 48, 32);
  KNHANDLE scene = create_scene();
  KNHANDLE pal_file = open_file("scene.pal");
  // The palette is passed as a locked pointer, and both its file and the archive are closed before
  // anything is drawn.
  setup(scene, window, bg, lock(pal_file));
  unlock(pal_file);
  close_file(pal_file);
  close_drive();

  KNHANDLE a = create_anim(), b = create_anim();
  add_frame(a, f1, nullptr);
  add_frame(b, f2, nullptr);
  // Sprites are 6 by 6, so a covers 5 to 10 in both directions and b, at 8, covers 8 to 13. They
  // share the square from 8 to 10.
  locate(a, 5, 5, 0);
  locate(b, 8, 8, 1);  // overlaps a, drawn on top
  attach(scene, a);
  attach(scene, b);
  update_full(scene);

  HDC screen = GetDC(nullptr);
  // Takes window coordinates and reads the screen itself, so the checks see what reached the
  // display.
  auto shown = [&](int x, int y) { return GetPixel(screen, 8 + x, 4 + y); };
  auto colour = [](int i) {
    PALETTEENTRY e = test_colour(i);
    return RGB(e.peRed, e.peGreen, e.peBlue);
  };
  EXPECT_EQ(shown(0, 0), colour(20));
  EXPECT_EQ(shown(5, 5), colour(20));  // a's transparent corner
  // One pixel right of a's transparent corner, the first of its top row that is drawn.
  EXPECT_EQ(shown(6, 5), colour(60));
  EXPECT_EQ(shown(8, 8), colour(60));  // b's transparent corner shows a
  EXPECT_EQ(shown(9, 8), colour(70));
  // The last pixel of b, 8 + 5; the next check, one step further out, is background again.
  EXPECT_EQ(shown(13, 13), colour(70));
  EXPECT_EQ(shown(14, 14), colour(20));

  // b moves right by 3 each update; only the dirty rectangles are copied.
  delta(b, 3, 0);
  update(scene);
  update(scene);
  RECT r;
  anim_rect(b, &r);
  // Two updates of 3 take b from 8 to 14, with the top unchanged. It now covers 14 to 19 across
  // and 8 to 13 down.
  EXPECT_EQ(r.left, 14);
  EXPECT_EQ(r.top, 8);
  EXPECT_EQ(shown(9, 9), colour(60));   // a again where b was
  // b covered this column at the start and after the first update, where it spanned 11 to 16. It
  // lies right of a, which ends at 10, and left of b's new place, so the background must have been
  // put back.
  EXPECT_EQ(shown(12, 9), colour(20));
  EXPECT_EQ(shown(15, 9), colour(70));
  EXPECT_EQ(shown(19, 13), colour(70));
  // Saves a picture of the whole screen only when the variable is set; the checks do not depend on
  // it.
  if (const char* dir = std::getenv("BRX_SNAPSHOT_DIR")) {
    int w = 0, h = 0;
    plat::testing::Picture p;
    p.rgb = plat::testing::screen_pixels(&w, &h);
    p.width = w;
    p.height = h;
    Png::save_png(p, std::string(dir) + "/brx_scene.png");
  }
  ReleaseDC(nullptr, screen);

  // Taken down from the user to the used: the scene, then its sprites, then the bitmaps they show,
  // so that nothing still alive refers to a deleted object.
  delete_scene(scene);
  delete_anim(a);
  delete_anim(b);
  for (KNHANDLE d : {bg, f1, f2}) delete_dib(d);
  DestroyWindow(window);
}

}  // namespace
