// C run-time extras: rand, wsprintf, string helpers, memory, FormatMessage,
// conversions, identity, and the time functions on the clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "testing/core/fixture.h"
#include "win_crt.h"
#include "win_time.h"

namespace {

// Fixture for the tests that touch events, the clock or the reported Windows version; the rest
// need no root and use plain TEST.
class Crt : public plat::testing::TempRoot {};

TEST(CrtRandTest, ClassicSequence) {
  crt_srand(1);
  // With seed 1 the state becomes 1 * 214013 + 2531011 = 2745024, and its bits from 16 up give 41,
  // the first value.
  int want[] = {41, 18467, 6334, 26500, 19169};
  for (int w : want) EXPECT_EQ(crt_rand(), w);
  // A private instance starts at seed 1 and is independent of the shared one.
  CrtRand r;
  // Reseeding the shared generator here would disturb r's sequence if the two shared any state.
  crt_srand(12345);
  for (int w : want) EXPECT_EQ(r.next(), w);
  // Seed 0 leaves just the increment: 2531011 >> 16 = 38.
  crt_srand(0);
  EXPECT_EQ(crt_rand(), 38);
  CrtRand big(0xFFFFFFFFu);  // the state wraps at 32 bits
  int v = big.next();
  EXPECT_GE(v, 0);
  EXPECT_LE(v, CRT_RAND_MAX);
  // The product wraps to -214013, so the state is 2316998 and the result 35. Unsigned operands
  // keep the expected value free of signed overflow.
  EXPECT_EQ(v, static_cast<int>(((0xFFFFFFFFu * 214013u + 2531011u) >> 16) & 0x7FFF));
}

// Formats through wvsprintf and checks that the returned count equals the text length. The buffer
// is larger than the 1024-character cap, so output that is cut still fits.
std::string fmt(const char* f, ...) {
  char buf[1100];
  // The filler leaves no zero in the buffer, so the terminator that strlen finds must have been
  // written by wvsprintf.
  std::memset(buf, 'X', sizeof buf);
  va_list ap;
  va_start(ap, f);
  int n = wvsprintf(buf, f, ap);
  va_end(ap);
  EXPECT_EQ(n, static_cast<int>(std::strlen(buf)));
  return buf;
}

TEST(Wsprintf, Conversions) {
  // Each fmt call runs while the array is built. The less obvious rows: %hd keeps 16 bits (70000 -
  // 65536 = 4464), %.0d of 0 prints nothing, a precision pads with zeros inside the width, an
  // unknown %q prints its letter, and a lone % at the end vanishes.
  struct Case {
    std::string got, want;
  } cases[] = {
      {fmt("%d|%i|%u", -5, 17, 4000000000u), "-5|17|4000000000"},
      {fmt("%x|%X|%#x|%#X|%#x", 255u, 255u, 255u, 255u, 0u), "ff|FF|0xff|0XFF|0"},
      {fmt("%5d|%-5d|%05d|%-05d", 42, 42, -42, 42), "   42|42   |-0042|42   "},
      {fmt("%.3d|%8.3d|%.0d", 7, -7, 0), "007|    -007|"},
      {fmt("%ld|%lu|%lx", -1L, 4294967295UL, 0xABCDL), "-1|4294967295|abcd"},
      {fmt("%hd|%hu", 70000, 70000), "4464|4464"},
      {fmt("%s|%6s|%-6s|%.2s|%s", "abc", "abc", "abc", "abc", (const char*)nullptr),
       "abc|   abc|abc   |ab|(null)"},
      {fmt("%c%c|%3c", 'o', 'k', 'z'), "ok|  z"},
      {fmt("100%%|%q|%", 1), "100%|q|"},
      {fmt("%d", std::numeric_limits<int>::min()), "-2147483648"},
  };
  for (auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Wsprintf, OutputIsCappedAt1024Characters) {
  std::string big(2000, 'a');
  char buf[1100];
  // The full text would be 2001 characters. The cap counts the terminator, so 1023 remain and the
  // "!" is lost.
  int n = wsprintf(buf, "%s!", big.c_str());
  EXPECT_EQ(n, 1023);
  EXPECT_EQ(std::strlen(buf), 1023u);
  // Padding made by a width falls under the same cap as copied text.
  n = wsprintf(buf, "%2000d", 1);
  EXPECT_EQ(n, 1023);
}

TEST(StringHelpers, CopyConcatCompareAndCase) {
  char buf[16];
  EXPECT_EQ(lstrcpy(buf, "Hello"), buf);
  EXPECT_STREQ(lstrcat(buf, ", you"), "Hello, you");
  EXPECT_EQ(lstrlen(buf), 10);
  // A null string counts as empty, and a null destination below gives null back instead of a
  // crash.
  EXPECT_EQ(lstrlen(nullptr), 0);
  EXPECT_STREQ(lstrcpyn(buf, "abcdef", 4), "abc");  // the count includes the zero
  EXPECT_STREQ(lstrcpyn(buf, "ab", 10), "ab");
  EXPECT_EQ(lstrcpy(nullptr, "x"), nullptr);
  // The comparison results are exactly -1, 0 or 1, not just a sign, so they are tested for
  // equality.
  EXPECT_EQ(lstrcmp("abc", "abd"), -1);
  EXPECT_EQ(lstrcmp("b", "a"), 1);
  EXPECT_EQ(lstrcmpi("MorDavin.INI", "mordavin.ini"), 0);
  EXPECT_EQ(lstrcmpi("a", "B"), -1);
  // When one string is a prefix of the other, the longer one is the greater.
  EXPECT_EQ(lstrcmpi("abc", "ab"), 1);
  char s[] = "Mixed Case 1";
  EXPECT_STREQ(CharUpper(s), "MIXED CASE 1");
  EXPECT_STREQ(CharLower(s), "mixed case 1");
  // A single character in the pointer's low word.
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(CharUpper(reinterpret_cast<LPSTR>(std::uintptr_t('q')))),
            std::uintptr_t('Q'));
  const char* t = "ab";
  EXPECT_EQ(CharNext(t), t + 1);
  EXPECT_EQ(CharNext(t + 2), t + 2);  // stays on the terminator
  EXPECT_EQ(CharPrev(t, t + 1), t);
  // At the start of the string CharPrev stays put, as CharNext does at the end.
  EXPECT_EQ(CharPrev(t, t), t);
}

TEST(Memory, GlobalBlocksAreZeroedAndResizable) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 100);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GlobalSize(h), 100u);
  auto* p = static_cast<unsigned char*>(GlobalLock(h));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(p[i], 0);
  std::memset(p, 7, 100);
  GlobalUnlock(h);
  // Resizing may hand back another handle and move the block, so h is replaced and the pointer is
  // taken again with GlobalLock.
  h = GlobalReAlloc(h, 200, GMEM_MOVEABLE);
  ASSERT_NE(h, nullptr);
  p = static_cast<unsigned char*>(GlobalLock(h));
  EXPECT_EQ(GlobalSize(h), 200u);
  // The last byte of the old size still holds its 7, which shows that the contents were carried
  // over.
  EXPECT_EQ(p[99], 7);
  EXPECT_EQ(p[100], 0);  // grown part zeroed
  EXPECT_EQ(GlobalFree(h), nullptr);
  HLOCAL l = LocalAlloc(LPTR, 8);
  EXPECT_EQ(LocalSize(l), 8u);
  EXPECT_EQ(LocalFree(l), nullptr);
  // Freeing null counts as success, and success is reported as null.
  EXPECT_EQ(GlobalFree(nullptr), nullptr);
  EXPECT_GT(GlobalCompact(0), 0u);
}

