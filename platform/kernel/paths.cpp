#include "kernel/paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "kernel/file_io.h"
#include "kernel/state.h"
#include "win_error.h"

namespace fs = std::filesystem;

namespace plat::paths {
namespace {

struct State {
  std::mutex m;
  bool ready = false;
  fs::path root;
  std::string tag;
  std::string cwd;  // Windows form, "" until first asked
};

State& state() {
  static State* s = new State;  // never destroyed: used until process exit
  return *s;
}

const bool registered = (on_reset([] {
                           std::lock_guard g(state().m);
                           state().ready = false;
                           state().cwd.clear();
                         }),
                         true);

char upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

std::string exe_file() {
  std::error_code ec;
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : p.string();
}

fs::path default_root() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x == '/') return fs::path(x) / "savers";
  if (const char* h = std::getenv("HOME"); h && *h == '/')
    return fs::path(h) / ".local" / "share" / "savers";
  return fs::temp_directory_path() / ("savers-" + std::to_string(::getuid()));
}

// FNV-1a: stable across processes and builds, unlike std::hash.
std::string fnv_hex(std::string_view s) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  static const char* d = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < 12; ++i) out += d[(h >> (4 * i)) & 15];
  return out;
}

void ensure_root(State& s) {
  if (s.ready) return;
  const char* env = std::getenv("SAVERS_ROOT");
  fs::path r = (env && *env) ? fs::path(env) : default_root();
  std::error_code ec;
  r = fs::absolute(r, ec).lexically_normal();
  if (!r.empty() && r.filename().empty()) r = r.parent_path();
  fs::create_directories(r / "C" / "WINDOWS" / "SYSTEM", ec);
  fs::create_directories(r / "C" / "WINDOWS" / "TEMP", ec);
  // TEMP is private to the user.
  ::chmod((r / "C" / "WINDOWS" / "TEMP").c_str(), 0700);
  fs::path canon = fs::weakly_canonical(r, ec);
  s.root = ec ? r : canon;
  s.tag = fnv_hex(s.root.string());
  s.ready = true;
}

// Windows path split into its drive letter and folded components.
struct WinPath {
  char drive = 'C';
  std::vector<std::string> parts;
};

bool bad_char(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return u < 32 || c == '<' || c == '>' || c == '"' || c == '|' || c == '?' || c == '*' ||
         c == ':';
}

bool drive_exists(const State& s, char d) {
  if (d == 'C' || d == 'Z') return true;
  if (d < 'A' || d > 'Z') return false;
  std::error_code ec;
  return fs::is_directory(s.root / std::string(1, d), ec);
}

std::string join(const WinPath& w) {
  std::string out{w.drive, ':', '\\'};
  for (size_t i = 0; i < w.parts.size(); ++i) {
    if (i) out += '\\';
    out += w.parts[i];
  }
  return out;
}

// Folds `rest` onto `base`. False for characters Windows refuses.
bool fold(WinPath& base, std::string_view rest) {
  size_t i = 0;
  while (i <= rest.size()) {
    size_t j = rest.find('\\', i);
    if (j == std::string_view::npos) j = rest.size();
    std::string comp(rest.substr(i, j - i));
    i = j + 1;
    if (comp.empty() || comp == ".") continue;
    if (comp == "..") {
      if (!base.parts.empty()) base.parts.pop_back();
      continue;
    }
    // Windows drops trailing dots and blanks of a name ("foo." is "foo").
    while (!comp.empty() && (comp.back() == '.' || comp.back() == ' ')) comp.pop_back();
    if (comp.empty()) continue;
    for (char c : comp)
      if (bad_char(c)) return false;
    base.parts.push_back(std::move(comp));
  }
  return true;
}

