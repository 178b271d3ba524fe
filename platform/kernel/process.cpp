// Program starts (our own programs by name, with posix_spawn; others recorded), the
// command line, process exit.
#include "kernel/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>

#include "kernel/eventlog.h"
#include "kernel/handles.h"
#include "kernel/paths.h"
#include "kernel/settings_batch.h"
#include "kernel/strings.h"
#include "win_module.h"
#include "win_thread.h"

extern char** environ;

namespace fs = std::filesystem;

namespace plat {

std::vector<std::string> split_command_line(std::string_view s) {
  std::vector<std::string> out;
  std::size_t i = 0, n = s.size();
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  for (;;) {
    while (i < n && space(s[i])) ++i;
    if (i >= n) break;
    std::string word;
    bool quoted = false;
    while (i < n && (quoted || !space(s[i]))) {
      if (s[i] == '\\') {
        std::size_t k = i;
        while (k < n && s[k] == '\\') ++k;
        std::size_t count = k - i;
        if (k < n && s[k] == '"') {
          word.append(count / 2, '\\');
          if (count % 2) {
            word.push_back('"');
            i = k + 1;
          } else {
            i = k;  // the quote is handled below
          }
        } else {
          word.append(count, '\\');
          i = k;
        }
        continue;
      }
      if (s[i] == '"') {
        if (quoted && i + 1 < n && s[i + 1] == '"') {
          word.push_back('"');
          i += 2;
          continue;
        }
        quoted = !quoted;
        ++i;
        continue;
      }
      word.push_back(s[i++]);
    }
    out.push_back(std::move(word));
  }
  return out;
}

std::string join_words(const std::vector<std::string>& words) {
  std::string out;
  for (const auto& w : words) {
    if (!out.empty()) out.push_back(' ');
    if (!w.empty() && w.find_first_of(" \t\"") == std::string::npos) {
      out += w;
      continue;
    }
    out.push_back('"');
    std::size_t slashes = 0;
    for (char c : w) {
      if (c == '\\') {
        ++slashes;
      } else if (c == '"') {
        out.append(slashes + 1, '\\');
        slashes = 0;
      } else {
        slashes = 0;
      }
      out.push_back(c);
    }
    out.append(slashes, '\\');  // before the closing quote
    out.push_back('"');
  }
  return out;
}

}  // namespace plat

