// Settings schemes: named sets of module controls, palette parameters and a few
// scheme-wide options, kept under "Control Panel\Screen Saver.Quarnix\Saved" in the
// current user's registry, and their .QZR files.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "palette.h"
#include "winapi.h"

namespace quarnix {

inline constexpr char kSection[] = "Screen Saver.Quarnix";
inline constexpr char kSoundScheme[] = "[R] Saved Sound Settings";
inline constexpr char kTestScheme[] = "Testing Current Settings";

// The scheme-wide values of the running process.
struct SchemeValues {
  std::uint32_t Priority = 64;
  std::uint32_t ClearFirst = 1;
  std::uint32_t ShowInfo = 1;
  std::uint32_t ShowName = 0;
  std::uint32_t AutoRun = 0;
  std::uint32_t SlowCPU = 0;   // mirrored into the sound link
  std::uint32_t AutoGain = 0;  // mirrored into the sound link
  std::uint32_t Speed = 0;     // root value "Speed": frame delay in 10 ms
};
extern SchemeValues g_scheme;
extern char g_scheme_name[256];

// The shared palette; the pointer lock is held by whoever uses the pointer from
// another thread than the drawing thread (the keys), and by its release.
extern std::atomic<PaletteAnimator*> g_palette;
extern std::mutex g_palette_ptr_lock;
// F3: the next capture stores the colours shown as its custom palette.
extern std::atomic<bool> g_palette_capture;

// Root values.
bool ReadSaverValue(const char* name, const char* section, DWORD type, void* buffer, DWORD size);
bool WriteSaverValue(const char* name, const char* section, DWORD type, const void* data, DWORD size);
bool SettingKeyExists(const char* path);
bool WriteRegistryString(HKEY root, const char* key, const char* name, const char* text);
// The key path of a scheme (and optionally one of its sub-keys).
std::string SchemeKey(const std::string& name, const std::string& sub = {});

bool LoadScheme(const char* name);
void SaveModuleSettings(const EffectModule* m, const char* name);
void SavePaletteSettings(PaletteAnimator* pal, const char* name);
void SaveSchemeValues(const char* name);
int SaveCurrentScheme(const char* name);
void CaptureScheme();
bool DeleteScheme(const char* name);
void CreateDefaultScheme(int module, const char* prefix, int effect);
bool SchemeUsesRandom(const char* name);

// The file name proposed for a scheme's export.
std::string ProposedFileName(const std::string& scheme);
// Writes the scheme's keys to a .QZR file (replaced whole); false when the scheme key
// is missing (the file then holds only the four opening bytes) or the file cannot be
// written.
bool ExportSchemeToFile(const char* name, const char* file);
// Checks the whole file, imports it into a temporary key and puts that in the scheme's
// place; the scheme is left as it was on any fault.
bool ImportSchemeFile(const char* name, const char* file);

}  // namespace quarnix
