// Tests on a real display: Xvfb, Xlib screenshots, xdotool and the x11_host helper.
#include "testing/programs/xdisplay.h"

#include <gtest/gtest.h>

// Before Xlib: its macros (None, Success ...) would clash with the platform's names.
#include "winapi.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "testing/programs/runner.h"

// Starts helper processes (an X server, a window manager, a tray, a host window) for tests and
// looks at the display through short Xlib connections. Children are started with posix_spawn and
// collected by wait_child; a constructor returns only after its child has shown itself ready or
// the start has failed, and most leave the cause in why_. DisplayTest points DISPLAY and
// XAUTHORITY at one server shared by the whole test program, and OwnDisplayTest can swap in a
// server of its own. The environment is what joins the parts: Conn, xdotool and spawned programs
// find the display there, so it has to be set before they are used. Teardown runs backwards,
// clients before their server.
extern char** environ;

namespace plat::testing {
namespace {

namespace fs = std::filesystem;

// Whether an executable is on the PATH.
bool on_path(const std::string& name) {
  // Without a PATH the two usual folders are searched. Empty entries are skipped rather than read
  // as the current folder. The last entry has no colon, so its end is the string's size; start
  // then becomes size + 1 and the loop stops.
  const char* path = std::getenv("PATH");
  std::string p = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= p.size()) {
    std::size_t end = p.find(':', start);
    if (end == std::string::npos) end = p.size();
    std::string dir = p.substr(start, end - start);
    if (!dir.empty() && ::access((dir + "/" + name).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// An Xauthority entry: the family, address, display number, name and data, each
// length big-endian.
void put16(std::string& out, std::size_t v) {
  // High byte first: the 18 characters of the cookie's name give the length bytes 00 12.
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
  out.push_back(static_cast<char>(v & 0xFF));
}
std::string auth_entry(const std::string& number, const std::string& cookie) {
  std::string e;
  // With this family the entry matches whatever the host is called, so the address stays empty
  // (length 0).
  put16(e, 0xFFFF);  // any address
  put16(e, 0);
  put16(e, number.size());
  e += number;
  const std::string name = "MIT-MAGIC-COOKIE-1";
  put16(e, name.size());
  e += name;
  put16(e, cookie.size());
  e += cookie;
  return e;
}

bool write_file(const std::string& path, const std::string& bytes) {
  // Mode 0600 because the files written here hold the display's cookie. The mode counts only when
  // the file is created.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return false;
  // A short write counts as a failure; it is not continued.
  bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  ::close(fd);
  return ok;
}

// Waits for a child; its exit code, or -1 when it did not end in time (then killed).
int wait_child(int pid, int timeout_ms) {
  // The lambda hands the exit code out through pid itself, coded as a negative number: code 0
  // becomes -1, code 3 becomes -4, and death by a signal counts as 128 and becomes -129. Until the
  // child has ended pid stays positive, so the kill after a timeout still names the right process.
  bool ended = eventually(
      [&] {
        int st = 0;
        // The child must still be collectable here, which is why the callers set SIGCHLD to its
        // default before they spawn: with SIGCHLD ignored the system discards the exit status and
        // waitpid finds no child.
        pid_t r = ::waitpid(pid, &st, WNOHANG);
        if (r == pid) {
          pid = -(WIFEXITED(st) ? WEXITSTATUS(st) : 128) - 1;
          return true;
        }
        return false;
      },
      timeout_ms);
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
  }
  // Undoes the coding above: -4 gives 3, -129 gives 128. Since real codes are never negative, -1
  // is free to mean a timeout.
  return -pid - 1;
}

// The server shared by the tests of this program, made by the first DisplayTest::SetUp and deleted
// at exit. A server that failed to start is kept too, so later tests skip with the same reason
// instead of trying again.
XServer* g_server = nullptr;

// The folder of the running test program, where HostWindow looks for its helper; the current
// folder if the link can't be read.
fs::path tests_dir() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path(".") : self.parent_path();
}

}  // namespace

// ---- XServer --------------------------------------------------------------------------

XServer::XServer(int width, int height) {
  if (!on_path("Xvfb")) {
    why_ = "Xvfb is not installed (scripts/setup installs it)";
    return;
  }
  char tmpl[] = "/tmp/savers-xvfb-XXXXXX";
  if (!::mkdtemp(tmpl)) {
    why_ = "no temporary folder for Xvfb";
    return;
  }
  dir_ = tmpl;
  std::string cookie(16, '\0');
  {
    std::ifstream r("/dev/urandom", std::ios::binary);
    r.read(cookie.data(), static_cast<std::streamsize>(cookie.size()));
  }
  std::string server_auth = dir_ + "/server";
  // The server picks its display number only after it has started, so this file is written under
  // number 0. The clients' file, written at the end, carries the same cookie under the real
  // number, by which Xlib looks it up.
  write_file(server_auth, auth_entry("0", cookie));
  int fds[2];
  if (::pipe(fds) != 0) {
    why_ = "no pipe";
    return;
  }
  std::string size = std::to_string(width) + "x" + std::to_string(height) + "x24";
  // The child inherits the write end under the same descriptor number, so the number can be passed
  // as an argument.
  std::string fd = std::to_string(fds[1]);
  // With -noreset the server keeps its state when the last client leaves. The helpers here open
  // and close a connection for each look, and a reset in between would lose things such as the
  // background set by set_root.
  std::vector<std::string> args{"Xvfb", "-displayfd", fd, "-screen", "0", size, "-nolisten", "tcp", "-auth",
                                server_auth, "-noreset"};
  // The pointers lead into the strings of args, so args must neither change nor go out of scope
  // before the spawn.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // The read end stays with the test alone. The test in turn closes its copy of the write end
  // after the spawn, so if Xvfb dies the read below meets the end of the pipe instead of waiting
  // out the 15 seconds.
  posix_spawn_file_actions_addclose(&fa, fds[0]);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, (dir_ + "/log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::signal(SIGCHLD, SIG_DFL);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, "Xvfb", &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  ::close(fds[1]);
  if (rc != 0) {
    ::close(fds[0]);
    why_ = "Xvfb could not be started";
    return;
  }
  // Xvfb writes the display number it chose once it accepts connections.
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (std::chrono::steady_clock::now() < end) {
    int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    end - std::chrono::steady_clock::now()).count());
    // At least 1 ms, because the deadline can pass between the loop's check and this line, and a
    // negative timeout would make poll wait forever.
    if (::poll(&p, 1, std::max(1, left)) <= 0) break;
    char c;
    ssize_t n = ::read(fds[0], &c, 1);
    if (n <= 0 || c == '\n') break;
    number.push_back(c);
  }
  ::close(fds[0]);
  // No digit arrived: the server died, closed the pipe or took longer than 15 seconds. pid_ is not
  // set on this path, so the child is ended and collected right here.
  if (number.empty()) {
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    why_ = "Xvfb did not start (see its log in " + dir_ + ")";
    return;
  }
  pid_ = pid;
  // Number 99, for example, gives the display name ":99".
  display_ = ":" + number;
  xauth_ = dir_ + "/client";
  write_file(xauth_, auth_entry(number, cookie));
}

XServer::~XServer() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    // The result doesn't matter: after 3 seconds wait_child kills the server itself. Either way it
    // is gone before its folder is removed.
    if (wait_child(pid_, 3000) == -1) {}
  }
  if (!dir_.empty()) {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
}

