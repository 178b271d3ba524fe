// Process-wide platform state is built lazily from the environment (SAVERS_ROOT,
// SAVERS_CLOCK, SAVERS_SCREEN ...), so the layer works during static start-up.
// Tests change the environment and call reset_all() to rebuild it.
#pragma once
#include <functional>

namespace plat {

// Registers a hook that drops one area's cached state; returns nothing useful.
void on_reset(std::function<void()> hook);

// Runs every hook, in registration order. Only for tests, between runs.
void reset_all();

}  // namespace plat
