// The program runner for tests.
#include "testing/programs/runner.h"

#include <signal.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "gdi/gdi_internal.h"
#include "kernel/clock.h"
#include "kernel/paths.h"
#include "kernel/settings_batch.h"
#include "user/host.h"
#include "user/wm.h"

// This process's environment. spawn() copies it for each child, which is how variables a test has
// set reach the program.
extern char** environ;

namespace plat::testing {
namespace {

namespace fs = std::filesystem;

// The test process's folder of script files, removed when the process ends.
struct ScriptDir {
  // The process id keeps test processes that run side by side out of each other's files.
  fs::path path = fs::temp_directory_path() / ("savers-script-" + std::to_string(::getpid()));
  ~ScriptDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// Writes the text to a new numbered file (s1.txt, s2.txt and so on) and returns its path. Called
// with empty text, it also makes the files that collect a child's output or its dialog report. The
// stream closes on return, so the text is on disk before a child starts.
std::string write_script(std::string_view script) {
  static int serial = 0;
  static ScriptDir dir;
  std::error_code ec;
  fs::create_directories(dir.path, ec);
  fs::path f = dir.path / ("s" + std::to_string(++serial) + ".txt");
  std::ofstream out(f, std::ios::binary | std::ios::trunc);
  out << script;
  return f.string();
}

// When neither place has the program, the first path is returned and the start fails on that one.
fs::path program_path(const std::string& program) {
  fs::path p = plat::paths::bin_dir() / program;
  std::error_code ec;
  if (fs::exists(p, ec)) return p;
  // Test programs live in tests/ beside bin/ when SAVERS_BIN is not set.
  fs::path sibling = plat::paths::bin_dir().parent_path() / "bin" / program;
  return fs::exists(sibling, ec) ? sibling : p;
}

// Starts the program without waiting and returns its process id, or -1 when it could not be
// started. An empty script_file means no script; an empty out_file leaves the output where the
// test's own goes.
int spawn(const std::string& program, const std::vector<std::string>& args,
          const std::string& script_file, const std::string& out_file) {
  // The child reads the settings the test wrote, as a program started by this one would.
  plat::settings::flush_all();
  // Exit codes need children that are not reaped automatically (a test driver may
  // have inherited SIGCHLD ignored).
  ::signal(SIGCHLD, SIG_DFL);
  std::string path = program_path(program).string();
  std::vector<std::string> argv_s{path};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  // The pointers are taken only once argv_s is complete, since a later push_back could move the
  // strings. The same holds for envp below.
  std::vector<char*> argv;
  for (auto& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_s;
  for (char** e = environ; *e; ++e) {
    std::string v(*e);
    // An inherited script is dropped, so a child started without one doesn't run the test's own.
    if (v.rfind("SAVERS_SCRIPT=", 0) == 0) continue;
    env_s.push_back(v);
  }
  if (!script_file.empty()) env_s.push_back("SAVERS_SCRIPT=" + script_file);
  std::vector<char*> envp;
  for (auto& e : env_s) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (!out_file.empty()) {
    posix_spawn_file_actions_addopen(&fa, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Stderr shares the descriptor opened for stdout, so both land in one file in the order
    // written.
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
  }
  pid_t pid = -1;
  int rc = posix_spawn(&pid, path.c_str(), &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  return rc == 0 ? pid : -1;
}

// Polls every 5 ms. Returns the exit code, -1 when a signal ended the child or it can't be waited
// for, and -2 when time ran out and it still runs. The child is looked at before the clock, so
// even a timeout of 0 notices one that has ended.
int wait_pid(int pid, int timeout_ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    int st = 0;
    pid_t r = ::waitpid(pid, &st, WNOHANG);
    if (r == pid) return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    if (r < 0) return -1;
    if (std::chrono::steady_clock::now() >= end) return -2;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace

int run_in_process(WinMainProc entry, const std::vector<std::string>& args,
                   std::string_view script, const std::string& program_name) {
  std::string file;
  const char* old = std::getenv("SAVERS_SCRIPT");
  // Copied because the setenv below may invalidate the pointer getenv gave.
  std::string saved = old ? old : "";
  if (!script.empty()) {
    file = write_script(script);
    ::setenv("SAVERS_SCRIPT", file.c_str(), 1);
  } else {
    ::unsetenv("SAVERS_SCRIPT");
  }
  std::vector<std::string> argv_s{program_name};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Each run starts as a process would: the clock at its start (script times count
  // from there) and no menu choice left from an earlier run.
  plat::clock::restart();
  plat::user::choose_menu_item(0);
  int code = plat::run_winmain(static_cast<int>(argv_s.size()), argv.data(), entry);
  plat::user::end_of_program();
  if (old) ::setenv("SAVERS_SCRIPT", saved.c_str(), 1); else ::unsetenv("SAVERS_SCRIPT");
  if (!file.empty()) {
    std::error_code ec;
    fs::remove(file, ec);
  }
  return code;
}

ChildResult run_child(const std::string& program, const std::vector<std::string>& args,
                      std::string_view script, int timeout_ms) {
  ChildResult r;
  std::string sf = script.empty() ? std::string() : write_script(script);
  // The output file exists before the start, so reading it works even when the program never ran.
  std::string of = write_script("");
  int pid = spawn(program, args, sf, of);
  if (pid > 0) {
    int c = wait_pid(pid, timeout_ms);
    if (c == -2) {
      ::kill(pid, SIGKILL);
      // Collects the killed child so that no zombie stays behind.
      wait_pid(pid, 1000);
      c = -1;
    }
    r.exit_code = c;
  }
  std::ifstream in(of, std::ios::binary);
  r.output.assign(std::istreambuf_iterator<char>(in), {});
  std::error_code ec;
  if (!sf.empty()) fs::remove(sf, ec);
  fs::remove(of, ec);
  return r;
}

// The child inherits the variable naming an empty file and reports into it, one fault a line. An
// empty result therefore means exit code 0 and no lines. A failing exit with no lines, say code 3,
// becomes one fault of its own.
std::vector<std::string> dialog_caption_faults(const std::string& program) {
  const std::string file = write_script("");
  ::setenv("SAVERS_CHECK_DIALOGS", file.c_str(), 1);
  ChildResult r = run_child(program, {});
  ::unsetenv("SAVERS_CHECK_DIALOGS");
  std::vector<std::string> faults;
  std::ifstream in(file, std::ios::binary);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) faults.push_back(line);
  std::error_code ec;
  fs::remove(file, ec);
  if (r.exit_code != 0 && faults.empty())
    faults.push_back(program + " did not check its dialogs (exit " + std::to_string(r.exit_code) + "): " + r.output);
  return faults;
}

Child::Child(const std::string& program, const std::vector<std::string>& args,
             std::string_view script) {
  // The script file is kept until the destructor, as the child runs on after this returns.
  if (!script.empty()) script_file_ = write_script(script);
  pid_ = spawn(program, args, script_file_, "/dev/null");
}

Child::~Child() {
  kill();
  if (!script_file_.empty()) {
    std::error_code ec;
    fs::remove(script_file_, ec);
  }
}

// An end seen here also collects the child. The id is then cleared, because the system may give it
// to another process that kill() would hit.
bool Child::running() {
  if (pid_ <= 0) return false;
  int st;
  pid_t r = ::waitpid(pid_, &st, WNOHANG);
  if (r == pid_) {
    exit_code_ = WIFEXITED(st) ? WEXITSTATUS(st) : -1;  // wait() still reports it
    pid_ = -1;
    return false;
  }
  return r == 0;
}

int Child::wait(int timeout_ms) {
  if (pid_ <= 0) return exit_code_;
  int c = wait_pid(pid_, timeout_ms);
  // On a timeout the id is kept, so the caller can wait again or kill the child.
  if (c == -2) return -1;
  pid_ = -1;
  exit_code_ = c;
  return c;
}

// Does nothing once the end has been collected. After a kill, wait() returns -1.
void Child::kill() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    wait_pid(pid_, 2000);
    pid_ = -1;
  }
}

std::vector<std::uint32_t> screen_pixels(int* width, int* height) {
  std::vector<std::uint32_t> px;
  plat::gdi::screen_rgb(px);
  auto si = plat::gdi::screen_info();
  if (width) *width = si.width;
  if (height) *height = si.height;
  return px;
}

std::uint32_t screen_pixel(int x, int y) { return plat::gdi::screen_rgb_at(x, y); }

}  // namespace plat::testing
