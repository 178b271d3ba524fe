// The program entry: command line, instance, back end, script; then WinMain.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gdi/gdi_internal.h"
#include "kernel/process.h"
#include "user/host.h"
#include "user/script.h"
#include "user/wm.h"
#include "win_main.h"

namespace plat::user {
bool adopt_foreign_parent(HWND h, const RECT& r);
}

namespace plat {

std::string join_command_line(int argc, char** argv, bool with_program) {
  std::vector<std::string> words;
  for (int i = with_program ? 0 : 1; i < argc; ++i) words.emplace_back(argv[i] ? argv[i] : "");
  return join_words(words);
}

namespace {

// The exit code of a program stopped by an exception it did not catch.
constexpr int kUnexpectedErrorExit = 70;

// "/p <n>" or "-p <n>" (also "/p:<n>"): the preview parent handed over by the host.
std::uint64_t preview_parent(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i] ? argv[i] : "";
    if (a.size() >= 2 && (a[0] == '/' || a[0] == '-') && (a[1] == 'p' || a[1] == 'P')) {
      std::string num = a.size() > 3 && a[2] == ':' ? a.substr(3) : (i + 1 < argc ? argv[i + 1] : "");
      char* end = nullptr;
      unsigned long long v = std::strtoull(num.c_str(), &end, 10);
      if (end && *end == 0 && v) return v;
    }
  }
  return 0;
}

}  // namespace

int run_winmain(int argc, char** argv, WinMainProc entry) {
  set_command_line(join_command_line(argc, argv, true));
  if (const char* path = std::getenv("SAVERS_SCRIPT"); path && *path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "script %s: cannot be read\n", path);
      return 2;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    // Lines that are not understood are reported and left out; the rest runs.
    script::Script s;
    std::vector<std::string> errors;
    script::parse(ss.str(), s, errors);
    for (const auto& e : errors) std::fprintf(stderr, "script %s: %s (left out)\n", path, e.c_str());
    script::install(std::move(s));
  } else {
    script::clear();
  }
  user::my_queue();
  std::uint64_t foreign = preview_parent(argc, argv);
  user::choose_backend(foreign);
  if (foreign) {
    // The preview area of the display settings, 152 x 112 as on Windows 95.
    user::adopt_foreign_parent(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(foreign)),
                               RECT{0, 0, 152, 112});
  }
  std::string tail = join_command_line(argc, argv, false);
  std::vector<char> cmd(tail.begin(), tail.end());
  cmd.push_back(0);
  HINSTANCE inst = reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x400000));
  int code;
  try {
    code = entry(inst, nullptr, cmd.data(), SW_SHOWNORMAL);
    code = script::verdict(code);
  } catch (const script::ScriptExit& e) {
    code = e.code;
  } catch (const std::exception& e) {
    // An error the program did not handle still ends it with a message and a code,
    // and its windows are withdrawn from other processes' view.
    std::fprintf(stderr, "%s: stopped by an unexpected error: %s\n", argc > 0 && argv[0] ? argv[0] : "program", e.what());
    code = kUnexpectedErrorExit;
  }
  user::host().present();
  user::unpublish_windows();
  return code;
}

}  // namespace plat
