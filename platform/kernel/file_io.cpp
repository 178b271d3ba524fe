#include "kernel/file_io.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <random>

#include "win_error.h"
#include "win_file.h"
#include "kernel/paths.h"

namespace fs = std::filesystem;

namespace plat::files {
namespace {
std::atomic<int> injected_failures{0};

bool take_failure() {
  int n = injected_failures.load();
  while (n > 0)
    if (injected_failures.compare_exchange_weak(n, n - 1)) return true;
  return false;
}

// The temporary files of `host` that write_whole makes: "." + name + "." + 16 hex
// digits + ".tmp".
bool is_our_temp(const std::string& entry, const std::string& name) {
  const std::string head = "." + name + ".";
  if (entry.size() != head.size() + 16 + 4 || entry.compare(0, head.size(), head) != 0) return false;
  if (entry.compare(entry.size() - 4, 4, ".tmp") != 0) return false;
  for (size_t i = head.size(); i < head.size() + 16; ++i) {
    char c = entry[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// Removes temporary files that earlier writes of `host` left behind (a process killed
// between creating and renaming one). A writer holds a lock on its temporary file
// until the rename, so a file that can be locked belongs to no running write.
void remove_stale_temps(const fs::path& host, const fs::path& own) {
  const std::string name = host.filename().string();
  std::error_code ec;
  for (fs::directory_iterator it(host.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    if (p == own || !is_our_temp(p.filename().string(), name)) continue;
    int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat st{};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(p.c_str());
    ::close(fd);
  }
}

bool write_all(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}
}  // namespace

DWORD error_from_errno(int err) {
  switch (err) {
    case 0: return 0;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ELOOP:  // a symbolic link where none may be followed
      return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_FILE_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:  // beyond the process's file-size limit: reported as a full disk
      return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG: return ERROR_INVALID_NAME;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EBUSY:
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case EXDEV: return ERROR_NOT_SUPPORTED;
    default: return ERROR_WRITE_FAULT;
  }
}

int open_regular(const fs::path& host, int flags, unsigned mode, bool allow_folder) {
  int fd = ::open(host.c_str(), flags | O_NONBLOCK, static_cast<mode_t>(mode));
  if (fd < 0) {
    // A FIFO opened for writing with no reader, or a device that is not there.
    if (errno == ENXIO) errno = EACCES;
    return -1;
  }
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || (allow_folder && S_ISDIR(st.st_mode)))) {
    ::close(fd);
    errno = EACCES;
    return -1;
  }
  if (!(flags & O_NONBLOCK)) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

std::optional<std::string> read_whole(const fs::path& host, DWORD* error) {
  int fd = open_regular(host, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = error_from_errno(errno);
    return std::nullopt;
  }
  std::string out;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (error) *error = error_from_errno(errno == EISDIR ? EACCES : errno);
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  if (error) *error = 0;
  return out;
}

DWORD read_access(const fs::path& host) {
  int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT ? 0 : error_from_errno(errno);
  ::close(fd);
  return 0;
}

DWORD replace_access(const fs::path& host, const struct stat& st) {
  if (S_ISLNK(st.st_mode)) return 0;
  if (S_ISDIR(st.st_mode) || !(st.st_mode & S_IWUSR)) return ERROR_ACCESS_DENIED;
  // The rename needs only the folder's permission; writing the file in place would
  // need the file's own, which is what Windows asks for.
  if (::faccessat(AT_FDCWD, host.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT) return ERROR_ACCESS_DENIED;
  return 0;
}

DWORD write_whole(const fs::path& target, std::string_view data, unsigned mode) {
  fs::path host = target;
  struct stat old{};
  if (::lstat(host.c_str(), &old) == 0 && S_ISLNK(old.st_mode)) {
    // A link is written through to its file, except in TEMP, where links are never
    // followed for writing.
    std::error_code ec;
    fs::path real = fs::canonical(host, ec);
    if (ec || plat::paths::in_temp(host)) return ERROR_ACCESS_DENIED;
    host = real;
  }
  if (::lstat(host.c_str(), &old) == 0) {
    if (DWORD err = replace_access(host, old)) return err;
    mode = old.st_mode & 07777;
  }
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  fs::path tmp;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", static_cast<unsigned long long>(rng()));
    // A leading dot: the temporary file is hidden from the programs' folder lists.
    tmp = host.parent_path() / ("." + host.filename().string() + suffix);
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0 && errno != EEXIST) return error_from_errno(errno);
  }
  if (fd < 0) return ERROR_ACCESS_DENIED;
  // Held until the file is renamed or removed: marks the file as in use.
  ::flock(fd, LOCK_EX);
  DWORD err = 0;
  if (take_failure()) {
    write_all(fd, data.data(), data.size() / 2);
    err = ERROR_DISK_FULL;
  } else if (!write_all(fd, data.data(), data.size())) {
    err = error_from_errno(errno);
  }
  if (!err && ::fchmod(fd, mode) != 0) err = error_from_errno(errno);
  // The data reaches the disk before the name does, so a power cut leaves the old
  // file or the new one, never an empty one.
  if (!err && ::fsync(fd) != 0) err = error_from_errno(errno);
  if (!err && ::rename(tmp.c_str(), host.c_str()) != 0) err = error_from_errno(errno);
  if (err) ::unlink(tmp.c_str());
  ::close(fd);  // after fsync, closing reports nothing new
  if (err) return err;
  // The folder's entry is made durable too.
  int dfd = ::open(host.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  remove_stale_temps(host, tmp);
  return 0;
}

HostLock::HostLock(const fs::path& host, int open_flags) {
  fd_ = ::open(host.c_str(), open_flags | O_CLOEXEC, 0600);
  if (fd_ >= 0) ::flock(fd_, LOCK_EX);
}

HostLock::~HostLock() {
  if (fd_ >= 0) ::close(fd_);
}

FolderLock::FolderLock(const fs::path& folder) : HostLock(folder, O_RDONLY | O_DIRECTORY) {}

FILETIME filetime(const struct timespec& ts) {
  std::int64_t t = static_cast<std::int64_t>(ts.tv_sec) * 10000000ll + ts.tv_nsec / 100 +
                   116444736000000000ll;
  if (t < 0) t = 0;
  return FILETIME{static_cast<DWORD>(t & 0xFFFFFFFFu), static_cast<DWORD>(static_cast<std::uint64_t>(t) >> 32)};
}

long long time_ns(const struct timespec& ts) {
  return static_cast<long long>(ts.tv_sec) * 1000000000ll + ts.tv_nsec;
}

bool settled(long long mtime_ns) {
  struct timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return time_ns(now) - mtime_ns > 2000000000ll;
}

DWORD attributes(const fs::path& host, const struct stat& st, bool link) {
  DWORD a = 0;
  if (S_ISDIR(st.st_mode)) {
    a |= FILE_ATTRIBUTE_DIRECTORY;
  } else {
    a |= FILE_ATTRIBUTE_ARCHIVE;
    if (!(st.st_mode & S_IWUSR)) a |= FILE_ATTRIBUTE_READONLY;
  }
  std::string name = host.filename().string();
  if (!name.empty() && name[0] == '.' && name != "." && name != "..") a |= FILE_ATTRIBUTE_HIDDEN;
  if (link) a |= FILE_ATTRIBUTE_REPARSE_POINT;
  return a;
}

void fail_next_writes(int count) { injected_failures.store(count); }

}  // namespace plat::files
