// The clock. Real: steady time since the clock was first used. Virtual: a counter
// that moves by sleeps and waits (idle jumps), explicit jumps and clock reads.
//
// On the virtual clock the registered threads (the main thread and the CreateThread
// threads) run one at a time: the one holding the baton hands it on only at the
// layer's own calls: when it waits or sleeps, leaves, yields (Sleep(0)), finds its
// message queue empty, or keeps reading the clock (every tenth read in a row). The
// next holder is the first thread after it, in the order the threads were registered,
// that can run: one that yielded or was just started, one whose wait time ran out, or
// a blocked one that must look at its wait again because something changed since it
// last looked (every signal, post and leave says so through changed()). A thread given
// the baton to look and finding nothing passes it on. When nobody can run, the clock
// jumps to the earliest deadline. So the order of everything the threads do follows
// from what they do, not from the machine's scheduler.
//
// Time also passes without waits: a read of the tick count that follows a read of the
// same thread with nothing else happening in between moves the clock 1 ms (a busy wait
// ends after as many reads as milliseconds, while a loop that reads the clock once
// between waits does not make time run); such a read of the time in whole seconds
// moves it 1 us (a seed taken for every random number costs no visible time). And
// every kSwitchesPerMs hand-overs from one running thread to another with no time
// passing move it 1 ms (threads trading work without waiting still see time go by).
//
// A holder that stops in the system on something the layer does not see (a lock or
// condition of its own, a pipe) or computes for long without a layer call would hold
// everyone back: a waiting thread watches the holder and, when it has been asleep in
// the system at three looks 10 ms apart with hardly any processor time used, or has
// used 2 s of processor time since its last hand-over or clock read, sets it aside and
// passes the baton on. A holder that keeps reading the clock moves time on itself (a
// drawing thread running alone while the others wait for later deadlines) and is left
// alone, so the clock never jumps past its work. The thread set aside runs on by itself
// and queues for the baton at its next layer call.
//
// Unregistered threads (back-end helpers, std::thread) never hold the baton or the
// clock back; their waits re-check after short real-time slices and end at jumps.
#include "kernel/clock.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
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

// Hand-overs between running threads, with no time passing, that make 1 ms.
constexpr int kSwitchesPerMs = 4;
// Clock reads by one thread in a row, with nothing else happening, that let the other
// threads run.
constexpr int kReadsBeforeYield = 10;

// The watchdog on the holder.
constexpr auto kWatchEvery = std::chrono::milliseconds(10);
constexpr int kAsleepLooks = 3;
constexpr long kAsleepCpuMs = 10;
constexpr long kBusyCpuMs = 2000;

// A wait of an unregistered thread.
struct Node {
  std::uint64_t deadline;
  std::condition_variable* cv;
  bool expired = false;
};

enum class Run {
  Running,    // holds the baton
  Ready,      // wants the baton: started, or yielded
  Blocked,    // waits (or sleeps) in the layer
  Displaced,  // set aside by the watchdog, or registered on the real clock: runs by itself
};

struct Thr {
  pid_t tid = 0;
  std::condition_variable cv;  // the baton's arrival, waited on under State::m
  Run st = Run::Ready;
  std::uint64_t deadline = kForever;  // while Blocked
  bool sleeper = false;               // Blocked in a sleep: only the clock ends it
  bool expired = false;               // Blocked and its deadline passed
  std::uint64_t checked_gen = 0;      // the changes it has seen while Blocked
  std::uint64_t last_read = ~std::uint64_t(0);  // `events` at its last clock read
  int streak = 0;                // reads in a row with nothing else happening
  std::uint64_t reads = 0;       // clock reads made: the watchdog's sign of life
  std::uint32_t spin_us = 0;     // what those reads added up to, below 1 ms
};

