// The Slide Show module ("Bitmap"): every "Duration" seconds a picture from the files
// of the module's Path, or a half-size copy of the screen, is turned into an 8-bit
// image whose pixel values are palette indices, and drawn centred, stretched or tiled.
// Loading, converting and smoothing run on a loader thread of their own; only the final
// drawing touches the shared DC, under a lock that the drawing thread opens only while
// it runs this module's Step.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "controls.h"

namespace quarnix {

// Exit codes of a loader.
inline constexpr DWORD kLoaderShown = 0;
inline constexpr DWORD kLoaderNoPicture = 100;
inline constexpr DWORD kLoaderNoScreen = 200;
inline constexpr DWORD kLoaderFault = 300;

struct SlideShowState {
  CRITICAL_SECTION lock{};
  bool lockMade = false;
  bool held = false;  // the drawing thread holds the lock (outside Step)
  int displayType = 1, forceGradient = 0, durationMs = 12000, smoothing = 2, randomOrder = 0, fromScreen = 0;
  int width = 0, height = 0, halfW = 0, halfH = 0;
  std::string path;  // the pattern the current loader reads
  HDC dc = nullptr;
  HANDLE loader = nullptr;
  std::atomic<bool> keepRunning{false};
  std::atomic<bool> go{false};
  std::atomic<bool> ready{false};    // the loader's picture waits to be drawn
  std::atomic<bool> waiting{false};  // the loader waits for the lock
  std::atomic<int> running{0};       // loaders that have not ended
  std::uint32_t nextChange = 0;
  // What a loader made; it deletes them itself, the module only what a loader left.
  HDC pictureDC = nullptr, dibDC = nullptr;
  HBITMAP picture = nullptr, dib = nullptr;
  BITMAPINFO* dibInfo = nullptr;
};
extern SlideShowState g_slideshow;

void InstallSlideShowOps(EffectModule* m);
DWORD WINAPI PictureLoaderThread(LPVOID module);

// The destination rectangles of the copies that tile an image of w x h over W x H:
// display type 2 (mirrored, negative extents) or 3 (plain, one pixel of overlap).
struct TileCopy {
  int x, y, w, h;       // destination (a negative extent mirrors)
  int sx, sy, sw, sh;   // source
};
std::vector<TileCopy> SlideTileCopies(int displayType, int w, int h, int W, int H);

}  // namespace quarnix
