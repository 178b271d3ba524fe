// File mappings and named shared memory. A named block is POSIX shared memory named
// after the root ("/savers-<root tag>-<name>"), so programs of one root share it and
// test roots stay apart. Its first page is a header with the block's size and the
// processes holding it (pid and count); the block is removed when the last holder
// closes it, and a block whose holders all died is taken as new.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

#include "kernel/file_io.h"
#include "kernel/handles.h"
#include "kernel/paths.h"
#include "kernel/state.h"
#include "win_file.h"

namespace {

constexpr DWORD kErrorInvalidAddress = 487;
// Marks a block whose header has been written. A new or truncated block reads as zeros and so
// fails the check.
constexpr std::uint32_t kMagic = 0x53564d31;  // "SVM1"
constexpr int kSlots = 64;

// Shared between processes through the block's first page, hence the fixed-width fields. The slots
// begin at byte 16, after two 4-byte fields and the 8-byte size. A slot belongs to a process, and
// its count covers all the handles that process has.
struct Header {
  std::uint32_t magic;
  std::uint32_t reserved;
  std::uint64_t size;
  struct Slot {
    std::int32_t pid;
    std::int32_t count;
  } slots[kSlots];
};
static_assert(sizeof(Header) <= 4096);

size_t page() { return static_cast<size_t>(::sysconf(_SC_PAGESIZE)); }

// The root-wide lock around opening and closing named blocks.
class ShmLock {
 public:
  // flock belongs to the open file description, and each ShmLock opens its own, so threads of one
  // process exclude each other too. It does not nest: a thread that takes a second one while
  // holding the first waits forever. As ~Mapping takes it for named blocks, don't drop the last
  // reference to one under this lock.
  ShmLock() {
    auto p = plat::paths::root() / ".shm.lock";
    fd_ = ::open(p.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~ShmLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  ShmLock(const ShmLock&) = delete;
  ShmLock& operator=(const ShmLock&) = delete;

 private:
  int fd_ = -1;
};

bool read_header(int fd, Header& h) { return ::pread(fd, &h, sizeof h, 0) == sizeof h; }
bool write_header(int fd, const Header& h) { return ::pwrite(fd, &h, sizeof h, 0) == sizeof h; }

// Signal 0 only probes. EPERM means the process exists but belongs to another user. Zero and
// negative values are excluded because kill would treat them as process groups.
bool alive(std::int32_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

// Adds `delta` to this process's count; returns the number of live holders after.
int hold(Header& h, int delta) {
  std::int32_t me = static_cast<std::int32_t>(::getpid());
  int live = 0;
  bool done = false;
  for (auto& s : h.slots) {
    // Slots of ended processes are freed on the way, so even a call with delta 0 changes h.
    if (s.pid && s.pid != me && !alive(s.pid)) s = {0, 0};
    if (s.pid == me) {
      s.count += delta;
      done = true;
      if (s.count <= 0) s = {0, 0};
    }
  }
  // Only a positive delta claims a free slot; a probe with 0 never registers the caller.
  if (!done && delta > 0)
    for (auto& s : h.slots)
      if (!s.pid) {
        s = {me, delta};
        break;
      }
  // Counts processes, not handles: one process with three handles is one live holder.
  for (auto& s : h.slots)
    if (s.pid) ++live;
  return live;
}

class Mapping : public plat::handles::Object {
 public:
  Mapping(int fd, std::uint64_t size, size_t offset, bool writable, std::string shm)
      : fd_(fd), size_(size), offset_(offset), writable_(writable), shm_(std::move(shm)) {}
  // Runs when the last reference goes, from the handle table or from a view. A mapped view
  // therefore keeps a named block held after its handle is closed.
  ~Mapping() override {
    if (!shm_.empty()) {
      ShmLock lock;
      Header h{};
      if (read_header(fd_, h) && h.magic == kMagic) {
        // The count and the unlink happen under one lock, so no other process can open the block
        // between them.
        if (hold(h, -1) == 0)
          ::shm_unlink(shm_.c_str());
        else
          write_header(fd_, h);
      }
    }
    if (fd_ >= 0) ::close(fd_);
  }
  int fd() const { return fd_; }
  std::uint64_t size() const { return size_; }
  size_t offset() const { return offset_; }
  bool writable() const { return writable_; }

 private:
  int fd_;
  std::uint64_t size_;
  size_t offset_;  // where the data starts in the host object
  bool writable_;
  std::string shm_;
};

struct View {
  void* base;
  size_t len;
  std::shared_ptr<Mapping> mapping;  // the object lives while a view does
};

// Keyed by the pointer the caller received, which can lie past the start of the mapped range.
struct Views {
  std::mutex m;
  std::map<const void*, View> views;
};

Views& views() {
  // Never destroyed, like the handle table. A named block still open at exit thus keeps its slot,
  // and the dead-holder check in hold() clears it later.
  static Views* v = new Views;
  return *v;
}

std::string shm_name(std::string_view name) {
  std::string n = "/savers-" + plat::paths::root_tag() + "-";
  // A POSIX shared memory name may have no slash after the first, and its length is limited, hence
  // the replacement and the cut at 200 characters.
  for (char c : name.substr(0, 200)) n += (c == '/' || c == '\\') ? '_' : c;
  return n;
}

// Opens (create=false) or creates a named block. Call with ShmLock held.
HANDLE open_named(std::string_view name, std::uint64_t size, bool create) {
  std::string n = shm_name(name);
  bool existed = false;
  // O_EXCL tells a new block from an existing one. When the name is taken, EEXIST leads on to the
  // plain open below.
  int fd = create ? ::shm_open(n.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600) : -1;
  if (fd < 0) {
    if (create && errno != EEXIST) {
      SetLastError(plat::files::error_from_errno(errno));
      return nullptr;
    }
    fd = ::shm_open(n.c_str(), O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
      SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : plat::files::error_from_errno(errno));
      return nullptr;
    }
    existed = true;
  }
  Header h{};
  if (existed) {
    bool valid = read_header(fd, h) && h.magic == kMagic;
    // hold() edits its argument, so the question whether anyone is alive is put to a copy.
    Header probe = h;
    if (!valid || hold(probe, 0) == 0) {
      // Nobody holds it any more (its holders ended without closing): start afresh.
      if (!create) {
        ::close(fd);
        ::shm_unlink(n.c_str());
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
      }
      // From here the block is treated as newly created, including the last error of 0. Cutting it
      // to zero length discards the old bytes, and growing it again fills it with zeros.
      existed = false;
      ::ftruncate(fd, 0);
    }
  }
  if (!existed) {
    h = Header{};
    h.magic = kMagic;
    h.size = size;
    // The data follows the header page: 786 bytes with 4096-byte pages make an object of 4882
    // bytes.
    if (::ftruncate(fd, static_cast<off_t>(page() + size)) != 0) {
      // Saved first, because close and shm_unlink can change errno.
      DWORD e = plat::files::error_from_errno(errno);
      ::close(fd);
      ::shm_unlink(n.c_str());
      SetLastError(e);
      return nullptr;
    }
  }
  hold(h, 1);
  write_header(fd, h);
  // An existing block keeps the size its creator gave it, whatever size was asked for now. The
  // Mapping's destructor gives back the hold taken above.
  auto obj = std::make_shared<Mapping>(fd, h.size, page(), true, n);
  HANDLE handle = plat::handles::add(obj);
  // Set last so that no earlier call overwrites it. A caller learns from it whether a valid handle
  // refers to a new block or a shared one.
  SetLastError(existed ? ERROR_ALREADY_EXISTS : 0);
  return handle;
}

}  // namespace

HANDLE CreateFileMapping(HANDLE file, LPSECURITY_ATTRIBUTES, DWORD protect, DWORD hi, DWORD lo,
                         LPCSTR name) {
  std::uint64_t size = (static_cast<std::uint64_t>(hi) << 32) | lo;
  DWORD prot = protect & 0xFF;
  // PAGE_WRITECOPY counts as not writable: shared write views are refused, while FILE_MAP_COPY
  // views still work on private pages.
  bool want_write = prot == PAGE_READWRITE;
  if (prot != PAGE_READONLY && prot != PAGE_READWRITE && prot != PAGE_WRITECOPY) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (file == INVALID_HANDLE_VALUE) {
    if (size == 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    if (name && *name) {
      ShmLock lock;
      return open_named(name, size, true);
    }
    // An unnamed block needs no name or holder count; the kernel frees it with its last descriptor
    // and mapping.
    int fd = ::memfd_create("mapping", MFD_CLOEXEC);
    if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(size)) != 0) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      if (fd >= 0) ::close(fd);
      return nullptr;
    }
    SetLastError(0);
    return plat::handles::add(std::make_shared<Mapping>(fd, size, 0, true, ""));
  }
  bool writable = false;
  int ffd = plat::files::file_descriptor(file, &writable);
  if (ffd < 0) return nullptr;
  if (want_write && !writable) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  struct stat st{};
  if (::fstat(ffd, &st) != 0) {
    SetLastError(plat::files::error_from_errno(errno));
    return nullptr;
  }
  std::uint64_t fsize = static_cast<std::uint64_t>(st.st_size);
  // Size 0 means the whole file as it is now. An empty file leaves nothing to map and is refused.
  if (size == 0) size = fsize;
  if (size == 0) {
    SetLastError(ERROR_FILE_INVALID);
    return nullptr;
  }
  if (size > fsize) {
    // A writable mapping grows the file; a read-only one cannot.
    if (!want_write || ::ftruncate(ffd, static_cast<off_t>(size)) != 0) {
      SetLastError(want_write ? ERROR_DISK_FULL : ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
  }
  // The mapping gets its own descriptor, so the caller may close the file handle first.
  int fd = ::fcntl(ffd, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) {
    SetLastError(ERROR_TOO_MANY_OPEN_FILES);
    return nullptr;
  }
  SetLastError(0);
  return plat::handles::add(std::make_shared<Mapping>(fd, size, 0, want_write, ""));
}

HANDLE OpenFileMapping(DWORD, BOOL, LPCSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  ShmLock lock;
  HANDLE h = open_named(name, 0, false);
  // open_named reports success on an existing block as ERROR_ALREADY_EXISTS, which is not wanted
  // for a plain open.
  if (h) SetLastError(0);
  return h;
}

LPVOID MapViewOfFile(HANDLE h, DWORD access, DWORD off_hi, DWORD off_lo, SIZE_T bytes) {
  auto m = plat::handles::get_as<Mapping>(h);
  if (!m) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  std::uint64_t off = (static_cast<std::uint64_t>(off_hi) << 32) | off_lo;
  // off is checked first so that the subtraction cannot wrap; adding off and bytes instead could
  // overflow.
  if (off > m->size() || (bytes && bytes > m->size() - off)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  if (bytes == 0) bytes = static_cast<SIZE_T>(m->size() - off);
  if (bytes == 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  // Compared as a whole value because FILE_MAP_ALL_ACCESS contains the copy bit as well.
  bool copy = access == FILE_MAP_COPY;
  bool write = (access & FILE_MAP_WRITE) && !copy;
  if (write && !m->writable()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  std::uint64_t at = m->offset() + off;
  // mmap needs a page-aligned offset. With 4096-byte pages, offset 100 in a named block is 4196 in
  // the object: the mapping starts at 4096 and the caller's pointer is moved on by delta, 100.
  std::uint64_t aligned = at & ~static_cast<std::uint64_t>(page() - 1);
  size_t delta = static_cast<size_t>(at - aligned);
  int prot = PROT_READ | ((write || copy) ? PROT_WRITE : 0);
  void* base = ::mmap(nullptr, bytes + delta, prot, copy ? MAP_PRIVATE : MAP_SHARED, m->fd(),
                      static_cast<off_t>(aligned));
  if (base == MAP_FAILED) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  void* p = static_cast<char*>(base) + delta;
  std::lock_guard g(views().m);
  views().views[p] = View{base, bytes + delta, m};
  return p;
}

BOOL UnmapViewOfFile(LPCVOID p) {
  // Declared outside the lock so that its Mapping reference is dropped after the views mutex is
  // released. That may run ~Mapping, which can wait for the root-wide lock.
  View v;
  {
    std::lock_guard g(views().m);
    auto it = views().views.find(p);
    if (it == views().views.end()) {
      SetLastError(kErrorInvalidAddress);
      return FALSE;
    }
    v = std::move(it->second);
    views().views.erase(it);
  }
  ::munmap(v.base, v.len);
  return TRUE;
}
