// kwss.exe: a saver that draws nothing and steps the display through its power states
// (standby, then suspend, then off) as minutes pass, waking it on input.
#pragma once
#include <optional>
#include <string>

#include "power_library.h"
#include "scrnsave.h"

// Registry settings under HKEY_CURRENT_USER kwenlo::kSettingsKey.
struct PowerSettings {
  DWORD states = 7;  // allowed states: 1 standby, 2 suspend, 4 off
  DWORD time1 = 15;  // minutes after the start at which suspend follows standby
  DWORD time2 = 30;  // minutes after the start at which off follows
};
PowerSettings ReadPowerSettings();
void WritePowerSettings(const PowerSettings& s);

// By state index 0..2: state code, capability bit and "States" bit.
inline constexpr int kStateCode[3] = {kwenlo::kStateStandby, kwenlo::kStateSuspend, kwenlo::kStateOff};
inline constexpr LONG kStateCap[3] = {kwenlo::kCanStandby, kwenlo::kCanSuspend, kwenlo::kCanOff};
inline constexpr DWORD kStateBit[3] = {1, 2, 4};

// The bound library: its handle and the three functions.
struct HelperLibrary {
  HMODULE module = nullptr;
  kwenlo::SetStateProc set_state = nullptr;
  kwenlo::GetCapabilitiesProc get_capabilities = nullptr;
  kwenlo::GetVersionProc get_version = nullptr;
};
// Loads and binds kwdll_95.dll; stores its capability word in `*capabilities`.
// False (nothing kept loaded) when it is missing, incomplete or older than 256.
bool LoadHelperLibrary(HelperLibrary* lib, LONG* capabilities);

// The n-th word of a command line (word 1 is the program): words are separated by
// characters up to the space; one that begins with a double quote runs to the
// closing quote (which ends the word). Empty optional when there is no such word.
std::optional<std::string> CommandLineWord(const char* text, int n);

// Whether state index i is both supported and allowed.
bool StateUsable(int i, LONG capabilities, DWORD states);

// The state index a run starts in: from the third command-line word when there is one
// (its number matched against 1, 2, 4; index 0 when none matches), else the first
// usable index; -1 when there is none (the saver does not start).
int StartStateIndex(const std::optional<std::string>& third_word, LONG capabilities, DWORD states);

// One minute tick at `minutes` since the start, from state index `index`: the new
// index (unchanged when no later usable state fell due), and whether the last state's
// time was reached (the minute timer then stops).
struct MinuteStep {
  int index;
  bool last_reached;
};
MinuteStep StepMinute(int index, int minutes, const PowerSettings& s, LONG capabilities, DWORD states);

// Dialog 2003 and its controls.
inline constexpr int IDC_STANDBY = 2002;
inline constexpr int IDC_SUSPEND = 2003;
inline constexpr int IDC_TIME1 = 2004;
inline constexpr int IDC_TIME1_SPIN = 2005;
inline constexpr int IDC_OFF = 2006;
inline constexpr int IDC_TIME2 = 2007;
inline constexpr int IDC_TIME2_SPIN = 1007;
inline constexpr int IDC_GROUP = 2001;
inline constexpr int IDS_TIMES_CORRECTED = 2;
inline constexpr int IDS_NONE_SELECTED = 3;
inline constexpr UINT_PTR kMinuteTimer = 1;
inline constexpr UINT_PTR kReapplyTimer = 2;

// Loads string `id` and formats it with its inserts (FormatMessage from a string).
std::string FormatStringMessage(UINT id, const DWORD_PTR* inserts = nullptr);

// The OK check of the settings dialog: each time put into 1..99 (a correction), then
// Time2 below Time1 raised to Time1 when suspend is in use (a correction only when off
// is in use too), else Time1 lowered to Time2 (no correction).
struct TimeCheck {
  long time1, time2;
  bool corrected;
};
TimeCheck CheckTimes(long time1, long time2, bool suspend_in_use, bool off_in_use);
