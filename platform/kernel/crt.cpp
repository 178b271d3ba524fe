// C run-time extras: rand, wsprintf, string helpers, Global/Local memory.
#include "win_crt.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {

struct SharedRand {
  std::mutex m;
  CrtRand gen{1};
};
SharedRand& shared_rand() {
  static SharedRand* r = new SharedRand;
  return *r;
}

}  // namespace

int crt_rand() {
  auto& r = shared_rand();
  std::lock_guard g(r.m);
  return r.gen.next();
}

void crt_srand(unsigned int seed) {
  auto& r = shared_rand();
  std::lock_guard g(r.m);
  r.gen.seed(seed);
}

// ---- wsprintf ----

namespace plat::crtfmt {

// One conversion: p points just after '%'. Appends to out; returns the position
// after the conversion. `next_int`/`next_str` fetch arguments.
struct Conversion {
  bool left = false, zero = false, alt = false;
  int width = -1, precision = -1;
  char size = 0;  // 'l', 'h' or 0
  char type = 0;
};

const char* parse_conversion(const char* p, Conversion& s) {
  for (;; ++p) {
    if (*p == '-') s.left = true;
    else if (*p == '0') s.zero = true;
    else if (*p == '#') s.alt = true;
    else break;
  }
  if (std::isdigit(static_cast<unsigned char>(*p))) {
    s.width = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) s.width = std::min(s.width * 10 + (*p++ - '0'), 4096);
  }
  if (*p == '.') {
    ++p;
    s.precision = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) s.precision = std::min(s.precision * 10 + (*p++ - '0'), 4096);
  }
  if (*p == 'l' || *p == 'h') s.size = *p++;
  s.type = *p;
  return *p ? p + 1 : p;
}

void pad_out(std::string& out, const Conversion& s, std::string_view prefix, std::string_view body,
             bool numeric) {
  std::size_t len = prefix.size() + body.size();
  std::size_t w = s.width > 0 ? static_cast<std::size_t>(s.width) : 0;
  if (len >= w) {
    out.append(prefix);
    out.append(body);
  } else if (s.left) {
    out.append(prefix);
    out.append(body);
    out.append(w - len, ' ');
  } else if (s.zero && numeric && s.precision < 0) {
    out.append(prefix);
    out.append(w - len, '0');
    out.append(body);
  } else {
    out.append(w - len, ' ');
    out.append(prefix);
    out.append(body);
  }
}

// Formats an integer conversion; `v` holds the argument's 32 bits.
void format_int(std::string& out, const Conversion& s, std::uint32_t v) {
  std::string digits, prefix;
  char t = s.type;
  if (t == 'd' || t == 'i') {
    std::int32_t sv = static_cast<std::int32_t>(s.size == 'h' ? std::uint32_t(std::int16_t(v)) : v);
    std::uint32_t mag = sv < 0 ? 0u - static_cast<std::uint32_t>(sv) : static_cast<std::uint32_t>(sv);
    digits = std::to_string(mag);
    if (sv < 0) prefix = "-";
  } else {
    if (s.size == 'h') v &= 0xFFFF;
    if (t == 'u') {
      digits = std::to_string(v);
    } else {
      static const char* lo = "0123456789abcdef";
      static const char* hi = "0123456789ABCDEF";
      const char* dig = t == 'X' ? hi : lo;
      do {
        digits.insert(digits.begin(), dig[v & 15]);
        v >>= 4;
      } while (v);
      if (s.alt && digits != "0") prefix = t == 'X' ? "0X" : "0x";
    }
  }
  if (s.precision >= 0) {
    if (s.precision == 0 && digits == "0") digits.clear();
    else if (digits.size() < static_cast<std::size_t>(s.precision))
      digits.insert(0, static_cast<std::size_t>(s.precision) - digits.size(), '0');
  }
  pad_out(out, s, prefix, digits, true);
}

void format_str(std::string& out, const Conversion& s, const char* str) {
  if (!str) str = "(null)";
  std::size_t n = std::strlen(str);
  if (s.precision >= 0) n = std::min(n, static_cast<std::size_t>(s.precision));
  pad_out(out, s, "", std::string_view(str, n), false);
}

}  // namespace plat::crtfmt

namespace {
constexpr std::size_t kWsprintfMax = 1024;  // including the terminating zero
}

