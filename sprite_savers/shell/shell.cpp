/*
 * Starts, guards and ends a saver's run around two shared values, ID and G. Load reads the
 * settings into G, has InitSaverSession block task switching, then begins the run or opens a
 * dialog according to the command word. Input leads to TryEndSaver, which may ask for the password
 * and then either resumes or restores the system and ends. ID must be filled before a SaverForm is
 * built, because the constructor chooses its handlers by it.
 */
#include "shell.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "dialogs.h"
#include "password.h"

namespace sprite {

Identity ID;
ShellValues G;

// ---- Settings file ------------------------------------------------------------------------

std::string ReadIniString(const std::string& file, const std::string& section, const std::string& key) {
  char buf[128] = {};
  DWORD n = GetPrivateProfileString(section.c_str(), key.c_str(), "", buf, sizeof buf, file.c_str());
  return std::string(buf, n);
}

void WriteIniString(const std::string& file, const std::string& section, const std::string& key,
                    const std::string& value) {
  WritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(), file.c_str());
}

namespace {

// A decimal integer, blanks around it allowed; false for anything else.
bool parse_int(const std::string& text, long* out) {
  size_t i = 0, n = text.size();
  while (i < n && text[i] == ' ') ++i;
  while (n > i && text[n - 1] == ' ') --n;
  if (i == n) return false;
  bool neg = false;
  if (text[i] == '+' || text[i] == '-') neg = text[i++] == '-';
  if (i == n) return false;
  long v = 0;
  for (; i < n; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    v = v * 10 + (text[i] - '0');
    // Capping at each digit keeps v from overflowing on long input: 99999999 stays at 1000000,
    // which ParseFishSpeed turns into 1 and ParseNumFish into 100.
    if (v > 1000000) v = 1000000;  // far beyond every range below
  }
  *out = neg ? -v : v;
  return true;
}

}  // namespace

std::int16_t ParseFishSpeed(const std::string& text) {
  long v = 0;
  // No upper limit but the 16-bit one; the timer's interval grows with it.
  if (!parse_int(text, &v) || v < 1 || v > 32767) return 1;
  return static_cast<std::int16_t>(v);
}

std::int16_t ParseNumFish(const std::string& text) {
  long v = 0;
  if (!parse_int(text, &v)) return 0;
  return static_cast<std::int16_t>(v < 0 ? 0 : v > 100 ? 100 : v);
}

std::string CommandWord(const std::string& cmd_line) { return UpperText(cmd_line.substr(0, 2)); }

// ---- Helpers ------------------------------------------------------------------------------

void CenterForm(forms::Form& f) {
  f.Move(forms::ScreenWidth() / 2 - f.Width / 2, forms::ScreenHeight() / 2 - f.Height / 2);
}

