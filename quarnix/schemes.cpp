/*
 * Moves named schemes between the registry, the live settings of the process and .QZR files.
 * LoadScheme fills g_modules, g_enabled, the shared palette and g_scheme from a scheme's key tree,
 * then hands the name and two options to the sound link. save_all writes the same state back, both
 * for SaveCurrentScheme and for CaptureScheme, which first sets the control sources to kSet. The
 * tree helpers delete, copy or serialise whole key trees for import and export. A shared palette
 * is touched under its own lock, which SavePaletteSettings expects its caller to hold.
 */
#include "schemes.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "module_table.h"
#include "qzr.h"
#include "sound_link.h"
#include "win_crt.h"

namespace quarnix {

SchemeValues g_scheme;
// Set by LoadScheme, which cuts names longer than 255 characters, and sent to the sound link by
// sync_link.
char g_scheme_name[256] = {};
// May be null: loading and saving then skip the palette and handle the rest of the scheme.
std::atomic<PaletteAnimator*> g_palette{nullptr};
std::mutex g_palette_ptr_lock;
std::atomic<bool> g_palette_capture{false};

namespace {

// Lives under Saved beside the schemes themselves, so a scheme of this name would be deleted by
// the next import.
constexpr char kImportKey[] = "~Import~";

// An open registry key, closed at the end of its scope.
class Key {
 public:
  Key() = default;
  ~Key() {
    if (h_) RegCloseKey(h_);
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  // Open or create once per object: a second call would overwrite h_ without closing the first
  // handle. Failure leaves nothing to close.
  bool open(const std::string& path, REGSAM sam = KEY_READ) {
    return RegOpenKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, sam, &h_) == ERROR_SUCCESS;
  }
  bool create(const std::string& path) {
    // Opens the key if it exists and otherwise makes it along with missing parents, so a scheme
    // can be saved before Saved exists.
    return RegCreateKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h_, nullptr) ==
           ERROR_SUCCESS;
  }
  HKEY get() const { return h_; }
  // A 4-byte number of any type; false (value unchanged) when missing or of another size.
  bool read(const char* name, int& v) const {
    std::int32_t x;
    DWORD size = 4, type;
    // The type is fetched but not compared, so numbers stored as REG_DWORD read as well as the
    // REG_BINARY ones that write() makes.
    if (RegQueryValueEx(h_, name, nullptr, &type, reinterpret_cast<BYTE*>(&x), &size) != ERROR_SUCCESS || size != 4)
      return false;
    v = x;
    return true;
  }
  bool read(const char* name, std::uint32_t& v) const {
    int x;
    // Goes through the int overload, so a missing value leaves v alone here too, and the 32 bits
    // are carried over unchanged.
    if (!read(name, x)) return false;
    v = static_cast<std::uint32_t>(x);
    return true;
  }
  // Bytes into a buffer of `size`; false when missing or longer than the buffer.
  bool read_bytes(const char* name, void* buf, DWORD size, DWORD* got = nullptr) const {
    DWORD n = size, type;
    // A value shorter than the buffer fills only its start. Callers therefore clear the buffer
    // beforehand or compare the length returned in got.
    if (RegQueryValueEx(h_, name, nullptr, &type, static_cast<BYTE*>(buf), &n) != ERROR_SUCCESS) return false;
    if (got) *got = n;
    return true;
  }
  void write(const char* name, std::int32_t v) const {
    RegSetValueEx(h_, name, 0, REG_BINARY, reinterpret_cast<const BYTE*>(&v), 4);
  }

