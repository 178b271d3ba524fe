#include "kernel/settings_batch.h"

#include <cstdlib>
#include <mutex>

#include "kernel/signals.h"

namespace plat::settings {

std::atomic<bool> g_batch_open{false};

void batch_opened() {
  static std::once_flag at_exit;
  std::call_once(at_exit, [] { std::atexit([] { flush_all(); }); });
  plat::signals::flush_before_termination();
  g_batch_open.store(true, std::memory_order_relaxed);
}

void flush_all() {
  // Cleared first: a change made while the files are written opens a new batch.
  g_batch_open.store(false, std::memory_order_relaxed);
  plat::registry::flush_hives();
  plat::profiles::flush_files();
}

}  // namespace plat::settings
