// Rounding helpers, the indentation of nested printing and the trace channel.
#pragma once
#include <cstddef>
#include <sstream>
#include <string>

// Nesting depth of container printing; the container printers raise and lower it.
extern unsigned print_depth;

// One text buffer shared by the indentation, the profile readers and the trace
// line builders; its content is valid only until its next use.
inline constexpr std::size_t shared_text_size = 2048;
extern char shared_text[shared_text_size];

// floor(x * 10^n + 0.5) / 10^n: halves round towards plus infinity.
double round_to(double x, int n);

// Nearest whole value, halves (from a fraction of 0.49999999999 on) away from zero.
double round_nearest(double x);

// Four blanks per level of print_depth (at most 409 levels), in shared_text.
const char* indent_text();

// Formats by the wsprintf rules (at most 1024 characters) and delivers the text:
// channel "trace" appends a line to the trace file, any other channel beeps and
// shows an information box captioned with the channel name. Always returns 0.
int trace_out(const char* channel, const char* format, ...);

// Delivers a finished text as it stands (a "%" in it is not a format directive).
void trace_text(const char* channel, const char* text);

// Marker line on the "trace" channel: "<module> line <line>".
void trace_marker(const char* module, int line);

// Value line on the "trace" channel: "<module> line <line> : <expr> = <value>",
// the value written as a text stream writes it. The value is data, never a format.
template <class V>
void trace_value(const char* module, int line, const char* expr, const V& value) {
  std::ostringstream os;
  os << module << " line " << line << " : " << expr << " = " << value;
  std::string s = os.str();
  if (s.size() >= shared_text_size) s.resize(shared_text_size - 1);
  s.copy(shared_text, s.size());
  shared_text[s.size()] = '\0';
  trace_text("trace", shared_text);
}

// The host side of the message-box channel. Tests replace it to see what would be
// shown; the default beeps and shows an information box. Returns the previous one.
using TraceBoxFn = void (*)(const char* channel, const char* text);
TraceBoxFn set_trace_box(TraceBoxFn fn);

// The trace file's Windows path: %TEMP%\trace.txt, or \trace.txt without TEMP.
std::string trace_file_path();
