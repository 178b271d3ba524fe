// Base types of the Windows-shaped API: integer widths, handles, geometry.
// 64-bit form: LONG_PTR, WPARAM, LPARAM and handles are pointer-sized.
#pragma once
#include <cstddef>
#include <cstdint>

#define WINAPI
#define CALLBACK
#define APIENTRY
#define PASCAL
#define FAR
#define NEAR
#define CONST const

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using DWORD64 = std::uint64_t;
using QWORD = std::uint64_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using INT = int;
using UINT = unsigned int;
using BOOL = int;
using BOOLEAN = BYTE;
using CHAR = char;
using UCHAR = unsigned char;
using WCHAR = char16_t;
using TCHAR = char;
using FLOAT = float;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using ULONG_PTR = std::uintptr_t;
using DWORD_PTR = ULONG_PTR;
using SIZE_T = std::size_t;
using SSIZE_T = std::ptrdiff_t;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;
using HRESULT = std::int32_t;
using ATOM = WORD;
using COLORREF = DWORD;
using LCID = DWORD;
using LANGID = WORD;

using PVOID = void*;
using LPVOID = void*;
using LPCVOID = const void*;
using LPSTR = char*;
using LPCSTR = const char*;
using PSTR = char*;
using PCSTR = const char*;
using LPTSTR = char*;
using LPCTSTR = const char*;
using LPBYTE = BYTE*;
using PBYTE = BYTE*;
using LPWORD = WORD*;
using LPDWORD = DWORD*;
using PDWORD = DWORD*;
using LPLONG = LONG*;
using PLONG = LONG*;
using LPINT = int*;
using LPBOOL = BOOL*;
using PULONG = ULONG*;
using PUINT = UINT*;
using COLORREF_PTR = COLORREF*;
using LPCOLORREF = COLORREF*;

#ifndef TEXT
// Text is narrow here (TCHAR is char), so the literal passes through without an L prefix. The
// guard also covers _T, which stays undefined here if TEXT was defined earlier.
#define TEXT(s) s
#define _T(s) s
#endif

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;
#ifndef NULL
#define NULL nullptr
#endif
inline constexpr int MAX_PATH = 260;

// Handles: distinct pointer types, all convertible to HANDLE / HGDIOBJ.
#define SAVERS_DECLARE_HANDLE(name) struct name##__ { int unused; }; using name = name##__*
using HANDLE = void*;
using PHANDLE = HANDLE*;
using LPHANDLE = HANDLE*;
using HGDIOBJ = void*;
using HGLOBAL = HANDLE;
using HLOCAL = HANDLE;
// Converting to HANDLE is implicit, but the way back needs a cast, and passing an HWND where an
// HDC is wanted does not compile.
SAVERS_DECLARE_HANDLE(HWND);
SAVERS_DECLARE_HANDLE(HINSTANCE);
using HMODULE = HINSTANCE;
SAVERS_DECLARE_HANDLE(HDC);
SAVERS_DECLARE_HANDLE(HPEN);
SAVERS_DECLARE_HANDLE(HBRUSH);
SAVERS_DECLARE_HANDLE(HFONT);
SAVERS_DECLARE_HANDLE(HBITMAP);
SAVERS_DECLARE_HANDLE(HRGN);
SAVERS_DECLARE_HANDLE(HPALETTE);
SAVERS_DECLARE_HANDLE(HICON);
using HCURSOR = HICON;
SAVERS_DECLARE_HANDLE(HMENU);
SAVERS_DECLARE_HANDLE(HKEY);
using PHKEY = HKEY*;
SAVERS_DECLARE_HANDLE(HRSRC);
SAVERS_DECLARE_HANDLE(HACCEL);
SAVERS_DECLARE_HANDLE(HHOOK);
SAVERS_DECLARE_HANDLE(HDWP);
using HFILE = int;
inline constexpr HFILE HFILE_ERROR = -1;
// All bits set, so a null test does not catch it. It is const rather than constexpr because a
// reinterpret_cast cannot appear in a constant expression.
inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));

