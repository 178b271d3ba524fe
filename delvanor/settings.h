// delvanor.scr's settings: text values under the application "Delvanor" of the run
// time's per-user settings.
#pragma once
#include <string>

namespace delvanor {

inline constexpr const char kApp[] = "Delvanor";
inline constexpr const char kSpeedSection[] = "ImageSpeed";
inline constexpr const char kSpeedKey[] = "Speed";
inline constexpr const char kPathSection[] = "PicturePath";
inline constexpr const char kColorSection[] = "ScreenColor";
inline constexpr const char kColorKey[] = "Color";
inline constexpr int kDefaultSpeed = 5000;

// The key of picture k (1 to 10): "PictureOne" ... "PictureTen".
const char* PictureKey(int k);
std::string ReadPicturePath(int k);
void WritePicturePath(int k, const std::string& path);

// The stored interval in milliseconds: decimal digits of at least 1; anything else
// (empty, not a number, 0) gives the default.
int ParseSpeed(const std::string& text);
int ReadSpeed();

// A stored colour: a decimal number of 0 to &HFFFFFF; false for anything else.
bool ParseColor(const std::string& text, unsigned& colour);

}  // namespace delvanor
