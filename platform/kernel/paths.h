// Windows paths on the root folder. The root (SAVERS_ROOT, default a folder under
// $XDG_DATA_HOME) holds drive C: with WINDOWS, WINDOWS\SYSTEM and WINDOWS\TEMP;
// drive Z: is the host's "/". Look-ups ignore case; ".." never leaves the root.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace plat::paths {

// The host folder of the root; created with its standard folders on first use.
std::filesystem::path root();

// The host path of a Windows path (absolute, drive-relative or relative to the
// current directory). Existing components are matched without regard to case;
// missing ones are kept as given. nullopt when the path cannot be mapped.
std::optional<std::filesystem::path> to_host(std::string_view win_path);

// The Windows path of a host path inside the root (C:\...), else Z:\... .
std::string to_windows(const std::filesystem::path& host);

// The folder of built programs (SAVERS_BIN, else the running program's own folder).
std::filesystem::path bin_dir();

}  // namespace plat::paths
