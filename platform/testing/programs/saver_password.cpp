/*
 * Scripts a password change in a child program, then checks the password against what the registry
 * holds.
 */
#include "testing/programs/saver_password.h"

#include "kernel/digest.h"
#include "testing/core/fixture.h"
#include "win_registry.h"

namespace plat::testing {

// Both fields are filled before the click, and the child must exit with 0 by 2000 ms.
ChildResult change_saver_password(const std::string& program, const std::vector<std::string>& args,
                                  const std::string& password) {
  return run_child(program, args,
                   "at 300 dlg set 1003 \"" + password + "\"\nat 310 dlg set 1004 \"" + password +
                       "\"\nat 320 dlg click 1\nat 2000 expect-exit 0\n");
}

// No stored value counts as no match.
bool saver_password_is(const std::string& password) {
  auto stored = registry_string(HKEY_CURRENT_USER, "Control Panel\\desktop", "ScreenSave_Data");
  return stored && plat::digest::check(*stored, password);
}

}  // namespace plat::testing
