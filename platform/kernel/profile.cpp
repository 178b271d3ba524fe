// Profile files. The file is kept as its raw lines, grouped by section, so rewriting it
// keeps comments, unknown lines and every good entry as they were; only the lines a
// write concerns change, and a write costs its section, not the file. Parsed files are
// cached by host path and file identity (inode, size, modification time), so a write
// by another process is seen at the next read. The first write after a flush point is
// written at once; the writes that follow it are collected and written together at the
// next flush point (kernel/settings_batch.h), applied again to the file when another
// process replaced it meanwhile. A file that exists but cannot be read, or is
// read-only, is never written over: the write fails and an event names the file.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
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

// A file is kept as its sections, each with its lines, so one write touches only its
// section: no write costs more than the lines of that section, and a batch of writes
// costs one parse and one serialization of the file whatever its size.
struct Line {
  std::string text;   // without its line end
  bool gone = false;  // deleted: no longer written or read
};

// Upper-cased names (keys and section names compare without regard to case) to the
// index of the first line or section that holds them: the first one counts.
using NameIndex = std::unordered_map<std::string, size_t>;

struct Section {
  std::string name;         // trimmed
  bool has_header = true;   // false for the lines before the first header
  bool gone = false;        // deleted with its lines
  std::vector<Line> lines;  // the header line first
  NameIndex keys;           // entries
};

