// The settings in "control.ini": the first start, a new version and read_options.
#include "settings.h"

#include <vector>

#include "cmdline.h"
#include "ftapp.h"
#include "password.h"
#include "savewin.h"
#include "winapi.h"

// Returns the text up to its terminating zero. A size of 0 still gets a buffer of one character,
// so the call has room for that zero.
std::string setting(const char* key, unsigned size) {
  std::vector<char> buf(size ? size : 1);
  GetPrivateProfileString(kSettingsSection, key, "", buf.data(), static_cast<DWORD>(buf.size()),
                          kSettingsFile);
  return buf.data();
}

void put_setting(const char* key, const char* value) {
  WritePrivateProfileString(kSettingsSection, key, value, kSettingsFile);
}

bool setting_yes(const char* key) { return setting(key) == "yes"; }

// Has to run before read_options, which takes first_run for the default speed and reads back the
// keys written here.
void SaveWin::first_start() {
  char text[64] = "";
  if (LoadString(app.hinstance, IDS_VERSION, text, sizeof text) <= 0) lstrcpy(text, kVersionText);
  version = text;
  const std::string stored = setting("version");
  first_run = stored.empty();
  if (first_run || stored != version.c_str()) {
    if (first_run) {
      put_setting("image stretch", "no");
      put_setting("hide mouse", "yes");
      safe_mode = true;
      char older[1024];
      GetPrivateProfileString(kOlderSection, "version", "", older, sizeof older, kSettingsFile);
      if (older[0]) {
        // Copied after the two defaults above, so an older "hide mouse" replaces the "yes". A key
        // missing or empty there leaves things as they are.
        for (const char* key : {"speed", "hide mouse", "text", "bitmaps dir", "bitmaps often", "trace"}) {
          char v[2048];
          GetPrivateProfileString(kOlderSection, key, "", v, sizeof v, kSettingsFile);
          if (v[0]) put_setting(key, v);
        }
      }
    }
    put_setting("version", version.c_str());
    // A changed version drops the votes but keeps the settings.
    if (!first_run) delete_votes();
  }
  // The switch affects this run alone: the first-run defaults are not written for it.
  if (!first_run) first_run = cmdline::has(app.cmd_line, "-1");
}

void SaveWin::read_options() {
  const bool hide = setting_yes("hide mouse");
  // The cursor is touched on a change of state only, so reading the options again does not repeat
  // the call.
  if (hide && !cursor_hidden) {
    cursor_hidden = true;
    show_cursor(false);
  } else if (!hide && cursor_hidden) {
    cursor_hidden = false;
    show_cursor(true);
  }
  ignore_mouse = setting_yes("ignore mouse");
  ignore_votes = setting_yes("ignore votes");
  stay_on_top = setting_yes("stay on top");
  use_mordspel = setting_yes("mordspel");
  less_activity = setting_yes("less activity");
  text_often = setting_yes("text often");
  // On unless the value is exactly "no"; a missing key or "NO" leaves it on.
  invert_region = setting("invert region") != "no";

  std::string dir = setting("bitmaps dir", 2048);
  if (!dir.empty()) {
    if (dir.back() != '\\') dir += '\\';
    bitmaps_dir = dir.c_str();
    // Any text switches this on, even "no".
    bitmaps_often = !setting("bitmaps often").empty();
    excluded_savers.remove_value(24, false);
  } else {
    bitmaps_dir = "";
    bitmaps_often = false;
    excluded_savers.append(24);
  }
  safe_mode = setting("image stretch") == "no";

  // Taken as it stands (the speed rules treat other values as neither 1 nor 3), read
  // with a bounded conversion.
  const std::string sp = setting("speed");
  if (!sp.empty()) {
    auto v = cmdline::integer(sp.c_str(), "");
    // Unreadable text gives 0. The value is limited while still 64 bits wide, so the cast below
    // cannot overflow.
    std::int64_t n = v ? *v : 0;
    if (n > 1000000) n = 1000000;
    if (n < -1000000) n = -1000000;
    speed = speed_setting = static_cast<std::int32_t>(n);
  } else {
    speed = speed_setting = first_run ? 3 : 2;
  }

  password = load_password(setting("password", 256), kSettingsSection).c_str();
}
