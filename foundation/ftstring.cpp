/*
 * Implements a string handle on a counted body. Copying a handle raises the count and the last
 * release deletes the body. Operations that build a new text pass a fresh body to take, which
 * parts the handle from its copies, while lower, upper and trim_right write into the body that the
 * copies share. Lengths come from strlen, so a text ends at its first NUL even if its body has
 * more room. Splitting, the hex form and read_line work through std::string buffers.
 */
#include "ftstring.h"

#include <cstring>
#include <sstream>
#include <string>

namespace {

bool is_alnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The -1 for other characters lets decode_hex_key refuse bad input.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

ft_String from_stream_text(const std::ostringstream& os) { return ft_String(os.str().c_str()); }

}  // namespace

// The empty parentheses fill the array with NULs, so the text is closed wherever the caller stops
// writing.
StringBody::StringBody(std::size_t capacity) : text(new char[capacity + 1]()) {}

StringBody::StringBody(const char* s, std::size_t len) : text(new char[len + 1]) {
  std::memcpy(text, s, len);
  text[len] = '\0';
}

StringBody::~StringBody() { delete[] text; }

// Even an empty string owns a body, so the other methods can read body->text without a null check.
ft_String::ft_String() : body(new StringBody(std::size_t{0})) {}

ft_String::ft_String(const char* s)
    : body(s ? new StringBody(s, std::strlen(s)) : new StringBody(std::size_t{0})) {}

// The count is a plain int, so handles that share a body must not be copied or destroyed in
// different threads at once.
ft_String::ft_String(const ft_String& other) : body(other.body) { ++body->refs; }

ft_String::ft_String(int v) : ft_String(static_cast<long>(v)) {}

// The body starts as null because the assignment below releases it first. The temporary then gives
// up its share, which leaves this handle as the only owner.
ft_String::ft_String(long v) : body(nullptr) {
  std::ostringstream os;
  os << v;
  *this = ft_String(from_stream_text(os));
}

// Uses the stream's default of six significant digits, so 1234567.0 becomes 1.23457e+06.
ft_String::ft_String(double v) : body(nullptr) {
  std::ostringstream os;
  os << v;
  *this = ft_String(from_stream_text(os));
}

ft_String::~ft_String() { release(); }

void ft_String::release() {
  if (body && --body->refs == 0) delete body;
  body = nullptr;
}

// Takes over the reference that a new body is born with, so refs is not raised here.
void ft_String::take(StringBody* b) {
  release();
  body = b;
}

ft_String& ft_String::operator=(const ft_String& other) {
  // Without this test, a handle assigned to itself would end up null, because release clears the
  // very pointer that is read next.
  if (other.body == body) return *this;
  ++other.body->refs;
  release();
  body = other.body;
  return *this;
}

void ft_String::set_text(const char* s, std::size_t len) {
  // The limit is the present text, not the room once allocated: after "sixlet" is cut to "abc", a
  // text of six characters needs a new body.
  if (body && body->refs == 1 && len <= std::strlen(body->text)) {
    std::memmove(body->text, s, len);
    body->text[len] = '\0';
  } else {
    take(new StringBody(s, len));
  }
}

ft_String& ft_String::operator=(const char* s) {
  if (!s) s = "";
  // The text may lie inside this very body; set_text copies with memmove or
  // before the old body goes.
  std::string copy(s);
  set_text(copy.data(), copy.size());
  return *this;
}

ft_String& ft_String::operator+=(const ft_String& other) {
  // Both parts are joined before the old body goes, so a string can be appended to itself.
  std::string joined = std::string(c_str()) + other.c_str();
  take(new StringBody(joined.data(), joined.size()));
  return *this;
}

ft_String operator+(const ft_String& a, const ft_String& b) {
  std::string joined = std::string(a.c_str()) + b.c_str();
  return ft_String(new StringBody(joined.data(), joined.size()));
}
ft_String operator+(const char* a, const ft_String& b) { return ft_String(a) + b; }
ft_String operator+(const ft_String& a, const char* b) { return a + ft_String(b); }

void ft_String::print(std::ostream& os) const { os << body->text; }

std::size_t ft_String::length() const { return std::strlen(body->text); }

bool ft_String::operator==(const ft_String& o) const { return std::strcmp(c_str(), o.c_str()) == 0; }
bool ft_String::operator==(const char* s) const { return std::strcmp(c_str(), s ? s : "") == 0; }

