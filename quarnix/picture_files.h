// Picture files of the Slide Show: choosing the next file of a pattern, loading it
// (bitmap files by the system, other formats through registered graphics import
// filters), and the file dialogs and counts of the settings pages.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "winapi.h"

namespace quarnix {

// The run-time library's generator with its own state, for a thread that must not
// disturb the shared one.
struct PictureRandom {
  std::uint32_t state = 1;
  int next() {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFF);
  }
};

// The names (without folder) of the files matching a pattern, in enumeration order.
std::vector<std::string> ListMatchingFiles(const char* pattern);
int CountMatchingFiles(const char* pattern);
// The next (or a random) file of the pattern into name (folder and file name); false
// when nothing matches. Without a generator the shared one is used.
bool PickPictureFile(const char* pattern, char* name, bool random, PictureRandom* rng = nullptr);
// Forgets the position of the last picture taken.
void ResetPictureIndex();
// The next picture of the pattern as a DIB section, or null.
HBITMAP LoadPicture(const char* pattern, bool random, PictureRandom* rng = nullptr);

bool EnumImportFilter(int i, char* name, int nameSize, char* extensions, int extensionsSize, char* path,
                      int pathSize);
// The registered filter for a file's extension: only a full path to an existing file.
bool FindImportFilter(const char* file, char* path, int pathSize);
// The extension of a file name (with its dot), or "" when it has none.
std::string FileExtension(const char* file);

// A picture read by a filter: the packed DIB inside the metafile block, and the block.
struct ImportedDib {
  const BITMAPINFOHEADER* dib = nullptr;
  std::size_t bytes = 0;  // what the block holds from the DIB on
  HGLOBAL block = nullptr;
  explicit operator bool() const { return dib != nullptr; }
};
ImportedDib ImportWithGraphicsFilter(const char* file);
void FreeImportedDib(ImportedDib& dib);

// The offset of the packed DIB carried by the first DIB record of a metafile block, or
// 0 when it has none (or the records do not fit the block).
std::size_t FindMetafileDib(const std::uint8_t* block, std::size_t size);
// The bytes a packed DIB needs (header, colour table, pixels), or 0 for a header that
// is not one of ours to read (not an information header, no size, or a compression).
std::size_t PackedDibBytes(const BITMAPINFOHEADER* dib, std::size_t avail);
// An 8, 16, 24 or 32-bit DIB section holding a packed DIB that fits in `avail` bytes.
HBITMAP SectionFromPackedDib(const BITMAPINFOHEADER* dib, std::size_t avail);

// The dialogs; the folder they open in is remembered between them.
bool AskFileName(char* file, const char* pattern, bool save);
bool AskPictureFileName(char* file, int fileSize, const char* start, bool save);
void ResetRememberedFolder();
const char* RememberedFolder();

}  // namespace quarnix