void MakeTopmost(forms::Form& f) {
  if (f.hWnd()) SetWindowPos(f.hWnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// ShowCursor moves a display count by one and returns the new value; the cursor shows while it is
// 0 or more. The loop steps down until the count is negative, and the guard ends it if that never
// happens.
void HideCursorLoop() {
  for (int guard = 0; guard < 1000 && ShowCursor(FALSE) >= 0; ++guard) {
  }
}

void ShowCursorLoop() {
  for (int guard = 0; guard < 1000 && ShowCursor(TRUE) < 0; ++guard) {
  }
}

void RestoreSystemState() {
  BOOL old = FALSE;
  SystemParametersInfo(SPI_SETSCREENSAVERRUNNING, FALSE, &old, 0);
  // The hot keys that kept task switching off go with the run.
  if (G.SaverWindow) {
    UnregisterHotKey(G.SaverWindow, 0xA009);
    UnregisterHotKey(G.SaverWindow, 0xA01B);
    // Cleared so that a second call does not unregister the keys again.
    G.SaverWindow = nullptr;
  }
  ShowCursorLoop();
}

std::string SoundFile(const std::string& name) { return forms::App::Path() + "\\hovrantsnds\\" + name; }

// ---- Passwords ----------------------------------------------------------------------------

bool EntryMatchesSavedPassword(const std::string& entry) {
  std::string replacement;
  if (!PasswordMatches(entry, G.SavedPassword, &replacement)) return false;
  if (!replacement.empty()) {
    G.SavedPassword = replacement;
    WriteIniString(G.IniFileName, ID.section, "Password", replacement);
  }
  return true;
}

void StoreNewPassword(const std::string& entry) {
  std::string stored = StoredFormOf(entry);
  if (!entry.empty() && stored.empty()) forms::Raise(5);  // no digest: keep the old password
  G.SavedPassword = stored;
  WriteIniString(G.IniFileName, ID.section, "Password", stored);
}

// ---- The saver form -----------------------------------------------------------------------

SaverForm::SaverForm(const char* name, UINT timer_interval) : forms::Form(name), Timer1(this, timer_interval) {
  Border = forms::BorderStyle::None;
  ControlBox = false;
  State = forms::WindowState::Maximized;
  KeyPreview = true;
  BackColor = 0x000000;
  WinHook1.Messages = {WM_SYSCOMMAND, WM_HOTKEY};
  WinHook2.Messages = {WM_ACTIVATE};
  WinHook1.Event9 = [this](HWND, UINT& msg, WPARAM wp, LPARAM lp, bool& discard) {
    if (msg == WM_SYSCOMMAND && wp == SC_TASKLIST) {
      msg = 0, discard = true;
    } else if (msg == WM_HOTKEY && LOWORD(lp) == MOD_CONTROL && HIWORD(lp) == VK_ESCAPE) {
      msg = 0, discard = true;
      if (G.SavedForegroundWindow) SetForegroundWindow(G.SavedForegroundWindow);
    }
  };
  WinHook2.Event9 = [](HWND, UINT&, WPARAM wp, LPARAM, bool&) {
    if (LOWORD(wp) != 0)
      if (HWND fg = GetForegroundWindow()) G.SavedForegroundWindow = fg;
  };
  OnLoad = [this] { SaverFormLoad(*this); };
  if (!ID.zelkor) {
    OnClick = OnDblClick = [this] {
      // Zero means no reference place, so if the password is refused the next move sets a fresh
      // one instead of being measured from an old place.
      LastMouseX = LastMouseY = 0;
      TryEndSaver(*this);
    };
    OnKeyDown = [this](int&, int) {
      LastMouseX = LastMouseY = 0;
      TryEndSaver(*this);
    };
    OnMouseDown = [this](int, int, float, float) {
      LastMouseX = LastMouseY = 0;
      TryEndSaver(*this);
    };
    OnMouseMove = [this](int, int, float x, float y) { MouseMovedTo(x, y); };
  } else {
    OnClick = OnDblClick = [this] { TryEndSaver(*this); };
    OnKeyDown = [this](int&, int) { TryEndSaver(*this); };
    // The pointer is compared in screen pixels with the saved place, so a move of one pixel is
    // enough here, unlike in MouseMovedTo.
    OnMouseMove = [this](int, int, float, float) {
      POINT p{};
      GetCursorPos(&p);
      if (p.x != G.SavedCursorX || p.y != G.SavedCursorY) TryEndSaver(*this);
    };
    OnUnload = [](int&) { ShowCursorLoop(); };
  }
}

// The handlers keep the form and image pointers but not the vector, so the vector may be temporary
// while the images must stay in place as long as their handlers can run.
void SaverForm::EndOnInputOf(const std::vector<forms::Image*>& images) {
  for (forms::Image* img : images) {
    img->OnClick = img->OnDblClick = [this] {
      LastMouseX = LastMouseY = 0;
      TryEndSaver(*this);
    };
    img->OnMouseDown = [this](int, int, float, float) {
      LastMouseX = LastMouseY = 0;
      TryEndSaver(*this);
    };
    // The image reports places relative to itself: made the form's before the test.
    img->OnMouseMove = [this, img](int, int, float x, float y) {
      MouseMovedTo(x + static_cast<float>(img->Left()), y + static_cast<float>(img->Top()));
    };
  }
}

// Either coordinate at 0 means no reference yet, so the first move only sets it. Each accepted
// move becomes the new reference, so slow drift does not add up. With 15 twips to a pixel the
// limit is 30: from 3000 to 3030 is ignored, to 3031 tries to end the saver.
void SaverForm::MouseMovedTo(float x, float y) {
  std::int32_t X = forms::CLng(x), Y = forms::CLng(y);
  if (LastMouseX == 0 || LastMouseY == 0) {
    LastMouseX = X, LastMouseY = Y;
  }
  if (std::abs(LastMouseX - X) > 2 * forms::TwipsPerPixelX() ||
      std::abs(LastMouseY - Y) > 2 * forms::TwipsPerPixelY()) {
    LastMouseX = LastMouseY = 0;
    TryEndSaver(*this);
    return;
  }
  LastMouseX = X, LastMouseY = Y;
}

void SaverFormLoad(SaverForm& f) {
  if (forms::App::PrevInstance()) forms::End();
  std::string word = CommandWord(forms::Command());
  if (ID.zelkor && word == "/P") forms::End();
  f.Tick = 0;
  f.FirstActivation = true;
  MakeTopmost(f);
  if (word == "/P") forms::End();  // no preview

  forms::ResumeNext on_error;
  // The file name comes first because the later reads use it. The password is on only for the
  // exact text "True"; "true" or "1" leaves it off.
  on_error([&] { G.IniFileName = forms::App::Path() + "\\hovrantss.ini"; })
      ([&] { G.PasswordOn = ReadIniString(G.IniFileName, ID.section, "PWProtected") == "True"; })
      ([&] { G.SavedPassword = ReadIniString(G.IniFileName, ID.section, "Password"); });
  if (!ID.zelkor) {
    on_error([&] { G.FishSpeed = ParseFishSpeed(ReadIniString(G.IniFileName, ID.section, "FishSpeed")); })
        ([&] { G.NumFish = ParseNumFish(ReadIniString(G.IniFileName, ID.section, "NumFish")); });
  } else {
    on_error([&] { G.AudioFlag = ReadIniString(G.IniFileName, ID.section, "Audio") == "On" ? "Y" : "N"; });
  }
  f.KeyPreview = true;
  on_error([&] { InitSaverSession(f); })([&] { forms::Randomize(); });
  if (word != "/C") {
    POINT p{};
    GetCursorPos(&p);
    G.SavedCursorX = p.x, G.SavedCursorY = p.y;
    HideCursorLoop();
    on_error([&] { f.BeginRun(); });
    return;
  }
  // InitSaverSession has already blocked task switching and hidden the cursor, so both are undone
  // before the settings form opens.
  RestoreSystemState();
  forms::Unload(f);
  SetupForm setup;
  setup.Show(true);
  forms::End();
}

void InitSaverSession(SaverForm& f) {
  std::int16_t low = 0, high = 0;
  // Windows 9x sets the top bit of GetVersion's result, which makes the upper half negative as a
  // signed 16-bit number.
  ole::dwDWORDto2Integers(GetVersion(), low, high);
  G.IsWin9x = high < 0;
  f.WinHook1.Window = f.WinHook2.Window = f.hWnd();
  if (G.IsWin9x) {
    BOOL old = FALSE;
    SystemParametersInfo(SPI_SETSCREENSAVERRUNNING, TRUE, &old, 0);
    f.WinHook1.SetHookEnabled(false);
    f.WinHook2.SetHookEnabled(false);
  } else {
    f.WinHook1.SetHookEnabled(true);
    f.WinHook2.SetHookEnabled(true);  // on by design
    // A registered hot key reaches this window as WM_HOTKEY instead of switching tasks.
    // SaverWindow records the owner so that RestoreSystemState can release the keys.
    RegisterHotKey(f.hWnd(), 0xA009, MOD_ALT, VK_TAB);
    RegisterHotKey(f.hWnd(), 0xA01B, MOD_ALT, VK_ESCAPE);
    G.SaverWindow = f.hWnd();
  }
  POINT p{};
  GetCursorPos(&p);
  G.SavedCursorX = p.x, G.SavedCursorY = p.y;
  // The cursor's display count pinned at -1.
  for (int guard = 0; guard < 1000 && ShowCursor(FALSE) >= -1; ++guard) {
  }
  // The loop above stops at -2 or lower and this one climbs back: from 0 the counts run -1, -2,
  // then -1; from -5 they run -6, then up to -1.
  for (int guard = 0; guard < 1000 && ShowCursor(TRUE) < -1; ++guard) {
  }
  if (CommandWord(forms::Command()) == "/A") {
    RestoreSystemState();
    forms::Unload(f);
    PasswordForm change;
    change.Show(true);
    forms::End();
  }
}

void TryEndSaver(SaverForm& f) {
  // The clock stops while a prompt is up; resume restarts it on the paths that keep the saver
  // running.
  f.Timer1.SetEnabled(false);
  auto resume = [&] {
    MakeTopmost(f);
    HideCursorLoop();
    f.Timer1.SetEnabled(true);
  };
  try {
    ShowCursorLoop();
    if (G.PasswordOn) {
      if (ID.zelkor) forms::DoEvents();
      // Reset before the prompt, so that one closed without setting a result counts as no answer
      // and the saver goes on.
      G.PromptResult = 0;
      {
        EnterPassForm prompt;
        prompt.Show(true);
      }
      if (G.PromptResult == 3) {
        ErrorForm notice;
        notice.Show(true);
      }
      if (G.PromptResult != 1) {
        resume();
        return;
      }
    }
    if (ID.zelkor && G.AudioFlag == "Y")
      PlaySound(SoundFile("end.wav").c_str(), nullptr, SND_FILENAME | SND_SYNC | SND_NODEFAULT);
    RestoreSystemState();
    forms::End();
  } catch (const forms::RuntimeError&) {
    // A failure while a modal form is up could leave this window disabled and deaf to input, so it
    // is enabled before the run resumes.
    if (f.hWnd()) EnableWindow(f.hWnd(), TRUE);
    resume();
  }
}

int RunSaver(const char* cmd_line, SaverForm& form) {
  return forms::RunProgram(cmd_line, [&] { form.Show(); });
}

}  // namespace sprite
