/*
 * Reads and writes the picture paths and turns the stored speed and colour texts into numbers,
 * with parse_number as the one strict check behind both.
 */
#include "settings.h"

#include <cctype>

#include "frameworks/forms/forms.h"

namespace delvanor {

namespace {

// Decimal digits with optional spaces around them; false for anything else or a
// value above `max`.
bool parse_number(const std::string& text, unsigned long max, unsigned long& out) {
  // Only the outer spaces are cut: " 800 " gives 800, while a space between digits fails the digit
  // test below. Text with nothing but spaces is refused.
  size_t i = text.find_first_not_of(' '), j = text.find_last_not_of(' ');
  if (i == std::string::npos) return false;
  unsigned long v = 0;
  for (size_t k = i; k <= j; ++k) {
    if (!std::isdigit(static_cast<unsigned char>(text[k]))) return false;
    v = v * 10 + static_cast<unsigned long>(text[k] - '0');
    if (v > max) return false;
  }
  out = v;
  return true;
}

}  // namespace

const char* PictureKey(int k) {
  static const char* const keys[] = {"PictureOne", "PictureTwo",   "PictureThree", "PictureFour", "PictureFive",
                                     "PictureSix", "PictureSeven", "PictureEight", "PictureNine", "PictureTen"};
  return k >= 1 && k <= 10 ? keys[k - 1] : "";
}

std::string ReadPicturePath(int k) { return forms::GetSetting(kApp, kPathSection, PictureKey(k)); }

void WritePicturePath(int k, const std::string& path) { forms::SaveSetting(kApp, kPathSection, PictureKey(k), path); }

int ParseSpeed(const std::string& text) {
  unsigned long v = 0;
  // The upper limit is the largest 32-bit int, so the cast below keeps the value. "0" does parse,
  // but v < 1 sends it to the default.
  if (!parse_number(text, 0x7FFFFFFF, v) || v < 1) return kDefaultSpeed;
  return static_cast<int>(v);
}

int ReadSpeed() { return ParseSpeed(forms::GetSetting(kApp, kSpeedSection, kSpeedKey)); }

bool ParseColor(const std::string& text, unsigned& colour) {
  unsigned long v = 0;
  if (!parse_number(text, 0xFFFFFF, v)) return false;
  colour = static_cast<unsigned>(v);
  return true;
}

}  // namespace delvanor
