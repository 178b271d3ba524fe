// The SDL2 back end: the virtual screen in an SDL window (full screen unless
// SAVERS_WINDOWED=1, or inside a foreign X11 window for a preview), presented when the
// screen changed and at most at the display's refresh rate; SDL input becomes
// InputEvents with Windows key codes.
#include <SDL.h>
#include <X11/Xlib.h>

#include <algorithm>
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

// Checks that an X11 window id names an existing window, without letting Xlib's
// default error handler end the process on a bad id.
int g_x_error = 0;
int note_x_error(Display*, XErrorEvent* e) {
  g_x_error = e->error_code ? e->error_code : 1;
  return 0;
}
bool x11_window_exists(std::uint64_t id) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return false;
  g_x_error = 0;
  auto old = XSetErrorHandler(note_x_error);
  XWindowAttributes attr{};
  Status ok = XGetWindowAttributes(d, static_cast<Window>(id), &attr);
  XSync(d, False);
  XSetErrorHandler(old);
  XCloseDisplay(d);
  return ok != 0 && g_x_error == 0;
}

class SdlBackend final : public Backend {
 public:
  ~SdlBackend() override {
    if (texture_) SDL_DestroyTexture(texture_);
    if (source_) SDL_FreeSurface(source_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (inited_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  bool open(std::uint64_t foreign) {
    if (foreign != 0 && !x11_window_exists(foreign)) return false;
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    inited_ = true;

    gdi::ScreenInfo si = gdi::screen_info();
    int w = std::max(1, si.width), h = std::max(1, si.height);
    preview_ = foreign != 0;
    if (preview_) {
      window_ = SDL_CreateWindowFrom(reinterpret_cast<const void*>(static_cast<std::uintptr_t>(foreign)));
      // The preview's screen is the foreign window.
      int fw = 0, fh = 0;
      if (window_) SDL_GetWindowSize(window_, &fw, &fh);
      if (fw > 0 && fh > 0 && !std::getenv("SAVERS_SCREEN")) gdi::set_screen_mode(fw, fh, 32);
    } else {
      Uint32 flags = SDL_WINDOW_SHOWN;
      int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
      if (!env_is("SAVERS_WINDOWED", "1")) {
        // Full screen over the desktop, the window already as large as the display so
        // it covers it even where no window manager honours the full-screen request.
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
        SDL_DisplayMode desk{};
        if (SDL_GetDesktopDisplayMode(0, &desk) == 0 && desk.w > 0 && desk.h > 0) {
          w = desk.w;
          h = desk.h;
          x = y = 0;
          // Unless told otherwise, the virtual screen is the real display's size.
          if (!std::getenv("SAVERS_SCREEN")) gdi::set_screen_mode(w, h, 32);
        }
      }
      window_ = SDL_CreateWindow("Screen Saver", x, y, w, h, flags);
    }
    if (!window_) return false;

    // A foreign window is drawn through its window surface (a renderer may not reach
    // it); our own window gets a renderer, accelerated when possible.
    if (!preview_) {
      renderer_ = SDL_CreateRenderer(window_, -1, 0);
      if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
      if (!renderer_) return false;
    } else if (!SDL_GetWindowSurface(window_)) {
      return false;
    }

    SDL_DisplayMode mode{};
    int display = SDL_GetWindowDisplayIndex(window_);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
      frame_ms_ = 1000u / static_cast<Uint32>(mode.refresh_rate);
    SDL_StartTextInput();
    return ensure_texture();
  }

  const char* name() const override { return "sdl"; }

  void present() override {
    std::uint64_t gen = gdi::screen_generation();
    if (gen == shown_generation_ && !dirty_) return;
    Uint32 now = SDL_GetTicks();
    if (presented_once_ && now - last_present_ < frame_ms_) return;  // the next call shows it
    if (!ensure_texture()) return;
    gdi::screen_rgb(pixels_);
    if (pixels_.size() < static_cast<std::size_t>(tex_w_) * tex_h_) return;
    if (preview_) {
      // The screen scaled into the foreign window's surface.
      SDL_Surface* dst = SDL_GetWindowSurface(window_);
      if (!dst) return;
      SDL_LockSurface(source_);
      for (int y = 0; y < tex_h_; ++y)
        std::memcpy(static_cast<std::uint8_t*>(source_->pixels) + static_cast<std::size_t>(y) * source_->pitch,
                    pixels_.data() + static_cast<std::size_t>(y) * tex_w_, static_cast<std::size_t>(tex_w_) * 4);
      SDL_UnlockSurface(source_);
      if (dst->w == tex_w_ && dst->h == tex_h_) SDL_BlitSurface(source_, nullptr, dst, nullptr);
      else SDL_BlitScaled(source_, nullptr, dst, nullptr);
      SDL_UpdateWindowSurface(window_);
    } else {
      SDL_UpdateTexture(texture_, nullptr, pixels_.data(), tex_w_ * 4);
      SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
      SDL_RenderClear(renderer_);
      SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
      SDL_RenderPresent(renderer_);
    }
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

  void show_cursor(bool visible) override { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

  void warp_mouse(int x, int y) override {
    if (preview_) return;  // the pointer belongs to the host's window
    int wx = 0, wy = 0;
    SDL_RenderLogicalToWindow(renderer_, static_cast<float>(x), static_cast<float>(y), &wx, &wy);
    SDL_WarpMouseInWindow(window_, wx, wy);
  }

 private:
  bool pending_frame() const {
    return presented_once_ && (dirty_ || gdi::screen_generation() != shown_generation_);
  }

  // (Re)creates the texture when the virtual screen's size changed (mode switch).
  bool ensure_texture() {
    gdi::ScreenInfo si = gdi::screen_info();
    if (si.width <= 0 || si.height <= 0) return false;
    if ((texture_ || source_) && si.width == tex_w_ && si.height == tex_h_) return true;
    if (texture_) SDL_DestroyTexture(texture_);
    if (source_) SDL_FreeSurface(source_);
    texture_ = nullptr;
    source_ = nullptr;
    if (preview_) {
      source_ = SDL_CreateRGBSurfaceWithFormat(0, si.width, si.height, 32, SDL_PIXELFORMAT_RGB888);
      if (!source_) return false;
    } else {
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                   si.width, si.height);
      if (!texture_) return false;
    }
    tex_w_ = si.width;
    tex_h_ = si.height;
    dirty_ = true;
    if (preview_) return true;
    // Scales the screen to the window, keeping its shape, and maps mouse positions
    // back to screen pixels.
    SDL_RenderSetLogicalSize(renderer_, tex_w_, tex_h_);
    if (!preview_ && !(SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP))
      SDL_SetWindowSize(window_, tex_w_, tex_h_);
    dirty_ = true;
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
        ev.x = clamp_x(e.motion.x);
        ev.y = clamp_y(e.motion.y);
        out.push_back(ev);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        int b = button_index(e.button.button);
        if (b < 0) break;
        ev.kind = e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::ButtonDown : InputEvent::ButtonUp;
        ev.button = b;
        ev.x = clamp_x(e.button.x);
        ev.y = clamp_y(e.button.y);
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
  bool preview_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_Surface* source_ = nullptr;  // preview: the screen as a surface
  int tex_w_ = 0, tex_h_ = 0;
  std::vector<std::uint32_t> pixels_;
  std::uint64_t shown_generation_ = 0;
  bool dirty_ = true;
  bool presented_once_ = false;
  Uint32 last_present_ = 0;
  Uint32 frame_ms_ = 16;
};

}  // namespace

std::unique_ptr<Backend> make_sdl(std::uint64_t foreign_window) {
  auto b = std::make_unique<SdlBackend>();
  if (b->open(foreign_window)) return b;
  const char* why = SDL_GetError();
  std::fprintf(stderr, "the display could not be opened%s%s\n", *why ? ": " : "", why);
  return nullptr;
}

}  // namespace plat::backend
