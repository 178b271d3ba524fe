// The configuration dialog (2003) and its controls.
#pragma once
#include "scrnsave.h"
#include "settings.h"

// Controls of dialog 2003.
enum : int {
  IDC_SIGHT = 2006,
  IDC_MAINSPEED = 2036, IDC_MAINSPEED_SCROLL = 2037,
  IDC_SCANNER = 2007,
  IDC_IGNORE_MOVE = 2028,
  IDC_IGNORE_CLICK = 2030,
  IDC_DARK_ON = 2050,
  IDC_DARK_MINUTES = 2038, IDC_DARK_SCROLL = 2039,
  IDC_NOT_JERKY = 2065,
  IDC_SHOW_INFO = 2063,
  IDC_RAISE_PRIORITY = 2066,
  IDC_PLAY_WAVE = 2073,
  IDC_WAVE_FILE = 2072,
  IDC_WAVE_LIST = 2074,
  IDC_WAVE_LOOP = 2075,
  IDC_FLIGHT_SET = 2051,
  IDC_DYN_ON = 2052,
  IDC_DYN_RANDOM = 2053, IDC_DYN_RANDOM_SCROLL = 2027,
  IDC_DYN_MIN = 2034, IDC_DYN_MIN_SCROLL = 2029,
  IDC_DYN_RATE = 2035, IDC_DYN_RATE_SCROLL = 2032,
  IDC_STAR_SET = 2054,
  IDC_STARS = 2040, IDC_STARS_SCROLL = 2041,
  IDC_LENGTH = 2042, IDC_LENGTH_SCROLL = 2043,
  IDC_SIZE2 = 2064,
  IDC_MIN_RADIUS = 2056, IDC_MIN_RADIUS_SCROLL = 2061,
  IDC_MAX_RADIUS = 2060, IDC_MAX_RADIUS_SCROLL = 2062,
  IDC_COLOUR = 2055,
  IDC_BRIGHTNESS = 2068, IDC_BRIGHTNESS_SCROLL = 2077,
  IDC_SPEED_BIAS = 2044, IDC_SPEED_BIAS_SCROLL = 2045,
  IDC_SPEED_RANDOM = 2046, IDC_SPEED_RANDOM_SCROLL = 2047,
  IDC_SPEED_FACTOR = 2048, IDC_SPEED_FACTOR_SCROLL = 2049,
  IDC_SAVE = 1,
  IDC_CANCEL = 2,
  IDC_RESTORE = 2057,
  IDC_DEFAULTS = 2059,
  IDC_ABOUT = 2058,
  IDC_TEST = 2067,
  IDC_PROGRAM_ICON = 2090,
};

// Other dialogs and strings.
inline constexpr int kAboutDialog = 106;
inline constexpr int kTestFailedDialog = 109;
inline constexpr int kIconId = 100;
inline constexpr int IDS_SIGHT_FIRST = 2000;      // 10 view modes
inline constexpr int IDS_FLIGHT_SET_FIRST = 2010;  // 4 dynamic values
inline constexpr int IDS_STAR_SET_FIRST = 2020;    // 2 star groups
inline constexpr int IDS_COLOUR_FIRST = 2030;      // 8 colour modes
inline constexpr int IDS_SCANNER_FIRST = 2050;     // 6 scanner modes
inline constexpr char kVersionLine[] = "Version 1.921";

// The new position of a scroll bar over `range` for a scroll code; false for the
// codes that change nothing (thumb tracking, end of scrolling). Codes 6 and 7 go to
// the highest and the lowest value.
bool ScrollTarget(int code, int pos, int thumb, Range range, int* out);

// The command line of the test run: the program's own file with "/s **TEST**".
std::string TestRunCommandLine(const char* modulePath);