struct State {
  std::mutex m;
  bool is_virtual = false;
  steady::time_point real_base = steady::now();
  std::int64_t real_unix_base_ms = 0;  // wall time at real_base
  std::atomic<std::uint64_t> now{0};   // virtual ms
  std::vector<Node*> nodes;            // unregistered waiters

  std::vector<Thr*> threads;  // registered threads, in registration order (main first)
  Thr* holder = nullptr;
  Thr* last_runner = nullptr;
  std::atomic<std::uint64_t> gen{1};  // bumped by every changed()
  std::uint64_t events = 0;           // anything that keeps a clock read from moving the clock
  std::uint64_t handovers = 0;
  int switches = 0;  // hand-overs between running threads since time last passed

  // The watchdog's view of the holder.
  Thr* wd_holder = nullptr;
  std::uint64_t wd_handovers = 0;
  std::uint64_t wd_reads = 0;
  int wd_asleep = 0;
  long wd_cpu0 = -1;
  long wd_asleep_cpu = 0;
  steady::time_point wd_last{};

  void configure() {
    const char* c = std::getenv("SAVERS_CLOCK");
    is_virtual = c && std::strcmp(c, "virtual") == 0;
    real_base = steady::now();
    real_unix_base_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    now.store(0);
    ++events;
    switches = 0;
  }
};

pid_t gettid_now() { return static_cast<pid_t>(::syscall(SYS_gettid)); }

State& make_state() {
  static State* s = [] {
    auto* st = new State;  // never destroyed: threads may read the clock during exit
    st->configure();
    auto* main = new Thr;
    main->tid = ::getpid();
    main->st = Run::Running;
    st->threads.push_back(main);
    st->holder = main;
    st->last_runner = main;
    plat::on_reset([st] {
      std::lock_guard g(st->m);
      st->configure();
    });
    return st;
  }();
  return *s;
}

State& S() { return make_state(); }

bool is_main_thread() { return gettid_now() == ::getpid(); }

// This thread's place among the registered threads; null for unregistered ones.
thread_local Thr* t_thr = nullptr;
thread_local bool t_known = false;

Thr* current() {
  if (!t_known) {
    t_known = true;
    if (is_main_thread()) t_thr = S().threads.front();
  }
  return t_thr;
}

// ---- The following run with S().m held. ----

void expire_until(State& s, std::uint64_t t) {
  for (Node* n : s.nodes) {
    if (!n->expired && n->deadline <= t) {
      n->expired = true;
      n->cv->notify_all();
    }
  }
  for (Thr* th : s.threads)
    if (th->st == Run::Blocked && !th->expired && th->deadline <= t) th->expired = true;
}

void jump_locked(State& s, std::uint64_t t) {
  if (t > s.now.load()) {
    s.now.store(t);
    s.switches = 0;
  }
  expire_until(s, s.now.load());
}

bool can_run(const State& s, const Thr* t) {
  switch (t->st) {
    case Run::Ready:
      return true;
    case Run::Blocked:
      return t->expired || (!t->sleeper && t->checked_gen != s.gen.load());
    default:
      return false;
  }
}

void give(State& s, Thr* to) {
  if (s.holder != to) ++s.handovers;
  s.holder = to;
  to->cv.notify_one();
}

// Hands the baton on from the thread at index `from` (which no longer runs; an index
// past the end or of a thread that left starts at that place), or leaves the layer
// idle when nobody can run and no deadline lies ahead.
void pass_on_from(State& s, std::size_t from) {
  ++s.events;
  const std::size_t n = s.threads.size();
  for (;;) {
    for (std::size_t i = 1; i <= n; ++i) {
      Thr* t = s.threads[(from + i) % n];
      if (can_run(s, t)) {
        give(s, t);
        return;
      }
    }
    std::uint64_t earliest = kForever;
    for (Thr* t : s.threads)
      if (t->st == Run::Blocked && !t->expired) earliest = std::min(earliest, t->deadline);
    for (Node* nd : s.nodes)
      if (!nd->expired) earliest = std::min(earliest, nd->deadline);
    if (earliest == kForever) {
      s.holder = nullptr;
      return;
    }
    jump_locked(s, earliest);
  }
}

