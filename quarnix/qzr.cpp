#include "qzr.h"

#include <cctype>
#include <cstring>

#include "module_table.h"
#include "palette.h"

namespace quarnix {
namespace {

bool iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

bool istarts(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && iequal(s.substr(0, prefix.size()), prefix);
}

// Numbers are 4 bytes; a value written with no data at all is kept as it is (it reads
// as missing).
bool is_number(std::uint32_t type, std::size_t size) { return (type == 3 || type == 4) && (size == 4 || size == 0); }

// "Control7" and the like: a stem and a slot number 0..19 without leading zeros.
bool slot_value(std::string_view name) {
  for (const char* stem : {"Control", "RangeLo", "RangeHi", "Check", "Sense"}) {
    if (!istarts(name, stem)) continue;
    std::string_view n = name.substr(std::strlen(stem));
    if (n.empty() || n.size() > 2) return false;
    for (char ch : n)
      if (ch < '0' || ch > '9') return false;
    if (n.size() == 2 && n[0] == '0') return false;
    int v = 0;
    for (char ch : n) v = v * 10 + (ch - '0');
    return v < kSlots;
  }
  return false;
}

bool palette_number(std::string_view name) {
  for (const char* fixed : {"RedEffect", "GreenEffect", "BlueEffect", "AllEffect", "Shifted", "Together", "RedSource",
                            "GreenSource", "BlueSource", "RedScaleLo", "GreenScaleLo", "BlueScaleLo", "RedScaleHi",
                            "GreenScaleHi", "BlueScaleHi", "RedSense", "GreenSense", "BlueSense"})
    if (iequal(name, fixed)) return true;
  auto suffix_ok = [](std::string_view rest) {
    for (const char* suffix : {"", "RangeLo", "RangeHi", "Sense", "Source"})
      if (iequal(rest, suffix)) return true;
    return false;
  };
  if (istarts(name, "CycleRate")) return suffix_ok(name.substr(9));
  for (const char* colour : kChannelNames) {
    if (!istarts(name, colour)) continue;
    std::string_view rest = name.substr(std::strlen(colour));
    for (const ParamInfo& p : kParamInfo)
      if (istarts(rest, p.stem) && suffix_ok(rest.substr(std::strlen(p.stem)))) return true;
  }
  return false;
}

struct Reader {
  std::string_view b;
  std::size_t pos = 0;
  bool u32(std::uint32_t& v) {
    if (b.size() - pos < 4) return false;
    v = static_cast<std::uint32_t>(static_cast<unsigned char>(b[pos])) |
        static_cast<std::uint32_t>(static_cast<unsigned char>(b[pos + 1])) << 8 |
        static_cast<std::uint32_t>(static_cast<unsigned char>(b[pos + 2])) << 16 |
        static_cast<std::uint32_t>(static_cast<unsigned char>(b[pos + 3])) << 24;
    pos += 4;
    return true;
  }
  bool bytes(std::size_t n, std::string_view& out) {
    if (b.size() - pos < n) return false;
    out = b.substr(pos, n);
    pos += n;
    return true;
  }
  // A zero-terminated text of 1..limit bytes with no zero inside.
  bool text(std::size_t limit, std::string& out) {
    std::uint32_t n;
    std::string_view raw;
    if (!u32(n) || n == 0 || n > limit || !bytes(n, raw)) return false;
    if (raw.back() != '\0' || raw.find('\0') != n - 1) return false;
    out.assign(raw.data(), n - 1);
    return true;
  }
};

void put32(std::string& s, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

bool KnownSchemeValue(std::string_view path, std::string_view name, std::uint32_t type, std::size_t size) {
  if (path.empty()) {
    for (const char* v : {"SlowCPU", "Priority", "ClearFirst", "ShowInfo", "ShowName", "AutoRun", "AutoGain"})
      if (iequal(name, v)) return is_number(type, size);
    return false;
  }
  if (iequal(path, "Palette")) {
    if (iequal(name, "Custom")) return type == 3 && (size == 3 * kRampSize || size == 0);
    return palette_number(name) && is_number(type, size);
  }
  if (istarts(path, "Modules\\")) {
    std::string_view module = path.substr(8);
    bool known = false;
    for (const char* m : kModuleNames) known = known || iequal(module, m);
    if (!known) return false;
    if (iequal(name, "Path")) return type == 1 && size <= static_cast<std::size_t>(kPathSize);
    return slot_value(name) && is_number(type, size);
  }
  return false;  // "Modules" itself holds no values; no other path belongs to a scheme
}

bool ParseSchemeFile(std::string_view bytes, std::vector<SchemeFileRecord>& out, std::string* why) {
  out.clear();
  auto fail = [&](const char* reason) {
    out.clear();
    if (why) *why = reason;
    return false;
  };
  if (bytes.size() < 4 || std::memcmp(bytes.data(), kQzrMagic, 4) != 0) return fail("not a scheme file");
  Reader r{bytes, 4};
  while (r.pos < bytes.size()) {
    SchemeFileRecord rec;
    std::uint32_t len;
    std::string_view data;
    if (!r.text(kQzrMaxName, rec.path)) return fail("bad or truncated path");
    if (!r.text(kQzrMaxName, rec.name)) return fail("bad or truncated value name");
    if (!r.u32(rec.type)) return fail("truncated type");
    if (!r.u32(len) || len > kQzrMaxData || !r.bytes(len, data)) return fail("bad or truncated data");
    rec.data.assign(data);
    if (!KnownSchemeValue(rec.path, rec.name, rec.type, rec.data.size())) return fail("unknown value");
    if (rec.type == 1 && !rec.data.empty() && rec.data.back() != '\0') return fail("unterminated text");
    out.push_back(std::move(rec));
  }
  return true;
}

std::string EncodeSchemeRecord(const SchemeFileRecord& r) {
  std::string s;
  put32(s, static_cast<std::uint32_t>(r.path.size() + 1));
  s.append(r.path);
  s.push_back('\0');
  put32(s, static_cast<std::uint32_t>(r.name.size() + 1));
  s.append(r.name);
  s.push_back('\0');
  put32(s, r.type);
  put32(s, static_cast<std::uint32_t>(r.data.size()));
  s.append(r.data);
  return s;
}

}  // namespace quarnix
