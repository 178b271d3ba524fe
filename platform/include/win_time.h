// Clock and time: GetTickCount, timeGetTime, system and local time, Sleep. All of it
// reads the one clock of the layer (real, or virtual with SAVERS_CLOCK=virtual).
#pragma once
#include "win_types.h"
#include "win_error.h"

// 64-bit values in two halves: LowPart/HighPart directly or through .u, or QuadPart.
union LARGE_INTEGER {
  struct { DWORD LowPart; LONG HighPart; };
  struct { DWORD LowPart; LONG HighPart; } u;
  LONGLONG QuadPart;
};
using PLARGE_INTEGER = LARGE_INTEGER*;
union ULARGE_INTEGER {
  struct { DWORD LowPart; DWORD HighPart; };
  struct { DWORD LowPart; DWORD HighPart; } u;
  ULONGLONG QuadPart;
};

// Milliseconds since the clock started (wraps at 2^32 as on Windows).
DWORD GetTickCount();
ULONGLONG GetTickCount64();
// The multimedia clock: the same milliseconds as GetTickCount.
DWORD timeGetTime();
// Timer resolution requests: accepted and ignored (the clock is already 1 ms).
UINT timeBeginPeriod(UINT period);
UINT timeEndPeriod(UINT period);
inline constexpr UINT TIMERR_NOERROR = 0;

// A counter on the same clock, in microseconds (frequency 1 000 000).
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* freq);

// UTC, and local time (UTC unless TZ names a zone; the real clock uses the host zone).
void GetSystemTime(LPSYSTEMTIME st);
void GetLocalTime(LPSYSTEMTIME st);
void GetSystemTimeAsFileTime(LPFILETIME ft);
BOOL SystemTimeToFileTime(const SYSTEMTIME* st, LPFILETIME ft);
BOOL FileTimeToSystemTime(const FILETIME* ft, LPSYSTEMTIME st);
BOOL FileTimeToLocalFileTime(const FILETIME* utc, LPFILETIME local);
BOOL LocalFileTimeToFileTime(const FILETIME* local, LPFILETIME utc);
LONG CompareFileTime(const FILETIME* a, const FILETIME* b);

void Sleep(DWORD ms);
inline constexpr DWORD INFINITE = 0xFFFFFFFF;
