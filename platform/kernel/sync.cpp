// Events, mutexes, critical sections and the waits on kernel objects.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "kernel/clock.h"
#include "kernel/handles.h"
#include "kernel/paths.h"
#include "kernel/state.h"
#include "win_thread.h"

namespace {

using plat::handles::Waitable;

class Event : public Waitable {
 public:
  Event(bool manual, bool state) : manual_(manual), state_(state) {}
  bool signaled() const override { return state_; }
  // A successful wait uses up an auto-reset event; a manual one stays set for the next waiter.
  void acquire() override {
    if (!manual_) state_ = false;
  }
  // With wait_mutex() held.
  void set() { state_ = true; }
  void reset() { state_ = false; }
  bool manual() const { return manual_; }

  // Pulses: a wait that started before a pulse of a manual event is released by it;
  // an auto-reset pulse releases one waiter.
  std::uint64_t pulses = 0;
  // Wait slots now registered on this event. A pulse of an auto-reset event with none registered
  // leaves no token.
  int waiting = 0;
  // Either 0 or 1: set by a pulse, cleared by the wait that takes it or by the last waiter to
  // leave.
  int pulse_tokens = 0;

 private:
  bool manual_;
  bool state_;
};

class Mutex : public Waitable {
 public:
  ~Mutex() override {
    if (lock_fd_ >= 0) ::close(lock_fd_);  // drops the shared lock on the name
  }
  // The answer depends on the asking thread: the owner may take the mutex again, others only once
  // the count is back to 0.
  bool signaled() const override { return count_ == 0 || owner_ == GetCurrentThreadId(); }
  void acquire() override {
    owner_ = GetCurrentThreadId();
    ++count_;
  }
  // Undoes one acquire, so two acquires need two releases. A call by a thread that is not the
  // owner changes nothing and returns false.
  bool release() {
    if (count_ == 0 || owner_ != GetCurrentThreadId()) return false;
    if (--count_ == 0) owner_ = 0;
    return true;
  }
  // Owned by this object; -1 for an unnamed mutex or when the lock file could not be opened.
  int lock_fd_ = -1;

