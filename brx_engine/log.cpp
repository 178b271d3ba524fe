// The library application's state: the trace switch and the log channel to an
// outside viewer (a window titled "WinLog" reading a shared block "WinLogData"), and
// the profiling functions.
#include <cstring>
#include <string>
#include <vector>

#include "brx.h"
#include "kernel/state.h"

namespace {

constexpr std::size_t kBlockSize = 1024;

class LogChannel {
 public:
  ~LogChannel() { close(); }

  void open() {
    if (open_) return;
    message_ = RegisterWindowMessage("WinLog");
    mapping_ = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                 static_cast<DWORD>(kBlockSize), "WinLogData");
    if (!mapping_) return;
    view_ = static_cast<char*>(MapViewOfFile(mapping_, FILE_MAP_WRITE, 0, 0, kBlockSize));
    if (!view_) {
      CloseHandle(mapping_);
      mapping_ = nullptr;
      return;
    }
    prefix_ = "Kestrion";
    for (char& c : prefix_) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    open_ = true;
  }

  void close() {
    if (!open_) return;
    open_ = false;
    UnmapViewOfFile(view_);
    CloseHandle(mapping_);
    view_ = nullptr;
    mapping_ = nullptr;
  }

  void send(const char* text) {
    HWND viewer = FindWindow(nullptr, "WinLog");
    if (!viewer || !open_) return;
    // The line replaces the previous one; it is cut to the block, terminator included.
    std::string line = prefix_ + ": " + (text ? text : "");
    if (line.size() > kBlockSize - 1) line.resize(kBlockSize - 1);
    std::memcpy(view_, line.data(), line.size());
    view_[line.size()] = '\0';
    SendMessage(viewer, message_, 0, 0);
  }

 private:
  UINT message_ = 0;
  HANDLE mapping_ = nullptr;
  char* view_ = nullptr;
  bool open_ = false;
  std::string prefix_;
};

// The library's application object: its channel opens when the library is loaded and
// closes when it is unloaded.
struct EngineApp {
  EngineApp() {
    channel.open();
    // A new root (between tests) has its own blocks: the channel opens afresh there.
    plat::on_reset([this] {
      channel.close();
      channel.open();
    });
  }
  LogChannel channel;
};
EngineApp g_app;

LogChannel& channel() { return g_app.channel; }

int g_trace_on = 0;
volatile std::int32_t g_sink = 0;

}  // namespace

extern "C" {

void KN_TraceOn(void) { g_trace_on = 1; }
void KN_TraceOff(void) { g_trace_on = 0; }

void KN_WinLog(const char* text) {
  if (g_trace_on) channel().send(text);
}

std::uint32_t KN_ProfileCPUBenchmark(void) {
  std::vector<std::int32_t> cells(60001, 0);
  const DWORD start = timeGetTime();
  for (int i = 2; i <= 60000; ++i) cells[static_cast<std::size_t>(i)] = 1;
  cells[1] = 0;
  // Every p is used, whether or not its cell is still marked.
  for (int p = 2; p <= 30000; ++p) {
    for (int m = 2 * p; m <= 60000; m += p) cells[static_cast<std::size_t>(m)] = 0;
  }
  const DWORD end = timeGetTime();
  // Keeps the sieve from being optimised away.
  g_sink = cells[59999];
  return end - start;
}

int KN_ProfileCPUType(void) {
  SYSTEM_INFO info{};
  GetSystemInfo(&info);
  switch (info.dwProcessorType) {
    case PROCESSOR_INTEL_386: return 2;
    case PROCESSOR_INTEL_486: return 3;
    case PROCESSOR_INTEL_PENTIUM: return 4;
    default: return 5;
  }
}

int KN_ProfileColorType(void) {
  HWND desktop = GetDesktopWindow();
  HDC dc = GetDC(desktop);
  if (!dc) return 3;
  int type = 3;
  if (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) {
    type = 2;
  } else if (GetDeviceCaps(dc, NUMCOLORS) == 16) {
    type = 1;
  }
  ReleaseDC(desktop, dc);
  return type;
}

}  // extern "C"
