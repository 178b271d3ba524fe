// EPS pictures: our own small reader finds the PostScript section and its bounding box,
// and Ghostscript, run as a separate program in its safe mode, renders it to a PNG file
// that the PNG reader reads back. PostScript is a programming language: the renderer
// gets no shell, no input, a clean environment, its own empty temporary folder (the
// only place its safe mode lets it touch), limits on CPU time, memory and file size,
// no new privileges, and is killed after 10 seconds of real time. It does not outlive
// the program: it dies with the thread that started it, and the program's end (exit,
// SIGTERM, SIGHUP) kills it and removes its folder.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gdi/dib.h"
#include "gdi/gdi_internal.h"
#include "gdi/pictures/pictures.h"
#include "kernel/clock.h"
#include "kernel/eventlog.h"
#include "kernel/signals.h"

namespace plat::gdi {
namespace {

constexpr std::uint8_t kDosEpsMagic[4] = {0xC5, 0xD0, 0xD3, 0xC6};
constexpr std::size_t kDosEpsHeader = 30;
constexpr double kMaxCoordinate = 1e9;  // points; far beyond any picture, far inside int64
constexpr auto kTimeLimit = std::chrono::seconds(10);
constexpr rlim_t kCpuSeconds = 15;  // a backstop: the real-time limit comes first
constexpr rlim_t kMemoryBytes = rlim_t{2} << 30;

std::uint32_t le32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

bool blank(char c) { return c == ' ' || c == '\t'; }

// One DSC number: an optional sign, digits and an optional fraction; no exponent.
bool read_number(const char*& p, const char* end, double& v) {
  while (p < end && blank(*p)) ++p;
  bool neg = p < end && *p == '-';
  if (p < end && (*p == '-' || *p == '+')) ++p;
  double whole = 0, scale = 1;
  int digits = 0;
  while (p < end && *p >= '0' && *p <= '9') {
    whole = whole * 10 + (*p++ - '0');
    if (++digits > 10) return false;
  }
  if (p < end && *p == '.') {
    ++p;
    while (p < end && *p >= '0' && *p <= '9') {
      if (scale > 1e-9) whole += (*p - '0') * (scale /= 10);
      ++p, ++digits;
    }
  }
  if (digits == 0 || whole > kMaxCoordinate) return false;
  v = neg ? -whole : whole;
  return true;
}

// The four numbers after "%%BoundingBox:", widened to whole points; false for anything
// else on the line, or an empty box.
bool read_box(const char* p, const char* end, EpsHeader& out) {
  double v[4];
  for (double& x : v)
    if (!read_number(p, end, x)) return false;
  while (p < end && blank(*p)) ++p;
  if (p != end) return false;
  std::int64_t llx = static_cast<std::int64_t>(std::floor(v[0])), lly = static_cast<std::int64_t>(std::floor(v[1]));
  std::int64_t urx = static_cast<std::int64_t>(std::ceil(v[2])), ury = static_cast<std::int64_t>(std::ceil(v[3]));
  if (urx <= llx || ury <= lly) return false;
  out.llx = llx, out.lly = lly, out.urx = urx, out.ury = ury;
  return true;
}

std::mutex renderer_mutex;
std::string& renderer_path() {
  static std::string path = "/usr/bin/gs";
  return path;
}

std::string renderer() {
  std::lock_guard g(renderer_mutex);
  return renderer_path();
}

bool refuse(const std::string& why) {
  plat::event("EPS picture not shown: " + why);
  return false;
}

// The renderers' folders and running renderers of this process, so that its end takes
// them along. A forked child inherits the list but leaves its parent's entries alone.
struct Scratch {
  std::uint64_t id = 0;
  pid_t owner = 0;
  std::string folder;  // emptied once removed
  pid_t child = 0;     // the running renderer, if any
  int pidfd = -1;      // the renderer's process descriptor, when the system has them
};

struct Scratches {
  std::mutex m;
  std::vector<Scratch> list;
  std::uint64_t next = 1;
  pid_t ending = 0;  // the process whose end has begun: nothing new starts in it
};

Scratches& scratches() {
  static auto* s = new Scratches;  // never destroyed: worker threads may still run at exit
  return *s;
}

Scratch* find_scratch(Scratches& s, std::uint64_t id) {
  for (Scratch& e : s.list)
    if (e.id == id) return &e;
  return nullptr;
}

bool program_ending() {
  Scratches& s = scratches();
  std::lock_guard g(s.m);
  return s.ending == ::getpid();
}

// Waits up to `limit` for a killed renderer to have ended (reaped or not).
void wait_until_ended(const Scratch& e, std::chrono::milliseconds limit) {
  if (e.pidfd >= 0) {
    pollfd p{e.pidfd, POLLIN, 0};
    while (::poll(&p, 1, static_cast<int>(limit.count())) < 0 && errno == EINTR) {
    }
    return;
  }
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(e.child), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0 ||
        std::chrono::steady_clock::now() >= deadline)
      return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void kill_renderer(const Scratch& e) {
  if (e.pidfd >= 0)
    ::syscall(SYS_pidfd_send_signal, e.pidfd, SIGKILL, nullptr, 0);
  else
    ::kill(e.child, SIGKILL);
}

// The program's end: kills this process's renderers, removes their folders and lets no
// new render start. Renderer threads still running find their folders gone and their
// renderers ended, and go quietly.
void end_renderers() {
  Scratches& s = scratches();
  std::lock_guard g(s.m);
  const pid_t me = ::getpid();
  s.ending = me;
  for (Scratch& e : s.list) {
    if (e.owner != me) continue;
    if (e.child > 0) {
      kill_renderer(e);
      wait_until_ended(e, std::chrono::seconds(2));  // a folder it still writes to would stay
    }
    std::error_code ec;
    if (!e.folder.empty()) std::filesystem::remove_all(e.folder, ec);
    e.folder.clear();
  }
}

void end_with_the_program() {
  static std::once_flag at_exit;
  std::call_once(at_exit, [] { std::atexit(end_renderers); });
  plat::signals::at_ending_signal(end_renderers);  // again in a forked child
}

// A folder of our own under the host's temporary folder, removed with everything in it
// when done or when the program ends, whichever comes first.
class PrivateFolder {
 public:
  PrivateFolder() {
    end_with_the_program();
    std::error_code ec;
    std::string tmpl = (std::filesystem::temp_directory_path(ec) / "plat-eps-XXXXXX").string();
    if (ec) tmpl = "/tmp/plat-eps-XXXXXX";
    Scratches& s = scratches();
    std::lock_guard g(s.m);
    if (s.ending == ::getpid() || !::mkdtemp(tmpl.data())) return;
    path_ = tmpl;
    id_ = s.next++;
    s.list.push_back(Scratch{id_, ::getpid(), path_});
  }
  ~PrivateFolder() {
    if (path_.empty()) return;
    Scratches& s = scratches();
    std::lock_guard g(s.m);
    auto it = std::find_if(s.list.begin(), s.list.end(), [&](const Scratch& e) { return e.id == id_; });
    if (it == s.list.end()) return;
    std::error_code ec;
    if (!it->folder.empty()) std::filesystem::remove_all(it->folder, ec);
    if (it->pidfd >= 0) ::close(it->pidfd);
    s.list.erase(it);
  }
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  bool ok() const { return !path_.empty(); }
  std::string file(const char* name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

  // Records the running renderer, for the program's end; false when that end has
  // begun (the caller stops the renderer itself).
  bool track(pid_t child) const {
    int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));  // -1 on systems without
    Scratches& s = scratches();
    std::lock_guard g(s.m);
    Scratch* e = find_scratch(s, id_);
    if (!e || s.ending == ::getpid()) {
      if (pidfd >= 0) ::close(pidfd);
      return false;
    }
    e->child = child;
    e->pidfd = pidfd;
    return true;
  }
  // Before the renderer is reaped, so the program's end never signals a reused id.
  void untrack() const {
    Scratches& s = scratches();
    std::lock_guard g(s.m);
    Scratch* e = find_scratch(s, id_);
    if (!e) return;
    if (e->pidfd >= 0) ::close(e->pidfd);
    e->child = 0;
    e->pidfd = -1;
  }