// The caller may write up to `capacity` characters; the closing NUL is already there. The pointer
// is valid only until the handle changes its body.
char* ft_String::reserve_new(std::size_t capacity) {
  take(new StringBody(capacity));
  return body->text;
}

ft_String ft_String::substr(int start, int length) const {
  std::size_t len = this->length();
  std::size_t from = start < 0 ? 0 : static_cast<std::size_t>(start);
  if (from > len) from = len;
  std::size_t rest = len - from;
  std::size_t want = length < 0 ? rest : static_cast<std::size_t>(length);
  // "abcdef" from 4 with length 6 gets room for 6 characters, of which 2 are copied and 4 stay
  // NUL.
  auto* b = new StringBody(want);
  std::memcpy(b->text, body->text + from, want < rest ? want : rest);
  return ft_String(b);
}

int ft_String::replace(const char* find, const char* with, bool all) {
  if (!find || !*find) return 0;
  if (!with) with = "";
  // Both texts may point into this body, which changes below.
  const std::string f(find);
  const std::string w(with);
  const std::size_t flen = f.size();
  const std::size_t wlen = w.size();
  // Only a replacement that does not hold the search text restarts the search, and
  // only a growing one can then go on for ever (shrinking ones run out of text):
  // such a loop stops at a length bound far above any text it is used on.
  const bool resume_behind = w.find(f) != std::string::npos;
  const std::size_t start_len = std::strlen(body->text);
  const std::size_t limit = start_len * 16 + kReplaceGrowth;
  int done = 0;
  std::size_t from = 0;
  for (;;) {
    const char* hit = std::strstr(body->text + from, f.c_str());
    if (!hit) break;
    std::size_t pos = static_cast<std::size_t>(hit - body->text);
    std::size_t len = std::strlen(body->text);
    // A text of 3 characters has the limit 3 * 16 + 4096 = 4144. The test comes before the change,
    // so the text never passes it.
    if (all && !resume_behind && wlen > flen && len - flen + wlen > limit) break;
    // The new text fits inside the old match, so it can be written before the tail moves left. The
    // extra 1 in the move takes the closing NUL along.
    if (body->refs == 1 && wlen <= flen) {
      char* t = body->text;
      std::memcpy(t + pos, w.data(), wlen);
      std::memmove(t + pos + wlen, t + pos + flen, len - pos - flen + 1);
    } else {
      // A shared or growing text is rebuilt in a new body, so copies keep the old text. The
      // position is kept as an index because `hit` points into the body that take may free.
      std::string next(body->text, pos);
      next += w;
      next.append(body->text + pos + flen);
      take(new StringBody(next.data(), next.size()));
    }
    ++done;
    if (!all) break;
    // No match lies wholly before the one just replaced, so the search from the
    // beginning can start where a new match could overlap the inserted text.
    from = resume_behind ? pos + wlen : (pos >= flen - 1 ? pos - (flen - 1) : 0);
  }
  return done;
}

int ft_String::split(List<ft_String>& list, const char* separators) const {
  list.clear();
  const std::string text(c_str());
  const std::string seps(separators ? separators : "");
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && seps.find(text[i]) != std::string::npos) ++i;
    std::size_t j = i;
    while (j < text.size() && seps.find(text[j]) == std::string::npos) ++j;
    // Runs of separators give no empty tokens. In ",a,,b," the spans are 1 to 2 and 4 to 5; the
    // last separator leads to i = j = 6, which adds nothing.
    if (j > i) list.append(ft_String(text.substr(i, j - i).c_str()));
    i = j;
  }
  return list.count;
}

bool ft_String::is_comment() const {
  const char* p = c_str();
  while (*p == ' ') ++p;
  // The second character is read only after a '/', so at worst it is the closing NUL.
  return p[0] == '/' && p[1] == '/';
}

// Checks characters, not a value: white space is skipped anywhere, an empty text passes, and a
// plus sign or exponent fails.
bool ft_String::is_number() const {
  bool seen_figure = false;
  bool seen_minus = false;
  for (const char* p = c_str(); *p; ++p) {
    char c = *p;
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    if (is_digit(c) || c == '.') {
      seen_figure = true;
    } else if (c == '-') {
      // A minus must be the only one and come before all figures, so "1-2" and "--1" fail.
      if (seen_minus || seen_figure) return false;
      seen_minus = true;
    } else {
      return false;
    }
  }
  return true;
}

