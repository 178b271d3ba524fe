// The path and folder calls of the API over plat::paths.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "kernel/file_io.h"
#include "kernel/paths.h"
#include "win_file.h"

namespace {

// The usual contract: the length copied (without the NUL), or, when the buffer is too
// small, the size needed including the NUL.
DWORD give(const std::string& s, LPSTR buf, DWORD size) {
  // A null buffer or one too small is left untouched. For the 10 characters of "C:\WINDOWS", size
  // 10 returns 11 and copies nothing, while size 11 copies and returns 10. A result below `size`
  // therefore means the text was copied.
  if (!buf || s.size() + 1 > size) return static_cast<DWORD>(s.size() + 1);
  std::memcpy(buf, s.c_str(), s.size() + 1);
  return static_cast<DWORD>(s.size());
}

}  // namespace

UINT GetWindowsDirectory(LPSTR buf, UINT size) { return give(plat::paths::windows_directory(), buf, size); }

UINT GetSystemDirectory(LPSTR buf, UINT size) { return give(plat::paths::system_directory(), buf, size); }

DWORD GetTempPath(DWORD size, LPSTR buf) {
  std::string t;
  // TMP wins over TEMP, and a variable set to an empty string counts as unset.
  for (const char* var : {"TMP", "TEMP"})
    if (const char* v = plat_getenv(var); v && *v) {
      t = v;
      break;
    }
  if (t.empty()) t = plat::paths::windows_directory();
  if (auto full = plat::paths::full_path(t)) t = *full;
  // A drive root such as "C:\" already ends in a backslash and must not get a second one.
  if (t.back() != '\\') t += '\\';
  return give(t, buf, size);
}

UINT GetTempFileName(LPCSTR dir, LPCSTR prefix, UINT unique, LPSTR out) {
  if (!dir || !out) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string base(dir);
  if (!base.empty() && base.back() != '\\' && base.back() != '/') base += '\\';
  std::string pre = prefix ? std::string(prefix).substr(0, 3) : std::string();
  auto name_of = [&](UINT n) {
    char b[16];
    // Only the low 16 bits count, in hex without padding: prefix "abcd" and 0x1002A give
    // "abc2A.TMP".
    std::snprintf(b, sizeof b, "%X.TMP", n & 0xFFFF);
    return base + pre + b;
  };
  // With a number from the caller the name is only composed: the folder is not checked and no file
  // is created.
  if (unique) {
    std::string n = name_of(unique);
    std::memcpy(out, n.c_str(), std::min<size_t>(n.size() + 1, MAX_PATH));
    // This byte is written even for a short name, so `out` must have room for MAX_PATH bytes.
    out[MAX_PATH - 1] = '\0';
    return unique & 0xFFFF;
  }
  auto dir_host = plat::paths::to_host(dir);
  struct stat st{};
  if (!dir_host || ::stat(dir_host->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_DIRECTORY);
    return 0;
  }
  // Shared by all threads of the process; the process id as seed makes concurrent processes likely
  // to start at different numbers.
  static std::atomic<unsigned> counter{static_cast<unsigned>(::getpid())};
  for (int tries = 0; tries < 0x10000; ++tries) {
    UINT n = (++counter & 0xFFFF);
    // Zero is the failure result, so it cannot serve as a number.
    if (n == 0) continue;
    std::string name = name_of(n);
    auto host = plat::paths::to_host(name);
    if (!host) break;
    // O_EXCL makes creating the file the test for a free name, so two callers cannot both get the
    // same one. Only EEXIST moves on to the next number.
    int fd = ::open(host->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      SetLastError(plat::files::error_from_errno(errno));
      return 0;
    }
    ::close(fd);
    if (name.size() >= static_cast<size_t>(MAX_PATH)) name.resize(MAX_PATH - 1);
    std::memcpy(out, name.c_str(), name.size() + 1);
    return n;
  }
  SetLastError(ERROR_FILE_EXISTS);
  return 0;
}

DWORD GetCurrentDirectory(DWORD size, LPSTR buf) { return give(plat::paths::current_directory(), buf, size); }

BOOL SetCurrentDirectory(LPCSTR path) {
  if (!path || !*path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return plat::paths::set_current_directory(path) ? TRUE : FALSE;
}

DWORD GetModuleFileName(HMODULE module, LPSTR buf, DWORD size) {
  if (!buf || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::string p = plat::paths::module_name(module).value_or(plat::paths::module_path());
  if (p.size() + 1 > size) {
    // Cut to the buffer, as documented: nSize returned, ERROR_INSUFFICIENT_BUFFER.
    std::memcpy(buf, p.data(), size - 1);
    buf[size - 1] = '\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::memcpy(buf, p.c_str(), p.size() + 1);
  return static_cast<DWORD>(p.size());
}

DWORD GetShortPathName(LPCSTR path, LPSTR out, DWORD size) {
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto host = plat::paths::to_host(path);
  struct stat st{};
  if (!host || ::stat(host->c_str(), &st) != 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  // The host has no short names: the long name is its own short name.
  return give(path, out, size);
}

DWORD GetFullPathName(LPCSTR name, DWORD size, LPSTR buf, LPSTR* file_part) {
  // Cleared first, so failures, folders and short buffers all leave it null.
  if (file_part) *file_part = nullptr;
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_NAME);
    return 0;
  }
  auto full = plat::paths::full_path(name);
  if (!full) {
    SetLastError(ERROR_INVALID_NAME);
    return 0;
  }
  // A trailing separator names a folder: keep it, and there is no file part.
  std::string s = *full;
  // Taken from the caller's text, since full_path drops a trailing separator.
  char last = name[std::strlen(name) - 1];
  bool folder = last == '\\' || last == '/';
  if (folder && s.back() != '\\') s += '\\';
  DWORD r = give(s, buf, size);
  // `r < size` tells that `give` filled the buffer. For "C:\A\B.TXT" the last backslash is at 4,
  // so the file part starts at buf + 5; "C:\" has nothing after it and gets none.
  if (buf && r < size && file_part && !folder) {
    size_t cut = s.find_last_of('\\');
    if (cut != std::string::npos && cut + 1 < s.size()) *file_part = buf + cut + 1;
  }
  return r;
}

DWORD GetLogicalDrives() {
  DWORD mask = 0;
  for (char d = 'A'; d <= 'Z'; ++d) {
    std::string r{d, ':', '\\'};
    // C and Z always parse, other letters only when the root has a folder of that name. With just
    // those two the mask is 0x2000004.
    if (plat::paths::full_path(r)) mask |= 1u << (d - 'A');
  }
  return mask;
}

UINT GetDriveType(LPCSTR root) {
  std::string r = root ? std::string(root) : plat::paths::current_directory().substr(0, 3);
  auto full = plat::paths::full_path(r);
  // Only the drive has to exist, not the folder named after it.
  return full ? DRIVE_FIXED : DRIVE_NO_ROOT_DIR;
}
