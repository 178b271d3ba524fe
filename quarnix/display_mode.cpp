#include "display_mode.h"

#include <cstring>

#include "schemes.h"
#include "win_ddraw.h"

namespace quarnix {
namespace {

LPDIRECTDRAW g_dd = nullptr;
LPDIRECTDRAW2 g_dd2 = nullptr;

void put32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
std::uint32_t get32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

std::array<unsigned char, kDevModeSize> EncodeDevMode(const DisplayMode& m) {
  std::array<unsigned char, kDevModeSize> b{};
  b[kDmSize] = static_cast<unsigned char>(kDevModeSize & 0xFF);
  b[kDmSize + 1] = static_cast<unsigned char>(kDevModeSize >> 8);
  put32(&b[kDmBitsPerPel], m.bpp);
  put32(&b[kDmPelsWidth], m.width);
  put32(&b[kDmPelsHeight], m.height);
  put32(&b[kDmDisplayFrequency], m.frequency);
  return b;
}

DisplayMode DecodeDevMode(const unsigned char* b) {
  return DisplayMode{get32(b + kDmBitsPerPel), get32(b + kDmPelsWidth), get32(b + kDmPelsHeight),
                     get32(b + kDmDisplayFrequency)};
}

bool ReadDisplayMode(DisplayMode& out) {
  unsigned char buf[kDevModeSize];
  DWORD size = sizeof buf, type = 0;
  HKEY key;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, (std::string("Control Panel\\") + kSection).c_str(), 0, KEY_READ, &key) !=
      ERROR_SUCCESS)
    return false;
  bool ok = RegQueryValueEx(key, "DisplayMode", nullptr, &type, buf, &size) == ERROR_SUCCESS && size == kDevModeSize;
  RegCloseKey(key);
  if (!ok) return false;
  out = DecodeDevMode(buf);
  return out.width > 0 && out.height > 0 && out.bpp > 0;
}

bool SetFullScreenMode(HWND window, DWORD flags) {
  if (!g_dd) {
    if (DirectDrawCreate(nullptr, &g_dd, nullptr) != DD_OK) return false;
    void* p = nullptr;
    if (g_dd->QueryInterface(DDInterface::DirectDraw2, &p) != DD_OK) {
      ReleaseDirectDraw();
      return false;
    }
    g_dd2 = static_cast<LPDIRECTDRAW2>(p);
  }
  return g_dd2->SetCooperativeLevel(window, flags) == DD_OK;
}

bool SetDisplayModeDD(const DisplayMode& m) {
  return g_dd2 && g_dd2->SetDisplayMode(m.width, m.height, m.bpp, 0, 0) == DD_OK;
}

bool RestoreFullScreenMode(HWND window) {
  if (!g_dd2) return false;
  g_dd2->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
  return g_dd2->RestoreDisplayMode() == DD_OK;
}

int ReleaseDirectDraw() {
  if (g_dd2) g_dd2->Release();
  if (g_dd) g_dd->Release();
  g_dd2 = nullptr;
  g_dd = nullptr;
  return 1;
}

void EnumDisplayModesDD(const std::function<void(const DisplayMode&)>& report) {
  if (!g_dd2) return;
  g_dd2->EnumDisplayModes(
      0, nullptr, const_cast<void*>(static_cast<const void*>(&report)), [](const DDMODEDESC* d, LPVOID ctx) -> HRESULT {
        auto& fn = *static_cast<const std::function<void(const DisplayMode&)>*>(ctx);
        fn(DisplayMode{d->dwRGBBitCount, d->dwWidth, d->dwHeight, d->dwRefreshRate});
        return DDENUMRET_OK;
      });
}

}  // namespace quarnix
