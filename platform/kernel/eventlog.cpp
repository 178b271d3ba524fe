/*
 * Appends action lines to a file named by an environment variable. The path is read once and kept
 * until a reset. The mutex is not recursive, so event fetches its copy of the path before it takes
 * the lock for the write.
 */
#include "kernel/eventlog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

#include "kernel/state.h"

namespace plat {
namespace {

std::mutex& lock() {
  static std::mutex m;
  return m;
}

struct Log {
  bool loaded = false;
  std::string path;
};

Log& log() {
  static Log l;
  return l;
}

const bool registered = (on_reset([] {
                           std::lock_guard g(lock());
                           log().loaded = false;
                         }),
                         true);

}  // namespace

std::string event_file() {
  std::lock_guard g(lock());
  Log& l = log();
  if (!l.loaded) {
    const char* v = std::getenv("SAVERS_EVENTS");
    // Unset and empty mean the same: no logging.
    l.path = v ? v : "";
    l.loaded = true;
  }
  return l.path;
}

void event(std::string_view line) {
  std::string path = event_file();
  if (path.empty()) return;
  std::string text(line);
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  text += '\n';
  std::lock_guard g(lock());
  // One append per line: lines of concurrent processes never interleave.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  ssize_t n = ::write(fd, text.data(), text.size());
  (void)n;
  ::close(fd);
}

}  // namespace plat
