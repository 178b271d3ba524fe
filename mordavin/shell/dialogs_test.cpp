// The settings dialogs driven by scripts: "/c" with the options below it, and the
// options opened by "s" over a running saver.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "dialog_values.h"
#include "dialogs.h"
#include "kernel/file_io.h"
#include "password.h"
#include "settings.h"
#include "shell_test_util.h"
#include "testing/programs/runner.h"
#include "testing/programs/snapshot.h"
#include "win_main.h"

namespace {

constexpr char kControlIni[] = "C:\\WINDOWS\\control.ini";

bool has_event(const std::vector<std::string>& events, const std::string& what) {
  for (const auto& e : events)
    if (e.find(what) != std::string::npos) return true;
  return false;
}

int count_events(const std::vector<std::string>& events, const std::string& what) {
  int n = 0;
  for (const auto& e : events)
    if (e.find(what) != std::string::npos) ++n;
  return n;
}

}  // namespace

class Dialogs : public ShellTest {
 protected:
  void set(const char* key, const char* value) {
    plat::testing::set_profile_value(kSettingsFile, kSettingsSection, key, value);
  }
  std::optional<std::string> get(const char* key) { return profile(kSettingsFile, kSettingsSection, key); }
  // "/c": the script opens the options at 100 and goes on from there; the
  // configuration dialog is closed at the end.
  int configure_with(const std::string& script) {
    return plat::testing::run_in_process(WinMain, {"/c"},
                                         "at 100 dlg click 107\n" + script +
                                             "at 9000 dlg click 1\nat 9500 expect-exit 0\n",
                                         "mordavin.scr");
  }
};

