// The back-end choice: headless when SAVERS_BACKEND=headless, when no display is named
// (DISPLAY / WAYLAND_DISPLAY) or when the SDL back end cannot open one; SDL otherwise.
// Also what the back ends ask of the window manager: the visible top-level windows
// and the preview host's changes.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <strings.h>

#include "backend/damage.h"
#include "backend/headless/headless.h"
#include "gdi/gdi_internal.h"
#include "kernel/eventlog.h"
#include "kernel/state.h"
#include "user/host.h"
#include "user/wm.h"
#include "win_dialog.h"
#include "win_main.h"

namespace plat::user {
bool adopt_foreign_parent(HWND h, const RECT& r);

namespace {

struct Chosen {
  std::recursive_mutex m;
  std::unique_ptr<backend::Backend> b;
  bool headless = true;
  HWND preview_host = nullptr;  // the window standing for a foreign preview host
};

Chosen& CH() {
  static Chosen* c = [] {
    auto* x = new Chosen;
    plat::on_reset([x] {
      std::lock_guard g(x->m);
      x->b.reset();
      x->headless = true;
      x->preview_host = nullptr;
    });
    return x;
  }();
  return *c;
}

// Whether the SDL back end is worth trying: asked for, or a display is named.
bool want_display() {
  const char* want = std::getenv("SAVERS_BACKEND");
  if (want && std::strcmp(want, "headless") == 0) return false;
  if (want && std::strcmp(want, "sdl") == 0) return true;
  const char* d = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (d && *d) || (w && *w);
}

bool sdl_asked() {
  const char* want = std::getenv("SAVERS_BACKEND");
  return want && std::strcmp(want, "sdl") == 0;
}

// Installs `b` (headless when null) and starts the platform's cursor where the real
// pointer is, so the first real motion is measured from there.
void install(Chosen& c, std::unique_ptr<backend::Backend> b) {
  c.headless = !b;
  c.b = b ? std::move(b) : backend::make_headless();
  int x = 0, y = 0;
  if (!c.headless && c.b->pointer(&x, &y)) {
    backend::InputEvent e;
    e.kind = backend::InputEvent::MouseMove;
    e.x = x;
    e.y = y;
    inject(e);
  }
}

// On a real display the screen starts as the display showed it, so a saver works on the
// user's own desktop and windows. Taken before the program makes a window (the SDL
// window is still hidden); a picture file named by SAVERS_DESKTOP wins.
void take_desktop_picture() {
  {
    Chosen& c = CH();
    std::lock_guard g(c.m);
    if (c.headless) return;
  }
  const char* file = std::getenv("SAVERS_DESKTOP");
  if (file && *file) return;
  int w = 0, h = 0;
  std::vector<std::uint32_t> rgb;
  std::string why;
  if (!backend::read_display_picture(&w, &h, rgb, &why)) {
    plat::event("desktop picture unavailable: " + why);
    return;
  }
  gdi::set_desktop_picture(w, h, std::move(rgb));
  gdi::ScreenInfo si = gdi::screen_info();
  invalidate_screen(Region(RECT{0, 0, si.width, si.height}), nullptr);
}

}  // namespace

bool pointer_before_backend(int* x, int* y) {
  Chosen& c = CH();
  {
    std::lock_guard g(c.m);
    if (c.b) return false;
  }
  if (!want_display()) return false;
  int rx = 0, ry = 0, rw = 0, rh = 0;
  if (!backend::display_pointer(&rx, &ry, &rw, &rh) || rw <= 0 || rh <= 0) return false;
  // The screen takes the display's size unless SAVERS_SCREEN chose another, which a
  // full-screen window then shows fitted into the display.
  const char* chosen = std::getenv("SAVERS_SCREEN");
  gdi::ScreenInfo si = gdi::screen_info();
  backend::View v = chosen && *chosen ? backend::fit_view(si.width, si.height, rw, rh) : backend::fit_view(rw, rh, rw, rh);
  *x = v.screen_x(rx);
  *y = v.screen_y(ry);
  return true;
}

void screen_before_backend() {
  static std::atomic<bool> asked{false};
  if (asked.load(std::memory_order_relaxed) || asked.exchange(true)) return;
  {
    Chosen& c = CH();
    std::lock_guard g(c.m);
    if (c.b) return;
  }
  const char* chosen = std::getenv("SAVERS_SCREEN");
  if ((chosen && *chosen) || !want_display()) return;
  // The full-screen window will make the screen the display's size: programs that
  // measure the screen before it opens (in static constructors) get that size too.
  int rx = 0, ry = 0, rw = 0, rh = 0;
  if (backend::display_pointer(&rx, &ry, &rw, &rh) && rw > 0 && rh > 0) gdi::set_screen_mode(rw, rh, 32);
}

void choose_backend(std::uint64_t foreign) {
  Chosen& c = CH();
  std::lock_guard g(c.m);
  c.b.reset();
  std::unique_ptr<backend::Backend> b;
  if (want_display()) {
    bool missing = false;
    b = foreign ? backend::make_x11_preview(foreign, &missing) : backend::make_sdl();
  }
  if (!b && sdl_asked()) std::fprintf(stderr, "no display could be opened; running headless\n");
  install(c, std::move(b));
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

namespace plat::backend {

std::optional<std::uint64_t> parse_window_id(std::string_view t) {
  int base = 10;
  if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    base = 16;
    t.remove_prefix(2);
  }
  if (t.empty() || t.size() > 20) return std::nullopt;
  std::uint64_t v = 0;
  for (char ch : t) {
    int d;
    if (ch >= '0' && ch <= '9') d = ch - '0';
    else if (base == 16 && ch >= 'a' && ch <= 'f') d = ch - 'a' + 10;
    else if (base == 16 && ch >= 'A' && ch <= 'F') d = ch - 'A' + 10;
    else return std::nullopt;
    if (v > (UINT64_MAX - static_cast<std::uint64_t>(d)) / static_cast<std::uint64_t>(base)) return std::nullopt;
    v = v * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
  }
  if (v == 0) return std::nullopt;
  return v;
}

namespace {
std::atomic<bool> preview_without_id{false};
bool preview_without_id_accepted() { return preview_without_id.load(); }
}  // namespace

int open_for_program(int argc, char** argv) {
  using namespace plat::user;
  std::string first = argc > 1 && argv[1] ? argv[1] : "";
  bool preview = first.size() >= 2 && (first[0] == '/' || first[0] == '-') &&
                 (first[1] == 'p' || first[1] == 'P') && (first.size() == 2 || first[2] == ':');
  if (!preview) {
    choose_backend(0);
    take_desktop_picture();
    return 0;
  }
  const char* prog = argc > 0 && argv[0] ? argv[0] : "program";
  if (const char* slash = std::strrchr(prog, '/')) prog = slash + 1;
  std::string text = first.size() > 3 ? first.substr(3) : (argc > 2 && argv[2] ? argv[2] : "");
  std::optional<std::uint64_t> id = parse_window_id(text);
  if (!id) {
    // The display settings pass "/p <id>"; an upper-case switch, or a program whose
    // own rules give the switch a meaning without an id, reads it itself.
    if (first[1] == 'P' || preview_without_id_accepted()) {
      choose_backend(0);
      return 0;
    }
    if (text.empty())
      std::fprintf(stderr, "%s: %s needs the id of the window to show the preview in\n", prog,
                   first.substr(0, 2).c_str());
    else
      std::fprintf(stderr, "%s: '%s' is no window id (a number, decimal or hexadecimal after 0x)\n", prog,
                   text.c_str());
    Chosen& c = CH();
    std::lock_guard g(c.m);
    install(c, nullptr);
    return 1;
  }
  HWND h = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(*id));
  // One of the program's own windows (a preview panel it made itself): drawn as usual.
  if (IsWindow(h)) {
    choose_backend(0);
    return 0;
  }
  Chosen& c = CH();
  std::lock_guard g(c.m);
  c.b.reset();
  std::unique_ptr<Backend> b;
  RECT area{0, 0, 152, 112};  // without a display: the preview area of the display settings
  if (want_display()) {
    bool missing = false;
    b = make_x11_preview(*id, &missing);
    if (!b && missing) {
      std::fprintf(stderr, "%s: no window 0x%llx (%llu) to show the preview in\n", prog,
                   static_cast<unsigned long long>(*id), static_cast<unsigned long long>(*id));
      install(c, nullptr);
      return 1;
    }
    if (b) {
      gdi::ScreenInfo si = gdi::screen_info();
      area = RECT{0, 0, si.width, si.height};
    }
  }
  if (!b && sdl_asked()) std::fprintf(stderr, "no display could be opened; running headless\n");
  install(c, std::move(b));
  adopt_foreign_parent(h, area);
  c.preview_host = h;
  return 0;
}

namespace {

// Which of the platform's own popups a top-level window is, by its class; false for
// every other window.
bool popup_kind(const user::Window* w, ShownPopup::Kind* kind) {
  if (!w->cls || !(w->style & WS_POPUP)) return false;
  const std::string& c = w->cls->name;
  auto is = [&](const char* name) { return strcasecmp(c.c_str(), name) == 0; };
  if (is("PlatPopupMenu")) *kind = ShownPopup::Menu;
  else if (is("ComboLBox")) *kind = ShownPopup::List;
  else if (is(TOOLTIPS_CLASS)) *kind = ShownPopup::Tip;
  else return false;
  return true;
}

}  // namespace

void Shown::merge_popups() {
  auto join = [](int& x, int& y, int& w, int& h, const ShownPopup& p) {
    const int r = std::max(x + w, p.x + p.w), b = std::max(y + h, p.y + p.h);
    x = std::min(x, p.x);
    y = std::min(y, p.y);
    w = r - x;
    h = b - y;
  };
  for (const ShownPopup& p : popups) {
    if (!any) {
      x = ux = p.x, y = uy = p.y, w = uw = p.w, h = uh = p.h;
      any = true;
      continue;
    }
    join(x, y, w, h, p);
    join(ux, uy, uw, uh, p);
  }
  popups.clear();
}

Shown shown_windows() {
  using namespace plat::user;
  Shown s;
  gdi::ScreenInfo si = gdi::screen_info();
  RECT u{0, 0, 0, 0}, whole{0, 0, 0, 0};
  const Window* main = nullptr;
  // The main window stays the main one while it shows, whatever opens in front of it
  // and closes again, so the desktop keeps one name for the program.
  static HWND last_main = nullptr;
  const Window* kept = nullptr;
  {
    TreeLock g(tree_mutex());
    for (const Window* w : desktop()->children) {
      if (w->dead || !(w->style & WS_VISIBLE) || w->minimized) continue;
      const RECT& r = w->rect;
      if (r.right <= r.left || r.bottom <= r.top) continue;
      RECT c{std::max<LONG>(r.left, 0), std::max<LONG>(r.top, 0), std::min<LONG>(r.right, si.width),
             std::min<LONG>(r.bottom, si.height)};
      if (c.right <= c.left || c.bottom <= c.top) continue;
      // The popups show apart and never give the desktop window its caption.
      if (ShownPopup p; popup_kind(w, &p.kind)) {
        p.id = reinterpret_cast<std::uintptr_t>(w->h);
        p.x = c.left;
        p.y = c.top;
        p.w = c.right - c.left;
        p.h = c.bottom - c.top;
        s.popups.push_back(p);
        continue;
      }
      if (r.left <= 0 && r.top <= 0 && r.right >= si.width && r.bottom >= si.height) s.covers_screen = true;
      if (!s.any) {
        u = c;
        whole = r;
      } else {
        u.left = std::min(u.left, c.left);
        u.top = std::min(u.top, c.top);
        u.right = std::max(u.right, c.right);
        u.bottom = std::max(u.bottom, c.bottom);
        whole.left = std::min(whole.left, r.left);
        whole.top = std::min(whole.top, r.top);
        whole.right = std::max(whole.right, r.right);
        whole.bottom = std::max(whole.bottom, r.bottom);
      }
      s.any = true;
      if (!main || (main->owner && !w->owner)) main = w;
      if (w->h == last_main) kept = w;
    }
    if (kept && (!kept->owner || main->owner)) main = kept;
    last_main = main ? main->h : nullptr;
    if (main) s.caption = main->text;
  }
  s.x = u.left;
  s.y = u.top;
  s.w = u.right - u.left;
  s.h = u.bottom - u.top;
  s.ux = whole.left;
  s.uy = whole.top;
  s.uw = whole.right - whole.left;
  s.uh = whole.bottom - whole.top;
  return s;
}

void host_resized(int width, int height) {
  using namespace plat::user;
  HWND h = CH().preview_host;
  if (!h || !IsWindow(h) || width <= 0 || height <= 0) return;
  gdi::ScreenInfo si = gdi::screen_info();
  RECT old{};
  GetClientRect(h, &old);
  if (si.width != width || si.height != height) {
    gdi::set_screen_mode(width, height, si.reported_bpp);
    // The desktop the new screen starts with is no drawing of the program's.
    gdi::ScreenDamage desktop;
    gdi::take_screen_damage(desktop);
  }
  SetWindowPos(h, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  // Preview windows that covered the host go on covering it.
  std::vector<HWND> kids;
  for (HWND k = GetWindow(h, GW_CHILD); k; k = GetWindow(k, GW_HWNDNEXT)) kids.push_back(k);
  for (HWND k : kids) {
    RECT r{};
    GetWindowRect(k, &r);
    if (r.left <= old.left && r.top <= old.top && r.right >= old.right && r.bottom >= old.bottom)
      SetWindowPos(k, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void host_gone() {
  using namespace plat::user;
  Chosen& c = CH();
  HWND h = c.preview_host;
  c.preview_host = nullptr;
  if (h && IsWindow(h)) DestroyWindow(h);
  PostQuitMessage(0);
}

}  // namespace plat::backend

void plat::accept_preview_without_window_id(bool accept) { plat::backend::preview_without_id = accept; }
