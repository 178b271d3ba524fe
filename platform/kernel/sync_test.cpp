// Threads, events, mutexes and waits on kernel objects.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>

#include "kernel/clock.h"
#include "testing/core/fixture.h"
#include "win_thread.h"

namespace {

class Sync : public plat::testing::TempRoot {};

TEST_F(Sync, AutoResetEventReleasesOneWaitAndResets) {
  // Auto-reset and created set, so the first wait succeeds without SetEvent.
  HANDLE e = CreateEvent(nullptr, FALSE, TRUE, nullptr);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);  // consumed
  std::uint64_t t0 = plat::clock::peek_ms();
  EXPECT_EQ(WaitForSingleObject(e, 300), WAIT_TIMEOUT);
  // The time-out moves the virtual clock by exactly 300 ms, which real time could not promise.
  EXPECT_EQ(plat::clock::peek_ms(), t0 + 300);
  SetEvent(e);
  SetEvent(e);  // does not count up
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
  EXPECT_TRUE(CloseHandle(e));
  // The first close ended the handle, so a second must fail with an error, not pass silently.
  EXPECT_FALSE(CloseHandle(e));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(Sync, ManualResetEventStaysSetUntilReset) {
  HANDLE e = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
  SetEvent(e);
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
  // Returns at once because the wait before it did not reset the event; otherwise this would
  // block.
  EXPECT_EQ(WaitForSingleObject(e, INFINITE), WAIT_OBJECT_0);
  ResetEvent(e);
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
  PulseEvent(e);  // nobody waiting: nothing happens, stays reset
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
  CloseHandle(e);
}

// Shared by both workers and kept on the test's stack, so the test must see them end before it
// leaves the loop body. The counter is atomic because both may add to it.
struct PulseCase {
  HANDLE ev;
  std::atomic<int> released{0};
};

DWORD WINAPI wait_once(LPVOID p) {
  auto* c = static_cast<PulseCase*>(p);
  // The limit lets a worker that the pulse did not release end by itself; its time-out is not
  // counted.
  if (WaitForSingleObject(c->ev, 1000) == WAIT_OBJECT_0) ++c->released;
  return 0;
}

TEST_F(Sync, PulseReleasesCurrentWaiters) {
  for (BOOL manual : {TRUE, FALSE}) {
    PulseCase c;
    c.ev = CreateEvent(nullptr, manual, FALSE, nullptr);
    HANDLE t[2] = {CreateThread(nullptr, 0, wait_once, &c, 0, nullptr),
                   CreateThread(nullptr, 0, wait_once, &c, 0, nullptr)};
    Sleep(10);  // the clock moves only once both workers are waiting
    PulseEvent(c.ev);
    // Joins both workers before the count is read. In the auto-reset case one of them ends only
    // through its 1000 ms time-out.
    EXPECT_EQ(WaitForMultipleObjects(2, t, TRUE, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(c.released.load(), manual ? 2 : 1) << (manual ? "manual" : "auto");
    // Neither kind stays set after a pulse, and no token is left for this later wait.
    EXPECT_EQ(WaitForSingleObject(c.ev, 0), WAIT_TIMEOUT);
    for (HANDLE h : t) CloseHandle(h);
    CloseHandle(c.ev);
  }
}

TEST_F(Sync, WaitForMultipleObjectsAnyAndAll) {
  HANDLE e[3] = {CreateEvent(nullptr, TRUE, FALSE, nullptr), CreateEvent(nullptr, FALSE, FALSE, nullptr),
                 CreateEvent(nullptr, FALSE, FALSE, nullptr)};
  EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, 0), WAIT_TIMEOUT);
  // Set in the order 2, 1, so the result below shows that the index decides, not the time of
  // setting.
  SetEvent(e[2]);
  SetEvent(e[1]);
  EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, 0), WAIT_OBJECT_0 + 1);  // lowest index first
  // The wait before took e[1], which leaves e[2] as the only one set.
  EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, 0), WAIT_OBJECT_0 + 2);
  // Wait-all takes nothing until every object is signalled.
  SetEvent(e[1]);
  // Only e[1] is set here, so the wait-all runs into its 50 ms limit.
  EXPECT_EQ(WaitForMultipleObjects(3, e, TRUE, 50), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(e[1], 0), WAIT_OBJECT_0);  // still set after the failed wait-all
  SetEvent(e[0]);
  SetEvent(e[1]);
  SetEvent(e[2]);
  EXPECT_EQ(WaitForMultipleObjects(3, e, TRUE, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(e[0], 0), WAIT_OBJECT_0);  // manual: still set
  EXPECT_EQ(WaitForSingleObject(e[1], 0), WAIT_TIMEOUT);   // auto: taken
  EXPECT_EQ(WaitForSingleObject(e[2], 0), WAIT_TIMEOUT);
  for (HANDLE h : e) CloseHandle(h);
}