namespace {

// SIGCHLD left ignored by whoever started this program (or SA_NOCLDWAIT) makes the system
// reap our children itself, and their exit codes would be lost: it goes back to its
// default before a child is started.
void keep_children_for_us() {
  struct sigaction sa {};
  if (::sigaction(SIGCHLD, nullptr, &sa) != 0) return;
  if (sa.sa_handler != SIG_IGN && !(sa.sa_flags & SA_NOCLDWAIT)) return;
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  ::sigaction(SIGCHLD, &dfl, nullptr);
}

struct ProcessState {
  std::mutex m;
  std::string command_line;
  bool set = false;
  std::function<void(UINT)> exit_hook;
};
ProcessState& pstate() {
  static ProcessState* p = new ProcessState;
  return *p;
}

std::string host_command_line() {
  std::ifstream f("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::vector<std::string> words;
  std::string cur;
  for (char c : all) {
    if (c == '\0') {
      words.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) words.push_back(cur);
  return plat::join_words(words);
}

std::string file_part(std::string_view s) {
  auto pos = s.find_last_of("\\/");
  return std::string(pos == std::string_view::npos ? s : s.substr(pos + 1));
}

bool has_extension(std::string_view name) { return name.find('.') != std::string_view::npos; }

// Our own program with this file name (Windows adds ".exe" to a bare name), an
// executable regular file in the folder of built programs.
std::optional<fs::path> own_program(std::string_view program) {
  std::string name = file_part(program);
  while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
  if (name.empty()) return std::nullopt;
  std::string alt = has_extension(name) ? "" : name + ".exe";
  fs::path bin = plat::paths::bin_dir();
  std::error_code ec;
  std::optional<fs::path> found;
  for (fs::directory_iterator it(bin, ec), end; !ec && it != end; it.increment(ec)) {
    std::string n = it->path().filename().string();
    if (!(plat::str::iequal(n, name) || (!alt.empty() && plat::str::iequal(n, alt)))) continue;
    if (!it->is_regular_file(ec) || ::access(it->path().c_str(), X_OK) != 0) continue;
    if (!found || n < found->filename().string()) found = it->path();
  }
  return found;
}

bool same_bytes(const fs::path& a, const fs::path& b) {
  std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
  if (!fa || !fb) return false;
  char ba[65536], bb[65536];
  for (;;) {
    fa.read(ba, sizeof ba);
    fb.read(bb, sizeof bb);
    if (fa.gcount() != fb.gcount()) return false;
    if (fa.gcount() == 0) return true;
    if (std::memcmp(ba, bb, static_cast<std::size_t>(fa.gcount())) != 0) return false;
  }
}

// A program given by its path in the root that is a copy of one of our programs under
// another name (as a setup installs one): that built program. Only files with exactly
// a built program's bytes qualify, so nothing else in the root is ever run.
std::optional<fs::path> installed_copy(std::string_view program) {
  if (program.find_first_of("\\/:") == std::string_view::npos) return std::nullopt;
  auto host = plat::paths::to_host(program);
  std::error_code ec;
  if (!host || !fs::is_regular_file(*host, ec)) return std::nullopt;
  auto size = fs::file_size(*host, ec);
  if (ec) return std::nullopt;
  fs::path bin = plat::paths::bin_dir();
  for (fs::directory_iterator it(bin, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code e2;
    if (!it->is_regular_file(e2) || it->file_size(e2) != size || e2) continue;
    if (::access(it->path().c_str(), X_OK) != 0) continue;
    if (same_bytes(*host, it->path())) return it->path();
  }
  return std::nullopt;
}

bool exists_in_root(std::string_view program) {
  auto host = plat::paths::to_host(program);
  std::error_code ec;
  return host && fs::is_regular_file(*host, ec);
}

bool executable_extension(std::string_view name) {
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  auto ext = name.substr(dot);
  for (const char* e : {".exe", ".scr", ".com", ".bat", ".cmd", ".cpl", ".pif"})
    if (plat::str::iequal(ext, e)) return true;
  return false;
}

struct Parsed {
  std::string program;
  std::vector<std::string> args;
};

// Separates the program from its arguments. A quoted program is taken as is; an
// unquoted one that contains spaces is the shortest run of words that names an
// existing program (ours, or a file in the root).
Parsed parse_command(std::string_view line) {
  Parsed p;
  std::size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  line.remove_prefix(i);
  if (line.empty()) return p;
  std::size_t rest_at;
  if (line[0] == '"') {
    auto close = line.find('"', 1);
    p.program = std::string(line.substr(1, close == std::string_view::npos ? line.npos : close - 1));
    rest_at = close == std::string_view::npos ? line.size() : close + 1;
  } else {
    std::vector<std::size_t> ends;
    for (std::size_t k = 0; k < line.size();) {
      while (k < line.size() && line[k] != ' ' && line[k] != '\t') ++k;
      ends.push_back(k);
      while (k < line.size() && (line[k] == ' ' || line[k] == '\t')) ++k;
    }
    std::optional<std::size_t> pick, fallback;
    for (std::size_t e : ends) {
      std::string_view cand = line.substr(0, e);
      if (own_program(cand) || exists_in_root(cand)) {
        pick = e;
        break;
      }
      if (!fallback && executable_extension(cand)) fallback = e;
    }
    rest_at = pick ? *pick : fallback ? *fallback : ends.front();
    p.program = std::string(line.substr(0, rest_at));
  }
  p.args = plat::split_command_line(line.substr(std::min(rest_at, line.size())));
  return p;
}

class ProcessObj : public plat::handles::Waitable {
 public:
  bool done = false;  // guarded by wait_mutex()
  DWORD exit_code = STILL_ACTIVE;
  DWORD pid = 0;
  bool signaled() const override { return done; }
};

std::string describe(const Parsed& p) {
  std::string s = "start " + p.program;
  if (!p.args.empty()) s += " " + plat::join_words(p.args);
  return s;
}

bool starts_fail() {
  const char* v = std::getenv("SAVERS_START_FAILS");
  return v && std::strcmp(v, "1") == 0;
}

// Starts a parsed command. Returns the process object, or null with the Windows
// error set.
std::shared_ptr<ProcessObj> start(const Parsed& p, LPCSTR current_directory) {
  if (p.program.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  auto obj = std::make_shared<ProcessObj>();
  auto own = own_program(p.program);
  // An installed copy is started under its own path, so it knows where it lies.
  std::optional<fs::path> copy_path;
  if (!own) {
    own = installed_copy(p.program);
    if (own) copy_path = plat::paths::to_host(p.program);
  }
  if (!own) {
    if (starts_fail()) {
      plat::event(describe(p) + " -> failed");
      SetLastError(ERROR_FILE_NOT_FOUND);
      return nullptr;
    }
    plat::event(describe(p) + " -> recorded");
    obj->done = true;
    obj->exit_code = 0;
    return obj;
  }
  std::vector<std::string> argv_s;
  argv_s.push_back(copy_path ? copy_path->string() : own->filename().string());
  argv_s.insert(argv_s.end(), p.args.begin(), p.args.end());
  std::vector<char*> argv;
  for (auto& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (current_directory && *current_directory) {
    auto dir = plat::paths::to_host(current_directory);
    std::error_code ec;
    if (!dir || !fs::is_directory(*dir, ec)) {
      posix_spawn_file_actions_destroy(&fa);
      SetLastError(ERROR_PATH_NOT_FOUND);
      return nullptr;
    }
    posix_spawn_file_actions_addchdir_np(&fa, dir->c_str());
  }
  pid_t pid = 0;
  // The new program reads the settings this one wrote.
  plat::settings::flush_point();
  keep_children_for_us();
  int rc = posix_spawn(&pid, own->c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) {
    plat::event(describe(p) + " -> failed");
    SetLastError(rc == ENOENT ? ERROR_FILE_NOT_FOUND : rc == EACCES ? ERROR_ACCESS_DENIED : ERROR_BAD_FORMAT);
    return nullptr;
  }
  plat::event(describe(p) + " -> started");
  obj->pid = static_cast<DWORD>(pid);
  // Reaps the child and signals the handle; not a layer thread, so the virtual clock
  // does not wait for it.
  std::thread([obj, pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    DWORD code = WIFEXITED(status) ? static_cast<DWORD>(WEXITSTATUS(status))
                                   : static_cast<DWORD>(128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0));
    {
      std::lock_guard g(plat::handles::wait_mutex());
      obj->exit_code = code;
      obj->done = true;
    }
    plat::handles::notify_waiters();
  }).detach();
  return obj;
}

}  // namespace

namespace plat {

void set_command_line(std::string command_line) {
  auto& s = pstate();
  std::lock_guard g(s.m);
  s.command_line = std::move(command_line);
  s.set = true;
}

void set_exit_hook(std::function<void(UINT)> hook) {
  auto& s = pstate();
  std::lock_guard g(s.m);
  s.exit_hook = std::move(hook);
}

}  // namespace plat

UINT WinExec(LPCSTR command_line, UINT) {
  if (!command_line) return ERROR_FILE_NOT_FOUND;
  auto obj = start(parse_command(command_line), nullptr);
  if (!obj) {
    DWORD e = GetLastError();
    return e < 32 ? e : 0;  // the error code, as Windows gives it below 32
  }
  return 33;
}

BOOL CreateProcess(LPCSTR application, LPSTR command_line, LPSECURITY_ATTRIBUTES,
                   LPSECURITY_ATTRIBUTES, BOOL, DWORD, LPVOID, LPCSTR current_directory,
                   LPSTARTUPINFO, LPPROCESS_INFORMATION info) {
  Parsed p;
  if (application && *application) {
    // The whole command line is then argv as the program sees it, the program first.
    p.program = application;
    if (command_line) {
      auto words = plat::split_command_line(command_line);
      if (!words.empty()) words.erase(words.begin());
      p.args = std::move(words);
    }
  } else if (command_line) {
    p = parse_command(command_line);
  } else {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto obj = start(p, current_directory);
  if (!obj) return FALSE;
  if (info) {
    static std::atomic<DWORD> fake_ids{0x10000};
    info->hProcess = plat::handles::add(obj);
    info->hThread = plat::handles::add(obj);
    info->dwProcessId = obj->pid ? obj->pid : fake_ids.fetch_add(4);
    info->dwThreadId = info->dwProcessId + 1;
  }
  SetLastError(NO_ERROR);
  return TRUE;
}

BOOL GetExitCodeProcess(HANDLE h, LPDWORD code) {
  if (!code) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (h == GetCurrentProcess()) {
    *code = STILL_ACTIVE;
    return TRUE;
  }
  auto p = plat::handles::get_as<ProcessObj>(h);
  if (!p) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard g(plat::handles::wait_mutex());
  *code = p->done ? p->exit_code : STILL_ACTIVE;
  return TRUE;
}

HINSTANCE ShellExecute(HWND, LPCSTR verb, LPCSTR file, LPCSTR params, LPCSTR dir, int) {
  auto code = [](int c) { return reinterpret_cast<HINSTANCE>(static_cast<std::intptr_t>(c)); };
  if (!file || !*file) return code(SE_ERR_FNF);
  Parsed p;
  p.program = file;
  if (params) p.args = plat::split_command_line(params);
  bool open = !verb || !*verb || plat::str::iequal(verb, "open");
  if (!open) {
    // Other verbs (print, explore ...) go to the shell's outside handlers.
    if (starts_fail()) {
      plat::event(describe(p) + " -> failed");
      return code(SE_ERR_FNF);
    }
    plat::event(describe(p) + " -> recorded (" + verb + ")");
    return code(42);
  }
  auto obj = start(p, dir);
  if (!obj) {
    DWORD e = GetLastError();
    return code(e == ERROR_FILE_NOT_FOUND ? SE_ERR_FNF : e == ERROR_ACCESS_DENIED ? SE_ERR_ACCESSDENIED
                                                                                 : SE_ERR_PNF);
  }
  return code(42);
}

LPSTR GetCommandLine() {
  auto& s = pstate();
  std::lock_guard g(s.m);
  if (!s.set) {
    s.command_line = host_command_line();
    s.set = true;
  }
  return s.command_line.data();
}

void GetStartupInfo(LPSTARTUPINFO info) {
  if (!info) return;
  static char empty[1] = "";
  std::memset(info, 0, sizeof *info);
  info->cb = sizeof *info;
  info->lpDesktop = empty;
  info->lpTitle = empty;
  info->dwFlags = STARTF_USESHOWWINDOW;
  info->wShowWindow = 1;  // shown normally
}

void ExitProcess(UINT code) {
  plat::event("exit " + std::to_string(code));
  std::function<void(UINT)> hook;
  {
    auto& s = pstate();
    std::lock_guard g(s.m);
    hook = s.exit_hook;
  }
  if (hook) hook(code);
  std::exit(static_cast<int>(code));
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }

HANDLE GetCurrentProcess() { return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1)); }
