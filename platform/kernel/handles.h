// The kernel handle table: threads, events, mutexes, processes, files, mappings and
// find handles all live here as objects with a virtual destructor. A HANDLE is an
// opaque number that is never reused, so a stale handle is refused rather than
// reaching a newer object. CloseHandle (defined in handles.cpp) drops the table's
// reference; an object lives on while a caller still holds a shared_ptr to it.
//
// Waitable objects (threads, events, mutexes, processes) share one lock and one
// condition variable, so WaitForMultipleObjects can watch several objects at once:
// a waitable changes its signalled state only with wait_mutex() held and then calls
// notify_waiters().
#pragma once
#include <condition_variable>
#include <memory>
#include <mutex>

#include "win_types.h"

namespace plat::handles {

class Object {
 public:
  virtual ~Object() = default;
};

class Waitable : public Object {
 public:
  // Both are called with wait_mutex() held.
  virtual bool signaled() const = 0;
  // A wait was satisfied by this object: an auto-reset event resets, a mutex is
  // taken by the calling thread.
  virtual void acquire() {}
};

// Adds an object; returns its new handle (never null, never INVALID_HANDLE_VALUE).
HANDLE add(std::shared_ptr<Object> obj);

// The object behind a handle, or null for an unknown or closed handle.
std::shared_ptr<Object> get(HANDLE h);

// The object if it has type T, else null.
template <class T>
std::shared_ptr<T> get_as(HANDLE h) {
  return std::dynamic_pointer_cast<T>(get(h));
}

// Removes the handle; false (and ERROR_INVALID_HANDLE) when unknown.
bool close(HANDLE h);

// The lock and condition variable behind every wait on a Waitable.
std::mutex& wait_mutex();
std::condition_variable& wait_cv();
void notify_waiters();  // notify_all on wait_cv()

}  // namespace plat::handles
