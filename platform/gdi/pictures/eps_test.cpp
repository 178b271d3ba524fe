// EPS pictures: the bounding box and DOS EPS header reader, rendering through
// Ghostscript at the box's size, and refusal (with an event line) of damaged, oversized
// and hostile PostScript.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "gdi/pictures/eps_fixtures.h"
#include "gdi/pictures/pictures.h"
#include "testing/core/fixture.h"

using plat::gdi::EpsHeader;
using plat::gdi::RasterPicture;

namespace {

const std::uint8_t* u8(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

class EpsPictures : public plat::testing::TempRoot {
 protected:
  void TearDown() override {
    plat::gdi::set_eps_renderer("/usr/bin/gs");
    TempRoot::TearDown();
  }
  bool refused_with_event(const std::string& bytes, const std::string& why) {
    std::size_t before = events().size();
    RasterPicture pic;
    bool ok = plat::gdi::decode_eps(u8(bytes), bytes.size(), pic);
    EXPECT_TRUE(pic.pixels.empty());
    auto lines = events();
    bool logged = std::any_of(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end(), [&](const std::string& l) {
      return l.find("EPS picture not shown: ") != std::string::npos && l.find(why) != std::string::npos;
    });
    EXPECT_TRUE(logged) << "no event naming \"" << why << "\"";
    return !ok;
  }
};

TEST(EpsHeaderReader, FindsTheSectionAndItsBoundingBox) {
  using eps_fixtures::eps;
  struct Case {
    const char* name;
    std::string bytes;
    bool ok;
    std::int64_t llx, lly, urx, ury;
  } cases[] = {
      {"plain", eps("10 20 70 60", "showpage"), true, 10, 20, 70, 60},
      {"fractions widen", eps("-0.5 1.25 9.5 10", ""), true, -1, 1, 10, 10},
      {"crlf", "%!PS-Adobe-3.0 EPSF-3.0\r\n%%BoundingBox: 0 0 5 6\r\n", true, 0, 0, 5, 6},
      {"atend takes the trailer's", "%!PS\n%%BoundingBox: (atend)\nx\n%%BoundingBox: 1 1 2 2\n%%BoundingBox: 0 0 8 9\n",
       true, 0, 0, 8, 9},
      {"bad box then good", "%!PS\n%%BoundingBox: a b c d\n%%BoundingBox: 0 0 3 4\n", true, 0, 0, 3, 4},
      {"no box", "%!PS-Adobe-3.0 EPSF-3.0\n0 0 moveto\n", false},
      {"atend with none", "%!PS\n%%BoundingBox: (atend)\n", false},
      {"empty box", eps("10 10 10 20", ""), false},
      {"inverted box", eps("10 10 0 20", ""), false},
      {"three numbers", eps("0 0 10", ""), false},
      {"trailing word", eps("0 0 10 10 x", ""), false},
      {"huge number", eps("0 0 99999999999 10", ""), false},
      {"exponent", eps("0 0 1e5 10", ""), false},
      {"not PostScript", "%%BoundingBox: 0 0 5 5\n", false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    EpsHeader h;
    EXPECT_EQ(plat::gdi::parse_eps_header(u8(c.bytes), c.bytes.size(), h), c.ok) << c.name;
    if (!c.ok) continue;
    EXPECT_EQ(h.ps_offset, 0u) << c.name;
    EXPECT_EQ(h.ps_size, c.bytes.size()) << c.name;
    EXPECT_EQ((std::vector<std::int64_t>{h.llx, h.lly, h.urx, h.ury}),
              (std::vector<std::int64_t>{c.llx, c.lly, c.urx, c.ury}))
        << c.name;
  }
}

TEST(EpsHeaderReader, DosEpsHeaderNamesThePostScriptSection) {
  std::string ps = eps_fixtures::red_on_white(40, 30);
  std::string dos = eps_fixtures::dos_eps(ps);
  EXPECT_EQ(plat::gdi::sniff_picture(u8(dos), dos.size()), plat::gdi::PictureKind::Eps);
  EXPECT_EQ(plat::gdi::sniff_picture(u8(ps), ps.size()), plat::gdi::PictureKind::Eps);
  EpsHeader h;
  ASSERT_TRUE(plat::gdi::parse_eps_header(u8(dos), dos.size(), h));
  EXPECT_EQ(h.ps_offset, 30u);
  EXPECT_EQ(h.ps_size, ps.size());
  EXPECT_EQ(h.width(), 40);
  EXPECT_EQ(h.height(), 30);
  // Sections outside the data, before the header's end, or empty; a cut-off header.
  auto with = [&](std::size_t at, std::uint32_t v) {
    std::string d = dos;
    for (int i = 0; i < 4; ++i) d[at + i] = static_cast<char>(v >> (8 * i));
    return d;
  };
  for (const std::string& bad : {with(4, 10), with(4, 0xFFFFFFF0u), with(8, 0), with(8, 0xFFFFFFFFu),
                                 with(8, static_cast<std::uint32_t>(ps.size() + 9)), dos.substr(0, 20),
                                 with(4, static_cast<std::uint32_t>(30 + ps.size()))})
    EXPECT_FALSE(plat::gdi::parse_eps_header(u8(bad), bad.size(), h));
}

TEST_F(EpsPictures, RendersAtTheBoundingBoxSizeInItsColours) {
  ASSERT_TRUE(plat::gdi::eps_renderer_available()) << "Ghostscript is needed (scripts/setup installs it)";
  std::string ps = eps_fixtures::red_on_white(40, 30);
  for (const std::string& file : {ps, eps_fixtures::dos_eps(ps)}) {
    RasterPicture pic;
    ASSERT_TRUE(plat::gdi::decode_eps(u8(file), file.size(), pic)) << (file == ps ? "plain" : "DOS EPS");
    ASSERT_EQ(pic.w, 40);
    ASSERT_EQ(pic.h, 30);
    ASSERT_EQ(pic.pixels.size(), 40u * 30u);
    auto at = [&](int x, int y) { return pic.pixels[static_cast<std::size_t>(y) * 40 + x]; };
    EXPECT_EQ(at(20, 15), 0xFF0000u);  // the rectangle: x 10..29, rows 8..22 from the top
    EXPECT_EQ(at(12, 10), 0xFF0000u);
    EXPECT_EQ(at(2, 2), 0xFFFFFFu);
    EXPECT_EQ(at(37, 27), 0xFFFFFFu);
    EXPECT_EQ(at(5, 15), 0xFFFFFFu);
    EXPECT_TRUE(pic.transparent.empty());
  }
}

TEST_F(EpsPictures, DamagedOversizedAndHostileFilesAreRefused) {
  using eps_fixtures::eps;
  std::string good = eps_fixtures::red_on_white(40, 30);
  // A file the PostScript would delete if the safe mode let it: in the test's root,
  // which lies in the host's temporary folder as the renderer's own folder does.
  write_win("C:\\VICTIM.TXT", "keep me");
  std::string victim = host("C:\\VICTIM.TXT").string();
  struct Case {
    const char* name;
    std::string bytes;
    const char* why;
  } cases[] = {
      {"truncated in a word", good.substr(0, good.rfind("rectfill") + 5), "Ghostscript refused it"},
      {"truncated in a string", eps("0 0 10 10", "(unfinished"), "Ghostscript refused it"},
      {"cut before its box", good.substr(0, 20), "no PostScript with a bounding box"},
      {"garbage", std::string("\x89PNG\r\n\x1a\n garbage \0\xff", 20), "no PostScript with a bounding box"},
      {"PostScript error", eps("0 0 10 10", "1 0 0 setrgbcolor nosuchoperator"), "Ghostscript refused it"},
      {"huge box", eps("0 0 100000 100000", "showpage"), "beyond the picture size limit"},
      {"too many pixels", eps("0 0 16000 16000", "showpage"), "beyond the picture size limit"},
      {"reads a file", eps("0 0 10 10", "(/etc/passwd) (r) file 100 string readstring pop pop"),
       "Ghostscript refused it"},
      {"deletes a file", eps("0 0 10 10", "(" + victim + ") deletefile"), "Ghostscript refused it"},
      {"renames a file", eps("0 0 10 10", "(" + victim + ") (" + victim + ".gone) renamefile"),
       "Ghostscript refused it"},
      {"writes a file", eps("0 0 10 10", "(" + victim + ") (w) file (lost) writestring"), "Ghostscript refused it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(refused_with_event(c.bytes, c.why));
  }
  EXPECT_EQ(read_win("C:\\VICTIM.TXT").value_or(""), "keep me");
}

// The renderer is stopped after its time limit; the test allows far more.
TEST_F(EpsPictures, EndlessPostScriptIsStopped) {
  EXPECT_TRUE(refused_with_event(eps_fixtures::eps("0 0 10 10", "{} loop"), "took more than 10 seconds"));
}

// A program whose starter left SIGCHLD ignored has its children reaped for it: their
// exit status is lost, so the picture itself tells whether the renderer succeeded.
TEST_F(EpsPictures, RendersWhenChildrenAreReapedForUs) {
  struct sigaction ignore{}, old{};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(sigaction(SIGCHLD, &ignore, &old), 0);
  std::string good = eps_fixtures::red_on_white(40, 30);
  RasterPicture pic;
  EXPECT_TRUE(plat::gdi::decode_eps(u8(good), good.size(), pic));
  EXPECT_EQ(pic.w, 40);
  EXPECT_TRUE(refused_with_event(eps_fixtures::eps("0 0 10 10", "(/etc/passwd) (r) file"), "no readable picture"));
  sigaction(SIGCHLD, &old, nullptr);
}

// The parent of process `pid` while it is a running gs (not a zombie), else -1.
pid_t renderer_parent(const std::string& pid) {
  std::ifstream f("/proc/" + pid + "/stat");
  std::string stat;
  if (!std::getline(f, stat)) return -1;
  std::size_t open = stat.find('('), close = stat.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close + 4 > stat.size() ||
      stat.substr(open + 1, close - open - 1) != "gs" || stat[close + 2] == 'Z' || stat[close + 2] == 'X')
    return -1;
  return static_cast<pid_t>(std::atol(stat.c_str() + close + 4));
}

bool renderer_alive(pid_t pid) { return renderer_parent(std::to_string(pid)) >= 0; }

pid_t renderer_of(pid_t parent) {
  for (const auto& e : std::filesystem::directory_iterator("/proc")) {
    std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") == std::string::npos && renderer_parent(name) == parent)
      return static_cast<pid_t>(std::stol(name));
  }
  return 0;
}

bool within(std::chrono::seconds limit, const std::function<bool()>& done) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// A program that ends while a worker thread of its renders endless PostScript takes
// the renderer (which runs with no new privileges) and its folder with it: by exit, by
// SIGTERM or SIGHUP (the folder is removed before the process ends), and by SIGKILL
// (the renderer dies with its parent; nothing of the program is left to remove the
// folder).
TEST_F(EpsPictures, TheRendererAndItsFolderEndWithTheProgram) {
  ASSERT_TRUE(plat::gdi::eps_renderer_available()) << "Ghostscript is needed (scripts/setup installs it)";
  const std::string endless = eps_fixtures::eps("0 0 100 100", "{} loop");
  for (int how : {0, SIGTERM, SIGHUP, SIGKILL}) {
    SCOPED_TRACE(how == 0 ? std::string("exit") : strsignal(how));
    const std::filesystem::path tmp = root() / ("tmp" + std::to_string(how));
    std::filesystem::create_directories(tmp);
    int ready[2], go[2];  // the renderer's id to the test; the word to end by exit back
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::alarm(60);  // a child that never ends fails the test instead of hanging it
      ::close(ready[0]);
      ::close(go[1]);
      ::setenv("TMPDIR", tmp.c_str(), 1);
      std::thread([&] {
        RasterPicture pic;
        plat::gdi::decode_eps(u8(endless), endless.size(), pic);
      }).detach();
      pid_t gs = 0;
      if (!within(std::chrono::seconds(30), [&] { return (gs = renderer_of(::getpid())) != 0; })) ::_exit(3);
      if (::write(ready[1], &gs, sizeof gs) != sizeof gs) ::_exit(4);
      char b = 0;
      if (how == 0 && ::read(go[0], &b, 1) == 1) std::exit(0);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    ::close(go[0]);
    pid_t gs = 0;
    bool started = ::read(ready[0], &gs, sizeof gs) == sizeof gs;
    ::close(ready[0]);
    if (started) {
      std::ifstream status("/proc/" + std::to_string(gs) + "/status");
      std::string line, no_new_privs;
      while (std::getline(status, line))
        if (line.rfind("NoNewPrivs:", 0) == 0) no_new_privs = line.substr(line.find_last_of(" \t") + 1);
      EXPECT_EQ(no_new_privs, "1");
    }
    if (how == 0) {
      char b = 1;
      EXPECT_EQ(::write(go[1], &b, 1), 1);
    } else {
      ::kill(pid, how);
    }
    ::close(go[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(started) << "the renderer never started: " << status;
    if (how == 0)
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    else
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == how) << status;
    // Far within the renderer's own limits, and far beyond what ending it takes.
    EXPECT_TRUE(within(std::chrono::seconds(10), [&] { return !renderer_alive(gs); }));
    if (how != SIGKILL) {
      EXPECT_TRUE(std::filesystem::is_empty(tmp));
    }
    if (renderer_alive(gs)) ::kill(gs, SIGKILL);
  }
}

TEST_F(EpsPictures, WithoutGhostscriptNothingIsRendered) {
  std::string good = eps_fixtures::red_on_white(40, 30);
  for (const char* path : {"", "/nonexistent/gs"}) {
    plat::gdi::set_eps_renderer(path);
    EXPECT_FALSE(plat::gdi::eps_renderer_available()) << path;
    EXPECT_TRUE(refused_with_event(good, "is not installed")) << path;
  }
}

}  // namespace