 private:
  std::string path_;
  std::uint64_t id_ = 0;
};

bool write_bytes(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return static_cast<bool>(f.flush());
}

// The first line the renderer wrote to its error output, for the event line.
std::string first_error_line(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::string line;
  while (std::getline(f, line)) {
    if (line.size() > 120) line.resize(120);
    while (!line.empty() && (line.back() == '\r' || blank(line.back()))) line.pop_back();
    if (!line.empty()) return line;
  }
  return "no message";
}

// Ended: the system reaped the child for us (SIGCHLD ignored by whoever started the
// program), so its exit status is lost and only its picture can tell.
enum class Run { Done, Ended, Failed, TimedOut, NotStarted };

// Runs the renderer in `dir` and waits for it, up to the time limit. The child gets
// /dev/null as input, the file `err` as output and error output, and no other file.
// It dies with the thread that forked it (the parent-death signal follows the thread,
// not the process), so that thread is the one that waits for it to the end.
Run run_renderer(const std::string& program, const std::vector<std::string>& args, const PrivateFolder& dir,
                 rlim_t max_file) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // Nothing of ours reaches it: GS_OPTIONS or GS_LIB could switch the safe mode off or
  // swap its start-up files. TMPDIR is the one folder the safe mode leaves it.
  std::string tmp = "TMPDIR=" + dir.path();
  char path_var[] = "PATH=/usr/bin:/bin";
  char lang_var[] = "LC_ALL=C";
  char* envp[] = {path_var, lang_var, tmp.data(), nullptr};
  // Above the standard descriptors, so the child's dup2 always makes a fresh one
  // (dup2 of a descriptor onto itself would keep its close-on-exec flag).
  auto above_std = [](int fd) {
    if (fd < 0 || fd > 2) return fd;
    int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    ::close(fd);
    return moved;
  };
  int in = above_std(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  int err = above_std(::open(dir.file("err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  if (in < 0 || err < 0) {
    if (in >= 0) ::close(in);
    if (err >= 0) ::close(err);
    return Run::NotStarted;
  }
  const std::string& cwd = dir.path();
  const pid_t parent = ::getpid();
  pid_t pid = ::fork();
  if (pid == 0) {
    // Only async-signal-safe calls from here to exec. A parent gone before the
    // parent-death signal was set shows in getppid.
    const rlimit cpu{kCpuSeconds, kCpuSeconds + 1}, mem{kMemoryBytes, kMemoryBytes}, file{max_file, max_file},
        none{0, 0};
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent ||
        ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::dup2(in, 0) < 0 || ::dup2(err, 1) < 0 ||
        ::dup2(err, 2) < 0 || ::chdir(cwd.c_str()) != 0 ||
        ::setrlimit(RLIMIT_CPU, &cpu) != 0 || ::setrlimit(RLIMIT_AS, &mem) != 0 ||
        ::setrlimit(RLIMIT_FSIZE, &file) != 0 || ::setrlimit(RLIMIT_CORE, &none) != 0)
      ::_exit(127);
    ::close_range(3, ~0U, 0);
    sigset_t all;
    ::sigemptyset(&all);
    ::sigprocmask(SIG_SETMASK, &all, nullptr);
    ::execve(program.c_str(), argv.data(), envp);
    ::_exit(127);
  }
  ::close(in);
  ::close(err);
  if (pid < 0) return Run::NotStarted;
  Run run = Run::Done;
  if (!dir.track(pid)) {
    ::kill(pid, SIGKILL);  // the program is ending
    run = Run::NotStarted;
  }
  auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
  auto pause = std::chrono::milliseconds(1);
  // Seen to have ended without reaping it: it is reaped only once no longer tracked.
  while (run == Run::Done) {
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0) {
      if (info.si_pid == pid) break;
    } else if (errno == ECHILD) {
      run = Run::Ended;
      break;
    } else if (errno != EINTR) {
      run = Run::Failed;
    }
    if (run == Run::Done && std::chrono::steady_clock::now() >= deadline) run = Run::TimedOut;
    if (run != Run::Done) {
      ::kill(pid, SIGKILL);
      break;
    }
    // The renderer is another process, which the virtual clock does not see: read the
    // clock as a thread that computes does (each read moves it 1 us, and a thread that
    // reads is never set aside), so the clock does not jump on to the next deadline
    // while the renderer works and a rendering takes no more virtual time than a decoding.
    plat::clock::unix_seconds();
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(20));
  }
  dir.untrack();
  int status = 0;
  pid_t r;
  while ((r = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
  }
  if (run != Run::Done) return run;
  if (r != pid) return Run::Ended;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Run::Done : Run::Failed;
}

}  // namespace