// ---- DisplayTest ----------------------------------------------------------------------

namespace {

// A program's window may go between being listed and being read: such an error only
// makes that look fail (the test looks again), where Xlib's own handler would end the
// test program.
int ignore_x_errors(Display*, XErrorEvent*) { return 0; }

}  // namespace

void DisplayTest::SetUp() {
  TempRoot::SetUp();
  XSetErrorHandler(ignore_x_errors);
  if (!g_server) {
    g_server = new XServer(kWidth, kHeight);
    // The server ends with the test program.
    std::atexit([] {
      delete g_server;
      g_server = nullptr;
    });
  }
  if (!g_server->ok()) GTEST_SKIP() << "no X server for this test: " << g_server->why();
  const char* d = std::getenv("DISPLAY");
  const char* a = std::getenv("XAUTHORITY");
  // Remembered apart from the values, so that TearDown can tell a variable that was unset from one
  // that was empty and unset it again.
  had_display_ = d != nullptr;
  had_xauth_ = a != nullptr;
  old_display_ = d ? d : "";
  old_xauth_ = a ? a : "";
  ::setenv("DISPLAY", g_server->display().c_str(), 1);
  ::setenv("XAUTHORITY", g_server->xauthority().c_str(), 1);
  // Programs started by the test run on the display, on the real clock (the root
  // fixture puts these two back).
  ::setenv("SAVERS_BACKEND", "sdl", 1);
  ::setenv("SAVERS_CLOCK", "real", 1);
}

