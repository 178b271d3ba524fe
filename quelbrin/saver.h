// The quotations saver: its window, settings and settings dialog.
#pragma once
#include <string>
#include <vector>

#include "scrnsave.h"

inline constexpr char kIniFile[] = "control.ini";
inline constexpr char kSection[] = "Screen Saver.Sagrevel";
inline constexpr UINT_PTR kTimerId = 200;
inline constexpr int kMaxFaces = 80;
inline constexpr int kPreviewWidth = 400;  // narrower windows are previews

// Dialog 2003 and its controls.
inline constexpr int IDC_INTERVAL = 101;
inline constexpr int IDC_FAME = 103;
inline constexpr int IDC_PROTECTED = 104;
inline constexpr int IDC_SET_PASSWORD = 105;
inline constexpr int IDC_FONT_SIZE = 106;
inline constexpr int IDC_SHOW_FONT_NAMES = 107;
inline constexpr int IDC_RESET = 309;
inline constexpr int IDC_RANDOM = 310;
inline constexpr int IDC_VERSION = 765;
inline constexpr char kFameDialog[] = "FAME";

// "Fame" pressed, then "Display font names" clicked this many times, then OK: the
// checksum of the current quotes file is stored as the expected one.
inline constexpr int kHiddenClicks = 4;

struct QuoteSettings {
  DWORD upto = 0;
  int speed = 350;  // seconds; 20..850 from the dialog, any value from 0 by hand
  int fmax = 70;    // 45..90
  bool random = false;
  bool font_names = false;
  WORD fonts = 0;   // expected checksum
  bool protected_ = false;
  std::string version;
};

// Reads the section: SPEED as written (a negative value gets the default), FMAX
// kept in its dialog range.
QuoteSettings ReadQuoteSettings();

// Installs the shipped quotes file beside the program on the first run.
void InstallQuotesFile();

// The shipped quotes file (made from quotes.dat at build time).
extern const unsigned char kShippedQuotes[];
extern const unsigned kShippedQuotesSize;

// Line breaking of a quotation: at most 10 lines, each with the words that fit in
// `width` as measured by `measure`, at least one word per line.
std::vector<std::string> BreakQuote(const std::string& text, int width,
                                    int (*measure)(void* ctx, const std::string& s), void* ctx);
