// File handles (CreateFile, OpenFile, the _l calls) and the calls on files and
// folders by name. File objects live in the kernel handle table, so CloseHandle
// closes them; an HFILE is the handle's number.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "kernel/file_io.h"
#include "kernel/handles.h"
#include "kernel/paths.h"
#include "win_file.h"

namespace fs = std::filesystem;

namespace plat::files {

// Owns one open descriptor and remembers the access it was opened with, so that the read and write
// calls can refuse before they reach the host.
class FileObject : public plat::handles::Object {
 public:
  FileObject(int fd, fs::path host, bool read, bool write, bool delete_on_close)
      : fd_(fd), host_(std::move(host)), read_(read), write_(write), doc_(delete_on_close) {}
  // Runs when the last shared pointer goes. A call that got its object from file_of keeps the
  // descriptor open until it returns, even if the handle is closed meanwhile.
  ~FileObject() override {
    if (fd_ >= 0) ::close(fd_);
    if (doc_) ::unlink(host_.c_str());
  }
  int fd() const { return fd_; }
  bool can_read() const { return read_; }
  bool can_write() const { return write_; }
  const fs::path& host() const { return host_; }

 private:
  int fd_;
  fs::path host_;
  bool read_, write_, doc_;
};

// When the result is null the error is already set, so callers just return their own failure
// value.
std::shared_ptr<FileObject> file_of(HANDLE h) {
  auto f = plat::handles::get_as<FileObject>(h);
  if (!f) SetLastError(ERROR_INVALID_HANDLE);
  return f;
}

// The descriptor still belongs to the file object: the caller must not close it, nor use it after
// the handle is closed. On failure writable is left untouched.
int file_descriptor(HANDLE h, bool* writable) {
  auto f = file_of(h);
  if (!f) return -1;
  if (writable) *writable = f->can_write();
  return f->fd();
}

}  // namespace plat::files

using plat::files::error_from_errno;
using plat::files::file_of;
using plat::files::FileObject;

namespace {

bool has_wildcard(std::string_view p) { return p.find_first_of("*?") != std::string_view::npos; }

// The host path of a Windows path, or nullopt with the error set.
std::optional<fs::path> host_of(LPCSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return std::nullopt;
  }
  auto h = plat::paths::to_host(name);
  // The wildcard test is there to choose the error: a name with * or ? is invalid, any other
  // failure is a bad path.
  if (!h) SetLastError(has_wildcard(name) ? ERROR_INVALID_NAME : ERROR_PATH_NOT_FOUND);
  return h;
}

