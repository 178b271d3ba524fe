#include "showlist.h"

#include <cctype>

#include "winapi.h"

namespace didudo {
namespace {

std::string get(const std::string& path, const char* key) {
  char buf[1024] = {};
  DWORD n = GetPrivateProfileString("Custom List", key, "", buf, sizeof buf, path.c_str());
  return std::string(buf, n);
}

int to_int(const std::string& s, int def) {
  if (s.empty() || s.size() > 9) return def;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return def;
  return std::stoi(s);
}

}  // namespace

std::string ListPath() {
  char dir[MAX_PATH] = {};
  GetWindowsDirectory(dir, sizeof dir);
  return std::string(dir) + "\\" + kListFile;
}

ShowList ReadList(const std::string& path) {
  ShowList l;
  int iv = to_int(get(path, "Interval"), 10);
  l.interval = iv >= 1 && iv <= 3600 ? iv : 10;
  int count = to_int(get(path, "Count"), 0);
  if (count > 10000) count = 10000;
  for (int i = 1; i <= count; ++i) {
    std::string f = get(path, ("File" + std::to_string(i)).c_str());
    if (!f.empty()) l.files.push_back(f);
  }
  return l;
}

bool WriteList(const ShowList& list, const std::string& path) {
  std::string text = "[Custom List]\r\nInterval=" + std::to_string(list.interval) + "\r\nCount=" +
                     std::to_string(list.files.size()) + "\r\n";
  for (size_t i = 0; i < list.files.size(); ++i)
    text += "File" + std::to_string(i + 1) + "=" + list.files[i] + "\r\n";
  std::string tmp = path + ".tmp";
  HANDLE f = CreateFile(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD wrote = 0;
  BOOL ok = WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &wrote, nullptr) && wrote == text.size();
  CloseHandle(f);
  if (!ok || !MoveFileEx(tmp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    DeleteFile(tmp.c_str());
    return false;
  }
  return true;
}

std::string UpperExtension(const std::string& path) {
  std::string name = BaseName(path);
  size_t dot = name.rfind('.');
  if (dot == std::string::npos) return "";
  std::string e = name.substr(dot + 1);
  for (char& c : e) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return e;
}

Kind KindOf(const std::string& path) {
  std::string e = UpperExtension(path);
  for (const char* p : {"BMP", "JPG", "TGA", "PCX", "GIF", "TIF", "PCD", "EPS", "PSD", "PNG", "CAL", "CMP"})
    if (e == p) return Kind::Picture;
  if (e == "WAV") return Kind::Wave;
  if (e == "MID") return Kind::Midi;
  for (const char* p : {"AVI", "MOV", "MPG", "QTW"})
    if (e == p) return Kind::Film;
  return Kind::Unknown;
}

std::string FileHead(const std::string& path) {
  HANDLE f = CreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return "";
  std::string head(4096, '\0');
  DWORD got = 0;
  if (!ReadFile(f, head.data(), static_cast<DWORD>(head.size()), &got, nullptr)) got = 0;
  CloseHandle(f);
  head.resize(got);
  return head;
}

long WaveLengthMs(const std::string& head) {
  auto le32 = [&](size_t at) {
    return static_cast<unsigned long>(static_cast<unsigned char>(head[at])) |
           static_cast<unsigned long>(static_cast<unsigned char>(head[at + 1])) << 8 |
           static_cast<unsigned long>(static_cast<unsigned char>(head[at + 2])) << 16 |
           static_cast<unsigned long>(static_cast<unsigned char>(head[at + 3])) << 24;
  };
  if (head.size() < 12 || head.compare(0, 4, "RIFF") != 0 || head.compare(8, 4, "WAVE") != 0) return 0;
  unsigned long rate = 0;
  // Chunks follow one another: "fmt " gives the bytes a second, "data" the size.
  for (size_t at = 12; at + 8 <= head.size();) {
    unsigned long size = le32(at + 4);
    // The bytes a second stand at 8 to 11 of the chunk's body.
    if (head.compare(at, 4, "fmt ") == 0 && size >= 16 && at + 8 + 12 <= head.size()) rate = le32(at + 8 + 8);
    if (head.compare(at, 4, "data") == 0) {
      if (rate == 0) return 0;
      unsigned long long ms = static_cast<unsigned long long>(size) * 1000 / rate;
      return ms > 24ULL * 3600 * 1000 ? 0 : static_cast<long>(ms);
    }
    if (size > head.size()) return 0;
    at += 8 + size + (size & 1);
  }
  return 0;
}

std::string BaseName(const std::string& path) {
  size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace didudo