void DisplayTest::TearDown() {
  if (had_display_) ::setenv("DISPLAY", old_display_.c_str(), 1); else ::unsetenv("DISPLAY");
  if (had_xauth_) ::setenv("XAUTHORITY", old_xauth_.c_str(), 1); else ::unsetenv("XAUTHORITY");
  TempRoot::TearDown();
}

namespace {

// One connection for the length of a scope, to the display DISPLAY names at that moment; d is null
// when it can't be opened, which users must check. Opening anew each time lets the same helpers
// follow OwnDisplayTest to another server.
struct Conn {
  Display* d = nullptr;
  Conn() { d = XOpenDisplay(nullptr); }
  ~Conn() {
    if (d) XCloseDisplay(d);
  }
};

// The process id a window states about itself, or -1 when it states none or is already gone.
long window_pid(Display* d, Window w) {
  // True asks for the atom only if it exists already. If no client has ever named it, no window
  // can carry the property.
  Atom pid_atom = XInternAtom(d, "_NET_WM_PID", True);
  if (pid_atom == None) return -1;
  Atom type = None;
  int format = 0;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  long pid = -1;
  if (XGetWindowProperty(d, w, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &n, &after, &data) ==
          Success &&
      data && n == 1 && format == 32)
    pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
  if (data) XFree(data);
  return pid;
}

}  // namespace

// Looks only at direct children of the root, which fits a display without a window manager; under
// one that frames windows, use windows_anywhere. Returns at the first look that finds a visible
// window of the process, or an empty list after the timeout.
std::vector<XWindow> DisplayTest::wait_for_windows(int pid, int timeout_ms) {
  std::vector<XWindow> out;
  eventually(
      [&] {
        // Each look starts afresh; otherwise windows from an earlier look that have since gone
        // could remain in the list.
        out.clear();
        Conn c;
        if (!c.d) return false;
        Window root = DefaultRootWindow(c.d), parent = 0, *kids = nullptr;
        unsigned n = 0;
        if (!XQueryTree(c.d, root, &root, &parent, &kids, &n)) return false;
        for (unsigned i = 0; i < n; ++i) {
          XWindowAttributes a{};
          if (!XGetWindowAttributes(c.d, kids[i], &a) || a.map_state != IsViewable) continue;
          if (window_pid(c.d, kids[i]) != pid) continue;
          XWindow w;
          w.id = kids[i];
          w.x = a.x;
          w.y = a.y;
          w.width = a.width;
          w.height = a.height;
          char* name = nullptr;
          if (XFetchName(c.d, kids[i], &name) && name) {
            w.title = name;
            XFree(name);
          }
          out.push_back(w);
        }
        if (kids) XFree(kids);
        return !out.empty();
      },
      timeout_ms);
  return out;
}

namespace {

// Walks down the window tree, because a window manager puts a program's window inside a frame that
// belongs to another process. A window of the process is listed without looking inside it, so its
// own child windows don't appear. Hidden windows are left out with all they contain. Titles are
// not filled in.
void collect_windows(Display* d, Window parent, long pid, std::vector<XWindow>& out) {
  Window root = 0, up = 0, *kids = nullptr;
  unsigned n = 0;
  if (!XQueryTree(d, parent, &root, &up, &kids, &n)) return;
  for (unsigned i = 0; i < n; ++i) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d, kids[i], &a) || a.map_state != IsViewable) continue;
    if (window_pid(d, kids[i]) != pid) {
      collect_windows(d, kids[i], pid, out);
      continue;
    }
    XWindow w;
    w.id = kids[i];
    w.width = a.width;
    w.height = a.height;
    Window child = 0;
    // The attributes give a position relative to the parent, here perhaps a frame, so the window's
    // own corner (0, 0) is translated to root coordinates.
    XTranslateCoordinates(d, kids[i], root, 0, 0, &w.x, &w.y, &child);
    out.push_back(w);
  }
  if (kids) XFree(kids);
}

}  // namespace

// A single look without waiting; callers that expect a window to appear must repeat it, as
// give_steps does.
std::vector<XWindow> DisplayTest::windows_anywhere(long pid) {
  std::vector<XWindow> out;
  Conn c;
  if (c.d) collect_windows(c.d, DefaultRootWindow(c.d), pid, out);
  return out;
}

