// The preview back end: the virtual screen drawn straight into a foreign X11 window,
// the preview area another program's settings panel hands over with "/p <id>". It
// opens no window of its own and reads no input from the host's window (it listens
// only for the host's size, exposure, mapping and end); the screen takes the host's
// size and follows it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "backend/backend.h"
#include "backend/damage.h"
#include "backend/sdl/x11_errors.h"
#include "backend/sdl/x11_util.h"
#include "gdi/gdi_internal.h"

namespace plat::backend {
namespace {

class X11Preview final : public Backend {
 public:
  ~X11Preview() override {
    if (image_) {
      image_->data = nullptr;  // the bytes belong to `bytes_`
      XDestroyImage(image_);
    }
    if (gc_) XFreeGC(dpy_, gc_);
    if (dpy_) {
      if (!gone_) XSelectInput(dpy_, win_, NoEventMask);
      trap_.reset();
      XCloseDisplay(dpy_);
    }
  }

  // 1: open; 0: no display; -1: no such window.
  int open(std::uint64_t id) {
    x11_errors_install();
    dpy_ = XOpenDisplay(nullptr);
    if (!dpy_) return 0;
    // Every request of this connection is about the host, which may go at any time:
    // its errors are the connection's own to look at.
    trap_ = std::make_unique<XErrorTrap>(dpy_);
    // X11 ids are 32-bit: a larger number names no window.
    if (id == 0 || id > 0xFFFFFFFFu) return -1;
    win_ = static_cast<::Window>(id);
    XWindowAttributes a{};
    Status ok = XGetWindowAttributes(dpy_, win_, &a);
    if (!ok || trap_->error() != 0 || a.width <= 0 || a.height <= 0) return -1;
    visual_ = a.visual;
    depth_ = a.depth;
    mapped_ = a.map_state != IsUnmapped;
    // Size, exposure, mapping and destruction of the host only: no input.
    XSelectInput(dpy_, win_, StructureNotifyMask | ExposureMask);
    gc_ = XCreateGC(dpy_, win_, 0, nullptr);
    if (trap_->error() != 0) return -1;
    host_w_ = a.width;
    host_h_ = a.height;
    host_as_desktop();
    gdi::set_screen_mode(host_w_, host_h_, gdi::screen_info().reported_bpp);
    // The screen starts as the desktop, which is not the program's to show.
    gdi::take_screen_damage(damage_);
    return 1;
  }

  const char* name() const override { return "sdl"; }

  bool pointer(int* x, int* y) override {
    ::Window root = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    if (gone_ || !XQueryPointer(dpy_, win_, &root, &child, &rx, &ry, &wx, &wy, &mask)) return false;
    *x = std::clamp(wx, 0, std::max(0, host_w_ - 1));
    *y = std::clamp(wy, 0, std::max(0, host_h_ - 1));
    return true;
  }

  // Sends the changed parts of the screen; after an exposure or a resize, everything
  // the program drew. The host never gets what the program did not draw (the
  // desktop under its windows): its own background shows there.
  void present() override {
    if (gone_ || !mapped_) return;
    std::uint64_t gen = gdi::screen_generation();
    if (gen == shown_generation_ && !dirty_ && !settling_) return;
    gdi::ScreenInfo si = gdi::screen_info();
    if (si.width <= 0 || si.height <= 0) return;
    if (!ensure_image(si.width, si.height)) return;
    gdi::take_screen_damage(damage_);
    for (int r = 0; r < 64; ++r) drawn_.bits[r] |= damage_.drawn[r];
    drawn_.tile_w = damage_.tile_w, drawn_.tile_h = damage_.tile_h;
    drawn_.cols = damage_.cols, drawn_.rows = damage_.rows;
    boxes_.clear();
    if (dirty_) {
      damage_boxes(drawn_, si.width, si.height, boxes_);
    } else {
      // With what changed at the last send: a pixel written without the screen's lock
      // just as that picture was taken shows now.
      gdi::ScreenDamage both = damage_;
      for (int r = 0; r < 64; ++r) both.bits[r] |= settle_.bits[r];
      damage_boxes(both, si.width, si.height, boxes_);
    }
    settling_ = settle_after(damage_, settle_);
    if (!pull(si.width, si.height)) {
      dirty_ = true;  // the screen changed size meanwhile: the next present sends it
      return;
    }
    for (const Box& b : boxes_) {
      const int w = std::min(b.x + b.w, host_w_) - b.x, h = std::min(b.y + b.h, host_h_) - b.y;
      if (w <= 0 || h <= 0) continue;
      fill_image(si.width, b);
      XPutImage(dpy_, win_, gc_, image_, b.x, b.y, b.x, b.y, static_cast<unsigned>(w), static_cast<unsigned>(h));
    }
    XFlush(dpy_);
    shown_generation_ = gen;
    dirty_ = false;
  }

