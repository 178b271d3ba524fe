/*
 * Lowers the display's power state step by step while the saver's window exists, and supplies the
 * settings, library and text helpers that the settings dialog uses too. Creating the window binds
 * the library, reads the settings and picks a start state; a minute timer then advances the state
 * index, and input turns the display on until a second timer puts the current state back. The
 * window procedure keeps all this in one global record, reset at creation. At destruction the
 * display must be turned on before the library is freed. The functions that choose states and
 * split the command line work from their arguments alone.
 */
#include "saver.h"

#include <cstdlib>

namespace {

struct RunState {
  HelperLibrary library;
  LONG capabilities = 0;
  PowerSettings settings;
  int stateIndex = 0;
  bool driving = false;  // the window is no preview: the display's state is ours to set
  // Counts ticks of the minute timer, not clock time.
  int minutes = 0;
  // The last code requested, -1 before the first.
  int lastState = -1;
  int inputPending = -1;  // 0 while the re-apply timer runs after input
  POINT firstCursor{0, 0};
  bool haveCursor = false;
};
RunState run;

void SetMonitorState(int code) {
  // Skips a repeated code, and "on" when nothing was lowered before it.
  if (code == run.lastState || code < 0 || (code == 0 && run.lastState <= 0)) return;
  if (run.library.set_state) run.library.set_state(code);
  // Recorded whatever the library answers, so even a refused standby is followed by an "on" at the
  // end.
  run.lastState = code;
}

void FreeHelperLibrary() {
  if (run.library.module) FreeLibrary(run.library.module);
  // Clearing the pointers makes a second call harmless and stops SetMonitorState from calling into
  // an unloaded library.
  run.library = HelperLibrary{};
}

// Input wakes the display; the state is applied again a minute after the first input
// when the run goes on (a password prompt refused).
void OnInput(HWND hwnd) {
  if (run.driving) SetMonitorState(0);
  // Further input finds 0 here and leaves the timer alone: keys at 1 s and 31 s bring the state
  // back at 61 s, not 91 s.
  if (run.inputPending == -1) {
    run.inputPending = 0;
    SetTimer(hwnd, kReapplyTimer, 60000, nullptr);
  }
}

DWORD ReadDword(HKEY key, const char* name, DWORD fallback) {
  DWORD value = 0, type = 0, size = sizeof value;
  // A value of another type or size counts as absent.
  if (RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS &&
      type == REG_DWORD && size == sizeof value)
    return value;
  return fallback;
}

}  // namespace

PowerSettings ReadPowerSettings() {
  PowerSettings s;
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, kwenlo::kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return s;
  s.states = ReadDword(key, "States", s.states);
  s.time1 = ReadDword(key, "Time1", s.time1);
  s.time2 = ReadDword(key, "Time2", s.time2);
  RegCloseKey(key);
  return s;
}

void WritePowerSettings(const PowerSettings& s) {
  HKEY key = nullptr;
  if (RegCreateKey(HKEY_CURRENT_USER, kwenlo::kSettingsKey, &key) != ERROR_SUCCESS) return;
  auto put = [&](const char* name, DWORD v) {
    RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
  };
  put("States", s.states);
  put("Time1", s.time1);
  put("Time2", s.time2);
  RegCloseKey(key);
}

bool LoadHelperLibrary(HelperLibrary* lib, LONG* capabilities) {
  // Filled locally, so the caller's structure stays unchanged on failure.
  HelperLibrary l;
  l.module = LoadLibrary(kwenlo::kLibraryName);
  if (!l.module) return false;
  l.get_version = proc_cast<kwenlo::GetVersionProc>(GetProcAddress(l.module, "KW_GetVersion"));
  l.get_capabilities = proc_cast<kwenlo::GetCapabilitiesProc>(GetProcAddress(l.module, "DPMS_GetCapabilities"));
  l.set_state = proc_cast<kwenlo::SetStateProc>(GetProcAddress(l.module, "DPMS_SetState"));
  // The pointers are tested first because the version is read through one of them.
  if (!l.get_version || !l.get_capabilities || !l.set_state || l.get_version() < kwenlo::kMinVersion) {
    FreeLibrary(l.module);
    return false;
  }
  *capabilities = l.get_capabilities();
  *lib = l;
  return true;
}

std::optional<std::string> CommandLineWord(const char* text, int n) {
  if (!text) return std::nullopt;
  // As signed characters, bytes from 0x80 up would compare below the space and split words.
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  for (int word = 1;; ++word) {
    while (*p && *p <= ' ') ++p;
    if (!*p) return std::nullopt;
    const unsigned char* start = p;
    if (*p == '"') {
      start = ++p;
      while (*p && *p != '"') ++p;
    } else {
      while (*p > ' ') ++p;
    }
    if (word == n) return std::string(reinterpret_cast<const char*>(start), static_cast<std::size_t>(p - start));
    // Steps over a closing quote, so in a "b c"d e the third word is d.
    if (*p == '"') ++p;
  }
}

bool StateUsable(int i, LONG capabilities, DWORD states) {
  return i >= 0 && i < 3 && (capabilities & kStateCap[i]) && (states & kStateBit[i]);
}

