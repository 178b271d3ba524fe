// The program entry: command line, instance, back end, script; then WinMain.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "backend/backend.h"
#include "gdi/gdi_internal.h"
#include "kernel/paths.h"
#include "kernel/process.h"
#include "kernel/settings_batch.h"
#include "user/dialogs/caption_check.h"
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

// The exit code of a program stopped by an exception it did not catch.
constexpr int kUnexpectedErrorExit = 70;

}  // namespace

namespace {

// A window id after the preview or password switch ("/p 0x2a", "/a:0x2a") in the
// decimal form the display settings hand over, so every program takes both forms.
void window_ids_in_decimal(std::vector<std::string>& args) {
  if (args.size() < 2) return;
  std::string& sw = args[1];
  if (sw.size() < 2 || (sw[0] != '/' && sw[0] != '-') || !std::strchr("pPaA", sw[1])) return;
  std::string* id = nullptr;
  std::size_t at = 0;
  if (sw.size() > 3 && sw[2] == ':') {
    id = &sw;
    at = 3;
  } else if (sw.size() == 2 && args.size() > 2) {
    id = &args[2];
  }
  if (!id || id->size() < at + 2 || (*id)[at] != '0' || ((*id)[at + 1] != 'x' && (*id)[at + 1] != 'X')) return;
  if (auto v = backend::parse_window_id(std::string_view(*id).substr(at)))
    *id = id->substr(0, at) + std::to_string(*v);
}

}  // namespace

int run_winmain(int argc, char** argv, WinMainProc entry) {
  std::vector<std::string> words(argv, argv + argc);
  window_ids_in_decimal(words);
  std::vector<char*> ptrs;
  for (auto& w : words) ptrs.push_back(w.data());
  ptrs.push_back(nullptr);
  argv = ptrs.data();
  set_command_line(join_command_line(argc, argv, true));
  // The program goes by the name and folder it was started as (a link named SETUP.EXE
  // is SETUP.EXE).
  paths::set_launch_file(argc > 0 && argv[0] ? argv[0] : "");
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
  if (int rc = backend::open_for_program(argc, argv)) return rc;
  // A check run: the program's dialog templates are measured instead of running it.
  if (const char* path = std::getenv("SAVERS_CHECK_DIALOGS"); path && *path) return dlg::write_caption_faults(path);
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
  // The program's settings writes are on disk when it ends.
  settings::flush_all();
  user::host().present();
  user::unpublish_windows();
  return code;
}

}  // namespace plat
