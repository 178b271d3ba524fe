// tindrel.scr's and veruvi.scr's settings: their section of any CONTROL.INI (the first
// byte picks the program), read as the program starts: its window is made and reads
// the values, then the first design is built. Both programs share one source and the
// multi-design saver's shell values, so they cannot share a target with it.
// Properties: a password is held only in the digest form, and what is stored under
// "password" is then that digest; "version" is the program's own; the other values of
// the section read the same afterwards (rewriting the file loses none of them).
#include <cstdlib>
#include <string>

#include "ftapp.h"
#include "fuzz_root.h"
#include "password.h"
#include "shell.h"
#include "variant.h"

namespace {

constexpr char kFile[] = "control.ini";

std::string value(const char* key) {
  char buf[256] = "";
  GetPrivateProfileString(variant->section, key, "\x01", buf, sizeof buf, kFile);
  return buf;
}

struct Start {
  Start() {
    // A developer run: the program leaves the fault signals to the sanitizers.
    setenv("VELD", "1", 1);
    setenv("SAVERS_SCREEN", "64x48x8", 1);
    fuzz::ensure_root();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Start start;
  if (size < 1) return 0;
  const Variant* chosen = data[0] % 2 ? &kVeruvi : &kTindrel;
  if (variant != chosen) {
    variant = chosen;
    register_resources();
  }
  fuzz::put_file("C:\\WINDOWS\\control.ini", data + 1, size - 1);
  const char* kept[] = {"hide mouse", "ignore mouse", "stay on top", "trace"};
  std::string before[4];
  for (int i = 0; i < 4; ++i) before[i] = value(kept[i]);

  app.restart(5);
  app.cmd_line = "/s -m 1";
  auto* win = new SaveWin();
  fuzz::require(win->password.empty() || is_digest_form(win->password.c_str()), "a password held as a digest");
  if (!win->password.empty()) fuzz::require(value("password") == win->password.c_str(), "the digest is stored");
  fuzz::require(value("version") == variant->version, "the program's version stored");
  for (int i = 0; i < 4; ++i) fuzz::require(value(kept[i]) == before[i], "the other values kept");
  fuzz::require(win->current_saver != nullptr, "a first design");
  delete win;
  trace_on = false;
  // Nothing runs the window's messages: drop what it left queued.
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
  }
  return 0;
}
