// The DataDrive archive's pure parts, for the engine and its tests.
#pragma once
#include <cstddef>
#include <cstdint>

namespace brx {

// Compares two names as the archive sorts them: letters A to Z as a to z, every
// other byte by its value; at most `limit` bytes, stopping at a NUL.
int compare_names(const char* a, const char* b, std::size_t limit);

// True when the directory fits the image: a nonzero count, entries inside it, offsets
// in ascending order inside the image, every name NUL-terminated in its field.
bool directory_valid(const std::uint8_t* image, std::size_t size);

// The bytes from `p` to the end of the archive member it lies in, when `p` points
// into an archive the engine holds (the open one, or one kept for its locks); SIZE_MAX
// when it does not, as for a caller's own buffer.
std::size_t member_bytes_from(const void* p);

}  // namespace brx
