#include "kernel/signals.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

#include "kernel/settings_batch.h"

namespace plat::signals {
namespace {

const bool file_size_signal_ignored = (::signal(SIGXFSZ, SIG_IGN), true);

constexpr int kEnding[] = {SIGTERM, SIGHUP};

// The pipe that wakes the flushing thread, and the process that thread belongs to (a
// forked child has the handler but not the thread).
std::atomic<int> wake_fd{-1};
std::atomic<pid_t> owner{0};

// The flush an ending signal starts may wait for another process's lock for ever (one
// stopped, or on a hung network folder), so it is bounded: the first ending signal
// arms a timer that sends its signal again after the limit, and an ending signal that
// comes while the flush runs (a second one, or the timer's) ends the process at once.
// One timer for each ending signal, so the process always ends by the signal that
// ended it.
std::atomic<bool> ending{false};
std::atomic<long> limit_ms{3000};
timer_t limit_timer[std::size(kEnding)];
bool have_timer[std::size(kEnding)] = {};

// Ends the process by `sig` now, as its default action does; `_exit` only if the
// signal somehow returns. Safe in a signal handler.
[[noreturn]] void end_now(int sig) {
  ::signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(sig);
  ::_exit(128 + sig);
}

// Starts the flush's time limit for `sig` (timer_settime is safe in a handler).
void arm_limit(int sig) {
  for (size_t i = 0; i < std::size(kEnding); ++i) {
    if (kEnding[i] != sig || !have_timer[i]) continue;
    const long ms = limit_ms.load();
    struct itimerspec when{};
    when.it_value.tv_sec = ms / 1000;
    when.it_value.tv_nsec = ms % 1000 * 1000000 + (ms <= 0);  // zero would disarm it
    ::timer_settime(limit_timer[i], 0, &when, nullptr);
  }
}

void on_ending_signal(int sig) {
  int saved = errno;
  int fd = wake_fd.load();
  if (fd < 0 || ::getpid() != owner.load()) end_now(sig);
  if (ending.exchange(true)) end_now(sig);  // the flush is already running
  arm_limit(sig);
  unsigned char b = static_cast<unsigned char>(sig);
  ssize_t n = ::write(fd, &b, 1);
  (void)n;  // not woken: the limit ends the process
  errno = saved;
}

std::mutex hooks_mutex;
std::vector<void (*)()>& ending_hooks() {
  static auto* hooks = new std::vector<void (*)()>;  // never destroyed: used until the end
  return *hooks;
}

void run_ending_hooks() {
  std::vector<void (*)()> hooks;
  {
    std::lock_guard g(hooks_mutex);
    hooks = ending_hooks();
  }
  for (auto hook : hooks) hook();
}

[[noreturn]] void flusher(int fd) {
  for (;;) {
    unsigned char sig = 0;
    ssize_t n = ::read(fd, &sig, 1);
    if (n != 1) {
      if (n < 0 && errno == EINTR) continue;
      pause();  // the pipe broke: signals end the process by their handler's fallback
      continue;
    }
    run_ending_hooks();
    plat::settings::flush_all();
    end_now(sig);
  }
}

}  // namespace

void flush_before_termination() {
  const pid_t me = ::getpid();
  if (owner.load(std::memory_order_relaxed) == me) return;
  static std::mutex m;
  std::lock_guard g(m);
  if (owner.load() == me) return;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return;
  ::fcntl(fds[1], F_SETFL, O_NONBLOCK);  // a handler never waits
  try {
    std::thread(flusher, fds[0]).detach();
  } catch (...) {
    ::close(fds[0]);
    ::close(fds[1]);
    return;
  }
  // The signals left to us: ours already (a forked child's), or at their default.
  bool take[std::size(kEnding)] = {};
  for (size_t i = 0; i < std::size(kEnding); ++i) {
    struct sigaction old{};
    if (::sigaction(kEnding[i], nullptr, &old) != 0) continue;
    bool ours = !(old.sa_flags & SA_SIGINFO) && old.sa_handler == on_ending_signal;
    take[i] = ours || (!(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_DFL);
    // Timers are not inherited: each process makes its own. Without one, only a second
    // signal ends a flush that cannot finish.
    struct sigevent ev{};
    ev.sigev_notify = SIGEV_SIGNAL;
    ev.sigev_signo = kEnding[i];
    have_timer[i] = take[i] && ::timer_create(CLOCK_MONOTONIC, &ev, &limit_timer[i]) == 0;
  }
  ending = false;
  wake_fd = fds[1];
  owner = me;
  for (size_t i = 0; i < std::size(kEnding); ++i) {
    if (!take[i]) continue;
    struct sigaction sa{};
    sa.sa_handler = on_ending_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(kEnding[i], &sa, nullptr);
  }
}

void set_flush_limit(int ms) { limit_ms = ms; }

void at_ending_signal(void (*hook)()) {
  {
    std::lock_guard g(hooks_mutex);
    auto& hooks = ending_hooks();
    if (std::find(hooks.begin(), hooks.end(), hook) == hooks.end()) hooks.push_back(hook);
  }
  flush_before_termination();
}

}  // namespace plat::signals
