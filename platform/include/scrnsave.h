// The screen-saver library: the program entry, the "/s", "/c", "/p <hwnd>" and
// "/a <hwnd>" modes, the full-screen or preview window of the class
// "WindowsScreenSaverClass" and the default handling that ends a run on input.
//
// A saver defines the three callbacks below and a one-line main:
//
//   int main(int argc, char** argv) { return plat::run_winmain(argc, argv, WinMain); }
//
// WinMain itself comes from the library.
#pragma once
#include "winapi.h"
#include "win_main.h"

// The saver's own parts, called by the library.
LRESULT WINAPI ScreenSaverProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
BOOL WINAPI ScreenSaverConfigureDialog(HWND dlg, UINT msg, WPARAM wp, LPARAM lp);
BOOL WINAPI RegisterDialogClasses(HANDLE instance);

// The default handling: ends the run on a key, a mouse button, a mouse move of more
// than 3 pixels (x plus y) from where the library first saw the pointer, or
// deactivation; asks for the Windows saver password first when protection is on.
LRESULT WINAPI DefScreenSaverProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// Changes the Windows saver password (what "/a" does).
void ScreenSaverChangePassword(HWND hwnd);

inline constexpr int DLG_SCRNSAVECONFIGURE = 2003;
inline constexpr int IDS_DESCRIPTION = 1;  // the saver's description string

extern HINSTANCE hMainInstance;
extern HWND hMainWindow;
extern BOOL fChildPreview;  // running as a preview child

// The Windows saver password of the layer (the stand-in of PASSWORD.CPL and MPR.DLL):
// "ScreenSaveUsePassword" (REG_DWORD under HKEY_CURRENT_USER "Control Panel\desktop")
// switches it on; a salted one-way digest is kept beside it.
BOOL WINAPI VerifyScreenSavePwd(HWND hwnd);
DWORD WINAPI PwdChangePasswordA(LPCSTR provider, HWND hwnd, DWORD reserved1, DWORD reserved2);

namespace plat::scrnsave {

enum class Mode { Run, Config, Preview, ChangePassword, None };

struct Command {
  Mode mode = Mode::Config;
  ULONG_PTR window = 0;  // the owner (/c), preview parent (/p) or password owner (/a)
};

// "/s", "/c[:hwnd| hwnd]", "/p hwnd", "/a hwnd"; "-" for "/", either case; no
// switch at all means the settings dialog.
Command parse_command_line(const char* args);

// Where the saver keeps its own settings: its "PWProtected" key then also switches
// the password check on, beside the system's "ScreenSaveUsePassword".
void use_settings(const char* ini_file, const char* section);

// True when the Windows saver password is switched on.
bool password_on();

}  // namespace plat::scrnsave
