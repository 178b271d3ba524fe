// The SDL2 back end: the virtual screen in an SDL window, presented when the screen
// changed and at most at the display's refresh rate, by sending only the changed
// rectangles to the window's surface; SDL input becomes InputEvents with Windows key
// codes. The window is full screen while one of the program's visible
// top-level windows covers the screen (a saver's run); otherwise it is an ordinary
// desktop window showing just the part of the screen that holds the program's
// visible top-level windows (a settings dialog and what it opens), titled with the main
// window's caption. The desktop window lies on the display where those windows lie on
// the screen (the screen centred on the display where their sizes differ), asks the
// window manager for no frame (the windows draw their own captions), and a move of it
// on the display (by the window manager) moves the windows on the screen with it. It
// shows nothing until the program shows a window, and nothing once it shows none. On
// X11 the platform's own popups (menus, combo box lists, tips) show apart from that
// window, each at its place as a popup window of its own.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "backend/backend.h"
#include "backend/damage.h"
#include "backend/sdl/sdl_keys.h"
#include "backend/sdl/x11_desktop.h"
#include "backend/sdl/x11_errors.h"
#include "backend/sdl/x11_hold.h"
#include "backend/sdl/x11_popups.h"
#include "gdi/gdi_internal.h"
#include "user/host.h"

