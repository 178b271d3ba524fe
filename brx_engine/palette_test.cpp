/*
 * Tests the engine's palette objects through their handle-based calls: loading RIFF data from
 * memory, files and archive members, then fading, restoring, editing and realizing. The fixture
 * gives each test a fresh palette object and a DC of an 8-bit screen. Tests load a palette built
 * by palette_file and compare the places that have to agree: the engine's own tables reached
 * through obj(), the platform palette behind the handle, and the system entries of the screen.
 */
#include <string>

#include "test_builders.h"

using namespace brx_test;

namespace {

class PalObjects : public Engine {
 protected:
  void SetUp() override {
    // The base class selects the screen through the environment, so it has to run before the first
    // GetDC. TearDown undoes these steps in reverse.
    Engine::SetUp();
    screen = GetDC(nullptr);
    pal = KN_CreatePalObject();
  }
  void TearDown() override {
    KN_DeletePalObject(pal);
    ReleaseDC(nullptr, screen);
    Engine::TearDown();
  }
  brx::Pal* obj() { return brx::find<brx::Pal>(pal); }
  HDC screen = nullptr;
  KNHANDLE pal = 0;
};

// Packs an entry as the engine returns colours, red in the low byte and peFlags dropped. Test
// entry 100 is (100, 155, 77) and becomes 0x4D9B64.
std::uint32_t packed(PALETTEENTRY e) { return e.peRed | (e.peGreen << 8) | (e.peBlue << 16); }

TEST_F(PalObjects, LoadingSynchronisesWithThePaletteDevice) {
  EXPECT_EQ(obj()->fadeStep, 16);
  EXPECT_EQ(KN_GetPaletteHandle(pal), nullptr);
  Bytes file = palette_file(17);  // a short count is read as 256
  ASSERT_EQ(KN_LoadPalFromData(pal, screen, file.data()), 1);
  ASSERT_NE(KN_GetPaletteHandle(pal), nullptr);
  PALETTEENTRY sys[256];
  ASSERT_EQ(GetSystemPaletteEntries(screen, 0, 256, sys), 256u);
  for (int i = 0; i < 256; ++i) {
    ASSERT_EQ(KN_GetPaletteIndex(pal, i), packed(sys[i])) << i;
    // 5 is PC_RESERVED | PC_NOCOLLAPSE: the entry may be animated and is not matched to an
    // existing system colour. The ten entries at each end hold the static colours and keep 0.
    EXPECT_EQ(obj()->current[i].peFlags, i >= 10 && i <= 245 ? 5 : 0) << i;
  }
  EXPECT_EQ(KN_GetPaletteIndex(pal, 100), packed(test_colour(100)));
  EXPECT_EQ(obj()->base->version, 0x300);
  EXPECT_EQ(obj()->base->count, 256);
  // An index outside 0 to 255 gives 0, which is also the value of black.
  EXPECT_EQ(KN_GetPaletteIndex(pal, 256), 0u);
  EXPECT_EQ(KN_GetPaletteIndex(pal, -1), 0u);
}

TEST_F(PalObjects, WithoutAPaletteDeviceThePaletteIsMadeButNotSynchronised) {
  use_screen("64x48x32");
  HDC dc = GetDC(nullptr);
  Bytes file = palette_file();
  // Here 0 means that the system entries were not matched. The palette itself was made, unlike the
  // refusals of malformed data, which also return 0.
  EXPECT_EQ(KN_LoadPalFromData(pal, dc, file.data()), 0);
  EXPECT_NE(KN_GetPaletteHandle(pal), nullptr);
  EXPECT_EQ(KN_GetPaletteIndex(pal, 100), packed(test_colour(100)));
  ReleaseDC(nullptr, dc);
}

TEST_F(PalObjects, MalformedPaletteDataIsRefusedAndThePaletteKept) {
  Bytes good = palette_file();
  ASSERT_EQ(KN_LoadPalFromData(pal, screen, good.data()), 1);
  HPALETTE before = KN_GetPaletteHandle(pal);
  const std::uint32_t colour = KN_GetPaletteIndex(pal, 50);
  // Each case damages one header field: byte 0 is in the RIFF tag, byte 8 in the PAL tag, bytes 4
  // and 5 in the stated length. 0x0310 is 784, less than the 1040 that 256 entries need.
  struct Case {
    const char* what;
    Bytes data;
  } cases[] = {
      {"not RIFF", [] { Bytes b = palette_file(); b[0] = 'X'; return b; }()},
      {"not PAL", [] { Bytes b = palette_file(); b[8] = 'W'; return b; }()},
      {"stated length too short", [] { Bytes b = palette_file(); b[4] = 0x10; b[5] = 0x03; return b; }()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KN_LoadPalFromData(pal, screen, c.data.data()), 0) << c.what;
    EXPECT_EQ(KN_GetPaletteHandle(pal), before) << c.what;
    EXPECT_EQ(KN_GetPaletteIndex(pal, 50), colour) << c.what;
  }
  EXPECT_EQ(KN_LoadPalFromData(pal, screen, nullptr), 0);
  // From files: missing, cut short, whole.
  EXPECT_EQ(KN_LoadPalFromFile(pal, screen, "C:\\none.pal"), 0);
  // A whole file has 1048 bytes, so this one lacks its last 12 entries while its header still
  // states the full length.
  Bytes shortfile = palette_file(256, 1000);
  write_win("C:\\short.pal", std::string(shortfile.begin(), shortfile.end()));
  EXPECT_EQ(KN_LoadPalFromFile(pal, screen, "C:\\short.pal"), 0);
  EXPECT_EQ(KN_GetPaletteHandle(pal), before);
  write_win("C:\\good.pal", std::string(good.begin(), good.end()));
  EXPECT_EQ(KN_LoadPalFromFile(pal, screen, "C:\\good.pal"), 1);
}

// A palette member cut to its 24-byte RIFF header, whose header still claims a whole
// palette: refused by every caller that passes a locked member, whether the member ends
// the archive or another follows it.
TEST_F(PalObjects, AShortPaletteMemberOfTheArchiveIsRefused) {
  Bytes whole = palette_file();
  const std::string head(whole.begin(), whole.begin() + 24);
  // Longer than the 1024 bytes cut from the palette, so a reader that believed the header would
  // find filler bytes to take as colours.
  const std::string filler(2000, 'x');
  HWND window = plain_window(0, 0, 64, 48);
  KNHANDLE bg = filled_dib(8, 8, 20);
  for (const auto& members : {std::vector<std::pair<std::string, std::string>>{{"surf.pal", head}},
                              std::vector<std::pair<std::string, std::string>>{{"a.pal", head}, {"b.img", filler}}}) {
    Bytes image = archive(members);
    write_win("C:\\cut.dat", std::string(image.begin(), image.end()));
    ASSERT_EQ(KN_OpenDataDrive("C:\\cut.dat", 2), 1);
    KNHANDLE f = KN_OpenFileObject(members[0].first.c_str());
    const void* data = KN_LockFileObject(f);
    // A null pointer is refused as well, so without this check the test could pass without reading
    // the member.
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(KN_LoadPalFromData(pal, screen, data), 0) << members[0].first;
    EXPECT_EQ(KN_GetPaletteHandle(pal), nullptr);
    KNHANDLE scene = KN_CreateSceneObject();
    // Setup checks the palette data before it makes anything, so the scene is left with no
    // palette.
    KN_SetupScene(scene, window, bg, data);
    EXPECT_EQ(KN_GetScenePalette(scene), 0u);
    KN_DeleteSceneObject(scene);
    KN_UnlockFileObject(f);
    KN_CloseFileObject(f);
    KN_CloseDataDrive();
  }
  // A whole palette member loads.
  Bytes image = archive({{"surf.pal", std::string(whole.begin(), whole.end())}});
  write_win("C:\\whole.dat", std::string(image.begin(), image.end()));
  ASSERT_EQ(KN_OpenDataDrive("C:\\whole.dat", 2), 1);
  KNHANDLE f = KN_OpenFileObject("surf.pal");
  EXPECT_EQ(KN_LoadPalFromData(pal, screen, KN_LockFileObject(f)), 1);
  KN_UnlockFileObject(f);
  KN_CloseFileObject(f);
  KN_CloseDataDrive();
  KN_DeleteDibObject(bg);
  DestroyWindow(window);
}

TEST_F(PalObjects, FadeTakesSixteenStepsThenRearmsAndRestoreBringsColoursBack) {
  Bytes file = palette_file();
  ASSERT_EQ(KN_LoadPalFromData(pal, screen, file.data()), 1);
  // Realizing puts these colours into the system entries, where the fade is looked for further
  // down.
  HPALETTE old = SelectPalette(screen, KN_GetPaletteHandle(pal), FALSE);
  RealizePalette(screen);
  SelectPalette(screen, old, FALSE);
  const PALETTEENTRY base = obj()->base->entries[200];
  // The counter belongs to the palette: a second range continues the sequence.
  for (int step = 1; step <= 16; ++step) {
    const bool first_range = step <= 8;
    // The ranges are a start and a length: 10 to 109, then 150 to 245.
    EXPECT_EQ(KN_FadePaletteRangeToBlack(pal, nullptr, first_range ? 10 : 150, first_range ? 100 : 96),
              1) << step;
    EXPECT_EQ(obj()->fadeStep, 16 - step);
    if (!first_range) {
      // Colours are scaled from the loaded base, not from the previous step. At step 9 red is 200
      // * 7 / 16 = 87, so the second range drops from full brightness to 7/16 in its first call.
      EXPECT_EQ(obj()->current[200].peRed, base.peRed * (16 - step) / 16) << step;
      EXPECT_EQ(obj()->current[200].peGreen, base.peGreen * (16 - step) / 16) << step;
      EXPECT_EQ(obj()->current[200].peFlags, 5);
    }
  }
  EXPECT_EQ(obj()->current[60].peRed, 60 * 8 / 16);  // the first range stopped at 8/16
  PALETTEENTRY sys;
  GetSystemPaletteEntries(screen, 200, 1, &sys);
  EXPECT_EQ(sys.peGreen, 0);  // animated on the screen
  // With the counter at 0 the call returns 0 and sets it back to 16, so a caller can loop until 0
  // and start the next fade afresh.
  EXPECT_EQ(KN_FadePaletteRangeToBlack(pal, nullptr, 10, 236), 0);  // the 17th call
  EXPECT_EQ(obj()->fadeStep, 16);
  EXPECT_EQ(obj()->current[200].peRed, 0);                           // nothing else changed
  EXPECT_EQ(KN_FadePaletteRangeToBlack(pal, nullptr, 10, 1), 1);
  EXPECT_EQ(obj()->fadeStep, 15);

  // Restore: entries 0 to 254 of the platform palette; 255 stays as it was.
  PALETTEENTRY marker{1, 2, 3, 0};
  // Written straight to the platform palette, past the engine, so it survives only if the restore
  // leaves entry 255 alone.
  SetPaletteEntries(KN_GetPaletteHandle(pal), 255, 1, &marker);
  EXPECT_NE(KN_RestorePalette(pal, nullptr), 0);
  PALETTEENTRY e[256];
  GetPaletteEntries(KN_GetPaletteHandle(pal), 0, 256, e);
  EXPECT_EQ(e[200].peRed, base.peRed);
  EXPECT_EQ(e[60].peGreen, test_colour(60).peGreen);
  EXPECT_EQ(e[255].peRed, 1);
  EXPECT_EQ(e[255].peBlue, 3);
}

TEST_F(PalObjects, SettingAndReservingEntries) {
  Bytes file = palette_file();
  ASSERT_EQ(KN_LoadPalFromData(pal, screen, file.data()), 1);
  // Red is the low byte: this is red 0x10, green 0x20, blue 0x30.
  const std::uint32_t colour = 0x00302010;
  EXPECT_EQ(KN_SetPaletteIndex(pal, 40, &colour), 1);
  EXPECT_EQ(KN_GetPaletteIndex(pal, 40), colour);
  PALETTEENTRY e;
  GetPaletteEntries(KN_GetPaletteHandle(pal), 40, 1, &e);
  EXPECT_EQ(e.peRed, 0x10);
  EXPECT_EQ(e.peBlue, 0x30);
  EXPECT_EQ(e.peFlags, 5);
  EXPECT_EQ(KN_SetPaletteIndex(pal, 256, &colour), 0);
  EXPECT_EQ(KN_SetPaletteIndex(pal, 4, nullptr), 0);

  // The last argument clears (0) or sets (1) the flags, here for entries 20 to 24. The checks on
  // 24 and 25 pin down the end of the range.
  EXPECT_EQ(KN_ReservePaletteRange(pal, 20, 5, 0), 5);
  GetPaletteEntries(KN_GetPaletteHandle(pal), 20, 1, &e);
  EXPECT_EQ(e.peFlags, 0);
  EXPECT_EQ(obj()->base->entries[24].peFlags, 0);
  EXPECT_EQ(obj()->base->entries[25].peFlags, 5);
  EXPECT_EQ(KN_ReservePaletteRange(pal, 0, 3, 1), 3);
  EXPECT_EQ(obj()->base->entries[2].peFlags, 5);
  EXPECT_EQ(KN_ReservePaletteRange(pal, 250, 20, 1), 6);  // cut at the last entry
}

TEST_F(PalObjects, UpdateRealizesOnTheWindow) {
  Bytes file = palette_file();
  ASSERT_EQ(KN_LoadPalFromData(pal, screen, file.data()), 1);
  // Another palette takes the system entries; realizing ours brings them back.
  LOGPALETTE* other = static_cast<LOGPALETTE*>(std::calloc(1, sizeof(LOGPALETTE) + 256 * 4));
  other->palVersion = 0x300;
  other->palNumEntries = 236;
  // No entry here equals a test colour, since red 9 goes with green 246 there, and PC_NOCOLLAPSE
  // stops them from sharing system entries.
  for (int i = 0; i < 236; ++i) other->palPalEntry[i] = {9, 9, static_cast<BYTE>(i), PC_NOCOLLAPSE};
  HPALETTE hp = CreatePalette(other);
  HPALETTE old = SelectPalette(screen, hp, FALSE);
  RealizePalette(screen);
  // The palette has to be out of the DC before DeleteObject can free it.
  SelectPalette(screen, old, FALSE);
  EXPECT_GT(KN_UpdatePal(pal, nullptr, FALSE), 0);
  PALETTEENTRY sys;
  GetSystemPaletteEntries(screen, 100, 1, &sys);
  EXPECT_EQ(sys.peRed, 100);
  DeleteObject(hp);
  std::free(other);
}

}  // namespace
