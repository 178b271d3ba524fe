// DirectDraw display modes over the virtual screen.
#include "win_ddraw.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "gdi/gdi_internal.h"
#include "kernel/eventlog.h"
#include "win_user.h"

namespace {

struct Mode {
  DWORD w, h, bpp;
};

// Reads the environment on each call, so a change takes effect at once. An unset or empty variable
// gives the built-in list, and malformed items are dropped without stopping the rest.
std::vector<Mode> configured_modes() {
  const char* env = std::getenv("SAVERS_DISPLAY_MODES");
  std::string list = env && *env ? env : "640x480x8,800x600x8,1024x768x8,640x480x32,800x600x32,1024x768x32";
  std::vector<Mode> out;
  std::size_t pos = 0;
  while (pos <= list.size()) {
    std::size_t end = list.find(',', pos);
    if (end == std::string::npos) end = list.size();
    std::string item = list.substr(pos, end - pos);
    unsigned w = 0, h = 0, b = 0;
    // Catches trailing text: "640x480x8" fills three fields and passes, while "640x480x8z" fills
    // four and is dropped.
    char extra = 0;
    if (std::sscanf(item.c_str(), "%ux%ux%u%c", &w, &h, &b, &extra) == 3 && w && h && w <= 16384 && h <= 16384 &&
        (b == 8 || b == 16 || b == 24 || b == 32))
      out.push_back({w, h, b});
    pos = end + 1;
  }
  return out;
}

// One object behind two interfaces, with one reference count for both. A mode switch needs
// exclusive level first, and the first switch remembers the mode that RestoreDisplayMode returns
// to.
class DirectDraw final : public IDirectDraw, public IDirectDraw2 {
 public:
  ULONG Release() override {
    // The count is kept in a local because the object may be gone by the return.
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT QueryInterface(DDInterface iid, void** out) override {
    if (!out) return DDERR_INVALIDPARAMS;
    ++refs_;
    // Both pointers lead to the same object, but each needs its own cast because the two bases lie
    // at different addresses. Any other id gets the first interface.
    if (iid == DDInterface::DirectDraw2)
      *out = static_cast<IDirectDraw2*>(this);
    else
      *out = static_cast<IDirectDraw*>(this);
    return DD_OK;
  }
  HRESULT SetCooperativeLevel(HWND hwnd, DWORD flags) override {
    // Exclusive level needs a live window and the full-screen flag together. A refused call leaves
    // the level as it was; an accepted one without the exclusive flag gives it up.
    if ((flags & DDSCL_EXCLUSIVE) && (!hwnd || !IsWindow(hwnd) || !(flags & DDSCL_FULLSCREEN)))
      return DDERR_INVALIDPARAMS;
    exclusive_ = (flags & DDSCL_EXCLUSIVE) != 0;
    return DD_OK;
  }
  HRESULT SetDisplayMode(DWORD w, DWORD h, DWORD bpp, DWORD, DWORD) override {
    if (!exclusive_) return DDERR_NOEXCLUSIVEMODE;
    bool listed = false;
    for (const Mode& m : configured_modes()) listed = listed || (m.w == w && m.h == h && m.bpp == bpp);
    if (!listed) return DDERR_INVALIDMODE;
    plat::gdi::ScreenInfo si = plat::gdi::screen_info();
    // Only the first switch saves the mode. Going from 800x600x32 to 640x480x8 and then
    // 1024x768x32 still restores 800x600x32.
    if (!saved_) {
      before_ = {static_cast<DWORD>(si.width), static_cast<DWORD>(si.height), static_cast<DWORD>(si.reported_bpp)};
      saved_ = true;
    }
    if (!plat::gdi::set_screen_mode(static_cast<int>(w), static_cast<int>(h), static_cast<int>(bpp)))
      return DDERR_INVALIDMODE;
    plat::event("display mode " + std::to_string(w) + "x" + std::to_string(h) + "x" + std::to_string(bpp));
    return DD_OK;
  }
  HRESULT RestoreDisplayMode() override {
    if (!saved_) return DD_OK;
    if (!plat::gdi::set_screen_mode(static_cast<int>(before_.w), static_cast<int>(before_.h),
                                    static_cast<int>(before_.bpp)))
      return DDERR_INVALIDMODE;
    // Cleared only after success, so a failed restore can be tried again; the next switch then
    // saves afresh.
    saved_ = false;
    plat::event("display mode restored " + std::to_string(before_.w) + "x" + std::to_string(before_.h) + "x" +
                std::to_string(before_.bpp));
    return DD_OK;
  }
  HRESULT EnumDisplayModes(DWORD, const DDMODEDESC* filter, LPVOID ctx, LPDDENUMMODESCALLBACK cb) override {
    if (!cb) return DDERR_INVALIDPARAMS;
    for (const Mode& m : configured_modes()) {
      // A zero field in the filter matches anything: a width of 640 alone lets through both
      // 640x480x8 and 640x480x32 of the built-in list.
      if (filter && ((filter->dwWidth && filter->dwWidth != m.w) || (filter->dwHeight && filter->dwHeight != m.h) ||
                     (filter->dwRGBBitCount && filter->dwRGBBitCount != m.bpp)))
        continue;
      DDMODEDESC d{m.w, m.h, m.bpp, 60};
      if (cb(&d, ctx) == DDENUMRET_CANCEL) break;
    }
    return DD_OK;
  }

 private:
  // Private, so that the object can end only through Release.
  ~DirectDraw() = default;
  std::atomic<ULONG> refs_{1};
  bool exclusive_ = false;
  bool saved_ = false;
  Mode before_{};
};

}  // namespace

// The new object starts with one reference, which the caller owns and gives back with Release. On
// refusal `out` is left untouched.
HRESULT WINAPI DirectDrawCreate(void* driver, LPDIRECTDRAW* out, void* outer) {
  if (!out || driver || outer) return DDERR_INVALIDPARAMS;
  *out = static_cast<IDirectDraw*>(new DirectDraw);
  return DD_OK;
}