 private:
  HKEY h_ = nullptr;
};

std::string root_key() { return std::string("Control Panel\\") + kSection; }
std::string saved_key() { return root_key() + "\\Saved"; }

// Deletes a key and everything below it.
void delete_tree(const std::string& path) {
  {
    Key k;
    if (!k.open(path, KEY_ALL_ACCESS)) return;
    std::vector<std::string> subs;
    char sub[256];
    // Names are gathered before anything is deleted, because removing a sub-key during the
    // enumeration would shift the indexes and skip some.
    for (DWORD i = 0; RegEnumKey(k.get(), i, sub, sizeof sub) == ERROR_SUCCESS; ++i) subs.emplace_back(sub);
    for (const std::string& s : subs) delete_tree(path + "\\" + s);
  }
  // Runs after the block above has closed the handle and emptied the key, since RegDeleteKey
  // refuses a key that still has sub-keys.
  RegDeleteKey(HKEY_CURRENT_USER, path.c_str());
}

// Copies every value and sub-key of one key below another.
bool copy_tree(const std::string& from, const std::string& to) {
  Key src, dst;
  if (!src.open(from) || !dst.create(to)) return false;
  bool ok = true;
  for (DWORD i = 0;; ++i) {
    char name[kQzrMaxName];
    BYTE data[kQzrMaxData];
    // Both lengths are reset on each pass, because RegEnumValue replaces the buffer sizes with the
    // lengths it found.
    DWORD nlen = sizeof name, dlen = sizeof data, type = 0;
    if (RegEnumValue(src.get(), i, name, &nlen, nullptr, &type, data, &dlen) != ERROR_SUCCESS) break;
    // The call stands before "&& ok" so that one failed value is remembered but the remaining
    // values are still copied.
    ok = RegSetValueEx(dst.get(), name, 0, type, data, dlen) == ERROR_SUCCESS && ok;
  }
  char sub[256];
  for (DWORD i = 0; RegEnumKey(src.get(), i, sub, sizeof sub) == ERROR_SUCCESS; ++i)
    ok = copy_tree(from + "\\" + sub, to + "\\" + sub) && ok;
  return ok;
}

// Appends one record per value, the key's own values first and then its sub-keys. The path is
// relative to the scheme: values in the scheme key itself get an empty path, those of its palette
// get "Palette".
void write_tree(std::string& out, const std::string& key, const std::string& path) {
  Key k;
  if (!k.open(key)) return;
  for (DWORD i = 0;; ++i) {
    char name[128];
    BYTE data[kQzrMaxData];
    DWORD nlen = sizeof name, dlen = sizeof data, type = 0;
    if (RegEnumValue(k.get(), i, name, &nlen, nullptr, &type, data, &dlen) != ERROR_SUCCESS) break;
    SchemeFileRecord r{path, std::string(name, strnlen(name, sizeof name)), type,
                       std::string(reinterpret_cast<char*>(data), dlen)};
    out += EncodeSchemeRecord(r);
  }
  char sub[256];
  for (DWORD i = 0; RegEnumKey(k.get(), i, sub, sizeof sub) == ERROR_SUCCESS; ++i)
    write_tree(out, key + "\\" + sub, path.empty() ? std::string(sub) : path + "\\" + sub);
}

// Builds names as channel, stem, suffix. kCycleRate has no channel prefix, so the three channels
// share one registry value: on saving, the last channel written is what stays, and on loading each
// channel reads that same number.
std::string param_name(int p, int c, const char* suffix) {
  std::string n = p == kCycleRate ? std::string() : std::string(kChannelNames[c]);
  return n + kParamInfo[p].stem + suffix;
}

void sync_link() {
  if (SoundLinkView* v = SoundLink()) {
    v->set_text(kSchemeName, kSchemeNameSize, g_scheme_name);
    v->set_u32(kSlowCPU, g_scheme.SlowCPU);
    v->set_u32(kAutoGain, g_scheme.AutoGain);
  }
}

void load_palette(PaletteAnimator* pal, const std::string& name) {
  // Defaults go in first and stored values are laid over them, so a missing key or value simply
  // keeps its default.
  SetPaletteDefaults(pal);
  Key k;
  if (!k.open(SchemeKey(name, "Palette"))) return;
  int all;
  // Read before the per-channel effects, which override it below wherever they are stored.
  if (k.read("AllEffect", all)) {
    pal->AllEffect = all;
    for (int& e : pal->Effect) e = all;
  }
  BYTE custom[3 * kRampSize];
  DWORD got = 0;
  // Three bytes per colour, so colour 2 sits in bytes 6 to 8. A value of any other total length is
  // ignored as a whole.
  if (k.read_bytes("Custom", custom, sizeof custom, &got) && got == sizeof custom)
    for (int i = 0; i < kRampSize; ++i) {
      for (int c = 0; c < 3; ++c) pal->Custom[i][c] = custom[3 * i + c];
      pal->Custom[i][3] = 1;
    }
  const char* effects[3] = {"RedEffect", "GreenEffect", "BlueEffect"};
  for (int c = 0; c < 3; ++c) {
    for (int p = 0; p < kParams; ++p) {
      int i = ParamIndex(p, c);
      k.read(param_name(p, c, "").c_str(), pal->Value[i]);
      k.read(param_name(p, c, "RangeLo").c_str(), pal->RangeLo[i]);
      k.read(param_name(p, c, "RangeHi").c_str(), pal->RangeHi[i]);
      k.read(param_name(p, c, "Sense").c_str(), pal->Sense[i]);
      k.read(param_name(p, c, "Source").c_str(), pal->Source[i]);
    }
    k.read(effects[c], pal->Effect[c]);
  }
  int shifted;
  // The presence of this value marks the old layout. SavePaletteSettings clears the key and never
  // writes it, so a scheme saved again is not converted twice; a second pass would, for one,
  // triple the ramp decay again.
  if (!k.read("Shifted", shifted)) return;
  // Schemes of older versions.
  const char* sources[3] = {"RedSource", "GreenSource", "BlueSource"};
  for (int c = 0; c < 3; ++c) {
    std::string col = kChannelNames[c];
    if (shifted) {
      // Gives 1 to 3, and the second draw may flip the sign, so the bound is never zero: a
      // remainder of 2 gives 3, or -3 after an odd draw.
      int lo = 1 + crt_rand() % 3;
      if (crt_rand() & 1) lo = -lo;
      pal->RangeLo[ParamIndex(kDirection, c)] = lo;
    }
    int d = ParamIndex(kDensity, c);
    // In old schemes the density's Source holds the base of its range. Both bounds must be taken
    // from it before it is overwritten with kRandom: a Source of 5 becomes the range 5 to 9.
    pal->RangeLo[d] = pal->Source[d];
    pal->RangeHi[d] = pal->Source[d] + 4;
    pal->Source[d] = kRandom;
    int src;
    // Below 2, or when missing, the scale keeps what the loop above gave it. Otherwise the old
    // channel-wide source moves to the scale, with its value, range and sense.
    if (k.read(sources[c], src) && src >= 2) {
      int s = ParamIndex(kScale, c);
      pal->Source[s] = src;
      k.read((col + "Scale").c_str(), pal->Value[s]);
      k.read((col + "ScaleLo").c_str(), pal->RangeLo[s]);
      k.read((col + "ScaleHi").c_str(), pal->RangeHi[s]);
      k.read((col + "Sense").c_str(), pal->Sense[s]);
    }
    pal->RangeLo[ParamIndex(kRampDecay, c)] *= 3;
    int together = 0;
    // A non-zero Together puts the common effect back over the channel's own one read earlier.
    if (k.read("Together", together) && together) k.read("AllEffect", pal->Effect[c]);
  }
}

}  // namespace

