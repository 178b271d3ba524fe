// The virtual clock with one thread and with several: reads, sleeps, waits and idle
// jumps, multi-thread waits that finish at once in real time, and threads that take
// turns in a fixed order.
#include "kernel/clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <mutex>
#include <vector>

#include "testing/core/fixture.h"
#include "win_crt.h"
#include "win_thread.h"
#include "win_time.h"

namespace {

class VirtualClock : public plat::testing::TempRoot {};

using real_clock = std::chrono::steady_clock;

double real_seconds_since(real_clock::time_point t) {
  return std::chrono::duration<double>(real_clock::now() - t).count();
}

TEST_F(VirtualClock, ReadsMoveOneMillisecondAndSleepsMoveExactly) {
  ASSERT_TRUE(plat::clock::is_virtual());
  std::uint64_t t0 = plat::clock::peek_ms();
  EXPECT_EQ(plat::clock::peek_ms(), t0);  // peeking does not move it
  // The first read after something else happened reads the time; a read right after
  // another moves it 1 ms; a read of whole seconds right after another, 1 us.
  DWORD a = GetTickCount();
  DWORD b = timeGetTime();
  EXPECT_EQ(a, t0);
  EXPECT_EQ(b, a + 1);
  for (int i = 0; i < 999; ++i) plat_time(nullptr);
  EXPECT_EQ(plat::clock::peek_ms(), b);
  plat_time(nullptr);
  EXPECT_EQ(plat::clock::peek_ms(), b + 1u);
  b = static_cast<DWORD>(plat::clock::peek_ms());
  Sleep(100);
  EXPECT_EQ(plat::clock::peek_ms(), b + 100u);
  Sleep(0);  // a yield, not a move
  EXPECT_EQ(plat::clock::peek_ms(), b + 100u);
  plat::clock::jump_to(10);  // the past: no effect
  EXPECT_EQ(plat::clock::peek_ms(), b + 100u);
  plat::clock::jump_to(b + 1000);
  EXPECT_EQ(plat::clock::peek_ms(), b + 1000u);
}

TEST_F(VirtualClock, BusyWaitEndsAfterAsManyReadsAsMilliseconds) {
  // A speed calibration: count clock reads during 250 ms.
  DWORD start = GetTickCount();
  int reads = 0;
  DWORD now;
  do {
    now = GetTickCount();
    ++reads;
  } while (now - start < 250);
  EXPECT_EQ(reads, 250);
  // Anything else between two reads (here a wait that finds its event set) keeps the
  // clock where it is: a loop that only looks at the clock does not make time run.
  HANDLE ev = CreateEvent(nullptr, TRUE, TRUE, nullptr);
  DWORD before = GetTickCount();
  for (int i = 0; i < 1000; ++i) {
    WaitForSingleObject(ev, 0);
    now = GetTickCount();
  }
  EXPECT_EQ(now, before);
  CloseHandle(ev);
}

TEST_F(VirtualClock, StartsAtTheFixedDate) {
  SYSTEMTIME st;
  GetSystemTime(&st);
  EXPECT_EQ(st.wYear, 1997);
  EXPECT_EQ(st.wMonth, 6);
  EXPECT_EQ(st.wDay, 2);
  EXPECT_EQ(st.wDayOfWeek, 1);  // a Monday
  EXPECT_EQ(st.wHour, 10);
  EXPECT_EQ(st.wMinute, 0);
  EXPECT_EQ(st.wSecond, 0);
  EXPECT_EQ(plat_time(nullptr), 865245600);
}

DWORD WINAPI sleep_five_seconds(LPVOID) {
  Sleep(5000);
  return 7;
}

TEST_F(VirtualClock, WorkerSleepingWhileMainWaitsFinishesAtOnce) {
  auto real0 = real_clock::now();
  std::uint64_t t0 = plat::clock::peek_ms();
  HANDLE h = CreateThread(nullptr, 0, sleep_five_seconds, nullptr, 0, nullptr);
  ASSERT_NE(h, nullptr);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(h, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(plat::clock::peek_ms(), t0 + 5000);
  ASSERT_TRUE(GetExitCodeThread(h, &code));
  EXPECT_EQ(code, 7u);
  EXPECT_TRUE(CloseHandle(h));
  EXPECT_LT(real_seconds_since(real0), 2.0);
}

TEST_F(VirtualClock, NestedTimeOutsExpireInVirtualTime) {
  // The outer wait gives up at 2000 ms while the worker still sleeps; a second wait
  // then sees the worker end at 5000 ms.
  std::uint64_t t0 = plat::clock::peek_ms();
  HANDLE h = CreateThread(nullptr, 0, sleep_five_seconds, nullptr, 0, nullptr);
  EXPECT_EQ(WaitForSingleObject(h, 2000), WAIT_TIMEOUT);
  EXPECT_EQ(plat::clock::peek_ms(), t0 + 2000);
  EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(h, 10000), WAIT_OBJECT_0);
  EXPECT_EQ(plat::clock::peek_ms(), t0 + 5000);
  CloseHandle(h);
}

struct Flag {
  std::atomic<bool> done{false};
};

DWORD WINAPI sleep_hundred_then_flag(LPVOID p) {
  Sleep(100);
  static_cast<Flag*>(p)->done = true;
  return 0;
}

TEST_F(VirtualClock, BusyReaderWakesSleepers) {
  Flag flag;
  HANDLE h = CreateThread(nullptr, 0, sleep_hundred_then_flag, &flag, 0, nullptr);
  DWORD start = GetTickCount();
  DWORD now = start;
  while (!flag.done) now = GetTickCount();
  EXPECT_GE(now - start, 100u);
  EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
  CloseHandle(h);
}

DWORD WINAPI spin_without_waiting(LPVOID p) {
  auto* f = static_cast<Flag*>(p);
  volatile unsigned sum = 0;
  for (unsigned i = 0; i < 2000000; ++i) sum = sum + i;
  f->done = true;
  return 0;
}

TEST_F(VirtualClock, SleepEndsOnceTheLastBusyThreadEnds) {
  // While a worker computes, a sleeping main thread is held; when the worker ends
  // without ever waiting, the clock must still jump.
  Flag flag;
  std::uint64_t t0 = plat::clock::peek_ms();
  HANDLE h = CreateThread(nullptr, 0, spin_without_waiting, &flag, 0, nullptr);
  Sleep(500);
  EXPECT_EQ(plat::clock::peek_ms(), t0 + 500);
  EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
  EXPECT_TRUE(flag.done);
  CloseHandle(h);
}

struct Handoff {
  HANDLE go;
  std::uint64_t woke_at = 0;
};

DWORD WINAPI wait_for_go(LPVOID p) {
  auto* h = static_cast<Handoff*>(p);
  WaitForSingleObject(h->go, INFINITE);
  h->woke_at = plat::clock::peek_ms();
  return 0;
}

TEST_F(VirtualClock, SignalledThreadWakesBeforeTheNextIdleJump) {
  // The main thread signals, then sleeps: the clock must not jump past the woken
  // worker before it has run.
  for (int round = 0; round < 20; ++round) {
    Handoff ho;
    ho.go = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    HANDLE h = CreateThread(nullptr, 0, wait_for_go, &ho, 0, nullptr);
    Sleep(10);  // let the worker block first
    std::uint64_t t = plat::clock::peek_ms();
    SetEvent(ho.go);
    Sleep(50);
    EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(ho.woke_at, t) << "round " << round;
    CloseHandle(h);
    CloseHandle(ho.go);
  }
}

struct Locked {
  CRITICAL_SECTION cs;
  std::atomic<bool> holding{false};
};

DWORD WINAPI hold_section_while_sleeping(LPVOID p) {
  auto* l = static_cast<Locked*>(p);
  EnterCriticalSection(&l->cs);
  l->holding = true;
  Sleep(300);
  LeaveCriticalSection(&l->cs);
  return 0;
}

TEST_F(VirtualClock, CriticalSectionWaitLetsTheClockJump) {
  Locked l;
  InitializeCriticalSection(&l.cs);
  std::uint64_t t0 = plat::clock::peek_ms();
  HANDLE h = CreateThread(nullptr, 0, hold_section_while_sleeping, &l, 0, nullptr);
  while (!l.holding) Sleep(1);
  EXPECT_FALSE(TryEnterCriticalSection(&l.cs));
  EnterCriticalSection(&l.cs);  // blocks until the holder's sleep ends
  EXPECT_GE(plat::clock::peek_ms(), t0 + 300);
  EnterCriticalSection(&l.cs);  // recursive
  LeaveCriticalSection(&l.cs);
  LeaveCriticalSection(&l.cs);
  WaitForSingleObject(h, INFINITE);
  CloseHandle(h);
  DeleteCriticalSection(&l.cs);
}

struct Reader {
  DWORD longest_step = 0;  // the most the tick count moved between two of its reads
  bool done = false;
};

// Computes for 2.5 s of processor time (more than the watchdog allows a holder that
// makes no layer call), reading the tick count between pieces of work.
DWORD WINAPI compute_and_read_the_clock(LPVOID p) {
  auto* r = static_cast<Reader*>(p);
  auto cpu_ms = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
  };
  const long start = cpu_ms();
  DWORD last = GetTickCount();
  while (cpu_ms() - start < 2500) {
    volatile unsigned sum = 0;
    for (unsigned i = 0; i < 200000; ++i) sum = sum + i;
    const DWORD t = GetTickCount();
    r->longest_step = std::max(r->longest_step, t - last);
    last = t;
  }
  r->done = true;
  return 0;
}