int wvsprintf(LPSTR out, LPCSTR fmt, va_list ap) {
  using namespace plat::crtfmt;
  if (!out) return 0;
  std::string r;
  const char* p = fmt ? fmt : "";
  va_list args;
  va_copy(args, ap);
  while (*p && r.size() < kWsprintfMax) {
    if (*p != '%') {
      r.push_back(*p++);
      continue;
    }
    Conversion s;
    const char* after = parse_conversion(p + 1, s);
    switch (s.type) {
      case 'd': case 'i': case 'u': case 'x': case 'X': {
        // A 32-bit value; a 'l' argument is read at its full width and cut to the
        // 32 bits a Windows long has.
        std::uint32_t v = s.size == 'l' ? static_cast<std::uint32_t>(va_arg(args, unsigned long))
                                        : va_arg(args, unsigned int);
        format_int(r, s, v);
        break;
      }
      case 'c': {
        char c = static_cast<char>(va_arg(args, int));
        pad_out(r, s, "", std::string_view(&c, 1), false);
        break;
      }
      case 's':
        format_str(r, s, va_arg(args, const char*));
        break;
      case 0:
        break;  // a lone '%' at the end
      default:
        // '%%' and unknown types put the character itself.
        r.push_back(s.type);
        break;
    }
    p = after;
  }
  va_end(args);
  if (r.size() > kWsprintfMax - 1) r.resize(kWsprintfMax - 1);
  std::memcpy(out, r.data(), r.size());
  out[r.size()] = '\0';
  return static_cast<int>(r.size());
}

int wsprintf(LPSTR out, LPCSTR fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int n = wvsprintf(out, fmt, ap);
  va_end(ap);
  return n;
}

// ---- String helpers ----

LPSTR lstrcpy(LPSTR dst, LPCSTR src) {
  if (!dst || !src) return nullptr;
  std::memmove(dst, src, std::strlen(src) + 1);
  return dst;
}

LPSTR lstrcpyn(LPSTR dst, LPCSTR src, int max_chars) {
  if (!dst || !src) return nullptr;
  if (max_chars <= 0) return dst;
  std::size_t n = strnlen(src, static_cast<std::size_t>(max_chars - 1));
  std::memmove(dst, src, n);
  dst[n] = '\0';
  return dst;
}

LPSTR lstrcat(LPSTR dst, LPCSTR src) {
  if (!dst || !src) return nullptr;
  std::memmove(dst + std::strlen(dst), src, std::strlen(src) + 1);
  return dst;
}

int lstrlen(LPCSTR s) { return s ? static_cast<int>(std::strlen(s)) : 0; }

namespace {
int sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }
}  // namespace

int lstrcmp(LPCSTR a, LPCSTR b) {
  if (!a) a = "";
  if (!b) b = "";
  return sign(std::strcmp(a, b));
}

int lstrcmpi(LPCSTR a, LPCSTR b) {
  if (!a) a = "";
  if (!b) b = "";
  for (;; ++a, ++b) {
    int x = std::tolower(static_cast<unsigned char>(*a));
    int y = std::tolower(static_cast<unsigned char>(*b));
    if (x != y || !x) return sign(x - y);
  }
}

namespace {
template <int (*F)(int)>
LPSTR char_convert(LPSTR s) {
  auto v = reinterpret_cast<std::uintptr_t>(s);
  if ((v >> 16) == 0) {
    auto c = static_cast<unsigned char>(v & 0xFF);
    return reinterpret_cast<LPSTR>(static_cast<std::uintptr_t>(static_cast<unsigned char>(F(c))));
  }
  for (char* p = s; *p; ++p) *p = static_cast<char>(F(static_cast<unsigned char>(*p)));
  return s;
}
int up(int c) { return c < 128 ? std::toupper(c) : c; }
int down(int c) { return c < 128 ? std::tolower(c) : c; }
}  // namespace

LPSTR CharUpper(LPSTR s) { return char_convert<up>(s); }
LPSTR CharLower(LPSTR s) { return char_convert<down>(s); }

DWORD CharUpperBuff(LPSTR s, DWORD len) {
  if (!s) return 0;
  for (DWORD i = 0; i < len; ++i) s[i] = static_cast<char>(up(static_cast<unsigned char>(s[i])));
  return len;
}
DWORD CharLowerBuff(LPSTR s, DWORD len) {
  if (!s) return 0;
  for (DWORD i = 0; i < len; ++i) s[i] = static_cast<char>(down(static_cast<unsigned char>(s[i])));
  return len;
}

LPSTR CharNext(LPCSTR s) {
  if (!s) return nullptr;
  return const_cast<LPSTR>(*s ? s + 1 : s);
}

