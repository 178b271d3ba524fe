/*
 * Hands a web address to the desktop through xdg-open, logging each request as an event. Filtering
 * comes first, so a refused address never reaches the launcher, and headless runs stop after the
 * event.
 */
#include "shell/open_address.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <csignal>
#include <thread>
#include <vector>

#include "kernel/eventlog.h"
#include "user/host.h"

extern char** environ;

namespace plat::shell {
namespace {

bool acceptable(const std::string& url) {
  auto starts = [&](const char* p) {
    std::size_t n = std::char_traits<char>::length(p);
    if (url.size() <= n) return false;
    for (std::size_t i = 0; i < n; ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != p[i]) return false;
    return true;
  };
  if (!starts("http://") && !starts("https://")) return false;
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7F) return false;
  return true;
}

}  // namespace

bool open_address(const std::string& url) {
  if (!acceptable(url)) {
    plat::event("open address " + url + " -> refused");
    return false;
  }
  if (plat::user::headless()) {
    plat::event("open address " + url);
    return true;
  }
  std::vector<char*> argv = {const_cast<char*>("xdg-open"), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv.data(), environ);
  // Success here means that the launcher started, not that a page opened.
  plat::event("open address " + url + (rc == 0 ? " -> xdg-open" : " -> failed"));
  if (rc != 0) return false;
  // Reaped in the background, so no zombie is left behind.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

}  // namespace plat::shell
