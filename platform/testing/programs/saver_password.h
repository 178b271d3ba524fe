// For tests of the savers' password change ("/a"): the system's change dialog answered
// by a script, and the stored Windows saver password checked.
#pragma once
#include <string>
#include <vector>

#include "testing/programs/runner.h"

namespace plat::testing {

// Starts `program` with `args`, types `password` twice into the change dialog and
// presses OK. The child's result.
ChildResult change_saver_password(const std::string& program, const std::vector<std::string>& args,
                                  const std::string& password);

// Whether the stored digest of the Windows saver password is that of `password`.
bool saver_password_is(const std::string& password);

}  // namespace plat::testing
