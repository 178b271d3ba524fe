// The one clock behind GetTickCount, timeGetTime, system time, time(), Sleep, timers
// and every wait time-out. Real by default; SAVERS_CLOCK=virtual gives a clock that
// starts at a fixed date and tick and moves only by sleeps, waits, idle jumps and
// 1 ms per read (so busy waits on the clock end after as many reads as milliseconds).
//
// Every blocking wait in the layer goes through wait_until(), so the virtual clock
// knows which threads are blocked: when every thread the layer knows is blocked, it
// jumps to the earliest deadline.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace plat::clock {

bool is_virtual();

// Milliseconds since the clock started; on the virtual clock each call moves it 1 ms.
std::uint64_t now_ms();

// The same reading without moving the virtual clock (queues, timers, the layer itself).
std::uint64_t peek_ms();

// Wall-clock time in milliseconds since 1970-01-01 UTC: real, or the fixed virtual
// start date plus the virtual time elapsed.
std::int64_t unix_time_ms();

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

// Threads the virtual clock counts as runnable. The main thread is known from the
// start; CreateThread registers its threads. Unregistered threads (back-end helpers)
// never hold the virtual clock back.
void register_thread();
void unregister_thread();

// The wall-clock reading without moving the virtual clock (file times, logs).
std::int64_t peek_unix_time_ms();

// Starts the clock again from zero (a program run in-process after another starts
// with the clock a program of its own would see). Waits already under way keep
// their deadlines.
void restart();

// The virtual clock's fixed start date: 1997-06-02 10:00:00 UTC, in ms since 1970.
std::int64_t virtual_start_unix_ms();

// For thread starters: reserve_thread() counts a thread before it runs (so the clock
// cannot jump while it starts up); the new thread then calls claim_reserved_thread()
// instead of register_thread(), and unregister_thread() when it ends.
void reserve_thread();
void claim_reserved_thread();

}  // namespace plat::clock
