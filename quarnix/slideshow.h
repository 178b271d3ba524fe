// The Slide Show module ("Bitmap"): every "Duration" seconds a picture from the files
// of the module's Path, or a half-size copy of the screen, is turned into an 8-bit
// image whose pixel values are palette indices, and drawn centred, stretched or tiled.
// Loading, converting and smoothing run on a loader thread of their own; only the final
// drawing touches the shared DC, under a lock that the drawing thread opens only while
// it runs this module's Step.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls.h"

namespace quarnix {

// How long Start and Release wait for a loader to end before they leave it to end by
// its stop flag.
inline constexpr DWORD kLoaderStopWait = 2000;

// Exit codes of a loader.
inline constexpr DWORD kLoaderShown = 0;
inline constexpr DWORD kLoaderNoPicture = 100;
inline constexpr DWORD kLoaderNoScreen = 200;
inline constexpr DWORD kLoaderFault = 300;

// The module's lock, kept alive by the module and by every loader that may still take
// it: a loader left to end by its stop flag never finds it deleted.
struct SlideLock {
  CRITICAL_SECTION cs{};
  SlideLock() { InitializeCriticalSection(&cs); }
  ~SlideLock() { DeleteCriticalSection(&cs); }
  SlideLock(const SlideLock&) = delete;
  SlideLock& operator=(const SlideLock&) = delete;
};

// One loader's work: the controls it was started with, its flags and what it makes.
// The module and the loader share it, so a loader that outlives its turn (left to end
// by its stop flag) keeps its own objects and never touches the next loader's.
struct PictureJob {
  std::shared_ptr<SlideLock> lock;
  int displayType = 1, forceGradient = 0, durationMs = 12000, smoothing = 2, randomOrder = 0, fromScreen = 0;
  int width = 0, height = 0, halfW = 0, halfH = 0;
  std::string path;  // the pattern to read
  HDC dc = nullptr;  // the module's DC
  std::atomic<bool> keepRunning{true};
  std::atomic<bool> go{false};
  std::atomic<bool> ready{false};    // the picture waits to be drawn
  std::atomic<bool> waiting{false};  // the loader waits for the lock
  // What the loader made; it deletes them itself, the last owner what it left.
  HDC pictureDC = nullptr, dibDC = nullptr;
  HBITMAP picture = nullptr, dib = nullptr;
  BITMAPINFO* dibInfo = nullptr;
  void DeleteObjects();
  ~PictureJob() { DeleteObjects(); }
};

struct SlideShowState {
  std::shared_ptr<SlideLock> lock;
  bool held = false;  // the drawing thread holds the lock (outside Step)
  int displayType = 1, forceGradient = 0, durationMs = 12000, smoothing = 2, randomOrder = 0, fromScreen = 0;
  int width = 0, height = 0, halfW = 0, halfH = 0;
  HDC dc = nullptr;
  HANDLE loader = nullptr;
  std::shared_ptr<PictureJob> job;  // the current loader's
  std::atomic<int> running{0};      // loaders started that have not ended
  std::uint32_t nextChange = 0;
};
extern SlideShowState g_slideshow;

void InstallSlideShowOps(EffectModule* m);
// The loader thread; its parameter is a new std::shared_ptr<PictureJob> it takes over.
DWORD WINAPI PictureLoaderThread(LPVOID job);

// The destination rectangles of the copies that tile an image of w x h over W x H:
// display type 2 (mirrored, negative extents) or 3 (plain, one pixel of overlap).
struct TileCopy {
  int x, y, w, h;       // destination (a negative extent mirrors)
  int sx, sy, sw, sh;   // source
};
std::vector<TileCopy> SlideTileCopies(int displayType, int w, int h, int W, int H);

}  // namespace quarnix
