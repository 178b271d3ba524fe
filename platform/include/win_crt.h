// C run-time extras and small kernel services: rand/srand, time on the layer's clock,
// wsprintf, string helpers, GlobalAlloc, MessageBeep, OutputDebugString, version and
// system information, and safe numeric conversions.
#pragma once
#include <cstdarg>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <limits>

#include "win_types.h"
#include "win_error.h"

// ---- Time on the layer's clock (injectable: the virtual clock gives fixed values) ----
// time(): seconds since 1970 on the layer's clock.
time_t plat_time(time_t* out);
// clock(): milliseconds since program start, as the Microsoft run time counts it.
inline constexpr long PLAT_CLOCKS_PER_SEC = 1000;
long plat_clock();
// Local time as GetLocalTime sees it (UTC on the virtual clock unless TZ is set).
struct tm* plat_localtime(const time_t* t);
struct tm* plat_localtime_r(const time_t* t, struct tm* out);
struct tm* plat_gmtime(const time_t* t);
// "Mon Jun  2 10:00:00 1997\n" (day padded with a space); thread-local buffers.
char* plat_asctime(const struct tm* t);
char* plat_ctime(const time_t* t);

// ---- rand/srand: the Microsoft C run-time sequence ----
// state = state * 214013 + 2531011; result = bits 16..30 of the state (0..32767).
inline constexpr int CRT_RAND_MAX = 0x7FFF;

class CrtRand {
 public:
  explicit CrtRand(std::uint32_t seed = 1) : state_(seed) {}
  void seed(std::uint32_t s) { state_ = s; }
  int next() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7FFF);
  }
  std::uint32_t state() const { return state_; }

 private:
  std::uint32_t state_;
};

// The process-wide generator (seed 1 until srand), shared by all threads.
int crt_rand();
void crt_srand(unsigned int seed);

