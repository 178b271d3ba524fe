// The one clock behind GetTickCount, timeGetTime, system time, time(), Sleep, timers
// and every wait time-out. Real by default; SAVERS_CLOCK=virtual gives a clock that
// starts at a fixed date and tick and moves only by sleeps, waits, idle jumps and
// clock reads, while the registered threads run one at a time, handing over at the
// layer's own calls (see clock.cpp), so a run is the same on any machine.
//
// Every blocking wait in the layer goes through wait_until(), and everything that can
// end such a wait says so through changed().
#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace plat::clock {

bool is_virtual();

// Milliseconds since the clock started. On the virtual clock a call by a registered
// thread right after its previous read, with nothing else happening in between, moves
// the clock 1 ms (a busy wait on the clock ends), and every tenth such call lets the
// other threads that can run go first. A call by an unregistered thread moves it 1 ms.
std::uint64_t now_ms();

// The same reading without moving the virtual clock (queues, timers, the layer itself).
std::uint64_t peek_ms();

// Wall-clock time in milliseconds since 1970-01-01 UTC: real, or the fixed virtual
// start date plus the virtual time elapsed (a read as now_ms()).
std::int64_t unix_time_ms();

// Wall-clock time in whole seconds since 1970 (time()); on the virtual clock a read
// right after a read moves the clock only 1 us.
std::int64_t unix_seconds();

// Sleep: real sleep, or on the virtual clock the thread wakes when virtual time
// reaches now + ms.
void sleep_ms(std::uint32_t ms);

// Idle jump: a thread with nothing to do until `t` moves the virtual clock there.
// No effect on the real clock or when t is in the past.
void jump_to(std::uint64_t t);

inline constexpr std::uint64_t kForever = ~std::uint64_t(0);

// Blocks on `cv` (with `lk` held, as std::condition_variable) until `ready()` is true
// or the clock reaches `deadline` (kForever: no deadline). Returns ready().
// Whoever makes `ready()` true must notify `cv` while or after holding the same mutex.
// Once ready() has returned true it is not called again (it may take what it found).
bool wait_until(std::unique_lock<std::mutex>& lk, std::condition_variable& cv,
                std::uint64_t deadline, const std::function<bool()>& ready);

// Threads the virtual clock runs one at a time. The main thread is known from the
// start; CreateThread registers its threads. Unregistered threads (back-end helpers)
// never hold the virtual clock back.
void register_thread();
void unregister_thread();

// A hand-over point without waiting (Sleep(0), an empty message queue): on the virtual
// clock a registered thread lets the threads that can run go first. True when others
// ran meanwhile.
bool yield();

// Something a wait may be waiting for has changed (an event set, a message posted, a
// section left): on the virtual clock the threads waiting in wait_until() look again
// before the next hand-over decides who runs. Callers also notify their condition
// variable as before. No effect on the real clock.
void changed();

// The wall-clock reading without moving the virtual clock (file times, logs).
std::int64_t peek_unix_time_ms();

// Starts the clock again from zero (a program run in-process after another starts
// with the clock a program of its own would see). Waits already under way keep
// their deadlines.
void restart();

// The virtual clock's fixed start date: 1997-06-02 10:00:00 UTC, in ms since 1970.
std::int64_t virtual_start_unix_ms();

// For thread starters: reserve_thread() gives a thread its place before it runs (so
// the clock cannot jump while it starts up, and its turn follows from the starter's
// actions); the new thread then calls claim_reserved_thread() with that token instead
// of register_thread(), and unregister_thread() when it ends.
void* reserve_thread();
void claim_reserved_thread(void* token);

}  // namespace plat::clock