std::optional<WinPath> parse_locked(State& s, std::string_view in) {
  ensure_root(s);
  if (in.empty()) return std::nullopt;
  std::string p(in);
  for (char& c : p)
    if (c == '/') c = '\\';
  if (p.rfind("\\\\?\\", 0) == 0) p.erase(0, 4);  // long-path prefix
  if (p.rfind("\\\\", 0) == 0) return std::nullopt;  // UNC names are not supported
  if (s.cwd.empty()) s.cwd = "C:\\WINDOWS\\SYSTEM";
  WinPath cur;
  cur.drive = s.cwd[0];
  fold(cur, std::string_view(s.cwd).substr(3));
  WinPath w;
  std::string_view rest;
  if (p.size() >= 2 && p[1] == ':' &&
      ((p[0] >= 'a' && p[0] <= 'z') || (p[0] >= 'A' && p[0] <= 'Z'))) {
    w.drive = upper(p[0]);
    rest = std::string_view(p).substr(2);
    if (!rest.empty() && rest[0] != '\\' && w.drive == cur.drive) w.parts = cur.parts;
  } else if (!p.empty() && p[0] == '\\') {
    w.drive = cur.drive;
    rest = p;
  } else {
    w = cur;
    rest = p;
  }
  if (!drive_exists(s, w.drive)) return std::nullopt;
  if (!fold(w, rest)) return std::nullopt;
  return w;
}

// Folder listings kept for case-insensitive look-ups: per folder, the first name in
// byte order of each upper-cased name. A listing is used only while the folder's stat
// (device, inode, modification and change times) is the one it was made under, and is
// kept only for a settled folder, whose next change is sure to give it a new stamp.
struct DirStamp {
  dev_t dev = 0;
  ino_t ino = 0;
  long long mtime_ns = 0, ctime_ns = 0;
  bool operator==(const DirStamp&) const = default;
};

struct Listing {
  DirStamp stamp;
  std::unordered_map<std::string, std::string> names;  // upper-cased -> first in byte order
  std::uint64_t used = 0;
};

constexpr size_t kMaxListings = 64;    // folders kept
constexpr size_t kMaxNames = 4096;     // larger folders are listed at each look-up

struct Listings {
  std::mutex m;
  std::unordered_map<std::string, Listing> dirs;  // by host path
  std::uint64_t clock = 0;
};

Listings& listings() {
  static Listings* l = new Listings;  // never destroyed: used until process exit
  return *l;
}

const bool listings_registered = (on_reset([] {
                                    std::lock_guard g(listings().m);
                                    listings().dirs.clear();
                                  }),
                                  true);

std::string upper_name(std::string_view n) {
  std::string u(n);
  for (char& c : u) c = upper(c);
  return u;
}

bool dir_stamp(const fs::path& dir, DirStamp& s) {
  struct stat st{};
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  s = {st.st_dev, st.st_ino, files::time_ns(st.st_mtim), files::time_ns(st.st_ctim)};
  return true;
}

// The entry of `dir` whose name equals `name` without regard to case; among several,
// the first in byte order. Empty when there is none. Only folders of the root's drives
// are kept (`may_keep`): the host's pseudo file systems (such as /proc) do not change a
// folder's times when its entries change.
std::string find_entry(const fs::path& dir, const std::string& name, bool may_keep) {
  DirStamp before;
  Listings& l = listings();
  if (may_keep) {
    if (!dir_stamp(dir, before)) return {};
    std::string key = upper_name(name);
    std::lock_guard g(l.m);
    auto it = l.dirs.find(dir.string());
    if (it != l.dirs.end()) {
      if (it->second.stamp == before) {
        it->second.used = ++l.clock;
        auto hit = it->second.names.find(key);
        return hit == it->second.names.end() ? std::string() : hit->second;
      }
      l.dirs.erase(it);
    }
  }
  // Settled before listing: a change from here on gives the folder a new stamp.
  bool keep = may_keep && files::settled(before.mtime_ns);
  DIR* d = ::opendir(dir.c_str());
  if (!d) return {};
  std::string best;
  std::unordered_map<std::string, std::string> names;
  while (dirent* e = ::readdir(d)) {
    std::string_view n(e->d_name);
    if (n == "." || n == "..") continue;
    if (iequal(n, name) && (best.empty() || n < std::string_view(best))) best = std::string(n);
    if (!keep) continue;
    if (names.size() >= kMaxNames) {
      keep = false;
      names.clear();
      continue;
    }
    auto [it, added] = names.try_emplace(upper_name(n), n);
    if (!added && n < std::string_view(it->second)) it->second = std::string(n);
  }
  ::closedir(d);
  DirStamp after;
  if (keep && dir_stamp(dir, after) && after == before) {
    std::lock_guard g(l.m);
    if (l.dirs.size() >= kMaxListings) {
      auto oldest = l.dirs.begin();
      for (auto it = l.dirs.begin(); it != l.dirs.end(); ++it)
        if (it->second.used < oldest->second.used) oldest = it;
      l.dirs.erase(oldest);
    }
    l.dirs[dir.string()] = Listing{before, std::move(names), ++l.clock};
  }
  return best;
}

