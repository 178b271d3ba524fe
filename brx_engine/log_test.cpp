/*
 * Checks that lines logged with KN_WinLog reach a viewer window through the shared memory block
 * "WinLogData", and that the profiling calls stay within their ranges. The viewer's window
 * procedure answers the registered message "WinLog" by copying the block's text into g_lines,
 * which the tests then read. SetUp empties g_lines and registers the message and the window class,
 * so a viewer can be opened only after it.
 */
#include <string>
#include <vector>

#include "test_builders.h"

using namespace brx_test;

namespace {

std::vector<std::string> g_lines;
UINT g_message = 0;

LRESULT CALLBACK viewer_proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (g_message && m == g_message) {
    HANDLE map = OpenFileMapping(FILE_MAP_READ, FALSE, "WinLogData");
    if (map) {
      const char* view = static_cast<const char*>(MapViewOfFile(map, FILE_MAP_READ, 0, 0, 1024));
      // The text has to be copied now, since the next line overwrites the block. strnlen stops at
      // 1024 bytes even when no terminator is found.
      if (view) g_lines.emplace_back(view, strnlen(view, 1024));
      UnmapViewOfFile(view);
      CloseHandle(map);
    }
    return 0;
  }
  return DefWindowProc(h, m, wp, lp);
}

class LogChannel : public Engine {
 protected:
  void SetUp() override {
    Engine::SetUp();
    g_lines.clear();
    g_message = RegisterWindowMessage("WinLog");
    WNDCLASS wc{};
    wc.lpfnWndProc = viewer_proc;
    wc.lpszClassName = "AnyViewerClass";
    RegisterClass(&wc);
  }
  void TearDown() override {
    KN_TraceOff();
    if (viewer) DestroyWindow(viewer);
    Engine::TearDown();
  }
  void open_viewer() {
    viewer = CreateWindowEx(0, "AnyViewerClass", "WinLog", WS_POPUP, 0, 0, 10, 10, nullptr,
                            nullptr, nullptr, nullptr);
  }
  HWND viewer = nullptr;
};

TEST_F(LogChannel, LinesReachTheViewerOnlyWhileTracing) {
  // The block is there from the library's load on, before any line is sent.
  HANDLE block = OpenFileMapping(FILE_MAP_READ, FALSE, "WinLogData");
  EXPECT_TRUE(block);
  if (block) CloseHandle(block);
  KN_TraceOn();
  KN_WinLog("nobody listens");  // no viewer: nothing happens
  open_viewer();
  KN_TraceOff();
  KN_WinLog("not traced");
  EXPECT_TRUE(g_lines.empty());
  KN_TraceOn();
  KN_WinLog("scene loaded");
  KN_WinLog("x");  // replaces the previous line in the block
  // No message loop runs in this test, so each line must be delivered before KN_WinLog returns.
  ASSERT_EQ(g_lines.size(), 2u);
  EXPECT_EQ(g_lines[0], "KESTRION: scene loaded");
  EXPECT_EQ(g_lines[1], "KESTRION: x");
  KN_WinLog(nullptr);
  EXPECT_EQ(g_lines.back(), "KESTRION: ");
}

TEST_F(LogChannel, LongLinesAreCutToTheBlock) {
  open_viewer();
  KN_TraceOn();
  KN_WinLog(std::string(3000, 'w').c_str());
  ASSERT_EQ(g_lines.size(), 1u);
  // The terminator takes one of the 1024 bytes. After the 10 characters of "KESTRION: " that
  // leaves room for 1013 of the 3000 letters.
  EXPECT_EQ(g_lines[0].size(), 1023u);
  EXPECT_EQ(g_lines[0].substr(0, 12), "KESTRION: ww");
}

TEST_F(LogChannel, Profiling) {
  const int cpu = KN_ProfileCPUType();
  EXPECT_GE(cpu, 2);
  EXPECT_LE(cpu, 5);
  EXPECT_EQ(KN_ProfileColorType(), 2);  // a palette screen
  use_screen("64x48x32");
  EXPECT_EQ(KN_ProfileColorType(), 3);
  EXPECT_LT(KN_ProfileCPUBenchmark(), 60000u);
}

}  // namespace
