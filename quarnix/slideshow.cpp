#include "slideshow.h"

#include <vector>

#include "dib.h"
#include "picture_files.h"
#include "win_crt.h"

namespace quarnix {

SlideShowState g_slideshow;

namespace {

SlideShowState& S() { return g_slideshow; }

// The loader's hold on the lock: it says it waits, so that the drawing thread, inside
// Step, lets it in.
class LoaderLock {
 public:
  LoaderLock() {
    S().waiting = true;
    EnterCriticalSection(&S().lock);
    S().waiting = false;
  }
  ~LoaderLock() { LeaveCriticalSection(&S().lock); }
  LoaderLock(const LoaderLock&) = delete;
  LoaderLock& operator=(const LoaderLock&) = delete;
};

bool ended(HANDLE h) { return !h || WaitForSingleObject(h, 0) == WAIT_OBJECT_0; }

void delete_leftovers() {
  SlideShowState& s = S();
  if (s.pictureDC) DeleteDC(s.pictureDC);
  if (s.dibDC) DeleteDC(s.dibDC);
  if (s.picture) DeleteObject(s.picture);
  if (s.dib) DeleteObject(s.dib);
  if (s.dibInfo) LocalFree(s.dibInfo);
  s.pictureDC = s.dibDC = nullptr;
  s.picture = s.dib = nullptr;
  s.dibInfo = nullptr;
}

void read_controls(EffectModule* m) {
  SlideShowState& s = S();
  RandomizeControls(m);
  ApplyControlSources(m);
  s.displayType = m->value(0);
  s.forceGradient = m->value(1);
  s.durationMs = m->value(2) * 1000;
  s.smoothing = m->value(3);
  s.randomOrder = m->value(4);
  s.fromScreen = m->value(5);
  s.path = m->Path;
}

void start_loader(EffectModule* m) {
  SlideShowState& s = S();
  s.keepRunning = true;
  s.go = false;
  s.ready = false;
  DWORD id = 0;
  s.loader = CreateThread(nullptr, 0, PictureLoaderThread, m, 0, &id);
  if (s.loader) SetThreadPriority(s.loader, THREAD_PRIORITY_BELOW_NORMAL);
}

// Stops the current loader and waits for its end; the lock is opened meanwhile, since
// the loader may be waiting for it. A loader is never killed.
void stop_loader() {
  SlideShowState& s = S();
  if (s.loader) {
    if (s.held) LeaveCriticalSection(&s.lock);
    s.keepRunning = false;
    s.go = true;
    WaitForSingleObject(s.loader, INFINITE);
    CloseHandle(s.loader);
    s.loader = nullptr;
    if (s.held) EnterCriticalSection(&s.lock);
  }
  delete_leftovers();
}

// Inside Step, with the lock open: a loader that waits for the lock, or whose picture
// is due and ready, gets its turn (bounded, so a stuck loader cannot stop the frames).
void give_window() {
  SlideShowState& s = S();
  const DWORD from = GetTickCount();
  while (!ended(s.loader) && (s.waiting || (s.go && s.ready)) && GetTickCount() - from < 2000) Sleep(1);
}

std::int32_t allocate_op(EffectModule* m) {
  SlideShowState& s = S();
  if (!s.lockMade) {
    InitializeCriticalSection(&s.lock);
    s.lockMade = true;
  }
  if (!s.held) {
    EnterCriticalSection(&s.lock);
    s.held = true;
  }
  s.width = m->width;
  s.height = m->height;
  s.halfW = (m->width + 1) / 2;
  s.halfH = (m->height + 1) / 2;
  s.dc = m->dc;
  return 0;
}

std::int32_t start_op(EffectModule* m) {
  SlideShowState& s = S();
  if (!s.lockMade) return 0;  // not allocated
  stop_loader();
  read_controls(m);
  start_loader(m);
  return 0;
}

std::int32_t step_op(EffectModule* m) {
  SlideShowState& s = S();
  if (!s.lockMade) return 0;
  if (s.held) LeaveCriticalSection(&s.lock);
  if (static_cast<std::int32_t>(GetTickCount() - s.nextChange) > 0) {
    s.go = true;
    Sleep(0);
    give_window();
    if (ended(s.loader)) {
      if (s.loader) CloseHandle(s.loader);
      s.loader = nullptr;
      delete_leftovers();
      read_controls(m);
      start_loader(m);
      s.nextChange = GetTickCount() + static_cast<std::uint32_t>(s.durationMs);
    }
    s.go = false;
  } else {
    give_window();
  }
  if (s.held) EnterCriticalSection(&s.lock);
  return 0;
}

std::int32_t release_op(EffectModule*) {
  SlideShowState& s = S();
  if (!s.lockMade) return 0;
  if (s.held) LeaveCriticalSection(&s.lock);
  s.held = false;
  stop_loader();
  DeleteCriticalSection(&s.lock);
  s.lockMade = false;
  return 0;
}

void draw(int w, int h, const void* bits) {
  SlideShowState& s = S();
  const int W = s.width, H = s.height;
  const BITMAPINFO* info = s.dibInfo;
  switch (s.displayType) {
    case 0:
      StretchDIBits(s.dc, W / 2 - w / 2, H / 2 - h / 2, w, h, 0, 0, w, h, bits, info, DIB_PAL_COLORS, SRCCOPY);
      return;
    case 1:
      StretchDIBits(s.dc, 0, 0, W, H, 0, 0, w, h, bits, info, DIB_PAL_COLORS, SRCCOPY);
      return;
    default:
      StretchDIBits(s.dc, 0, 0, w, h, 0, 0, w, h, bits, info, DIB_PAL_COLORS, SRCCOPY);
      for (const TileCopy& c : SlideTileCopies(s.displayType, w, h, W, H))
        StretchBlt(s.dc, c.x, c.y, c.w, c.h, s.dc, c.sx, c.sy, c.sw, c.sh, SRCCOPY);
  }
}

DWORD load_and_show(EffectModule*) {
  SlideShowState& s = S();
  PictureRandom rng{GetTickCount()};
  std::string pattern = s.path;
  if (pattern.empty()) {
    char windows[260] = {};
    GetWindowsDirectory(windows, sizeof windows);
    pattern = std::string(windows) + "\\*.BMP";
  }
  int w = 0, h = 0;
  void* bits = nullptr;
  if (!s.fromScreen) {
    s.picture = LoadPicture(pattern.c_str(), s.randomOrder != 0, &rng);
    if (!s.picture) return kLoaderNoPicture;
    DIBSECTION ds{};
    if (GetObject(s.picture, sizeof ds, &ds) != static_cast<int>(sizeof ds)) return kLoaderNoPicture;
    w = ds.dsBm.bmWidth;
    h = ds.dsBm.bmHeight;
    const int b = ds.dsBm.bmBitsPixel;
    {
      LoaderLock g;
      if (!s.keepRunning) return kLoaderShown;
      s.pictureDC = CreateCompatibleDC(s.dc);
      SelectObject(s.pictureDC, s.picture);
      s.dib = CreateDib8(s.pictureDC, s.forceGradient || b > 8, w, h, &s.dibInfo, &bits);
      if (!s.dib) return kLoaderNoPicture;
      s.dibDC = CreateCompatibleDC(s.dc);
      SelectObject(s.dibDC, s.dib);
    }
    if (b <= 8) {
      BitBlt(s.dibDC, 0, 0, w, h, s.pictureDC, 0, 0, SRCCOPY);
    } else {
      DibSectionInfo src{w, h, b, ds.dsBmih.biCompression, {ds.dsBitfields[0], ds.dsBitfields[1], ds.dsBitfields[2]},
                         ds.dsBm.bmBits};
      DibSectionInfo dst{w, h, 8, BI_RGB, {}, bits};
      ConvertToGrey8(src, dst);
    }
    DeleteDC(s.pictureDC);
    s.pictureDC = nullptr;
    DeleteObject(s.picture);
    s.picture = nullptr;
  } else {
    // Let the other modules draw meanwhile: the copy shows what they made.
    const DWORD pause = static_cast<DWORD>(s.durationMs / 2 + 1000), from = GetTickCount();
    while (s.keepRunning && GetTickCount() - from < pause) Sleep(20);
    LoaderLock g;
    if (!s.keepRunning) return kLoaderShown;
    s.dib = CreateDib8(s.dc, true, s.halfW, s.halfH, &s.dibInfo, &bits);
    if (!s.dib) return kLoaderNoScreen;
    s.dibDC = CreateCompatibleDC(s.dc);
    SelectObject(s.dibDC, s.dib);
    SetStretchBltMode(s.dibDC, COLORONCOLOR);
    StretchBlt(s.dibDC, 0, 0, s.halfW, s.halfH, s.dc, 0, 0, s.width, s.height, SRCCOPY);
    w = s.halfW;
    h = s.halfH;
  }
  // From here on every pixel value is a palette index.
  auto* words = reinterpret_cast<WORD*>(s.dibInfo->bmiColors);
  for (int i = 0; i < 256; ++i) words[i] = static_cast<WORD>(i);
  GdiFlush();
  for (int pass = 0; pass < s.smoothing && s.keepRunning; ++pass)
    BoxBlur(static_cast<std::uint8_t*>(bits), DibStride8(w), w, h);
  s.ready = true;
  while (!s.go && s.keepRunning) Sleep(1);
  {
    LoaderLock g;
    SetStretchBltMode(s.dc, COLORONCOLOR);
    if (s.keepRunning && w > 0 && h > 0) draw(w, h, bits);
    GdiFlush();
  }
  delete_leftovers();
  return kLoaderShown;
}

}  // namespace

DWORD WINAPI PictureLoaderThread(LPVOID module) {
  ++S().running;
  DWORD code = kLoaderFault;
  try {
    code = load_and_show(static_cast<EffectModule*>(module));
  } catch (...) {
    // what it made is left for the module to delete
  }
  --S().running;
  return code;
}

void InstallSlideShowOps(EffectModule* m) {
  m->Allocate = allocate_op;
  m->Start = start_op;
  m->Step = step_op;
  m->Release = release_op;
  m->state = &g_slideshow;
  // The operations are installed when the module table is made: the first picture of
  // the run is due at once.
  if (!g_slideshow.lockMade && !g_slideshow.loader) g_slideshow.nextChange = 0;
}

std::vector<TileCopy> SlideTileCopies(int displayType, int w, int h, int W, int H) {
  std::vector<TileCopy> out;
  if (w <= 0 || h <= 0) return out;
  if (displayType == 2) {
    int n = 0;
    for (int x = w; x < W; x += w, ++n)
      out.push_back(n % 2 == 0 ? TileCopy{x + w, 0, -(w + 1), h, 0, 0, w, h} : TileCopy{x - 1, 0, w + 1, h, 0, 0, w, h});
    n = 0;
    for (int y = h; y < H; y += h, ++n)
      out.push_back(n % 2 == 0 ? TileCopy{0, y + h, W, -(h + 1), 0, 0, W, h} : TileCopy{0, y - 1, W, h + 1, 0, 0, W, h});
  } else if (displayType == 3) {
    for (int x = w - 1; x < W; x += w) out.push_back(TileCopy{x, 0, w, h, 0, 0, w, h});
    for (int y = h - 1; y < H; y += h) out.push_back(TileCopy{0, y, W, h, 0, 0, W, h});
  }
  return out;
}

}  // namespace quarnix
