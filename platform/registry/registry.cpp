// The registry calls over the two hive files. Every call takes one process-wide lock,
// re-reads a hive whose file another process replaced, and a change is written whole
// under an exclusive flock of the root's registry lock file, so two processes never
// lose each other's writes. Open keys remember their path, not a node, so a key that
// another process deleted reports ERROR_KEY_DELETED.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <unordered_map>

#include "kernel/eventlog.h"
#include "kernel/file_io.h"
#include "kernel/paths.h"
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

struct Hive {
  explicit Hive(const char* f) : file_name(f) {}
  const char* file_name;
  bool loaded = false;
  Stamp stamp;
  std::unique_ptr<Key> root;
};

struct OpenKey {
  int hive;
  std::vector<std::string> path;
};

struct Registry {
  std::mutex m;
  Hive hives[2] = {Hive("HKEY_CURRENT_USER.txt"), Hive("HKEY_LOCAL_MACHINE.txt")};
  std::unordered_map<std::uintptr_t, OpenKey> open;
  std::uintptr_t next = 0x40000000;
};

Registry& reg() {
  static Registry* r = new Registry;
  return *r;
}

const bool registered = (plat::on_reset([] {
                           std::lock_guard g(reg().m);
                           for (auto& h : reg().hives) {
                             h.loaded = false;
                             h.root.reset();
                           }
                           reg().open.clear();
                         }),
                         true);

fs::path hive_path(const Hive& h) { return plat::paths::root() / h.file_name; }

// Brings a hive up to date with its file. Call with reg().m held.
Key& refresh(Hive& h) {
  fs::path p = hive_path(h);
  Stamp st = stamp_of(p);
  if (h.loaded && st == h.stamp && h.root) return *h.root;
  std::string text;
  if (st.exists)
    if (auto t = plat::files::read_whole(p)) text = std::move(*t);
  h.root = plat::registry::parse_hive(text);
  h.stamp = st;
  h.loaded = true;
  return *h.root;
}

// The exclusive lock of the registry files against other processes.
class FileLock {
 public:
  FileLock() {
    fs::path p = plat::paths::root() / ".registry.lock";
    fd_ = ::open(p.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~FileLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_ = -1;
};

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
  if (n.size() > 255) return false;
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

Key* walk(Key* k, const std::vector<std::string>& path) {
  for (const auto& n : path) {
    if (!k) return nullptr;
    k = k->find(n);
  }
  return k;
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

// Applies `change` to the up-to-date hive under the file lock and writes the hive.
// `change` returns ERROR_SUCCESS and sets *dirty when something changed. On a failed
// write the hive is re-read, so the change is not kept in memory either.
template <class F>
LONG modify(HKEY h, F change) {
  FileLock lock;
  OpenKey where;
  if (!locate(h, where)) return ERROR_INVALID_HANDLE;
  Hive& hive = reg().hives[where.hive];
  Key& root = refresh(hive);
  Key* key = walk(&root, where.path);
  if (!key && is_classes_root(where)) {
    key = &root;
    for (const auto& n : where.path) key = key->create(n);
  }
  if (!key) return ERROR_KEY_DELETED;
  bool dirty = false;
  LONG rc = change(*key, where, dirty);
  if (rc != ERROR_SUCCESS || !dirty) return rc;
  fs::path p = hive_path(hive);
  DWORD err = plat::files::write_whole(p, plat::registry::format_hive(root), 0600);
  if (err) {
    plat::event(std::string("registry write failed: ") + hive.file_name + " error " +
                std::to_string(err));
    hive.loaded = false;
    return static_cast<LONG>(err);
  }
  hive.stamp = stamp_of(p);
  return ERROR_SUCCESS;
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
  bool created = false;
  if (!key || !walk(key, path)) {
    LONG rc = modify(hKey, [&](Key& k, OpenKey&, bool& dirty) {
      Key* cur = &k;
      for (const auto& n : path) {
        if (Key* next = cur->find(n)) {
          cur = next;
          continue;
        }
        cur = cur->create(n);
        dirty = created = true;
      }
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
  return modify(hKey, [&](Key& k, OpenKey&, bool& dirty) {
    if (Value* v = k.find_value(n); v && v->type == type && v->data == bytes) return ERROR_SUCCESS;
    k.set_value(n, type, bytes);
    dirty = true;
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
  return modify(hKey, [&](Key& k, OpenKey&, bool& dirty) {
    if (!k.erase_value(n)) return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
    dirty = true;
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
  std::vector<std::string> parent_path(full.begin(), full.end() - 1);
  std::string leaf = full.back();
  FileLock lock;
  Hive& hive = reg().hives[where.hive];
  Key& root = refresh(hive);
  if (!walk(&root, where.path)) return ERROR_KEY_DELETED;
  Key* parent = walk(&root, parent_path);
  Key* victim = parent ? parent->find(leaf) : nullptr;
  if (!victim) return ERROR_FILE_NOT_FOUND;
  if (!victim->subs.empty()) return ERROR_ACCESS_DENIED;
  parent->subs.erase(leaf);
  fs::path p = hive_path(hive);
  DWORD err = plat::files::write_whole(p, plat::registry::format_hive(root), 0600);
  if (err) {
    plat::event(std::string("registry write failed: ") + hive.file_name + " error " +
                std::to_string(err));
    hive.loaded = false;
    return static_cast<LONG>(err);
  }
  hive.stamp = stamp_of(p);
  return ERROR_SUCCESS;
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
  std::lock_guard g(reg().m);
  OpenKey where;
  return locate(hKey, where) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}
