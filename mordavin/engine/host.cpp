/*
 * Supplies the default answers of the engine's host and keeps the pointer that decides which
 * object answers. host() returns the registered object or else the default one, and set_saver_host
 * swaps the pointer and hands back the old one, so a caller can restore it later. The default
 * choices are scaled from app.rand.
 */
#include "engine/host.h"

#include <cstring>

#include "ftapp.h"
#include "winapi.h"

namespace {
SaverHost& default_host() {
  static SaverHost h;
  return h;
}
SaverHost* registered = nullptr;
}  // namespace

SaverHost::SaverHost() = default;
SaverHost::~SaverHost() {
  // Keeps host() from returning a destroyed object.
  if (registered == this) registered = nullptr;
}

bool SaverHost::no_msg() {
  MSG m;
  return !PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);
}

void SaverHost::wait_msg(std::uint32_t ms) {
  // With MWMO_INPUTAVAILABLE the wait also ends for input that was already seen but is still
  // queued.
  MsgWaitForMultipleObjectsEx(0, nullptr, ms, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

std::int32_t SaverHost::pick_kind(std::int32_t count, std::int32_t salt) {
  (void)salt;
  if (count <= 0) return 0;
  double u = app.rand.next() * 1e-9;
  // With count 43 a fraction of 0.5 gives 21; the next line keeps the result below count should
  // the fraction reach 1.
  auto k = static_cast<std::int32_t>(u * count);
  return k < count ? k : count - 1;
}

std::int32_t SaverHost::pick_weighted(const Array<float>& probs, std::int32_t salt) {
  (void)salt;
  auto n = static_cast<std::int32_t>(probs.count);
  if (n <= 0) return 0;
  double u = app.rand.next() * 1e-9;
  double acc = 0;
  for (std::int32_t i = 0; i < n; ++i) {
    acc += probs.data[i];
    // Compares with the running sum: for 0.2, 0.5, 0.3 a draw of 0.6 picks index 1. If the sum
    // ends below the draw, the last index is taken.
    if (u < acc) return i;
  }
  return n - 1;
}

void SaverHost::normalise_votes(const Array<std::int32_t>& votes, Array<float>& probs) {
  if (probs.count == 0) return;
  float s = 0;
  for (std::uint32_t i = 0; i < votes.count; ++i) s += static_cast<float>(votes.data[i]);
  if (s == 0) {
    probs.fill(1.0f / static_cast<float>(probs.count));
    return;
  }
  for (std::uint32_t i = 0; i < votes.count && i < probs.count; ++i) probs.data[i] = votes.data[i] / s;
}

std::int32_t SaverHost::pick_kind_a() { return pick_kind(43, 1003); }
std::int32_t SaverHost::pick_kind_b() { return pick_kind(43, 1006); }
std::int32_t SaverHost::pick_style() { return pick_kind(11, 1004); }
std::int32_t SaverHost::pick_area_shape() { return pick_kind(8, 1005); }
// The default host keeps no history, so these four do nothing.
void SaverHost::remember_kind(std::int32_t) {}
void SaverHost::remember_style(std::int32_t) {}
void SaverHost::remember_b(std::int32_t) {}
void SaverHost::forget_newest() {}

SaverHost& host() { return registered ? *registered : default_host(); }

SaverHost* set_saver_host(SaverHost* h) {
  SaverHost* old = registered;
  registered = h;
  return old;
}

bool has_switch(const char* text) {
  const char* cl = app.cmd_line;
  return cl && std::strstr(cl, text) != nullptr;
}
