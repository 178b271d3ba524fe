// Batched settings writes (registry hives and profile files).
//
// The first change to a file after a flush point is written at once (so a lone write
// is on disk, and its failure reported, when the call returns); the changes that follow
// it are kept in memory and written together, whole, at the next flush point: the
// thread's message loop going idle, a program or another process's window being
// started or told something, RegFlushKey or a profile flush call, the end of the
// program and the end of the process; SIGTERM and SIGHUP write them before the process
// ends, unless that takes over 3 s or a second such signal comes (kernel/signals.h). A
// process killed by SIGKILL, or ended before that write finished, loses the changes
// since the last flush point; the file is always one whole version.
#pragma once
#include <atomic>

namespace plat::settings {

// Set while some file holds changes since the last flush point (or was just written
// and so collects the changes that follow it).
extern std::atomic<bool> g_batch_open;

// A file began collecting changes; the next flush point writes them. Also makes sure
// the process writes them when it ends, or when SIGTERM or SIGHUP ends it.
void batch_opened();

// Writes every collected change now and ends every batch.
void flush_all();

// A flush point: cheap when nothing waits.
inline void flush_point() {
  if (g_batch_open.load(std::memory_order_relaxed)) flush_all();
}

}  // namespace plat::settings

namespace plat::registry {
// Writes the hives' collected changes; every error is reported as an event.
void flush_hives();
}  // namespace plat::registry

namespace plat::profiles {
// Writes the profile files' collected changes; every error is reported as an event.
void flush_files();
}  // namespace plat::profiles