LPSTR CharPrev(LPCSTR start, LPCSTR s) {
  if (!s) return nullptr;
  return const_cast<LPSTR>(start && s > start ? s - 1 : (start ? start : s));
}

BOOL IsCharAlpha(CHAR c) { return std::isalpha(static_cast<unsigned char>(c)) ? TRUE : FALSE; }
BOOL IsCharAlphaNumeric(CHAR c) { return std::isalnum(static_cast<unsigned char>(c)) ? TRUE : FALSE; }
BOOL IsCharUpper(CHAR c) { return std::isupper(static_cast<unsigned char>(c)) ? TRUE : FALSE; }
BOOL IsCharLower(CHAR c) { return std::islower(static_cast<unsigned char>(c)) ? TRUE : FALSE; }

// ---- Memory ----
// Each block carries its size in a header in front of the address handed out.

namespace {

struct alignas(16) BlockHeader {
  std::size_t size;
  std::uint32_t magic;
};
constexpr std::uint32_t kMagic = 0x474D454Du;  // "GMEM"

BlockHeader* header_of(HGLOBAL h) {
  if (!h) return nullptr;
  auto* b = reinterpret_cast<BlockHeader*>(static_cast<char*>(h) - sizeof(BlockHeader));
  return b->magic == kMagic ? b : nullptr;
}

HGLOBAL mem_alloc(UINT flags, SIZE_T bytes) {
  if (bytes > (SIZE_T(1) << 40)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // New storage is always zeroed: nothing may depend on leftover contents.
  (void)flags;
  void* raw = std::calloc(1, sizeof(BlockHeader) + bytes);
  if (!raw) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto* b = static_cast<BlockHeader*>(raw);
  b->size = bytes;
  b->magic = kMagic;
  return reinterpret_cast<char*>(raw) + sizeof(BlockHeader);
}

HGLOBAL mem_realloc(HGLOBAL h, SIZE_T bytes, UINT flags) {
  BlockHeader* b = header_of(h);
  if (!b) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (flags & GMEM_MODIFY) return h;  // only attributes change; there are none to keep
  if (bytes > (SIZE_T(1) << 40)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  std::size_t old = b->size;
  void* raw = std::realloc(b, sizeof(BlockHeader) + bytes);
  if (!raw) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  b = static_cast<BlockHeader*>(raw);
  b->size = bytes;
  char* data = reinterpret_cast<char*>(raw) + sizeof(BlockHeader);
  if (bytes > old) std::memset(data + old, 0, bytes - old);
  return data;
}

HGLOBAL mem_free(HGLOBAL h) {
  if (!h) return nullptr;
  BlockHeader* b = header_of(h);
  if (!b) {
    SetLastError(ERROR_INVALID_HANDLE);
    return h;
  }
  b->magic = 0;
  std::free(b);
  return nullptr;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) { return mem_alloc(flags, bytes); }
HGLOBAL GlobalReAlloc(HGLOBAL h, SIZE_T bytes, UINT flags) { return mem_realloc(h, bytes, flags); }
LPVOID GlobalLock(HGLOBAL h) {
  if (!header_of(h)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return h;
}
BOOL GlobalUnlock(HGLOBAL) {
  SetLastError(NO_ERROR);  // FALSE with no error: the block is no longer locked
  return FALSE;
}
HGLOBAL GlobalFree(HGLOBAL h) { return mem_free(h); }
SIZE_T GlobalSize(HGLOBAL h) {
  BlockHeader* b = header_of(h);
  if (!b) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return b->size;
}
HGLOBAL GlobalHandle(LPCVOID p) { return header_of(const_cast<LPVOID>(p)) ? const_cast<LPVOID>(p) : nullptr; }
SIZE_T GlobalCompact(DWORD) { return SIZE_T(256) << 20; }
HLOCAL LocalAlloc(UINT flags, SIZE_T bytes) { return mem_alloc(flags, bytes); }
HLOCAL LocalReAlloc(HLOCAL h, SIZE_T bytes, UINT flags) { return mem_realloc(h, bytes, flags); }
LPVOID LocalLock(HLOCAL h) { return GlobalLock(h); }
BOOL LocalUnlock(HLOCAL h) { return GlobalUnlock(h); }
HLOCAL LocalFree(HLOCAL h) { return mem_free(h); }
SIZE_T LocalSize(HLOCAL h) { return GlobalSize(h); }