bool parent_is_dir(const fs::path& host) {
  struct stat st{};
  return ::stat(host.parent_path().c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// ENOENT means a missing file when its folder exists, else a missing path.
DWORD missing_error(const fs::path& host) {
  return parent_is_dir(host) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

DWORD errno_error(const fs::path& host, int err) {
  if (err == ENOENT) return missing_error(host);
  return error_from_errno(err);
}

// Just the owner's write bit counts: 0444 is read-only, 0644 is not. Folders are excluded,
// whatever their mode.
bool read_only(const struct stat& st) { return !S_ISDIR(st.st_mode) && !(st.st_mode & S_IWUSR); }

// Maps Windows access and disposition onto open flags. The checks come before the open, so that a
// refusal gives the Windows error and leaves the file unchanged.
HANDLE open_file(const fs::path& host, DWORD access, DWORD disposition, DWORD flags) {
  // GENERIC_EXECUTE counts as reading and GENERIC_ALL as both. An access of 0 leaves both false.
  bool want_read = access & (GENERIC_READ | GENERIC_ALL | GENERIC_EXECUTE);
  bool want_write = access & (GENERIC_WRITE | GENERIC_ALL);
  struct stat st{};
  bool exists = ::stat(host.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    // A folder can be opened just with the backup flag, and then not for writing.
    if (!(flags & FILE_FLAG_BACKUP_SEMANTICS) || want_write) {
      SetLastError(ERROR_ACCESS_DENIED);
      return INVALID_HANDLE_VALUE;
    }
  }
  if (!parent_is_dir(host)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  int oflags = O_CLOEXEC;
  switch (disposition) {
    // O_EXCL makes the host refuse an existing file within the open itself, so no other process
    // can slip in between a check and the creation.
    case CREATE_NEW: oflags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: oflags |= O_CREAT | O_TRUNC; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: oflags |= O_CREAT; break;
    case TRUNCATE_EXISTING:
      if (!want_write) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
      }
      oflags |= O_TRUNC;
      break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_HANDLE_VALUE;
  }
  // Creating or truncating counts as a change even when the caller asked for read access alone.
  bool modifies = want_write || (oflags & (O_CREAT | O_TRUNC));
  // CREATE_ALWAYS with read access would still empty the file, so a read-only one is refused here.
  // OPEN_EXISTING and OPEN_ALWAYS leave the contents alone and may go on to read it.
  if (exists && modifies && read_only(st) && disposition != OPEN_EXISTING &&
      disposition != OPEN_ALWAYS) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  // Tested here because the host lets a privileged user write in spite of the mode bits.
  if (exists && want_write && read_only(st)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  // A writable open needs write access; O_TRUNC or O_CREAT alone with read access
  // still opens for reading only.
  if (want_write)
    oflags |= want_read ? O_RDWR : O_WRONLY;
  else if (oflags & O_TRUNC)
    oflags |= O_RDWR;
  else
    oflags |= O_RDONLY;
  bool temp = plat::paths::in_temp(host);
  // In the temp folder, an open that may create or change a file fails if the last part of the
  // path is a symbolic link.
  if (temp && modifies) oflags |= O_NOFOLLOW;
  mode_t mode = temp ? 0600 : 0644;
  // This attribute arrives in the same argument as the open flags. It turns 0644 into 0444 for a
  // file created here; the new handle can still write, since the host checks the mode at later
  // opens.
  if (flags & FILE_ATTRIBUTE_READONLY) mode &= ~0222;
  int fd = plat::files::open_regular(host, oflags, mode, flags & FILE_FLAG_BACKUP_SEMANTICS);
  if (fd < 0) {
    SetLastError(errno_error(host, errno));
    return INVALID_HANDLE_VALUE;
  }
  // A handle opened with neither kind of access is marked readable, which matches the O_RDONLY
  // used for it.
  auto obj = std::make_shared<FileObject>(fd, host, want_read || !want_write, want_write,
                                          flags & FILE_FLAG_DELETE_ON_CLOSE);
  HANDLE h = plat::handles::add(obj);
  // The error is set on success too: callers of these two dispositions read it to learn whether
  // the file was already there.
  SetLastError(exists && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS)
                   ? ERROR_ALREADY_EXISTS
                   : 0);
  return h;
}

// Both failure forms, null and INVALID_HANDLE_VALUE, become HFILE_ERROR.
HFILE to_hfile(HANDLE h) {
  if (h == INVALID_HANDLE_VALUE || !h) return HFILE_ERROR;
  return static_cast<HFILE>(reinterpret_cast<std::uintptr_t>(h));
}

HANDLE from_hfile(HFILE f) {
  // The step through unsigned stops a negative number from being sign-extended into the upper half
  // of a 64-bit handle.
  return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(static_cast<unsigned>(f)));
}

DWORD access_of(UINT style) {
  // The access mode sits in the low two bits, and the other style bits are ignored. A value with
  // both bits set falls back to reading.
  switch (style & 3) {
    case OF_WRITE: return GENERIC_WRITE;
    case OF_READWRITE: return GENERIC_READ | GENERIC_WRITE;
    default: return GENERIC_READ;
  }
}

void copy_cut(const std::string& s, char* out, size_t size) {
  if (!out || size == 0) return;
  // One byte is kept for the terminator: "abcdef" into 4 bytes gives "abc".
  size_t n = std::min(s.size(), size - 1);
  std::memcpy(out, s.data(), n);
  out[n] = '\0';
}

}  // namespace

// Share mode, security attributes and template handle are ignored.
HANDLE CreateFile(LPCSTR name, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD disposition,
                  DWORD flags, HANDLE) {
  auto host = host_of(name);
  if (!host) return INVALID_HANDLE_VALUE;
  struct stat st{};
  // The lock is needed just when this call may add a name to the folder. lstat is used so that a
  // link with no target still counts as an existing name.
  if ((disposition != CREATE_NEW && disposition != CREATE_ALWAYS && disposition != OPEN_ALWAYS) ||
      ::lstat(host->c_str(), &st) == 0)
    return open_file(*host, access, disposition, flags);
  // A new file: its name is looked up again under the folder's lock, so two processes
  // creating one file under names that differ in case make one file.
  plat::files::FolderLock lock(host->parent_path());
  // If another process made SAVE.DAT while this one waited to create save.dat, the lookup now
  // finds that file and it is opened instead. The lock lives until the return, so it also covers
  // the open.
  if (auto again = plat::paths::to_host(name)) host = again;
  return open_file(*host, access, disposition, flags);
}

BOOL ReadFile(HANDLE h, LPVOID buffer, DWORD n, LPDWORD read, LPOVERLAPPED) {
  // Cleared first, so the count is defined on the early failures too.
  if (read) *read = 0;
  auto f = file_of(h);
  if (!f) return FALSE;
  if (!f->can_read()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // A null buffer is accepted as long as no bytes are asked for.
  if (!buffer && n) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD done = 0;
  auto* p = static_cast<char*>(buffer);
  // The host may deliver fewer bytes than asked or be interrupted by a signal, so the loop goes on
  // until the request is filled or the file ends.
  while (done < n) {
    ssize_t r = ::read(f->fd(), p + done, n - done);
    if (r < 0) {
      if (errno == EINTR) continue;
      // EISDIR comes from a folder that was opened with the backup flag.
      SetLastError(errno == EISDIR ? ERROR_ACCESS_DENIED : ERROR_READ_FAULT);
      if (read) *read = done;
      return FALSE;
    }
    // The end of the file is not an error: the call succeeds with a short count, or with 0.
    if (r == 0) break;
    done += static_cast<DWORD>(r);
  }
  if (read) *read = done;
  return TRUE;
}

BOOL WriteFile(HANDLE h, LPCVOID buffer, DWORD n, LPDWORD written, LPOVERLAPPED) {
  if (written) *written = 0;
  auto f = file_of(h);
  if (!f) return FALSE;
  if (!f->can_write()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (!buffer && n) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD done = 0;
  auto* p = static_cast<const char*>(buffer);
  // As with reading, a short write is continued from where it stopped.
  while (done < n) {
    ssize_t w = ::write(f->fd(), p + done, n - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      DWORD e = error_from_errno(errno);
      // A full disk keeps its own error code; other failures are reported as a write fault.
      SetLastError(e == ERROR_DISK_FULL ? e : ERROR_WRITE_FAULT);
      if (written) *written = done;
      return FALSE;
    }
    done += static_cast<DWORD>(w);
  }
  if (written) *written = done;
  return TRUE;
}

DWORD SetFilePointer(HANDLE h, LONG lo, PLONG hi, DWORD method) {
  auto f = file_of(h);
  if (!f) return INVALID_SET_FILE_POINTER;
  // With hi given, lo is the unsigned low half of a 64-bit distance: hi 0 and lo -1 mean
  // 4294967295. Without hi, lo is signed, so -1 means one byte back.
  std::int64_t dist = hi ? static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<DWORD>(*hi)) << 32) |
                                                      static_cast<DWORD>(lo))
                         : static_cast<std::int64_t>(lo);
  // An unknown method falls through to SEEK_SET here but is refused just below, before it is used.
  int whence = method == FILE_CURRENT ? SEEK_CUR : method == FILE_END ? SEEK_END : SEEK_SET;
  if (method > FILE_END) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  // The starting point is turned into an absolute offset first, so that a target before the start
  // of the file can be told apart from other seek failures.
  off_t base = whence == SEEK_SET ? 0 : ::lseek(f->fd(), 0, whence);
  if (base < 0 || base + dist < 0) {
    SetLastError(ERROR_NEGATIVE_SEEK);
    return INVALID_SET_FILE_POINTER;
  }
  off_t pos = ::lseek(f->fd(), base + dist, SEEK_SET);
  if (pos < 0) {
    SetLastError(error_from_errno(errno));
    return INVALID_SET_FILE_POINTER;
  }
  if (hi) *hi = static_cast<LONG>(static_cast<std::uint64_t>(pos) >> 32);
  // A valid position may have 0xFFFFFFFF as its low half, the same as the failure value. A cleared
  // error lets the caller tell them apart, and _llseek relies on that.
  SetLastError(0);
  return static_cast<DWORD>(pos & 0xFFFFFFFF);
}