TEST_F(VirtualClock, AHolderThatKeepsReadingTheClockIsNotSetAside) {
  // The worker runs alone while the main thread sleeps until a far deadline; its reads
  // move the clock 1 ms each. However much processor time it uses, it is not taken for
  // stuck: the clock never jumps past its work, and the sleep ends after it.
  Reader r;
  HANDLE h = CreateThread(nullptr, 0, compute_and_read_the_clock, &r, 0, nullptr);
  Sleep(1000000);
  EXPECT_TRUE(r.done);
  EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
  EXPECT_LE(r.longest_step, 1u);
  CloseHandle(h);
}

}  // namespace

// ---- One thread at a time ----

struct Turns {
  std::vector<char> order;  // written only by the thread holding the baton
};

struct Taker {
  Turns* turns;
  char name;
};

DWORD WINAPI take_turns(LPVOID p) {
  auto* t = static_cast<Taker*>(p);
  for (int i = 0; i < 200; ++i) {
    t->turns->order.push_back(t->name);
    Sleep(0);
  }
  return 0;
}

TEST_F(VirtualClock, ThreadsTakeTurnsInTheOrderTheyStarted) {
  // Two workers that yield after every step alternate exactly, every time.
  for (int round = 0; round < 3; ++round) {
    Turns turns;
    Taker a{&turns, 'a'}, b{&turns, 'b'};
    HANDLE hs[2] = {CreateThread(nullptr, 0, take_turns, &a, 0, nullptr),
                    CreateThread(nullptr, 0, take_turns, &b, 0, nullptr)};
    EXPECT_EQ(WaitForMultipleObjects(2, hs, TRUE, INFINITE), WAIT_OBJECT_0);
    ASSERT_EQ(turns.order.size(), 400u);
    for (std::size_t i = 0; i < turns.order.size(); ++i)
      ASSERT_EQ(turns.order[i], i % 2 ? 'b' : 'a') << "step " << i << " of round " << round;
    CloseHandle(hs[0]);
    CloseHandle(hs[1]);
  }
}

