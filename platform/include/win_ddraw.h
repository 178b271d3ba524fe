// The least of DirectDraw that programs use to switch the display mode: create the
// object, set the cooperative level, list the modes, set and restore a mode. The modes
// offered are a configured list (SAVERS_DISPLAY_MODES="640x480x8,800x600x32", default
// a few common ones); setting one resizes and re-depths the virtual screen, and on a
// real display the window follows.
#pragma once
#include "win_types.h"

inline constexpr HRESULT DD_OK = 0;
inline constexpr HRESULT DDERR_INVALIDPARAMS = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT DDERR_INVALIDMODE = static_cast<HRESULT>(0x88760078u);
inline constexpr HRESULT DDERR_NOEXCLUSIVEMODE = static_cast<HRESULT>(0x887600E1u);
inline constexpr HRESULT DDERR_NOINTERFACE = static_cast<HRESULT>(0x80004002u);

inline constexpr DWORD DDSCL_FULLSCREEN = 0x1;
inline constexpr DWORD DDSCL_ALLOWREBOOT = 0x2;
inline constexpr DWORD DDSCL_NOWINDOWCHANGES = 0x4;
inline constexpr DWORD DDSCL_NORMAL = 0x8;
inline constexpr DWORD DDSCL_EXCLUSIVE = 0x10;

// The interfaces a DirectDraw object answers to in QueryInterface.
enum class DDInterface { DirectDraw, DirectDraw2 };

// What EnumDisplayModes reports of one mode.
struct DDMODEDESC {
  DWORD dwWidth;
  DWORD dwHeight;
  DWORD dwRGBBitCount;
  DWORD dwRefreshRate;  // 0: not known
};
inline constexpr HRESULT DDENUMRET_CANCEL = 0;
inline constexpr HRESULT DDENUMRET_OK = 1;
using LPDDENUMMODESCALLBACK = HRESULT(WINAPI*)(const DDMODEDESC* mode, LPVOID context);

struct IDirectDraw2 {
  virtual ULONG Release() = 0;
  virtual HRESULT SetCooperativeLevel(HWND hwnd, DWORD flags) = 0;
  // Needs the exclusive level; the mode must be one of the list.
  virtual HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bpp, DWORD refresh, DWORD flags) = 0;
  // Back to the mode before the first SetDisplayMode of this object.
  virtual HRESULT RestoreDisplayMode() = 0;
  virtual HRESULT EnumDisplayModes(DWORD flags, const DDMODEDESC* filter, LPVOID context,
                                   LPDDENUMMODESCALLBACK callback) = 0;

 protected:
  ~IDirectDraw2() = default;
};

struct IDirectDraw {
  virtual ULONG Release() = 0;
  virtual HRESULT QueryInterface(DDInterface iid, void** out) = 0;

 protected:
  ~IDirectDraw() = default;
};
using LPDIRECTDRAW = IDirectDraw*;
using LPDIRECTDRAW2 = IDirectDraw2*;

// `driver` must be null (the primary display).
HRESULT WINAPI DirectDrawCreate(void* driver, LPDIRECTDRAW* out, void* outer);