// Gives "a3_fonts" for "3 fonts": a leading figure gets an "a" in front, inner characters that are
// no letter or figure become '_', and a first one is dropped.
ft_String ft_String::identifier() const {
  std::string text(c_str());
  std::string out;
  if (!text.empty() && is_digit(text[0])) out = "a";
  std::size_t end = text.size();
  while (end > 0 && !(is_alnum(text[end - 1]) || text[end - 1] == '_')) --end;
  for (std::size_t i = 0; i < end; ++i) {
    if (is_alnum(text[i]))
      out += text[i];
    else if (i > 0)
      out += '_';
  }
  return ft_String(out.c_str());
}

// Returns the index of the last character that is not a blank, 1 for "ab  ". A text of blanks only
// gives -1 and stays unchanged.
int ft_String::trim_right() {
  char* t = body->text;
  int last = static_cast<int>(std::strlen(t)) - 1;
  while (last >= 0 && t[last] == ' ') --last;
  if (last >= 0) t[last + 1] = '\0';
  return last;
}

const char* ft_String::lower() {
  for (char* p = body->text; *p; ++p)
    if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
  return body->text;
}

const char* ft_String::upper() {
  for (char* p = body->text; *p; ++p)
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
  return body->text;
}

// Each character is combined by XOR with the next key character, the key repeating, and written as
// two hex digits and a blank. The check byte is the sum of the plain characters: 'a' with key "K"
// gives "2a 61".
void ft_String::encode_hex_key(const char* key) {
  static const char digits[] = "0123456789abcdef";
  const std::size_t klen = key ? std::strlen(key) : 0;
  std::string out;
  int sum = 0;
  std::size_t k = 0;
  for (const char* p = c_str(); *p; ++p) {
    auto c = static_cast<signed char>(*p);
    unsigned char kc = klen ? static_cast<unsigned char>(key[k]) : 0;
    if (klen) k = (k + 1) % klen;
    unsigned char v = static_cast<unsigned char>(c) ^ kc;
    out += digits[v >> 4];
    out += digits[v & 15];
    out += ' ';
    sum += c;
  }
  unsigned char check = static_cast<unsigned char>(sum & 0xFF);
  out += digits[check >> 4];
  out += digits[check & 15];
  take(new StringBody(out.data(), out.size()));
}

// The handle changes only after the check byte matches, so a failed call leaves the encoded text
// as it was.
bool ft_String::decode_hex_key(const char* key) {
  const std::string text(c_str());
  const std::size_t len = text.size();
  if (len < 4) return false;
  const std::size_t klen = key ? std::strlen(key) : 0;
  std::string out;
  int sum = 0;
  std::size_t k = 0;
  for (std::size_t p = 0; p < len; p += 3) {
    if (p + 1 >= len) return false;
    int hi = hex_value(text[p]);
    int lo = hex_value(text[p + 1]);
    if (hi < 0 || lo < 0) return false;
    int v = hi * 16 + lo;
    // More than three characters left means another group follows, so this one is data; otherwise
    // it is the check byte. In "2a 61" the first group has 5 left and the second 2.
    if (len - p > 3) {
      unsigned char kc = klen ? static_cast<unsigned char>(key[k]) : 0;
      if (klen) k = (k + 1) % klen;
      auto c = static_cast<signed char>(v ^ kc);
      // The signed value refuses control characters and also bytes from 128 up, which are negative
      // here. The sum therefore never goes below zero and its remainder can equal the check byte.
      if (c < 32) return false;
      sum += c;
      out += static_cast<char>(c);
    } else {
      if (sum % 256 != v) return false;
      take(new StringBody(out.data(), out.size()));
      return true;
    }
  }
  return false;
}

std::istream& read_line(std::istream& is, ft_String& s) {
  if (!is.good()) return is;
  constexpr std::size_t kMaxLine = 4906;
  std::string line;
  for (;;) {
    std::getline(is, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The line was already read in full, so what is cut here is lost and does not appear in the
    // next call.
    if (line.size() > kMaxLine) line.resize(kMaxLine);
    // The line goes into the string before the test below, because is_comment looks at the string
    // itself. The fresh body also keeps earlier copies unchanged.
    char* buf = s.reserve_new(line.size());
    std::memcpy(buf, line.data(), line.size());
    // The end of the stream stops the loop even on a blank or comment line. If the text ends with
    // a line feed, one more call finds nothing and leaves the string empty.
    if (!(line.empty() || s.is_comment()) || is.eof() || is.fail()) break;
  }
  return is;
}
