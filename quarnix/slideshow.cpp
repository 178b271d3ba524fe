#include "slideshow.h"

#include <vector>

#include "dib.h"
#include "picture_files.h"
#include "threads.h"
#include "win_crt.h"

namespace quarnix {

SlideShowState g_slideshow;

namespace {

SlideShowState& S() { return g_slideshow; }

// A loader's hold on the lock: it says it waits, so that the drawing thread, inside
// Step, lets it in.
class LoaderLock {
 public:
  explicit LoaderLock(PictureJob& job) : job_(job) {
    job_.waiting = true;
    EnterCriticalSection(&job_.lock->cs);
    job_.waiting = false;
  }
  ~LoaderLock() { LeaveCriticalSection(&job_.lock->cs); }
  LoaderLock(const LoaderLock&) = delete;
  LoaderLock& operator=(const LoaderLock&) = delete;

 private:
  PictureJob& job_;
};

bool ended(HANDLE h) { return !h || WaitForSingleObject(h, 0) == WAIT_OBJECT_0; }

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
}

void start_loader(EffectModule* m) {
  SlideShowState& s = S();
  auto job = std::make_shared<PictureJob>();
  job->lock = s.lock;
  job->displayType = s.displayType;
  job->forceGradient = s.forceGradient;
  job->durationMs = s.durationMs;
  job->smoothing = s.smoothing;
  job->randomOrder = s.randomOrder;
  job->fromScreen = s.fromScreen;
  job->width = s.width;
  job->height = s.height;
  job->halfW = s.halfW;
  job->halfH = s.halfH;
  job->path = m->Path;
  job->dc = s.dc;
  s.job = job;
  auto* ref = new std::shared_ptr<PictureJob>(job);
  DWORD id = 0;
  ++s.running;  // counted before it starts, so that nobody finds it missing meanwhile
  s.loader = CreateThread(nullptr, 0, PictureLoaderThread, ref, 0, &id);
  if (s.loader) {
    SetThreadPriority(s.loader, THREAD_PRIORITY_BELOW_NORMAL);
  } else {
    delete ref;
    --s.running;
  }
}

// Stops the current loader: it is told to stop and waited for up to kLoaderStopWait,
// with the lock open since the loader may be waiting for it. One that has not ended
// then is left to end by its stop flag (the platform never kills a thread): it draws
// nothing more, and taking the lock once makes sure it is not drawing now.
void stop_loader() {
  SlideShowState& s = S();
  if (s.loader) {
    if (s.held) LeaveCriticalSection(&s.lock->cs);
    s.job->keepRunning = false;
    s.job->go = true;
    StopWorker(s.loader, kLoaderStopWait, "picture loader");
    EnterCriticalSection(&s.lock->cs);
    if (!s.held) LeaveCriticalSection(&s.lock->cs);
  }
  s.job.reset();
}

// Inside Step, with the lock open: a loader that waits for the lock, or whose picture
// is due and ready, gets its turn (bounded, so a stuck loader cannot stop the frames).
void give_window() {
  SlideShowState& s = S();
  if (!s.job) return;
  PictureJob& job = *s.job;
  const DWORD from = GetTickCount();
  while (!ended(s.loader) && (job.waiting || (job.go && job.ready)) && GetTickCount() - from < 2000) Sleep(1);
}

std::int32_t allocate_op(EffectModule* m) {
  SlideShowState& s = S();
  if (!s.lock) s.lock = std::make_shared<SlideLock>();
  if (!s.held) {
    EnterCriticalSection(&s.lock->cs);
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
  if (!s.lock) return 0;  // not allocated
  stop_loader();
  read_controls(m);
  start_loader(m);
  return 0;
}

std::int32_t step_op(EffectModule* m) {
  SlideShowState& s = S();
  if (!s.lock) return 0;
  if (s.held) LeaveCriticalSection(&s.lock->cs);
  if (static_cast<std::int32_t>(GetTickCount() - s.nextChange) > 0) {
    if (s.job) s.job->go = true;
    Sleep(0);
    give_window();
    if (ended(s.loader)) {
      if (s.loader) CloseHandle(s.loader);
      s.loader = nullptr;
      s.job.reset();
      read_controls(m);
      start_loader(m);
      s.nextChange = GetTickCount() + static_cast<std::uint32_t>(s.durationMs);
    }
    if (s.job) s.job->go = false;
  } else {
    give_window();
  }
  if (s.held) EnterCriticalSection(&s.lock->cs);
  return 0;
}

std::int32_t release_op(EffectModule*) {
  SlideShowState& s = S();
  if (!s.lock) return 0;
  if (s.held) LeaveCriticalSection(&s.lock->cs);
  s.held = false;
  stop_loader();
  s.lock.reset();  // deleted here, or by the last loader left running
  return 0;
}

void draw(const PictureJob& job, int w, int h, const void* bits) {
  const int W = job.width, H = job.height;
  const BITMAPINFO* info = job.dibInfo;
  HDC dc = job.dc;
  switch (job.displayType) {
    case 0:
      StretchDIBits(dc, W / 2 - w / 2, H / 2 - h / 2, w, h, 0, 0, w, h, bits, info, DIB_PAL_COLORS, SRCCOPY);
      return;
    case 1:
      StretchDIBits(dc, 0, 0, W, H, 0, 0, w, h, bits, info, DIB_PAL_COLORS, SRCCOPY);
      return;
    default:
      StretchDIBits(dc, 0, 0, w, h, 0, 0, w, h, bits, info, DIB_PAL_COLORS, SRCCOPY);
      for (const TileCopy& c : SlideTileCopies(job.displayType, w, h, W, H))
        StretchBlt(dc, c.x, c.y, c.w, c.h, dc, c.sx, c.sy, c.sw, c.sh, SRCCOPY);
  }
}

DWORD load_and_show(PictureJob& job) {
  PictureRandom rng{GetTickCount()};
  std::string pattern = job.path;
  if (pattern.empty()) {
    char windows[260] = {};
    GetWindowsDirectory(windows, sizeof windows);
    pattern = std::string(windows) + "\\*.BMP";
  }
  int w = 0, h = 0;
  void* bits = nullptr;
  if (!job.fromScreen) {
    job.picture = LoadPicture(pattern.c_str(), job.randomOrder != 0, &rng);
    if (!job.picture) return kLoaderNoPicture;
    DIBSECTION ds{};
    if (GetObject(job.picture, sizeof ds, &ds) != static_cast<int>(sizeof ds)) return kLoaderNoPicture;
    w = ds.dsBm.bmWidth;
    h = ds.dsBm.bmHeight;
    const int b = ds.dsBm.bmBitsPixel;
    {
      LoaderLock g(job);
      if (!job.keepRunning) return kLoaderShown;
      job.pictureDC = CreateCompatibleDC(job.dc);
      SelectObject(job.pictureDC, job.picture);
      job.dib = CreateDib8(job.pictureDC, job.forceGradient || b > 8, w, h, &job.dibInfo, &bits);
      if (!job.dib) return kLoaderNoPicture;
      job.dibDC = CreateCompatibleDC(job.dc);
      SelectObject(job.dibDC, job.dib);
    }
    if (b <= 8) {
      BitBlt(job.dibDC, 0, 0, w, h, job.pictureDC, 0, 0, SRCCOPY);
    } else {
      DibSectionInfo src{w, h, b, ds.dsBmih.biCompression, {ds.dsBitfields[0], ds.dsBitfields[1], ds.dsBitfields[2]},
                         ds.dsBm.bmBits};
      DibSectionInfo dst{w, h, 8, BI_RGB, {}, bits};
      ConvertToGrey8(src, dst);
    }
    DeleteDC(job.pictureDC);
    job.pictureDC = nullptr;
    DeleteObject(job.picture);
    job.picture = nullptr;
  } else {
    // Let the other modules draw meanwhile: the copy shows what they made.
    const DWORD pause = static_cast<DWORD>(job.durationMs / 2 + 1000), from = GetTickCount();
    while (job.keepRunning && GetTickCount() - from < pause) Sleep(20);
    LoaderLock g(job);
    if (!job.keepRunning) return kLoaderShown;
    job.dib = CreateDib8(job.dc, true, job.halfW, job.halfH, &job.dibInfo, &bits);
    if (!job.dib) return kLoaderNoScreen;
    job.dibDC = CreateCompatibleDC(job.dc);
    SelectObject(job.dibDC, job.dib);
    SetStretchBltMode(job.dibDC, COLORONCOLOR);
    StretchBlt(job.dibDC, 0, 0, job.halfW, job.halfH, job.dc, 0, 0, job.width, job.height, SRCCOPY);
    w = job.halfW;
    h = job.halfH;
  }
  // From here on every pixel value is a palette index.
  auto* words = reinterpret_cast<WORD*>(job.dibInfo->bmiColors);
  for (int i = 0; i < 256; ++i) words[i] = static_cast<WORD>(i);
  GdiFlush();
  for (int pass = 0; pass < job.smoothing && job.keepRunning; ++pass)
    BoxBlur(static_cast<std::uint8_t*>(bits), DibStride8(w), w, h);
  job.ready = true;
  while (!job.go && job.keepRunning) Sleep(1);
  {
    LoaderLock g(job);
    if (job.keepRunning) {
      SetStretchBltMode(job.dc, COLORONCOLOR);
      if (w > 0 && h > 0) draw(job, w, h, bits);
      GdiFlush();
    }
  }
  job.DeleteObjects();
  return kLoaderShown;
}

}  // namespace

void PictureJob::DeleteObjects() {
  if (pictureDC) DeleteDC(pictureDC);
  if (dibDC) DeleteDC(dibDC);
  if (picture) DeleteObject(picture);
  if (dib) DeleteObject(dib);
  if (dibInfo) LocalFree(dibInfo);
  pictureDC = dibDC = nullptr;
  picture = dib = nullptr;
  dibInfo = nullptr;
}

DWORD WINAPI PictureLoaderThread(LPVOID param) {
  std::unique_ptr<std::shared_ptr<PictureJob>> job(static_cast<std::shared_ptr<PictureJob>*>(param));
  DWORD code = kLoaderFault;
  try {
    code = load_and_show(**job);
  } catch (...) {
    // what it made is deleted with the job by its last owner
  }
  job.reset();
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
  if (!g_slideshow.lock && !g_slideshow.loader) g_slideshow.nextChange = 0;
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
