// The saver window and its drawing thread.
#pragma once
#include "scrnsave.h"

// The drawing thread's entry; its argument is the saver window.
DWORD WINAPI RenderThread(LPVOID window);

// How long the window waits for the drawing thread at its end.
inline constexpr DWORD kThreadStopWaitMs = 3000;

// True when the command line asks for the dialog's test run.
bool IsTestRun(const char* commandLine);