std::size_t index_of(const State& s, const Thr* t) {
  auto it = std::find(s.threads.begin(), s.threads.end(), t);
  return static_cast<std::size_t>(it - s.threads.begin());
}

void pass_on(State& s, Thr* from) { pass_on_from(s, index_of(s, from)); }

// The holder's state letter and processor time (ms) from /proc; false when it is gone.
bool read_task(pid_t tid, char& state, long& cpu_ms) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/self/task/%d/stat", static_cast<int>(tid));
  FILE* f = std::fopen(path, "re");
  if (!f) return false;
  char buf[512];
  std::size_t len = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  buf[len] = 0;
  const char* p = std::strrchr(buf, ')');
  if (!p) return false;
  char st = 0;
  unsigned long utime = 0, stime = 0;
  // After the name: state, then ten fields, then user and system time in ticks.
  if (std::sscanf(p + 1, " %c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &st, &utime,
                  &stime) != 3)
    return false;
  static const long ticks = ::sysconf(_SC_CLK_TCK) > 0 ? ::sysconf(_SC_CLK_TCK) : 100;
  state = st;
  cpu_ms = static_cast<long>((utime + stime) * 1000 / static_cast<unsigned long>(ticks));
  return true;
}

// Run by threads waiting for the baton: sets a stuck holder aside. The holder's state is
// read without the clock's lock (a holder waiting for that lock would look asleep).
void watch_holder(State& s, std::unique_lock<std::mutex>& g) {
  Thr* h = s.holder;
  if (!h || h->tid == 0) return;
  const auto t = steady::now();
  if (h != s.wd_holder || s.handovers != s.wd_handovers || h->reads != s.wd_reads) {
    s.wd_holder = h;
    s.wd_handovers = s.handovers;
    s.wd_reads = h->reads;
    s.wd_asleep = 0;
    s.wd_cpu0 = -1;
    s.wd_last = t;
    return;
  }
  if (t - s.wd_last < kWatchEvery) return;
  s.wd_last = t;
  const pid_t tid = h->tid;
  const std::uint64_t handovers = s.handovers;
  const std::uint64_t reads = h->reads;
  g.unlock();
  char st = 0;
  long cpu = 0;
  const bool alive = read_task(tid, st, cpu);
  g.lock();
  if (s.holder != h || s.handovers != handovers || s.wd_holder != h || h->reads != reads) return;
  if (s.wd_cpu0 < 0) s.wd_cpu0 = cpu;
  if (alive && st == 'S') {
    if (s.wd_asleep++ == 0) s.wd_asleep_cpu = cpu;
  } else {
    s.wd_asleep = 0;
  }
  // Asleep at every look and hardly any processor time used meanwhile: blocked.
  const bool blocked = s.wd_asleep >= kAsleepLooks && cpu - s.wd_asleep_cpu < kAsleepCpuMs;
  if (alive && !blocked && cpu - s.wd_cpu0 < kBusyCpuMs) return;
  h->st = Run::Displaced;
  s.wd_holder = nullptr;
  pass_on(s, h);
}

// Waits until `me` holds the baton; picks it up when the layer is idle.
void await_baton(State& s, std::unique_lock<std::mutex>& g, Thr* me) {
  while (s.holder != me) {
    if (s.holder == nullptr) {
      s.holder = me;
      ++s.handovers;
      break;
    }
    me->cv.wait_for(g, kWatchEvery);
    if (s.holder != me && s.holder != nullptr) watch_holder(s, g);
  }
}

// A running thread's time goes on the clock's account of hand-overs.
void note_run(State& s, Thr* me) {
  if (s.holder != me) {
    me->st = Run::Displaced;  // set aside meanwhile: runs by itself until its next call
    return;
  }
  me->st = Run::Running;
  if (s.last_runner == me) return;
  s.last_runner = me;
  if (++s.switches >= kSwitchesPerMs) jump_locked(s, s.now.load() + 1);
}

