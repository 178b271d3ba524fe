// Threads, events, mutexes, critical sections, waits and interlocked operations.
// Every wait runs on the layer's clock, so the virtual clock sees blocked threads.
// There is no TerminateThread or SuspendThread: threads stop and pause cooperatively.
#pragma once
#include <condition_variable>
#include <mutex>

#include "win_types.h"
#include "win_error.h"
#include "win_time.h"  // INFINITE

inline constexpr DWORD ERROR_NOT_OWNER = 288;
inline constexpr DWORD ERROR_INVALID_THREAD_ID = 1444;

BOOL CloseHandle(HANDLE h);

// ---- Threads ----
using LPTHREAD_START_ROUTINE = DWORD(WINAPI*)(LPVOID);
using PTHREAD_START_ROUTINE = LPTHREAD_START_ROUTINE;
inline constexpr DWORD CREATE_SUSPENDED = 0x4;
inline constexpr DWORD STILL_ACTIVE = 259;

inline constexpr int THREAD_PRIORITY_IDLE = -15;
inline constexpr int THREAD_PRIORITY_LOWEST = -2;
inline constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
inline constexpr int THREAD_PRIORITY_NORMAL = 0;
inline constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
inline constexpr int THREAD_PRIORITY_HIGHEST = 2;
inline constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;
inline constexpr int THREAD_PRIORITY_ERROR_RETURN = 0x7FFFFFFF;

inline constexpr DWORD IDLE_PRIORITY_CLASS = 0x40;
inline constexpr DWORD NORMAL_PRIORITY_CLASS = 0x20;
inline constexpr DWORD HIGH_PRIORITY_CLASS = 0x80;
inline constexpr DWORD REALTIME_PRIORITY_CLASS = 0x100;

// A thread counts for the virtual clock from its start (or its resumption) to its end.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES sa, SIZE_T stack_size, LPTHREAD_START_ROUTINE start,
                    LPVOID param, DWORD flags, LPDWORD thread_id);
// Returns the previous suspend count; only threads created suspended are ever suspended.
DWORD ResumeThread(HANDLE thread);
// Ends the calling layer thread with `code` (unwinding its stack, as an exception).
[[noreturn]] void ExitThread(DWORD code);
// STILL_ACTIVE while the thread runs, then its exit code.
BOOL GetExitCodeThread(HANDLE thread, LPDWORD code);
DWORD GetCurrentThreadId();
HANDLE GetCurrentThread();  // a pseudo-handle for the calling thread
// Priorities and priority classes are recorded as events, not applied.
BOOL SetThreadPriority(HANDLE thread, int priority);
int GetThreadPriority(HANDLE thread);
BOOL SetPriorityClass(HANDLE process, DWORD priority_class);
DWORD GetPriorityClass(HANDLE process);

// ---- Waits ----
inline constexpr DWORD WAIT_OBJECT_0 = 0;
inline constexpr DWORD WAIT_ABANDONED_0 = 0x80;
inline constexpr DWORD WAIT_TIMEOUT = 258;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
inline constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;

// Threads, processes, events and mutexes can be waited for.
DWORD WaitForSingleObject(HANDLE h, DWORD ms);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL wait_all, DWORD ms);
// Returns at once: a started program is always "idle".
DWORD WaitForInputIdle(HANDLE process, DWORD ms);

// ---- Events and mutexes ----
// Named events are shared within the process; named mutexes also across processes
// that share the root (enough for single-instance checks: ERROR_ALREADY_EXISTS when
// another handle to the name is open anywhere). Ownership is per process.
HANDLE CreateEvent(LPSECURITY_ATTRIBUTES sa, BOOL manual_reset, BOOL initial_state, LPCSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
// Releases the threads waiting now (manual reset: all; auto reset: one) and leaves
// the event non-signalled.
BOOL PulseEvent(HANDLE event);
HANDLE CreateMutex(LPSECURITY_ATTRIBUTES sa, BOOL initial_owner, LPCSTR name);
BOOL ReleaseMutex(HANDLE mutex);
#define CreateEventA CreateEvent
#define CreateMutexA CreateMutex

// ---- Critical sections (recursive; blocking goes through the layer's clock) ----
struct CRITICAL_SECTION {
  struct Impl {
    std::mutex m;
    std::condition_variable cv;
    DWORD owner = 0;
    LONG count = 0;
  };
  Impl* impl = nullptr;
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;
void InitializeCriticalSection(LPCRITICAL_SECTION cs);
BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION cs, DWORD spin);
void DeleteCriticalSection(LPCRITICAL_SECTION cs);
void EnterCriticalSection(LPCRITICAL_SECTION cs);
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs);
void LeaveCriticalSection(LPCRITICAL_SECTION cs);

// ---- Interlocked operations (sequentially consistent) ----
inline LONG InterlockedIncrement(LONG volatile* p) { return __atomic_add_fetch(p, 1, __ATOMIC_SEQ_CST); }
inline LONG InterlockedDecrement(LONG volatile* p) { return __atomic_sub_fetch(p, 1, __ATOMIC_SEQ_CST); }
inline LONG InterlockedExchange(LONG volatile* p, LONG v) { return __atomic_exchange_n(p, v, __ATOMIC_SEQ_CST); }
inline LONG InterlockedExchangeAdd(LONG volatile* p, LONG v) { return __atomic_fetch_add(p, v, __ATOMIC_SEQ_CST); }
inline LONG InterlockedCompareExchange(LONG volatile* p, LONG exchange, LONG comparand) {
  __atomic_compare_exchange_n(p, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}
inline PVOID InterlockedExchangePointer(PVOID volatile* p, PVOID v) {
  return __atomic_exchange_n(p, v, __ATOMIC_SEQ_CST);
}
inline PVOID InterlockedCompareExchangePointer(PVOID volatile* p, PVOID exchange, PVOID comparand) {
  __atomic_compare_exchange_n(p, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}

namespace plat {
// A thread did not stop when asked within its time-out: it is logged ("thread <id>
// left running <what>") and left to run until the process ends.
void thread_left_running(HANDLE thread, const char* what);
}  // namespace plat
