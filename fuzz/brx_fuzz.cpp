// brx.dll's readers, called through its exports as the programs call them. The first
// byte picks the reader for the rest:
//   0  a GIF picture (KN_GIF2Dib), bound to a palette;
//   1  a DataDrive archive: every member its directory names is opened, locked, read
//      and passed on as a picture and as palette data (to a palette object and to a
//      scene's setup); a member shorter than a palette never makes one;
//   2  a RIFF palette file (KN_LoadPalFromFile);
//   3  brx.scr's registry values: each of its eight names gets a type byte and up to
//      eight bytes of data. A value that is not a REG_DWORD of four bytes within its
//      range reads as its default; the saver's window then starts on the values read
//      (once for each set of them), holds each to its range and draws its first frame.
// brx.scr's sources are built into the target with the engine's.
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "artwork.h"
#include "brx.h"
#include "fuzz_root.h"
#include "saver.h"

namespace {

constexpr std::size_t kPaletteBytes = 1048;  // RIFF header, chunk header, 256 entries

void use_as_picture(const void* data, std::uint32_t size, KNHANDLE pal) {
  KNHANDLE dib = KN_GIF2Dib(data, size);
  if (!dib) return;
  fuzz::require(KN_GetDibWidth(dib) > 0 && KN_GetDibHeight(dib) > 0, "a decoded picture has pixels");
  if (pal) KN_BindDibToPalette(dib, pal);
  KN_DeleteDibObject(dib);
}

void use_as_palette(const void* data, std::uint32_t size, HDC dc) {
  KNHANDLE pal = KN_CreatePalObject();
  KN_LoadPalFromData(pal, dc, data);
  if (size < kPaletteBytes) fuzz::require(KN_GetPaletteHandle(pal) == nullptr, "a short member makes no palette");
  KN_DeletePalObject(pal);
  KNHANDLE bg = KN_CreateDibObject(8, 8);
  KNHANDLE scene = KN_CreateSceneObject();
  KN_SetupScene(scene, nullptr, bg, data);
  if (size < kPaletteBytes) fuzz::require(KN_GetScenePalette(scene) == 0, "a short member sets up no scene");
  KN_DeleteSceneObject(scene);
  KN_DeleteDibObject(bg);
}

void archive(const std::uint8_t* data, std::size_t size, HDC dc) {
  fuzz::put_file("C:\\WINDOWS\\SYSTEM\\fuzz.dat", data, size);
  if (!KN_OpenDataDrive("C:\\WINDOWS\\SYSTEM\\fuzz.dat", 4)) return;
  // The names the directory holds (at most 64), each cut to its 13-byte field.
  std::uint32_t count = size >= 4 ? data[0] | data[1] << 8 | data[2] << 16 | static_cast<std::uint32_t>(data[3]) << 24 : 0;
  for (std::uint32_t i = 0; i < count && i < 64 && 4 + 17 * (i + 1) <= size; ++i) {
    char name[14] = {};
    std::memcpy(name, data + 4 + 17 * i + 4, 13);
    KNHANDLE f = KN_OpenFileObject(name);
    if (!f) continue;
    const int n = KN_GetFileObjectSize(f);
    fuzz::require(n >= 0 && static_cast<std::size_t>(n) <= size, "a member lies inside its archive");
    if (const void* bytes = KN_LockFileObject(f)) {
      use_as_picture(bytes, static_cast<std::uint32_t>(n), 0);
      use_as_palette(bytes, static_cast<std::uint32_t>(n), dc);
      KN_UnlockFileObject(f);
    }
    std::vector<std::uint8_t> copy(static_cast<std::size_t>(n) + 1);
    KN_ReadFileObject(f, copy.data());
    KN_CloseFileObject(f);
  }
  KN_CloseDataDrive();
}

int fixed_rand() { return 7; }

void saver_values(const std::uint8_t* data, std::size_t size) {
  static CSaverApp* app = [] {
    auto* a = new CSaverApp;
    a->SetRegistryKey(kCompany);
    brx_art::InstallData();
    return a;
  }();
  static constexpr char kKey[] = "Software\\Vossmere Orlimar\\Brx Screen Saver\\Config";
  const struct {
    const char* name;
    int def, lo, hi;
  } values[] = {{"SlideShow", 1, 0, 1}, {"EntireCD", 1, 0, 1}, {"CDAudio", 1, 0, 1},   {"CDTrack", 1, 1, 99},
                {"WaveMusic", 0, 0, 1}, {"Random", 1, 0, 1},   {"AnimSpeed", 0, 0, 0x7fffffff}, {"MIDI", 1, 0, 1}};
  RegDeleteKey(HKEY_CURRENT_USER, kKey);
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return;
  std::size_t at = 0;
  for (const auto& v : values) {
    if (at >= size) break;
    const fuzz::RegValue in = fuzz::next_reg_value(data, size, at);
    RegSetValueEx(key, v.name, 0, in.type, in.bytes, static_cast<DWORD>(in.size));
    const int stored = static_cast<int>(in.number);
    const bool good = in.dword && stored >= v.lo && stored <= v.hi;
    fuzz::require(ConfigValue(app, v.name, v.def, v.lo, v.hi) == (good ? stored : v.def),
                  "a four-byte REG_DWORD in range or the default");
  }
  RegCloseKey(key);

  // The window reads the first six; loading its first scene takes long under the
  // sanitizers, so it starts once for each set of values it reads.
  static std::set<std::vector<int>> started;
  std::vector<int> read;
  for (int i = 0; i < 6; ++i) read.push_back(ConfigValue(app, values[i].name, values[i].def, values[i].lo, values[i].hi));
  if (!started.insert(read).second) return;
  auto* anim = new CAnimSaverWnd;
  app->anim = anim;
  if (anim->Create()) {
    auto flag = [](int v) { return v == 0 || v == 1; };
    fuzz::require(flag(anim->slideShow) && flag(anim->entireCD) && flag(anim->waveMusic) && flag(anim->random),
                  "switches 0 or 1");
    fuzz::require(anim->currentTrack >= 1 && anim->currentTrack <= 99, "a track of 1..99");
    anim->Step();
    SceneChooser next = anim->chooser;
    for (int i = 0; i < 12; ++i) {
      const int scene = next.Next(anim->random != 0, anim->slideShow != 0, fixed_rand);
      fuzz::require(scene >= 0 && scene <= 5, "a scene of 0..5");
    }
    anim->DestroyWindow();
  } else {
    delete anim;
  }
  app->anim = nullptr;
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  fuzz::ensure_root();
  HDC dc = GetDC(nullptr);
  const std::uint8_t* rest = data + 1;
  const std::size_t n = size - 1;
  switch (data[0] % 4) {
    case 0: {
      // The picture from a buffer of its own size, so a read past it is caught.
      std::vector<std::uint8_t> gif(rest, rest + n);
      use_as_picture(gif.data(), static_cast<std::uint32_t>(gif.size()), 0);
      break;
    }
    case 1:
      archive(rest, n, dc);
      break;
    case 2: {
      fuzz::put_file("C:\\WINDOWS\\fuzz.pal", rest, n);
      KNHANDLE pal = KN_CreatePalObject();
      KN_LoadPalFromFile(pal, dc, "C:\\WINDOWS\\fuzz.pal");
      KN_DeletePalObject(pal);
      break;
    }
    case 3:
      saver_values(rest, n);
      break;
  }
  ReleaseDC(nullptr, dc);
  return 0;
}