bool ReadSaverValue(const char* name, const char* section, DWORD, void* buffer, DWORD size) {
  // Cleared first, so a missing key or value reads as zeros and a short value is followed by
  // zeros. LoadScheme relies on this for Speed.
  std::memset(buffer, 0, size);
  Key k;
  if (!k.open(std::string("Control Panel\\") + section)) return false;
  return k.read_bytes(name, buffer, size);
}

bool WriteSaverValue(const char* name, const char* section, DWORD type, const void* data, DWORD size) {
  Key k;
  // Opens but does not create, so the section's key must already exist. The result tells only
  // whether it could be opened.
  if (!k.open(std::string("Control Panel\\") + section, KEY_ALL_ACCESS)) return false;
  // A size of zero means removing the value rather than storing an empty one.
  if (size == 0)
    RegDeleteValue(k.get(), name);
  else
    RegSetValueEx(k.get(), name, 0, type, static_cast<const BYTE*>(data), size);
  return true;
}

bool SettingKeyExists(const char* path) {
  Key k;
  return k.open(path);
}

bool WriteRegistryString(HKEY root, const char* key, const char* name, const char* text) {
  HKEY h;
  if (RegCreateKeyEx(root, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr) != ERROR_SUCCESS) return false;
  // The length includes the closing zero, as REG_SZ data requires.
  bool ok = RegSetValueEx(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                          static_cast<DWORD>(std::strlen(text) + 1)) == ERROR_SUCCESS;
  RegCloseKey(h);
  return ok;
}

