/*
 * Deletes or renames the previous run's trace file, so it has to run before the new run first
 * writes to that path.
 */
#include "tracefile.h"

#include <string>

#include "fttrace.h"
#include "winapi.h"

namespace {

bool exists(const std::string& path) { return GetFileAttributes(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

void start_trace_file(bool developer) {
  const std::string file = trace_file_path();
  if (developer) {
    DeleteFile(file.c_str());
    return;
  }
  if (!exists(file)) return;
  // Relies on the path ending in "\trace.txt": "C:\logs\trace.txt" gives "C:\logs".
  const std::string folder = file.substr(0, file.size() - std::string("\\trace.txt").size());
  auto old = [&](int n) { return folder + "\\tr" + std::to_string(n) + ".txt"; };
  int n = 0;
  while (n < kOldTraces && exists(old(n))) ++n;
  if (n == kOldTraces) {
    // All names taken: the oldest goes, the others move down one place.
    DeleteFile(old(0).c_str());
    // Goes upwards because MoveFile fails on an existing target: tr1 becomes tr0, then tr2 becomes
    // tr1, until tr9 is free.
    for (int k = 1; k < kOldTraces; ++k) MoveFile(old(k).c_str(), old(k - 1).c_str());
    n = kOldTraces - 1;
  }
  MoveFile(file.c_str(), old(n).c_str());
}