int StartStateIndex(const std::optional<std::string>& third_word, LONG capabilities, DWORD states) {
  if (third_word) {
    // Text without digits gives 0, which matches no code. A state named here is not checked
    // against capabilities or settings.
    long code = std::strtol(third_word->c_str(), nullptr, 10);
    for (int i = 0; i < 3; ++i)
      if (code == kStateCode[i]) return i;
    return 0;
  }
  for (int i = 0; i < 3; ++i)
    if (StateUsable(i, capabilities, states)) return i;
  return -1;
}

MinuteStep StepMinute(int index, int minutes, const PowerSettings& s, LONG capabilities, DWORD states) {
  MinuteStep step{index, false};
  // Index 0 waits for Time1 and index 1 for Time2. Both are tested in one tick, so equal times of
  // 10 go from standby straight to off. With suspend not allowed and times 15 and 30, minute 15
  // changes nothing and minute 30 gives index 2.
  for (int i = index; i <= 1; ++i) {
    DWORD delay = i == 0 ? s.time1 : s.time2;
    if (static_cast<long long>(delay) > minutes) continue;
    if (i + 1 == 2) step.last_reached = true;
    if (StateUsable(i + 1, capabilities, states)) step.index = i + 1;
  }
  return step;
}

LRESULT WINAPI ScreenSaverProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE: {
      run = RunState{};
      // Returning -1 makes the window's creation fail, so the saver does not start.
      if (!LoadHelperLibrary(&run.library, &run.capabilities)) return -1;
      run.settings = ReadPowerSettings();
      int index = StartStateIndex(CommandLineWord(GetCommandLine(), 3), run.capabilities, run.settings.states);
      if (index < 0) {
        FreeHelperLibrary();
        return -1;
      }
      run.stateIndex = index;
      const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lp);
      // Both sides must exceed the limits: a 152 by 112 preview leaves the display alone, a 640 by
      // 480 screen drives it.
      run.driving = cs && cs->cx > 320 && cs->cy > 240;
      // Index 2 is the last state, so there is nothing to wait for.
      if (run.stateIndex < 2) SetTimer(hwnd, kMinuteTimer, 60000, nullptr);
      if (run.driving) SetMonitorState(kStateCode[run.stateIndex]);
      break;
    }
    case WM_TIMER:
      if (wp == kMinuteTimer) {
        ++run.minutes;
        MinuteStep step = StepMinute(run.stateIndex, run.minutes, run.settings, run.capabilities,
                                     run.settings.states);
        if (step.last_reached) KillTimer(hwnd, kMinuteTimer);
        if (step.index != run.stateIndex) {
          run.stateIndex = step.index;
          if (run.driving) SetMonitorState(kStateCode[run.stateIndex]);
        }
        return 0;
      }
      if (wp == kReapplyTimer) {
        KillTimer(hwnd, kReapplyTimer);
        // The index may have advanced since the input, so this applies the state due now; if the
        // minute timer already set it, the call does nothing.
        if (run.driving) SetMonitorState(kStateCode[run.stateIndex]);
        run.inputPending = -1;
        return 0;
      }
      break;
    case WM_MOUSEMOVE: {
      POINT p{};
      GetCursorPos(&p);
      if (!run.haveCursor) {
        run.haveCursor = true;
        run.firstCursor = p;
        return 0;
      }
      // Measured from the first position, not the previous one, so slow drift adds up. From
      // (101,100), (102,101) is 2 and ignored, (104,101) is 4 and counts. Returning 0 keeps the
      // move from DefScreenSaverProc.
      if (std::abs(p.x - run.firstCursor.x) + std::abs(p.y - run.firstCursor.y) <= 3) return 0;
      OnInput(hwnd);
      break;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case 0x8000:
      OnInput(hwnd);
      break;
    case WM_DESTROY:
      if (run.driving) SetMonitorState(0);
      FreeHelperLibrary();
      break;
    default:
      break;
  }
  return DefScreenSaverProc(hwnd, msg, wp, lp);
}

BOOL WINAPI RegisterDialogClasses(HANDLE) {
  // Registers the up-down class, without which the settings dialog could not be created.
  InitCommonControls();
  return TRUE;
}

std::string FormatStringMessage(UINT id, const DWORD_PTR* inserts) {
  char pattern[513] = "";
  LoadString(GetModuleHandle(nullptr), id, pattern, sizeof pattern);
  LPSTR text = nullptr;
  DWORD flags = FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ALLOCATE_BUFFER |
                (inserts ? FORMAT_MESSAGE_ARGUMENT_ARRAY : FORMAT_MESSAGE_IGNORE_INSERTS);
  // With ALLOCATE_BUFFER the function stores a new buffer's address in text, hence the cast of a
  // pointer to it; LocalFree releases it after the copy.
  DWORD n = FormatMessage(flags, pattern, 0, 0, reinterpret_cast<LPSTR>(&text), 0,
                          reinterpret_cast<va_list*>(const_cast<DWORD_PTR*>(inserts)));
  // If formatting fails, the raw pattern is returned.
  std::string out = n && text ? std::string(text, n) : std::string(pattern);
  if (text) LocalFree(text);
  return out;
}
