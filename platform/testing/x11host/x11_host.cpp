// x11_host: a plain X11 window of another program, for tests of the preview back end
// (what a settings panel hands over with "/p"). Usage: x11_host [width height].
// Prints the window id ("0x<hex> <decimal>") once the window shows, then obeys one
// command a line on stdin, answering "ok" when the server has done it:
//   resize W H | unmap | map | destroy | quit
// Its background is magenta (0xFF00FF), so a test sees any part a preview leaves.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void wait_for(Display* d, Window w, int type) {
  XEvent e;
  do XWindowEvent(d, w, StructureNotifyMask, &e);
  while (e.type != type);
}

}  // namespace

int main(int argc, char** argv) {
  unsigned width = argc > 2 ? static_cast<unsigned>(std::atoi(argv[1])) : 320;
  unsigned height = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 240;
  if (width == 0 || height == 0) return 2;
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "x11_host: cannot open the display\n");
    return 1;
  }
  int scr = DefaultScreen(d);
  XSetWindowAttributes a{};
  a.background_pixel = 0xFF00FF;
  a.event_mask = StructureNotifyMask;
  Window w = XCreateWindow(d, RootWindow(d, scr), 40, 30, width, height, 0, CopyFromParent, InputOutput,
                           CopyFromParent, CWBackPixel | CWEventMask, &a);
  XStoreName(d, w, "x11_host");
  XMapWindow(d, w);
  wait_for(d, w, MapNotify);
  std::printf("0x%lx %lu\n", static_cast<unsigned long>(w), static_cast<unsigned long>(w));
  std::fflush(stdout);
  char line[128];
  while (std::fgets(line, sizeof line, stdin)) {
    unsigned nw = 0, nh = 0;
    if (std::sscanf(line, "resize %u %u", &nw, &nh) == 2 && nw && nh) {
      XResizeWindow(d, w, nw, nh);
      XSync(d, False);
    } else if (std::strncmp(line, "unmap", 5) == 0) {
      XUnmapWindow(d, w);
      XSync(d, False);
    } else if (std::strncmp(line, "map", 3) == 0) {
      XMapWindow(d, w);
      XSync(d, False);
    } else if (std::strncmp(line, "destroy", 7) == 0) {
      XDestroyWindow(d, w);
      XSync(d, False);
    } else if (std::strncmp(line, "quit", 4) == 0) {
      break;
    } else {
      std::printf("unknown\n");
      std::fflush(stdout);
      continue;
    }
    std::printf("ok\n");
    std::fflush(stdout);
  }
  XCloseDisplay(d);
  return 0;
}