// With sub "Palette" the path ends in "\Saved\<name>\Palette"; without a sub-key it ends at the
// scheme's name.
std::string SchemeKey(const std::string& name, const std::string& sub) {
  std::string k = saved_key() + "\\" + name;
  return sub.empty() ? k : k + "\\" + sub;
}

// Returns true when at least one module was enabled. Palette and scheme-wide values are loaded
// whatever that result is.
bool LoadScheme(const char* name) {
  std::snprintf(g_scheme_name, sizeof g_scheme_name, "%s", name);
  bool any = false;
  for (int i = 0; i < kModuleCount; ++i) {
    EffectModule& m = g_modules[i];
    Key k;
    // A module is on exactly when its key exists; save_all writes keys for enabled modules only. A
    // module without a key keeps its current control values.
    g_enabled[i] = k.open(SchemeKey(name, std::string("Modules\\") + kModuleNames[i]));
    if (g_enabled[i]) {
      any = true;
      char path[kPathSize + 1] = {};
      // An over-long path is not taken; the field always ends in a zero.
      if (!k.read_bytes("Path", path, kPathSize)) path[0] = 0;
      path[kPathSize - 1] = 0;
      std::memcpy(m.Path, path, kPathSize);
      for (int n = 0; n < kSlots; ++n) {
        ModuleControl& c = m.controls[n];
        if (!c.used) continue;
        const SlotNames& s = g_slot_names[n];
        // Each missing value has its own fallback: the control's default, its full range from min
        // to max, kSet as source and 10 as sense.
        if (!k.read(s.control, c.value)) c.value = c.def;
        if (!k.read(s.range_lo, c.RangeLo)) c.RangeLo = c.min;
        if (!k.read(s.range_hi, c.RangeHi)) c.RangeHi = c.max;
        if (!k.read(s.check, c.source)) c.source = kSet;
        if (!k.read(s.sense, c.Sense)) c.Sense = 10;
        // A stored source outside kSet to kLastBand is replaced by kSet.
        if (c.source < kSet || c.source > kLastBand) c.source = kSet;
      }
    }
    ClampModuleControls(&m);
  }
  PaletteAnimator* pal = g_palette.load();
  // Declared outside the if, so a palette lock taken here is held until the function returns,
  // through sync_link and SetSoundDemand as well.
  std::unique_lock<std::mutex> guard;
  if (pal) {
    guard = std::unique_lock(pal->lock);
    load_palette(pal, name);
  }
  Key sk;
  if (sk.open(SchemeKey(name))) {
    // These options get fixed values before the reads, so what the previous scheme set does not
    // leak in. Priority and ClearFirst are not reset and keep their current values when the scheme
    // lacks them.
    g_scheme.SlowCPU = 1;
    g_scheme.ShowInfo = 0;
    g_scheme.ShowName = 0;
    g_scheme.AutoRun = 0;
    g_scheme.AutoGain = 1;
    if (SoundLinkView* v = SoundLink()) {
      v->set_u32(kPaletteMayUseSound, 1);
      v->set_u32(kModulesMayUseSound, 1);
    }
    for (auto [n, f] : {std::pair{"Priority", &g_scheme.Priority}, {"ClearFirst", &g_scheme.ClearFirst},
                        {"SlowCPU", &g_scheme.SlowCPU}, {"ShowInfo", &g_scheme.ShowInfo},
                        {"ShowName", &g_scheme.ShowName}, {"AutoRun", &g_scheme.AutoRun},
                        {"AutoGain", &g_scheme.AutoGain}})
      sk.read(n, *f);
  }
  sync_link();
  // Speed belongs to the root key, not to the scheme, and becomes 0 when it is not stored there.
  ReadSaverValue("Speed", kSection, REG_BINARY, &g_scheme.Speed, 4);
  SetSoundDemand();
  return any;
}

