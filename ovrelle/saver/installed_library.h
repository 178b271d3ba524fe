// For tests: the built NVIEWLIB.DLL copied into the system folder of the test's root,
// where the installer puts it and the saver binds it.
#pragma once
#include <filesystem>

#include "kernel/paths.h"
#include "testing/core/fixture.h"

namespace ovrelle::testing {

inline void InstallBuiltLibrary() {
  std::error_code ec;
  std::filesystem::copy_file(plat::paths::bin_dir() / "NVIEWLIB.DLL",
                             plat::testing::host_path("C:\\WINDOWS\\SYSTEM\\NVIEWLIB.DLL"),
                             std::filesystem::copy_options::overwrite_existing, ec);
}

}  // namespace ovrelle::testing
