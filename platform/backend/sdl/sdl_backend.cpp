// The SDL2 back end: the virtual screen in an SDL window, presented when the screen
// changed and at most at the display's refresh rate; SDL input becomes InputEvents with
// Windows key codes. The window is full screen while one of the program's visible
// top-level windows covers the screen (a saver's run); otherwise it is an ordinary
// desktop window showing just the part of the screen that holds the program's
// visible top-level windows (a settings dialog and what it opens), titled with the main
// window's caption. It shows nothing until the program shows a window.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "backend/backend.h"
#include "backend/sdl/sdl_keys.h"
#include "gdi/gdi_internal.h"

namespace plat::backend {

namespace {

bool env_is(const char* name, const char* value) {
  const char* v = std::getenv(name);
  return v && std::strcmp(v, value) == 0;
}

class SdlBackend final : public Backend {
 public:
  ~SdlBackend() override {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (inited_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  bool open() {
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    inited_ = true;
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
    window_ = SDL_CreateWindow("Screen Saver", x, y, w, h, SDL_WINDOW_HIDDEN);
    if (!window_) return false;
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) return false;

    SDL_DisplayMode mode{};
    int display = SDL_GetWindowDisplayIndex(window_);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
      frame_ms_ = 1000u / static_cast<Uint32>(mode.refresh_rate);
    SDL_StartTextInput();
    if (!ensure_texture()) return false;
    SDL_RenderSetLogicalSize(renderer_, tex_w_, tex_h_);
    return true;
  }

  const char* name() const override { return "sdl"; }

  bool pointer(int* x, int* y) override {
    int gx = 0, gy = 0, wx = 0, wy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(window_, &wx, &wy);
    float lx = 0, ly = 0;
    SDL_RenderWindowToLogical(renderer_, gx - wx, gy - wy, &lx, &ly);
    *x = clamp_x(static_cast<int>(lx));
    *y = clamp_y(static_cast<int>(ly));
    return true;
  }

  void present() override {
    std::uint64_t gen = gdi::screen_generation();
    if (gen == shown_generation_ && !dirty_) return;
    Uint32 now = SDL_GetTicks();
    if (presented_once_ && now - last_present_ < frame_ms_) return;  // the next call shows it
    if (!ensure_texture()) return;
    arrange(shown_windows());
    if (form_ == Form::Hidden) return;
    gdi::screen_rgb(pixels_);
    if (pixels_.size() < static_cast<std::size_t>(tex_w_) * tex_h_) return;
    SDL_UpdateTexture(texture_, nullptr, pixels_.data(), tex_w_ * 4);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (form_ == Form::Desktop) {
      SDL_Rect src{area_.x, area_.y, area_.w, area_.h};
      SDL_RenderCopy(renderer_, texture_, &src, nullptr);
    } else {
      SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    }
    SDL_RenderPresent(renderer_);
    shown_generation_ = gen;
    dirty_ = false;
    presented_once_ = true;
    last_present_ = now;
  }

  void poll(std::vector<InputEvent>& out) override {
    SDL_Event e;
    while (SDL_PollEvent(&e)) translate(e, out);
  }

  void wait_input(int timeout_ms) override {
    // A frame held back by the refresh limit is shown when its time comes.
    if (pending_frame()) {
      Uint32 due = last_present_ + frame_ms_ - SDL_GetTicks();
      if (due > frame_ms_) due = 0;
      timeout_ms = std::min<int>(timeout_ms < 0 ? static_cast<int>(due) : timeout_ms, static_cast<int>(due));
    }
    if (timeout_ms < 0)
      SDL_WaitEvent(nullptr);
    else if (timeout_ms > 0)
      SDL_WaitEventTimeout(nullptr, timeout_ms);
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
    if (form_ == Form::Desktop) {
      SDL_WarpMouseInWindow(window_, x - area_.x, y - area_.y);
      return;
    }
    int wx = 0, wy = 0;
    SDL_RenderLogicalToWindow(renderer_, static_cast<float>(x), static_cast<float>(y), &wx, &wy);
    SDL_WarpMouseInWindow(window_, wx, wy);
  }

 private:
  enum class Form { Hidden, FullScreen, Desktop };

  bool pending_frame() const {
    return presented_once_ && (dirty_ || gdi::screen_generation() != shown_generation_);
  }

  // Puts the window in the form the program's windows ask for. With no visible
  // window the form stays as it was (nothing shows yet, or the run is ending).
  void arrange(const Shown& s) {
    if (!s.any) return;
    if (s.covers_screen) {
      if (form_ == Form::FullScreen) return;
      SDL_RenderSetLogicalSize(renderer_, tex_w_, tex_h_);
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
      SDL_SetWindowTitle(window_, s.caption.empty() ? "Screen Saver" : s.caption.c_str());
      SDL_ShowWindow(window_);
      SDL_RaiseWindow(window_);
      form_ = Form::FullScreen;
      dirty_ = true;
      return;
    }
    SDL_Rect want{s.x, s.y, s.w, s.h};
    if (form_ != Form::Desktop) {
      // An ordinary window, one screen pixel to one display pixel, centred.
      SDL_SetWindowFullscreen(window_, 0);
      SDL_SetWindowBordered(window_, SDL_TRUE);
      SDL_RenderSetLogicalSize(renderer_, 0, 0);
      SDL_SetWindowSize(window_, want.w, want.h);
      SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
      SDL_ShowWindow(window_);
      SDL_RaiseWindow(window_);
    } else if (want.x != area_.x || want.y != area_.y || want.w != area_.w || want.h != area_.h) {
      // The windows moved or another opened: the window grows or moves with them, so
      // what stays put on the screen stays put on the display.
      int wx = 0, wy = 0;
      SDL_GetWindowPosition(window_, &wx, &wy);
      SDL_SetWindowSize(window_, want.w, want.h);
      SDL_SetWindowPosition(window_, wx + want.x - area_.x, wy + want.y - area_.y);
    }
    if (s.caption != title_) {
      title_ = s.caption;
      SDL_SetWindowTitle(window_, title_.c_str());
    }
    area_ = want;
    form_ = Form::Desktop;
    dirty_ = true;
  }

  // (Re)creates the texture when the virtual screen's size changed (mode switch).
  bool ensure_texture() {
    gdi::ScreenInfo si = gdi::screen_info();
    if (si.width <= 0 || si.height <= 0) return false;
    if (texture_ && si.width == tex_w_ && si.height == tex_h_) return true;
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 si.width, si.height);
    if (!texture_) return false;
    tex_w_ = si.width;
    tex_h_ = si.height;
    dirty_ = true;
    if (form_ == Form::FullScreen) {
      // Scales the screen to the window, keeping its shape, and maps mouse positions
      // back to screen pixels.
      SDL_RenderSetLogicalSize(renderer_, tex_w_, tex_h_);
      if (windowed_) SDL_SetWindowSize(window_, tex_w_, tex_h_);
    }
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
  int screen_x(int x) const { return clamp_x(form_ == Form::Desktop ? x + area_.x : x); }
  int screen_y(int y) const { return clamp_y(form_ == Form::Desktop ? y + area_.y : y); }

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
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            dirty_ = true;  // the window lost its contents: show the screen again
            break;
          default: break;
        }
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        ev.kind = InputEvent::MouseMove;
        ev.x = screen_x(e.motion.x);
        ev.y = screen_y(e.motion.y);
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
  SDL_DisplayMode desk_{};
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int tex_w_ = 0, tex_h_ = 0;
  Form form_ = Form::Hidden;
  SDL_Rect area_{0, 0, 0, 0};  // desktop window: the part of the screen it shows
  std::string title_;
  std::vector<std::uint32_t> pixels_;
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