TEST_F(Sync, BadWaitsFail) {
  HANDLE bogus = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(0x12344));
  // Clears the code, so that the one read below comes from this wait.
  SetLastError(0);
  EXPECT_EQ(WaitForSingleObject(bogus, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  // An invalid handle must fail at once even with no time limit, not block.
  EXPECT_EQ(WaitForSingleObject(nullptr, INFINITE), WAIT_FAILED);
  HANDLE e = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  // A count of 0 is refused although the array itself is valid.
  EXPECT_EQ(WaitForMultipleObjects(0, &e, FALSE, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  CloseHandle(e);
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_FAILED);  // closed
  EXPECT_FALSE(SetEvent(e));
}

struct Started {
  std::atomic<bool> ran{false};
};

DWORD WINAPI run_and_exit(LPVOID p) {
  static_cast<Started*>(p)->ran = true;
  // ExitThread does not return, hence no return statement; 42 must come back as the thread's exit
  // code.
  ExitThread(42);
}

TEST_F(Sync, SuspendedThreadRunsOnlyAfterResume) {
  Started s;
  DWORD id = 0;
  HANDLE h = CreateThread(nullptr, 0, run_and_exit, &s, CREATE_SUSPENDED, &id);
  ASSERT_NE(h, nullptr);
  EXPECT_NE(id, 0u);
  EXPECT_NE(id, GetCurrentThreadId());
  // A suspended thread does not hold the virtual clock: the time-out passes at once.
  EXPECT_EQ(WaitForSingleObject(h, 3000), WAIT_TIMEOUT);
  // Checked after 3000 ms of virtual time, so a thread that had ignored CREATE_SUSPENDED would
  // show here.
  EXPECT_FALSE(s.ran);
  // ResumeThread returns the suspend count from before the call: 1 here, and 0 below, once the
  // thread has ended.
  EXPECT_EQ(ResumeThread(h), 1u);
  EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
  EXPECT_TRUE(s.ran);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(h, &code));
  EXPECT_EQ(code, 42u);
  EXPECT_EQ(ResumeThread(h), 0u);
  CloseHandle(h);
}

TEST_F(Sync, PrioritiesAreRecorded) {
  EXPECT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL));
  EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_BELOW_NORMAL);
  // 7 is not a valid priority; the call fails and adds no entry to the events compared below.
  EXPECT_FALSE(SetThreadPriority(GetCurrentThread(), 7));
  EXPECT_TRUE(SetPriorityClass(nullptr, IDLE_PRIORITY_CLASS));
  // Puts the normal priority back and gives the third expected entry.
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
  auto ev = events();
  std::string id = std::to_string(GetCurrentThreadId());
  // The values are the Windows constants: below normal is -1, the idle class 0x40 = 64, normal 0.
  EXPECT_EQ(ev, (std::vector<std::string>{"thread priority " + id + " -1", "priority class 64",
                                          "thread priority " + id + " 0"}));
}

TEST_F(Sync, MutexOwnershipIsRecursiveAndChecked) {
  // Created owned, so the count starts at 1 and the wait below makes it 2. Two releases bring it
  // to 0, and the third finds no owner.
  HANDLE m = CreateMutex(nullptr, TRUE, nullptr);
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);  // the owner may take it again
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_FALSE(ReleaseMutex(m));
  EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
  CloseHandle(m);
}

