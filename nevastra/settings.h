// The saver's one settings object, shared by the window thread and the drawing
// thread, and its INI file "nevastra.ini" (or "nevastra~.ini" for a test run).
#pragma once
#include <atomic>
#include <optional>
#include <string>

#include "flight.h"
#include "stars.h"
#include "surface.h"

inline constexpr char kSettingsBase[] = "nevastra";
inline constexpr char kTestSettingsBase[] = "nevastra~";
inline constexpr char kTestSwitch[] = "**TEST**";

// A private profile file in the Windows folder: "<base>.ini", one current section.
class ProfileFile {
 public:
  explicit ProfileFile(const char* base = nullptr, const char* section = nullptr);
  void SetSection(const char* name) { section_ = name ? name : base_; }
  int ReadInt(const char* key, int def) const;
  bool ReadBool(const char* key, bool def) const;
  std::string ReadString(const char* key, const char* def) const;  // at most 255 characters
  bool Has(const char* key) const;
  void WriteInt(const char* key, long value) const;
  void WriteBool(const char* key, bool value) const { WriteInt(key, value ? 1 : 0); }
  void WriteString(const char* key, const char* text) const;  // null removes the key
  const std::string& FileName() const { return file_; }

 private:
  std::string base_;
  std::string file_;
  std::string section_;
};

// The ranges of the dialog's fields. A file is read as it stands: only `MainSpeed` is
// cut to its reading range there.
struct Range {
  int lo, hi;
  int Clamp(int v) const { return v < lo ? lo : v > hi ? hi : v; }
};
inline constexpr Range kSpeedRange{1, 100};
inline constexpr Range kMainSpeedReadRange{0, 100};
inline constexpr Range kDarkMinutesRange{1, 720};
inline constexpr Range kDelayRange{1, 1000};
inline constexpr Range kRateRange{1, 50};
inline constexpr Range kStarsRange{1, 5000};
inline constexpr Range kLengthRange{1, 1000};
inline constexpr Range kMinRadiusRange{10, 3000};
inline constexpr Range kMaxRadiusRange{100, 3000};
inline constexpr Range kPercentRange{0, 100};
inline constexpr Range kSpeedPartRange{1, 100};
inline constexpr int kMsPerMinute = 60000;

// "on,randomDelay,minDelay,rate" of one dynamic value.
void ReadDynamicValue(const ProfileFile& f, const char* key, const char* missing, DynamicValue& v);
std::string DynamicValueText(const DynamicValue& v);

void ReadStarGroup(const ProfileFile& f, StarGroup& g);
void WriteStarGroup(const ProfileFile& f, const StarGroup& g);

struct StarFieldSettings {
  // Written by the window thread, read by the drawing thread.
  std::atomic<int> leftButton{0}, middleButton{0}, rightButton{0};
  std::atomic<int> running{0};
  int infoUntil = 0;
  std::atomic<double> mouseFactorX{0}, mouseFactorY{0};
  std::atomic<int> mouseAngleX{0}, mouseAngleY{0};
  int showInfo = 0;
  int notJerky = 1;
  int raisePriority = 0;
  std::atomic<int> ignoreMouseMove{0};
  std::atomic<int> ignoreMouseClick{0};
  int darkDelayOn = 0;
  int darkDelay = 900000;
  std::optional<std::string> waveFile;
  int playWave = 0;
  int waveLoop = 0;
  int notNT = 1;
  int testMode = 0;
  FlightControl flight;
  ScannerBar scanner;
  StarGroup primary, secondary;

  StarFieldSettings();

  void SetMouseAngles(int x, int y);
  // From "nevastra~" in a test run, else from "nevastra".
  void Read();
  // To "nevastra~" when `test` is non-zero, else to "nevastra".
  void Write(int test);
  void SetDefaults();
};

// The process's one settings object.
extern StarFieldSettings g_settings;

// 1 unless the "OS" variable says Windows NT ("Windows_NT" or "NT", case as given).
int SystemIsNotNT();
