// The registry calls over the two hive files. Every call takes one process-wide lock
// and re-reads a hive whose file another process replaced. A change is written whole
// under an exclusive flock of the root's registry lock file, so two processes never
// lose each other's writes: the first change after a flush point at once, the ones
// that follow it together at the next flush point (kernel/settings_batch.h). Changes
// waiting to be written are kept as a list and applied again to a file that another
// process replaced meanwhile. A hive file that exists but cannot be read, or is
// read-only, is never written over: the change fails and an event names the file.
// Open keys remember their path, not a node, so a key that another process deleted
// reports ERROR_KEY_DELETED.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "kernel/eventlog.h"
#include "kernel/file_io.h"
#include "kernel/paths.h"
#include "kernel/settings_batch.h"
#include "kernel/state.h"
#include "registry/hive.h"
#include "win_registry.h"

namespace fs = std::filesystem;
using plat::registry::Key;
using plat::registry::Value;

namespace {

struct Stamp {
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  long long mtime_ns = 0;
  bool operator==(const Stamp&) const = default;
};

Stamp stamp_of(const fs::path& p) {
  Stamp s;
  struct stat st{};
  if (::stat(p.c_str(), &st) != 0) return s;
  s.exists = true;
  s.dev = st.st_dev;
  s.ino = st.st_ino;
  s.size = st.st_size;
  s.mtime_ns = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000ll + st.st_mtim.tv_nsec;
  return s;
}

// One change, by path from the hive's root, kept until its hive is written.
struct Change {
  enum Kind { kCreateKey, kSetValue, kDeleteValue, kDeleteKey } kind;
  std::vector<std::string> path;
  std::string name;
  DWORD type = 0;
  std::string data;
};

struct Hive {
  explicit Hive(const char* f) : file_name(f) {}
  const char* file_name;
  bool loaded = false;
  std::filesystem::path folder;  // the root the hive was read from
  Stamp stamp;
  std::unique_ptr<Key> root;
  // Changes since the last write, and whether changes are collected (the hive was
  // written since the last flush point, or its last flush failed).
  std::vector<Change> waiting;
  bool collecting = false;
  std::atomic<bool> writing{false};  // a flush is replacing the file under the file lock
  fs::path path() const { return folder / file_name; }
};

struct OpenKey {
  int hive;
  std::vector<std::string> path;
};

struct Registry {
  std::mutex m;
  std::mutex flushing;  // one flush at a time, taken before m
  Hive hives[2] = {Hive("HKEY_CURRENT_USER.txt"), Hive("HKEY_LOCAL_MACHINE.txt")};
  std::unordered_map<std::uintptr_t, OpenKey> open;
  std::uintptr_t next = 0x40000000;
};

Registry& reg() {
  static Registry* r = new Registry;
  return *r;
}

Key* walk(Key* k, const std::vector<std::string>& path) {
  for (const auto& n : path) {
    if (!k) return nullptr;
    k = k->find(n);
  }
  return k;
}

// Applies one change; false when it changes nothing (a change whose key another
// process deleted meanwhile is dropped).
bool apply(Key& root, const Change& c) {
  if (c.kind == Change::kCreateKey) {
    Key* k = &root;
    bool made = false;
    for (const auto& n : c.path) {
      if (Key* next = k->find(n)) {
        k = next;
        continue;
      }
      k = k->create(n);
      made = true;
    }
    return made;
  }
  if (c.kind == Change::kDeleteKey) {
    if (c.path.empty()) return false;
    Key* parent = walk(&root, {c.path.begin(), c.path.end() - 1});
    Key* victim = parent ? parent->find(c.path.back()) : nullptr;
    if (!victim || !victim->subs.empty()) return false;
    parent->subs.erase(c.path.back());
    return true;
  }
  Key* k = walk(&root, c.path);
  if (!k) return false;
  if (c.kind == Change::kDeleteValue) return k->erase_value(c.name);
  if (Value* v = k->find_value(c.name); v && v->type == c.type && v->data == c.data) return false;
  k->set_value(c.name, c.type, c.data);
  return true;
}

void flush_hive(Hive& h);

const bool registered = (plat::on_reset([] {
                           // A reset starts a new process: this one's changes are written first.
                           for (auto& h : reg().hives) flush_hive(h);
                           std::lock_guard g(reg().m);
                           for (auto& h : reg().hives) {
                             h.loaded = false;
                             h.root.reset();
                             h.waiting.clear();
                             h.collecting = false;
                           }
                           reg().open.clear();
                         }),
                         true);

// Brings a hive up to date with its file; changes not yet written are applied again
// to a file that another process replaced. A file that exists but cannot be read
// reads as empty, is read again at the next call, and sets *read_error. Call with
// reg().m held.
Key& refresh(Hive& h, DWORD* read_error = nullptr) {
  if (read_error) *read_error = 0;
  if (h.loaded && h.root && h.writing.load()) return *h.root;
  if (!h.loaded) h.folder = plat::paths::root();
  fs::path p = h.path();
  Stamp st = stamp_of(p);
  if (h.loaded && st == h.stamp && h.root) return *h.root;
  std::string text;
  DWORD err = 0;
  if (st.exists) {
    if (auto t = plat::files::read_whole(p, &err)) text = std::move(*t);
    else if (err == ERROR_FILE_NOT_FOUND) err = 0;  // gone meanwhile: as missing
  }
  if (read_error) *read_error = err;
  h.root = plat::registry::parse_hive(text);
  for (const Change& c : h.waiting) apply(*h.root, c);
  h.stamp = st;
  if (err) h.stamp.size = -1;  // matches no file: read again next time
  h.loaded = true;
  return *h.root;
}

// The exclusive lock of the registry files against other processes.
struct FileLock : plat::files::HostLock {
  explicit FileLock(const fs::path& folder)
      : HostLock(folder / ".registry.lock", O_RDWR | O_CREAT | O_NOFOLLOW) {}
};

void report_failure(const Hive& h, DWORD err) {
  plat::event(std::string("registry write failed: ") + h.file_name + " error " + std::to_string(err));
}

// Writes a hive's collected changes, if any: under the file lock the file is read
// again (another process may have replaced it) and the changes applied to it. Call
// without reg().m held; the lock is never waited for with reg().m held here (a first
// write holds reg().m while it waits for the lock), and other threads go on changing
// the hive in memory meanwhile.
DWORD flush_hive_checked(Hive& h) {
  std::lock_guard f(reg().flushing);
  fs::path folder;
  std::vector<Change> batch;
  {
    std::lock_guard g(reg().m);
    if (!h.collecting) return 0;
    if (h.waiting.empty()) {
      h.collecting = false;
      return 0;
    }
    folder = h.folder;
    batch = h.waiting;
    h.writing = true;
  }
  DWORD err = 0;
  Stamp now;
  std::unique_ptr<Key> root;
  {
    FileLock lock(folder);
    fs::path p = folder / h.file_name;
    DWORD read_err = 0;
    auto text = plat::files::read_whole(p, &read_err);
    // A file that exists but cannot be read is never replaced by our part of it.
    if (!text && read_err != ERROR_FILE_NOT_FOUND) err = read_err;
    root = plat::registry::parse_hive(text ? *text : std::string());
    for (const Change& c : batch) apply(*root, c);
    if (!err) err = plat::files::write_whole(p, plat::registry::format_hive(*root), 0600);
    now = stamp_of(p);
  }
  std::lock_guard g(reg().m);
  h.writing = false;
  if (err) {
    // Kept: the next change, a flush call or the process's end tries again.
    report_failure(h, err);
    return err;
  }
  h.waiting.erase(h.waiting.begin(), h.waiting.begin() + static_cast<long>(batch.size()));
  for (const Change& c : h.waiting) apply(*root, c);
  h.root = std::move(root);
  h.stamp = now;
  // Changes made while the file was written wait for the next flush point.
  if (!h.waiting.empty()) plat::settings::batch_opened();
  h.collecting = !h.waiting.empty();
  return 0;
}

void flush_hive(Hive& h) { flush_hive_checked(h); }

// Runs `check` on the up-to-date hive; it lists the changes a call makes (and
// returns the call's result). The first change after a flush point is written at
// once, under the file lock; later ones are collected. On a failed write the hive is
// re-read, so the change is not kept in memory either. Call with reg().m held.
template <class F>
LONG change_hive(Hive& hive, F check) {
  std::optional<FileLock> lock;
  if (!hive.collecting) lock.emplace(hive.loaded ? hive.folder : plat::paths::root());
  DWORD read_err = 0;
  Key& root = refresh(hive, &read_err);
  if (!hive.collecting) {
    // A file that exists but cannot be read is never replaced by what we know of it
    // (a hive kept from before may no longer be readable).
    if (!read_err) read_err = plat::files::read_access(hive.path());
    if (read_err) {
      report_failure(hive, read_err);
      return static_cast<LONG>(read_err);
    }
  }
  std::vector<Change> changes;
  LONG rc = check(root, changes);
  bool changed = false;
  for (Change& c : changes) {
    if (!apply(root, c)) continue;
    changed = true;
    if (hive.collecting) hive.waiting.push_back(std::move(c));
  }
  if (!changed) return rc;
  if (hive.collecting) {
    plat::settings::batch_opened();
    return rc;
  }
  DWORD err = plat::files::write_whole(hive.path(), plat::registry::format_hive(root), 0600);
  if (err) {
    report_failure(hive, err);
    hive.loaded = false;
    return static_cast<LONG>(err);
  }
  hive.stamp = stamp_of(hive.path());
  hive.collecting = true;
  plat::settings::batch_opened();
  return rc;
}

std::vector<std::string> split(LPCSTR sub) {
  std::vector<std::string> out;
  if (!sub) return out;
  std::string_view s(sub);
  size_t a = 0;
  while (a <= s.size()) {
    size_t b = s.find('\\', a);
    if (b == std::string_view::npos) b = s.size();
    if (b > a) out.emplace_back(s.substr(a, b - a));
    a = b + 1;
  }
  return out;
}

bool valid_name(const std::string& n) {
  if (n.size() > plat::registry::kMaxKeyName) return false;
  for (unsigned char c : n)
    if (c < 32) return false;
  return true;
}

// Where a handle points: hive and path. False for an unknown handle.
bool locate(HKEY h, OpenKey& out) {
  auto v = reinterpret_cast<std::uintptr_t>(h);
  if (h == HKEY_CURRENT_USER) {
    out = {0, {}};
    return true;
  }
  if (h == HKEY_LOCAL_MACHINE) {
    out = {1, {}};
    return true;
  }
  if (h == HKEY_CLASSES_ROOT) {
    out = {1, {"SOFTWARE", "Classes"}};
    return true;
  }
  auto it = reg().open.find(v);
  if (it == reg().open.end()) return false;
  out = it->second;
  return true;
}

bool is_classes_root(const OpenKey& k) {
  return k.hive == 1 && k.path.size() == 2 && plat::paths::iequal(k.path[0], "SOFTWARE") &&
         plat::paths::iequal(k.path[1], "Classes");
}

// The key behind a handle, or an error code.
LONG resolve(HKEY h, OpenKey& where, Key*& key) {
  if (!locate(h, where)) return ERROR_INVALID_HANDLE;
  Key& root = refresh(reg().hives[where.hive]);
  key = walk(&root, where.path);
  if (!key) {
    // The classes root exists on first use.
    if (is_classes_root(where)) return ERROR_SUCCESS;
    return ERROR_KEY_DELETED;
  }
  return ERROR_SUCCESS;
}

HKEY new_handle(OpenKey where) {
  std::uintptr_t v = reg().next;
  reg().next += 4;
  reg().open.emplace(v, std::move(where));
  return reinterpret_cast<HKEY>(v);
}

// A change to the key behind a handle: `change(key, path, changes)` looks at the key
// (at `path` from the hive's root) and lists the changes to make.
template <class F>
LONG modify(HKEY h, F change) {
  OpenKey where;
  if (!locate(h, where)) return ERROR_INVALID_HANDLE;
  return change_hive(reg().hives[where.hive], [&](Key& root, std::vector<Change>& changes) -> LONG {
    Key* key = walk(&root, where.path);
    Key none;
    if (!key && is_classes_root(where)) {
      // The classes root exists on first use.
      changes.push_back({Change::kCreateKey, where.path});
      key = &none;
    }
    if (!key) return ERROR_KEY_DELETED;
    return change(*key, where.path, changes);
  });
}

LONG copy_name(const std::string& name, LPSTR out, LPDWORD cch) {
  if (!out || !cch) return ERROR_INVALID_PARAMETER;
  if (name.size() + 1 > *cch) return ERROR_MORE_DATA;
  std::memcpy(out, name.c_str(), name.size() + 1);
  *cch = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

// Copies a value's data by the RegQueryValueEx rules.
LONG copy_data(const Value& v, LPDWORD type, LPBYTE data, LPDWORD cb) {
  if (type) *type = v.type;
  if (!cb) return data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
  DWORD need = static_cast<DWORD>(v.data.size());
  if (!data) {
    *cb = need;
    return ERROR_SUCCESS;
  }
  if (*cb < need) {
    *cb = need;
    return ERROR_MORE_DATA;
  }
  std::memcpy(data, v.data.data(), need);
  *cb = need;
  return ERROR_SUCCESS;
}

}  // namespace

LONG RegOpenKeyEx(HKEY hKey, LPCSTR sub, DWORD, REGSAM, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  std::lock_guard g(reg().m);
  *result = nullptr;
  OpenKey where;
  Key* key = nullptr;
  if (LONG rc = resolve(hKey, where, key); rc != ERROR_SUCCESS) return rc;
  auto path = split(sub);
  if (!path.empty() && !walk(key, path)) return ERROR_FILE_NOT_FOUND;
  for (auto& n : path) where.path.push_back(std::move(n));
  *result = new_handle(std::move(where));
  return ERROR_SUCCESS;
}

LONG RegOpenKey(HKEY hKey, LPCSTR sub, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  if (!sub || !*sub) {
    std::lock_guard g(reg().m);
    OpenKey where;
    Key* key = nullptr;
    if (LONG rc = resolve(hKey, where, key); rc != ERROR_SUCCESS) return rc;
    *result = hKey;
    return ERROR_SUCCESS;
  }
  return RegOpenKeyEx(hKey, sub, 0, KEY_ALL_ACCESS, result);
}

LONG RegCreateKeyEx(HKEY hKey, LPCSTR sub, DWORD, LPSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES,
                    PHKEY result, LPDWORD disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  auto path = split(sub);
  for (const auto& n : path)
    if (!valid_name(n)) return ERROR_INVALID_PARAMETER;
  std::lock_guard g(reg().m);
  *result = nullptr;
  OpenKey where;
  Key* key = nullptr;
  if (LONG rc = resolve(hKey, where, key); rc != ERROR_SUCCESS) return rc;
  // A key deeper than the registry allows could not be read back.
  if (where.path.size() + path.size() > plat::registry::kMaxKeyDepth) return ERROR_INVALID_PARAMETER;
  bool created = false;
  if (!key || !walk(key, path)) {
    LONG rc = modify(hKey, [&](Key& k, const std::vector<std::string>& at, std::vector<Change>& changes) {
      created = !walk(&k, path);
      std::vector<std::string> full = at;
      full.insert(full.end(), path.begin(), path.end());
      changes.push_back({Change::kCreateKey, std::move(full)});
      return ERROR_SUCCESS;
    });
    if (rc != ERROR_SUCCESS) return rc;
  }
  for (auto& n : path) where.path.push_back(std::move(n));
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *result = new_handle(std::move(where));
  return ERROR_SUCCESS;
}

LONG RegCreateKey(HKEY hKey, LPCSTR sub, PHKEY result) {
  return RegCreateKeyEx(hKey, sub, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, result, nullptr);
}

LONG RegCloseKey(HKEY hKey) {
  if (hKey == HKEY_CURRENT_USER || hKey == HKEY_LOCAL_MACHINE || hKey == HKEY_CLASSES_ROOT ||
      hKey == HKEY_USERS)
    return ERROR_SUCCESS;
  std::lock_guard g(reg().m);
  return reg().open.erase(reinterpret_cast<std::uintptr_t>(hKey)) ? ERROR_SUCCESS
                                                                   : ERROR_INVALID_HANDLE;
}

LONG RegQueryValueEx(HKEY hKey, LPCSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD cb) {
  std::lock_guard g(reg().m);
  OpenKey where;
  Key* key = nullptr;
  if (LONG rc = resolve(hKey, where, key); rc != ERROR_SUCCESS) return rc;
  Value* v = key ? key->find_value(name ? name : "") : nullptr;
  if (!v) return ERROR_FILE_NOT_FOUND;
  return copy_data(*v, type, data, cb);
}

LONG RegSetValueEx(HKEY hKey, LPCSTR name, DWORD, DWORD type, const BYTE* data, DWORD cb) {
  if (!data && cb) return ERROR_INVALID_PARAMETER;
  std::string bytes(reinterpret_cast<const char*>(data), data ? cb : 0);
  std::string n = name ? name : "";
  std::lock_guard g(reg().m);
  return modify(hKey, [&](Key&, const std::vector<std::string>& at, std::vector<Change>& changes) {
    changes.push_back({Change::kSetValue, at, n, type, std::move(bytes)});
    return ERROR_SUCCESS;
  });
}

LONG RegQueryValue(HKEY hKey, LPCSTR sub, LPSTR data, PLONG cb) {
  HKEY k = hKey;
  bool opened = false;
  if (sub && *sub) {
    if (LONG rc = RegOpenKeyEx(hKey, sub, 0, KEY_READ, &k); rc != ERROR_SUCCESS) return rc;
    opened = true;
  }
  DWORD type = 0, size = cb ? static_cast<DWORD>(*cb) : 0;
  LONG rc = RegQueryValueEx(k, "", nullptr, &type, reinterpret_cast<LPBYTE>(data),
                            cb ? &size : nullptr);
  if (rc == ERROR_FILE_NOT_FOUND) {
    // A key without a default value reads as empty text.
    rc = ERROR_SUCCESS;
    size = 1;
    if (data && cb && *cb >= 1) data[0] = '\0';
    else if (data && cb) rc = ERROR_MORE_DATA;
  }
  if (cb) *cb = static_cast<LONG>(size);
  if (opened) RegCloseKey(k);
  return rc;
}

LONG RegSetValue(HKEY hKey, LPCSTR sub, DWORD type, LPCSTR data, DWORD) {
  if (type != REG_SZ || !data) return ERROR_INVALID_PARAMETER;
  HKEY k = hKey;
  bool opened = false;
  if (sub && *sub) {
    if (LONG rc = RegCreateKey(hKey, sub, &k); rc != ERROR_SUCCESS) return rc;
    opened = true;
  }
  LONG rc = RegSetValueEx(k, "", 0, REG_SZ, reinterpret_cast<const BYTE*>(data),
                          static_cast<DWORD>(std::strlen(data) + 1));
  if (opened) RegCloseKey(k);
  return rc;
}

LONG RegDeleteValue(HKEY hKey, LPCSTR name) {
  std::string n = name ? name : "";
  std::lock_guard g(reg().m);
  return modify(hKey, [&](Key& k, const std::vector<std::string>& at, std::vector<Change>& changes) {
    if (!k.find_value(n)) return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
    changes.push_back({Change::kDeleteValue, at, n});
    return ERROR_SUCCESS;
  });
}

LONG RegDeleteKey(HKEY hKey, LPCSTR sub) {
  if (!sub) return ERROR_INVALID_PARAMETER;
  auto path = split(sub);
  std::lock_guard g(reg().m);
  OpenKey where;
  if (!locate(hKey, where)) return ERROR_INVALID_HANDLE;
  std::vector<std::string> full = where.path;
  full.insert(full.end(), path.begin(), path.end());
  // Deleting one of the hives' roots (or the classes root) is refused.
  if (full.empty() || (hKey == HKEY_CLASSES_ROOT && path.empty())) return ERROR_ACCESS_DENIED;
  return change_hive(reg().hives[where.hive], [&](Key& root, std::vector<Change>& changes) -> LONG {
    if (!walk(&root, where.path)) return ERROR_KEY_DELETED;
    Key* victim = walk(&root, full);
    if (!victim) return ERROR_FILE_NOT_FOUND;
    if (!victim->subs.empty()) return ERROR_ACCESS_DENIED;
    changes.push_back({Change::kDeleteKey, full});
    return ERROR_SUCCESS;
  });
}

LONG RegEnumKeyEx(HKEY hKey, DWORD index, LPSTR name, LPDWORD cch, LPDWORD, LPSTR cls,
                  LPDWORD cchClass, LPFILETIME when) {
  std::lock_guard g(reg().m);
  OpenKey where;
  Key* key = nullptr;
  if (LONG rc = resolve(hKey, where, key); rc != ERROR_SUCCESS) return rc;
  if (!key || index >= key->subs.size()) return ERROR_NO_MORE_ITEMS;
  auto it = key->subs.begin();
  std::advance(it, index);
  if (LONG rc = copy_name(it->first, name, cch); rc != ERROR_SUCCESS) return rc;
  if (cls && cchClass && *cchClass > 0) cls[0] = '\0';
  if (cchClass) *cchClass = 0;
  if (when) *when = FILETIME{0, 0};
  return ERROR_SUCCESS;
}

LONG RegEnumKey(HKEY hKey, DWORD index, LPSTR name, DWORD cch) {
  return RegEnumKeyEx(hKey, index, name, &cch, nullptr, nullptr, nullptr, nullptr);
}

LONG RegEnumValue(HKEY hKey, DWORD index, LPSTR name, LPDWORD cch, LPDWORD, LPDWORD type,
                  LPBYTE data, LPDWORD cb) {
  std::lock_guard g(reg().m);
  OpenKey where;
  Key* key = nullptr;
  if (LONG rc = resolve(hKey, where, key); rc != ERROR_SUCCESS) return rc;
  if (!key || index >= key->values.size()) return ERROR_NO_MORE_ITEMS;
  const Value& v = key->values[index];
  if (LONG rc = copy_name(v.name, name, cch); rc != ERROR_SUCCESS) return rc;
  return copy_data(v, type, data, cb);
}

LONG RegQueryInfoKey(HKEY hKey, LPSTR cls, LPDWORD cchClass, LPDWORD, LPDWORD subKeys,
                     LPDWORD maxSubKeyLen, LPDWORD maxClassLen, LPDWORD values,
                     LPDWORD maxValueNameLen, LPDWORD maxValueLen, LPDWORD secDesc,
                     LPFILETIME when) {
  std::lock_guard g(reg().m);
  OpenKey where;
  Key* key = nullptr;
  if (LONG rc = resolve(hKey, where, key); rc != ERROR_SUCCESS) return rc;
  Key empty;
  if (!key) key = &empty;
  DWORD msk = 0, mvn = 0, mvl = 0;
  for (const auto& [n, k] : key->subs) msk = std::max(msk, static_cast<DWORD>(n.size()));
  for (const auto& v : key->values) {
    mvn = std::max(mvn, static_cast<DWORD>(v.name.size()));
    mvl = std::max(mvl, static_cast<DWORD>(v.data.size()));
  }
  if (cls && cchClass && *cchClass > 0) cls[0] = '\0';
  if (cchClass) *cchClass = 0;
  if (subKeys) *subKeys = static_cast<DWORD>(key->subs.size());
  if (maxSubKeyLen) *maxSubKeyLen = msk;
  if (maxClassLen) *maxClassLen = 0;
  if (values) *values = static_cast<DWORD>(key->values.size());
  if (maxValueNameLen) *maxValueNameLen = mvn;
  if (maxValueLen) *maxValueLen = mvl;
  if (secDesc) *secDesc = 0;
  if (when) *when = FILETIME{0, 0};
  return ERROR_SUCCESS;
}

LONG RegFlushKey(HKEY hKey) {
  OpenKey where;
  {
    std::lock_guard g(reg().m);
    if (!locate(hKey, where)) return ERROR_INVALID_HANDLE;
  }
  return static_cast<LONG>(flush_hive_checked(reg().hives[where.hive]));
}

namespace plat::registry {

void flush_hives() {
  for (auto& h : reg().hives) flush_hive(h);
}

}  // namespace plat::registry