TEST_F(Sync, NamedMutexReportsAnExistingName) {
  HANDLE a = CreateMutex(nullptr, FALSE, "TForm2");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(GetLastError(), NO_ERROR);
  // Found in this process's own table, through the object that a keeps alive.
  HANDLE b = CreateMutex(nullptr, FALSE, "TForm2");
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  CloseHandle(a);
  // The last handle goes, and with it the mutex and its lock on the name.
  CloseHandle(b);
  // Closed everywhere: the name is free again.
  HANDLE c = CreateMutex(nullptr, FALSE, "TForm2");
  EXPECT_EQ(GetLastError(), NO_ERROR);
  CloseHandle(c);
}

TEST_F(Sync, NamedMutexSeesAnotherProcessHoldingTheName) {
  // Another process holding the name keeps a shared lock on the name's lock file.
  HANDLE first = CreateMutex(nullptr, FALSE, "Single/Instance..");
  // Only the lock is dropped; the file stays in the folder, where the loop below finds it.
  CloseHandle(first);
  std::filesystem::path lock;
  for (auto& e : std::filesystem::directory_iterator(root() / "locks"))
    if (e.path().filename().string().rfind("mutex-Single", 0) == 0) lock = e.path();
  ASSERT_FALSE(lock.empty());
  EXPECT_EQ(lock.parent_path(), root() / "locks");  // the name cannot form a path
  // A flock belongs to the open file, not to the process, so this separate open conflicts just as
  // another process would.
  int fd = ::open(lock.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_SH), 0);
  // The first mutex is gone, so the name is not found in this process and the answer comes from
  // the lock file.
  HANDLE m = CreateMutex(nullptr, FALSE, "Single/Instance..");
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  CloseHandle(m);
  ::close(fd);
}

// value is protected by the critical section alone and atomic_value by the interlocked call alone,
// so a lost update shows which of the two failed.
struct Counter {
  CRITICAL_SECTION cs;
  long value = 0;
  LONG atomic_value = 0;
};

DWORD WINAPI count_up(LPVOID p) {
  auto* c = static_cast<Counter*>(p);
  for (int i = 0; i < 2000; ++i) {
    EnterCriticalSection(&c->cs);
    ++c->value;
    LeaveCriticalSection(&c->cs);
    InterlockedIncrement(&c->atomic_value);
  }
  return 0;
}

TEST_F(Sync, CriticalSectionsAndInterlockedCountersDoNotLoseUpdates) {
  Counter c;
  InitializeCriticalSection(&c.cs);
  HANDLE t[3];
  for (auto& h : t) h = CreateThread(nullptr, 0, count_up, &c, 0, nullptr);
  EXPECT_EQ(WaitForMultipleObjects(3, t, TRUE, INFINITE), WAIT_OBJECT_0);
  // 3 threads of 2000 rounds each; fewer would mean that two threads read the same old value.
  EXPECT_EQ(c.value, 6000);
  EXPECT_EQ(c.atomic_value, 6000);
  for (HANDLE h : t) CloseHandle(h);
  // Allowed only now that the threads using the section have ended.
  DeleteCriticalSection(&c.cs);

  LONG v = 5;
  // Returns the old value whether or not it stored; 5 does not equal the comparand 4, so 9 is not
  // written.
  EXPECT_EQ(InterlockedCompareExchange(&v, 9, 4), 5);  // no match: unchanged
  EXPECT_EQ(v, 5);
  EXPECT_EQ(InterlockedCompareExchange(&v, 9, 5), 5);
  EXPECT_EQ(v, 9);
  // Returns the value before the addition, 9, and leaves 12, which the exchange below returns as
  // it stores 1.
  EXPECT_EQ(InterlockedExchangeAdd(&v, 3), 9);
  EXPECT_EQ(InterlockedExchange(&v, 1), 12);
  // Unlike the exchanges, this returns the new value: 1 - 1 = 0.
  EXPECT_EQ(InterlockedDecrement(&v), 0);
}

}  // namespace
