/*
 * Turns the text of a hive into a tree of keys and back. In parse_hive a header line picks the
 * current key, creating the path to it, and the value lines below go through parse_value into that
 * key. format_hive walks the tree with its own stack and has format_values write each value in a
 * form that parse_value reads back to the same type and bytes. Nothing here takes a lock, so
 * callers must keep threads apart.
 */
#include "registry/hive.h"

#include <cstdio>
#include <cstring>

#include "kernel/paths.h"

namespace plat::registry {
namespace {

void quote(std::string& out, std::string_view s) {
  out += '"';
  // Unsigned, so bytes from 128 up fail the c < 32 test and are copied as they are; a negative
  // char would pass it.
  for (unsigned char c : s) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 32 || c == 127) {
          char b[8];
          std::snprintf(b, sizeof b, "\\x%02x", c);
          out += b;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

int hexval(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a quoted string at s[i] ('"'); advances i past the closing quote.
bool unquote(std::string_view s, size_t& i, std::string& out) {
  if (i >= s.size() || s[i] != '"') return false;
  ++i;
  out.clear();
  while (i < s.size()) {
    char c = s[i++];
    if (c == '"') return true;
    if (c != '\\') {
      out += c;
      continue;
    }
    if (i >= s.size()) return false;
    char e = s[i++];
    switch (e) {
      case '\\': out += '\\'; break;
      case '"': out += '"'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'x': {
        // Exactly two digits belong to the escape: \x414 reads as "A4".
        if (i + 2 > s.size()) return false;
        int h = hexval(s[i]), l = hexval(s[i + 1]);
        if (h < 0 || l < 0) return false;
        out += static_cast<char>(h * 16 + l);
        i += 2;
        break;
      }
      default: return false;
    }
  }
  return false;
}

bool parse_value(std::string_view line, Value& v) {
  size_t i = 0;
  if (!unquote(line, i, v.name)) return false;
  if (i >= line.size() || line[i] != '=') return false;
  std::string_view rest = line.substr(i + 1);
  if (!rest.empty() && rest[0] == '"') {
    size_t j = 0;
    std::string text;
    // Text after the closing quote makes the whole line invalid.
    if (!unquote(rest, j, text) || j != rest.size()) return false;
    v.type = 1;  // REG_SZ
    v.data = text;
    v.data += '\0';
    return true;
  }
  if (rest.rfind("dword:", 0) == 0) {
    std::string_view h = rest.substr(6);
    // Exactly eight digits, so n cannot overflow.
    if (h.size() != 8) return false;
    std::uint32_t n = 0;
    for (char c : h) {
      int d = hexval(c);
      if (d < 0) return false;
      n = n * 16 + static_cast<std::uint32_t>(d);
    }
    v.type = 4;  // REG_DWORD
    // The bytes are copied in memory order: 0000012c becomes 2c 01 00 00 on a little-endian
    // machine.
    v.data.assign(reinterpret_cast<const char*>(&n), 4);
    return true;
  }
  if (rest.rfind("hex(", 0) == 0) {
    size_t close = rest.find("):");
    // The digits start at index 4, so a ")" there means the type is missing.
    if (close == std::string_view::npos || close == 4) return false;
    std::uint64_t type = 0;
    for (size_t k = 4; k < close; ++k) {
      // Checking before each multiplication keeps the 64-bit total from wrapping, however many
      // digits follow; the check after the loop catches the last digit.
      if (rest[k] < '0' || rest[k] > '9' || type > 0xFFFFFFFFull) return false;
      type = type * 10 + static_cast<std::uint64_t>(rest[k] - '0');
    }
    if (type > 0xFFFFFFFFull) return false;
    std::string_view bytes = rest.substr(close + 2);
    std::string data;
    size_t k = 0;
    while (k < bytes.size()) {
      if (k + 2 > bytes.size()) return false;
      int h = hexval(bytes[k]), l = hexval(bytes[k + 1]);
      if (h < 0 || l < 0) return false;
      data += static_cast<char>(h * 16 + l);
      k += 2;
      // Pairs need a comma between them, so "0102" is refused, while a comma after the last pair
      // is accepted. No pairs at all give empty data.
      if (k < bytes.size()) {
        if (bytes[k] != ',') return false;
        ++k;
      }
    }
    v.type = static_cast<DWORD>(type);
    v.data = std::move(data);
    return true;
  }
  return false;
}

// A REG_SZ written as text: exactly one terminating NUL, none inside.
bool is_text(const Value& v) {
  // Other REG_SZ data, such as text without its NUL, is written as hex(1), because the quoted form
  // would read back with exactly one NUL added at the end.
  return v.type == 1 && !v.data.empty() && v.data.back() == '\0' &&
         v.data.find('\0') == v.data.size() - 1;
}

void format_values(const Key& k, std::string& out) {
  for (const auto& v : k.values) {
    quote(out, v.name);
    out += '=';
    if (is_text(v)) {
      quote(out, std::string_view(v.data).substr(0, v.data.size() - 1));
    } else if (v.type == 4 && v.data.size() == 4) {
      std::uint32_t n;
      std::memcpy(&n, v.data.data(), 4);
      char b[16];
      std::snprintf(b, sizeof b, "dword:%08x", n);
      out += b;
    } else {
      // Also takes REG_DWORD values that are not 4 bytes long, as hex(4), so their length
      // survives.
      out += "hex(" + std::to_string(v.type) + "):";
      for (size_t i = 0; i < v.data.size(); ++i) {
        char b[4];
        std::snprintf(b, sizeof b, i ? ",%02x" : "%02x", static_cast<unsigned char>(v.data[i]));
        out += b;
      }
    }
    out += '\n';
  }
  out += '\n';
}

}  // namespace

bool NameLess::operator()(const std::string& a, const std::string& b) const {
  return plat::paths::icompare(a, b) < 0;
}

Key::~Key() {
  // Sub-keys are freed from a list, not by recursion: a path of any depth is freed
  // without running out of stack.
  std::vector<std::unique_ptr<Key>> doomed;
  for (auto& [name, sub] : subs) doomed.push_back(std::move(sub));
  subs.clear();
  while (!doomed.empty()) {
    std::unique_ptr<Key> k = std::move(doomed.back());
    doomed.pop_back();
    // Moving the sub-keys out first leaves k childless, so its own destructor, run at the end of
    // this pass, has nothing to descend into.
    for (auto& [name, sub] : k->subs) doomed.push_back(std::move(sub));
    k->subs.clear();
  }
}

Key* Key::find(const std::string& name) const {
  auto it = subs.find(name);
  return it == subs.end() ? nullptr : it->second.get();
}

Value* Key::find_value(std::string_view name) {
  // The result points into the vector, so adding or erasing a value can invalidate it.
  for (auto& v : values)
    if (plat::paths::iequal(v.name, name)) return &v;
  return nullptr;
}

Key* Key::create(const std::string& name) {
  // An existing key keeps the spelling it was created with. The returned pointer stays valid as
  // other keys are added, since each key is its own heap object.
  auto& slot = subs[name];
  if (!slot) slot = std::make_unique<Key>();
  return slot.get();
}

void Key::set_value(std::string_view name, DWORD type, std::string data) {
  if (Value* v = find_value(name)) {
    // Replacing in place keeps the value's position and the spelling of its name; when a file
    // repeats a name under one key, the last line wins.
    v->type = type;
    v->data = std::move(data);
    return;
  }
  values.push_back({std::string(name), type, std::move(data)});
}

bool Key::erase_value(std::string_view name) {
  for (auto it = values.begin(); it != values.end(); ++it)
    if (plat::paths::iequal(it->name, name)) {
      values.erase(it);
      return true;
    }
  return false;
}

std::unique_ptr<Key> parse_hive(std::string_view text) {
  auto root = std::make_unique<Key>();
  Key* cur = nullptr;
  std::vector<std::string_view> names;
  size_t i = 0;
  while (i < text.size()) {
    size_t j = text.find('\n', i);
    // The last line may lack its LF; it then runs to the end of the text.
    size_t end = j == std::string_view::npos ? text.size() : j;
    std::string_view line = text.substr(i, end - i);
    i = j == std::string_view::npos ? text.size() : j + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      // The last "]" closes the header, so a key name may itself contain "]".
      size_t close = line.rfind(']');
      // Cleared before the checks, so values under a refused header are dropped instead of landing
      // in the previous key.
      cur = nullptr;
      if (close == 1 && line.size() == 2) {
        cur = root.get();  // "[]": values of the hive's root key
        continue;
      }
      if (close == std::string_view::npos || close == 1) continue;
      std::string_view path = line.substr(1, close - 1);
      if (path.find('\0') != std::string_view::npos) continue;
      // The names first: a key deeper or with a longer name than the registry allows
      // is refused, with its values (the rest of the hive is kept).
      names.clear();
      bool refused = false;
      size_t a = 0;
      while (a <= path.size() && !refused) {
        size_t b = path.find('\\', a);
        if (b == std::string_view::npos) b = path.size();
        if (b > a) {
          names.push_back(path.substr(a, b - a));
          refused = b - a > kMaxKeyName || names.size() > kMaxKeyDepth;
        }
        a = b + 1;
      }
      if (refused || names.empty()) continue;
      Key* k = root.get();
      // Keys are created only once the whole path has passed, so a refused header leaves no
      // partial path behind. A repeated header reaches the same key and adds to it.
      for (std::string_view n : names) k = k->create(std::string(n));
      cur = k;
      continue;
    }
    if (!cur) continue;  // values before the first key (or under a broken header) are dropped
    Value v;
    if (parse_value(line, v)) cur->set_value(v.name, v.type, std::move(v.data));
  }
  return root;
}

std::string format_hive(const Key& root) {
  std::string out = "; savers registry hive, text format 1\n\n";
  if (!root.values.empty()) {
    out += "[]\n";
    format_values(root, out);
  }
  // Depth first without recursion: a stack of keys with the next sub-key to visit and
  // the length of their path in `path`.
  struct Frame {
    const Key* key;
    // root is const, so this is a const iterator, and the map must not change during the walk.
    decltype(root.subs.begin()) next;
    size_t path_len;
  };
  std::vector<Frame> stack{{&root, root.subs.begin(), 0}};
  std::string path;
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next == f.key->subs.end()) {
      stack.pop_back();
      continue;
    }
    const auto& [name, sub] = *f.next;
    // Advanced before the push below, which may reallocate the stack and leave f dangling. name
    // and sub refer to the map's entry, so they stay valid.
    ++f.next;
    // Cuts the path back to this key before adding the next name: after A\B is done, A's frame has
    // length 1, so the path shrinks to "A" and becomes A\C.
    path.resize(f.path_len);
    if (!path.empty()) path += '\\';
    path += name;
    // A key without values that has sub-keys is made by their headers.
    if (!sub->values.empty() || sub->subs.empty()) {
      out += '[';
      out += path;
      out += "]\n";
      format_values(*sub, out);
    }
    stack.push_back({sub.get(), sub->subs.begin(), path.size()});
  }
  return out;
}

}  // namespace plat::registry
