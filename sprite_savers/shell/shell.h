// The shell shared by the three sprite savers: the program-wide values, the settings
// file hovrantss.ini, the saver form's start, the blocking of task switching while the
// saver runs, ending on input (with the password prompt) and restoring the system.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "frameworks/forms/forms.h"
#include "frameworks/ole/ole.h"

namespace sprite {

// What tells the three programs apart.
struct Identity {
  std::string section;       // their section of hovrantss.ini: "Zidov", "Zelkor", "Vaultrin"
  bool zelkor = false;       // zelkor32.scr's forms of the shell and dialogs
  std::string setup_title;   // the settings form's title label
  std::string product;       // "Orbimund Saver" ...: the settings form's caption before " Settings"
  std::string exit_caption;  // the settings form's exit button
  COLORREF setup_color = 0;  // the settings form's background
  std::string about_line;    // the About form's version line
};
extern Identity ID;

// Program-wide values.
struct ShellValues {
  std::string IniFileName;
  bool PasswordOn = false;
  std::string SavedPassword;
  std::int16_t PromptResult = 0;  // 0 none, 1 correct, 2 cancelled or timed out, 3 wrong
  bool IsWin9x = false;
  HWND SavedForegroundWindow = nullptr;
  std::int32_t SavedCursorX = 0, SavedCursorY = 0;
  std::int16_t FishSpeed = 1, NumFish = 0;
  std::string AudioFlag = "N";
  HWND SaverWindow = nullptr;  // the window that owns the hot keys
};
extern ShellValues G;

// ---- Settings file ------------------------------------------------------------------------

// At most 127 characters of the key's text; "" when the key or file is missing.
std::string ReadIniString(const std::string& file, const std::string& section, const std::string& key);
void WriteIniString(const std::string& file, const std::string& section, const std::string& key,
                    const std::string& value);

// Key values to numbers, held to their ranges: FishSpeed 1 to 40 (a missing, empty,
// non-numeric or 0 value gives 1; the clock then ticks every 25 to 1000 ms); NumFish 0
// to 100 (a bad value gives 0).
std::int16_t ParseFishSpeed(const std::string& text);
std::int16_t ParseNumFish(const std::string& text);
// The first two characters of the command line, upper-cased.
std::string CommandWord(const std::string& cmd_line);

// ---- Helpers ------------------------------------------------------------------------------

void CenterForm(forms::Form& form);
void MakeTopmost(forms::Form& form);
void HideCursorLoop();
void ShowCursorLoop();
void RestoreSystemState();
// The folder of the saver's sounds, and a sound's full name in it.
std::string SoundFile(const std::string& name);

// ---- The saver form -----------------------------------------------------------------------

class SaverForm : public forms::Form {
 public:
  SaverForm(const char* name, UINT timer_interval);
  forms::Timer Timer1;
  ole::WinHook WinHook1, WinHook2;
  std::int16_t Tick = 0;
  bool FirstActivation = true;
  // 32-bit: twips of screens wider than 2184 pixels do not fit in 16 bits.
  std::int32_t LastMouseX = 0, LastMouseY = 0;

  // The run starts (after the settings are read and the cursor is hidden).
  virtual void BeginRun() {}
  // The images whose input ends the saver as the form's does (Duzev.eri, vaultrin.scr).
  void EndOnInputOf(const std::vector<forms::Image*>& images);
  // The movement test; x and y are places on the form in twips.
  void MouseMovedTo(float x, float y);
};

// The saver form's Load event.
void SaverFormLoad(SaverForm& form);
void InitSaverSession(SaverForm& form);
void TryEndSaver(SaverForm& form);

// Whether the entry matches the stored password (an old plain value that matches is
// replaced by its digest in the file and in SavedPassword).
bool EntryMatchesSavedPassword(const std::string& entry);
// Stores a new password (its digest; "" for none) in SavedPassword and the file.
void StoreNewPassword(const std::string& entry);

// Runs a program on the shell: its identity, then the saver form shown.
int RunSaver(const char* cmd_line, SaverForm& form);

}  // namespace sprite