// Window 0 means the whole screen. On failure the picture stays empty, with size 0: the X server
// refuses, for instance, to read a window that is not visible, and the error handler set in SetUp
// turns that into a null image.
Picture DisplayTest::grab(unsigned long window) {
  Picture p;
  Conn c;
  if (!c.d) return p;
  Window w = window ? window : DefaultRootWindow(c.d);
  XWindowAttributes a{};
  if (!XGetWindowAttributes(c.d, w, &a)) return p;
  XImage* img = XGetImage(c.d, w, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                          AllPlanes, ZPixmap);
  if (!img) return p;
  p.width = a.width;
  p.height = a.height;
  p.rgb.resize(static_cast<std::size_t>(p.width) * p.height);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      p.rgb[static_cast<std::size_t>(y) * p.width + x] = static_cast<std::uint32_t>(XGetPixel(img, x, y) & 0xFFFFFF);
  XDestroyImage(img);
  return p;
}

bool DisplayTest::set_root(const Picture& p) {
  Conn c;
  if (!c.d) return false;
  Window root = DefaultRootWindow(c.d);
  if (p.rgb.empty()) {
    XSetWindowBackgroundPixmap(c.d, root, None);  // the server's own background
  } else {
    int screen = DefaultScreen(c.d);
    unsigned depth = static_cast<unsigned>(DefaultDepth(c.d, screen));
    // Created without data first, so that Xlib works out bytes_per_line for this depth and
    // padding; the buffer is sized from that.
    XImage* img = XCreateImage(c.d, DefaultVisual(c.d, screen), depth, ZPixmap, 0, nullptr,
                               static_cast<unsigned>(p.width), static_cast<unsigned>(p.height), 32, 0);
    if (!img) return false;
    std::vector<char> bytes(static_cast<std::size_t>(img->bytes_per_line) * static_cast<std::size_t>(p.height));
    img->data = bytes.data();
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) XPutPixel(img, x, y, p.at(x, y));
    Pixmap pix = XCreatePixmap(c.d, root, static_cast<unsigned>(p.width), static_cast<unsigned>(p.height), depth);
    GC gc = XCreateGC(c.d, pix, 0, nullptr);
    XPutImage(c.d, pix, gc, img, 0, 0, 0, 0, static_cast<unsigned>(p.width), static_cast<unsigned>(p.height));
    XFreeGC(c.d, gc);
    // XDestroyImage would otherwise free memory that the vector also frees.
    img->data = nullptr;  // the bytes belong to `bytes`
    XDestroyImage(img);
    // The window keeps the picture after the pixmap is freed.
    XSetWindowBackgroundPixmap(c.d, root, pix);
    XFreePixmap(c.d, pix);
  }
  // A new background is not painted until the window is cleared, and the sync makes sure the
  // server has done it before the caller goes on.
  XClearWindow(c.d, root);
  XSync(c.d, False);
  return true;
}

bool DisplayTest::save_png(const Picture& p, const std::string& path) {
  if (p.rgb.empty()) return false;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(p.width);
  image.height = static_cast<png_uint_32>(p.height);
  // The bytes in memory are blue, green, red, alpha, which is how a little-endian machine stores
  // 0xAARRGGBB.
  image.format = PNG_FORMAT_BGRA;
  std::vector<std::uint32_t> px(p.rgb);
  // The pictures have 0 in the top byte, which would be written as fully transparent: 0x00FF8000
  // becomes 0xFFFF8000.
  for (auto& v : px) v |= 0xFF000000u;
  return png_image_write_to_file(&image, path.c_str(), 0, px.data(), 0, nullptr) != 0;
}

bool DisplayTest::pointer(int* x, int* y) {
  Conn c;
  if (!c.d) return false;
  Window root = 0, child = 0;
  int wx = 0, wy = 0;
  unsigned mask = 0;
  return XQueryPointer(c.d, DefaultRootWindow(c.d), &root, &child, x, y, &wx, &wy, &mask);
}

bool DisplayTest::have_xdotool() { return on_path("xdotool"); }

void OwnDisplayTest::SetUp() {
  DisplayTest::SetUp();
  // GTEST_SKIP in the base class returns only from the base's SetUp, so the skip has to be asked
  // for here.
  if (IsSkipped()) return;
  if (!have_xdotool()) GTEST_SKIP() << "xdotool is not installed (scripts/setup installs it)";
}