TEST(FormatMessageTest, InsertsFromArrayAndVaList) {
  char buf[64];
  // Each insert takes one pointer-sized slot, numbers and strings alike. Inserts are picked by
  // number, so %2 can appear twice with different formats: 14, then 014.
  DWORD_PTR args[] = {3, 14, reinterpret_cast<DWORD_PTR>("pi")};
  DWORD n = FormatMessage(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY,
                          "%1!d! %2!d!: %3 100%% %2!03d!", 0, 0, buf, sizeof buf,
                          reinterpret_cast<va_list*>(args));
  EXPECT_STREQ(buf, "3 14: pi 100% 014");
  EXPECT_EQ(n, std::strlen(buf));
  // One byte has room for the terminator but not for "3", so the call returns 0 and sets the error
  // instead of cutting the text.
  EXPECT_EQ(FormatMessage(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY, "%1!d!", 0, 0,
                          buf, 1, reinterpret_cast<va_list*>(args)),
            0u);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  // With inserts ignored, %1 stays as plain text, but %0 still ends the message: the "c" after it
  // is dropped and six characters remain.
  EXPECT_EQ(FormatMessage(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_IGNORE_INSERTS, "a %1 b%0c", 0,
                          0, buf, sizeof buf, nullptr),
            6u);
  EXPECT_STREQ(buf, "a %1 b");
}