bool parse_eps_header(const std::uint8_t* data, std::size_t size, EpsHeader& out) {
  out = EpsHeader{};
  if (!data) return false;
  std::size_t at = 0, n = size;
  if (size >= 4 && std::memcmp(data, kDosEpsMagic, 4) == 0) {
    if (size < kDosEpsHeader) return false;
    std::size_t off = le32(data + 4), len = le32(data + 8);
    if (off < kDosEpsHeader || len == 0 || off > size || len > size - off) return false;
    at = off, n = len;
  }
  const char* ps = reinterpret_cast<const char*>(data + at);
  if (n < 4 || std::memcmp(ps, "%!PS", 4) != 0) return false;
  static constexpr char kKey[] = "%%BoundingBox:";
  constexpr std::size_t kKeyLen = sizeof kKey - 1;
  bool atend = false, found = false;
  const char* end = ps + n;
  for (const char* line = ps; line < end;) {
    const char* e = line;
    while (e < end && *e != '\r' && *e != '\n') ++e;
    if (static_cast<std::size_t>(e - line) >= kKeyLen && std::memcmp(line, kKey, kKeyLen) == 0) {
      const char* p = line + kKeyLen;
      while (p < e && blank(*p)) ++p;
      if (static_cast<std::size_t>(e - p) >= 7 && std::memcmp(p, "(atend)", 7) == 0) {
        atend = true;
      } else if (read_box(p, e, out)) {
        found = true;
        if (!atend) break;  // the header's box; with "(atend)" the last one counts
      }
    }
    line = e;
    if (line < end && *line == '\r') ++line;
    if (line < end && *line == '\n') ++line;
  }
  if (!found) {
    out = EpsHeader{};
    return false;
  }
  out.ps_offset = at;
  out.ps_size = n;
  return true;
}

