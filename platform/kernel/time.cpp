// The Windows time calls on the layer's clock.
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "kernel/clock.h"
#include "win_crt.h"
#include "win_time.h"

namespace {

// 100 ns intervals between 1601-01-01 and 1970-01-01.
constexpr std::int64_t kEpochDiff100ns = 116444736000000000LL;

std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civil_from_days(std::int64_t z, int& y, unsigned& m, unsigned& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

std::int64_t ft_to_i64(const FILETIME& ft) {
  return static_cast<std::int64_t>((std::uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}
FILETIME i64_to_ft(std::int64_t v) {
  auto u = static_cast<std::uint64_t>(v);
  return FILETIME{static_cast<DWORD>(u & 0xFFFFFFFFu), static_cast<DWORD>(u >> 32)};
}

}  // namespace

namespace plat::timeconv {

void unix_ms_to_systemtime(std::int64_t ms, SYSTEMTIME& st) {
  std::int64_t days = floor_div(ms, 86400000);
  std::int64_t rem = ms - days * 86400000;
  int y;
  unsigned m, d;
  civil_from_days(days, y, m, d);
  st.wYear = static_cast<WORD>(y);
  st.wMonth = static_cast<WORD>(m);
  st.wDay = static_cast<WORD>(d);
  st.wDayOfWeek = static_cast<WORD>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  st.wHour = static_cast<WORD>(rem / 3600000);
  st.wMinute = static_cast<WORD>(rem / 60000 % 60);
  st.wSecond = static_cast<WORD>(rem / 1000 % 60);
  st.wMilliseconds = static_cast<WORD>(rem % 1000);
}

// The offset of local time from UTC at a given moment, in seconds. The virtual clock
// is on UTC unless TZ is set, so that test runs do not depend on the host's zone.
long local_offset_s(std::int64_t unix_s) {
  if (plat::clock::is_virtual() && !std::getenv("TZ")) return 0;
  time_t t = static_cast<time_t>(unix_s);
  struct tm tmv {};
  if (!localtime_r(&t, &tmv)) return 0;
  return tmv.tm_gmtoff;
}

std::int64_t unix_ms_to_filetime(std::int64_t ms) { return ms * 10000 + kEpochDiff100ns; }
std::int64_t filetime_to_unix_ms(std::int64_t ft) { return floor_div(ft - kEpochDiff100ns, 10000); }

}  // namespace plat::timeconv

using namespace plat;

DWORD GetTickCount() { return static_cast<DWORD>(clock::now_ms()); }
ULONGLONG GetTickCount64() { return clock::now_ms(); }
DWORD timeGetTime() { return static_cast<DWORD>(clock::now_ms()); }
UINT timeBeginPeriod(UINT) { return TIMERR_NOERROR; }
UINT timeEndPeriod(UINT) { return TIMERR_NOERROR; }

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (!count) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The virtual clock counts whole milliseconds; the real one is read at full precision.
  if (clock::is_virtual()) {
    count->QuadPart = static_cast<LONGLONG>(clock::now_ms()) * 1000;
  } else {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    count->QuadPart = static_cast<LONGLONG>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
  }
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* freq) {
  if (!freq) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  freq->QuadPart = 1000000;
  return TRUE;
}

void GetSystemTime(LPSYSTEMTIME st) {
  if (st) timeconv::unix_ms_to_systemtime(clock::unix_time_ms(), *st);
}

void GetLocalTime(LPSYSTEMTIME st) {
  if (!st) return;
  std::int64_t ms = clock::unix_time_ms();
  ms += std::int64_t(timeconv::local_offset_s(floor_div(ms, 1000))) * 1000;
  timeconv::unix_ms_to_systemtime(ms, *st);
}

void GetSystemTimeAsFileTime(LPFILETIME ft) {
  if (ft) *ft = i64_to_ft(timeconv::unix_ms_to_filetime(clock::unix_time_ms()));
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* st, LPFILETIME ft) {
  if (!st || !ft || st->wMonth < 1 || st->wMonth > 12 || st->wDay < 1 || st->wDay > 31 ||
      st->wHour > 23 || st->wMinute > 59 || st->wSecond > 59 || st->wMilliseconds > 999 ||
      st->wYear < 1601 || st->wYear > 30827) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  static const int mdays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int y = st->wYear;
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  int maxd = mdays[st->wMonth - 1] + (st->wMonth == 2 && leap ? 1 : 0);
  if (st->wDay > maxd) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::int64_t days = days_from_civil(y, st->wMonth, st->wDay);
  std::int64_t ms = days * 86400000 + st->wHour * 3600000LL + st->wMinute * 60000LL +
                    st->wSecond * 1000LL + st->wMilliseconds;
  *ft = i64_to_ft(timeconv::unix_ms_to_filetime(ms));
  return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* ft, LPSYSTEMTIME st) {
  if (!ft || !st || ft_to_i64(*ft) < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  timeconv::unix_ms_to_systemtime(timeconv::filetime_to_unix_ms(ft_to_i64(*ft)), *st);
  return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* utc, LPFILETIME local) {
  if (!utc || !local) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::int64_t v = ft_to_i64(*utc);
  long off = timeconv::local_offset_s(floor_div(timeconv::filetime_to_unix_ms(v), 1000));
  *local = i64_to_ft(v + std::int64_t(off) * 10000000);
  return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* local, LPFILETIME utc) {
  if (!local || !utc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::int64_t v = ft_to_i64(*local);
  long off = timeconv::local_offset_s(floor_div(timeconv::filetime_to_unix_ms(v), 1000));
  *utc = i64_to_ft(v - std::int64_t(off) * 10000000);
  return TRUE;
}

LONG CompareFileTime(const FILETIME* a, const FILETIME* b) {
  std::uint64_t x = (std::uint64_t(a->dwHighDateTime) << 32) | a->dwLowDateTime;
  std::uint64_t y = (std::uint64_t(b->dwHighDateTime) << 32) | b->dwLowDateTime;
  return x < y ? -1 : x > y ? 1 : 0;
}

void Sleep(DWORD ms) {
  if (ms == INFINITE) {
    std::mutex m;
    std::condition_variable cv;
    std::unique_lock lk(m);
    clock::wait_until(lk, cv, clock::kForever, [] { return false; });
    return;
  }
  clock::sleep_ms(ms);
}

// ---- C run-time time functions on the same clock ----

namespace {
std::uint64_t& clock_start() {
  // clock() counts from program start: the first clock reading the layer makes.
  static std::uint64_t start = clock::peek_ms();
  return start;
}
[[maybe_unused]] const bool g_clock_start_taken = (clock_start(), true);
}  // namespace

time_t plat_time(time_t* out) {
  time_t t = static_cast<time_t>(clock::unix_seconds());
  if (out) *out = t;
  return t;
}

long plat_clock() { return static_cast<long>(clock::now_ms() - clock_start()); }

struct tm* plat_localtime_r(const time_t* t, struct tm* out) {
  if (!t || !out) return nullptr;
  long off = timeconv::local_offset_s(*t);
  if (off == 0 && clock::is_virtual()) return gmtime_r(t, out);
  return localtime_r(t, out);
}

struct tm* plat_localtime(const time_t* t) {
  thread_local struct tm buf;
  return plat_localtime_r(t, &buf);
}

struct tm* plat_gmtime(const time_t* t) {
  thread_local struct tm buf;
  return t ? gmtime_r(t, &buf) : nullptr;
}

char* plat_asctime(const struct tm* tmv) {
  // "Wed Jun 04 10:00:00 1997\n" with the day space-padded: "Mon Jun  2 ...".
  thread_local char buf[64];
  static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* mons[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  if (!tmv) return nullptr;
  int wd = tmv->tm_wday, mo = tmv->tm_mon;
  std::snprintf(buf, sizeof buf, "%.3s %.3s%3d %.2d:%.2d:%.2d %d\n",
                (wd >= 0 && wd < 7) ? days[wd] : "???", (mo >= 0 && mo < 12) ? mons[mo] : "???",
                tmv->tm_mday, tmv->tm_hour, tmv->tm_min, tmv->tm_sec, 1900 + tmv->tm_year);
  return buf;
}

char* plat_ctime(const time_t* t) {
  struct tm tmv {};
  if (!plat_localtime_r(t, &tmv)) return nullptr;
  return plat_asctime(&tmv);
}
