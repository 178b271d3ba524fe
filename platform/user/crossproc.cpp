// Windows of other programs on the same root: each process lists its top-level windows
// in a small file of the root (written whole), and reads requests other processes
// append to its request file (bring a window to the front, post a message).
#include <fcntl.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "kernel/paths.h"
#include "kernel/settings_batch.h"
#include "kernel/state.h"
#include "kernel/strings.h"
#include "user/wm.h"

namespace fs = std::filesystem;

namespace plat::user {
namespace {

// A window of another process as last seen in that process's list: its pid, the handle value valid
// over there, and copies of its class and title.
struct Proxy {
  pid_t pid;
  std::uintptr_t remote;
  std::string cls, title;
};

// State shared by the functions here, guarded by `m`. `proxies` only grows between resets, because
// a proxy handle is an index into it. `dir` stays empty until the folder is first needed, and
// `last_written` is the list last handed to publishing, which spares the disk when nothing
// changed.
struct Cross {
  std::mutex m;
  std::vector<Proxy> proxies;
  std::string last_written;
  fs::path dir;
  std::chrono::steady_clock::time_point last_poll{};
};

// Handles from here up to twice this value stand for windows of other processes: base plus index
// in `proxies`. The third proxy is therefore 0x100000000002.
constexpr std::uintptr_t kProxyBase = std::uintptr_t(1) << 44;

Cross& C() {
  static Cross* c = [] {
    auto* x = new Cross;
    // On a reset the folder is forgotten too, so the next use takes the root valid then and moves
    // the watch there. Proxy handles given out earlier no longer resolve.
    plat::on_reset([x] {
      std::lock_guard g(x->m);
      x->proxies.clear();
      x->last_written.clear();
      x->dir.clear();
    });
    return x;
  }();
  return *c;
}

// Requests arrive as writes to this process's request file. A helper thread blocks on
// an inotify watch of the folder and raises `pending` when the file is written, so
// neither the message loop nor an idle wait has to look at the file system.
struct Watcher {
  // Guards `fd`, `wd`, `name` and `started`; `pending` is atomic and is read without it.
  std::mutex m;
  int fd = -1;
  int wd = -1;
  std::string name;  // "<pid>.req"
  std::atomic<bool> pending{false};
  bool started = false;
};

Watcher& W() {
  static Watcher* w = new Watcher;  // the helper thread outlives every static
  return *w;
}

void watch_loop(Watcher* w, int fd) {
  // Aligned because the bytes are read in place as inotify_event records.
  alignas(inotify_event) char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bool ours = false;
    {
      // watch_dir may swap the folder and name at the same time, so both are compared under the
      // lock. An event left over from an earlier watch carries another wd and is ignored.
      std::lock_guard g(w->m);
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
        if (e->wd == w->wd && e->len > 0 && w->name == e->name) ours = true;
        // Records vary in length: a fixed header, then `len` bytes of name padded with nulls. That
        // padding is also why the name is compared as a C string.
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    }
    if (ours) {
      // The flag goes up before the queues wake, so a loop that wakes finds it set.
      w->pending.store(true);
      wake_all_queues();
    }
  }
}

bool request_file_has_data(const fs::path& f) {
  struct stat st;
  return ::stat(f.c_str(), &st) == 0 && st.st_size > 0;
}

// Watches `dir` for writes to this process's request file (once per folder).
void watch_dir(const fs::path& dir) {
  Watcher& w = W();
  std::lock_guard g(w.m);
  // The inotify descriptor and its thread are made once per process; later calls only move the
  // watch. If inotify cannot be had, fd stays -1 and poll_remote_requests falls back to looking at
  // the file at intervals.
  if (!w.started) {
    w.started = true;
    w.fd = ::inotify_init1(IN_CLOEXEC);
    if (w.fd >= 0) std::thread(watch_loop, &w, w.fd).detach();
  }
  if (w.fd < 0) return;
  if (w.wd >= 0) ::inotify_rm_watch(w.fd, w.wd);
  w.name = std::to_string(::getpid()) + ".req";
  w.wd = ::inotify_add_watch(w.fd, dir.c_str(), IN_CLOSE_WRITE | IN_MODIFY | IN_MOVED_TO);
  // Requests written before the watch started.
  if (request_file_has_data(dir / w.name)) w.pending.store(true);
}

// True when requests are watched for (otherwise the file is looked at every 20 ms).
bool watching() {
  Watcher& w = W();
  std::lock_guard g(w.m);
  return w.fd >= 0 && w.wd >= 0;
}

// The caller holds c.m. The first call after start or a reset creates the folder and starts the
// watch, taking the watcher's mutex inside c.m; nothing may take the two in the opposite order.
fs::path dir_locked(Cross& c) {
  if (c.dir.empty()) {
    std::error_code ec;
    c.dir = plat::paths::root() / ".windows";
    fs::create_directories(c.dir, ec);
    watch_dir(c.dir);
  }
  return c.dir;
}

// Tabs separate the fields and line ends the entries of a list file, so none may occur inside a
// class or title. Each becomes one space, which keeps the length.
std::string esc(const std::string& s) {
  std::string o;
  for (char ch : s) o += (ch == '\t' || ch == '\n' || ch == '\r') ? ' ' : ch;
  return o;
}

// One line of a list file: handle in hex, class and title, separated by tabs.
struct Entry {
  std::uintptr_t h;
  std::string cls, title;
};

// A missing file gives an empty list, and a line with fewer than two tabs is skipped. For example
// "1a2b", "Main" and "Hello" joined by tabs become handle 0x1a2b, class Main and title Hello.
std::vector<Entry> read_entries(const fs::path& f) {
  std::vector<Entry> out;
  std::ifstream in(f);
  std::string line;
  while (std::getline(in, line)) {
    auto t1 = line.find('\t');
    auto t2 = line.find('\t', t1 == std::string::npos ? t1 : t1 + 1);
    if (t1 == std::string::npos || t2 == std::string::npos) continue;
    Entry e;
    e.h = std::strtoull(line.substr(0, t1).c_str(), nullptr, 16);
    e.cls = line.substr(t1 + 1, t2 - t1 - 1);
    e.title = line.substr(t2 + 1);
    out.push_back(e);
  }
  return out;
}

// Signal 0 only probes. EPERM also means the process exists, just under another user. Zero and
// negative pids are ruled out first because kill would address process groups with them.
bool alive(pid_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

// The caller holds the Cross mutex and must not keep the pointer after releasing it, since
// find_remote may grow the vector and move its elements. Null for a handle outside the range or an
// index not yet given out.
const Proxy* proxy_of(HWND h) {
  auto v = reinterpret_cast<std::uintptr_t>(h);
  if (v < kProxyBase || v >= kProxyBase * 2) return nullptr;
  Cross& c = C();
  size_t i = v - kProxyBase;
  return i < c.proxies.size() ? &c.proxies[i] : nullptr;
}

bool append_request(pid_t pid, const std::string& line) {
  // What this process wrote to its settings is on disk before the other one acts.
  plat::settings::flush_point();
  Cross& c = C();
  fs::path f;
  {
    std::lock_guard g(c.m);
    f = dir_locked(c) / (std::to_string(pid) + ".req");
  }
  // O_APPEND puts each request at the end even when several processes write at once, and
  // O_NOFOLLOW refuses a symbolic link in the file's place.
  int fd = ::open(f.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  std::string l = line + "\n";
  // The line goes out in one write so that requests from different processes do not mix; a short
  // write counts as failure.
  bool ok = ::write(fd, l.data(), l.size()) == static_cast<ssize_t>(l.size());
  ::close(fd);
  return ok;
}

// Messages another program may post: none of them carries a pointer.
bool postable(UINT msg) {
  return msg == WM_CLOSE || msg == WM_SYSCOMMAND || msg == WM_COMMAND || msg == WM_HOTKEY ||
         msg == WM_KEYDOWN || msg == WM_KEYUP || msg == WM_CHAR || msg == WM_TIMER ||
         msg == WM_NULL || msg >= WM_USER;
}

}  // namespace

void publish_windows() {
  std::ostringstream os;
  {
    // The tree lock covers only the building of the text and is released before the Cross mutex is
    // taken, so the two are not held together here.
    TreeLock g(tree_mutex());
    for (Window* w : desktop()->children) {
      if (w->dead || w->destroying) continue;
      os << std::hex << reinterpret_cast<std::uintptr_t>(w->h) << std::dec << '\t'
         << esc(w->cls ? w->cls->name : "") << '\t' << esc(w->text) << '\n';
    }
  }
  std::string text = os.str();
  Cross& c = C();
  std::lock_guard g(c.m);
  if (text == c.last_written) return;
  c.last_written = text;
  fs::path d = dir_locked(c);
  fs::path f = d / std::to_string(::getpid());
  std::error_code ec;
  // With no window left the list file goes away, so other processes find nothing to read.
  if (text.empty()) {
    fs::remove(f, ec);
    return;
  }
  // Readers look only at the final name, and the rename replaces it in one step, so they see
  // either the old list or the new one. find_remote skips the ".tmp" name because it accepts names
  // of digits only.
  fs::path tmp = d / (std::to_string(::getpid()) + ".tmp");
  {
    std::ofstream out(tmp, std::ios::trunc);
    out << text;
    if (!out) return;
  }
  fs::rename(tmp, f, ec);
}

// A cheap test that takes nothing from the file: the flag when the watch works, else the file's
// size. poll_remote_requests does the actual reading.
bool remote_request_waiting() {
  Cross& c = C();
  fs::path f;
  {
    std::lock_guard g(c.m);
    if (c.dir.empty()) return false;
    f = c.dir / (std::to_string(::getpid()) + ".req");
  }
  if (watching()) return W().pending.load();
  return request_file_has_data(f);
}

bool remote_requests_watched() { return watching(); }

void poll_remote_requests() {
  Cross& c = C();
  fs::path f, work;
  {
    std::lock_guard g(c.m);
    if (c.dir.empty()) return;  // nothing published, nobody can address us
    f = c.dir / (std::to_string(::getpid()) + ".req");
    work = c.dir / (std::to_string(::getpid()) + ".work");
  }
  if (watching()) {
    // The flag is cleared before the file is read. A request written afterwards raises it again
    // and leads to another poll.
    if (!W().pending.exchange(false)) return;
  } else {
    std::lock_guard g(c.m);
    auto now = std::chrono::steady_clock::now();
    if (now - c.last_poll < std::chrono::milliseconds(20)) return;
    c.last_poll = now;
  }
  if (!request_file_has_data(f)) return;
  std::error_code ec;
  // Moving the file aside takes the whole batch; senders that open the request file from now on
  // create a fresh one. No lock is held from here on, as the window calls below can run program
  // code.
  fs::rename(f, work, ec);
  if (ec) return;
  std::ifstream in(work);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string verb;
    std::string hs;
    ls >> verb >> hs;
    HWND h = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(std::strtoull(hs.c_str(), nullptr, 16)));
    // The handle is one of this process's own, sent back by another. A window that has gone since
    // is skipped, and the remaining requests still run.
    auto w = get(h);
    if (!w || w->dead) continue;
    if (verb == "front") {
      if (!(w->style & WS_VISIBLE)) ShowWindow(h, SW_SHOW);
      SetForegroundWindow(h);
    } else if (verb == "post") {
      // The numbers are decimal, as proxy_post writes them, while the handle is hex: "post 1a2b 16
      // 0 0" posts WM_CLOSE (16) to window 0x1a2b.
      unsigned long long msg = 0, wp = 0;
      long long lp = 0;
      ls >> msg >> wp >> lp;
      // Checked on this side as well, because the file's content need not come from proxy_post.
      if (postable(static_cast<UINT>(msg)))
        PostMessage(h, static_cast<UINT>(msg), static_cast<WPARAM>(wp), static_cast<LPARAM>(lp));
    }
  }
  in.close();
  fs::remove(work, ec);
}