void SaveModuleSettings(const EffectModule* m, const char* name) {
  // LoadScheme looks the key up by kModuleNames, so m->name has to match the module's entry there.
  std::string path = SchemeKey(name, std::string("Modules\\") + m->name);
  // Old values must go first: Path is written only when it is not empty, and a stale one would
  // otherwise come back on the next load.
  delete_tree(path);
  Key k;
  if (!k.create(path)) return;
  if (m->Path[0]) RegSetValueEx(k.get(), "Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(m->Path), kPathSize);
  for (int n = 0; n < kSlots; ++n) {
    const ModuleControl& c = m->controls[n];
    if (!c.used) continue;
    const SlotNames& s = g_slot_names[n];
    k.write(s.control, c.value);
    k.write(s.range_lo, c.RangeLo);
    k.write(s.range_hi, c.RangeHi);
    k.write(s.check, c.source);
    k.write(s.sense, c.Sense);
  }
}

// Takes no lock itself: save_all holds pal->lock around the call, and CreateDefaultScheme passes a
// palette of its own.
void SavePaletteSettings(PaletteAnimator* pal, const char* name) {
  std::string path = SchemeKey(name, "Palette");
  delete_tree(path);
  Key k;
  if (!k.create(path)) return;
  if (pal->Effect[0] == kEffectCustom || pal->Effect[1] == kEffectCustom || pal->Effect[2] == kEffectCustom) {
    BYTE custom[3 * kRampSize];
    // With the capture flag set, the colours come from the entries on show instead of the stored
    // custom table.
    bool shown = g_palette_capture.load();
    for (int i = 0; i < kRampSize; ++i) {
      const PALETTEENTRY& e = pal->entries[i];
      const std::uint8_t* cu = pal->Custom[i];
      custom[3 * i] = shown ? e.peRed : cu[0];
      custom[3 * i + 1] = shown ? e.peGreen : cu[1];
      custom[3 * i + 2] = shown ? e.peBlue : cu[2];
    }
    RegSetValueEx(k.get(), "Custom", 0, REG_BINARY, custom, sizeof custom);
  }
  k.write("RedEffect", pal->Effect[0]);
  k.write("GreenEffect", pal->Effect[1]);
  k.write("BlueEffect", pal->Effect[2]);
  for (int c = 0; c < 3; ++c)
    for (int p = 0; p < kParams; ++p) {
      int i = ParamIndex(p, c);
      k.write(param_name(p, c, "").c_str(), pal->Value[i]);
      k.write(param_name(p, c, "RangeLo").c_str(), pal->RangeLo[i]);
      k.write(param_name(p, c, "RangeHi").c_str(), pal->RangeHi[i]);
      k.write(param_name(p, c, "Sense").c_str(), pal->Sense[i]);
      k.write(param_name(p, c, "Source").c_str(), pal->Source[i]);
    }
}

void SaveSchemeValues(const char* name) {
  Key k;
  if (!k.create(SchemeKey(name))) return;
  k.write("SlowCPU", static_cast<std::int32_t>(g_scheme.SlowCPU));
  k.write("Priority", static_cast<std::int32_t>(g_scheme.Priority));
  k.write("ClearFirst", static_cast<std::int32_t>(g_scheme.ClearFirst));
  k.write("ShowInfo", static_cast<std::int32_t>(g_scheme.ShowInfo));
  k.write("ShowName", static_cast<std::int32_t>(g_scheme.ShowName));
  k.write("AutoRun", static_cast<std::int32_t>(g_scheme.AutoRun));
  k.write("AutoGain", static_cast<std::int32_t>(g_scheme.AutoGain));
}

namespace {
void save_all(const char* name) {
  // Clears modules that were enabled at the last save but are off now; their leftover keys would
  // turn them on again at loading.
  DeleteScheme(name);
  for (int i = 0; i < kModuleCount; ++i)
    if (g_enabled[i]) SaveModuleSettings(&g_modules[i], name);
  if (PaletteAnimator* pal = g_palette.load()) {
    std::lock_guard g(pal->lock);
    SavePaletteSettings(pal, name);
  }
  // Creating the scheme's key also creates the root key above it, which the two WriteSaverValue
  // calls below need to find.
  SaveSchemeValues(name);
  WriteSaverValue("Speed", kSection, REG_BINARY, &g_scheme.Speed, 4);
  WriteSaverValue("Active", kSection, REG_SZ, name, static_cast<DWORD>(std::strlen(name) + 1));
}
}  // namespace

int SaveCurrentScheme(const char* name) {
  // Refused before a path is built, because an empty name would make SchemeKey point at Saved
  // itself.
  if (!name || !*name) return 0;
  save_all(name);
  return 1;
}

// Saves the current state as a still: with the random module off and each source at kSet, loading
// it gives back the values of this moment. The live flags and sources are put back afterwards.
void CaptureScheme() {
  bool random_was = g_enabled[kRandomModule];
  g_enabled[kRandomModule] = false;
  std::int32_t sources[kModuleCount][kSlots];
  for (int i = 0; i < kModuleCount; ++i)
    for (int n = 0; n < kSlots; ++n) {
      sources[i][n] = g_modules[i].controls[n].source;
      g_modules[i].controls[n].source = kSet;
    }
  char name[64];
  for (int n = 1;; ++n) {
    // Takes the lowest free number: with #1 and #3 present, the capture becomes #2.
    std::snprintf(name, sizeof name, "Capture #%d", n);
    if (!SettingKeyExists(SchemeKey(name).c_str())) break;
  }
  save_all(name);
  if (SoundLinkView* v = SoundLink()) v->set_u32(kCaptureRequest, 0);
  // Cleared only after save_all, since SavePaletteSettings reads the flag during the save.
  g_palette_capture.store(false);
  g_enabled[kRandomModule] = random_was;
  for (int i = 0; i < kModuleCount; ++i)
    for (int n = 0; n < kSlots; ++n) g_modules[i].controls[n].source = sources[i][n];
}

bool DeleteScheme(const char* name) {
  if (!SettingKeyExists(SchemeKey(name).c_str())) return true;
  // Deleted from the bottom up, modules before "Modules" and that before the scheme, as a key with
  // sub-keys cannot be removed. A scheme that does not exist counts as deleted.
  for (const char* m : kModuleNames) RegDeleteKey(HKEY_CURRENT_USER, SchemeKey(name, std::string("Modules\\") + m).c_str());
  RegDeleteKey(HKEY_CURRENT_USER, SchemeKey(name, "Modules").c_str());
  RegDeleteKey(HKEY_CURRENT_USER, SchemeKey(name, "Palette").c_str());
  RegDeleteKey(HKEY_CURRENT_USER, SchemeKey(name).c_str());
  return true;
}

void CreateDefaultScheme(int module, const char* prefix, int effect) {
  std::string name;
  // An index past the last module selects the random module, with the prefix alone as the scheme's
  // name. This also changes the live g_enabled and g_scheme.ShowInfo, not just the saved scheme.
  if (module >= kModuleCount) {
    module = kRandomModule;
    name = prefix;
    g_enabled[kRandomModule] = true;
    g_scheme.ShowInfo = 1;
  } else {
    name = std::string(prefix) + " " + kModuleNames[module];
  }
  DeleteScheme(name.c_str());
  SaveModuleSettings(&g_modules[module], name.c_str());
  PaletteAnimator* live = g_palette.load();
  auto* pal = new PaletteAnimator;
  if (live) {
    // The lock covers only the copy; the new palette is private to this function and needs none
    // while it is saved.
    std::lock_guard g(live->lock);
    std::memcpy(pal->Custom, live->Custom, sizeof pal->Custom);
  }
  SetPaletteDefaults(pal);
  for (int& e : pal->Effect) e = effect;
  SavePaletteSettings(pal, name.c_str());
  delete pal;
  SaveSchemeValues(name.c_str());
}

bool SchemeUsesRandom(const char* name) {
  return SettingKeyExists(SchemeKey(name, std::string("Modules\\") + kModuleNames[kRandomModule]).c_str());
}

std::string ProposedFileName(const std::string& scheme) {
  static const char kKept[] = "$%'-_@ ~`!(){.}^#&+,;=[]";
  std::string out = scheme;
  for (char& ch : out) {
    // std::isalnum is undefined for negative values, so characters above 127 are converted to
    // unsigned first.
    unsigned char u = static_cast<unsigned char>(ch);
    // Replaces one character by one, so the length stays: "a/b:c" becomes "a_b_c", while "Capture
    // #1" is unchanged.
    if (!std::isalnum(u) && !std::strchr(kKept, ch)) ch = '_';
  }
  return out;
}

bool ExportSchemeToFile(const char* name, const char* file) {
  std::string bytes(reinterpret_cast<const char*>(kQzrMagic), 4);
  bool found = SettingKeyExists(SchemeKey(name).c_str());
  if (found) write_tree(bytes, SchemeKey(name), "");
  // Written whole: a temporary file beside the target, then renamed over it.
  std::string tmp = std::string(file) + ".tmp";
  HANDLE h = CreateFile(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD wrote = 0;
  // WriteFile can succeed with fewer bytes than asked, so the count is compared too.
  bool ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr) && wrote == bytes.size();
  // Closed before the rename, because the file was opened without sharing and could not be moved
  // while open.
  CloseHandle(h);
  ok = ok && MoveFileEx(tmp.c_str(), file, MOVEFILE_REPLACE_EXISTING);
  if (!ok) DeleteFile(tmp.c_str());
  return ok && found;
}

bool ImportSchemeFile(const char* name, const char* file) {
  HANDLE h = CreateFile(file, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  std::string bytes;
  DWORD size = GetFileSize(h, nullptr);
  // A scheme's file is a few kilobytes; anything of megabytes is not one.
  bool ok = size != INVALID_FILE_SIZE && size <= (1u << 22);
  if (ok) {
    bytes.resize(size);
    DWORD got = 0;
    ok = size == 0 || (ReadFile(h, bytes.data(), size, &got, nullptr) && got == size);
  }
  CloseHandle(h);
  std::vector<SchemeFileRecord> records;
  // A file without a single complete record would make an empty scheme that cannot load.
  if (!ok || !ParseSchemeFile(bytes, records) || records.empty()) return false;

  std::string tmp = saved_key() + "\\" + kImportKey;
  // Removes what an interrupted import may have left, so its values do not mix with the new ones.
  delete_tree(tmp);
  bool written = true;
  for (const SchemeFileRecord& r : records) {
    Key k;
    // Intermediate keys are created on the way, so records may come in any order of paths.
    if (!k.create(r.path.empty() ? tmp : tmp + "\\" + r.path)) {
      written = false;
      break;
    }
    written = RegSetValueEx(k.get(), r.name.c_str(), 0, r.type, reinterpret_cast<const BYTE*>(r.data.data()),
                            static_cast<DWORD>(r.data.size())) == ERROR_SUCCESS && written;
  }
  if (!written) {
    delete_tree(tmp);
    return false;
  }
  // Reached only once every record has been stored under the temporary key. The old scheme is
  // removed first so that the copy replaces it rather than merging with it; delete_tree also takes
  // sub-keys that DeleteScheme does not list.
  delete_tree(SchemeKey(name));
  bool copied = copy_tree(tmp, SchemeKey(name));
  delete_tree(tmp);
  return copied;
}

}  // namespace quarnix
