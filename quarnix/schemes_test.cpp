/*
 * Checks how schemes travel between the live settings, the registry and scheme files. The parser
 * is fed hand-built byte strings, while saving, exporting, importing, loading and capturing run
 * against the registry of a temporary root, which dump flattens into a map so that whole schemes
 * compare with one equality. The fixture rebuilds the module table, palette and g_scheme before
 * each of its tests, because saving reads those globals and loading writes them. The last two
 * tests cover the defaults written on a first run, including runs that end before everything is
 * written.
 */
#include "schemes.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "module_table.h"
#include "qzr.h"
#include "testing/core/fixture.h"
#include "testing/programs/runner.h"
#include "win_crt.h"

namespace quarnix {
namespace {

using Tree = std::map<std::string, std::pair<DWORD, std::string>>;

// Every value below a key, by relative path and name.
void dump(const std::string& key, const std::string& rel, Tree& out) {
  HKEY h;
  // A key that cannot be opened adds nothing, so the tree of a missing scheme is simply empty.
  if (RegOpenKeyEx(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return;
  for (DWORD i = 0;; ++i) {
    char name[300];
    BYTE data[2048];
    // RegEnumValue replaces both lengths with what it found, so they are set back to the full
    // buffer sizes on each pass. Lengths left from a short value would make a longer one fail and
    // end the loop early.
    DWORD nl = sizeof name, dl = sizeof data, type = 0;
    if (RegEnumValue(h, i, name, &nl, nullptr, &type, data, &dl) != ERROR_SUCCESS) break;
    // The bar parts the path from the value name: Control0 below Modules\Star becomes
    // "\Modules\Star|Control0", and Future in the scheme's own key becomes "|Future". The data is
    // taken by length, so zeros inside it and at its end count in a comparison.
    out[rel + "|" + name] = {type, std::string(reinterpret_cast<char*>(data), dl)};
  }
  char sub[256];
  for (DWORD i = 0; RegEnumKey(h, i, sub, sizeof sub) == ERROR_SUCCESS; ++i) {
    // An entry with an empty name stands for the key itself, so that a key without values still
    // shows up. The tests look for "\Modules\Polygon|" to learn whether a module was stored at
    // all.
    out[rel + "\\" + sub + "|"] = {0, ""};
    dump(key + "\\" + sub, rel + "\\" + sub, out);
  }
  RegCloseKey(h);
}
// The relative path starts out empty, so the scheme's own name is not part of the result and two
// schemes with different names can compare equal.
Tree scheme_tree(const std::string& name) {
  Tree t;
  dump(SchemeKey(name), "", t);
  return t;
}

// The records follow the magic directly, with no count in front and no end mark behind. A test can
// therefore cut the result at a chosen byte and still have a readable beginning.
std::string file_bytes(const std::vector<SchemeFileRecord>& recs) {
  std::string s(reinterpret_cast<const char*>(kQzrMagic), 4);
  for (const auto& r : recs) s += EncodeSchemeRecord(r);
  return s;
}
std::string num(std::int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

// Gives each test a fresh root with known globals. The tests change these globals directly instead
// of going through the settings pages.
class SchemesTest : public plat::testing::TempRoot {
 protected:
  void SetUp() override {
    TempRoot::SetUp();
    // A fixed seed keeps anything drawn from this generator the same from run to run.
    crt_srand(5);
    HKEY h;
    RegCreateKeyEx(HKEY_CURRENT_USER, (std::string("Control Panel\\") + kSection).c_str(), 0, nullptr, 0,
                   KEY_ALL_ACCESS, nullptr, &h, nullptr);
    RegCloseKey(h);
    BuildControlValueNames();
    ClearModuleTable(nullptr, 640, 480);
    pal = new PaletteAnimator;
    SetPaletteDefaults(pal);
    // The global only borrows the animator. The fixture keeps its own pointer, so a test can clear
    // g_palette and put it back without losing the object.
    g_palette = pal;
    DeclareModuleTable();
    // Comes after DeclareModuleTable, so that a test starts with no module enabled and switches on
    // just those it wants in its scheme.
    for (bool& e : g_enabled) e = false;
    g_scheme = SchemeValues{};
  }
  void TearDown() override {
    // The global is cleared before the delete, so nothing can reach the freed animator through it
    // while the root is torn down.
    g_palette = nullptr;
    delete pal;
    TempRoot::TearDown();
  }
  PaletteAnimator* pal = nullptr;
};

TEST(SchemeFile, ReaderKeepsEveryCompleteRecordWhateverItsValue) {
  std::vector<SchemeFileRecord> good = {
      {"", "ShowName", 3, num(5)},
      {"Modules\\Polygon", "Control0", 3, num(7)},
      {"Modules\\Bitmap", "Path", 1, std::string("C:\\pics\0", 8)},
      {"Palette", "GreenDensityRangeLo", 3, num(2)},
      {"Palette", "Custom", 3, std::string(708, '\x11')},
      // Values this program does not know are kept as they are.
      {"", "Evil", 3, num(1)},
      {"Modules\\Nope", "Control20", 1, "abc"},
      {"Palette", "Custom", 3, std::string(700, 'x')},
      {"Palette", "Together", 3, ""},  // empty data, last record
  };
  std::vector<SchemeFileRecord> out;
  ASSERT_TRUE(ParseSchemeFile(file_bytes(good), out));
  EXPECT_EQ(out, good);
  // The magic alone is a valid file without records. The vector still holds the records of the
  // first call, so this also shows that the parser empties it.
  ASSERT_TRUE(ParseSchemeFile(std::string(reinterpret_cast<const char*>(kQzrMagic), 4), out));
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(ParseSchemeFile("\x01\x42\x00\x42" + file_bytes(good).substr(4), out));
  EXPECT_FALSE(ParseSchemeFile("", out));

  // Reading ends at the first record that cannot be read whole: those before it stay.
  const std::vector<SchemeFileRecord> first_two(good.begin(), good.begin() + 2);
  // All damage below lies behind these bytes, so each case must give back exactly these two
  // records.
  const std::string two = file_bytes(first_two);
  std::string lying = two + EncodeSchemeRecord({"", "Priority", 3, num(1)});
  lying[two.size()] = '\x7f';  // path length far beyond the file
  std::string zero_name = two + EncodeSchemeRecord({"", "Priority", 3, num(1)});
  zero_name[two.size() + 5] = 0;  // name length 0 (path "" takes 5 bytes)
  std::string inner_zero = two + EncodeSchemeRecord({"Palette", "RedEffect", 3, num(1)});
  inner_zero[two.size() + 6] = 0;  // a zero inside "Palette"
  // A good record in two roles: the first cases append only part of it, and the two oversized
  // cases put it whole after the bad record. There it must not turn up in the result, which shows
  // that reading stops at a bad record instead of skipping it.
  const std::string last = EncodeSchemeRecord({"Palette", "RedEffect", 3, num(1)});
  struct Case {
    const char* what;
    std::string bytes;
  } cut[] = {
      {"data cut short", two + last.substr(0, last.size() - 1)},
      {"type cut short", two + last.substr(0, last.size() - 6)},
      {"path cut short", two + last.substr(0, 6)},
      {"two length bytes", two + "\x08\x00"},
      {"path length lies", lying},
      {"name length 0", zero_name},
      {"zero inside a path", inner_zero},
      {"path above 260 bytes", two + EncodeSchemeRecord({std::string(300, 'a'), "Priority", 3, num(1)}) + last},
      {"data above 1024 bytes", two + EncodeSchemeRecord({"Palette", "Custom", 3, std::string(1100, 'x')}) + last},
  };
  for (const Case& c : cut) {
    // The result is true even for a damaged file: once the magic is right, a broken tail only ends
    // the list. A caller that needs at least one record has to look at the vector.
    EXPECT_TRUE(ParseSchemeFile(c.bytes, out)) << c.what;
    EXPECT_EQ(out, first_two) << c.what;
  }
}

// Each replaced character becomes one underscore, so the length stays the same: "a/b:c" gives
// "a_b_c". Brackets, spaces and dots pass, which the "[D] " names of the default schemes rely on.
TEST(SchemeFile, ProposedNamesKeepSafeCharacters) {
  EXPECT_EQ(ProposedFileName("a/b:c"), "a_b_c");
  EXPECT_EQ(ProposedFileName("[D] Star (1).x"), "[D] Star (1).x");
  EXPECT_EQ(ProposedFileName("a\\b*c?d\"e<f>g|h"), "a_b_c_d_e_f_g_h");
}

TEST_F(SchemesTest, ExportThenImportGivesTheSameTree) {
  g_enabled[kPolygon] = g_enabled[kBitmap] = true;
  g_modules[kPolygon].controls[1].value = 33;
  g_modules[kPolygon].controls[2].source = kOscillate;
  std::strcpy(g_modules[kBitmap].Path, "C:\\PICS");
  pal->Effect[1] = kEffectCustom;
  g_scheme.ShowName = 4;
  ASSERT_EQ(SaveCurrentScheme("mine"), 1);
  ASSERT_TRUE(ExportSchemeToFile("mine", "C:\\mine.qzr"));
  ASSERT_TRUE(ImportSchemeFile("other", "C:\\mine.qzr"));
  Tree a = scheme_tree("mine"), b = scheme_tree("other");
  EXPECT_EQ(a, b);
  // Path is stored as a buffer of 260 bytes, although "C:\PICS" and its terminator need only 8.
  EXPECT_EQ(a.at("\\Modules\\Bitmap|Path").second.size(), 260u);
  EXPECT_EQ(a.at("\\Palette|Custom").second.size(), 708u);
  // No scheme of this name may stay behind, or it would show up among the user's saved schemes.
  EXPECT_FALSE(SettingKeyExists(SchemeKey("~Import~").c_str()));

  ASSERT_TRUE(LoadScheme("other"));
  EXPECT_TRUE(g_enabled[kPolygon]);
  EXPECT_FALSE(g_enabled[kStar]);
  EXPECT_EQ(g_modules[kPolygon].controls[1].value, 33);
  EXPECT_STREQ(g_modules[kBitmap].Path, "C:\\PICS");
  EXPECT_EQ(g_scheme.ShowName, 4u);
  // Exporting a missing scheme fails but still leaves a file of four bytes, the length of the
  // magic alone. The next test shows that importing a file with no records is refused.
  EXPECT_FALSE(ExportSchemeToFile("missing", "C:\\missing.qzr"));
  EXPECT_EQ(read_win("C:\\missing.qzr")->size(), 4u);
}

TEST_F(SchemesTest, ACutFileImportsItsCompleteRecordsAndAnEmptyOneIsRefused) {
  g_enabled[kPolygon] = true;
  g_modules[kPolygon].controls[0].value = 9;
  SaveCurrentScheme("target");
  Tree before = scheme_tree("target");
  // Files with no record to import leave the scheme as it was.
  const std::string magic(reinterpret_cast<const char*>(kQzrMagic), 4);
  // The parser accepts a file that holds the magic and no complete record, so the importer itself
  // has to refuse an empty list. Without that refusal the existing scheme would be replaced by
  // nothing.
  const std::string nothing[] = {magic, magic + "\x05\x00", "not a scheme", ""};
  for (const std::string& f : nothing) {
    write_win("C:\\bad.qzr", f);
    EXPECT_FALSE(ImportSchemeFile("target", "C:\\bad.qzr")) << f.size();
    EXPECT_EQ(scheme_tree("target"), before);
    EXPECT_FALSE(SettingKeyExists(SchemeKey("~Import~").c_str()));
  }
  EXPECT_FALSE(ImportSchemeFile("target", "C:\\nowhere.qzr"));
  // The loop's last pass left bad.qzr empty. A refused import must not create the scheme it was
  // meant for either.
  EXPECT_FALSE(ImportSchemeFile("fresh", "C:\\bad.qzr"));
  EXPECT_FALSE(SettingKeyExists(SchemeKey("fresh").c_str()));

  // A last record cut short: the records before it make the scheme, values it does
  // not know included.
  const std::string last = EncodeSchemeRecord({"Palette", "RedEffect", 3, num(2)});
  write_win("C:\\cut.qzr", file_bytes({{"Modules\\Star", "Control0", 3, num(12)}, {"", "Future", 3, num(7)}}) +
                               last.substr(0, last.size() - 2));
  ASSERT_TRUE(ImportSchemeFile("target", "C:\\cut.qzr"));
  Tree t = scheme_tree("target");
  EXPECT_EQ(t.at("\\Modules\\Star|Control0").second, num(12));
  EXPECT_EQ(t.at("|Future").second, num(7));
  // An import replaces the scheme and does not merge into it: Polygon was in "target" before and
  // is gone now. The Palette key is missing because its only record was the one cut short.
  EXPECT_FALSE(t.count("\\Modules\\Polygon|"));
  EXPECT_FALSE(t.count("\\Palette|"));
  ASSERT_TRUE(LoadScheme("target"));
  // The file says nothing about modules being on or off. The stored Modules\Star key is enough for
  // the load to enable the module.
  EXPECT_TRUE(g_enabled[kStar]);
  EXPECT_EQ(g_modules[kStar].controls[0].value, 12);
}

// The three channels share one stored cycle rate. Channel 0 holds 40 and channel 2 holds 20; the
// later one is what remains, so all three load as 20.
TEST_F(SchemesTest, SharedCycleRateLoadsAsTheLastChannelWritten) {
  g_enabled[kStar] = true;
  pal->value(kCycleRate, 0) = 40;
  pal->value(kCycleRate, 2) = 20;
  SaveCurrentScheme("cycle");
  // Takes the 40 and 20 out of memory, so that the rates checked below have to come from the
  // stored scheme.
  SetPaletteDefaults(pal);
  ASSERT_TRUE(LoadScheme("cycle"));
  for (int c = 0; c < 3; ++c) EXPECT_EQ(pal->value(kCycleRate, c), 20);
  EXPECT_FALSE(LoadScheme("no such scheme"));
}

TEST_F(SchemesTest, CapturesTakeTheNextFreeNumberWithSourcesSetAndNoRandomModule) {
  g_enabled[kPolygon] = g_enabled[kRandomModule] = true;
  g_modules[kPolygon].controls[1].source = kOscillate;
  // Occupies number 1 by hand, so the two captures must become #2 and #3.
  SaveCurrentScheme("Capture #1");
  CaptureScheme();
  CaptureScheme();
  for (const char* name : {"Capture #2", "Capture #3"}) {
    Tree t = scheme_tree(name);
    EXPECT_TRUE(t.count("\\Modules\\Polygon|")) << name;
    EXPECT_FALSE(t.count("\\Modules\\Random|")) << name;
    // Check1 stores the source of control 1. It is kOscillate in the live settings but kSet in the
    // capture, which holds the control at its value instead of letting it move on.
    EXPECT_EQ(t.at("\\Modules\\Polygon|Check1").second, num(kSet)) << name;
  }
  EXPECT_FALSE(SettingKeyExists(SchemeKey("Capture #4").c_str()));
  // A capture becomes the active scheme, so after two of them the later name stands here.
  EXPECT_EQ(plat::testing::registry_string(HKEY_CURRENT_USER, std::string("Control Panel\\") + kSection, "Active"),
            "Capture #3");
  // The live sources and the Random module are back.
  EXPECT_TRUE(g_enabled[kRandomModule]);
  EXPECT_EQ(g_modules[kPolygon].controls[1].source, kOscillate);
}

TEST_F(SchemesTest, FirstRunCreatesTheDefaultSchemesAndSoundSourcesFallBackToOscillators) {
  // The defaults have to come out complete without an animator attached: "[D] Star" is checked
  // below for its RedEffect value.
  g_palette = nullptr;
  InitModuleTable();
  for (const char* m : {"Bezier", "Cyclic", "Pattern", "Plasma", "Polygon", "Sphere", "Stain", "Star", "Vortex"})
    EXPECT_TRUE(SettingKeyExists(SchemeKey(std::string("[D] ") + m).c_str())) << m;
  EXPECT_TRUE(SchemeUsesRandom(kSoundScheme));
  EXPECT_TRUE(g_enabled[kRandomModule]);
  EXPECT_STREQ(g_scheme_name, kSoundScheme);
  auto star = plat::testing::registry_dword(HKEY_CURRENT_USER, SchemeKey("[D] Star", "Palette"), "RedEffect");
  EXPECT_EQ(star, 0u);

  g_palette = pal;
  HKEY h;
  RegCreateKeyEx(HKEY_CURRENT_USER, SchemeKey("[D] Polygon", "Modules\\Polygon").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                 nullptr, &h, nullptr);
  // Puts kLeft, a sound source, in place of the default scheme's source for control 1. No sound
  // link is open in this test, so the load must give kOscillate instead.
  std::int32_t left = kLeft;
  RegSetValueEx(h, "Check1", 0, REG_BINARY, reinterpret_cast<BYTE*>(&left), 4);
  RegCloseKey(h);
  ASSERT_TRUE(LoadScheme("[D] Polygon"));
  EXPECT_EQ(g_modules[kPolygon].controls[1].source, kOscillate);
}

TEST_F(SchemesTest, AFirstRunEndedEarlyIsWrittenWholeAtTheNextStart) {
  g_palette = nullptr;
  const std::string root = std::string("Control Panel\\") + kSection;
  const char* kModules[] = {"Bezier", "Cyclic", "Pattern", "Plasma", "Polygon", "Sphere", "Stain", "Star", "Vortex"};
  // A scheme counts as whole when its module key exists and one value each can be read from its
  // Palette key and its own key. Testing for keys alone would not do, since a scheme cut short has
  // keys too.
  auto whole = [&](const std::string& scheme, const char* module) {
    return SettingKeyExists(SchemeKey(scheme, std::string("Modules\\") + module).c_str()) &&
           plat::testing::registry_raw(HKEY_CURRENT_USER, SchemeKey(scheme, "Palette"), "BlueIntensitySource") &&
           plat::testing::registry_raw(HKEY_CURRENT_USER, SchemeKey(scheme), "AutoGain");
  };
  // What a first run ended while writing left: its mark, and the first scheme cut short.
  ASSERT_TRUE(WriteRegistryString(HKEY_CURRENT_USER, root.c_str(), "Writing Defaults", "1"));
  HKEY h;
  // Creating the module key also creates "[D] Bezier" and "Saved" above it. With those keys
  // present, the mark is what tells the next start that the defaults are unfinished.
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, SchemeKey("[D] Bezier", "Modules\\Bezier").c_str(), 0, nullptr, 0,
                           KEY_ALL_ACCESS, nullptr, &h, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(h);
  InitModuleTable();
  for (const char* m : kModules) EXPECT_TRUE(whole(std::string("[D] ") + m, m)) << m;
  EXPECT_TRUE(whole(kSoundScheme, "Random"));
  // The mark has to go once all is written. If it stayed, each start would write the defaults
  // again and bring deleted ones back.
  EXPECT_FALSE(plat::testing::registry_raw(HKEY_CURRENT_USER, root, "Writing Defaults"));
  // Once they are whole, a scheme the user deleted stays deleted.
  DeleteScheme("[D] Bezier");
  InitModuleTable();
  EXPECT_FALSE(SettingKeyExists(SchemeKey("[D] Bezier").c_str()));
  EXPECT_TRUE(whole("[D] Vortex", "Vortex"));
}

TEST_F(SchemesTest, AFirstRunEndedByInputOrKilledLeavesAllDefaultsOrNone) {
  const std::string root = std::string("Control Panel\\") + kSection;
  const char* kSchemes[] = {"[D] Bezier", "[D] Cyclic", "[D] Pattern", "[D] Plasma", "[D] Polygon",
                            "[D] Sphere", "[D] Stain",  "[D] Star",    "[D] Vortex", kSoundScheme};
  // Counts the defaults that have both values; ten is the full set, one for each of the nine
  // modules and the sound scheme.
  auto count_whole = [&] {
    int n = 0;
    for (const char* name : kSchemes)
      n += plat::testing::registry_raw(HKEY_CURRENT_USER, SchemeKey(name), "AutoGain").has_value() &&
           plat::testing::registry_raw(HKEY_CURRENT_USER, SchemeKey(name, "Palette"), "BlueIntensitySource").has_value();
    return n;
  };
  // What the next start finds: every default whole, or a first run still to be done.
  auto check_next_start = [&](const char* how) {
    plat::reset_all();  // this process reads what the run left, as the next one would
    // The first run is still to be done when the Saved key is missing or the mark is still there.
    // In any other state all ten schemes must already be whole, before InitModuleTable gets a
    // chance to repair them.
    bool redo = !SettingKeyExists((root + "\\Saved").c_str()) ||
                plat::testing::registry_raw(HKEY_CURRENT_USER, root, "Writing Defaults");
    if (!redo) {
      EXPECT_EQ(count_whole(), 10) << how;
    }
    g_palette = nullptr;
    InitModuleTable();
    EXPECT_EQ(count_whole(), 10) << how;
  };
  // Ended by a key a second in.
  auto r = plat::testing::run_child("quarnix.scr", {"/s"}, "at 1000 key A\nat 30000 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  check_next_start("ended by a key");

  // Killed while it writes them, in a root of its own.
  plat::testing::ScopedRoot fresh;
  {
    plat::testing::Child run("quarnix.scr", {"/s"}, "at 30000 key A\n");
    // Polls about once a millisecond, for some 30 seconds at most, until the child's registry file
    // appears, and then kills it. How far the writing has got by then varies, so the check accepts
    // either outcome.
    for (int wait = 0; wait < 30000 && !std::filesystem::exists(fresh.root() / "HKEY_CURRENT_USER.txt"); ++wait)
      ::usleep(1000);
    run.kill();
  }
  check_next_start("killed");
}

}  // namespace
}  // namespace quarnix