struct PingPong {
  HANDLE ping, pong;
  int rounds;
};

DWORD WINAPI answer_pings(LPVOID p) {
  auto* pp = static_cast<PingPong*>(p);
  for (int i = 0; i < pp->rounds; ++i) {
    WaitForSingleObject(pp->ping, INFINITE);
    SetEvent(pp->pong);
  }
  return 0;
}

TEST_F(VirtualClock, ThreadsTradingWorkSeeTimePass) {
  // No thread ever sleeps or waits with a time-out, yet four hand-overs make 1 ms:
  // 400 round trips are 800 hand-overs, 200 ms.
  PingPong pp{CreateEvent(nullptr, FALSE, FALSE, nullptr), CreateEvent(nullptr, FALSE, FALSE, nullptr), 400};
  HANDLE h = CreateThread(nullptr, 0, answer_pings, &pp, 0, nullptr);
  std::uint64_t t0 = plat::clock::peek_ms();
  for (int i = 0; i < pp.rounds; ++i) {
    SetEvent(pp.ping);
    WaitForSingleObject(pp.pong, INFINITE);
  }
  EXPECT_NEAR(static_cast<double>(plat::clock::peek_ms() - t0), 200.0, 2.0);
  WaitForSingleObject(h, INFINITE);
  CloseHandle(h);
  CloseHandle(pp.ping);
  CloseHandle(pp.pong);
}

struct Shared {
  std::mutex m;  // a lock the layer does not see
  std::atomic<bool> locked{false};
};

DWORD WINAPI hold_own_lock_across_a_yield(LPVOID p) {
  auto* s = static_cast<Shared*>(p);
  std::lock_guard g(s->m);
  s->locked = true;
  Sleep(0);  // hands over while holding the lock
  Sleep(0);
  return 0;
}

TEST_F(VirtualClock, AThreadBlockedOnALockOfItsOwnIsSetAside) {
  // The worker yields while holding a plain mutex; the main thread, holding the baton,
  // then blocks on that mutex in the system. It is set aside so that the worker can
  // run on and let go of the lock.
  Shared s;
  HANDLE h = CreateThread(nullptr, 0, hold_own_lock_across_a_yield, &s, 0, nullptr);
  while (!s.locked) Sleep(0);
  auto real0 = real_clock::now();
  { std::lock_guard g(s.m); }
  EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
  EXPECT_LT(real_seconds_since(real0), 20.0);
  CloseHandle(h);
}