// Covers the form without FORMAT_MESSAGE_ARGUMENT_ARRAY, where the last argument points to a real
// va_list.
DWORD format_va(char* buf, DWORD size, const char* pattern, ...) {
  va_list ap;
  va_start(ap, pattern);
  DWORD n = FormatMessage(FORMAT_MESSAGE_FROM_STRING, pattern, 0, 0, buf, size, &ap);
  va_end(ap);
  return n;
}

TEST(FormatMessageTest, VaListInserts) {
  char buf[64];
  // An insert with no format between exclamation marks, as %3 here, is taken as a string.
  format_va(buf, sizeof buf, "%1!d! x %2!d! (%3)", 640, 480, "ok");
  EXPECT_STREQ(buf, "640 x 480 (ok)");
}

TEST(Conversions, SaturateAndWrap) {
  const double inf = std::numeric_limits<double>::infinity();
  // Fractions are cut toward zero, NaN becomes 0, and values beyond the 32-bit range stop at the
  // nearest limit.
  struct {
    double in;
    std::int32_t want;
  } cases[] = {{2.9, 2},   {-2.9, -2},          {std::nan(""), 0},    {inf, INT32_MAX},
               {-inf, INT32_MIN}, {1e20, INT32_MAX}, {-1e20, INT32_MIN}, {2147483647.5, INT32_MAX}};
  for (auto& c : cases) EXPECT_EQ(crt::to_int(c.in), c.want) << c.in;
  EXPECT_EQ(crt::wrap_add(INT32_MAX, 1), INT32_MIN);
  // The product is 2 to the power 32, whose low 32 bits are zero.
  EXPECT_EQ(crt::wrap_mul(65536, 65536), 0);
  // The true quotient, 2147483648, does not fit in 32 bits, so it wraps back to INT32_MIN. Plain
  // C++ division would be undefined here, as it would for the zero divisor below.
  EXPECT_EQ(crt::wrap_div(INT32_MIN, -1), INT32_MIN);
  EXPECT_EQ(crt::wrap_mod(INT32_MIN, -1), 0);
  EXPECT_EQ(crt::wrap_div(5, 0), 0);
}

TEST_F(Crt, IdentityIsWindows95UnlessNtIsAsked) {
  // The top bit marks the Windows 95 family, and the low byte of the low word is the major
  // version.
  EXPECT_NE(GetVersion() & 0x80000000u, 0u);
  EXPECT_EQ(LOBYTE(LOWORD(GetVersion())), 4);
  OSVERSIONINFO vi{};
  EXPECT_FALSE(GetVersionEx(&vi));  // the size must be set
  vi.dwOSVersionInfoSize = sizeof vi;
  ASSERT_TRUE(GetVersionEx(&vi));
  EXPECT_EQ(vi.dwPlatformId, VER_PLATFORM_WIN32_WINDOWS);
  ::setenv("SAVERS_WINVER", "nt", 1);
  // The variable takes effect at the next call, with no reset in between.
  EXPECT_EQ(GetVersion() & 0x80000000u, 0u);
  ASSERT_TRUE(GetVersionEx(&vi));
  ::unsetenv("SAVERS_WINVER");
  // These read what the call above stored in vi, so the variable can already be gone.
  EXPECT_EQ(vi.dwPlatformId, VER_PLATFORM_WIN32_NT);
  EXPECT_EQ(vi.dwMajorVersion, 4u);
  EXPECT_EQ(vi.dwBuildNumber, 1381u);
  SYSTEM_INFO si;
  GetSystemInfo(&si);
  EXPECT_EQ(si.dwProcessorType, PROCESSOR_INTEL_PENTIUM);
  EXPECT_EQ(si.dwNumberOfProcessors, 1u);
}