fs::path drive_base(const State& s, char d) {
  if (d == 'Z') return fs::path("/");
  return s.root / std::string(1, d);
}

}  // namespace

fs::path root() {
  std::lock_guard g(state().m);
  ensure_root(state());
  return state().root;
}

std::string root_tag() {
  std::lock_guard g(state().m);
  ensure_root(state());
  return state().tag;
}

std::optional<std::string> full_path(std::string_view win_path) {
  std::lock_guard g(state().m);
  auto w = parse_locked(state(), win_path);
  if (!w) return std::nullopt;
  return join(*w);
}

std::optional<fs::path> to_host(std::string_view win_path) {
  WinPath w;
  fs::path base;
  {
    std::lock_guard g(state().m);
    auto p = parse_locked(state(), win_path);
    if (!p) return std::nullopt;
    w = std::move(*p);
    base = drive_base(state(), w.drive);
  }
  fs::path out = base;
  bool missing = false;
  for (const auto& comp : w.parts) {
    if (!missing) {
      std::string hit = find_entry(out, comp, w.drive != 'Z');
      if (!hit.empty()) {
        out /= hit;
        continue;
      }
      missing = true;
    }
    out /= comp;
  }
  return out;
}

std::string to_windows(const fs::path& host) {
  fs::path root_dir = root();
  std::error_code ec;
  fs::path h = fs::absolute(host, ec).lexically_normal();
  std::string hs = h.string();
  while (hs.size() > 1 && hs.back() == '/') hs.pop_back();
  std::string rs = root_dir.string() + "/";
  std::string out;
  if (hs.rfind(rs, 0) == 0 && hs.size() > rs.size()) {
    std::string rest = hs.substr(rs.size());
    size_t slash = rest.find('/');
    std::string first = rest.substr(0, slash);
    if (first.size() == 1 && first[0] >= 'A' && first[0] <= 'Y') {
      out = first + ":\\" + (slash == std::string::npos ? "" : rest.substr(slash + 1));
      for (char& c : out)
        if (c == '/') c = '\\';
      return out;
    }
  }
  out = "Z:\\" + (hs.size() > 1 ? hs.substr(1) : "");
  for (char& c : out)
    if (c == '/') c = '\\';
  return out;
}

fs::path bin_dir() {
  if (const char* b = std::getenv("SAVERS_BIN"); b && *b) return fs::path(b);
  std::string e = exe_file();
  return e.empty() ? fs::current_path() : fs::path(e).parent_path();
}