namespace plat::backend {

namespace {

bool env_is(const char* name, const char* value) {
  const char* v = std::getenv(name);
  return v && std::strcmp(v, value) == 0;
}

// A full-screen saver's grab is let go while its message loop has not run for this
// long (its thread hangs or works without looking at its queue), and taken again when
// the loop runs.
constexpr Uint32 kAnswerMs = 5000;
// A grab that failed (another client holds the keyboard or the pointer, the window is
// not viewable yet) is asked for again after this long. One taken is asked for again
// now and then as well, which changes nothing while it holds: SDL, knowing nothing of
// it, lets go of both on the same connection as its window maps or gains the focus, and
// the server lets go as the window unmaps.
constexpr Uint32 kRetryMs = 250;
constexpr Uint32 kConfirmMs = 500;

// The window's name while the program's main window has no caption.
const std::string kUntitled = "Screen Saver";

class SdlBackend final : public Backend {
 public:
  ~SdlBackend() override {
    if (watchdog_.joinable()) {
      {
        std::lock_guard g(hold_m_);
        stop_ = true;
      }
      hold_cv_.notify_all();
      watchdog_.join();
    }
    popups_.reset();
    if (window_) SDL_DestroyWindow(window_);
    if (inited_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  bool open() {
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // The click that gives a window the focus is a click like any other: a saver
    // that has just taken the focus must end on it.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Before SDL's video starts, so SDL's own X error handler hands errors on to it.
    x11_errors_install();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    inited_ = true;
    // On X11 the window's surface goes straight to the server (shared memory where it
    // can), changed rectangles only; through a texture every present would upload and
    // draw the whole screen, which a display without a GPU pays for in full.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "x11") == 0) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    windowed_ = env_is("SAVERS_WINDOWED", "1");
    wake_event_.store(SDL_RegisterEvents(1));

    // Unless told otherwise, the virtual screen is the real display's size.
    if (SDL_GetDesktopDisplayMode(0, &desk_) != 0 || desk_.w <= 0 || desk_.h <= 0) desk_ = SDL_DisplayMode{};
    if (desk_.w > 0 && !std::getenv("SAVERS_SCREEN")) gdi::set_screen_mode(desk_.w, desk_.h, 32);

    // Created hidden where a full-screen run puts it, so the pointer maps to the screen
    // as it will once the window shows; present() shows it in the right form.
    gdi::ScreenInfo si = gdi::screen_info();
    int w = std::max(1, si.width), h = std::max(1, si.height);
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    if (!windowed_ && desk_.w > 0) {
      w = desk_.w;
      h = desk_.h;
      x = y = 0;
    }
    window_ = SDL_CreateWindow(kUntitled.c_str(), x, y, w, h, SDL_WINDOW_HIDDEN);
    if (!window_) return false;
    xwin_ = x11_window_of(window_);
    alive_ms_.store(SDL_GetTicks());

    SDL_DisplayMode mode{};
    int display = SDL_GetWindowDisplayIndex(window_);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
      frame_ms_ = 1000u / static_cast<Uint32>(mode.refresh_rate);
    SDL_StartTextInput();
    return ensure_screen_size();
  }

  const char* name() const override { return "sdl"; }

  bool pointer(int* x, int* y) override {
    if (int px = 0, py = 0; form_ == Form::Desktop && x11_pointer_in(xwin_, &px, &py)) {
      *x = clamp_x(area_.x + px);
      *y = clamp_y(area_.y + py);
      return true;
    }
    int gx = 0, gy = 0, wx = 0, wy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(window_, &wx, &wy);
    View v = view();
    *x = clamp_x(v.screen_x(gx - wx));
    *y = clamp_y(v.screen_y(gy - wy));
    return true;
  }

  void present() override {
    alive_ms_.store(SDL_GetTicks());
    hold_input(wants_hold());
    std::uint64_t gen = gdi::screen_generation();
    if (gen == shown_generation_ && !dirty_ && !settling_) return;
    Uint32 now = SDL_GetTicks();
    if (presented_once_ && now - last_present_ < frame_ms_) return;  // the next call shows it
    if (!ensure_screen_size()) return;
    Shown s = shown_windows();
    // Popups show apart from the desktop window where the display allows; over a
    // full-screen run they are part of its picture.
    if (s.covers_screen || !popup_windows(s)) s.merge_popups();
    arrange(s);
    hold_input(wants_hold());  // a saver's window just shown full screen holds input at once
    // What changed since the last present, and what changed then: a pixel written
    // without the screen's lock just as the last picture was taken shows now.
    gdi::take_screen_damage(damage_);
    gdi::ScreenDamage both = damage_;
    for (int r = 0; r < 64; ++r) both.bits[r] |= settle_.bits[r];
    settling_ = settle_after(damage_, settle_);
    if (popups_) {
      popups_shown_ = s.popups;
      place_popups();
      if (!popups_->empty()) {
        damage_boxes(both, tex_w_, tex_h_, popup_boxes_);
        if (!popups_->draw(popup_boxes_, tex_w_, tex_h_)) dirty_ = true;
      }
    }
    if (form_ == Form::Hidden) {
      // Nothing shows in the window: the picture counts as shown, so no wait wakes for
      // it; the first window shown marks the whole screen to show.
      shown_generation_ = gen;
      dirty_ = false;
      return;
    }
    SDL_Surface* ws = SDL_GetWindowSurface(window_);
    if (!ws) {
      dirty_ = true;
      return;
    }
    if (ws != surface_ || ws->w != surface_w_ || ws->h != surface_h_) {
      // A new surface (the window changed size): its pixels are unknown.
      surface_ = ws;
      surface_w_ = ws->w;
      surface_h_ = ws->h;
      dirty_ = true;
    }
    bool full = dirty_;
    boxes_.clear();
    if (!full) damage_boxes(both, tex_w_, tex_h_, boxes_);
    View v = view();
    // One screen pixel to one window pixel in the window's own format: the screen's
    // pixels go straight into the window's surface, with no copy kept. Otherwise they
    // go through the copy, which then has to be whole again.
    const bool direct = v.one_to_one() && direct_format(ws);
    if (!direct && mirror_stale_) full = true;
    if (full) boxes_.assign(1, Box{0, 0, tex_w_, tex_h_});
    if (!direct) {
      if (!full && !pull(boxes_)) {
        full = true;
        boxes_.assign(1, Box{0, 0, tex_w_, tex_h_});
      }
      if (full && !pull(boxes_)) return;
      mirror_stale_ = false;
    }
    if (SDL_MUSTLOCK(ws) && SDL_LockSurface(ws) != 0) return;
    if (full) SDL_FillRect(ws, nullptr, SDL_MapRGB(ws->format, 0, 0, 0));
    rects_.clear();
    rects_in_.clear();
    for (const Box& b : boxes_) {
      Box w = v.to_window(b);
      if (w.empty()) continue;
      // Within the surface.
      const int x0 = std::max(w.x, 0), y0 = std::max(w.y, 0);
      const int x1 = std::min(w.x + w.w, ws->w), y1 = std::min(w.y + w.h, ws->h);
      if (x0 >= x1 || y0 >= y1) continue;
      if (direct) {
        const int dx = v.src.x - v.dst.x, dy = v.src.y - v.dst.y;
        rects_in_.push_back(RECT{x0 + dx, y0 + dy, x1 + dx, y1 + dy});
      } else {
        put(ws, v, Box{x0, y0, x1 - x0, y1 - y0});
      }
      rects_.push_back(SDL_Rect{x0, y0, x1 - x0, y1 - y0});
    }
    bool taken = true;
    if (direct) {
      taken = gdi::screen_rgb_rects(static_cast<std::uint8_t*>(ws->pixels), ws->pitch, v.dst.x - v.src.x,
                                    v.dst.y - v.src.y, tex_w_, tex_h_, rects_in_.data(), rects_in_.size());
      mirror_stale_ = true;
    }
    if (SDL_MUSTLOCK(ws)) SDL_UnlockSurface(ws);
    if (!taken) {  // the screen changed size meanwhile: all of it at the next present
      dirty_ = true;
      return;
    }
    if (full)
      SDL_UpdateWindowSurface(window_);
    else if (!rects_.empty())
      SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
    shown_generation_ = gen;
    dirty_ = false;
    presented_once_ = true;
    last_present_ = now;
  }

  void poll(std::vector<InputEvent>& out) override {
    alive_ms_.store(SDL_GetTicks());
    SDL_Event e;
    while (SDL_PollEvent(&e)) translate(e, out);
    if (popups_) {
      // A desktop window the window manager moved takes its popups along.
      if (!popups_->empty() && form_ == Form::Desktop) place_popups();
      popups_->poll(out);
    }
    pointer_elsewhere(out);
  }

  void wait_input(int timeout_ms) override {
    // A frame held back by the refresh limit is shown when its time comes.
    if (pending_frame()) {
      Uint32 due = last_present_ + frame_ms_ - SDL_GetTicks();
      if (due > frame_ms_) due = 0;
      timeout_ms = std::min<int>(timeout_ms < 0 ? static_cast<int>(due) : timeout_ms, static_cast<int>(due));
    }
    // The popups' input comes on a connection of their own, which SDL does not watch:
    // it is looked at between short waits while they show.
    if (popups_ && !popups_->empty()) {
      if (popups_->pending()) return;
      if (timeout_ms < 0 || timeout_ms > 10) timeout_ms = 10;
    }
    // A saver holding input asks for its grab again in time while its loop waits.
    const int hold_due = hold_due_ms();
    if (hold_due >= 0 && (timeout_ms < 0 || timeout_ms > hold_due)) timeout_ms = hold_due;
    waiting_.store(true);
    if (timeout_ms < 0)
      SDL_WaitEvent(nullptr);
    else if (timeout_ms > 0)
      SDL_WaitEventTimeout(nullptr, timeout_ms);
    alive_ms_.store(SDL_GetTicks());
    waiting_.store(false);
    hold_input(wants_hold());
    if (pending_frame()) present();
  }

  void wake() override {
    const Uint32 type = wake_event_.load();
    if (type == 0 || type == static_cast<Uint32>(-1)) return;
    SDL_Event e{};
    e.type = type;
    SDL_PushEvent(&e);  // thread-safe; ends SDL_WaitEvent* (the event itself is ignored)
  }

  void show_cursor(bool visible) override { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

  void warp_mouse(int x, int y) override {
    View v = view();
    SDL_WarpMouseInWindow(window_, v.window_x(x), v.window_y(y));
  }

  bool hand_move(int x, int y, int w, int h) override {
    // Only a window that fills the desktop window alone moves with it; the window
    // manager must be there and move windows for their programs.
    if (form_ != Form::Desktop || area_.x != x || area_.y != y || area_.w != w || area_.h != h) return false;
    return x11_wm_moves(xwin_) && x11_hand_move(xwin_);
  }

 private:
  enum class Form { Hidden, FullScreen, Desktop };

  bool pending_frame() const {
    return dirty_ || settling_ || gdi::screen_generation() != shown_generation_;
  }

  // Where the screen shows in the window: the program's windows' part 1:1 in a
  // desktop window, else the whole screen fitted into the window.
  View view() const {
    if (form_ == Form::Desktop) {
      View v;
      v.src = Box{area_.x, area_.y, area_.w, area_.h};
      v.dst = Box{0, 0, area_.w, area_.h};
      return v;
    }
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    return fit_view(tex_w_, tex_h_, ww, wh);
  }

  // Brings the changed parts of the screen into `mirror_`; false when the screen
  // changed size meanwhile.
  bool pull(const std::vector<Box>& boxes) {
    rects_in_.clear();
    for (const Box& b : boxes) rects_in_.push_back(RECT{b.x, b.y, b.x + b.w, b.y + b.h});
    return gdi::screen_rgb_rects(mirror_.data(), tex_w_, tex_h_, rects_in_.data(), rects_in_.size());
  }

  // The window's surface holds 0x00RRGGBB pixels (the top byte unused or alpha).
  static bool direct_format(const SDL_Surface* ws) {
    return ws->format->format == SDL_PIXELFORMAT_RGB888 || ws->format->format == SDL_PIXELFORMAT_ARGB8888;
  }

  // Writes window area `w` of the surface from the mirror through view `v`.
  void put(SDL_Surface* ws, const View& v, const Box& w) {
    const bool direct = direct_format(ws);
    if (!v.one_to_one() && (xmap_.empty() || !(xmap_view_.src == v.src) || !(xmap_view_.dst == v.dst))) {
      xmap_view_ = v;
      xmap_.resize(static_cast<std::size_t>(v.dst.w));
      for (int d = 0; d < v.dst.w; ++d) xmap_[static_cast<std::size_t>(d)] = v.screen_x(v.dst.x + d);
    }
    if (!direct) row_.resize(static_cast<std::size_t>(w.w));
    auto* base = static_cast<std::uint8_t*>(ws->pixels);
    for (int y = w.y; y < w.y + w.h; ++y) {
      const int sy = v.one_to_one() ? v.src.y + (y - v.dst.y) : v.screen_y(y);
      const std::uint32_t* src = mirror_.data() + static_cast<std::size_t>(sy) * static_cast<std::size_t>(tex_w_);
      std::uint8_t* out_row = base + static_cast<std::ptrdiff_t>(y) * ws->pitch;
      std::uint32_t* out = direct ? reinterpret_cast<std::uint32_t*>(out_row) + w.x : row_.data();
      if (v.one_to_one()) {
        std::memcpy(out, src + v.src.x + (w.x - v.dst.x), static_cast<std::size_t>(w.w) * 4);
      } else {
        const int* m = xmap_.data() + (w.x - v.dst.x);
        for (int i = 0; i < w.w; ++i) out[i] = src[m[i]];
      }
      if (!direct)
        SDL_ConvertPixels(w.w, 1, SDL_PIXELFORMAT_RGB888, out, w.w * 4, ws->format->format,
                          out_row + static_cast<std::ptrdiff_t>(w.x) * ws->format->BytesPerPixel, ws->pitch);
    }
  }

  // A saver running full screen holds the keyboard and pointer; a windowed run is no
  // full-screen saver and holds nothing.
  bool wants_hold() const { return form_ == Form::FullScreen && !windowed_ && user::input_held(); }

  // While a saver runs full screen the keyboard and pointer are its own and its window
  // stays on top; a grab another client holds is asked for again now and then, and so
  // is one the watchdog let go or one that may have been lost (kConfirmMs). Letting go
  // is done at the server when this returns.
  void hold_input(bool want) {
    const Uint32 now = SDL_GetTicks();
    std::lock_guard g(hold_m_);
    if (want == held_ && (!want || now - last_grab_try_ < (grabbed_ ? kConfirmMs : kRetryMs))) return;
    if (want) {
      if (!held_) {
        SDL_SetWindowAlwaysOnTop(window_, SDL_TRUE);
        if (!watchdog_.joinable()) watchdog_ = std::thread([this] { watch(); });
      }
      grabbed_ = x11_hold_input(xwin_, true);
      last_grab_try_ = now;
    } else {
      x11_hold_input(xwin_, false);
      SDL_SetWindowAlwaysOnTop(window_, SDL_FALSE);
      grabbed_ = false;
    }
    held_ = want;
  }

  // How long until a held grab is asked for again (-1: none is held).
  int hold_due_ms() {
    std::lock_guard g(hold_m_);
    if (!held_) return -1;
    const Uint32 since = SDL_GetTicks() - last_grab_try_;
    const Uint32 every = grabbed_ ? kConfirmMs : kRetryMs;
    return since >= every ? 0 : static_cast<int>(every - since);
  }

  // The server lets go of a window's grabs when it is unmapped; mapped again (SDL may
  // do so as it makes the window full screen) and exposed, it asks for them at the
  // next present.
  void regrab() {
    std::lock_guard g(hold_m_);
    if (!held_ || !grabbed_) return;
    grabbed_ = false;
    last_grab_try_ = SDL_GetTicks() - kRetryMs;
  }

  // Lets go of a saver's grab while its message loop does not run (its thread hangs, or
  // works long without looking at its queue), so the user can reach other windows;
  // the loop takes it again when it runs (hold_input). A loop waiting for input runs.
  void watch() {
    std::unique_lock lk(hold_m_);
    while (!stop_) {
      hold_cv_.wait_for(lk, std::chrono::milliseconds(100));
      if (stop_ || !held_ || !grabbed_ || waiting_.load()) continue;
      // Read before the time: the loop may mark itself alive in between.
      const Uint32 alive = alive_ms_.load();
      const Uint32 now = SDL_GetTicks();
      if (now - alive < kAnswerMs) continue;
      x11_hold_input(xwin_, false);
      grabbed_ = false;
      last_grab_try_ = now - kRetryMs;
    }
  }

  // Whether the popups can show as windows of their own (on X11), opening their
  // connection with the first one.
  bool popup_windows(const Shown& s) {
    if (!popups_ && !popups_tried_ && !s.popups.empty() && xwin_.display) {
      popups_tried_ = true;
      popups_ = X11Popups::open();
    }
    return popups_ != nullptr;
  }

  // Where the screen's (0, 0) lies on the display for windows showing it one pixel to
  // one: in a desktop window, the window's corner less the corner of the part it
  // shows; else the screen centred on the display (the same place when the sizes
  // agree, as they do unless SAVERS_SCREEN chose another).
  void screen_origin(int* ox, int* oy) const {
    if (form_ == Form::Desktop) {
      int wx = 0, wy = 0;
      if (!popups_ || !popups_->window_origin(xwin_.id, &wx, &wy)) SDL_GetWindowPosition(window_, &wx, &wy);
      *ox = wx - area_.x;
      *oy = wy - area_.y;
      return;
    }
    *ox = desk_.w > 0 ? (desk_.w - tex_w_) / 2 : 0;
    *oy = desk_.h > 0 ? (desk_.h - tex_h_) / 2 : 0;
  }

  // Where the screen's (0, 0) lies on the display when the desktop window is where it
  // was asked to be: the screen centred on the display.
  void display_offset(int* ox, int* oy) const {
    *ox = desk_.w > 0 ? (desk_.w - tex_w_) / 2 : 0;
    *oy = desk_.h > 0 ? (desk_.h - tex_h_) / 2 : 0;
  }

  // The desktop window moved on the display. Where it went on its own (the window
  // manager moved or placed it), the program's windows follow on the screen by as
  // much; the places it was asked to go and has reached or passed are no such move.
  void follow_window(std::vector<InputEvent>& out) {
    if (form_ != Form::Desktop) return;
    int wx = 0, wy = 0;
    if (!x11_window_origin(xwin_, &wx, &wy)) SDL_GetWindowPosition(window_, &wx, &wy);
    for (std::size_t i = 0; i < asked_.size(); ++i) {
      if (asked_[i].x != wx || asked_[i].y != wy) continue;
      if (i + 1 == asked_.size()) asked_.clear();
      return;
    }
    asked_.clear();
    int ox = 0, oy = 0;
    display_offset(&ox, &oy);
    const int dx = wx - ox - area_.x, dy = wy - oy - area_.y;
    if (dx == 0 && dy == 0) return;
    area_.x += dx;
    area_.y += dy;
    InputEvent ev;
    ev.kind = InputEvent::Moved;
    ev.x = dx;
    ev.y = dy;
    out.push_back(ev);
  }

  // Puts the desktop window at display position (x, y), noting that it was asked to.
  void put_window(int x, int y) {
    if (asked_.size() >= 16) asked_.erase(asked_.begin());
    asked_.push_back(SDL_Point{x, y});
    SDL_SetWindowPosition(window_, x, y);
  }

  // Shows the popups of the last present where the screen lies now (none over a
  // full-screen run, whose picture holds them).
  void place_popups() {
    if (!popups_) return;
    int ox = 0, oy = 0;
    screen_origin(&ox, &oy);
    if (form_ == Form::FullScreen) popups_shown_.clear();
    if (popups_shown_ == popups_placed_ && ox == popups_ox_ && oy == popups_oy_) return;
    popups_->place(popups_shown_, ox, oy);
    popups_placed_ = popups_shown_;
    popups_ox_ = ox;
    popups_oy_ = oy;
  }

  // While the pointer is over none of the program's windows, the cursor position
  // follows it (a click on another program's window, such as the system tray, and
  // then GetCursorPos).
  void pointer_elsewhere(std::vector<InputEvent>& out) {
    if (form_ == Form::FullScreen || SDL_GetMouseFocus() || (popups_ && popups_->has_pointer())) {
      elsewhere_known_ = false;
      return;
    }
    int gx = 0, gy = 0, sx = 0, sy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    if (int px = 0, py = 0; form_ == Form::Desktop && x11_pointer_in(xwin_, &px, &py)) {
      // Asked of the server: SDL's idea of the window's place can be off once a window
      // manager has framed it.
      sx = area_.x + px;
      sy = area_.y + py;
    } else if (form_ == Form::Desktop) {
      int wx = 0, wy = 0;
      SDL_GetWindowPosition(window_, &wx, &wy);
      sx = area_.x + gx - wx;
      sy = area_.y + gy - wy;
    } else {
      int ox = 0, oy = 0;
      screen_origin(&ox, &oy);
      sx = gx - ox;
      sy = gy - oy;
    }
    if (elsewhere_known_ && sx == elsewhere_x_ && sy == elsewhere_y_) return;
    elsewhere_known_ = true;
    elsewhere_x_ = sx;
    elsewhere_y_ = sy;
    InputEvent ev;
    ev.kind = InputEvent::PointerAt;
    ev.x = clamp_x(sx);
    ev.y = clamp_y(sy);
    out.push_back(ev);
  }

  // Puts the window in the form the program's windows ask for. With no visible
  // window (popups aside) it hides: nothing of the program's shows.
  void arrange(const Shown& s) {
    if (!s.any) {
      if (form_ != Form::Hidden) {
        SDL_HideWindow(window_);
        form_ = Form::Hidden;
      }
      return;
    }
    if (s.covers_screen) {
      if (form_ == Form::FullScreen) return;
      if (windowed_) {
        SDL_SetWindowFullscreen(window_, 0);
        SDL_SetWindowBordered(window_, SDL_TRUE);
        SDL_SetWindowSize(window_, tex_w_, tex_h_);
        if (form_ != Form::Hidden) SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
      } else {
        // Borderless and as large as the display, so it covers the display even where
        // no window manager honours the full-screen request.
        SDL_SetWindowBordered(window_, SDL_FALSE);
        if (desk_.w > 0) {
          SDL_SetWindowPosition(window_, 0, 0);
          SDL_SetWindowSize(window_, desk_.w, desk_.h);
        }
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
      }
      title_ = s.caption.empty() ? kUntitled : s.caption;
      SDL_SetWindowTitle(window_, title_.c_str());
      SDL_ShowWindow(window_);
      SDL_RaiseWindow(window_);
      form_ = Form::FullScreen;
      dirty_ = true;
      return;
    }
    // The windows as they are, parts beyond the screen's edges too: the desktop window
    // goes where they are, and a window half off the screen is half off the display.
    SDL_Rect want{s.ux, s.uy, s.uw, s.uh};
    // Titled before it shows, so the desktop never lists it under another name; a main
    // window without a caption leaves the name a saver's window has.
    const std::string& title = s.caption.empty() ? kUntitled : s.caption;
    if (title != title_) {
      title_ = title;
      SDL_SetWindowTitle(window_, title_.c_str());
    }
    int ox = 0, oy = 0;
    display_offset(&ox, &oy);
    if (form_ != Form::Desktop) {
      // An ordinary window, one screen pixel to one display pixel, where the windows
      // are, with no frame of the window manager's.
      SDL_SetWindowFullscreen(window_, 0);
      SDL_SetWindowBordered(window_, SDL_FALSE);
      SDL_SetWindowSize(window_, want.w, want.h);
      put_window(want.x + ox, want.y + oy);
      SDL_ShowWindow(window_);
      SDL_RaiseWindow(window_);
    } else if (want.x != area_.x || want.y != area_.y || want.w != area_.w || want.h != area_.h) {
      // The windows moved or another opened: the window follows them.
      SDL_SetWindowSize(window_, want.w, want.h);
      put_window(want.x + ox, want.y + oy);
    }
    area_ = want;
    form_ = Form::Desktop;
    dirty_ = true;
  }

  // Follows the virtual screen's size (mode switches): the copy of its pixels, and a
  // windowed run's window.
  bool ensure_screen_size() {
    gdi::ScreenInfo si = gdi::screen_info();
    if (si.width <= 0 || si.height <= 0) return false;
    if (si.width == tex_w_ && si.height == tex_h_) return true;
    tex_w_ = si.width;
    tex_h_ = si.height;
    mirror_.assign(static_cast<std::size_t>(tex_w_) * static_cast<std::size_t>(tex_h_), 0);
    xmap_.clear();
    dirty_ = true;
    if (form_ == Form::FullScreen && windowed_) SDL_SetWindowSize(window_, tex_w_, tex_h_);
    return true;
  }

  static int button_index(Uint8 b) {
    switch (b) {
      case SDL_BUTTON_LEFT: return 0;
      case SDL_BUTTON_RIGHT: return 1;
      case SDL_BUTTON_MIDDLE: return 2;
      default: return -1;
    }
  }

  int clamp_x(int x) const { return std::clamp(x, 0, std::max(0, tex_w_ - 1)); }
  int clamp_y(int y) const { return std::clamp(y, 0, std::max(0, tex_h_ - 1)); }
  // A window position of a mouse event as a screen position.
  int screen_x(int x) const { return clamp_x(view().screen_x(x)); }
  int screen_y(int y) const { return clamp_y(view().screen_y(y)); }

  void translate(const SDL_Event& e, std::vector<InputEvent>& out) {
    InputEvent ev;
    switch (e.type) {
      case SDL_QUIT:
        ev.kind = InputEvent::Quit;
        out.push_back(ev);
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_FOCUS_LOST:
            ev.kind = InputEvent::FocusLost;
            out.push_back(ev);
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            ev.kind = InputEvent::FocusGained;
            out.push_back(ev);
            break;
          case SDL_WINDOWEVENT_MOVED: follow_window(out); break;
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            dirty_ = true;  // the window lost its contents: show the screen again
            xmap_.clear();
            regrab();
            break;
          default: break;
        }
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        ev.kind = InputEvent::MouseMove;
        ev.x = screen_x(e.motion.x);
        ev.y = screen_y(e.motion.y);
        if (int px = 0, py = 0; form_ == Form::Desktop && x11_pointer_in(xwin_, &px, &py)) {
          // Where the pointer is now over the window where it is now: the window may
          // have moved since the event (it follows a window being dragged).
          ev.x = clamp_x(area_.x + px);
          ev.y = clamp_y(area_.y + py);
          motion_known_ = true;
          motion_rel_ = SDL_Point{e.motion.x, e.motion.y};
          motion_at_ = SDL_Point{ev.x, ev.y};
        }
        out.push_back(ev);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        int b = button_index(e.button.button);
        if (b < 0) break;
        ev.kind = e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::ButtonDown : InputEvent::ButtonUp;
        ev.button = b;
        ev.x = screen_x(e.button.x);
        ev.y = screen_y(e.button.y);
        if (form_ == Form::Desktop && motion_known_ && e.button.x == motion_rel_.x && e.button.y == motion_rel_.y) {
          // A button where the last move left the pointer: there on the screen, though
          // the window may have moved since.
          ev.x = motion_at_.x;
          ev.y = motion_at_.y;
        }
        ev.double_click = e.type == SDL_MOUSEBUTTONDOWN && e.button.clicks >= 2 && e.button.clicks % 2 == 0;
        out.push_back(ev);
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        auto k = sdl::translate_key(e.key.keysym.scancode, (e.key.keysym.mod & KMOD_NUM) != 0);
        if (k.vk == 0) break;
        ev.kind = e.type == SDL_KEYDOWN ? InputEvent::KeyDown : InputEvent::KeyUp;
        ev.vk = k.vk;
        ev.scancode = k.scancode;
        ev.extended = k.extended;
        out.push_back(ev);
        break;
      }
      case SDL_TEXTINPUT:
        ev.kind = InputEvent::Text;
        ev.text = e.text.text;
        if (!ev.text.empty()) out.push_back(ev);
        break;
      default: break;
    }
  }

  bool inited_ = false;
  bool windowed_ = false;
  X11Window xwin_;
  // Holding input for a running saver, shared with the watchdog.
  std::mutex hold_m_;
  std::condition_variable hold_cv_;
  std::thread watchdog_;
  bool stop_ = false;
  bool held_ = false, grabbed_ = false;  // input held for a running saver; both grabs taken
  Uint32 last_grab_try_ = 0;
  std::atomic<Uint32> alive_ms_{0};      // when the program's loop last looked at the back end
  std::atomic<bool> waiting_{false};     // the loop waits for input
  // The popups apart from the window (X11).
  std::unique_ptr<X11Popups> popups_;
  bool popups_tried_ = false;
  std::vector<ShownPopup> popups_shown_, popups_placed_;
  int popups_ox_ = 0, popups_oy_ = 0;
  std::vector<Box> popup_boxes_;
  // The pointer over none of the program's windows, as last told.
  bool elsewhere_known_ = false;
  int elsewhere_x_ = 0, elsewhere_y_ = 0;
  SDL_DisplayMode desk_{};
  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;  // the window's surface last drawn into
  int surface_w_ = 0, surface_h_ = 0;
  int tex_w_ = 0, tex_h_ = 0;       // the virtual screen's size
  std::vector<std::uint32_t> mirror_;  // the screen's pixels as last taken
  bool mirror_stale_ = false;          // presents went straight to the window since
  gdi::ScreenDamage damage_, settle_;
  bool settling_ = false;            // the last present took changes: one more follows
  std::vector<Box> boxes_;
  std::vector<RECT> rects_in_;
  std::vector<SDL_Rect> rects_;
  std::vector<int> xmap_;            // scaled views: window column -> screen column
  View xmap_view_;                   // the view xmap_ was made for
  std::vector<std::uint32_t> row_;
  Form form_ = Form::Hidden;
  SDL_Rect area_{0, 0, 0, 0};  // desktop window: the part of the screen it shows
  std::vector<SDL_Point> asked_;  // where the desktop window was put and may not be yet
  // The last pointer move over the desktop window: where in the window SDL saw it, and
  // where it was on the screen.
  bool motion_known_ = false;
  SDL_Point motion_rel_{0, 0}, motion_at_{0, 0};
  std::string title_;
  std::uint64_t shown_generation_ = 0;
  bool dirty_ = true;
  bool presented_once_ = false;
  Uint32 last_present_ = 0;
  Uint32 frame_ms_ = 16;
  std::atomic<Uint32> wake_event_{0};
};

}  // namespace

std::unique_ptr<Backend> make_sdl() {
  auto b = std::make_unique<SdlBackend>();
  if (b->open()) return b;
  const char* why = SDL_GetError();
  std::fprintf(stderr, "the display could not be opened%s%s\n", *why ? ": " : "", why);
  return nullptr;
}

}  // namespace plat::backend
