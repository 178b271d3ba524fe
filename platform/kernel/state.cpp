/*
 * Keeps one list of reset hooks for the process behind a mutex and runs it on request.
 */
#include "kernel/state.h"

#include <mutex>
#include <vector>

namespace plat {
namespace {
struct Hooks {
  std::mutex m;
  std::vector<std::function<void()>> list;
};
Hooks& hooks() {
  static Hooks h;
  return h;
}
}  // namespace

void on_reset(std::function<void()> hook) {
  std::lock_guard g(hooks().m);
  hooks().list.push_back(std::move(hook));
}

void reset_all() {
  std::vector<std::function<void()>> copy;
  {
    std::lock_guard g(hooks().m);
    // Running a copy leaves the mutex free, so a hook may register another without deadlock.
    copy = hooks().list;
  }
  for (auto& h : copy) h();
}

}  // namespace plat