// A registered thread at a layer call makes sure it holds the baton (after being set
// aside, or when registered on the real clock).
void rejoin(State& s, std::unique_lock<std::mutex>& g, Thr* me) {
  if (s.holder == me) return;
  me->st = Run::Ready;
  await_baton(s, g, me);
  note_run(s, me);
}

bool others_can_run(const State& s, const Thr* me) {
  for (const Thr* t : s.threads)
    if (t != me && can_run(s, t)) return true;
  return false;
}

// The holder lets whoever can run go first; true when someone else ran.
bool yield_locked(State& s, std::unique_lock<std::mutex>& g, Thr* me) {
  rejoin(s, g, me);
  if (!others_can_run(s, me)) return false;
  const std::uint64_t before = s.handovers;
  me->st = Run::Ready;
  pass_on(s, me);
  await_baton(s, g, me);
  note_run(s, me);
  return s.handovers != before;
}

std::uint64_t real_ms(const State& s) {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(steady::now() - s.real_base).count());
}

}  // namespace

bool is_virtual() { return S().is_virtual; }

namespace {

// A read of the clock; `cost_us` is what it adds to the time when it follows a read of
// the same thread with nothing else happening in between.
std::uint64_t read_ms(std::uint32_t cost_us) {
  State& s = S();
  if (!s.is_virtual) return real_ms(s);
  Thr* me = current();
  std::unique_lock g(s.m);
  if (!me) {
    jump_locked(s, s.now.load() + 1);
    return s.now.load();
  }
  rejoin(s, g, me);
  ++me->reads;
  if (me->last_read != s.events) {
    me->streak = 0;
    me->spin_us = 0;
  } else {
    // A thread that keeps reading lets the others run (a busy wait may wait for them).
    // Not at every read: code that reads the clock a few times while holding a lock of
    // its own must not hand over to a thread that then waits for that lock.
    if (++me->streak % kReadsBeforeYield == 0 && yield_locked(s, g, me)) {
      me->streak = 0;
      me->spin_us = 0;
    } else if ((me->spin_us += cost_us) >= 1000) {
      me->spin_us -= 1000;
      jump_locked(s, s.now.load() + 1);
    }
  }
  me->last_read = s.events;
  return s.now.load();
}

}  // namespace

std::uint64_t now_ms() { return read_ms(1000); }