void OwnDisplayTest::TearDown() {
  plat::reset_all();  // the back end closes before its display goes
  wm_.reset();
  server_.reset();
  DisplayTest::TearDown();
}

// Moves the test to a fresh server, with Openbox on it if wm is set. On false, *why holds the
// reason, so why must not be null. DisplayTest::SetUp has saved the earlier environment, and
// TearDown puts it back.
bool OwnDisplayTest::own_display(bool wm, std::string* why) {
  plat::reset_all();
  wm_.reset();
  // The new server is up before the old one is destroyed by the assignment; each chooses a free
  // display number, so they don't collide.
  server_ = std::make_unique<XServer>(kWidth, kHeight);
  if (!server_->ok()) {
    *why = server_->why();
    return false;
  }
  ::setenv("DISPLAY", server_->display().c_str(), 1);
  ::setenv("XAUTHORITY", server_->xauthority().c_str(), 1);
  if (wm) {
    wm_ = std::make_unique<Openbox>(*server_);
    if (!wm_->ok()) {
      *why = wm_->why();
      return false;
    }
  }
  plat::reset_all();
  return true;
}

void DisplayTest::expect_input_rule(const std::string& program, const std::vector<std::string>& args,
                                    const std::vector<InputStep>& steps) {
  // The pointer is somewhere else than the middle of the screen before the start.
  ASSERT_EQ(xdotool({"mousemove", "100", "100"}), 0);
  Child saver(program, args);
  auto wins = wait_for_windows(saver.pid());
  ASSERT_EQ(wins.size(), 1u) << program << " showed no window";
  EXPECT_EQ(wins[0].width, kWidth);
  EXPECT_EQ(wins[0].height, kHeight);
  for (const InputStep& s : steps) {
    std::string what;
    for (const std::string& a : s.xdotool) what += " " + a;
    SCOPED_TRACE("xdotool" + what);
    ASSERT_EQ(xdotool(s.xdotool), 0);
    // An ending step must bring exit code 0 within 10 seconds, and the steps after it are not run.
    if (s.ends) {
      EXPECT_EQ(saver.wait(10000), 0) << "did not end";
      return;
    }
    // The wait is for the program's end, so running out of time is the good case: the program has
    // outlived the input by 500 ms.
    ASSERT_FALSE(eventually([&] { return !saver.running(); }, 500)) << "ended";
  }
  saver.kill();
}

