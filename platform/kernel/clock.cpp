// The clock. Real: steady time since the clock was first used. Virtual: a counter
// that moves by sleeps and waits (idle jumps), explicit jumps and 1 ms per read.
//
// Idle jumps. Every thread blocked in wait_until() is a "node" with a deadline. When
// every registered thread is blocked, the clock may not jump at once: a thread that
// was just signalled may still be waking up. So a check round starts: every blocked
// node is notified and re-evaluates its ready() predicate; only when all of them
// have confirmed, still blocked, in the same round, does the clock jump to the
// earliest deadline. A node that finds itself ready leaves instead, which cancels
// the round. A notification can slip past a node between its check and its wait
// (std::condition_variable releases only the caller's lock), so virtual waits also
// wake after a short real-time slice and re-check.
#include "kernel/clock.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "kernel/state.h"

namespace plat::clock {
namespace {

using steady = std::chrono::steady_clock;

// 1997-06-02 10:00:00 UTC, the virtual clock's wall-clock start.
constexpr std::int64_t kVirtualStartUnixMs = 865245600LL * 1000;

struct Node {
  std::uint64_t deadline;
  std::condition_variable* cv;
  bool registered;  // the waiting thread counts for idle jumps
  bool sleeper;     // a plain sleep: nothing but the clock can end it, so it never re-checks
  bool expired = false;
  std::uint64_t acked = 0;
};

struct State {
  std::mutex m;
  bool is_virtual = false;
  steady::time_point real_base = steady::now();
  std::int64_t real_unix_base_ms = 0;  // wall time at real_base
  std::atomic<std::uint64_t> now{0};   // virtual ms
  int total = 1;                       // registered threads (the main thread from the start)
  int blocked = 0;                     // registered threads blocked in wait_until
  std::vector<Node*> nodes;
  std::uint64_t epoch = 1;
  bool round_active = false;
  bool dirty = true;  // the blocked set changed since the last completed round

  void configure() {
    const char* c = std::getenv("SAVERS_CLOCK");
    is_virtual = c && std::strcmp(c, "virtual") == 0;
    real_base = steady::now();
    real_unix_base_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    now.store(0);
    epoch = 1;
    round_active = false;
    dirty = true;
  }
};

State& make_state() {
  static State* s = [] {
    auto* st = new State;  // never destroyed: threads may read the clock during exit
    st->configure();
    plat::on_reset([st] {
      std::lock_guard g(st->m);
      st->configure();
    });
    return st;
  }();
  return *s;
}

State& S() { return make_state(); }

bool is_main_thread() { return static_cast<pid_t>(::syscall(SYS_gettid)) == ::getpid(); }

// Whether this thread counts: the main thread from the start, others once registered.
thread_local bool t_registered = is_main_thread();

// The following run with S().m held.

void expire_until(State& s, std::uint64_t t) {
  for (Node* n : s.nodes) {
    if (!n->expired && n->deadline <= t) {
      n->expired = true;
      if (n->registered) --s.blocked;
      s.dirty = true;
      s.round_active = false;
      n->cv->notify_all();
    }
  }
}

void jump_locked(State& s, std::uint64_t t) {
  if (t > s.now.load()) s.now.store(t);
  expire_until(s, s.now.load());
}

// Called when a node (`self`) has just (re)checked its predicate with its lock held,
// and when a thread leaves (no node).
void progress(State& s, Node* self) {
  if (s.blocked < s.total || s.total <= 0) {
    s.round_active = false;
    return;
  }
  if (!s.round_active) {
    if (!s.dirty) return;  // nothing changed since the last round: stay put
    s.dirty = false;
    s.round_active = true;
    ++s.epoch;
    // The caller's own check is current: it still holds its lock. Everyone else
    // re-checks.
    if (self) self->acked = s.epoch;
    for (Node* n : s.nodes)
      if (n != self && n->registered && !n->expired && !n->sleeper) n->cv->notify_all();
  }
  for (Node* n : s.nodes)
    if (n->registered && !n->expired && !n->sleeper && n->acked != s.epoch) return;
  // Everyone confirmed: jump to the earliest deadline, if any.
  s.round_active = false;
  std::uint64_t earliest = kForever;
  for (Node* n : s.nodes)
    if (!n->expired) earliest = std::min(earliest, n->deadline);
  if (earliest != kForever) jump_locked(s, earliest);
}

}  // namespace

bool is_virtual() { return S().is_virtual; }

std::uint64_t now_ms() {
  State& s = S();
  if (!s.is_virtual)
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(steady::now() - s.real_base).count());
  std::lock_guard g(s.m);
  jump_locked(s, s.now.load() + 1);
  return s.now.load();
}

