#include "kernel/handles.h"

#include <unordered_map>

#include "kernel/clock.h"
#include "win_error.h"

namespace plat::handles {
namespace {

struct Table {
  std::mutex m;
  std::unordered_map<std::uintptr_t, std::shared_ptr<Object>> objects;
  // Handles are multiples of 4 from 0x1000 on, as Windows hands them out; they are
  // never reused within a process.
  std::uintptr_t next = 0x1000;
};

Table& table() {
  static Table* t = new Table;  // never destroyed: threads may close handles at exit
  return *t;
}

}  // namespace

HANDLE add(std::shared_ptr<Object> obj) {
  if (!obj) return nullptr;
  auto& t = table();
  std::lock_guard g(t.m);
  std::uintptr_t v = t.next;
  t.next += 4;
  t.objects.emplace(v, std::move(obj));
  return reinterpret_cast<HANDLE>(v);
}

std::shared_ptr<Object> get(HANDLE h) {
  auto& t = table();
  std::lock_guard g(t.m);
  auto it = t.objects.find(reinterpret_cast<std::uintptr_t>(h));
  return it == t.objects.end() ? nullptr : it->second;
}

bool close(HANDLE h) {
  std::shared_ptr<Object> dropped;  // destroyed outside the table's lock
  auto& t = table();
  {
    std::lock_guard g(t.m);
    auto it = t.objects.find(reinterpret_cast<std::uintptr_t>(h));
    if (it == t.objects.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return false;
    }
    dropped = std::move(it->second);
    t.objects.erase(it);
  }
  return true;
}

std::mutex& wait_mutex() {
  static std::mutex* m = new std::mutex;
  return *m;
}

std::condition_variable& wait_cv() {
  static std::condition_variable* cv = new std::condition_variable;
  return *cv;
}

void notify_waiters() {
  wait_cv().notify_all();
  clock::changed();
}

}  // namespace plat::handles

BOOL CloseHandle(HANDLE h) { return plat::handles::close(h) ? TRUE : FALSE; }
