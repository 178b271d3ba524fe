#include "settings.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "saver.h"
#include "testing/core/fixture.h"

namespace {

using plat::testing::profile_value;
using plat::testing::set_profile_value;

class SettingsTest : public plat::testing::TempRoot {
 protected:
  void put(const char* section, const char* key, const char* value, const char* file = "nevastra.ini") {
    set_profile_value(file, section, key, value);
  }
  StarFieldSettings s;
};

TEST_F(SettingsTest, NoFileGivesTheDefaultSet) {
  s.Read();
  EXPECT_EQ(s.flight.sight, 7);
  EXPECT_EQ(s.flight.MainSpeed, 20);
  EXPECT_EQ(s.primary.Stars, 80);
  EXPECT_DOUBLE_EQ(s.primary.Length, 400);
  EXPECT_EQ(s.primary.Color, 1);  // yellow
  EXPECT_EQ(s.secondary.Stars, 160);
  EXPECT_DOUBLE_EQ(s.secondary.Length, 10);
  EXPECT_EQ(s.secondary.Color, 0);  // white
  EXPECT_DOUBLE_EQ(s.secondary.Brightness, 0.8);
  EXPECT_EQ(s.flight.xangle.off, 1);
  EXPECT_EQ(s.flight.yangle.minDelay, 1000);
  EXPECT_EQ(s.darkDelay, 900000);
  EXPECT_EQ(s.notJerky, 1);
  EXPECT_EQ(s.raisePriority, 0);
  EXPECT_FALSE(s.waveFile.has_value());
  // A TAG of 1 also means the default set.
  put("nevastra", "TAG", "1");
  put("dynamic", "MainSpeed", "77");
  s.Read();
  EXPECT_EQ(s.flight.MainSpeed, 20);
}

TEST_F(SettingsTest, MissingKeysOfAValidFileGiveTheirOwnValues) {
  put("nevastra", "TAG", "0");
  s.Read();
  EXPECT_EQ(s.flight.sight, 8);
  EXPECT_EQ(s.flight.MainSpeed, 100);
  EXPECT_EQ(s.flight.yangle.off, 0);
  EXPECT_EQ(s.flight.yangle.randomDelay, 70);
  EXPECT_EQ(s.flight.speedValue.randomDelay, 100);
  EXPECT_EQ(s.flight.speedValue.rate, 10);
  EXPECT_EQ(s.darkDelay, 300000);
  EXPECT_EQ(s.raisePriority, 1);
  EXPECT_EQ(s.scanner.mode, 0);
  EXPECT_EQ(s.primary.Stars, 100);
  EXPECT_EQ(s.primary.MinRadius, 25);
  EXPECT_EQ(s.primary.SpeedFactor, 2);
  EXPECT_EQ(s.waveFile, std::string());
}

// Only MainSpeed is cut on reading (the scanner and colour modes outside their lists
// mean none and white); every other value is taken as stored, for the flight to cope.
TEST_F(SettingsTest, ValuesAreReadAsStoredExceptTheSpeedAndTheModes) {
  struct Case {
    const char* section;
    const char* key;
    const char* value;
    int (*get)(const StarFieldSettings&);
    int want;
  } cases[] = {
      {"dynamic", "MainSpeed", "150", [](const StarFieldSettings& s) { return s.flight.MainSpeed; }, 100},
      {"dynamic", "MainSpeed", "-5", [](const StarFieldSettings& s) { return s.flight.MainSpeed; }, 0},
      {"dynamic", "xangle", "1,0,-3,9999", [](const StarFieldSettings& s) { return s.flight.xangle.randomDelay; }, 0},
      {"dynamic", "xangle", "1,0,-3,9999", [](const StarFieldSettings& s) { return s.flight.xangle.minDelay; }, -3},
      {"dynamic", "xangle", "1,0,-3,9999", [](const StarFieldSettings& s) { return s.flight.xangle.rate; }, 9999},
      {"dynamic", "speed", "1,5,5,0", [](const StarFieldSettings& s) { return s.flight.speedValue.rate; }, 0},
      {"dynamic", "zangle", "0", [](const StarFieldSettings& s) { return s.flight.zangle.off; }, 1},
      {"dynamic", "zangle", "0", [](const StarFieldSettings& s) { return s.flight.zangle.rate; }, 10},
      {"control", "DarkDelay", "0", [](const StarFieldSettings& s) { return s.darkDelay; }, 0},
      {"control", "DarkDelay", "999999999", [](const StarFieldSettings& s) { return s.darkDelay; }, 999999999},
      {"control", "Scanner", "9", [](const StarFieldSettings& s) { return s.scanner.mode; }, 0},
      {"control", "Scanner", "4", [](const StarFieldSettings& s) { return s.scanner.mode; }, 4},
      {"Primary", "Stars", "0", [](const StarFieldSettings& s) { return s.primary.Stars; }, 0},
      {"Primary", "Stars", "-3", [](const StarFieldSettings& s) { return s.primary.Stars; }, -3},
      {"Primary", "Stars", "99999999999", [](const StarFieldSettings& s) { return s.primary.Stars; }, 2147483647},
      {"Primary", "Stars", "lots", [](const StarFieldSettings& s) { return s.primary.Stars; }, 0},
      {"Primary", "Length", "0", [](const StarFieldSettings& s) { return static_cast<int>(s.primary.Length); }, 0},
      {"Primary", "SpeedBias", "0", [](const StarFieldSettings& s) { return s.primary.SpeedBias; }, 0},
      {"Secondary", "SpeedFactor", "1000", [](const StarFieldSettings& s) { return s.secondary.SpeedFactor; }, 1000},
      {"Secondary", "MinRadius", "0", [](const StarFieldSettings& s) { return s.secondary.MinRadius; }, 0},
      {"Secondary", "MaxRadius", "5000", [](const StarFieldSettings& s) { return s.secondary.MaxRadius; }, 5000},
      {"Secondary", "Color", "12", [](const StarFieldSettings& s) { return s.secondary.Color; }, 0},
      {"Secondary", "Brightness", "250",
       [](const StarFieldSettings& s) { return static_cast<int>(s.secondary.Brightness * 100); }, 250},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(host("C:\\WINDOWS\\nevastra.ini"));
    put("nevastra", "TAG", "0");
    put(c.section, c.key, c.value);
    StarFieldSettings fresh;
    fresh.Read();
    EXPECT_EQ(c.get(fresh), c.want) << c.section << " " << c.key << "=" << c.value;
  }
}

TEST_F(SettingsTest, DoubleSizeOnlyForPointStars) {
  struct Case {
    const char* length;
    const char* size;
    int want;
  } cases[] = {{"1", "2", 2}, {"5", "2", 1}, {"1", "3", 1}, {"1", "0", 1}};
  for (const Case& c : cases) {
    put("nevastra", "TAG", "0");
    put("Primary", "Length", c.length);
    put("Primary", "Size", c.size);
    s.Read();
    EXPECT_EQ(s.primary.Size, c.want) << c.length << " " << c.size;
  }
}

TEST_F(SettingsTest, WrittenSettingsReadBackAndTheTestFileIsSeparate) {
  s.SetDefaults();
  s.flight.sight = 9;
  s.flight.MainSpeed = 55;
  s.flight.zangle.off = 1;
  s.flight.zangle.rate = 7;
  s.scanner.mode = 5;
  s.showInfo = 1;
  s.waveFile = "C:\\SOUNDS\\hum.wav";
  s.primary.Brightness = (100 - 71) * 0.01;  // as the dialog stores 71
  s.secondary.Stars = 1234;
  s.Write(0);
  EXPECT_EQ(profile_value("nevastra.ini", "nevastra", "TAG"), "0");
  EXPECT_EQ(profile_value("nevastra.ini", "nevastra", "WARNING"), "DO NOT EDIT BY HAND - USE THE CONFIGURATION DIALOG");
  EXPECT_EQ(profile_value("nevastra.ini", "dynamic", "zangle"), "0,200,105,7");
  EXPECT_EQ(profile_value("nevastra.ini", "dynamic", "xangle"), "0,50,10,1");
  EXPECT_EQ(profile_value("nevastra.ini", "Primary", "Brightness"), "29");
  EXPECT_EQ(profile_value("nevastra.ini", "Secondary", "Length"), "10");
  EXPECT_FALSE(profile_value("nevastra~.ini", "nevastra", "TAG").has_value());

  StarFieldSettings back;
  back.Read();
  EXPECT_EQ(back.flight.sight, 9);
  EXPECT_EQ(back.flight.MainSpeed, 55);
  EXPECT_EQ(back.flight.zangle.off, 1);
  EXPECT_EQ(back.flight.zangle.rate, 7);
  EXPECT_EQ(back.scanner.mode, 5);
  EXPECT_EQ(back.showInfo, 1);
  EXPECT_EQ(back.waveFile, "C:\\SOUNDS\\hum.wav");
  EXPECT_NEAR(back.primary.Brightness, 0.29, 1e-9);
  EXPECT_EQ(back.secondary.Stars, 1234);

  // No wave file removes the key.
  back.waveFile.reset();
  back.secondary.Stars = 42;
  back.Write(1);
  EXPECT_FALSE(profile_value("nevastra~.ini", "control", "WaveFile").has_value());
  StarFieldSettings test;
  test.testMode = 1;
  test.Read();
  EXPECT_EQ(test.secondary.Stars, 42);
  StarFieldSettings normal;
  normal.Read();
  EXPECT_EQ(normal.secondary.Stars, 1234);
}

TEST_F(SettingsTest, SystemTestAndTestRunSwitch) {
  struct Case {
    const char* os;  // null: unset
    int notNT;
  } cases[] = {{nullptr, 1}, {"Windows_NT", 0}, {"NT", 0}, {"windows_nt", 1}, {"Windows_95", 1}};
  for (const Case& c : cases) {
    SetEnvironmentVariable("OS", c.os);
    EXPECT_EQ(SystemIsNotNT(), c.notNT) << (c.os ? c.os : "(unset)");
  }
  SetEnvironmentVariable("OS", nullptr);

  EXPECT_TRUE(IsTestRun("\"C:\\SAVERS\\nevastra.scr\" /s **TEST**"));
  EXPECT_TRUE(IsTestRun("x**TEST**y"));
  EXPECT_FALSE(IsTestRun("nevastra.scr /s"));
  EXPECT_FALSE(IsTestRun(""));
  EXPECT_FALSE(IsTestRun(nullptr));
}

TEST_F(SettingsTest, MouseAnglesScaleTheClientArea) {
  s.mouseFactorX = 360.0 / 640;
  s.mouseFactorY = 360.0 / 480;
  s.SetMouseAngles(320, 479);
  EXPECT_EQ(s.mouseAngleX, 180);
  EXPECT_EQ(s.mouseAngleY, 359);
}

}  // namespace