// ---- Safe numeric conversions ----
namespace crt {

// Float to 32-bit int, truncating toward zero; NaN gives 0, out-of-range values and
// infinities saturate. Never undefined, unlike a plain cast.
inline std::int32_t to_int(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}
inline std::int64_t to_int64(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (v <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(v);
}
// Signed 32-bit arithmetic that wraps around as the original 32-bit code did.
inline std::int32_t wrap_add(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
inline std::int32_t wrap_sub(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
inline std::int32_t wrap_mul(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}
inline std::int32_t wrap_neg(std::int32_t a) {
  return static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(a));
}
// INT_MIN / -1 wraps to INT_MIN; division by zero gives 0 instead of a fault.
inline std::int32_t wrap_div(std::int32_t a, std::int32_t b) {
  if (b == 0) return 0;
  if (b == -1) return wrap_neg(a);
  return a / b;
}
inline std::int32_t wrap_mod(std::int32_t a, std::int32_t b) {
  if (b == 0 || b == -1) return 0;
  return a % b;
}

}  // namespace crt

// ---- wsprintf: integer, character and string conversions only ----
// Flags '-', '0', '#', width, precision, 'l' and 'h' sizes; %d %i %u %x %X %c %s %%.
// At most 1024 characters including the terminating zero are written; returns the
// characters stored, without the terminator.
int wsprintf(LPSTR out, LPCSTR fmt, ...);
int wvsprintf(LPSTR out, LPCSTR fmt, va_list args);
#define wsprintfA wsprintf
#define wvsprintfA wvsprintf

// ---- String helpers (byte strings; a null pointer is handled as Windows does) ----
LPSTR lstrcpy(LPSTR dst, LPCSTR src);
LPSTR lstrcpyn(LPSTR dst, LPCSTR src, int max_chars);  // max_chars includes the zero
LPSTR lstrcat(LPSTR dst, LPCSTR src);
int lstrlen(LPCSTR s);
int lstrcmp(LPCSTR a, LPCSTR b);
int lstrcmpi(LPCSTR a, LPCSTR b);
// With a pointer whose high word is zero, the low word is one character to convert
// and the result is the converted character in the same form.
LPSTR CharUpper(LPSTR s);
LPSTR CharLower(LPSTR s);
DWORD CharUpperBuff(LPSTR s, DWORD len);
DWORD CharLowerBuff(LPSTR s, DWORD len);
LPSTR CharNext(LPCSTR s);
LPSTR CharPrev(LPCSTR start, LPCSTR s);
BOOL IsCharAlpha(CHAR c);
BOOL IsCharAlphaNumeric(CHAR c);
BOOL IsCharUpper(CHAR c);
BOOL IsCharLower(CHAR c);

// ---- Memory: GlobalAlloc and LocalAlloc on the ordinary heap ----
// The handle is the block's address: GlobalLock returns it, ZEROINIT zeroes it.
inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_NOCOMPACT = 0x0010;
inline constexpr UINT GMEM_NODISCARD = 0x0020;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GMEM_MODIFY = 0x0080;
inline constexpr UINT GMEM_DISCARDABLE = 0x0100;
inline constexpr UINT GMEM_SHARE = 0x2000;
inline constexpr UINT GMEM_DDESHARE = 0x2000;
inline constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
inline constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;
inline constexpr UINT LMEM_FIXED = 0x0000;
inline constexpr UINT LMEM_MOVEABLE = 0x0002;
inline constexpr UINT LMEM_ZEROINIT = 0x0040;
inline constexpr UINT LHND = LMEM_MOVEABLE | LMEM_ZEROINIT;
inline constexpr UINT LPTR = LMEM_FIXED | LMEM_ZEROINIT;

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
HGLOBAL GlobalReAlloc(HGLOBAL h, SIZE_T bytes, UINT flags);
LPVOID GlobalLock(HGLOBAL h);
BOOL GlobalUnlock(HGLOBAL h);
HGLOBAL GlobalFree(HGLOBAL h);  // null on success
SIZE_T GlobalSize(HGLOBAL h);
HGLOBAL GlobalHandle(LPCVOID p);
SIZE_T GlobalCompact(DWORD min_free);
HLOCAL LocalAlloc(UINT flags, SIZE_T bytes);
HLOCAL LocalReAlloc(HLOCAL h, SIZE_T bytes, UINT flags);
LPVOID LocalLock(HLOCAL h);
BOOL LocalUnlock(HLOCAL h);
HLOCAL LocalFree(HLOCAL h);
SIZE_T LocalSize(HLOCAL h);

// ---- Beeps and debug output: events in the event log ----
// MessageBeep writes "beep <type>" (the type as a signed number: 0, 64, -1 ...).
BOOL MessageBeep(UINT type);
// Writes "debug <text>".
void OutputDebugString(LPCSTR text);
#define OutputDebugStringA OutputDebugString
// Writes the text and a line end to standard error in one call that is safe inside a
// signal handler (no allocation, no lock); for programs' fault hooks.
void plat_fault_note(const char* text);

// ---- Version and system information ----
// The Windows 95 family by default; SAVERS_WINVER=nt reports Windows NT 4.0 (build 1381).
inline constexpr DWORD VER_PLATFORM_WIN32s = 0;
inline constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
inline constexpr DWORD VER_PLATFORM_WIN32_NT = 2;
struct OSVERSIONINFO {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
};
using OSVERSIONINFOA = OSVERSIONINFO;
using LPOSVERSIONINFO = OSVERSIONINFO*;
DWORD GetVersion();
BOOL GetVersionEx(LPOSVERSIONINFO info);  // dwOSVersionInfoSize must be set
#define GetVersionExA GetVersionEx

inline constexpr DWORD PROCESSOR_INTEL_386 = 386;
inline constexpr DWORD PROCESSOR_INTEL_486 = 486;
inline constexpr DWORD PROCESSOR_INTEL_PENTIUM = 586;
inline constexpr WORD PROCESSOR_ARCHITECTURE_INTEL = 0;
struct SYSTEM_INFO {
  union {
    DWORD dwOemId;
    struct {
      WORD wProcessorArchitecture;
      WORD wReserved;
    } s;
  } u;
  DWORD dwPageSize;
  LPVOID lpMinimumApplicationAddress;
  LPVOID lpMaximumApplicationAddress;
  DWORD_PTR dwActiveProcessorMask;
  DWORD dwNumberOfProcessors;
  DWORD dwProcessorType;
  DWORD dwAllocationGranularity;
  WORD wProcessorLevel;
  WORD wProcessorRevision;
};
using LPSYSTEM_INFO = SYSTEM_INFO*;
// An Intel Pentium (type 586, level 5), one processor, 4 KiB pages.
void GetSystemInfo(LPSYSTEM_INFO info);

// ---- FormatMessage: messages from a string with %1 .. %99 inserts ----
inline constexpr DWORD FORMAT_MESSAGE_ALLOCATE_BUFFER = 0x0100;
inline constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x0200;
inline constexpr DWORD FORMAT_MESSAGE_FROM_STRING = 0x0400;
inline constexpr DWORD FORMAT_MESSAGE_FROM_HMODULE = 0x0800;
inline constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x1000;
inline constexpr DWORD FORMAT_MESSAGE_ARGUMENT_ARRAY = 0x2000;
inline constexpr DWORD FORMAT_MESSAGE_MAX_WIDTH_MASK = 0x00FF;
// Inserts are "%1".."%99" (a string) or "%1!fmt!" (a wsprintf conversion such as "d"
// or "5lu"); "%%", "%n" (line end), "%0" (end, no line end), "%." and "%!" are escapes.
// Arguments come from a va_list*, or from a DWORD_PTR array with ARGUMENT_ARRAY.
// From the system, only a short text for the common error codes is given.
DWORD FormatMessage(DWORD flags, LPCVOID source, DWORD message_id, DWORD language_id,
                    LPSTR buffer, DWORD size, va_list* args);
#define FormatMessageA FormatMessage
