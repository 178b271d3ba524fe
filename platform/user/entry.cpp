// The program entry: command line, instance, back end, script; then WinMain.
#include <cstdio>
#include <cstdlib>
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

namespace plat {

std::string join_command_line(int argc, char** argv, bool with_program) {
  std::vector<std::string> words;
  for (int i = with_program ? 0 : 1; i < argc; ++i) words.emplace_back(argv[i] ? argv[i] : "");
  return join_words(words);
}

namespace {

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
    script::Script s;
    std::string err;
    if (!script::parse(ss.str(), s, err)) {
      std::fprintf(stderr, "script %s: %s\n", path, err.c_str());
      return 2;
    }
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
  }
  user::host().present();
  user::unpublish_windows();
  return code;
}

}  // namespace plat
