/*
 * Rounds numbers, builds indentation text and formats trace messages. The trace calls meet in
 * trace_out, which formats into a local buffer and hands the result to deliver; the channel name
 * then decides between an append to the trace file and a call through box_fn. set_trace_box can
 * redirect the box side, while the file side stays fixed.
 */
#include "fttrace.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "winapi.h"

unsigned print_depth = 0;
char shared_text[shared_text_size];

double round_to(double x, int n) {
  // A negative n rounds to the left of the decimal point: for 1234.5 and n = -2 the scale is 0.01,
  // 12.845 is floored to 12, and the result is 1200.
  double scale = std::pow(10.0, n);
  return std::floor(x * scale + 0.5) / scale;
}

double round_nearest(double x) {
  double a = std::fabs(x);
  double whole = std::floor(a);
  double r = (a - whole >= 0.49999999999) ? std::ceil(a) : whole;
  return x < 0 ? -r : r;
}

const char* indent_text() {
  // 409 levels give 1636 blanks, which with the terminator fit into the 2048 bytes of shared_text.
  unsigned levels = print_depth > 409 ? 409 : print_depth;
  std::memset(shared_text, ' ', levels * 4);
  shared_text[levels * 4] = '\0';
  return shared_text;
}

namespace {

// Appends text to the file, creating it when missing. The trace file lies in TEMP,
// where the platform opens files without following a symbolic link and creates
// them readable by the user only.
bool append_to_file(const std::string& win_path, const std::string& text) {
  HANDLE h = CreateFile(win_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  SetFilePointer(h, 0, nullptr, FILE_END);
  DWORD written = 0;
  BOOL ok = WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(h);
  return ok && written == text.size();
}

void default_box(const char* channel, const char* text) {
  MessageBeep(MB_OK);
  MessageBox(nullptr, text, channel, MB_OK | MB_ICONINFORMATION);
}

TraceBoxFn box_fn = default_box;

void deliver(const char* channel, const char* text) {
  // The comparison is case-sensitive, so "Trace" goes to the box.
  if (std::strcmp(channel, "trace") == 0) {
    append_to_file(trace_file_path(), std::string(text) + "\r\n");
  } else {
    box_fn(channel, text);
  }
}

}  // namespace

std::string trace_file_path() {
  DWORD need = GetEnvironmentVariable("TEMP", nullptr, 0);
  std::string folder;
  if (need > 0) {
    folder.resize(need);
    DWORD got = GetEnvironmentVariable("TEMP", folder.data(), need);
    // need counts the terminator, got on success does not; if the variable grew in between, got is
    // not below need and the folder becomes empty.
    folder.resize(got < need ? got : 0);
  }
  return folder + "\\trace.txt";
}

TraceBoxFn set_trace_box(TraceBoxFn fn) {
  TraceBoxFn old = box_fn;
  box_fn = fn ? fn : default_box;
  return old;
}

int trace_out(const char* channel, const char* format, ...) {
  char buf[1025] = {0};
  va_list args;
  va_start(args, format);
  wvsprintf(buf, format ? format : "", args);
  va_end(args);
  buf[1024] = '\0';
  deliver(channel ? channel : "", buf);
  return 0;
}

void trace_text(const char* channel, const char* text) { trace_out(channel, "%s", text ? text : ""); }

void trace_marker(const char* module, int line) { trace_out("trace", "%s line %d", module, line); }