 private:
  DWORD owner_ = 0;
  int count_ = 0;
};

// Named objects of this process, by kind and name.
struct Names {
  std::mutex m;
  // Weak, so a name does not keep its object alive; an expired entry counts as a free name and is
  // overwritten.
  std::map<std::string, std::weak_ptr<plat::handles::Object>> objects;
};
Names& names() {
  // Not deleted, so the table stays usable while static destructors run.
  static Names* n = new Names;
  return *n;
}

// The lock file of a mutex name in the root: the name hex-encoded where it is not a
// plain character, so that no name can form a path.
std::string lock_file_name(std::string_view name) {
  std::string out = "mutex-";
  static const char* hex = "0123456789abcdef";
  for (unsigned char c : name) {
    if (std::isalnum(c) || c == '-' || c == '_') {
      out.push_back(static_cast<char>(c));
    } else {
      // For example '/' (0x2F) becomes "%2f".
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out.substr(0, 200) + ".lock";
}

// Opens the name's lock file and keeps a shared lock on it for the handle's life.
// Returns whether another process already held the name.
bool take_name_lock(const std::string& name, int& fd_out) {
  fd_out = -1;
  std::error_code ec;
  auto dir = plat::paths::root() / "locks";
  std::filesystem::create_directories(dir, ec);
  auto file = dir / lock_file_name(name);
  auto guard_file = dir / "names.guard";
  // O_NOFOLLOW refuses a symbolic link in place of the file; O_CLOEXEC keeps a program started by
  // exec from inheriting the descriptor, and with it the lock.
  int guard = ::open(guard_file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  // Without a lock file the name counts as not held elsewhere, and fd_out stays -1.
  if (fd < 0) {
    if (guard >= 0) ::close(guard);
    return false;
  }
  // The guard makes "test exclusive, then hold shared" one step for every process.
  if (guard >= 0) ::flock(guard, LOCK_EX);
  // The exclusive lock is refused while anyone holds the shared one, so failure means the name is
  // in use. The next call leaves this descriptor with a shared lock in both cases, for later
  // openers to run into.
  bool others = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  ::flock(fd, LOCK_SH);
  if (guard >= 0) {
    ::flock(guard, LOCK_UN);
    ::close(guard);
  }
  fd_out = fd;
  return others;
}

HANDLE invalid_handle() {
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

}  // namespace

HANDLE CreateEvent(LPSECURITY_ATTRIBUTES, BOOL manual_reset, BOOL initial_state, LPCSTR name) {
  if (name && *name) {
    auto& n = names();
    std::lock_guard g(n.m);
    // The prefix keeps events and mutexes apart, so one of each may carry the same name.
    std::string key = std::string("event:") + name;
    if (auto old = n.objects[key].lock()) {
      if (!std::dynamic_pointer_cast<Event>(old)) return invalid_handle();
      // The existing event is returned as it stands; manual_reset and initial_state have no effect
      // on it.
      SetLastError(ERROR_ALREADY_EXISTS);
      return plat::handles::add(old);
    }
    auto ev = std::make_shared<Event>(manual_reset != FALSE, initial_state != FALSE);
    n.objects[key] = ev;
    SetLastError(NO_ERROR);
    return plat::handles::add(ev);
  }
  SetLastError(NO_ERROR);
  return plat::handles::add(std::make_shared<Event>(manual_reset != FALSE, initial_state != FALSE));
}

namespace {
// Applies f to the event under the wait mutex, so that no waiter tests a half-made change, then
// wakes the waiters to test again. After a reset they simply find nothing to take.
template <class F>
BOOL with_event(HANDLE h, F f) {
  auto ev = plat::handles::get_as<Event>(h);
  if (!ev) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  {
    std::lock_guard g(plat::handles::wait_mutex());
    f(*ev);
  }
  plat::handles::notify_waiters();
  return TRUE;
}
}  // namespace

BOOL SetEvent(HANDLE h) { return with_event(h, [](Event& e) { e.set(); }); }
BOOL ResetEvent(HANDLE h) { return with_event(h, [](Event& e) { e.reset(); }); }
BOOL PulseEvent(HANDLE h) {
  return with_event(h, [](Event& e) {
    if (e.manual()) {
      // Waits compare this with the value they started from: a pulse from 4 to 5 releases those
      // that noted 4, while a later wait notes 5 and stays blocked.
      ++e.pulses;
    } else if (e.waiting > 0) {
      // Set, not added to: two pulses before a waiter wakes still release one.
      e.pulse_tokens = 1;
    }
    e.reset();
  });
}

HANDLE CreateMutex(LPSECURITY_ATTRIBUTES, BOOL initial_owner, LPCSTR name) {
  std::shared_ptr<Mutex> mx;
  bool existed = false;
  if (name && *name) {
    auto& n = names();
    // Held across lookup and creation, so two threads asking for the same new name share one
    // object.
    std::lock_guard g(n.m);
    std::string key = std::string("mutex:") + name;
    if (auto old = n.objects[key].lock()) {
      mx = std::dynamic_pointer_cast<Mutex>(old);
      if (!mx) return invalid_handle();
      existed = true;
    } else {
      mx = std::make_shared<Mutex>();
      existed = take_name_lock(name, mx->lock_fd_);
      n.objects[key] = mx;
    }
  } else {
    mx = std::make_shared<Mutex>();
  }
  // Ownership is granted only with a new name. A caller that gets ERROR_ALREADY_EXISTS does not
  // own the mutex and must wait for it.
  if (initial_owner && !existed) {
    std::lock_guard g(plat::handles::wait_mutex());
    mx->acquire();
  }
  HANDLE h = plat::handles::add(mx);
  // Set last, so that no earlier step can overwrite the code by which callers detect an existing
  // name.
  SetLastError(existed ? ERROR_ALREADY_EXISTS : NO_ERROR);
  return h;
}

BOOL ReleaseMutex(HANDLE h) {
  auto mx = plat::handles::get_as<Mutex>(h);
  if (!mx) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  bool ok;
  {
    std::lock_guard g(plat::handles::wait_mutex());
    ok = mx->release();
  }
  if (!ok) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  // Sent after inner releases too; other threads then find the mutex still owned and keep waiting.
  plat::handles::notify_waiters();
  return TRUE;
}

// ---- Waits ----

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* hs, BOOL wait_all, DWORD ms) {
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !hs) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  // One object of the wait. The shared pointer keeps it alive if its handle is closed meanwhile;
  // ev points into the same object and is null for anything but an event.
  struct Slot {
    std::shared_ptr<Waitable> obj;
    Event* ev = nullptr;
    std::uint64_t pulses_at_start = 0;
  };
  std::vector<Slot> slots(count);
  for (DWORD i = 0; i < count; ++i) {
    slots[i].obj = plat::handles::get_as<Waitable>(hs[i]);
    if (!slots[i].obj) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    slots[i].ev = dynamic_cast<Event*>(slots[i].obj.get());
  }
  // Fixed once, so wake-ups in between do not lengthen the wait. INFINITE needs its own case, as
  // adding it would give a finite time.
  std::uint64_t deadline =
      ms == INFINITE ? plat::clock::kForever : plat::clock::peek_ms() + ms;

  // Pulses take this mutex too, so each falls either before the registration below and is ignored,
  // or after it and is seen.
  std::unique_lock lk(plat::handles::wait_mutex());
  for (auto& s : slots)
    if (s.ev) {
      s.pulses_at_start = s.ev->pulses;
      ++s.ev->waiting;
    }
  // An event counts as set by its state or, failing that, by a pulse since the wait began.
  auto is_set = [](Slot& s) {
    if (s.obj->signaled()) return true;
    if (!s.ev) return false;
    if (s.ev->manual()) return s.ev->pulses != s.pulses_at_start;
    return s.ev->pulse_tokens > 0;
  };
  // A wait released by a pulse token uses up the token alone; the event is already reset. If the
  // event is set, its state is taken instead.
  auto take = [](Slot& s) {
    if (s.ev && !s.ev->manual() && !s.ev->signaled() && s.ev->pulse_tokens > 0) {
      s.ev->pulse_tokens = 0;
      return;
    }
    s.obj->acquire();
  };
  DWORD which = WAIT_TIMEOUT;
  // Tests and takes in one step under the wait mutex, so two waiters cannot both take one
  // auto-reset event. It changes state when it returns true; otherwise which stays WAIT_TIMEOUT.
  auto ready = [&]() -> bool {
    if (wait_all) {
      // All are tested before the first is taken, so a wait-all that times out has consumed
      // nothing.
      for (auto& s : slots)
        if (!is_set(s)) return false;
      for (auto& s : slots) take(s);
      which = WAIT_OBJECT_0;
      return true;
    }
    for (DWORD i = 0; i < count; ++i) {
      if (is_set(slots[i])) {
        take(slots[i]);
        which = WAIT_OBJECT_0 + i;
        return true;
      }
    }
    return false;
  };
  plat::clock::wait_until(lk, plat::handles::wait_cv(), deadline, ready);
  // The last waiter to leave drops an unclaimed token; otherwise an old pulse would release a
  // later wait.
  for (auto& s : slots)
    if (s.ev && --s.ev->waiting == 0) s.ev->pulse_tokens = 0;
  return which;
}

DWORD WaitForSingleObject(HANDLE h, DWORD ms) { return WaitForMultipleObjects(1, &h, FALSE, ms); }

// ---- Critical sections ----

void InitializeCriticalSection(LPCRITICAL_SECTION cs) {
  if (cs) cs->impl = new CRITICAL_SECTION::Impl;
}

BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION cs, DWORD) {
  InitializeCriticalSection(cs);
  return TRUE;
}

// No thread may be inside or waiting, since the state they use is freed here. Deleting again does
// nothing.
void DeleteCriticalSection(LPCRITICAL_SECTION cs) {
  if (!cs) return;
  delete cs->impl;
  cs->impl = nullptr;
}

void EnterCriticalSection(LPCRITICAL_SECTION cs) {
  if (!cs || !cs->impl) return;
  auto* p = cs->impl;
  DWORD me = GetCurrentThreadId();
  std::unique_lock lk(p->m);
  // The owner enters again without waiting, and must leave as many times as it entered.
  if (p->owner == me) {
    ++p->count;
    return;
  }
  // The condition claims the section itself while p->m is held, so no other thread can slip in
  // between seeing it free and owning it.
  plat::clock::wait_until(lk, p->cv, plat::clock::kForever, [&] {
    if (p->owner != 0) return false;
    p->owner = me;
    p->count = 1;
    return true;
  });
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs) {
  if (!cs || !cs->impl) return FALSE;
  auto* p = cs->impl;
  DWORD me = GetCurrentThreadId();
  std::lock_guard g(p->m);
  if (p->owner == me) {
    ++p->count;
    return TRUE;
  }
  // Held by another thread: gives up at once instead of waiting.
  if (p->owner != 0) return FALSE;
  p->owner = me;
  p->count = 1;
  return TRUE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION cs) {
  if (!cs || !cs->impl) return;
  auto* p = cs->impl;
  {
    std::lock_guard g(p->m);
    // A leave by a thread that is not the owner is ignored, so it cannot free the section under
    // another.
    if (p->owner != GetCurrentThreadId() || p->count == 0) return;
    // Inner leaves only count down; the section becomes free at 0.
    if (--p->count > 0) return;
    p->owner = 0;
  }
  p->cv.notify_all();
  plat::clock::changed();
}
