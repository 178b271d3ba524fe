// What the layer reports itself to be: Windows 95 by default, NT 4.0 on request.
#include <cstdlib>
#include <cstring>

#include "win_crt.h"

namespace {
bool reports_nt() {
  const char* v = std::getenv("SAVERS_WINVER");
  return v && (std::strcmp(v, "nt") == 0 || std::strcmp(v, "NT") == 0);
}
}  // namespace

DWORD GetVersion() {
  // Low byte major, next byte minor; the high word is the build on NT, and has its
  // high bit set on the Windows 95 family.
  if (reports_nt()) return 0x05650004u;  // 4.0, build 1381
  return 0xC3B60004u;                    // 4.0, build 950, high bit set
}

BOOL GetVersionEx(LPOSVERSIONINFO info) {
  if (!info || info->dwOSVersionInfoSize < sizeof(OSVERSIONINFO)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  info->dwMajorVersion = 4;
  info->dwMinorVersion = 0;
  if (reports_nt()) {
    info->dwBuildNumber = 1381;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  } else {
    info->dwBuildNumber = 0x040003B6;  // the 95 family puts the version in the high word
    info->dwPlatformId = VER_PLATFORM_WIN32_WINDOWS;
  }
  std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
  return TRUE;
}

void GetSystemInfo(LPSYSTEM_INFO info) {
  if (!info) return;
  std::memset(info, 0, sizeof *info);
  info->u.s.wProcessorArchitecture = PROCESSOR_ARCHITECTURE_INTEL;
  info->dwPageSize = 4096;
  info->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(static_cast<std::uintptr_t>(0x10000));
  info->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(static_cast<std::uintptr_t>(0x7FFEFFFF));
  info->dwActiveProcessorMask = 1;
  info->dwNumberOfProcessors = 1;
  info->dwProcessorType = PROCESSOR_INTEL_PENTIUM;
  info->dwAllocationGranularity = 65536;
  info->wProcessorLevel = 5;
  info->wProcessorRevision = 0x0204;
}
