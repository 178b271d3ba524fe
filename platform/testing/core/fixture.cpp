#include "testing/core/fixture.h"

#include <dirent.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "kernel/eventlog.h"
#include "kernel/file_io.h"
#include "kernel/paths.h"
#include "kernel/state.h"

namespace fs = std::filesystem;

namespace plat::testing {
namespace {

const char* const kVars[] = {"SAVERS_ROOT", "SAVERS_CLOCK", "SAVERS_BACKEND", "SAVERS_EVENTS"};

fs::path make_temp_dir() {
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string templ = (base / "savers-test-XXXXXX").string();
  if (!::mkdtemp(templ.data())) throw std::runtime_error("cannot create a temporary root");
  return fs::weakly_canonical(fs::path(templ));
}

}  // namespace

ScopedRoot::ScopedRoot() {
  for (const char* v : kVars) {
    const char* old = std::getenv(v);
    saved_env_.emplace_back(v, old ? std::optional<std::string>(old) : std::nullopt);
  }
  root_ = make_temp_dir();
  events_ = root_ / "events.log";
  ::setenv("SAVERS_ROOT", root_.c_str(), 1);
  ::setenv("SAVERS_CLOCK", "virtual", 1);
  ::setenv("SAVERS_BACKEND", "headless", 1);
  ::setenv("SAVERS_EVENTS", events_.c_str(), 1);
  plat::files::fail_next_writes(0);
  plat::reset_all();
  shm_prefix_ = "savers-" + plat::paths::root_tag() + "-";
}

ScopedRoot::~ScopedRoot() {
  plat::files::fail_next_writes(0);
  for (auto& [name, value] : saved_env_) {
    if (value)
      ::setenv(name.c_str(), value->c_str(), 1);
    else
      ::unsetenv(name.c_str());
  }
  plat::reset_all();
  // Named shared memory of this root that a test left behind.
  if (DIR* d = ::opendir("/dev/shm")) {
    std::vector<std::string> names;
    while (dirent* e = ::readdir(d))
      if (std::string_view(e->d_name).rfind(shm_prefix_, 0) == 0) names.emplace_back(e->d_name);
    ::closedir(d);
    for (auto& n : names) ::shm_unlink(("/" + n).c_str());
  }
  std::error_code ec;
  // Read-only folders left by a test would stop the removal.
  for (auto it = fs::recursive_directory_iterator(root_, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    if (it->is_directory(ec) && !it->is_symlink(ec))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(root_, ec);
}

fs::path host_path(std::string_view win_path) {
  auto h = plat::paths::to_host(win_path);
  return h ? *h : fs::path();
}

std::optional<std::string> read_host_file(const fs::path& host) {
  return plat::files::read_whole(host);
}

void write_win_file(std::string_view win_path, std::string_view content) {
  fs::path h = host_path(win_path);
  if (h.empty()) throw std::runtime_error("unusable Windows path");
  fs::create_directories(h.parent_path());
  std::ofstream out(h, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

void make_win_fifo(std::string_view win_path) {
  fs::path h = host_path(win_path);
  if (h.empty()) throw std::runtime_error("unusable Windows path");
  fs::create_directories(h.parent_path());
  if (::mkfifo(h.c_str(), 0600) != 0) throw std::runtime_error("cannot make a FIFO at " + h.string());
}

std::vector<std::string> event_lines() {
  std::vector<std::string> lines;
  std::string file = plat::event_file();
  if (file.empty()) return lines;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

void TempRoot::SetUp() { scope_.emplace(); }
void TempRoot::TearDown() { scope_.reset(); }

}  // namespace plat::testing
