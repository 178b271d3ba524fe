// FindFirstFile / FindNextFile / FindClose. The folder is read once, at
// FindFirstFile, and its matches are handed out in case-insensitive name order.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "kernel/file_io.h"
#include "kernel/handles.h"
#include "kernel/paths.h"
#include "win_file.h"

namespace fs = std::filesystem;

namespace plat::files {

// Wildcard match without regard to case: * any run, ? one character. As on Windows,
// a pattern ending in ".*" also matches a name without a dot ("*.*" matches all),
// and one ending in "." matches names without an extension.
bool wildcard_match(std::string_view pat, std::string_view name);

}  // namespace plat::files

namespace {

char up(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }

// Greedy scan that remembers only the last '*'. On a mismatch that star swallows one more
// character and matching resumes just after it. For "*.bmp" against "a.b.bmp" the star first takes
// "a", fails at the second dot, then grows to "a.b" and the rest fits.
bool match(std::string_view p, std::string_view n) {
  size_t pi = 0, ni = 0, star = std::string_view::npos, mark = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == '?' || up(p[pi]) == up(n[ni]))) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      mark = ni;
    } else if (star != std::string_view::npos) {
      pi = star + 1;
      ni = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  // Name used up: the pattern matches only if nothing but stars was left, so "a*" accepts "a" and
  // "a?" does not.
  return pi == p.size();
}

struct Found {
  std::string name;
  WIN32_FIND_DATA data;
};

class FindObject : public plat::handles::Object {
 public:
  std::vector<Found> entries;
  size_t next = 0;
};

// name must be shorter than MAX_PATH, because it is copied with its terminator into the fixed
// cFileName array. FindFirstFile drops longer names before calling this.
void fill(WIN32_FIND_DATA& d, const fs::path& host, const std::string& name) {
  std::memset(&d, 0, sizeof d);
  struct stat lst{}, st{};
  bool link = false;
  if (::lstat(host.c_str(), &lst) == 0) {
    link = S_ISLNK(lst.st_mode);
    // A link reports the size and times of its target. A dangling link falls back to its own lstat
    // data, so it is still listed.
    if (!link || ::stat(host.c_str(), &st) != 0) st = lst;
  }
  d.dwFileAttributes = plat::files::attributes(fs::path(name), st, link);
  // struct stat has no portable creation time, so the modification time stands in for it.
  d.ftCreationTime = plat::files::filetime(st.st_mtim);
  d.ftLastAccessTime = plat::files::filetime(st.st_atim);
  d.ftLastWriteTime = plat::files::filetime(st.st_mtim);
  if (!S_ISDIR(st.st_mode)) {
    // The size is split into two 32-bit halves: 5 GiB (0x140000000) gives high 1 and low
    // 0x40000000. Folders keep the zeros from memset.
    d.nFileSizeHigh = static_cast<DWORD>(static_cast<std::uint64_t>(st.st_size) >> 32);
    d.nFileSizeLow = static_cast<DWORD>(st.st_size & 0xFFFFFFFF);
  }
  std::memcpy(d.cFileName, name.c_str(), name.size() + 1);
}

}  // namespace

namespace plat::files {
bool wildcard_match(std::string_view pat, std::string_view name) {
  if (match(pat, name)) return true;
  bool has_dot = name.find('.') != std::string_view::npos;
  // The dot rules apply only after the plain match failed. For "*.*" and "noext" the last two
  // characters are cut and "*" is tried.
  if (pat.size() >= 2 && pat.substr(pat.size() - 2) == ".*" && !has_dot)
    return match(pat.substr(0, pat.size() - 2), name);
  if (!pat.empty() && pat.back() == '.' && !has_dot) return match(pat.substr(0, pat.size() - 1), name);
  return false;
}
}  // namespace plat::files

HANDLE FindFirstFile(LPCSTR spec, LPWIN32_FIND_DATA data) {
  if (!spec || !*spec || !data) {
    // A non-empty spec here means that data was null.
    SetLastError(spec && *spec ? ERROR_INVALID_PARAMETER : ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  std::string s(spec);
  size_t cut = s.find_last_of("\\/");
  std::string dir, pat;
  if (cut == std::string::npos) {
    // "C:*.bmp" is relative to the drive's current folder.
    bool drive = s.size() >= 2 && s[1] == ':';
    dir = drive ? s.substr(0, 2) : plat::paths::current_directory();
    pat = drive ? s.substr(2) : s;
  } else {
    // The separator stays on the folder: "C:\*" must search "C:\", since a bare "C:" means the
    // drive's current folder.
    dir = s.substr(0, cut + 1);
    pat = s.substr(cut + 1);
  }
  if (pat.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  auto full = plat::paths::full_path(dir);
  auto host = plat::paths::to_host(dir);
  struct stat st{};
  if (!full || !host || ::stat(host->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  auto obj = std::make_shared<FindObject>();
  std::vector<std::string> names;
  if (DIR* d = ::opendir(host->c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      // The dot entries are skipped because they are added after sorting, in a fixed place.
      if (n == "." || n == ".." || n.size() >= static_cast<size_t>(MAX_PATH)) continue;
      if (plat::files::wildcard_match(pat, n)) names.push_back(std::move(n));
    }
    ::closedir(d);
  }
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    int c = plat::paths::icompare(a, b);
    // The host can hold names that differ only in case. The byte comparison gives those a definite
    // order.
    return c != 0 ? c < 0 : a < b;
  });
  // Folders below a drive root list "." and ".." first, as on Windows.
  if (full->size() > 3) {
    // Each insertion goes to the front, so taking ".." first leaves "." at the head of the list.
    for (const char* dots : {"..", "."})
      if (plat::files::wildcard_match(pat, dots)) names.insert(names.begin(), dots);
  }
  for (const auto& n : names) {
    Found f;
    f.name = n;
    // Both dot entries are described by the searched folder itself, so ".." never leads to a path
    // above it.
    fs::path p = (n == "." || n == "..") ? *host : *host / n;
    fill(f.data, p, n);
    obj->entries.push_back(std::move(f));
  }
  if (obj->entries.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  *data = obj->entries[0].data;
  // Entry 0 has just been handed out, so FindNextFile continues at 1.
  obj->next = 1;
  return plat::handles::add(obj);
}

BOOL FindNextFile(HANDLE h, LPWIN32_FIND_DATA data) {
  auto f = plat::handles::get_as<FindObject>(h);
  if (!f || !data) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // next stays at the end, so further calls keep failing the same way.
  if (f->next >= f->entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  *data = f->entries[f->next++].data;
  return TRUE;
}

BOOL FindClose(HANDLE h) {
  // The type check comes first so that a handle to another kind of object is refused and stays
  // open.
  if (!plat::handles::get_as<FindObject>(h)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return plat::handles::close(h) ? TRUE : FALSE;
}