std::uint64_t peek_ms() {
  State& s = S();
  if (!s.is_virtual)
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(steady::now() - s.real_base).count());
  return s.now.load();
}

std::int64_t unix_time_ms() {
  State& s = S();
  if (!s.is_virtual)
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
  return kVirtualStartUnixMs + static_cast<std::int64_t>(now_ms());
}

std::int64_t peek_unix_time_ms() {
  State& s = S();
  if (!s.is_virtual) return unix_time_ms();
  return kVirtualStartUnixMs + static_cast<std::int64_t>(s.now.load());
}

std::int64_t virtual_start_unix_ms() { return kVirtualStartUnixMs; }

void restart() {
  State& s = S();
  std::lock_guard g(s.m);
  s.real_base = steady::now();
  s.real_unix_base_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
  s.now.store(0);
  s.dirty = true;
  s.round_active = false;
}

void sleep_ms(std::uint32_t ms) {
  State& s = S();
  if (ms == 0) {
    std::this_thread::yield();
    return;
  }
  if (!s.is_virtual) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return;
  }
  // A sleep needs no lock of its own: it waits under the clock's lock, so that the
  // jump that ends it can never be missed.
  std::condition_variable cv;
  std::unique_lock g(s.m);
  Node node{s.now.load() + ms, &cv, t_registered, true};
  s.nodes.push_back(&node);
  if (node.registered) ++s.blocked;
  if (!s.round_active) s.dirty = true;
  node.acked = s.epoch;
  progress(s, &node);
  while (!node.expired) cv.wait(g);
  s.nodes.erase(std::find(s.nodes.begin(), s.nodes.end(), &node));
  s.dirty = true;
  s.round_active = false;
}

void jump_to(std::uint64_t t) {
  State& s = S();
  if (!s.is_virtual) return;
  std::lock_guard g(s.m);
  jump_locked(s, t);
}

bool wait_until(std::unique_lock<std::mutex>& lk, std::condition_variable& cv,
                std::uint64_t deadline, const std::function<bool()>& ready) {
  State& s = S();
  if (!s.is_virtual) {
    if (deadline == kForever) {
      cv.wait(lk, [&] { return ready(); });
      return true;
    }
    return cv.wait_until(lk, s.real_base + std::chrono::milliseconds(deadline),
                         [&] { return ready(); });
  }

  Node node{deadline, &cv, t_registered, false};
  bool in = false;
  auto slice = std::chrono::microseconds(500);
  bool ok = false;  // ready() may consume what it finds (an auto-reset event): call it
                    // again only while it has not yet said yes
  for (;;) {
    if (ready()) {
      ok = true;
      break;
    }
    bool done = false;
    {
      std::lock_guard g(s.m);
      if (in ? node.expired : s.now.load() >= deadline) {
        done = true;
      } else {
        if (!in) {
          s.nodes.push_back(&node);
          if (node.registered) ++s.blocked;
          if (!s.round_active) s.dirty = true;
          in = true;
        }
        node.acked = s.epoch;
        progress(s, &node);
        done = node.expired;
      }
    }
    if (done) break;
    if (cv.wait_for(lk, slice) == std::cv_status::timeout)
      slice = std::min<std::chrono::microseconds>(slice * 2, std::chrono::milliseconds(20));
    else
      slice = std::chrono::microseconds(500);
  }
  if (in) {
    std::lock_guard g(s.m);
    s.nodes.erase(std::find(s.nodes.begin(), s.nodes.end(), &node));
    if (node.registered && !node.expired) --s.blocked;
    s.dirty = true;
    s.round_active = false;
  }
  return ok || ready();
}

void register_thread() {
  if (t_registered) return;
  State& s = S();
  std::lock_guard g(s.m);
  t_registered = true;
  ++s.total;
  s.dirty = true;
  s.round_active = false;
}

void reserve_thread() {
  State& s = S();
  std::lock_guard g(s.m);
  ++s.total;
  s.dirty = true;
  s.round_active = false;
}

void claim_reserved_thread() { t_registered = true; }

void unregister_thread() {
  if (!t_registered) return;
  State& s = S();
  std::lock_guard g(s.m);
  t_registered = false;
  --s.total;
  s.dirty = true;
  s.round_active = false;
  progress(s, nullptr);  // the others may all be blocked now
}

}  // namespace plat::clock