DWORD GetFileSize(HANDLE h, LPDWORD hi) {
  auto f = file_of(h);
  if (!f) return INVALID_FILE_SIZE;
  struct stat st{};
  if (::fstat(f->fd(), &st) != 0) {
    SetLastError(error_from_errno(errno));
    return INVALID_FILE_SIZE;
  }
  // A size of 0x100000005 stores 1 here and returns 5. Without hi the upper half is lost to the
  // caller.
  if (hi) *hi = static_cast<DWORD>(static_cast<std::uint64_t>(st.st_size) >> 32);
  SetLastError(0);
  return static_cast<DWORD>(st.st_size & 0xFFFFFFFF);
}

// Cuts the file at the current position, or extends it with zeros when the position lies past the
// end.
BOOL SetEndOfFile(HANDLE h) {
  auto f = file_of(h);
  if (!f) return FALSE;
  if (!f->can_write()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  off_t pos = ::lseek(f->fd(), 0, SEEK_CUR);
  if (pos < 0 || ::ftruncate(f->fd(), pos) != 0) {
    SetLastError(error_from_errno(errno));
    return FALSE;
  }
  return TRUE;
}

BOOL FlushFileBuffers(HANDLE h) {
  auto f = file_of(h);
  if (!f) return FALSE;
  // A read-only handle has nothing to flush and succeeds. EINVAL means that the descriptor does
  // not support syncing, which is not treated as a failure.
  if (f->can_write() && ::fsync(f->fd()) != 0 && errno != EINVAL) {
    SetLastError(error_from_errno(errno));
    return FALSE;
  }
  return TRUE;
}

BOOL GetFileTime(HANDLE h, LPFILETIME created, LPFILETIME accessed, LPFILETIME written) {
  auto f = file_of(h);
  if (!f) return FALSE;
  struct stat st{};
  if (::fstat(f->fd(), &st) != 0) {
    SetLastError(error_from_errno(errno));
    return FALSE;
  }
  // The host keeps no creation time: the last write stands in for it.
  if (created) *created = plat::files::filetime(st.st_mtim);
  if (accessed) *accessed = plat::files::filetime(st.st_atim);
  if (written) *written = plat::files::filetime(st.st_mtim);
  return TRUE;
}

BOOL DeleteFile(LPCSTR name) {
  auto host = host_of(name);
  if (!host) return FALSE;
  struct stat st{};
  if (::lstat(host->c_str(), &st) != 0) {
    SetLastError(errno_error(*host, errno));
    return FALSE;
  }
  // The host needs write permission on the folder, not on the file, to remove a name, so a
  // read-only file has to be refused here. A link skips that test because its own mode bits say
  // nothing about the target.
  if (S_ISDIR(st.st_mode) || (!S_ISLNK(st.st_mode) && read_only(st))) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (::unlink(host->c_str()) != 0) {
    SetLastError(errno_error(*host, errno));
    return FALSE;
  }
  return TRUE;
}

namespace {

// Copies a host file to `to` whole (temporary file, then rename), keeping its
// permissions and last write time.
DWORD copy_host(const fs::path& from, const fs::path& to) {
  DWORD err = 0;
  auto data = plat::files::read_whole(from, &err);
  if (!data) return err;
  struct stat st{};
  if (::stat(from.c_str(), &st) != 0) return error_from_errno(errno);
  // write_whole keeps an existing destination's mode; the copy takes the source's.
  err = plat::files::write_whole(to, *data, st.st_mode & 07777);
  if (err) return err;
  ::chmod(to.c_str(), st.st_mode & 07777);
  // utimensat expects the access time first, then the write time.
  struct timespec times[2] = {st.st_atim, st.st_mtim};
  ::utimensat(AT_FDCWD, to.c_str(), times, 0);
  return 0;
}

}  // namespace

// Tries a rename first and falls back to copy and delete across file systems. lstat is used on
// both names, so a link is moved itself, not its target.
BOOL MoveFileEx(LPCSTR from, LPCSTR to, DWORD flags) {
  auto src = host_of(from);
  if (!src) return FALSE;
  auto dst = host_of(to);
  if (!dst) return FALSE;
  struct stat ss{}, ds{};
  if (::lstat(src->c_str(), &ss) != 0) {
    SetLastError(errno_error(*src, errno));
    return FALSE;
  }
  if (!parent_is_dir(*dst)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  bool dst_exists = ::lstat(dst->c_str(), &ds) == 0;
  // Moving readme.txt to README.TXT finds one file for both names, which must not be taken for a
  // destination in the way.
  if (dst_exists && ds.st_dev == ss.st_dev && ds.st_ino == ss.st_ino) {
    // The same entry under another spelling: a change of case.
    std::string leaf(to);
    size_t cut = leaf.find_last_of("\\/:");
    // The new name comes from the caller's text, because dst carries the spelling already on disk.
    fs::path renamed = dst->parent_path() / (cut == std::string::npos ? leaf : leaf.substr(cut + 1));
    if (::rename(src->c_str(), renamed.c_str()) != 0) {
      SetLastError(errno_error(*src, errno));
      return FALSE;
    }
    return TRUE;
  }
  if (dst_exists) {
    if (!(flags & MOVEFILE_REPLACE_EXISTING)) {
      SetLastError(ERROR_ALREADY_EXISTS);
      return FALSE;
    }
    // A folder neither replaces anything nor gets replaced, even with the replace flag.
    if (S_ISDIR(ds.st_mode) || S_ISDIR(ss.st_mode) || plat::files::replace_access(*dst, ds)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
  }
  int rc;
  if (dst_exists) {
    rc = ::rename(src->c_str(), dst->c_str());
  } else {
    // Never replace a file that appeared meanwhile.
    rc = ::renameat2(AT_FDCWD, src->c_str(), AT_FDCWD, dst->c_str(), RENAME_NOREPLACE);
    // Some kernels and file systems do not support the no-replace flag, and the move then uses a
    // plain rename.
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) rc = ::rename(src->c_str(), dst->c_str());
  }
  if (rc != 0) {
    int e = errno;
    // A rename cannot cross file systems. Files may be copied instead if the caller allows it, and
    // the source is removed after the copy has succeeded.
    if (e == EXDEV) {
      if (!(flags & MOVEFILE_COPY_ALLOWED) || S_ISDIR(ss.st_mode)) {
        SetLastError(ERROR_NOT_SAME_DEVICE);
        return FALSE;
      }
      if (DWORD err = copy_host(*src, *dst)) {
        SetLastError(err);
        return FALSE;
      }
      ::unlink(src->c_str());
      return TRUE;
    }
    SetLastError(e == EEXIST ? ERROR_ALREADY_EXISTS : errno_error(*dst, e));
    return FALSE;
  }
  return TRUE;
}

// The replace flag is not passed, so an existing destination makes the move fail.
BOOL MoveFile(LPCSTR from, LPCSTR to) { return MoveFileEx(from, to, MOVEFILE_COPY_ALLOWED); }

BOOL CopyFile(LPCSTR from, LPCSTR to, BOOL fail_if_exists) {
  auto src = host_of(from);
  if (!src) return FALSE;
  auto dst = host_of(to);
  if (!dst) return FALSE;
  struct stat ss{}, ds{};
  // stat follows a link, so what gets copied is the content of its target.
  if (::stat(src->c_str(), &ss) != 0) {
    SetLastError(errno_error(*src, errno));
    return FALSE;
  }
  if (S_ISDIR(ss.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (!parent_is_dir(*dst)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  if (::lstat(dst->c_str(), &ds) == 0) {
    if (fail_if_exists) {
      SetLastError(ERROR_FILE_EXISTS);
      return FALSE;
    }
    // Copying a file onto itself is refused along with folders and read-only destinations.
    if (S_ISDIR(ds.st_mode) || read_only(ds) || (ds.st_dev == ss.st_dev && ds.st_ino == ss.st_ino)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
  }
  if (DWORD err = copy_host(*src, *dst)) {
    SetLastError(err);
    return FALSE;
  }
  return TRUE;
}

BOOL CreateDirectory(LPCSTR name, LPSECURITY_ATTRIBUTES) {
  auto host = host_of(name);
  if (!host) return FALSE;
  if (::mkdir(host->c_str(), plat::paths::in_temp(*host) ? 0700 : 0755) != 0) {
    int e = errno;
    // For mkdir, ENOENT means that the parent is missing, so it is a path error without a further
    // look at the folder.
    SetLastError(e == EEXIST ? ERROR_ALREADY_EXISTS
                             : e == ENOENT ? ERROR_PATH_NOT_FOUND : error_from_errno(e));
    return FALSE;
  }
  return TRUE;
}

BOOL RemoveDirectory(LPCSTR name) {
  auto host = host_of(name);
  if (!host) return FALSE;
  auto full = plat::paths::full_path(name);
  if (full && full->size() <= 3) {  // a drive root
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  struct stat st{};
  if (::lstat(host->c_str(), &st) != 0) {
    SetLastError(errno_error(*host, errno));
    return FALSE;
  }
  if (!S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_DIRECTORY);
    return FALSE;
  }
  if (::rmdir(host->c_str()) != 0) {
    int e = errno;
    // POSIX allows EEXIST as well as ENOTEMPTY for a folder that still has entries; the second
    // goes through errno_error.
    SetLastError(e == EEXIST ? ERROR_DIR_NOT_EMPTY : errno_error(*host, e));
    return FALSE;
  }
  return TRUE;
}

DWORD GetFileAttributes(LPCSTR name) {
  auto host = host_of(name);
  if (!host) return INVALID_FILE_ATTRIBUTES;
  struct stat st{}, lst{};
  if (::lstat(host->c_str(), &lst) != 0) {
    SetLastError(errno_error(*host, errno));
    return INVALID_FILE_ATTRIBUTES;
  }
  bool link = S_ISLNK(lst.st_mode);
  // A link is described by its target. If the target is gone, the link's own data is used.
  if (!link || ::stat(host->c_str(), &st) != 0) st = lst;
  return plat::files::attributes(*host, st, link);
}

BOOL SetFileAttributes(LPCSTR name, DWORD attrs) {
  auto host = host_of(name);
  if (!host) return FALSE;
  struct stat st{};
  if (::stat(host->c_str(), &st) != 0) {
    SetLastError(errno_error(*host, errno));
    return FALSE;
  }
  // Folders report success with no change.
  if (S_ISDIR(st.st_mode)) return TRUE;
  // Only the read-only attribute has a host form; hidden follows the name.
  mode_t mode = st.st_mode & 07777;
  // Setting the attribute clears all write bits (0644 to 0444), while clearing it gives back just
  // the owner's (0444 to 0644).
  mode = (attrs & FILE_ATTRIBUTE_READONLY) ? (mode & ~0222) : (mode | S_IWUSR);
  if (::chmod(host->c_str(), mode) != 0) {
    SetLastError(error_from_errno(errno));
    return FALSE;
  }
  return TRUE;
}

// ---- 16-bit style calls ----

HFILE OpenFile(LPCSTR name, LPOFSTRUCT ofs, UINT style) {
  // Reports a failure in both places a caller may look: the last error and the structure.
  auto fail = [&](DWORD err) {
    SetLastError(err);
    if (ofs) ofs->nErrCode = static_cast<WORD>(err);
    return HFILE_ERROR;
  };
  if (ofs) {
    std::memset(ofs, 0, sizeof *ofs);
    ofs->cBytes = sizeof *ofs;
    ofs->fFixedDisk = 1;
  }
  if (!name || !*name) return fail(ERROR_PATH_NOT_FOUND);
  std::string win = name;
  // Names with a path, and calls that create or just parse, skip the search.
  if (plat::paths::is_bare_name(win) && !(style & (OF_CREATE | OF_PARSE))) {
    // The classic search order, without PATH: current folder, Windows folder,
    // system folder, the program's folder.
    std::string prog = plat::paths::module_path();
    prog = prog.substr(0, prog.find_last_of('\\'));
    for (const std::string& dir : {plat::paths::current_directory(), plat::paths::windows_directory(),
                                   plat::paths::system_directory(), prog}) {
      std::string cand = dir + "\\" + win;
      auto h = plat::paths::to_host(cand);
      struct stat st{};
      // The first match that is not a folder wins. With no match the bare name is kept and
      // resolved as usual below.
      if (h && ::stat(h->c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
        win = cand;
        break;
      }
    }
  }
  auto full = plat::paths::full_path(win);
  if (!full) return fail(has_wildcard(win) ? ERROR_INVALID_NAME : ERROR_PATH_NOT_FOUND);
  if (ofs) copy_cut(*full, ofs->szPathName, OFS_MAXPATHNAME);
  // Parsing ends here, with the full path filled in and no file touched.
  if (style & OF_PARSE) return 0;
  if (style & OF_DELETE) return DeleteFile(full->c_str()) ? 1 : fail(GetLastError());
  HANDLE h = CreateFile(full->c_str(), (style & OF_CREATE) ? (GENERIC_READ | GENERIC_WRITE) : access_of(style),
                        0, nullptr, (style & OF_CREATE) ? CREATE_ALWAYS : OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return fail(GetLastError());
  HFILE f = to_hfile(h);
  // For an existence test the open was the proof, so the returned number no longer refers to an
  // open file.
  if (style & OF_EXIST) CloseHandle(h);
  // Clears the ERROR_ALREADY_EXISTS that CreateFile leaves after replacing a file.
  SetLastError(0);
  return f;
}

HFILE _lopen(LPCSTR path, int mode) {
  HANDLE h = CreateFile(path, access_of(static_cast<UINT>(mode)), 0, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
  return to_hfile(h);
}

HFILE _lcreat(LPCSTR path, int attr) {
  // Bit 0 is the read-only attribute. The handle returned can still write to the new file.
  DWORD flags = (attr & 1) ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
  HANDLE h = CreateFile(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, flags, nullptr);
  return to_hfile(h);
}

LONG _llseek(HFILE f, LONG offset, int origin) {
  DWORD pos = SetFilePointer(from_hfile(f), offset, nullptr, static_cast<DWORD>(origin));
  // A result of 0xFFFFFFFF alone does not prove failure; SetFilePointer clears the error when it
  // succeeds.
  if (pos == INVALID_SET_FILE_POINTER && GetLastError() != 0) return HFILE_ERROR;
  return static_cast<LONG>(pos);
}

UINT _lread(HFILE f, LPVOID buffer, UINT n) {
  DWORD got = 0;
  // A failure hides the bytes already read, since the return value has room for one answer.
  if (!ReadFile(from_hfile(f), buffer, n, &got, nullptr)) return static_cast<UINT>(HFILE_ERROR);
  return got;
}

UINT _lwrite(HFILE f, LPCSTR buffer, UINT n) {
  DWORD put = 0;
  if (!WriteFile(from_hfile(f), buffer, n, &put, nullptr)) return static_cast<UINT>(HFILE_ERROR);
  return put;
}

HFILE _lclose(HFILE f) { return CloseHandle(from_hfile(f)) ? 0 : HFILE_ERROR; }

// ---- stdio ----

FILE* plat_fopen(const char* win_path, const char* mode) {
  if (!mode || !*mode) {
    SetLastError(ERROR_INVALID_PARAMETER);
    errno = EINVAL;
    return nullptr;
  }
  auto host = host_of(win_path);
  if (!host) {
    errno = ENOENT;
    return nullptr;
  }
  bool plus = std::strchr(mode, '+') != nullptr;
  int oflags = O_CLOEXEC;
  // Rebuilt from the first letter and the plus sign, so other letters such as b or t do not reach
  // fdopen.
  std::string fmode;
  switch (mode[0]) {
    case 'r': oflags |= plus ? O_RDWR : O_RDONLY; fmode = plus ? "r+" : "r"; break;
    case 'w': oflags |= (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC; fmode = plus ? "w+" : "w"; break;
    case 'a': oflags |= (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; fmode = plus ? "a+" : "a"; break;
    default: SetLastError(ERROR_INVALID_PARAMETER); errno = EINVAL; return nullptr;
  }
  if (std::strchr(mode, 'x')) oflags |= O_EXCL;
  // A new file: looked up again under the folder's lock (as CreateFile does).
  std::optional<plat::files::FolderLock> lock;
  struct stat seen{};
  if (mode[0] != 'r' && ::lstat(host->c_str(), &seen) != 0) {
    lock.emplace(host->parent_path());
    if (auto again = plat::paths::to_host(win_path)) host = again;
  }
  bool writes = mode[0] != 'r' || plus;
  struct stat st{};
  bool exists = ::stat(host->c_str(), &st) == 0;
  // Plain reading of a read-only file passes; a folder is refused in any mode.
  if (exists && (S_ISDIR(st.st_mode) || (writes && read_only(st)))) {
    SetLastError(ERROR_ACCESS_DENIED);
    errno = EACCES;
    return nullptr;
  }
  bool temp = plat::paths::in_temp(*host);
  if (temp && writes) oflags |= O_NOFOLLOW;
  int fd = plat::files::open_regular(*host, oflags, temp ? 0600 : 0644);
  if (fd < 0) {
    SetLastError(errno_error(*host, errno));
    return nullptr;
  }
  // On success the stream owns the descriptor, and fclose will close it.
  FILE* f = ::fdopen(fd, fmode.c_str());
  if (!f) {
    // close may change errno, so it is saved first and put back for the caller.
    int e = errno;
    ::close(fd);
    errno = e;
    SetLastError(error_from_errno(e));
  }
  return f;
}
