// Work the main thread does from its message queue: scripted events that fell due,
// the back end's input and presentation, display-mode changes and palette messages.
#include <chrono>
#include <mutex>
#include <vector>

#include "gdi/gdi_internal.h"
#include "kernel/clock.h"
#include "kernel/state.h"
#include "user/host.h"
#include "user/script.h"
#include "user/wm.h"

namespace plat::user {
namespace {

struct ServiceState {
  std::chrono::steady_clock::time_point last_present{};
  int width = -1, height = -1, bpp = -1;
  bool hook_set = false;
};

ServiceState& SS() {
  static ServiceState* s = [] {
    auto* x = new ServiceState;
    plat::on_reset([x] {
      x->width = x->height = x->bpp = -1;
    });
    return x;
  }();
  return *s;
}

thread_local bool t_in_palette_hook = false;

void palette_realized(HPALETTE, bool foreground) {
  if (!foreground || t_in_palette_hook) return;
  t_in_palette_hook = true;
  HWND from = GetActiveWindow();
  std::vector<HWND> tops;
  {
    TreeLock g(tree_mutex());
    for (Window* c : desktop()->children)
      if (!c->dead) tops.push_back(c->h);
  }
  for (HWND t : tops) SendNotifyMessage(t, WM_PALETTECHANGED, reinterpret_cast<WPARAM>(from), 0);
  t_in_palette_hook = false;
}

void check_display(ServiceState& s) {
  auto si = gdi::screen_info();
  if (s.width < 0) {
    s.width = si.width;
    s.height = si.height;
    s.bpp = si.reported_bpp;
    return;
  }
  if (si.width == s.width && si.height == s.height && si.reported_bpp == s.bpp) return;
  s.width = si.width;
  s.height = si.height;
  s.bpp = si.reported_bpp;
  screen_geometry_changed();
  refresh_dcs();
  std::vector<HWND> tops;
  {
    TreeLock g(tree_mutex());
    for (Window* c : desktop()->children) tops.push_back(c->h);
  }
  for (HWND t : tops)
    SendNotifyMessage(t, WM_DISPLAYCHANGE, static_cast<WPARAM>(si.reported_bpp),
                      MAKELPARAM(si.width, si.height));
}

}  // namespace

void install_palette_hook() {
  static std::once_flag once;
  std::call_once(once, [] {
    gdi::set_palette_realized_hook(palette_realized);
    gdi::set_screen_change_hook(wake_for_new_frame);
  });
  SS().hook_set = true;
}

void service(Queue* q) {
  ServiceState& s = SS();
  if (!s.hook_set) install_palette_hook();
  if (script::active() && clock::peek_ms() >= script::next_time()) script::run_due();
  // Always refreshed: an action may open a nested message loop (a dialog) before the
  // outer call returns, and that loop must see the next action's time, not a past one.
  {
    std::lock_guard g(q->m);
    q->update_deadline();
  }
  check_display(s);
  if (!headless()) {
    backend::Backend& b = host();
    std::vector<backend::InputEvent> ev;
    b.poll(ev);
    for (const auto& e : ev) inject(e);
    auto now = std::chrono::steady_clock::now();
    if (now - s.last_present >= std::chrono::milliseconds(15)) {
      s.last_present = now;
      b.present();
    }
  }
}

std::uint64_t script_deadline() { return script::next_time(); }

std::optional<std::uint64_t> next_script_dialog_action() { return script::next_dialog_time(); }

}  // namespace plat::user