TEST_F(Crt, BeepsAndDebugTextAreEvents) {
  MessageBeep(0);
  MessageBeep(0xFFFFFFFFu);
  MessageBeep(64);
  OutputDebugString("frame 3\n");
  // The all-ones beep type is logged as the signed value -1, and the line end in the debug text
  // becomes the trailing space.
  EXPECT_EQ(events(), (std::vector<std::string>{"beep 0", "beep -1", "beep 64", "debug frame 3 "}));
}

TEST_F(Crt, TimeFunctionsFollowTheVirtualClock) {
  // Starting from 0 shows that plat_time stores through the pointer as well as returning the
  // value.
  time_t t = 0;
  EXPECT_EQ(plat_time(&t), 865245600);
  EXPECT_EQ(t, 865245600);
  EXPECT_STREQ(plat_ctime(&t), "Mon Jun  2 10:00:00 1997\n");  // day padded with a space
  long c0 = plat_clock();
  Sleep(1500);
  EXPECT_EQ(plat_clock() - c0, 1500);  // the sleep; the first read after it does not move it
  // The clock now stands 1.5 seconds after the start, and whole seconds are cut, not rounded.
  EXPECT_EQ(plat_time(nullptr), 865245601);
  SYSTEMTIME local, utc;
  GetLocalTime(&local);
  GetSystemTime(&utc);
  EXPECT_EQ(local.wHour, utc.wHour);  // local is UTC without TZ
  LARGE_INTEGER f, c1, c2;
  ASSERT_TRUE(QueryPerformanceFrequency(&f));
  // At a million ticks a second, the 1000 ticks expected below are one millisecond.
  EXPECT_EQ(f.QuadPart, 1000000);
  QueryPerformanceCounter(&c1);
  QueryPerformanceCounter(&c2);
  EXPECT_EQ(c2.QuadPart - c1.QuadPart, 1000);  // a read right after a read, one millisecond
}

TEST(TimeConversions, SystemTimeAndFileTimeRoundTrip) {
  // The third field is the day of the week. It is 0 here although the date is a Tuesday;
  // converting back computes the right day.
  SYSTEMTIME st{2000, 2, 0, 29, 23, 59, 58, 999};
  FILETIME ft;
  ASSERT_TRUE(SystemTimeToFileTime(&st, &ft));
  SYSTEMTIME back{};
  ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
  EXPECT_EQ(back.wYear, 2000);
  EXPECT_EQ(back.wMonth, 2);
  EXPECT_EQ(back.wDay, 29);
  EXPECT_EQ(back.wDayOfWeek, 2);  // a Tuesday
  EXPECT_EQ(back.wSecond, 58);
  EXPECT_EQ(back.wMilliseconds, 999);
  // FILETIME counts from the start of 1601, so this date must give zero in both halves.
  SYSTEMTIME epoch{1601, 1, 0, 1, 0, 0, 0, 0};
  ASSERT_TRUE(SystemTimeToFileTime(&epoch, &ft));
  EXPECT_EQ(ft.dwLowDateTime, 0u);
  EXPECT_EQ(ft.dwHighDateTime, 0u);
  SYSTEMTIME bad{1999, 2, 0, 29, 0, 0, 0, 0};  // not a leap year
  EXPECT_FALSE(SystemTimeToFileTime(&bad, &ft));
}

}  // namespace