// The exit code of xdotool, or -1 when it can't be started or takes longer than 10 seconds.
int DisplayTest::xdotool(const std::vector<std::string>& args) {
  std::vector<std::string> all{"xdotool"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  ::signal(SIGCHLD, SIG_DFL);
  pid_t pid = -1;
  if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return wait_child(pid, 10000);
}

// ---- Openbox -------------------------------------------------------------------------

Openbox::Openbox(const XServer& server) {
  if (!server.ok()) {
    why_ = "no X server";
    return;
  }
  if (!on_path("openbox")) {
    why_ = "openbox is not installed (scripts/setup installs it)";
    return;
  }
  char tmpl[] = "/tmp/savers-openbox-XXXXXX";
  if (!::mkdtemp(tmpl)) {
    why_ = "no temporary folder for openbox";
    return;
  }
  dir_ = tmpl;
  // Its own display, and folders of its own: the user's settings and cache stay out.
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string v = *e;
    for (const char* name : {"DISPLAY=", "XAUTHORITY=", "XDG_CONFIG_HOME=", "XDG_CACHE_HOME=", "XDG_DATA_HOME="})
      if (v.rfind(name, 0) == 0) v.clear();
    // An emptied string marks a variable to leave out, so the values added below are the only ones
    // under these names.
    if (!v.empty()) env.push_back(v);
  }
  env.push_back("DISPLAY=" + server.display());
  env.push_back("XAUTHORITY=" + server.xauthority());
  env.push_back("XDG_CONFIG_HOME=" + dir_);
  env.push_back("XDG_CACHE_HOME=" + dir_);
  env.push_back("XDG_DATA_HOME=" + dir_);
  // Pointers are taken only once env is complete, since a later push_back could move the strings.
  std::vector<char*> envp;
  for (auto& v : env) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::vector<std::string> args{"openbox", "--sm-disable"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, (dir_ + "/log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Must follow the opening of descriptor 1, so that errors go to the same log.
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  ::signal(SIGCHLD, SIG_DFL);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, "openbox", &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) {
    why_ = "openbox could not be started";
    return;
  }
  // Ready when it owns the window manager selection and names itself on the root.
  const char* old_auth = std::getenv("XAUTHORITY");
  // A copy, because setenv may invalidate the pointer getenv returned.
  std::string saved = old_auth ? old_auth : "";
  ::setenv("XAUTHORITY", server.xauthority().c_str(), 1);
  // The display is passed by name, but Xlib finds the cookie file only through XAUTHORITY, hence
  // the swap around this call.
  Display* d = XOpenDisplay(server.display().c_str());
  if (old_auth) ::setenv("XAUTHORITY", saved.c_str(), 1); else ::unsetenv("XAUTHORITY");
  bool ready = d && eventually(
                        [&] {
                          if (XGetSelectionOwner(d, XInternAtom(d, "WM_S0", False)) == None) return false;
                          Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False), type = None;
                          int format = 0;
                          unsigned long n = 0, after = 0;
                          unsigned char* data = nullptr;
                          bool named = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW,
                                                          &type, &format, &n, &after, &data) == Success &&
                                       data && n == 1;
                          if (data) XFree(data);
                          return named;
                        },
                        15000);
  // Named, it may still be starting up: a window a program maps then can stay unmapped
  // for good. Ready once it frames a window of the test's (asked to map it again now
  // and then, as its first requests may go unheard).
  if (ready) {
    Window probe = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    int polls = 0;
    ready = eventually(
        [&] {
          // Asks on looks 0, 10, 20 and so on. The sync sends the request out and waits until the
          // server has handled it.
          if (polls++ % 10 == 0) {
            XMapWindow(d, probe);
            XSync(d, False);
          }
          Window root = 0, parent = 0, *kids = nullptr;
          unsigned n = 0;
          if (!XQueryTree(d, probe, &root, &parent, &kids, &n)) return false;
          if (kids) XFree(kids);
          // An unframed window is a direct child of the root; once the manager has put it into a
          // frame, its parent is another window.
          return parent != root;
        },
        15000);
    XDestroyWindow(d, probe);
    XSync(d, False);
  }
  if (d) XCloseDisplay(d);
  pid_ = pid;
  if (!ready) {
    why_ = "openbox did not take the screen (see its log in " + dir_ + ")";
    ::kill(pid_, SIGTERM);
    if (wait_child(pid_, 3000) == -1) {}
    // Already collected, so the destructor must not signal this number again: the system may have
    // given it to another process.
    pid_ = -1;
  }
}

Openbox::~Openbox() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    if (wait_child(pid_, 3000) == -1) {}
  }
  if (!dir_.empty()) {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
}

// ---- HostWindow -----------------------------------------------------------------------

HostWindow::HostWindow(int width, int height) {
  int in[2], out[2];
  if (::pipe(in) != 0) return;
  if (::pipe(out) != 0) {
    ::close(in[0]);
    ::close(in[1]);
    return;
  }
  std::string path = (tests_dir() / "x11_host").string();
  std::vector<std::string> args{path, std::to_string(width), std::to_string(height)};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, in[0], 0);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  // If the helper kept the write end of its own input, it would never see the end of that input
  // when the destructor closes to_.
  posix_spawn_file_actions_addclose(&fa, in[1]);
  posix_spawn_file_actions_addclose(&fa, out[0]);
  ::signal(SIGCHLD, SIG_DFL);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, path.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  ::close(in[0]);
  ::close(out[1]);
  // Stored before the check of rc, so that the destructor closes both pipes even if the helper did
  // not start.
  to_ = in[1];
  from_ = out[0];
  if (rc != 0) return;
  pid_ = pid;
  std::string line = read_line(5000);
  unsigned long hex = 0, dec = 0;
  // The helper states its window id in both forms, such as "0x200001 2097153". The id is taken
  // only if both are there and agree.
  if (std::sscanf(line.c_str(), "0x%lx %lu", &hex, &dec) == 2 && hex == dec) id_ = hex;
}

HostWindow::~HostWindow() {
  if (to_ >= 0) ::close(to_);  // the helper ends at the end of its input
  // A helper that has not ended after 2 seconds is killed. from_ is closed after that, so the
  // helper can still write while it ends.
  if (pid_ > 0 && wait_child(pid_, 2000) == -1) {}
  if (from_ >= 0) ::close(from_);
}

