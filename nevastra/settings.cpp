#include "settings.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "winapi.h"

StarFieldSettings g_settings;

namespace {

constexpr char kWarning[] = "DO NOT EDIT BY HAND - USE THE CONFIGURATION DIALOG";

// A decimal number as the profile reader takes it: leading blanks, a sign and digits;
// anything after is ignored, and a number beyond int stops at int's bounds.
bool ParseInt(const char* s, int* out) {
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(s, &end, 10);
  if (end == s) return false;
  if (v > 2147483647LL) v = 2147483647LL;
  if (v < -2147483647LL - 1) v = -2147483647LL - 1;
  *out = static_cast<int>(v);
  return true;
}

}  // namespace

ProfileFile::ProfileFile(const char* base, const char* section)
    : base_(base && *base ? base : "unknown"), file_(base_ + ".ini"), section_(section ? section : base_) {}

bool ProfileFile::Has(const char* key) const {
  char buf[2];
  const char* probe = "\x01";
  GetPrivateProfileString(section_.c_str(), key, probe, buf, sizeof buf, file_.c_str());
  return !(buf[0] == '\x01' && buf[1] == 0);
}

int ProfileFile::ReadInt(const char* key, int def) const {
  if (!Has(key)) return def;
  std::string s = ReadString(key, "");
  int v = 0;
  return ParseInt(s.c_str(), &v) ? v : 0;
}

bool ProfileFile::ReadBool(const char* key, bool def) const { return ReadInt(key, def ? 1 : 0) == 1; }

std::string ProfileFile::ReadString(const char* key, const char* def) const {
  char buf[256];
  GetPrivateProfileString(section_.c_str(), key, def ? def : "", buf, sizeof buf, file_.c_str());
  return buf;
}

void ProfileFile::WriteInt(const char* key, long value) const {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%ld", value);
  WritePrivateProfileString(section_.c_str(), key, buf, file_.c_str());
}

void ProfileFile::WriteString(const char* key, const char* text) const {
  WritePrivateProfileString(section_.c_str(), key, text, file_.c_str());
}

void ReadDynamicValue(const ProfileFile& f, const char* key, const char* missing, DynamicValue& v) {
  int parts[4] = {0, 0, 0, 0};
  std::sscanf(missing, "%d ,%d ,%d ,%d", &parts[0], &parts[1], &parts[2], &parts[3]);
  std::string text = f.ReadString(key, missing);
  // A part that cannot be read keeps the value of the missing key's text.
  std::sscanf(text.c_str(), "%d ,%d ,%d ,%d", &parts[0], &parts[1], &parts[2], &parts[3]);
  v.off = parts[0] == 0;
  v.randomDelay = parts[1];
  v.minDelay = parts[2];
  v.rate = parts[3];
}

std::string DynamicValueText(const DynamicValue& v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d,%d,%d,%d", v.off ? 0 : 1, v.randomDelay, v.minDelay, v.rate);
  return buf;
}

void ReadStarGroup(const ProfileFile& f, StarGroup& g) {
  // Only the colour mode and the point size are kept in range here; the flight copes
  // with every other value as stored.
  g.Stars = f.ReadInt("Stars", 100);
  g.Length = f.ReadInt("Length", 100);
  g.MinRadius = f.ReadInt("MinRadius", 25);
  g.MaxRadius = f.ReadInt("MaxRadius", 500);
  int colour = f.ReadInt("Color", 0);
  g.Color = colour >= 0 && colour <= 7 ? colour : 0;
  g.Brightness = f.ReadInt("Brightness", 100) / 100.0;
  g.SpeedBias = f.ReadInt("SpeedBias", 50);
  g.SpeedRandom = f.ReadInt("SpeedRandom", 50);
  g.SpeedFactor = f.ReadInt("SpeedFactor", 2);
  int size = f.ReadInt("Size", 1);
  g.Size = (size == 2 && g.Length <= 1) ? 2 : 1;
}

void WriteStarGroup(const ProfileFile& f, const StarGroup& g) {
  f.WriteInt("Stars", g.Stars);
  f.WriteInt("Length", static_cast<long>(g.Length));
  f.WriteInt("MinRadius", g.MinRadius);
  f.WriteInt("MaxRadius", g.MaxRadius);
  f.WriteInt("Color", g.Color);
  // Rounded: a percentage taken from the dialog comes back as the same number.
  f.WriteInt("Brightness", std::lround(g.Brightness * 100));
  f.WriteInt("SpeedBias", g.SpeedBias);
  f.WriteInt("SpeedRandom", g.SpeedRandom);
  f.WriteInt("SpeedFactor", g.SpeedFactor);
  f.WriteInt("Size", g.Size);
}

int SystemIsNotNT() {
  char buf[64];
  DWORD n = GetEnvironmentVariable("OS", buf, sizeof buf);
  if (n == 0 || n >= sizeof buf) return 1;
  return std::strcmp(buf, "Windows_NT") == 0 || std::strcmp(buf, "NT") == 0 ? 0 : 1;
}

StarFieldSettings::StarFieldSettings() { notNT = SystemIsNotNT(); }

