// Host file helpers shared by files, profiles and the registry: whole-file writes
// (temporary file, then rename, so the old file survives any failure), the mapping of
// host errors to Windows error codes, and a failure switch for tests.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <sys/stat.h>
#include <ctime>

#include "win_types.h"

namespace plat::files {

// The Windows error code for a host errno.
DWORD error_from_errno(int err);

// Opens a host file with open(2)'s `flags` and `mode` without ever blocking on a
// special file: the open itself does not wait (O_NONBLOCK, cleared afterwards), and
// anything but a regular file (or, with `allow_folder`, a folder) is closed again and
// refused with EACCES, as Windows refuses a device where a file is expected. A FIFO
// without a writer would otherwise hold the caller for ever. -1 with errno on failure.
int open_regular(const std::filesystem::path& host, int flags, unsigned mode = 0, bool allow_folder = false);

// Reads a whole host file (a regular file only); nullopt (and the Windows error in
// *error) when it cannot.
std::optional<std::string> read_whole(const std::filesystem::path& host, DWORD* error = nullptr);

// 0 when `host` is missing or can be opened for reading, else the Windows error of
// opening it: a settings file that exists but cannot be read is never written over.
DWORD read_access(const std::filesystem::path& host);

// Writes `data` as the new content of `host`: a temporary file in the same folder
// (".<name>.<16 hex digits>.tmp", locked while in use), flushed to disk, then renamed
// over the old one, keeping the old file's permissions (new files get `mode`); the
// folder is flushed too. After a successful write, temporary files of `host` that no
// running write holds (left by a killed process) are removed. A symbolic link at
// `host` is written through to its file, except in TEMP (refused). A file that may not
// be replaced (replace_access) is not: ERROR_ACCESS_DENIED. Returns 0 or a Windows
// error code.
DWORD write_whole(const std::filesystem::path& host, std::string_view data,
                  unsigned mode = 0644);

// 0 when the existing entry `host` (lstat'ed as `st`) may be replaced by a new file of
// that name, else ERROR_ACCESS_DENIED: a folder, a read-only file (no owner write
// permission, as GetFileAttributes reports it) and a file this process may not write
// (another user's) are never replaced, though the folder would allow the rename. A
// symbolic link itself may be replaced.
DWORD replace_access(const std::filesystem::path& host, const struct stat& st);

// An exclusive flock of a host file or folder (opened with `open_flags` and 0600),
// held for the object's life: how writers of settings files keep other processes'
// writers out. Nothing is held when it cannot be opened.
class HostLock {
 public:
  HostLock(const std::filesystem::path& host, int open_flags);
  ~HostLock();
  HostLock(const HostLock&) = delete;
  HostLock& operator=(const HostLock&) = delete;

 private:
  int fd_ = -1;
};

// The exclusive lock of a host folder: held while a file in it is created or replaced,
// so that a name is looked up and made by one process at a time.
struct FolderLock : HostLock {
  explicit FolderLock(const std::filesystem::path& folder);
};

// FILETIME (100 ns since 1601) of a host time.
FILETIME filetime(const struct timespec& ts);

// Nanoseconds since 1970 of a host time.
long long time_ns(const struct timespec& ts);

// True when an entry last modified at `mtime_ns` is old enough (2 s, well above any file
// system's timestamp granularity) that any later change gives it a new modification
// time: only then may a cache checked by that stamp be trusted.
bool settled(long long mtime_ns);

// Windows attributes of a host entry: `st` from stat (followed), `link` when the entry
// itself is a symbolic link. A leading "." in the name means hidden; nothing is a
// system file; a file without the owner's write permission is read-only.
DWORD attributes(const std::filesystem::path& host, const struct stat& st, bool link);

// The host descriptor behind a file handle (owned by the handle; -1 and
// ERROR_INVALID_HANDLE when it is none) and whether it was opened for writing.
int file_descriptor(HANDLE h, bool* writable = nullptr);

// Tests: make the next `count` whole-file writes fail after writing part of their
// temporary file (as a full disk would), with ERROR_DISK_FULL.
void fail_next_writes(int count);

}  // namespace plat::files