void set_eps_renderer(const std::string& path) {
  std::lock_guard g(renderer_mutex);
  renderer_path() = path;
}

bool eps_renderer_available() {
  std::string gs = renderer();
  return !gs.empty() && ::access(gs.c_str(), X_OK) == 0;
}

bool decode_eps(const std::uint8_t* data, std::size_t size, RasterPicture& out) {
  out = RasterPicture{};
  EpsHeader h;
  if (!parse_eps_header(data, size, h)) return refuse("no PostScript with a bounding box");
  if (!picture_size_ok(h.width(), h.height()))
    return refuse("its bounding box of " + std::to_string(h.width()) + " x " + std::to_string(h.height()) +
                  " points is beyond the picture size limit");
  std::string gs = renderer();
  if (!eps_renderer_available()) return refuse("Ghostscript (" + (gs.empty() ? "none" : gs) + ") is not installed");
  PrivateFolder dir;
  if (!dir.ok() || !write_bytes(dir.file("in.eps"), data + h.ps_offset, h.ps_size))
    return !program_ending() && refuse("no temporary folder for Ghostscript");
  // The output is a PNG of the box's size; its limit leaves room for a PNG that
  // compresses nothing and for the renderer's own temporary files.
  const rlim_t max_file = static_cast<rlim_t>(h.width() * h.height() * 4) + (rlim_t{16} << 20);
  // Our own file names only, relative to the folder it runs in: nothing of the
  // picture's name reaches the command line, and "--" ends the options anyway.
  const std::vector<std::string> args = {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dNOPROMPT", "-dEPSCrop",
                                         "-dLastPage=1", "-r72", "-dTextAlphaBits=4", "-dGraphicsAlphaBits=4",
                                         "-sDEVICE=png16m", "-sOutputFile=out.png", "--", "in.eps"};
  const Run run = run_renderer(gs, args, dir, max_file);
  if (program_ending()) return false;  // quietly: the event log may be gone already
  switch (run) {
    case Run::NotStarted: return refuse("Ghostscript could not be started");
    case Run::TimedOut: return refuse("Ghostscript took more than 10 seconds and was stopped");
    case Run::Failed: return refuse("Ghostscript refused it: " + first_error_line(dir.file("err.txt")));
    case Run::Done:
    case Run::Ended: break;
  }
  if (!load_image_file(dir.file("out.png"), out.w, out.h, out.pixels) || !picture_size_ok(out.w, out.h) ||
      out.pixels.size() != static_cast<std::size_t>(out.w) * static_cast<std::size_t>(out.h)) {
    out = RasterPicture{};
    return refuse("Ghostscript drew no readable picture");
  }
  return true;
}

}  // namespace plat::gdi
