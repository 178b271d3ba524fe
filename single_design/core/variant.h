// The two single-design savers come from one source; this table holds every way in
// which they differ. The program's entry chooses its row before anything runs.
#pragma once

struct Variant {
  bool veruvi;                  // which of the two programs this is
  const char* product;          // string 1
  const char* title;            // window title and dialog captions
  const char* section;          // section of control.ini
  const char* version;          // string 2001
  double speed_divisor;         // divides the clock-read count of the speed test
  int first_plus_delay;         // rotation delay set by '+' when rotation is off
  bool f5_resets_count;         // F5 also restarts the picture count
  double run_minutes;           // a design's run length
  double rotation_chance;       // least draw that lets a design rotate the palette
  int run_divisor;              // run lengths of a palette are drawn within size / this
  double stripes_chance_plain;  // stripe chance off a palette device
  bool blue_rule;               // pinkish blues are pulled toward green
  double fade_wait;             // polls per entry while a palette fades in: this x speed / size
  // Trace line numbers (window seed, prior draw, duration, new design, design seed,
  // design no-message, 'T' dump).
  int line_seed, line_prior, line_duration, line_new, line_design_seed, line_design_msg, line_dump;
};

extern const Variant kTindrel;
extern const Variant kVeruvi;
// The running program's row; tindrel's until an entry chooses.
extern const Variant* variant;

inline constexpr int IDS_PRODUCT = 1;
inline constexpr int IDS_VERSION = 2001;
inline constexpr char kOptionsTemplate[] = "REG_OPTIONS";
inline constexpr int IDC_HIDE_MOUSE = 201;
inline constexpr int IDC_IGNORE_MOUSE = 210;
inline constexpr int IDC_STAY_ON_TOP = 212;
inline constexpr int IDC_PASSWORD_BUTTON = 126;

// Registers the chosen program's strings and dialog templates.
void register_resources();
