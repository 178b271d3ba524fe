// Vozo's stored settings: text values under the forms run time's settings key
// ("Pelvro Screen Savers", section "Vozo"), read defensively (a corrupt or hand-edited
// value gives its default) and written in one pass over every key.
#pragma once
#include <string>
#include <vector>

#include "automaton.h"
#include "path.h"

namespace life {

inline constexpr const char* kApp = "Pelvro Screen Savers";
inline constexpr const char* kSection = "Vozo";

struct Settings {
  int extinct = 0;     // Action on extinction
  int population = 0;  // Action on overpopulation
  bool cycle_mutation = false;
  int mutate_in_cycle = 100;
  int delay = 0;  // ms between frames
  bool sound = false;
  int mouse = 0;  // 0 ends the run, 1 mutation, 2 epidemic, 3 atavism
  bool epidemics = false;
  int epidemic_cycle = 50;
  int epidemic_type = 5;
  int epidemic_factor = 50;
  int time_lapse = 0;  // cycles between placings of the pattern along the path; 0 only at restarts
  bool use_logical = false;
  int rule = 0b000001100;  // live with 2 or 3 counted neighbours
  int neighbours = 255;
  bool random_rule = false;
  bool toroidal = true;
  std::vector<std::uint8_t> logical_rules;
  bool mortality = false;
  int max_age = 20;
  int cb_type = 3;
  bool cb_invert = false;
  int cb_interval = 70;
  bool cb_progressive = false;
  Colors colors = DefaultColors();
  Pattern pattern = DefaultPattern();  // its size is the "Size" value
  int scale = 2;    // pixels a cell
  int padding = 1;  // pixels between cells
  bool path_reverse = false, path_back_track = false, path_cls = false, path_center = false;
  int password_delay = 0;  // seconds at the start of a run in which input ends it without the password
  bool operator==(const Settings&) const = default;
};

// Reads the settings; *clipped tells that a stored pattern was larger than 32 by 32.
Settings LoadSettings(bool* clipped = nullptr);
void SaveSettings(const Settings& s);
// Deletes this program's settings (its section) and nothing else.
void DeleteSettings();

// What the settings make of the automaton.
Rule RuleOf(const Settings& s);
Options OptionsOf(const Settings& s);

// life.pth beside the program; a missing or corrupt file gives the vertical preset.
std::string PathFileName();
Path LoadPath();
bool SavePath(const Path& p);

}  // namespace life