std::uint64_t peek_ms() {
  State& s = S();
  if (!s.is_virtual) return real_ms(s);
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

std::int64_t unix_seconds() {
  State& s = S();
  const std::int64_t ms =
      s.is_virtual ? kVirtualStartUnixMs + static_cast<std::int64_t>(read_ms(1)) : unix_time_ms();
  return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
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
  ++s.events;
  s.switches = 0;
}

bool yield() {
  State& s = S();
  Thr* me = s.is_virtual ? current() : nullptr;
  if (!me) {
    std::this_thread::yield();
    return true;
  }
  std::unique_lock g(s.m);
  return yield_locked(s, g, me);
}

void changed() {
  State& s = S();
  if (!s.is_virtual) return;
  std::lock_guard g(s.m);
  s.gen.fetch_add(1);
  ++s.events;
  if (s.holder) return;
  // Idle: the first thread that must look again takes the baton.
  for (Thr* t : s.threads)
    if (can_run(s, t)) {
      t->cv.notify_one();
      return;
    }
}

void sleep_ms(std::uint32_t ms) {
  State& s = S();
  if (ms == 0) {
    yield();
    return;
  }
  if (!s.is_virtual) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return;
  }
  Thr* me = current();
  std::unique_lock g(s.m);
  if (me) {
    rejoin(s, g, me);
    me->st = Run::Blocked;
    me->deadline = s.now.load() + ms;
    me->sleeper = true;
    me->expired = false;
    pass_on(s, me);
    for (;;) {
      await_baton(s, g, me);
      if (me->expired) break;
      pass_on(s, me);  // picked up while idle: not yet due
    }
    note_run(s, me);
    return;
  }
  // Unregistered: wait under the clock's lock, so that the jump that ends the sleep
  // can never be missed.
  std::condition_variable cv;
  Node node{s.now.load() + ms, &cv};
  s.nodes.push_back(&node);
  while (!node.expired) cv.wait(g);
  s.nodes.erase(std::find(s.nodes.begin(), s.nodes.end(), &node));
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

  Thr* me = current();
  if (me) {
    // Holds the baton before looking (a thread set aside queues for it without holding
    // the caller's lock); true when it had to queue, so that it looks afresh.
    auto hold = [&](std::unique_lock<std::mutex>& g) {
      if (s.holder == me) return false;
      g.unlock();
      lk.unlock();
      g.lock();
      rejoin(s, g, me);
      g.unlock();
      lk.lock();
      g.lock();
      return true;
    };
    // ready() may consume what it finds (an auto-reset event): once it has said yes it
    // is not called again.
    for (;;) {
      {
        std::unique_lock g(s.m);
        hold(g);
      }
      const std::uint64_t seen = s.gen.load();
      if (ready()) {
        std::lock_guard g(s.m);
        ++s.events;
        note_run(s, me);
        return true;
      }
      std::unique_lock g(s.m);
      if (hold(g)) continue;
      if (s.now.load() >= deadline) {
        ++s.events;
        note_run(s, me);
        return false;
      }
      me->st = Run::Blocked;
      me->deadline = deadline;
      me->sleeper = false;
      me->expired = false;
      me->checked_gen = seen;
      pass_on(s, me);
      lk.unlock();
      await_baton(s, g, me);
      const bool expired = me->expired;
      if (expired) note_run(s, me);
      g.unlock();
      lk.lock();
      if (expired) return ready();
    }
  }

  // Unregistered threads re-check after short real-time slices (a notification can
  // slip past between the check and the wait) and end their wait at a jump.
  Node node{deadline, &cv};
  bool in = false;
  auto slice = std::chrono::microseconds(500);
  bool ok = false;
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
      } else if (!in) {
        s.nodes.push_back(&node);
        in = true;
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
  }
  return ok || ready();
}

void* reserve_thread() {
  State& s = S();
  current();  // the main thread's place is known before any thread it starts
  auto* t = new Thr;
  std::lock_guard g(s.m);
  t->st = s.is_virtual ? Run::Ready : Run::Displaced;
  s.threads.push_back(t);
  return t;
}

void claim_reserved_thread(void* token) {
  auto* me = static_cast<Thr*>(token);
  t_thr = me;
  t_known = true;
  State& s = S();
  std::unique_lock g(s.m);
  me->tid = gettid_now();
  if (!s.is_virtual) return;
  await_baton(s, g, me);
  note_run(s, me);
}

void register_thread() {
  if (current()) return;
  claim_reserved_thread(reserve_thread());
}

void unregister_thread() {
  Thr* me = current();
  if (!me) return;
  State& s = S();
  {
    std::lock_guard g(s.m);
    const std::size_t at = index_of(s, me);
    if (at < s.threads.size()) s.threads.erase(s.threads.begin() + static_cast<std::ptrdiff_t>(at));
    if (s.last_runner == me) s.last_runner = nullptr;
    if (s.wd_holder == me) s.wd_holder = nullptr;
    if (s.holder == me) {
      s.holder = nullptr;
      if (!s.threads.empty()) pass_on_from(s, at == 0 ? s.threads.size() - 1 : at - 1);
    }
  }
  t_thr = nullptr;
  if (me != nullptr && me->tid != ::getpid()) delete me;
}

}  // namespace plat::clock
