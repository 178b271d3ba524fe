// Threads: CreateThread on std::thread, counted by the virtual clock while they run.
#include <atomic>
#include <string>
#include <thread>

#include "kernel/clock.h"
#include "kernel/eventlog.h"
#include "kernel/handles.h"
#include "win_module.h"
#include "win_thread.h"

namespace {

std::atomic<DWORD> g_next_thread_id{1};

// Thread ids are the layer's own: small, unique in the process, never 0.
DWORD& current_id() {
  thread_local DWORD id = 0;
  if (id == 0) id = g_next_thread_id.fetch_add(4) + 4;
  return id;
}

struct ExitThreadSignal {
  DWORD code;
};

class ThreadObj : public plat::handles::Waitable {
 public:
  // All guarded by wait_mutex().
  bool done = false;
  DWORD exit_code = STILL_ACTIVE;
  DWORD suspend_count = 0;
  bool started = false;  // the gate is open
  void* clock_place = nullptr;  // the place reserved for it among the clock's threads
  DWORD id = 0;
  int priority = THREAD_PRIORITY_NORMAL;

  bool signaled() const override { return done; }
};

thread_local ThreadObj* t_self = nullptr;                   // the layer thread running here
thread_local int t_priority = THREAD_PRIORITY_NORMAL;      // for threads without an object

// Opens the thread's gate; with wait_mutex() held.
void open_gate(ThreadObj& t) {
  t.clock_place = plat::clock::reserve_thread();
  t.started = true;
}

void thread_main(std::shared_ptr<ThreadObj> self, LPTHREAD_START_ROUTINE start, LPVOID param) {
  void* place;
  {
    std::unique_lock lk(plat::handles::wait_mutex());
    plat::handles::wait_cv().wait(lk, [&] { return self->started; });
    place = self->clock_place;
  }
  plat::clock::claim_reserved_thread(place);
  current_id() = self->id;
  t_self = self.get();
  DWORD code = 0;
  try {
    code = start(param);
  } catch (const ExitThreadSignal& e) {
    code = e.code;
  } catch (...) {
    // Windows would end the process on an unhandled exception; the layer ends only
    // the thread, with the code of an unhandled C++ exception, and says so.
    code = 0xE06D7363u;
    plat::event("thread " + std::to_string(self->id) + " ended by an exception");
  }
  {
    std::lock_guard g(plat::handles::wait_mutex());
    self->exit_code = code;
    self->done = true;
  }
  plat::handles::notify_waiters();
  // Unregistered only after signalling, so that a waiter is never overtaken by an
  // idle jump in between.
  plat::clock::unregister_thread();
  t_self = nullptr;
}

constexpr std::uintptr_t kCurrentProcess = static_cast<std::uintptr_t>(-1);
constexpr std::uintptr_t kCurrentThread = static_cast<std::uintptr_t>(-2);

bool is_current_thread_handle(HANDLE h) { return reinterpret_cast<std::uintptr_t>(h) == kCurrentThread; }

}  // namespace

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE start, LPVOID param,
                    DWORD flags, LPDWORD thread_id) {
  if (!start) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto t = std::make_shared<ThreadObj>();
  t->id = g_next_thread_id.fetch_add(4) + 4;
  t->suspend_count = (flags & CREATE_SUSPENDED) ? 1 : 0;
  try {
    std::thread(thread_main, t, start, param).detach();
  } catch (const std::system_error&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (t->suspend_count == 0) {
    {
      std::lock_guard g(plat::handles::wait_mutex());
      open_gate(*t);
    }
    plat::handles::notify_waiters();
  }
  if (thread_id) *thread_id = t->id;
  SetLastError(NO_ERROR);
  return plat::handles::add(t);
}

DWORD ResumeThread(HANDLE h) {
  if (is_current_thread_handle(h)) return 0;
  auto t = plat::handles::get_as<ThreadObj>(h);
  if (!t) {
    SetLastError(ERROR_INVALID_HANDLE);
    return static_cast<DWORD>(-1);
  }
  DWORD prev;
  {
    std::lock_guard g(plat::handles::wait_mutex());
    prev = t->suspend_count;
    if (prev > 0 && --t->suspend_count == 0 && !t->started) open_gate(*t);
  }
  plat::handles::notify_waiters();
  return prev;
}

void ExitThread(DWORD code) {
  if (t_self) throw ExitThreadSignal{code};
  // Not a layer thread (the main thread): ending it ends the program.
  ExitProcess(code);
}

BOOL GetExitCodeThread(HANDLE h, LPDWORD code) {
  if (!code) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (is_current_thread_handle(h)) {
    *code = STILL_ACTIVE;
    return TRUE;
  }
  auto t = plat::handles::get_as<ThreadObj>(h);
  if (!t) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard g(plat::handles::wait_mutex());
  *code = t->done ? t->exit_code : STILL_ACTIVE;
  return TRUE;
}

DWORD GetCurrentThreadId() { return current_id(); }

HANDLE GetCurrentThread() { return reinterpret_cast<HANDLE>(kCurrentThread); }

BOOL SetThreadPriority(HANDLE h, int priority) {
  static const int valid[] = {THREAD_PRIORITY_IDLE,         THREAD_PRIORITY_LOWEST,
                              THREAD_PRIORITY_BELOW_NORMAL, THREAD_PRIORITY_NORMAL,
                              THREAD_PRIORITY_ABOVE_NORMAL, THREAD_PRIORITY_HIGHEST,
                              THREAD_PRIORITY_TIME_CRITICAL};
  bool ok = false;
  for (int v : valid) ok = ok || v == priority;
  if (!ok) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD id;
  if (is_current_thread_handle(h)) {
    id = GetCurrentThreadId();
    if (t_self) {
      std::lock_guard g(plat::handles::wait_mutex());
      t_self->priority = priority;
    } else {
      t_priority = priority;
    }
  } else {
    auto t = plat::handles::get_as<ThreadObj>(h);
    if (!t) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    std::lock_guard g(plat::handles::wait_mutex());
    t->priority = priority;
    id = t->id;
  }
  plat::event("thread priority " + std::to_string(id) + " " + std::to_string(priority));
  return TRUE;
}

int GetThreadPriority(HANDLE h) {
  if (is_current_thread_handle(h)) {
    if (!t_self) return t_priority;
    std::lock_guard g(plat::handles::wait_mutex());
    return t_self->priority;
  }
  auto t = plat::handles::get_as<ThreadObj>(h);
  if (!t) {
    SetLastError(ERROR_INVALID_HANDLE);
    return THREAD_PRIORITY_ERROR_RETURN;
  }
  std::lock_guard g(plat::handles::wait_mutex());
  return t->priority;
}

namespace {
std::atomic<DWORD> g_priority_class{NORMAL_PRIORITY_CLASS};
}

BOOL SetPriorityClass(HANDLE, DWORD cls) {
  if (cls != IDLE_PRIORITY_CLASS && cls != NORMAL_PRIORITY_CLASS && cls != HIGH_PRIORITY_CLASS &&
      cls != REALTIME_PRIORITY_CLASS && cls != 0x4000 && cls != 0x8000) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  g_priority_class = cls;
  plat::event("priority class " + std::to_string(cls));
  return TRUE;
}

DWORD GetPriorityClass(HANDLE) { return g_priority_class.load(); }

DWORD WaitForInputIdle(HANDLE, DWORD) { return 0; }

namespace plat {
void thread_left_running(HANDLE h, const char* what) {
  DWORD id = 0;
  if (auto t = handles::get_as<ThreadObj>(h)) {
    std::lock_guard g(handles::wait_mutex());
    id = t->id;
  }
  event("thread " + std::to_string(id) + " left running " + (what ? what : ""));
}
}  // namespace plat
