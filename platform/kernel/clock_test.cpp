// The virtual clock with one thread and with several: reads, sleeps, waits and idle
// jumps, and that multi-thread waits finish at once in real time.
#include "kernel/clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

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
  DWORD a = GetTickCount();
  DWORD b = timeGetTime();
  EXPECT_EQ(a, t0 + 1);
  EXPECT_EQ(b, a + 1);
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

}  // namespace
