// Profile files. The file is kept as its raw lines, so rewriting it keeps comments,
// unknown lines and every good entry as they were; only the lines a write concerns
// change. Parsed files are cached by host path and file identity (inode, size,
// modification time), so a write by another process is seen at the next read. The
// first write after a flush point is written at once; the writes that follow it are
// collected and written together at the next flush point (kernel/settings_batch.h),
// applied again to the file when another process replaced it meanwhile.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kernel/eventlog.h"
#include "kernel/file_io.h"
#include "kernel/paths.h"
#include "kernel/settings_batch.h"
#include "kernel/state.h"
#include "win_profile.h"

namespace fs = std::filesystem;
using plat::paths::iequal;

namespace {

struct Entry {
  std::string key;
  std::string value;  // trimmed, quotes kept
  size_t line;
};

struct Section {
  std::string name;
  size_t header;  // line index of "[name]"
  size_t end;     // one past its last line
  std::vector<Entry> entries;
};

struct Profile {
  std::vector<std::string> lines;  // without line ends
  std::vector<Section> sections;
};

struct Stamp {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = -1;
  long long mtime_ns = 0;
  bool operator==(const Stamp&) const = default;
};

std::string_view trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

void index(Profile& p) {
  p.sections.clear();
  for (size_t i = 0; i < p.lines.size(); ++i) {
    const std::string& raw = p.lines[i];
    // A line with a NUL byte is junk: kept as it is, never read.
    if (raw.find('\0') != std::string::npos) continue;
    std::string_view t = trim(raw);
    if (t.empty() || t[0] == ';') continue;
    if (t[0] == '[') {
      if (!p.sections.empty()) p.sections.back().end = i;
      size_t close = t.find(']');
      std::string_view name = t.substr(1, close == std::string_view::npos ? t.size() - 1 : close - 1);
      p.sections.push_back({std::string(trim(name)), i, p.lines.size(), {}});
      continue;
    }
    if (p.sections.empty()) continue;  // entries before the first section are ignored
    size_t eq = t.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view key = trim(t.substr(0, eq));
    if (key.empty()) continue;
    p.sections.back().entries.push_back({std::string(key), std::string(trim(t.substr(eq + 1))), i});
  }
}

std::shared_ptr<Profile> parse(std::string_view text) {
  auto p = std::make_shared<Profile>();
  size_t i = 0;
  while (i < text.size()) {
    size_t j = text.find('\n', i);
    size_t end = j == std::string_view::npos ? text.size() : j;
    std::string_view line = text.substr(i, end - i);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    p->lines.emplace_back(line);
    i = j == std::string_view::npos ? text.size() : j + 1;
  }
  index(*p);
  return p;
}

std::string serialize(const Profile& p) {
  std::string out;
  for (const auto& l : p.lines) {
    out += l;
    out += "\r\n";
  }
  return out;
}

// One write, kept until its file is written.
struct Change {
  enum Kind { kSet, kDeleteKey, kDeleteSection } kind;
  std::string section, key, value;
};

bool apply(Profile& p, const Change& c);

struct CachedFile {
  Stamp stamp;
  bool trusted = false;  // the stamp says for sure whether the file changed
  std::shared_ptr<Profile> profile;
  std::string win;  // the name the program used, for reports
  std::vector<Change> waiting;
  bool collecting = false;
  bool writing = false;  // a flush is replacing the file
};

struct Cache {
  std::mutex m;         // also serialises every profile write of this process
  std::mutex flushing;  // one flush at a time, taken before m
  std::map<std::string, CachedFile> files;
};

Cache& cache() {
  static Cache* c = new Cache;
  return *c;
}

bool stamp_of(const fs::path& host, Stamp& s) {
  struct stat st{};
  if (::stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  s.dev = st.st_dev;
  s.ino = st.st_ino;
  s.size = st.st_size;
  s.mtime_ns = plat::files::time_ns(st.st_mtim);
  return true;
}

// The parsed file (empty when missing) with the changes not yet written. Call with
// cache().m held.
std::shared_ptr<Profile> load(const fs::path& host) {
  auto& files = cache().files;
  auto it = files.find(host.string());
  if (it != files.end() && it->second.writing) return it->second.profile;
  Stamp st;  // a missing file keeps the default stamp
  bool exists = stamp_of(host, st);
  if (it != files.end() && it->second.trusted && it->second.stamp == st) return it->second.profile;
  bool collecting = it != files.end() && it->second.collecting;
  std::shared_ptr<Profile> p = std::make_shared<Profile>();
  if (exists)
    if (auto text = plat::files::read_whole(host)) p = parse(*text);
  if (collecting)
    for (const Change& c : it->second.waiting) apply(*p, c);
  // A file changed in place within the file system's timestamp granularity could
  // change again without a new stamp: such a recent file is read again next time
  // (our own writes always make a new file, and are trusted when written).
  Stamp after;
  bool settled = exists ? stamp_of(host, after) && after == st && plat::files::settled(st.mtime_ns)
                        : !stamp_of(host, after);
  if (collecting || settled) {
    CachedFile& f = files[host.string()];
    f.stamp = st;
    f.trusted = settled;
    f.profile = p;
  } else if (it != files.end()) {
    files.erase(it);
  }
  return p;
}

// The Windows path of a profile file name.
std::string win_name(LPCSTR file) {
  std::string f = (file && *file) ? file : "win.ini";
  if (plat::paths::is_bare_name(f)) return plat::paths::windows_directory() + "\\" + f;
  return f;
}

// Names are looked up as the file keeps them: without blanks at either end.
const Section* find_section(const Profile& p, std::string_view name) {
  name = trim(name);
  for (const auto& s : p.sections)
    if (iequal(s.name, name)) return &s;
  return nullptr;
}

const Entry* find_entry(const Section& s, std::string_view key) {
  key = trim(key);
  for (const auto& e : s.entries)
    if (iequal(e.key, key)) return &e;
  return nullptr;
}

std::string unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  return std::string(v);
}

DWORD copy_value(std::string_view v, LPSTR out, DWORD size) {
  if (!out || size == 0) return 0;
  DWORD n = static_cast<DWORD>(std::min<size_t>(v.size(), size - 1));
  std::memcpy(out, v.data(), n);
  out[n] = '\0';
  return n;
}

// A double-NUL list of names; cut lists end in two NULs and return size-2.
DWORD copy_list(const std::vector<std::string>& names, LPSTR out, DWORD size) {
  if (!out || size == 0) return 0;
  std::string all;
  for (const auto& n : names) {
    all += n;
    all += '\0';
  }
  if (all.size() + 1 <= size) {
    std::memcpy(out, all.data(), all.size());
    out[all.size()] = '\0';
    if (all.empty() && size > 1) out[1] = '\0';
    // The names with their NULs; the list's closing NUL is not counted.
    return static_cast<DWORD>(all.size());
  }
  if (size < 2) {
    out[0] = '\0';
    return 0;
  }
  std::memcpy(out, all.data(), size - 2);
  out[size - 2] = '\0';
  out[size - 1] = '\0';
  return size - 2;
}

bool has_line_end(LPCSTR s) { return s && std::strpbrk(s, "\r\n") != nullptr; }

// Names a file line could not give back: a section name with "]", and a key that is
// empty, holds "=", or starts with ";" (a comment) or "[" (a section header).
bool unreadable_section(std::string_view name) { return name.find(']') != std::string_view::npos; }
bool unreadable_key(std::string_view key) {
  return key.empty() || key[0] == ';' || key[0] == '[' || key.find('=') != std::string_view::npos;
}

bool set_value(Profile& p, const std::string& section, const std::string& key,
               const std::string& value) {
  std::string line = key + "=" + value;
  if (const Section* s = find_section(p, section)) {
    if (const Entry* e = find_entry(*s, key)) {
      if (p.lines[e->line] == line) return false;
      p.lines[e->line] = line;
      return true;
    }
    // After the section's last non-blank line.
    size_t at = s->header + 1;
    for (size_t i = s->header + 1; i < s->end; ++i)
      if (!trim(p.lines[i]).empty()) at = i + 1;
    p.lines.insert(p.lines.begin() + static_cast<long>(at), line);
    return true;
  }
  if (!p.lines.empty() && !trim(p.lines.back()).empty()) p.lines.emplace_back();
  p.lines.push_back("[" + section + "]");
  p.lines.push_back(line);
  return true;
}

bool delete_key(Profile& p, const std::string& section, const std::string& key) {
  const Section* s = find_section(p, section);
  if (!s) return false;
  const Entry* e = find_entry(*s, key);
  if (!e) return false;
  p.lines.erase(p.lines.begin() + static_cast<long>(e->line));
  return true;
}

bool delete_section(Profile& p, const std::string& section) {
  bool changed = false;
  // Every section of that name, from the last, so the indices stay valid.
  for (size_t k = p.sections.size(); k-- > 0;) {
    const Section& s = p.sections[k];
    if (!iequal(s.name, section)) continue;
    p.lines.erase(p.lines.begin() + static_cast<long>(s.header),
                  p.lines.begin() + static_cast<long>(s.end));
    changed = true;
  }
  return changed;
}

bool apply(Profile& p, const Change& c) {
  bool changed = c.kind == Change::kSet         ? set_value(p, c.section, c.key, c.value)
                 : c.kind == Change::kDeleteKey ? delete_key(p, c.section, c.key)
                                                : delete_section(p, c.section);
  if (changed) index(p);
  return changed;
}

// The exclusive lock of a profile file's folder against other processes' writes.
struct FolderLock : plat::files::HostLock {
  explicit FolderLock(const fs::path& folder) : HostLock(folder, O_RDONLY | O_DIRECTORY) {}
};

void report_failure(const std::string& win, DWORD err) {
  plat::event("profile write failed: " + win + " error " + std::to_string(err));
}

// One write to a profile file. The first one after a flush point is a locked
// read-modify-write of the file; later ones change the cached copy and wait for the
// next flush point.
BOOL modify(LPCSTR file, Change change) {
  std::string win = win_name(file);
  auto host = plat::paths::to_host(win);
  if (!host) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  std::error_code ec;
  if (!fs::is_directory(host->parent_path(), ec)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  std::lock_guard g(cache().m);
  auto it = cache().files.find(host->string());
  if (it != cache().files.end() && it->second.collecting) {
    auto p = load(*host);
    CachedFile& f = cache().files[host->string()];
    // A reader may still hold the cached copy (the cache and `p` hold it too).
    if (p.use_count() > 2) p = std::make_shared<Profile>(*p);
    if (!apply(*p, change)) return TRUE;
    f.profile = p;
    f.waiting.push_back(std::move(change));
    plat::settings::batch_opened();
    return TRUE;
  }
  // Other processes: an exclusive lock on the folder while reading and replacing.
  FolderLock lock(host->parent_path());
  Profile copy = *load(*host);
  if (!apply(copy, change)) return TRUE;
  if (DWORD err = plat::files::write_whole(*host, serialize(copy))) {
    report_failure(win, err);
    SetLastError(err);
    return FALSE;
  }
  CachedFile& f = cache().files[host->string()];
  f.trusted = stamp_of(*host, f.stamp);
  f.profile = std::make_shared<Profile>(std::move(copy));
  f.win = win;
  f.collecting = true;
  plat::settings::batch_opened();
  return TRUE;
}

// Writes one file's collected changes, if any: under the folder lock the file is read
// again (another process may have replaced it) and the changes applied to it. Call
// without cache().m held; the lock is never waited for with cache().m held here (a
// first write holds cache().m while it waits for the lock).
DWORD flush_file(const std::string& key) {
  std::lock_guard fl(cache().flushing);
  const fs::path host = key;
  std::vector<Change> batch;
  std::string win;
  {
    std::lock_guard g(cache().m);
    auto it = cache().files.find(key);
    if (it == cache().files.end() || !it->second.collecting) return 0;
    if (it->second.waiting.empty()) {
      it->second.collecting = false;
      return 0;
    }
    batch = it->second.waiting;
    win = it->second.win;
    it->second.writing = true;
  }
  DWORD err = 0;
  Stamp now;
  auto fresh = std::make_shared<Profile>();
  {
    FolderLock lock(host.parent_path());
    DWORD read_err = 0;
    auto text = plat::files::read_whole(host, &read_err);
    if (text) fresh = parse(*text);
    else if (read_err != ERROR_FILE_NOT_FOUND) err = read_err;  // never replaced by a part of it
    for (const Change& c : batch) apply(*fresh, c);
    if (!err) err = plat::files::write_whole(host, serialize(*fresh));
    if (!err) stamp_of(host, now);
  }
  std::lock_guard g(cache().m);
  CachedFile& f = cache().files[key];
  f.writing = false;
  if (err) {
    // Kept: the next write, a flush call or the process's end tries again.
    report_failure(win, err);
    return err;
  }
  f.waiting.erase(f.waiting.begin(), f.waiting.begin() + static_cast<long>(batch.size()));
  for (const Change& c : f.waiting) apply(*fresh, c);
  f.profile = fresh;
  f.stamp = now;
  f.trusted = true;
  // Writes made while the file was written wait for the next flush point.
  if (!f.waiting.empty()) plat::settings::batch_opened();
  f.collecting = !f.waiting.empty();
  return 0;
}

const bool registered = (plat::on_reset([] {
                           // A reset starts a new process: this one's writes are written first.
                           plat::profiles::flush_files();
                           std::lock_guard g(cache().m);
                           cache().files.clear();
                         }),
                         true);

std::shared_ptr<Profile> read_profile(LPCSTR file) {
  auto host = plat::paths::to_host(win_name(file));
  if (!host) return std::make_shared<Profile>();
  std::lock_guard g(cache().m);
  return load(*host);
}

}  // namespace

DWORD GetPrivateProfileString(LPCSTR app, LPCSTR key, LPCSTR def, LPSTR out, DWORD size,
                              LPCSTR file) {
  if (!out || size == 0) return 0;
  auto p = read_profile(file);
  if (!app) {
    std::vector<std::string> names;
    for (const auto& s : p->sections) names.push_back(s.name);
    return copy_list(names, out, size);
  }
  const Section* s = find_section(*p, app);
  if (!key) {
    std::vector<std::string> names;
    if (s)
      for (const auto& e : s->entries) names.push_back(e.key);
    return copy_list(names, out, size);
  }
  if (s)
    if (const Entry* e = find_entry(*s, key)) return copy_value(unquote(e->value), out, size);
  // The default loses its trailing blanks, as Windows does.
  std::string_view d = def ? def : "";
  while (!d.empty() && d.back() == ' ') d.remove_suffix(1);
  return copy_value(d, out, size);
}

UINT GetPrivateProfileInt(LPCSTR app, LPCSTR key, INT def, LPCSTR file) {
  if (!app || !key) return static_cast<UINT>(def);
  auto p = read_profile(file);
  const Section* s = find_section(*p, app);
  const Entry* e = s ? find_entry(*s, key) : nullptr;
  if (!e) return static_cast<UINT>(def);
  std::string v = unquote(e->value);
  if (v.empty()) return static_cast<UINT>(def);
  size_t i = 0;
  while (i < v.size() && (v[i] == ' ' || v[i] == '\t')) ++i;
  bool neg = false;
  if (i < v.size() && (v[i] == '-' || v[i] == '+')) neg = v[i++] == '-';
  std::uint32_t n = 0;  // wraps as 32-bit arithmetic would
  for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) n = n * 10u + static_cast<std::uint32_t>(v[i] - '0');
  return neg ? 0u - n : n;
}