void StarFieldSettings::SetMouseAngles(int x, int y) {
  mouseAngleX = static_cast<int>(mouseFactorX.load() * x);
  mouseAngleY = static_cast<int>(mouseFactorY.load() * y);
}

void StarFieldSettings::SetDefaults() {
  flight.sight = 7;
  flight.MainSpeed = 20;
  auto dyn = [](DynamicValue& v, int on, int rd, int md, int rate) {
    v.off = !on;
    v.randomDelay = rd;
    v.minDelay = md;
    v.rate = rate;
  };
  dyn(flight.xangle, 0, 50, 10, 1);
  dyn(flight.yangle, 1, 150, 1000, 5);
  dyn(flight.zangle, 1, 200, 105, 5);
  dyn(flight.speedValue, 1, 400, 200, 5);
  darkDelayOn = 0;
  darkDelay = 900000;
  ignoreMouseMove = 0;
  ignoreMouseClick = 0;
  showInfo = 0;
  notJerky = 1;
  raisePriority = 0;
  playWave = 0;
  waveFile.reset();
  waveLoop = 0;
  scanner.mode = 0;
  auto group = [](StarGroup& g, int stars, int length, int minR, int maxR, int colour, int bright, int bias,
                  int random, int factor) {
    g.Stars = stars;
    g.Length = length;
    g.MinRadius = minR;
    g.MaxRadius = maxR;
    g.Color = colour;
    g.Brightness = bright / 100.0;
    g.SpeedBias = bias;
    g.SpeedRandom = random;
    g.SpeedFactor = factor;
    g.Size = 1;
  };
  group(primary, 80, 400, 80, 600, 1, 100, 100, 50, 10);
  group(secondary, 160, 10, 800, 3000, 0, 80, 50, 25, 10);
}

void StarFieldSettings::Read() {
  ProfileFile f(testMode ? kTestSettingsBase : kSettingsBase, kSettingsBase);
  if (f.ReadBool("TAG", true)) {
    SetDefaults();
    return;
  }
  f.SetSection("dynamic");
  flight.sight = f.ReadInt("sight", 8);
  flight.MainSpeed = kMainSpeedReadRange.Clamp(f.ReadInt("MainSpeed", 100));
  ReadDynamicValue(f, "xangle", "1,  50, 10, 10", flight.xangle);
  ReadDynamicValue(f, "yangle", "1,  70, 10, 10", flight.yangle);
  ReadDynamicValue(f, "zangle", "1,  90, 10, 10", flight.zangle);
  ReadDynamicValue(f, "speed", "1, 100, 10, 10", flight.speedValue);
  f.SetSection("control");
  darkDelayOn = f.ReadBool("DarkDelayFlag", false);
  darkDelay = f.ReadInt("DarkDelay", 300000);
  ignoreMouseMove = f.ReadBool("CaptureMouseMove", false);
  ignoreMouseClick = f.ReadBool("CaptureMouseClick", false);
  showInfo = f.ReadBool("fps", false);
  notJerky = f.ReadBool("NotJerky", true);
  raisePriority = f.ReadBool("IncreaseAnimPri", true);
  playWave = f.ReadBool("PlayWave", false);
  waveFile = f.ReadString("WaveFile", "");
  waveLoop = f.ReadBool("WaveLoop", false);
  int scan = f.ReadInt("Scanner", -1);
  scanner.mode = scan >= 1 && scan <= 5 ? scan : 0;
  f.SetSection("Primary");
  ReadStarGroup(f, primary);
  f.SetSection("Secondary");
  ReadStarGroup(f, secondary);
}

void StarFieldSettings::Write(int test) {
  ProfileFile f(test ? kTestSettingsBase : kSettingsBase, kSettingsBase);
  f.WriteString("WARNING", kWarning);
  f.WriteBool("TAG", false);
  f.SetSection("dynamic");
  f.WriteInt("sight", flight.sight);
  f.WriteInt("MainSpeed", flight.MainSpeed);
  f.WriteString("xangle", DynamicValueText(flight.xangle).c_str());
  f.WriteString("yangle", DynamicValueText(flight.yangle).c_str());
  f.WriteString("zangle", DynamicValueText(flight.zangle).c_str());
  f.WriteString("speed", DynamicValueText(flight.speedValue).c_str());
  f.SetSection("control");
  f.WriteBool("DarkDelayFlag", darkDelayOn);
  f.WriteInt("DarkDelay", darkDelay);
  f.WriteBool("CaptureMouseMove", ignoreMouseMove);
  f.WriteBool("CaptureMouseClick", ignoreMouseClick);
  f.WriteBool("fps", showInfo);
  f.WriteBool("NotJerky", notJerky);
  f.WriteBool("IncreaseAnimPri", raisePriority);
  f.WriteBool("PlayWave", playWave);
  f.WriteString("WaveFile", waveFile ? waveFile->c_str() : nullptr);
  f.WriteBool("WaveLoop", waveLoop);
  f.WriteInt("Scanner", scanner.mode);
  f.SetSection("Primary");
  WriteStarGroup(f, primary);
  f.SetSection("Secondary");
  WriteStarGroup(f, secondary);
}