bool is_proxy(HWND h) {
  auto v = reinterpret_cast<std::uintptr_t>(h);
  return v >= kProxyBase && v < kProxyBase * 2;
}

HWND find_remote(LPCSTR cls, LPCSTR title) {
  // A class given as an atom cannot be compared with the names in the list files.
  if (cls && IS_INTRESOURCE(cls)) return nullptr;
  Cross& c = C();
  std::lock_guard g(c.m);
  fs::path d = dir_locked(c);
  std::error_code ec;
  pid_t me = ::getpid();
  // The error_code forms do not throw: a folder that cannot be read, or an error on the way,
  // simply ends the search.
  for (auto it = fs::directory_iterator(d, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    pid_t pid = static_cast<pid_t>(std::stol(name));
    if (pid == me) continue;
    // A process that ended without unpublish_windows leaves its list behind; the first search to
    // meet it removes the file.
    if (!alive(pid)) {
      std::error_code e2;
      fs::remove(it->path(), e2);
      continue;
    }
    for (const Entry& e : read_entries(it->path())) {
      // A null class or title matches any window. The class is compared without regard to case,
      // the title exactly.
      if (cls && !plat::str::iequal(e.cls, cls)) continue;
      if (title && e.title != title) continue;
      // A window already known keeps its handle, so repeated searches return equal values; only
      // the copied class and title are refreshed.
      for (size_t i = 0; i < c.proxies.size(); ++i)
        if (c.proxies[i].pid == pid && c.proxies[i].remote == e.h) {
          c.proxies[i].cls = e.cls;
          c.proxies[i].title = e.title;
          return reinterpret_cast<HWND>(kProxyBase + i);
        }
      c.proxies.push_back(Proxy{pid, e.h, e.cls, e.title});
      return reinterpret_cast<HWND>(kProxyBase + c.proxies.size() - 1);
    }
  }
  return nullptr;
}

// Reads the owner's list again on each call: the process must run and still list the window. This
// takes the Cross mutex, so callers must not hold it.
bool proxy_alive(HWND h) {
  Cross& c = C();
  std::lock_guard g(c.m);
  const Proxy* p = proxy_of(h);
  if (!p || !alive(p->pid)) return false;
  for (const Entry& e : read_entries(dir_locked(c) / std::to_string(p->pid)))
    if (e.h == p->remote) return true;
  return false;
}

bool proxy_post(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  pid_t pid;
  std::uintptr_t remote;
  {
    // pid and remote are copied out in a scope of their own, because proxy_alive and
    // append_request lock the same mutex, which is not recursive.
    Cross& c = C();
    std::lock_guard g(c.m);
    const Proxy* p = proxy_of(h);
    if (!p) return false;
    pid = p->pid;
    remote = p->remote;
  }
  if (!postable(msg) || !proxy_alive(h)) return false;
  std::ostringstream os;
  // Must match what poll_remote_requests parses: lParam is written signed, wParam unsigned. True
  // means the request was written, not that the other process has handled it.
  os << "post " << std::hex << remote << std::dec << ' ' << msg << ' '
     << static_cast<unsigned long long>(wp) << ' ' << static_cast<long long>(lp);
  return append_request(pid, os.str());
}

// Only asks: the owner, on its next poll, shows the window if it is hidden and brings it to the
// front.
bool proxy_front(HWND h) {
  pid_t pid;
  std::uintptr_t remote;
  {
    Cross& c = C();
    std::lock_guard g(c.m);
    const Proxy* p = proxy_of(h);
    if (!p) return false;
    pid = p->pid;
    remote = p->remote;
  }
  if (!proxy_alive(h)) return false;
  std::ostringstream os;
  os << "front " << std::hex << remote;
  return append_request(pid, os.str());
}

// Answers from the copies made by the last find_remote, without reading the owner's list. Text
// that does not fit is cut: "Install" with size 5 gives "Inst" and returns 4.
int proxy_text(HWND h, bool class_name, LPSTR buf, int size) {
  if (!buf || size <= 0) return 0;
  Cross& c = C();
  std::lock_guard g(c.m);
  const Proxy* p = proxy_of(h);
  if (!p) {
    buf[0] = 0;
    return 0;
  }
  const std::string& s = class_name ? p->cls : p->title;
  int n = std::min<int>(static_cast<int>(s.size()), size - 1);
  std::memcpy(buf, s.data(), static_cast<size_t>(n));
  buf[n] = 0;
  return n;
}

// Removes the list and any unread requests. Clearing last_written makes the next publish_windows
// write the list again even if it is the same.
void unpublish_windows() {
  Cross& c = C();
  std::lock_guard g(c.m);
  if (c.dir.empty()) return;
  std::error_code ec;
  fs::remove(c.dir / std::to_string(::getpid()), ec);
  fs::remove(c.dir / (std::to_string(::getpid()) + ".req"), ec);
  c.last_written.clear();
}

}  // namespace plat::user