TEST_F(Dialogs, OptionsSpeedAndSafeMode) {
  // Stored speed, the radio button clicked (0: none), safe mode clicked; what OK stores.
  const struct {
    const char* speed;
    int click;
    const char* stretch;
    bool click_safe;
    std::optional<std::string> speed_after, stretch_after;
  } cases[] = {
      {"2", 203, nullptr, true, "1", "no"},
      {"1", 205, "no", true, "3", std::nullopt},     // unchecking safe mode deletes the key
      // Only a first character 1 to 3 checks a button; with none checked "speed" stays.
      {"5", 0, nullptr, false, "5", std::nullopt},
      {"0", 0, "no", false, "0", "no"},
      {"-1", 0, nullptr, false, "-1", std::nullopt},
      {"12", 0, nullptr, false, "1", std::nullopt},
      {"fast", 0, "yes", false, "fast", std::nullopt},
      {nullptr, 0, nullptr, false, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    plat::testing::ScopedRoot scope;
    if (c.speed) set("speed", c.speed);
    if (c.stretch) set("image stretch", c.stretch);
    std::string script;
    if (c.click) script += "at 200 dlg click " + std::to_string(c.click) + "\n";
    if (c.click_safe) script += "at 210 dlg click 209\n";
    script += "at 300 dlg click 1\n";
    EXPECT_EQ(configure_with(script), 0);
    EXPECT_EQ(get("speed"), c.speed_after) << (c.speed ? c.speed : "(none)");
    EXPECT_EQ(get("image stretch"), c.stretch_after) << (c.speed ? c.speed : "(none)");
  }
}

TEST_F(Dialogs, MoreOptionsStoreEveryKeyAndTypedLinesJoined) {
  set("ignore votes", "yes");
  set("stay on top", "Yes");  // not exactly "yes": shown clear
  set("text", "one;two");
  const char* script =
      "at 200 dlg click 223\n"     // "&More..."
      "at 300 dlg click 201\n"     // hide mouse on
      "at 310 dlg click 211\n"     // ignore votes off
      "at 320 dlg click 226\n"     // show often on
      "at 400 key Alt+T\n"         // to the text, all of it selected
      "at 410 key Ctrl+Home\n"
      "at 420 key End\n"
      "at 430 text !\n"            // the text is shown as stored, on one line
      "at 440 key Ctrl+End\n"
      "at 450 key Return\n"
      "at 460 key Return\n"
      "at 470 text three\n"
      "at 500 dlg click 1\n"       // Save
      "at 600 dlg click 2\n";      // the options are cancelled: the saved keys stay
  EXPECT_EQ(configure_with(script), 0);
  const struct {
    const char* key;
    const char* value;
  } want[] = {
      {"hide mouse", "yes"}, {"ignore mouse", "no"}, {"ignore votes", "no"}, {"mordspel", "no"},
      {"less activity", "no"}, {"text often", "yes"}, {"stay on top", "no"}, {"text", "one;two!;three"},
  };
  for (const auto& w : want) EXPECT_EQ(get(w.key), w.value) << w.key;
}

TEST_F(Dialogs, MoreOptionsSavedUntouchedKeepTheTextAsStored) {
  for (const char* text : {"hello;;world;", ";one", "a; b ;;"}) {
    set("text", text);
    EXPECT_EQ(configure_with("at 200 dlg click 223\nat 300 dlg click 1\nat 400 dlg click 1\n"), 0);
    EXPECT_EQ(get("text"), text);
  }
}

TEST_F(Dialogs, EmptyMessagesDeleteTheText) {
  set("text", "old");
  EXPECT_EQ(configure_with("at 200 dlg click 223\nat 300 dlg set 207 \"\"\nat 400 dlg click 1\nat 500 dlg click 1\n"), 0);
  EXPECT_FALSE(get("text"));
  EXPECT_EQ(get("text often"), "no");
}

TEST_F(Dialogs, BitmapsFolderAndFrequency) {
  const struct {
    const char* dir_before;
    const char* often_before;
    const char* typed;  // nullptr: left as shown
    bool click_often;
    std::optional<std::string> dir_after, often_after;
  } cases[] = {
      {"C:\\PICS", "yes", "", false, std::nullopt, "yes"},          // empty folder deletes the key
      {nullptr, nullptr, "Z:\\home\\pics", true, "Z:\\home\\pics", "yes"},
      {"C:\\PICS", "yes", nullptr, true, "C:\\PICS", std::nullopt},   // unchecked: deleted
      {"C:\\PICS", "no", nullptr, false, "C:\\PICS", std::nullopt},   // only "yes" shows checked
  };
  for (const auto& c : cases) {
    plat::testing::ScopedRoot scope;
    if (c.dir_before) set("bitmaps dir", c.dir_before);
    if (c.often_before) set("bitmaps often", c.often_before);
    std::string script = "at 200 dlg click 220\n";
    if (c.typed) script += std::string("at 300 dlg set 221 \"") + c.typed + "\"\n";
    if (c.click_often) script += "at 310 dlg click 222\n";
    script += "at 400 dlg click 1\nat 500 dlg click 1\n";
    EXPECT_EQ(configure_with(script), 0);
    EXPECT_EQ(get("bitmaps dir"), c.dir_after) << (c.typed ? c.typed : "-");
    EXPECT_EQ(get("bitmaps often"), c.often_after) << (c.typed ? c.typed : "-");
  }
}

TEST_F(Dialogs, BitmapsFolderBoxTakes64CharactersAndSaves63) {
  const std::string open = "at 200 dlg click 220\n", close = "at 400 dlg click 1\nat 500 dlg click 1\n";
  // Typing stops at 64: with the first of them deleted again, 63 are left to save.
  EXPECT_EQ(configure_with(open + "at 300 text " + std::string(80, 'a') + "\nat 310 key Home\nat 320 key Delete\n" +
                           close),
            0);
  EXPECT_EQ(get("bitmaps dir"), std::string(kMaxBitmapsDir, 'a'));
  // Longer text set by a script, or stored already, is saved cut to 63.
  EXPECT_EQ(configure_with(open + "at 300 dlg set 221 \"" + std::string(80, 'b') + "\"\n" + close), 0);
  EXPECT_EQ(get("bitmaps dir"), std::string(kMaxBitmapsDir, 'b'));
  const std::string longer = "Z:\\" + std::string(100, 'c');
  set("bitmaps dir", longer.c_str());
  EXPECT_EQ(configure_with(open + close), 0);
  EXPECT_EQ(get("bitmaps dir"), longer.substr(0, kMaxBitmapsDir));
}

TEST_F(Dialogs, CancelAnywhereWritesNothing) {
  const char* scripts[] = {
      // Options changed, then cancelled.
      "at 200 dlg click 205\nat 210 dlg click 209\nat 300 dlg click 2\n",
      // Everything below the options changed and cancelled, then the options too.
      "at 200 dlg click 223\nat 210 dlg click 201\nat 220 dlg set 207 \"x\"\nat 230 dlg click 2\n"
      "at 300 dlg click 220\nat 310 dlg set 221 \"\"\nat 320 dlg click 2\n"
      "at 400 dlg click 126\nat 410 dlg check 128 0\nat 420 dlg set 123 \"pw\"\nat 430 dlg click 2\n"
      "at 500 dlg click 2\n",
      // Escape closes each of them as Cancel.
      "at 200 dlg click 223\nat 210 dlg click 212\nat 250 key Escape\n"
      "at 300 dlg click 220\nat 310 dlg click 222\nat 350 key Escape\n"
      "at 400 dlg click 204\nat 450 key Escape\n",
  };
  for (const char* s : scripts) {
    plat::testing::ScopedRoot scope;  // each run on a clock of its own
    set("speed", "2");
    set("text", "a;b");
    set("bitmaps dir", "C:\\PICS");
    set("password", make_stored_password("pw").c_str());
    const auto before = read_win(kControlIni);
    EXPECT_EQ(configure_with(s), 0) << s;
    EXPECT_EQ(read_win(kControlIni), before) << s;
  }
}

TEST_F(Dialogs, UnwritableSettingsKeepTheDialogOpenAndChangeNothing) {
  set("speed", "2");
  const auto before = read_win(kControlIni);
  // The first Save fails as on a full disk: the message, and More stays open; Cancel then
  // leaves the file as it was.
  plat::files::fail_next_writes(1);
  EXPECT_EQ(configure_with("at 200 dlg click 223\nat 210 dlg click 201\nat 300 dlg click 1\n"
                           "at 350 dlg click 1\n"     // the message box
                           "at 400 dlg click 2\nat 500 dlg click 2\n"),
            0);
  EXPECT_TRUE(has_event(events(), kCannotSave));
  EXPECT_EQ(read_win(kControlIni), before);

  // A failed OK keeps the options open; the second OK stores.
  plat::testing::ScopedRoot scope;
  set("speed", "2");
  plat::files::fail_next_writes(1);
  EXPECT_EQ(configure_with("at 200 dlg click 203\nat 300 dlg click 1\nat 350 dlg click 1\nat 400 dlg click 1\n"),
            0);
  EXPECT_EQ(count_events(events(), kCannotSave), 1);
  EXPECT_EQ(get("speed"), "1");
}

TEST_F(Dialogs, PasswordSetupChecksFromTheOptions) {
  // Protected box, old, new, retyped; the message shown (nullptr: none) and whether
  // "pw" or the new entry opens the stored value afterwards.
  const struct {
    bool stored_before;
    bool protect;
    const char* old_entry;
    const char* fresh;
    const char* again;
    const char* message;
    const char* opens;  // nullptr: no password stored
  } cases[] = {
      {false, true, "", "", "", "Enter new password", nullptr},
      {false, true, "", "Secret", "secrex", "Retyped password is not the same as the new password", nullptr},
      {false, true, "", "Secret", "SECRET", nullptr, "secret"},
      {true, true, "", "new", "new", "Old password is not correct", "pw"},
      {true, true, "wrong", "new", "new", "Old password is not correct", "pw"},
      {true, true, "PW", "New", "new", nullptr, "NEW"},
      {true, false, "", "", "", "Enter old password", "pw"},
      {true, false, "Pw", "", "", nullptr, nullptr},
      {false, false, "", "", "", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    plat::testing::ScopedRoot scope;
    if (c.stored_before) set("password", make_stored_password("pw").c_str());
    std::string script = "at 200 dlg click 126\n";
    script += std::string("at 210 dlg check 128 ") + (c.protect ? "1" : "0") + "\n";
    script += std::string("at 220 dlg set 123 \"") + c.old_entry + "\"\n";
    script += std::string("at 230 dlg set 124 \"") + c.fresh + "\"\n";
    script += std::string("at 240 dlg set 125 \"") + c.again + "\"\n";
    script += "at 300 dlg click 1\n";
    // After a message: its box, then Cancel on the setup.
    if (c.message) script += "at 350 dlg click 1\nat 400 dlg click 2\n";
    script += "at 500 dlg click 2\n";  // the options are cancelled; the password stays
    EXPECT_EQ(configure_with(script), 0);
    const auto ev = events();
    const std::string label = std::string(c.fresh) + "/" + c.old_entry;
    for (const char* m : {"Enter new password", "Enter old password", "Old password is not correct",
                          "Retyped password is not the same"}) {
      const bool shown = c.message && std::string(c.message).find(m) != std::string::npos;
      EXPECT_EQ(has_event(ev, m), shown) << label << ": " << m;
    }
    const auto stored = get("password");
    if (c.opens) {
      ASSERT_TRUE(stored) << label;
      EXPECT_TRUE(password_matches(c.opens, *stored)) << label;
    } else {
      EXPECT_FALSE(stored) << label;
    }
  }
}

// The options over a running saver ("s").
class InRun : public Dialogs {
 protected:
  void SetUp() override {
    Dialogs::SetUp();
    set("version", kVersionText);  // not a first run
  }
  static int run(const std::string& script) {
    return plat::testing::run_in_process(WinMain, {"/s", "-r", "7", "-m", "1"}, script, "mordavin.scr");
  }
};

TEST_F(InRun, OptionsKeepAnUnknownSpeedAndAnEmptyBitmapsFolderDeletesItsKey) {
  set("speed", "5");
  set("bitmaps dir", "C:\\PICS");
  const char* script =
      "at 1000 text s\n"
      "at 1100 dlg click 220\n"
      "at 1200 dlg set 221 \"\"\n"
      "at 1300 dlg click 1\n"
      "at 1400 dlg click 1\n"      // OK: the saver reads the settings again
      "at 3000 key Escape\n"
      "at 4000 expect-exit 0\n";
  EXPECT_EQ(run(script), 0);
  EXPECT_EQ(get("speed"), "5");
  EXPECT_FALSE(get("bitmaps dir"));
}

TEST_F(InRun, CancelWritesNothing) {
  set("speed", "2");
  const auto before = read_win(kControlIni);
  const char* script =
      "at 1000 text s\n"
      "at 1100 dlg click 205\n"
      "at 1150 dlg click 209\n"
      "at 1200 dlg click 2\n"
      "at 3000 key Escape\n"
      "at 4000 expect-exit 0\n";
  EXPECT_EQ(run(script), 0);
  EXPECT_EQ(read_win(kControlIni), before);
}

TEST_F(InRun, PasswordSetInTheOptionsProtectsTheRunAtOnce) {
  const std::string mid = (root() / "mid.png").string(), done = (root() / "done.png").string();
  const std::string script =
      "at 1000 text s\n"
      "at 1100 dlg click 126\n"
      "at 1110 dlg check 128\n"
      "at 1120 dlg set 124 \"Lock\"\n"
      "at 1130 dlg set 125 \"lock\"\n"
      "at 1140 dlg click 1\n"
      "at 1200 dlg click 1\n"     // options OK: the password is read again
      "at 3000 key Escape\n"     // asks now
      "at 3100 dlg set 104 \"lick\"\n"
      "at 3200 dlg click 1\n"     // wrong: the run goes on
      "at 3500 snap " + mid + "\n"
      "at 4000 key Escape\n"
      "at 4100 dlg set 104 \"LOCK\"\n"
      "at 4200 dlg click 1\n"
      "at 4300 snap " + done + "\n"
      "at 6000 expect-exit 0\n";
  EXPECT_EQ(run(script), 0);
  EXPECT_TRUE(password_matches("lock", *get("password")));
  EXPECT_TRUE(std::filesystem::exists(mid)) << "a wrong password goes back to the saver";
  EXPECT_FALSE(std::filesystem::exists(done)) << "the right one ends the run";
}

TEST_F(InRun, ADialogClosedOverThePictureLeavesItAsItWas) {
  std::vector<std::string> names;
  for (const char* n : {"before", "open", "after"}) names.push_back((root() / (std::string(n) + ".png")).string());
  // "p", "k" and "f": the run holds its picture still; the options open over it and are
  // cancelled.
  const std::string script =
      "at 1900 text p\n"
      "at 1950 text k\n"
      "at 2000 text f\n"
      "at 3000 snap " + names[0] + "\n"
      "at 3100 text s\n"
      "at 3200 snap " + names[1] + "\n"
      "at 3300 dlg click 2\n"
      "at 3400 snap " + names[2] + "\n"
      "at 4000 key Escape\n"
      "at 5000 expect-exit 0\n";
  EXPECT_EQ(run(script), 0);
  const auto before = plat::testing::read_png(names[0]);
  const auto open = plat::testing::read_png(names[1]);
  const auto after = plat::testing::read_png(names[2]);
  ASSERT_FALSE(before.rgb.empty());
  ASSERT_EQ(open.rgb.size(), before.rgb.size());
  // Under the dialog lies a picture, not the black of an empty screen.
  std::set<std::uint32_t> under;
  for (std::size_t i = 0; i < before.rgb.size(); ++i)
    if (open.rgb[i] != before.rgb[i]) under.insert(before.rgb[i] & 0xFFFFFFu);
  under.erase(0u);
  EXPECT_FALSE(under.empty()) << "the dialog shows over a picture";
  EXPECT_EQ(before.rgb, after.rgb);
}
