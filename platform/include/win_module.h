// Modules and processes: LoadLibrary, GetProcAddress, WinExec, CreateProcess,
// ShellExecute, the command line and process exit.
//
// Modules are our own shared objects: a bare name ("brx.dll") is looked up, without
// regard to case, in the folder of built programs; a full Windows path is mapped into
// the root (a missing file in the system folder is also looked for among the built
// programs). Nothing is loaded through a search path or from outside the root and the
// folder of built programs.
//
// Program starts: our own programs, by file name, from the folder of built programs,
// with their arguments split by the layer (quotes honoured) and passed as a list,
// never through a shell. A full path to a file in the root that is a byte-for-byte copy
// of one of our programs (installed under another name) starts that program. Anything else is an outside program: only recorded (event
// "start <program> <args> -> recorded"), or refused with "file not found" when
// SAVERS_START_FAILS=1.
#pragma once
#include "win_types.h"
#include "win_error.h"

// ---- Modules ----
using FARPROC = INT_PTR(WINAPI*)();
inline constexpr DWORD DONT_RESOLVE_DLL_REFERENCES = 0x1;
inline constexpr DWORD LOAD_LIBRARY_AS_DATAFILE = 0x2;
inline constexpr DWORD LOAD_WITH_ALTERED_SEARCH_PATH = 0x8;

HMODULE LoadLibrary(LPCSTR name);
HMODULE LoadLibraryEx(LPCSTR name, HANDLE reserved, DWORD flags);
BOOL FreeLibrary(HMODULE module);
// By exported name (a decorated "_Name@16" is also tried as "Name"); ordinals are
// not supported.
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
// Null name: the program itself. A loaded library by name or path; the system's
// USER module for "user", "user.exe" or "user32.dll".
HMODULE GetModuleHandle(LPCSTR name);
#define LoadLibraryA LoadLibrary
#define LoadLibraryExA LoadLibraryEx
#define GetModuleHandleA GetModuleHandle

// Converts a symbol to the function type the caller expects.
template <class F>
F proc_cast(FARPROC p) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(p));
}

// ---- Processes ----
inline constexpr DWORD STARTF_USESHOWWINDOW = 0x1;
inline constexpr DWORD CREATE_NEW_CONSOLE = 0x10;
inline constexpr DWORD DETACHED_PROCESS = 0x8;

struct STARTUPINFO {
  DWORD cb;
  LPSTR lpReserved;
  LPSTR lpDesktop;
  LPSTR lpTitle;
  DWORD dwX, dwY, dwXSize, dwYSize, dwXCountChars, dwYCountChars, dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput, hStdOutput, hStdError;
};
using LPSTARTUPINFO = STARTUPINFO*;
using STARTUPINFOA = STARTUPINFO;
struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;

// > 31 on success; ERROR_FILE_NOT_FOUND (2) when the program cannot be started.
UINT WinExec(LPCSTR command_line, UINT show);
// The program is `application` when given, else the first word(s) of `command_line`.
// The process handle can be waited for and gives the exit code; an outside program
// (recorded only) gives a handle that has already ended with code 0.
BOOL CreateProcess(LPCSTR application, LPSTR command_line, LPSECURITY_ATTRIBUTES process_sa,
                   LPSECURITY_ATTRIBUTES thread_sa, BOOL inherit_handles, DWORD flags,
                   LPVOID environment, LPCSTR current_directory, LPSTARTUPINFO startup,
                   LPPROCESS_INFORMATION info);
#define CreateProcessA CreateProcess
BOOL GetExitCodeProcess(HANDLE process, LPDWORD code);

// > 32 on success, else an SE_ERR_* code. "open" (or null) runs a program; other
// verbs and documents, addresses and folders are recorded as outside starts.
inline constexpr int SE_ERR_FNF = 2;
inline constexpr int SE_ERR_PNF = 3;
inline constexpr int SE_ERR_ACCESSDENIED = 5;
inline constexpr int SE_ERR_OOM = 8;
inline constexpr int SE_ERR_NOASSOC = 31;
HINSTANCE ShellExecute(HWND hwnd, LPCSTR verb, LPCSTR file, LPCSTR params, LPCSTR dir, int show);
#define ShellExecuteA ShellExecute

// The whole command line, program first (as set by the program entry).
LPSTR GetCommandLine();
#define GetCommandLineA GetCommandLine
void GetStartupInfo(LPSTARTUPINFO info);
#define GetStartupInfoA GetStartupInfo
// Writes the event "exit <code>", then ends the process (tests can intercept it).
[[noreturn]] void ExitProcess(UINT code);
DWORD GetCurrentProcessId();
HANDLE GetCurrentProcess();  // a pseudo-handle