  void poll(std::vector<InputEvent>&) override {
    if (gone_) return;
    int new_w = 0, new_h = 0;
    bool destroyed = false;
    while (XPending(dpy_) > 0) {
      XEvent e;
      XNextEvent(dpy_, &e);
      switch (e.type) {
        case ConfigureNotify:
          if (e.xconfigure.window == win_) {
            new_w = e.xconfigure.width;
            new_h = e.xconfigure.height;
          }
          break;
        case Expose: dirty_ = true; break;
        case MapNotify:
          mapped_ = true;
          dirty_ = true;
          break;
        case UnmapNotify: mapped_ = false; break;
        case DestroyNotify:
          if (e.xdestroywindow.window == win_) destroyed = true;
          break;
        default: break;
      }
    }
    if (destroyed) {
      gone_ = true;
      host_gone();
      return;
    }
    if (new_w > 0 && new_h > 0 && (new_w != host_w_ || new_h != host_h_)) {
      host_w_ = new_w;
      host_h_ = new_h;
      dirty_ = true;
      // The screen of the new size starts as the desktop: only what the program
      // draws from now on is its own.
      drawn_ = gdi::ScreenDamage{};
      host_as_desktop();
      host_resized(new_w, new_h);
    }
  }

  void wait_input(int timeout_ms) override {
    if (gone_ || XPending(dpy_) > 0) return;
    // Changes taken at the last send are sent once more at the next frame.
    if (settling_ && (timeout_ms < 0 || timeout_ms > 16)) timeout_ms = 16;
    pollfd p{ConnectionNumber(dpy_), POLLIN, 0};
    ::poll(&p, 1, timeout_ms);
  }

  // The pointer belongs to the host.
  void show_cursor(bool) override {}
  void warp_mouse(int, int) override {}

 private:
  using Window = ::Window;

  // What the host shows becomes the desktop under the program's windows, so the parts
  // of a changed tile the program did not draw send back what the host showed.
  void host_as_desktop() {
    if (!mapped_ || host_w_ <= 0 || host_h_ <= 0) return;
    trap_->clear();
    XImage* img = XGetImage(dpy_, win_, 0, 0, static_cast<unsigned>(host_w_), static_cast<unsigned>(host_h_),
                            AllPlanes, ZPixmap);
    if (!img || trap_->error() != 0) {
      if (img) XDestroyImage(img);
      return;
    }
    std::vector<std::uint32_t> rgb;
    image_rgb(img, host_w_, host_h_, rgb);
    XDestroyImage(img);
    gdi::set_desktop_picture(host_w_, host_h_, std::move(rgb));
  }

