// Modules and processes: LoadLibrary, GetProcAddress, WinExec, CreateProcess, ShellExecute.
#pragma once
#include "win_types.h"
#include "win_error.h"
