/*
 * Reads the saver's settings from stored text values and writes them back, turns them into the
 * automaton's Rule and Options, and keeps the path in a file of its own. LoadSettings starts from
 * a default Settings and passes the stored texts through the small readers below, so callers get a
 * filled structure even when nothing is stored. SaveSettings uses the same keys, and a new setting
 * needs a line in both. RuleOf and OptionsOf are pure conversions that rely on the ranges
 * LoadSettings asks for. LoadPath and SavePath deal with life.pth and do not touch the stored
 * values.
 */
#include "settings.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "frameworks/forms/forms.h"
#include "path.h"
#include "winapi.h"

namespace life {

namespace {

std::string get(const char* key) { return forms::GetSetting(kApp, kSection, key, ""); }
void put(const char* key, const std::string& v) { forms::SaveSetting(kApp, kSection, key, v); }

// Understands both spellings the writers below produce, "1"/"0" from check and "True"/"False" from
// truth, and also "-1". The comparison is exact, so "true" in lower case or an absent value, read
// as an empty text, gives def.
bool get_bool(const char* key, bool def) {
  std::string v = get(key);
  if (v == "True" || v == "1" || v == "-1") return true;
  if (v == "False" || v == "0") return false;
  return def;
}
int get_int(const char* key, int def, int lo, int hi) { return ParseNumber(get(key), def, lo, hi); }
std::string check(bool on) { return on ? "1" : "0"; }
std::string truth(bool on) { return on ? "True" : "False"; }

}  // namespace

// Fields are assigned in the order of the keys, with the field's own default passed as the
// fallback. The pointer clipped may be null; this function itself writes nothing but true to it,
// so a caller starts it as false, as the form's OnLoad does.
Settings LoadSettings(bool* clipped) {
  Settings s;
  s.extinct = get_int("Extinct", s.extinct, 0, 3);
  s.population = get_int("Population", s.population, 0, 3);
  s.cycle_mutation = get_bool("Cycle mutation", s.cycle_mutation);
  s.mutate_in_cycle = get_int("Mutate in cycle", s.mutate_in_cycle, 1, 1000);
  s.delay = get_int("Delay", s.delay, 0, 1000);
  s.sound = get_bool("Sound", s.sound);
  s.mouse = get_int("Mouse does what", s.mouse, 0, 3);
  s.epidemics = get_bool("Epidemics", s.epidemics);
  s.epidemic_cycle = get_int("Epidemic cycle", s.epidemic_cycle, 1, 1000);
  s.epidemic_type = get_int("Epidemic type", s.epidemic_type, 0, 5);
  s.epidemic_factor = get_int("Epidemic factor", s.epidemic_factor, 0, 100);
  s.time_lapse = get_int("Time lapse", s.time_lapse, 0, 1000);
  s.use_logical = get_bool("Use logical rule", s.use_logical);
  s.rule = get_int("Rule", s.rule, 0, 511);
  s.neighbours = get_int("Neighbours", s.neighbours, 0, 255);
  // A mask can be a valid number and still count too few neighbours. The value 3, for instance,
  // has two bits set, and such a mask is replaced by 255, which counts all eight.
  if (CountedNeighbours(static_cast<std::uint8_t>(s.neighbours)) < kMinNeighbours) s.neighbours = 255;
  s.random_rule = get_bool("Random rule", s.random_rule);
  s.toroidal = get_bool("Toroidal", s.toroidal);
  s.logical_rules = ParsePatterns(get("Logical rules"));
  s.mortality = get_bool("Apply mortality", s.mortality);
  s.max_age = get_int("Cell max age", s.max_age, 1, 255);
  s.cb_type = get_int("CB type", s.cb_type, 0, 4);
  s.cb_invert = get_bool("CB invert", s.cb_invert);
  s.cb_interval = get_int("CB interval", s.cb_interval, 1, 1000);
  s.cb_progressive = get_bool("CB progressive", s.cb_progressive);
  s.colors = ParseColors(get("Color"));
  s.pattern = ParsePattern(get("Pattern"), clipped);
  // "Size" sizes the pattern: the cells that fit stay; beyond 32 it is cut back.
  const int size = get_int("Size", s.pattern.size, 1, INT_MAX);
  // The upper bound for "Size" is INT_MAX and not 32, so that a stored 40 arrives here and can be
  // reported as clipped. The pattern has to be parsed before this point, since its own size is the
  // default and its cells are what gets resized.
  if (size > Pattern::kMaxSize && clipped) *clipped = true;
  if (size != s.pattern.size) s.pattern = ResizePattern(s.pattern, size);
  s.scale = get_int("Scale", s.scale, 1, 16);
  s.padding = get_int("Cell padding", s.padding, 0, 8);
  s.path_reverse = get_bool("Path reverse", s.path_reverse);
  s.path_back_track = get_bool("Path back track", s.path_back_track);
  s.path_cls = get_bool("Clear screen between paths", s.path_cls);
  s.path_center = get_bool("Center on path", s.path_center);
  s.password_delay = get_int("Password delay", s.password_delay, 0, 600);
  return s;
}

void SaveSettings(const Settings& s) {
  put("Extinct", std::to_string(s.extinct));
  put("Population", std::to_string(s.population));
  put("Cycle mutation", check(s.cycle_mutation));
  put("Mutate in cycle", std::to_string(s.mutate_in_cycle));
  put("Delay", std::to_string(s.delay));
  put("Sound", check(s.sound));
  put("Mouse does what", std::to_string(s.mouse));
  put("Epidemics", truth(s.epidemics));
  put("Epidemic cycle", std::to_string(s.epidemic_cycle));
  put("Epidemic type", std::to_string(s.epidemic_type));
  put("Epidemic factor", std::to_string(s.epidemic_factor));
  put("Time lapse", std::to_string(s.time_lapse));
  put("Use logical rule", truth(s.use_logical));
  put("Rule", std::to_string(s.rule));
  put("Neighbours", std::to_string(s.neighbours));
  put("Random rule", check(s.random_rule));
  put("Toroidal", check(s.toroidal));
  put("Logical rules", FormatPatterns(s.logical_rules));
  put("Apply mortality", truth(s.mortality));
  put("Cell max age", std::to_string(s.max_age));
  put("CB type", std::to_string(s.cb_type));
  put("CB invert", check(s.cb_invert));
  put("CB interval", std::to_string(s.cb_interval));
  put("CB progressive", check(s.cb_progressive));
  put("Color", FormatColors(s.colors));
  put("Size", std::to_string(s.pattern.size));
  put("Pattern", FormatPattern(s.pattern));
  put("Scale", std::to_string(s.scale));
  put("Cell padding", std::to_string(s.padding));
  put("Path reverse", check(s.path_reverse));
  put("Path back track", check(s.path_back_track));
  put("Clear screen between paths", check(s.path_cls));
  put("Center on path", check(s.path_center));
  put("Password delay", std::to_string(s.password_delay));
}

void DeleteSettings() {
  try {
    forms::DeleteSetting(kApp, kSection);
  } catch (const forms::RuntimeError&) {
    // nothing stored yet
  }
}

Rule RuleOf(const Settings& s) {
  Rule r;
  r.logical = s.use_logical;
  // LoadSettings keeps the rule within 0 to 511, nine bits for 0 to 8 living neighbours, so the
  // narrowing to 16 bits loses nothing. The default 12 has bits 2 and 3 set.
  r.counts = static_cast<std::uint16_t>(s.rule);
  r.neighbours = static_cast<std::uint8_t>(s.neighbours);
  r.patterns = s.logical_rules;
  return r;
}

Options OptionsOf(const Settings& s) {
  Options o;
  o.toroidal = s.toroidal;
  o.mortality = s.mortality;
  o.max_age = s.max_age;
  // An interval of 0 stands for "switched off" here and for epidemics below. The stored interval
  // itself stays in Settings, so switching the option on again brings back the old number.
  o.mutate_every = s.cycle_mutation ? s.mutate_in_cycle : 0;
  o.epidemic_every = s.epidemics ? s.epidemic_cycle : 0;
  o.epidemic = static_cast<Epidemic>(s.epidemic_type);
  o.epidemic_percent = s.epidemic_factor;
  o.atavism = static_cast<Atavism>(s.cb_type);
  o.atavism_invert = s.cb_invert;
  o.atavism_every = s.cb_interval;
  o.atavism_progressive = s.cb_progressive;
  o.on_extinction = static_cast<Action>(s.extinct);
  o.on_overpopulation = static_cast<Action>(s.population);
  return o;
}

std::string PathFileName() { return forms::App::Path() + "\\life.pth"; }

// Takes at most 64 KB, sixteen buffers of 4096 bytes, so a huge file cannot fill the memory. An
// empty path counts as unusable too: one that was cleared and saved comes back as the vertical
// preset.
Path LoadPath() {
  HANDLE h = CreateFile(PathFileName().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return PresetPath(Preset::Vertical);
  std::string text;
  char buf[4096];
  DWORD n = 0;
  while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0 && text.size() < 64 * 1024) text.append(buf, n);
  CloseHandle(h);
  auto p = ParsePath(text);
  if (!p || p->empty()) return PresetPath(Preset::Vertical);
  return *p;
}

bool SavePath(const Path& p) {
  // Written whole: a temporary file beside it, then moved over the old one.
  std::string name = PathFileName(), tmp = name + ".tmp";
  // CREATE_ALWAYS overwrites a temporary file left by an interrupted save.
  HANDLE h = CreateFile(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  std::string text = FormatPath(p);
  DWORD n = 0;
  // A full disk can make WriteFile store less than asked, so the byte count is compared as well.
  // The handle must be closed before the move because it was opened without sharing. If a step
  // fails, the temporary file is deleted and the previous life.pth stays in place.
  bool ok = WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &n, nullptr) && n == text.size();
  CloseHandle(h);
  if (ok) ok = MoveFileEx(tmp.c_str(), name.c_str(), MOVEFILE_REPLACE_EXISTING);
  if (!ok) DeleteFile(tmp.c_str());
  return ok;
}

}  // namespace life