  bool ensure_image(int w, int h) {
    if (image_ && image_->width == w && image_->height == h) return true;
    if (image_) {
      image_->data = nullptr;
      XDestroyImage(image_);
      image_ = nullptr;
    }
    image_ = XCreateImage(dpy_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0, nullptr,
                          static_cast<unsigned>(w), static_cast<unsigned>(h), 32, 0);
    if (!image_) return false;
    bytes_.assign(static_cast<std::size_t>(image_->bytes_per_line) * static_cast<std::size_t>(h), 0);
    image_->data = bytes_.data();
    pixels_.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    dirty_ = true;
    direct_ = image_->bits_per_pixel == 32 && image_->red_mask == 0xFF0000 && image_->green_mask == 0xFF00 &&
              image_->blue_mask == 0xFF && image_->byte_order == (big_endian() ? MSBFirst : LSBFirst);
    rs_ = shift_of(image_->red_mask);
    gs_ = shift_of(image_->green_mask);
    bs_ = shift_of(image_->blue_mask);
    rb_ = bits_of(image_->red_mask);
    gb_ = bits_of(image_->green_mask);
    bb_ = bits_of(image_->blue_mask);
    return true;
  }

  static bool big_endian() {
    const std::uint32_t one = 1;
    unsigned char b = 0;
    std::memcpy(&b, &one, 1);
    return b == 0;
  }

  // Brings the boxes of the screen into `pixels_`; false when its size changed.
  bool pull(int w, int h) {
    rects_.clear();
    for (const Box& b : boxes_) rects_.push_back(RECT{b.x, b.y, b.x + b.w, b.y + b.h});
    return gdi::screen_rgb_rects(pixels_.data(), w, h, rects_.data(), rects_.size());
  }

  // Converts one box of `pixels_` (rows `w` wide) into the image.
  void fill_image(int w, const Box& b) {
    if (direct_) {
      for (int y = b.y; y < b.y + b.h; ++y)
        std::memcpy(bytes_.data() + static_cast<std::size_t>(y) * image_->bytes_per_line + static_cast<std::size_t>(b.x) * 4,
                    pixels_.data() + static_cast<std::size_t>(y) * w + b.x, static_cast<std::size_t>(b.w) * 4);
      return;
    }
    // Any other true-colour layout, pixel by pixel (a preview is small).
    auto chan = [](std::uint32_t v8, int bits, int shift) -> unsigned long {
      return bits <= 0 ? 0 : (static_cast<unsigned long>(v8 >> (8 - std::min(bits, 8))) << shift);
    };
    for (int y = b.y; y < b.y + b.h; ++y) {
      const std::uint32_t* row = pixels_.data() + static_cast<std::size_t>(y) * w;
      for (int x = b.x; x < b.x + b.w; ++x) {
        std::uint32_t p = row[x];
        unsigned long v = chan((p >> 16) & 0xFF, rb_, rs_) | chan((p >> 8) & 0xFF, gb_, gs_) | chan(p & 0xFF, bb_, bs_);
        XPutPixel(image_, x, y, v);
      }
    }
  }

  Display* dpy_ = nullptr;
  std::unique_ptr<XErrorTrap> trap_;  // takes the connection's errors
  Window win_ = 0;
  Visual* visual_ = nullptr;
  int depth_ = 24;
  GC gc_ = nullptr;
  XImage* image_ = nullptr;
  std::vector<char> bytes_;
  bool direct_ = false;
  int rs_ = 0, gs_ = 0, bs_ = 0, rb_ = 8, gb_ = 8, bb_ = 8;
  int host_w_ = 0, host_h_ = 0;
  bool mapped_ = true;
  bool gone_ = false;
  bool dirty_ = true;
  std::uint64_t shown_generation_ = 0;
  std::vector<std::uint32_t> pixels_;  // the screen's pixels as last taken
  gdi::ScreenDamage damage_, settle_;
  gdi::ScreenDamage drawn_;  // every tile the program drew since the screen's last size change
  bool settling_ = false;  // the last send took changes: one more follows
  std::vector<Box> boxes_;
  std::vector<RECT> rects_;
};

}  // namespace

std::unique_ptr<Backend> make_x11_preview(std::uint64_t window, bool* missing) {
  auto b = std::make_unique<X11Preview>();
  int r = b->open(window);
  if (missing) *missing = r == -1;
  if (r == 1) return b;
  return nullptr;
}

}  // namespace plat::backend
