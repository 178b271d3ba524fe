// Test support: tests that need other processes (concurrent writers, signals, an
// unprivileged user) run their parts in forked children of the test. Defined in
// children.cpp.
#pragma once
#include <functional>
#include <optional>
#include <vector>

namespace plat::testing {

// Runs `body` in a forked child process and returns its wait status (exit code or
// signal). With `unprivileged`, a child of root first makes the root's folders and the
// event log open to everyone and becomes the user "nobody", so permission bits apply
// to it as to a user; nullopt when that cannot be done (the caller skips).
std::optional<int> run_child(const std::function<int()>& body, bool unprivileged = false);

// The user id an unprivileged child runs as.
unsigned child_uid();

// Runs `body(i)` for i = 0 .. n-1 in n forked child processes that start together (as
// near as the host allows), and returns their wait statuses.
std::vector<int> run_children_together(int n, const std::function<int(int)>& body);

}  // namespace plat::testing
