#include "kernel/signals.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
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

void on_ending_signal(int sig) {
  int saved = errno;
  int fd = wake_fd.load();
  if (fd < 0 || ::getpid() != owner.load()) {
    ::signal(sig, SIG_DFL);
    ::raise(sig);
  } else {
    unsigned char b = static_cast<unsigned char>(sig);
    ssize_t n = ::write(fd, &b, 1);
    (void)n;
  }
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
    ::signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(sig);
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
  wake_fd = fds[1];
  owner = me;
  for (int sig : kEnding) {
    struct sigaction old{};
    if (::sigaction(sig, nullptr, &old) != 0) continue;
    bool ours = !(old.sa_flags & SA_SIGINFO) && old.sa_handler == on_ending_signal;
    if (!ours && (old.sa_flags & SA_SIGINFO || old.sa_handler != SIG_DFL)) continue;
    struct sigaction sa{};
    sa.sa_handler = on_ending_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(sig, &sa, nullptr);
  }
}

void at_ending_signal(void (*hook)()) {
  {
    std::lock_guard g(hooks_mutex);
    auto& hooks = ending_hooks();
    if (std::find(hooks.begin(), hooks.end(), hook) == hooks.end()) hooks.push_back(hook);
  }
  flush_before_termination();
}

}  // namespace plat::signals
