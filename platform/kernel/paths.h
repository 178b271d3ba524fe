// Windows paths on the root folder. The root (SAVERS_ROOT, default a folder under
// $XDG_DATA_HOME) holds drive C: with WINDOWS, WINDOWS\SYSTEM and WINDOWS\TEMP;
// drive Z: is the host's "/". Look-ups ignore case; ".." never leaves the root.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "kernel/strings.h"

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

// The file the program was started as: argv[0] when it names a folder (a link keeps
// its own name and folder), made absolute; a bare name leaves it unknown.
void set_launch_file(std::string_view argv0);
// The folder the program was started from on the host, when that folder lies outside
// the root and is not the folder of built programs (a setup folder of the user's).
std::optional<std::filesystem::path> own_host_folder();
// True when the program was started from the folder of built programs (or by name):
// it then stands in the system folder, under its own name.
bool stands_in_system_folder();

// The absolute Windows form of a path: "/" and "\" unified, doubled separators,
// "." and ".." folded (".." stops at the drive root), trailing dots and blanks of
// names dropped, the drive letter upper-cased. nullopt for an unusable path (UNC
// names, wildcards or other characters Windows refuses, an unknown drive).
std::optional<std::string> full_path(std::string_view win_path);

// True when the Windows path has no drive, folder or separator: a bare file name.
bool is_bare_name(std::string_view win_path);

// Current directory (Windows form); starts at the program's folder.
std::string current_directory();
// False with ERROR_FILE_NOT_FOUND / ERROR_PATH_NOT_FOUND when it is not a folder.
bool set_current_directory(std::string_view win_path);

// The fixed folders and the program's own path, in Windows form.
std::string windows_directory();  // C:\WINDOWS
std::string system_directory();   // C:\WINDOWS\SYSTEM
std::string temp_directory();     // C:\WINDOWS\TEMP
// The program's own path: its path in the root when started from there; its Z: path
// when started from another folder outside the root; else
// C:\WINDOWS\SYSTEM\<the name it was started as>.
std::string module_path();

// The module loader reports the Windows path of a module it loaded (nullopt for one it
// does not know); GetModuleFileName asks it for every non-null module.
void set_module_name_hook(std::optional<std::string> (*hook)(const void* module));
std::optional<std::string> module_name(const void* module);

// True when a host path lies in the TEMP folder (files there are opened without
// following symbolic links).
bool in_temp(const std::filesystem::path& host);

// Names of files, profiles and registry keys compare without regard to case.
using plat::str::icompare;
using plat::str::iequal;

// A short, stable tag of the root (for names of shared objects that are per root).
std::string root_tag();

}  // namespace plat::paths
