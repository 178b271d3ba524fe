// The calling convention of graphics import filters: libraries registered under
// HKEY_LOCAL_MACHINE "SOFTWARE\Microsoft\Shared Tools\Graphics Filters\Import" that
// read a picture file and hand back a metafile block holding it as a packed DIB.
#pragma once
#include <cstdint>

#include "winapi.h"

namespace quarnix {

inline constexpr const char* kImportFilterKey = "SOFTWARE\\Microsoft\\Shared Tools\\Graphics Filters\\Import";
inline constexpr short kFilterInterfaceVersion = 2;

// The file a filter is asked to read (272 bytes).
struct FilterFileSpec {
  std::uint16_t flags;  // the five low bits cleared
  char extension[4];
  std::uint16_t handle;
  char fullName[260];  // the file's short path name
  std::uint32_t position;
};
static_assert(sizeof(FilterFileSpec) == 272);

// What a filter returns: the metafile block's handle in the first field (pointer-sized
// on this platform), the rest unused by the caller.
struct FilterPicture {
  HGLOBAL metafile;
  std::uint32_t reserved[5];
};

using GetFilterInfoProc = int(WINAPI*)(short version, char* settings, HGLOBAL* preferences, void* fileTypes);
using ImportGrProc = int(WINAPI*)(HDC dc, FilterFileSpec* file, FilterPicture* picture, HGLOBAL preferences);

// Metafile records that carry a packed DIB, with the DIB's offset from the record start.
inline constexpr std::uint16_t kMetaDibStretchBlt = 0x0B41;
inline constexpr std::uint16_t kMetaDibBitBlt = 0x0940;
inline constexpr std::uint16_t kMetaSetDibToDev = 0x0D33;
inline constexpr std::uint16_t kMetaStretchDib = 0x0F43;
inline constexpr int kMetaHeaderBytes = 18;

}  // namespace quarnix