struct POINT { LONG x; LONG y; };
using LPPOINT = POINT*;
using PPOINT = POINT*;
struct POINTS { SHORT x; SHORT y; };
struct SIZE { LONG cx; LONG cy; };
using LPSIZE = SIZE*;
using PSIZE = SIZE*;
// By the Windows convention right and bottom lie just outside the area, so the width is right -
// left.
struct RECT { LONG left; LONG top; LONG right; LONG bottom; };
using LPRECT = RECT*;
using PRECT = RECT*;
using LPCRECT = const RECT*;

// One 64-bit count of 100 ns steps since 1601, low half first. The struct is only 4-byte aligned,
// so join the halves by shifting rather than by casting the pointer to a 64-bit one.
struct FILETIME { DWORD dwLowDateTime; DWORD dwHighDateTime; };
using LPFILETIME = FILETIME*;
struct SYSTEMTIME {
  // Months count from 1, days of the week from 0 for Sunday.
  WORD wYear, wMonth, wDayOfWeek, wDay, wHour, wMinute, wSecond, wMilliseconds;
};
using LPSYSTEMTIME = SYSTEMTIME*;

struct SECURITY_ATTRIBUTES { DWORD nLength; LPVOID lpSecurityDescriptor; BOOL bInheritHandle; };
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

constexpr WORD LOWORD(DWORD_PTR v) { return static_cast<WORD>(v & 0xFFFF); }
// Takes bits 16 to 31 only, even of a 64-bit argument: 0x12345678 gives 0x1234.
constexpr WORD HIWORD(DWORD_PTR v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(DWORD_PTR v) { return static_cast<BYTE>(v & 0xFF); }
constexpr BYTE HIBYTE(DWORD_PTR v) { return static_cast<BYTE>((v >> 8) & 0xFF); }
constexpr WORD MAKEWORD(DWORD_PTR lo, DWORD_PTR hi) { return static_cast<WORD>((lo & 0xFF) | ((hi & 0xFF) << 8)); }
// The masks keep a negative low part from spilling into the high word. A high word of 0x8000 or
// more makes the result negative: (1, 0xFFFF) gives 0xFFFF0001, which is -65535.
constexpr LONG MAKELONG(DWORD_PTR lo, DWORD_PTR hi) {
  return static_cast<LONG>(static_cast<DWORD>((lo & 0xFFFF) | ((hi & 0xFFFF) << 16)));
}
// The step through DWORD drops the sign of MAKELONG's result; without it a negative value would
// fill the upper 32 bits with ones.
constexpr WPARAM MAKEWPARAM(DWORD_PTR lo, DWORD_PTR hi) { return static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(lo, hi))); }
// A packed pair is therefore not negative in 64 bits even when a coordinate is: (-5, 10) gives
// 0x000AFFFB, from which GET_X_LPARAM recovers -5.
constexpr LPARAM MAKELPARAM(DWORD_PTR lo, DWORD_PTR hi) { return static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(lo, hi))); }
constexpr LRESULT MAKELRESULT(DWORD_PTR lo, DWORD_PTR hi) { return static_cast<LRESULT>(static_cast<DWORD>(MAKELONG(lo, hi))); }
// Signed coordinates packed in an LPARAM (mouse messages).
constexpr int GET_X_LPARAM(LPARAM lp) { return static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lp))); }
// The cast to SHORT restores the sign: a high word of 0xFFF6 reads as -10, not 65526.
constexpr int GET_Y_LPARAM(LPARAM lp) { return static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lp))); }
// The result is a number in pointer form and must not be dereferenced. Ids are cut to 16 bits, so
// 65537 becomes 1.
inline LPSTR MAKEINTRESOURCE(UINT_PTR id) { return reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(id))); }
// True for values up to 0xFFFF, null included, so a caller that treats null differently must test
// for it first.
inline bool IS_INTRESOURCE(const void* p) { return (reinterpret_cast<ULONG_PTR>(p) >> 16) == 0; }
