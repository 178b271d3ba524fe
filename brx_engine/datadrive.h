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

}  // namespace brx
