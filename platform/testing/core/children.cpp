#include "testing/core/children.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "kernel/eventlog.h"
#include "kernel/paths.h"

namespace fs = std::filesystem;

namespace plat::testing {

unsigned child_uid() {
  if (::geteuid() != 0) return ::geteuid();
  const struct passwd* pw = ::getpwnam("nobody");
  return pw ? pw->pw_uid : ::geteuid();
}

std::optional<int> run_child(const std::function<int()>& body, bool unprivileged) {
  const struct passwd* nobody = nullptr;
  if (unprivileged && ::geteuid() == 0) {
    nobody = ::getpwnam("nobody");
    if (!nobody) return std::nullopt;
    std::error_code ec;
    fs::path root = plat::paths::root();
    fs::permissions(root, fs::perms::all, fs::perm_options::add, ec);
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it); it.increment(ec))
      if (it->is_directory(ec) && !it->is_symlink(ec)) fs::permissions(it->path(), fs::perms::all, fs::perm_options::add, ec);
    std::string events = plat::event_file();
    if (!events.empty()) {
      int fd = ::open(events.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
      if (fd >= 0) {
        ::fchmod(fd, 0666);
        ::close(fd);
      }
    }
  }
  pid_t pid = ::fork();
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    if (nobody && (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0)) ::_exit(125);
    int code = 125;
    try {
      code = body();
    } catch (...) {
    }
    ::_exit(code);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child that could not become unprivileged says so with 125.
  if (nobody && WIFEXITED(status) && WEXITSTATUS(status) == 125) return std::nullopt;
  return status;
}

std::vector<int> run_children_together(int n, const std::function<int(int)>& body) {
  int go[2];
  if (::pipe(go) != 0) throw std::runtime_error("cannot make a pipe");
  std::vector<pid_t> kids;
  for (int i = 0; i < n; ++i) {
    pid_t pid = ::fork();
    if (pid < 0) break;
    if (pid == 0) {
      ::close(go[1]);
      char b;
      // Every child waits for the pipe's close, which all of them see at once.
      if (::read(go[0], &b, 1) != 0) ::_exit(125);
      int code = 125;
      try {
        code = body(i);
      } catch (...) {
      }
      ::_exit(code);
    }
    kids.push_back(pid);
  }
  ::close(go[0]);
  ::close(go[1]);
  std::vector<int> statuses;
  for (pid_t pid : kids) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    statuses.push_back(status);
  }
  return statuses;
}

}  // namespace plat::testing
