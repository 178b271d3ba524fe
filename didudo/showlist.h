// The custom list Didudo.Ini in the Windows folder: the files to show, in the order the
// user built it, and the time between graphics. It is a profile file:
//
//   [Custom List]
//   Interval=10          (seconds, 1 to 3600)
//   Count=2
//   File1=C:\PICS\A.BMP
//   File2=Z:\home\me\clip.avi
//
// and is written whole (a temporary file, then a rename).
#pragma once
#include <string>
#include <vector>

namespace didudo {

inline constexpr char kListFile[] = "Didudo.Ini";
// The pattern of the files the list form offers. ".MOV" takes no characters after it.
inline constexpr char kFilePattern[] =
    "*.JPG;*.BMP;*.TGA;*.PCX;*.PNG;*.GIF;*.TIF;*.PSD;*.PCD;*.EPS;*.CAL;*.CMP;*.AVI;*.WAV;*.MID;*.QTW;*.MPG;*.MOV";

struct ShowList {
  std::vector<std::string> files;
  int interval = 10;  // seconds between graphics
};

// The list file's full Windows path.
std::string ListPath();
// A missing or malformed file gives an empty list; entries beyond Count, empty ones
// and a bad interval are dropped or defaulted.
ShowList ReadList(const std::string& path = ListPath());
bool WriteList(const ShowList& list, const std::string& path = ListPath());

enum class Kind { Picture, Wave, Midi, Film, Unknown };
// A file name's extension in capitals ("" when it has none).
std::string UpperExtension(const std::string& path);
Kind KindOf(const std::string& path);
// The opening 4 KB of a file ("" when it cannot be read).
std::string FileHead(const std::string& path);

// A WAVE file's length in milliseconds (its data size over its bytes a second); 0 when
// the opening bytes are no WAVE header.
long WaveLengthMs(const std::string& head);

// The file name after the last "\".
std::string BaseName(const std::string& path);

}  // namespace didudo