std::string HostWindow::hex() const {
  char b[32];
  std::snprintf(b, sizeof b, "0x%lx", id_);
  return b;
}

std::string HostWindow::decimal() const { return std::to_string(id_); }

std::string HostWindow::read_line(int timeout_ms) {
  std::string line;
  pollfd p{from_, POLLIN, 0};
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < end) {
    int left = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
    if (::poll(&p, 1, std::max(1, left)) <= 0) break;
    char c;
    // Reads byte by byte so that nothing beyond the newline is taken; it stays in the pipe for the
    // next call. On a timeout or the end of the pipe the part read so far is returned.
    if (::read(from_, &c, 1) <= 0 || c == '\n') break;
    line.push_back(c);
  }
  return line;
}

// One command, one reply: true only if the helper answers with exactly "ok" within 5 seconds.
bool HostWindow::command(const std::string& line) {
  std::string l = line + "\n";
  if (::write(to_, l.data(), l.size()) != static_cast<ssize_t>(l.size())) return false;
  return read_line(5000) == "ok";
}

// ---- SystemTray -----------------------------------------------------------------------

namespace {

// Whether a client owns the system-tray selection of screen 0.
bool tray_owned() {
  Conn c;
  return c.d && XGetSelectionOwner(c.d, XInternAtom(c.d, "_NET_SYSTEM_TRAY_S0", False)) != 0;
}

}  // namespace

SystemTray::SystemTray() {
  if (!on_path("trayer")) {
    why_ = "trayer is not installed (scripts/setup installs it)";
    return;
  }
  // With another tray there the wait below would succeed at once, whatever trayer did.
  if (tray_owned()) {
    why_ = "the display has a system tray already";
    return;
  }
  std::vector<std::string> args{"trayer", "--edge", "bottom", "--align", "left", "--height", "26"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  ::signal(SIGCHLD, SIG_DFL);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, "trayer", &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) {
    why_ = "trayer could not be started";
    return;
  }
  // GTK starts slowly on a busy machine.
  if (!eventually(tray_owned, 30000)) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    why_ = "trayer did not take the system tray within 30 s";
    return;
  }
  pid_ = pid;
}

SystemTray::~SystemTray() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  if (wait_child(pid_, 5000) == -1) {}
  // Waits until the server has let go of the selection as well, or the next SystemTray on this
  // display could take it for a tray already present.
  eventually([] { return !tray_owned(); }, 10000);
}

// Gives the keys one by one and waits after each for its trace entry (none if `then` is empty) and
// for the box to be shown or hidden as the step says. Returns an empty string on success,
// otherwise the point where it stopped. Each step needs at least one xdotool argument, as the
// message uses the last.
std::string OwnDisplayTest::give_steps(Trace& trace, const std::function<bool()>& box_shows,
                                       const std::vector<KeyStep>& steps) {
  std::vector<XWindow> wins;
  if (!eventually([&] { return !(wins = windows_anywhere(::getpid())).empty(); }, 20000)) return "no window";
  // Puts the pointer near the lower left corner of the first window found: at (0, 0) and 480 high,
  // that is (20, 470).
  xdotool({"mousemove", std::to_string(wins[0].x + 20), std::to_string(wins[0].y + wins[0].height - 10)});
  for (const KeyStep& k : steps) {
    xdotool(k.xdotool);
    const bool led = eventually([&] { return k.then.empty() || trace.has(k.then); }, 20000) &&
                     eventually([&] { return box_shows() == k.box; }, 20000);
    if (!led) return "after " + k.xdotool.back() + ": " + k.then;
  }
  return "";
}

void OwnDisplayTest::pump() {
  // Waits at most 10 ms for a message, then the loop empties the queue. Callers repeat it for as
  // long as they need messages handled.
  MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
}

void Trace::add(const std::string& s) {
  std::lock_guard g(m_);
  v_.push_back(s);
}

// Searches all that was added so far, not just the newest entry. The lock lets one thread add
// while another looks.
bool Trace::has(const std::string& s) {
  std::lock_guard g(m_);
  return std::find(v_.begin(), v_.end(), s) != v_.end();
}

std::vector<std::string> Trace::all() {
  std::lock_guard g(m_);
  // The copy is made while the lock is held, so the caller can read it while entries are still
  // being added.
  return v_;
}

}  // namespace plat::testing
