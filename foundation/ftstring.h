// String handle on a shared, reference-counted text body. Copies share the body;
// case changes and trimming change the shared body, so every copy sees them.
// Assignment of C text and replace work in place only when the body is not shared
// and the new text is not longer; concatenation always builds a new body.
#pragma once
#include <cstddef>
#include <istream>
#include <ostream>

#include "ftlist.h"

class StringBody {
 public:
  int refs = 1;
  char* text;

  // Room for `capacity` characters and the closing NUL, all NUL.
  explicit StringBody(std::size_t capacity);
  StringBody(const char* s, std::size_t len);
  virtual ~StringBody();
  StringBody(const StringBody&) = delete;
  StringBody& operator=(const StringBody&) = delete;
};

class ft_String {
 public:
  ft_String();
  ft_String(const char* s);
  ft_String(const ft_String& other);
  explicit ft_String(int v);
  explicit ft_String(long v);
  explicit ft_String(double v);
  // The value of a profile key, as ft_Profile::read_string reads it.
  ft_String(const ft_String& file, const ft_String& section, const ft_String& key,
            const ft_String& def);
  virtual ~ft_String();

  ft_String& operator=(const ft_String& other);
  ft_String& operator=(const char* s);
  ft_String& operator+=(const ft_String& other);

  virtual void print(std::ostream& os) const;

  const char* c_str() const { return body->text; }
  std::size_t length() const;
  bool empty() const { return body->text[0] == '\0'; }
  char operator[](std::size_t i) const { return body->text[i]; }
  int ref_count() const { return body->refs; }
  const StringBody* body_ptr() const { return body; }

  bool operator==(const ft_String& o) const;
  bool operator==(const char* s) const;

  // `length` characters from `start` (a negative length takes the rest), padded
  // with NULs when fewer remain. A start beyond the text gives an empty text.
  ft_String substr(int start, int length) const;

  // Replaces `find` by `with` (every occurrence when `all`); returns the count.
  // An empty `find` replaces nothing. With `all`, the search starts again at the
  // beginning after each replacement, so a match that a replacement forms with its
  // surroundings is replaced too; when `with` itself contains `find` it goes on
  // behind the inserted text instead. Replacements that would keep re-creating a
  // match for ever stop before the text would grow past 16 times its starting
  // length plus kReplaceGrowth characters.
  int replace(const char* find, const char* with, bool all);
  static constexpr std::size_t kReplaceGrowth = 4096;

  // Empties `list`, then appends the tokens separated by any of `separators`.
  int split(List<ft_String>& list, const char* separators) const;

  bool is_comment() const;
  bool is_number() const;
  ft_String identifier() const;
  int trim_right();
  const char* lower();
  const char* upper();

  // Keyed hex form of older stored passwords: three characters per character
  // plus a check byte. Only for reading such a value once; never store with it.
  void encode_hex_key(const char* key);
  bool decode_hex_key(const char* key);

  // Gives the handle a fresh unshared body with room for `capacity` characters.
  char* reserve_new(std::size_t capacity);

 private:
  explicit ft_String(StringBody* b) : body(b) {}
  void release();
  void take(StringBody* b);
  void set_text(const char* s, std::size_t len);

  StringBody* body;

  friend ft_String operator+(const ft_String& a, const ft_String& b);
};

ft_String operator+(const ft_String& a, const ft_String& b);
ft_String operator+(const char* a, const ft_String& b);
ft_String operator+(const ft_String& a, const char* b);

inline std::ostream& operator<<(std::ostream& os, const ft_String& s) {
  s.print(os);
  return os;
}

// Reads the next line (ended by LF; a CR before it is dropped) that is neither
// empty nor a comment. At the end of the stream the string holds the last line
// read. Does nothing when the stream is not in the good state.
std::istream& read_line(std::istream& is, ft_String& s);

// Readers of one profile value; an empty file name reads win.ini.
class ft_Profile {
 public:
  static int read_int(const ft_String& file, const ft_String& section, const ft_String& key, int def);
  static int read_int_text(const ft_String& file, const ft_String& section, const ft_String& key,
                           int def);
  static float read_float(const ft_String& file, const ft_String& section, const ft_String& key,
                          float def);
  static bool read_bool(const ft_String& file, const ft_String& section, const ft_String& key,
                        bool def);
  static ft_String read_string(const ft_String& file, const ft_String& section,
                               const ft_String& key, const ft_String& def);
};
