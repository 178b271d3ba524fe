// The show's options: about fifty keys of CONTROL.INI's section "Quindrel.Lumivox
// Savers", each read with its range and default (a missing, malformed or out-of-range
// value gives the default) and all written together.
#pragma once
#include <string>

namespace didudo {

inline constexpr char kControlIni[] = "CONTROL.INI";
inline constexpr char kSection[] = "Quindrel.Lumivox Savers";

// One font family of the show: the message, the logo or the scrolling text.
struct FontChoice {
  std::string name = "MS Sans Serif";
  int size = 24;     // points, 6 to 96
  int color = 255;   // COLORREF; 255 is red
  int bold = 0, italic = 0, strike = 0, under = 0;
};

// Choices are stored as the option's number (0 first); -1 is "Off" for the groups that
// have an "Off" button. Check lists are bit sets of their items (first item bit 0).
struct Options {
  std::string movie_volume = "Medium";     // Movie Volume
  std::string time_format = "Milliseconds";
  int movie_status = 4;    // 1 frame around movie, 2 text and movie, 4 sound track
  int movie_ops = 1;       // Random, Center, Full screen, Default Size
  int movie_size = 50;     // percent of the screen, 10 to 100
  int sound_status = 1;    // always on, only on its turn, off with movie, wait to finish
  int background = 0;      // -1 off; Kaleidoscope, Kaleidoscope 2, Kaleidobox, Lines, Polywhat
  int line_width = 1;      // 1 to 20 pixels
  int clock_status = 1;    // bit 0: clock on
  int clock_type = 0;      // 0 time, 1 time and date
  int clock_place = 0;     // Lower Right, Upper Right, Lower Left, Upper Left, Random
  int pic_status = 0;      // Stationary (centered), Move around screen
  int pic_speed = 5;       // 1 to 50 pixels a step
  int logo_status = 0;     // -1 off; Upper Right, Lower Right, Upper Left, Lower Left, Center,
                           // Only Logo, Only Logo with Picture
  std::string logo_text = "Lumivox Savers!";
  std::string logo_picture;
  int text_status = -1;    // -1 off; Scroll Right, Scroll Left, Center
  int text_speed = 5;      // 1 to 50 pixels a step
  std::string text_text;
  int calendar = 0;        // 1 on, 2 3D, 4 allow for clock, 8 random place
  int order = 1;           // Random, In Order
  int message_status = 1;  // 0 off, 1 on
  std::string message_text = "I'll be back in 10 minutes!";
  std::string time_style = "Minutes";  // between voice messages: "Seconds" or "Minutes"
  int time_amount = 5;     // 1 to 999
  int voice_status = 0;    // 1: play the recorded voice message
  // "NONE" or the salted digest of the password.
  std::string password = "NONE";
  FontChoice msg_font, logo_font{.size = 18}, text_font{.size = 20};
};

inline constexpr const char* kVolumes[] = {"Low", "Medium Low", "Medium", "Medium High", "High"};
inline constexpr const char* kTimeFormats[] = {"Milliseconds", "HMS",        "MSF",        "Frames",
                                               "SMPTE - 24",   "SMPTE - 25", "SMPTE - 30", "SMPTE - 30 Drop",
                                               "Bytes",        "Samples",    "TMSF"};

// Reads every key (the file and section above unless a file is named).
Options ReadOptions(const std::string& file = kControlIni);
// Writes every key.
void WriteOptions(const Options& o, const std::string& file = kControlIni);

// The number of keys the two above handle.
int OptionKeyCount();

// ---- The password ---------------------------------------------------------------------------

bool PasswordIsSet(const Options& o);
// The stored form of a new password: "NONE" for an empty one, else its digest.
std::string StoredPassword(const std::string& entry);
// Whether the entry opens the show. An old plain value is turned into its digest in
// `o` and in the file (once; true then).
bool MigratePassword(Options& o, const std::string& file = kControlIni);
bool PasswordMatches(const Options& o, const std::string& entry);

}  // namespace didudo