struct Profile {
  std::vector<Section> sections;  // the first holds the lines before the first header
  NameIndex names;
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

// A line with a NUL byte is junk: kept as it is, never read.
bool junk(std::string_view raw) { return raw.find('\0') != std::string_view::npos; }

// The name of a section header line; false for any other line.
bool header_name(std::string_view raw, std::string_view& name) {
  if (junk(raw)) return false;
  std::string_view t = trim(raw);
  if (t.empty() || t[0] != '[') return false;
  size_t close = t.find(']');
  name = trim(t.substr(1, close == std::string_view::npos ? t.size() - 1 : close - 1));
  return true;
}

// The key and the value (trimmed, quotes kept) of an entry line; false for any other line.
bool entry_of(std::string_view raw, std::string_view& key, std::string_view& value) {
  if (junk(raw)) return false;
  std::string_view t = trim(raw);
  if (t.empty() || t[0] == ';' || t[0] == '[') return false;
  size_t eq = t.find('=');
  if (eq == std::string_view::npos) return false;
  key = trim(t.substr(0, eq));
  value = trim(t.substr(eq + 1));
  return !key.empty();
}

// The key of a name for look-ups without regard to case.
std::string upper(std::string_view s) {
  std::string u(s);
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return u;
}

std::shared_ptr<Profile> parse(std::string_view text) {
  auto p = std::make_shared<Profile>();
  p->sections.push_back({{}, false, false, {}, {}});
  size_t i = 0;
  while (i < text.size()) {
    size_t j = text.find('\n', i);
    size_t end = j == std::string_view::npos ? text.size() : j;
    std::string_view line = text.substr(i, end - i);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    i = j == std::string_view::npos ? text.size() : j + 1;
    std::string_view name, key, value;
    if (header_name(line, name)) {
      p->names.try_emplace(upper(name), p->sections.size());
      p->sections.push_back({std::string(name), true, false, {}, {}});
    } else if (p->sections.size() > 1 && entry_of(line, key, value)) {
      // Entries before the first section are ignored.
      Section& s = p->sections.back();
      s.keys.try_emplace(upper(key), s.lines.size());
    }
    p->sections.back().lines.push_back({std::string(line)});
  }
  return p;
}

std::string serialize(const Profile& p) {
  size_t size = 0;
  for (const auto& s : p.sections)
    if (!s.gone)
      for (const auto& l : s.lines) size += l.text.size() + 2;
  std::string out;
  out.reserve(size);
  for (const auto& s : p.sections) {
    if (s.gone) continue;
    for (const auto& l : s.lines) {
      if (l.gone) continue;
      out += l.text;
      out += "\r\n";
    }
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

// The parsed file (empty when missing) with the changes not yet written. A file that
// exists but cannot be read reads as empty, is not kept, and sets *read_error. Call
// with cache().m held.
std::shared_ptr<Profile> load(const fs::path& host, DWORD* read_error = nullptr) {
  auto& files = cache().files;
  auto it = files.find(host.string());
  if (it != files.end() && it->second.writing) return it->second.profile;
  Stamp st;  // a missing file keeps the default stamp
  bool exists = stamp_of(host, st);
  if (it != files.end() && it->second.trusted && it->second.stamp == st) return it->second.profile;
  bool collecting = it != files.end() && it->second.collecting;
  std::shared_ptr<Profile> p = std::make_shared<Profile>();
  DWORD err = 0;
  if (exists) {
    if (auto text = plat::files::read_whole(host, &err)) p = parse(*text);
    else if (err == ERROR_FILE_NOT_FOUND) err = 0;  // gone meanwhile: as missing
  }
  if (read_error) *read_error = err;
  if (collecting)
    for (const Change& c : it->second.waiting) apply(*p, c);
  if (err) {
    // Read again next time; the collected changes stay with the cache entry.
    if (it != files.end()) it->second.trusted = false;
    return p;
  }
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
Section* find_section(Profile& p, std::string_view name) {
  auto it = p.names.find(upper(trim(name)));
  return it == p.names.end() ? nullptr : &p.sections[it->second];
}

// The line of a section's entry for `key`, or none.
const std::string* find_line(const Section& s, std::string_view key) {
  auto it = s.keys.find(upper(trim(key)));
  return it == s.keys.end() ? nullptr : &s.lines[it->second].text;
}

// The value of a section's entry for `key` (trimmed, quotes kept); false when none.
bool find_value(const Section& s, std::string_view key, std::string_view& value) {
  const std::string* line = find_line(s, key);
  std::string_view k;
  return line && entry_of(*line, k, value);
}

// Calls `f(key, value)` for each entry of a section, in file order.
template <class F>
void for_each_entry(const Section& s, F f) {
  for (size_t i = s.has_header ? 1 : 0; i < s.lines.size(); ++i) {
    std::string_view key, value;
    if (!s.lines[i].gone && entry_of(s.lines[i].text, key, value)) f(key, value);
  }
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

bool blank(const Line& l) { return l.gone || trim(l.text).empty(); }

bool set_value(Profile& p, const std::string& section, const std::string& key,
               const std::string& value) {
  std::string line = key + "=" + value;
  if (Section* s = find_section(p, section)) {
    std::string k = upper(key);
    auto it = s->keys.find(k);
    if (it != s->keys.end()) {
      std::string& text = s->lines[it->second].text;
      if (text == line) return false;
      text = std::move(line);
      return true;
    }
    // After the section's last non-blank line: only blank and deleted lines, never an
    // entry, follow it.
    size_t at = s->lines.size();
    while (at > 1 && blank(s->lines[at - 1])) --at;
    s->lines.insert(s->lines.begin() + static_cast<long>(at), Line{std::move(line)});
    s->keys.emplace(std::move(k), at);
    return true;
  }
  // A new section at the end, after a blank line.
  for (size_t i = p.sections.size(); i-- > 0;) {
    Section& last = p.sections[i];
    if (last.gone) continue;
    size_t n = last.lines.size();
    while (n > 0 && last.lines[n - 1].gone) --n;
    if (n == 0 && !last.has_header) continue;
    if (n > 0 && !blank(last.lines[n - 1])) last.lines.push_back({});
    break;
  }
  p.names.emplace(upper(section), p.sections.size());
  Section fresh{section, true, false, {{"[" + section + "]"}, {std::move(line)}}, {}};
  fresh.keys.emplace(upper(key), 1);
  p.sections.push_back(std::move(fresh));
  return true;
}

bool delete_key(Profile& p, const std::string& section, const std::string& key) {
  Section* s = find_section(p, section);
  if (!s) return false;
  auto it = s->keys.find(upper(key));
  if (it == s->keys.end()) return false;
  s->lines[it->second].gone = true;
  // A later entry of that key now counts.
  for (size_t i = it->second + 1; i < s->lines.size(); ++i) {
    std::string_view k, v;
    if (!s->lines[i].gone && entry_of(s->lines[i].text, k, v) && iequal(k, key)) {
      it->second = i;
      return true;
    }
  }
  s->keys.erase(it);
  return true;
}

// Every section of that name goes, with its lines.
bool delete_section(Profile& p, const std::string& section) {
  auto it = p.names.find(upper(section));
  if (it == p.names.end()) return false;
  for (size_t i = it->second; i < p.sections.size(); ++i)
    if (!p.sections[i].gone && p.sections[i].has_header && iequal(p.sections[i].name, section))
      p.sections[i].gone = true;
  p.names.erase(it);
  return true;
}

bool apply(Profile& p, const Change& c) {
  return c.kind == Change::kSet         ? set_value(p, c.section, c.key, c.value)
         : c.kind == Change::kDeleteKey ? delete_key(p, c.section, c.key)
                                        : delete_section(p, c.section);
}

using plat::files::FolderLock;

void report_failure(const std::string& win, DWORD err) {
  plat::event("profile write failed: " + win + " error " + std::to_string(err));
}

// The first write after a flush point: a read-modify-write of the file, under the
// folder lock and cache().m. A file that exists but cannot be read is left as it is.
BOOL write_first(const fs::path& host, const std::string& win, const Change& change) {
  DWORD err = 0;
  auto current = load(host, &err);
  // A cached copy does not say whether the file can still be read.
  if (!err) err = plat::files::read_access(host);
  if (err) {
    report_failure(win, err);
    SetLastError(err);
    return FALSE;
  }
  // Changed in place unless a reader still holds it (the cache and `current` do).
  auto it = cache().files.find(host.string());
  bool cached = it != cache().files.end() && it->second.profile == current;
  if (current.use_count() > (cached ? 2 : 1)) current = std::make_shared<Profile>(*current);
  if (!apply(*current, change)) return TRUE;
  if (DWORD werr = plat::files::write_whole(host, serialize(*current))) {
    // The file is as it was: read again next time.
    cache().files.erase(host.string());
    report_failure(win, werr);
    SetLastError(werr);
    return FALSE;
  }
  CachedFile& f = cache().files[host.string()];
  f.trusted = stamp_of(host, f.stamp);
  f.profile = std::move(current);
  f.win = win;
  f.collecting = true;
  plat::settings::batch_opened();
  return TRUE;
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
  if (it == cache().files.end() || !it->second.collecting) {
    // Other processes: an exclusive lock on the folder while reading and replacing.
    // The name is looked up again under it, so two processes creating one file under
    // names that differ in case make one file.
    FolderLock lock(host->parent_path());
    if (auto again = plat::paths::to_host(win)) host = again;
    it = cache().files.find(host->string());
    if (it == cache().files.end() || !it->second.collecting) return write_first(*host, win, change);
  }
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

// Writes one file's collected changes, if any: under the folder lock the file is read
// again (another process may have replaced it) and the changes applied to it. Call
// without cache().m held; the lock is never waited for with cache().m held here (a
// first write holds cache().m while it waits for the lock).
DWORD flush_file(const std::string& key) {
  std::lock_guard fl(cache().flushing);
  const fs::path host = key;
  std::vector<Change> batch;
  std::string win;
  // The cached file with exactly the batch applied, and the stamp it was read or
  // written under. Holding it makes a later write copy it instead of changing it.
  std::shared_ptr<Profile> known;
  Stamp known_stamp;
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
    if (it->second.trusted) {
      known = it->second.profile;
      known_stamp = it->second.stamp;
    }
    it->second.writing = true;
  }
  DWORD err = 0;
  Stamp now;
  std::shared_ptr<Profile> fresh;
  {
    FolderLock lock(host.parent_path());
    Stamp current;
    if (known && stamp_of(host, current) && current == known_stamp && !plat::files::read_access(host)) {
      fresh = known;  // nobody replaced the file: no need to read it again
    } else {
      fresh = std::make_shared<Profile>();
      DWORD read_err = 0;
      auto text = plat::files::read_whole(host, &read_err);
      if (text) fresh = parse(*text);
      else if (read_err != ERROR_FILE_NOT_FOUND) err = read_err;  // never replaced by a part of it
      for (const Change& c : batch) apply(*fresh, c);
    }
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
  // The cached copy already holds the writes made meanwhile; a file read again gets them.
  if (fresh != known) {
    for (const Change& c : f.waiting) apply(*fresh, c);
    f.profile = fresh;
  }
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
    for (const auto& s : p->sections)
      if (s.has_header && !s.gone) names.push_back(s.name);
    return copy_list(names, out, size);
  }
  const Section* s = find_section(*p, app);
  if (!key) {
    std::vector<std::string> names;
    if (s) for_each_entry(*s, [&](std::string_view k, std::string_view) { names.emplace_back(k); });
    return copy_list(names, out, size);
  }
  std::string_view value;
  if (s && find_value(*s, key, value)) return copy_value(unquote(value), out, size);
  // The default loses its trailing blanks, as Windows does.
  std::string_view d = def ? def : "";
  while (!d.empty() && d.back() == ' ') d.remove_suffix(1);
  return copy_value(d, out, size);
}

UINT GetPrivateProfileInt(LPCSTR app, LPCSTR key, INT def, LPCSTR file) {
  if (!app || !key) return static_cast<UINT>(def);
  auto p = read_profile(file);
  const Section* s = find_section(*p, app);
  std::string_view value;
  if (!s || !find_value(*s, key, value)) return static_cast<UINT>(def);
  std::string v = unquote(value);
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
      for_each_entry(*s, [&](std::string_view k, std::string_view v) {
        lines.push_back(std::string(k) + "=" + std::string(v));
      });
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