namespace {

std::mutex launch_m;
fs::path launch_file;  // guarded by launch_m; empty: started by a bare name

fs::path launched_as() {
  std::lock_guard g(launch_m);
  return launch_file;
}

bool same_folder(const fs::path& a, const fs::path& b) {
  std::error_code ec1, ec2;
  fs::path ca = fs::weakly_canonical(a, ec1), cb = fs::weakly_canonical(b, ec2);
  return !ec1 && !ec2 && ca == cb;
}

// The folders the build puts programs in, and SAVERS_BIN.
bool is_build_folder(const fs::path& dir) {
  if (const char* b = std::getenv("SAVERS_BIN"); b && *b && same_folder(dir, b)) return true;
#ifdef SAVERS_BUILT_PROGRAMS
  if (same_folder(dir, SAVERS_BUILT_PROGRAMS)) return true;
#endif
  return false;
}

}  // namespace

void set_launch_file(std::string_view argv0) {
  fs::path f;
  if (argv0.find('/') != std::string_view::npos) {
    std::error_code ec;
    f = fs::absolute(fs::path(std::string(argv0)), ec).lexically_normal();
    if (ec) f.clear();
  }
  std::lock_guard g(launch_m);
  launch_file = std::move(f);
}

std::optional<fs::path> own_host_folder() {
  fs::path f = launched_as();
  if (f.empty() || to_windows(f).rfind("Z:", 0) != 0 || is_build_folder(f.parent_path())) return std::nullopt;
  return f.parent_path();
}

bool stands_in_system_folder() {
  if (own_host_folder()) return false;
  fs::path f = launched_as();
  if (f.empty()) f = exe_file();
  return f.empty() || to_windows(f).rfind("Z:", 0) == 0;
}

bool is_bare_name(std::string_view p) {
  return !p.empty() && p.find_first_of("\\/:") == std::string_view::npos;
}

std::string current_directory() {
  std::lock_guard g(state().m);
  ensure_root(state());
  if (state().cwd.empty()) state().cwd = "C:\\WINDOWS\\SYSTEM";
  return state().cwd;
}

bool set_current_directory(std::string_view win_path) {
  auto full = full_path(win_path);
  auto host = to_host(win_path);
  if (!full || !host) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  std::error_code ec;
  if (!fs::is_directory(*host, ec)) {
    SetLastError(fs::is_directory(host->parent_path(), ec) ? ERROR_FILE_NOT_FOUND
                                                          : ERROR_PATH_NOT_FOUND);
    return false;
  }
  std::lock_guard g(state().m);
  state().cwd = *full;
  return true;
}

std::string windows_directory() { return "C:\\WINDOWS"; }
std::string system_directory() { return "C:\\WINDOWS\\SYSTEM"; }
std::string temp_directory() { return "C:\\WINDOWS\\TEMP"; }

std::string module_path() {
  fs::path launch = launched_as();
  std::string e = launch.empty() ? exe_file() : launch.string();
  // A program started from a folder inside the root (a copy a setup program made, or
  // a setup folder) knows its own path there; one started from a folder of the
  // user's outside the root, its Z: path there.
  if (!e.empty()) {
    std::string w = to_windows(fs::path(e));
    if (w.rfind("Z:", 0) != 0 || own_host_folder()) return w;
  }
  // Started from the folder of built programs: files kept beside the program go to
  // the root, never into the build.
  std::string name = e.empty() ? std::string("program.exe") : fs::path(e).filename().string();
  return system_directory() + "\\" + name;
}

namespace {
std::atomic<std::optional<std::string> (*)(const void*)> module_hook{nullptr};
}

void set_module_name_hook(std::optional<std::string> (*hook)(const void*)) { module_hook = hook; }

std::optional<std::string> module_name(const void* module) {
  if (!module) return module_path();
  if (auto hook = module_hook.load())
    if (auto n = hook(module)) return n;
  return module_path();
}

bool in_temp(const fs::path& host) {
  auto t = to_host(temp_directory());
  if (!t) return false;
  std::error_code ec;
  fs::path h = fs::absolute(host, ec).lexically_normal();
  std::string hs = h.parent_path().string(), ts = t->string();
  return hs.size() >= ts.size() && hs.compare(0, ts.size(), ts) == 0 &&
         (hs.size() == ts.size() || hs[ts.size()] == '/');
}

}  // namespace plat::paths
