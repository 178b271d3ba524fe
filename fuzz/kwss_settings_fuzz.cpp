// kwss.exe's registry values: the input gives each of "States", "Time1" and "Time2" a
// type byte and up to eight bytes of data. A value that is not a REG_DWORD of four
// bytes keeps its default; the reader never reads past what is stored.
#include "fuzz_root.h"
#include "kwenlo/saver/saver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ensure_root();
  RegDeleteKey(HKEY_CURRENT_USER, kwenlo::kSettingsKey);
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, kwenlo::kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return 0;
  const PowerSettings defaults;
  const DWORD fallback[3] = {defaults.states, defaults.time1, defaults.time2};
  DWORD stored[3] = {};
  bool dword[3] = {};
  std::size_t at = 0;
  const char* names[3] = {"States", "Time1", "Time2"};
  for (int i = 0; i < 3 && at < size; ++i) {
    const fuzz::RegValue v = fuzz::next_reg_value(data, size, at);
    RegSetValueEx(key, names[i], 0, v.type, v.bytes, static_cast<DWORD>(v.size));
    dword[i] = v.dword;
    stored[i] = v.number;
  }
  RegCloseKey(key);
  PowerSettings s = ReadPowerSettings();
  const DWORD got[3] = {s.states, s.time1, s.time2};
  for (int i = 0; i < 3; ++i)
    fuzz::require(got[i] == (dword[i] ? stored[i] : fallback[i]), "a four-byte REG_DWORD or the default");
  return 0;
}
