// The back-end choice: headless when SAVERS_BACKEND=headless, when no display is named
// (DISPLAY / WAYLAND_DISPLAY) or when the SDL back end cannot open one; SDL otherwise.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "backend/headless/headless.h"
#include "kernel/state.h"
#include "user/host.h"

namespace plat::user {
namespace {

struct Chosen {
  std::recursive_mutex m;
  std::unique_ptr<backend::Backend> b;
  bool headless = true;
};

Chosen& CH() {
  static Chosen* c = [] {
    auto* x = new Chosen;
    plat::on_reset([x] {
      std::lock_guard g(x->m);
      x->b.reset();
      x->headless = true;
    });
    return x;
  }();
  return *c;
}

}  // namespace

void choose_backend(std::uint64_t foreign) {
  Chosen& c = CH();
  std::lock_guard g(c.m);
  const char* want = std::getenv("SAVERS_BACKEND");
  bool try_sdl;
  if (want && std::strcmp(want, "headless") == 0) {
    try_sdl = false;
  } else if (want && std::strcmp(want, "sdl") == 0) {
    try_sdl = true;
  } else {
    const char* d = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    try_sdl = (d && *d) || (w && *w);
  }
  c.b.reset();
  if (try_sdl) c.b = backend::make_sdl(foreign);
  if (c.b) {
    c.headless = false;
    return;
  }
  if (want && std::strcmp(want, "sdl") == 0)
    std::fprintf(stderr, "no display could be opened; running headless\n");
  c.b = backend::make_headless();
  c.headless = true;
}

backend::Backend& host() {
  Chosen& c = CH();
  std::lock_guard g(c.m);
  if (!c.b) choose_backend(0);
  return *c.b;
}

bool headless() {
  Chosen& c = CH();
  if (!c.b) host();
  return c.headless;
}

}  // namespace plat::user