BOOL WritePrivateProfileString(LPCSTR app, LPCSTR key, LPCSTR value, LPCSTR file) {
  if (!app && !key && !value) {
    // Flush: the file's collected writes go to disk now.
    auto host = plat::paths::to_host(win_name(file));
    DWORD err = host ? flush_file(host->string()) : 0;
    if (err) SetLastError(err);
    return err ? FALSE : TRUE;
  }
  if (!app) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Names and values that the file could not give back as written are refused, so a
  // write never adds a line that reads as something else.
  if (has_line_end(app) || has_line_end(key) || has_line_end(value) || unreadable_section(trim(app)) ||
      (key && unreadable_key(trim(key)))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string a(trim(app));
  if (!key) return modify(file, {Change::kDeleteSection, a, {}, {}});
  std::string k(trim(key));
  if (!value) return modify(file, {Change::kDeleteKey, a, k, {}});
  return modify(file, {Change::kSet, a, k, value});
}

DWORD GetPrivateProfileSection(LPCSTR app, LPSTR out, DWORD size, LPCSTR file) {
  if (!out || size == 0) return 0;
  std::vector<std::string> lines;
  if (app) {
    auto p = read_profile(file);
    if (const Section* s = find_section(*p, app))
      for (const auto& e : s->entries) lines.push_back(e.key + "=" + e.value);
  }
  return copy_list(lines, out, size);
}

DWORD GetPrivateProfileSectionNames(LPSTR out, DWORD size, LPCSTR file) {
  return GetPrivateProfileString(nullptr, nullptr, nullptr, out, size, file);
}

DWORD GetProfileString(LPCSTR app, LPCSTR key, LPCSTR def, LPSTR out, DWORD size) {
  return GetPrivateProfileString(app, key, def, out, size, "win.ini");
}

UINT GetProfileInt(LPCSTR app, LPCSTR key, INT def) {
  return GetPrivateProfileInt(app, key, def, "win.ini");
}

BOOL WriteProfileString(LPCSTR app, LPCSTR key, LPCSTR value) {
  return WritePrivateProfileString(app, key, value, "win.ini");
}

namespace plat::profiles {

void flush_files() {
  std::vector<std::string> keys;
  {
    std::lock_guard g(cache().m);
    for (const auto& [k, f] : cache().files)
      if (f.collecting) keys.push_back(k);
  }
  for (const auto& k : keys) flush_file(k);
}

}  // namespace plat::profiles
