// The settings form under scripts: every page edited and the values stored on OK (and
// read back on the next start), Cancel and Defaults, the form's refusals and messages,
// the pattern and path editors.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "settings.h"
#include "settings_form.h"
#include "testing/core/fixture.h"
#include "testing/programs/runner.h"

namespace life {
namespace {

using plat::testing::run_child;

// The form's inside starts at this screen place (the form stands at the top-left).
constexpr int kX = 3, kY = 21;
std::string click(int at, int x, int y) {
  return "at " + std::to_string(at) + " click left " + std::to_string(kX + x) + " " + std::to_string(kY + y) + "\n";
}

class VozoSettingsForm : public plat::testing::TempRoot {
 protected:
  std::string get(const char* key) { return forms::GetSetting(kApp, kSection, key, "<none>"); }
  bool said(const std::string& text) {
    auto ev = events();
    return std::any_of(ev.begin(), ev.end(), [&](const std::string& l) {
      return l.rfind("messagebox ", 0) == 0 && l.find("| " + text + " ->") != std::string::npos;
    });
  }
};

// On the General page a control that starts inside a frame ends inside it too, so no
// control paints over the frame's line.
TEST_F(VozoSettingsForm, GeneralControlsStayInsideTheirFrames) {
  LifeRulesForm f;
  f.ShowPage(LifeRulesForm::kGeneral);
  std::vector<std::string> out;
  for (const forms::Frame* frame : {&f.fraExt, &f.fraPop, &f.fraMut, &f.fraMouse, &f.fraEpi, &f.fraDeath, &f.fraCB})
    for (const forms::Control* c : f.Controls()) {
      if (c == frame || !c->Visible() || c->Left() <= frame->Left() || c->Top() <= frame->Top() ||
          c->Left() >= frame->Left() + frame->Width() || c->Top() >= frame->Top() + frame->Height())
        continue;
      if (c->Left() + c->Width() > frame->Left() + frame->Width() ||
          c->Top() + c->Height() > frame->Top() + frame->Height())
        out.push_back(c->Name() + " in " + frame->Name());
    }
  EXPECT_TRUE(out.empty()) << ::testing::PrintToString(out);
}

TEST_F(VozoSettingsForm, AColourBoxOpensTheColourDialog) {
  // Colour 1's box: the dialog's colour is stored on OK; a cancelled dialog keeps colour 2.
  std::string script = std::string("at 100 dlg select 10 2\n") + click(300, 420, 210) +
                       "at 400 dlg set 706 \"1\"\nat 410 dlg set 707 \"2\"\nat 420 dlg set 708 \"3\"\n"
                       "at 500 dlg click 1\n" +
                       click(600, 474, 210) + "at 700 dlg set 706 \"9\"\nat 800 dlg click 2\n"
                       "at 900 dlg click 1\nat 2000 expect-exit 0\n";
  auto r = run_child("Vozo.scr", {"/c"}, script);
  ASSERT_EQ(r.exit_code, 0) << r.output;
  Settings s = LoadSettings();
  EXPECT_EQ(s.colors[1], RGB(1, 2, 3));
  EXPECT_EQ(s.colors[2], DefaultColors()[2]);
}

TEST_F(VozoSettingsForm, EveryPageIsStoredOnOkAndComesBack) {
  std::string script =
      std::string("at 100 dlg select 10 1\n") +  // General
      "at 200 dlg check 203 1\nat 210 dlg check 208 1\nat 220 dlg check 211 1\nat 230 dlg check 220 1\n"
      "at 240 dlg set 221 \"37\"\nat 250 dlg set 223 \"25\"\nat 260 dlg check 225 1\nat 270 dlg check 226 1\n"
      "at 280 dlg set 227 \"12\"\nat 290 dlg click 232\nat 300 dlg set 236 \"80\"\nat 310 dlg set 238 \"5\"\n"
      "at 320 dlg check 240 1\nat 330 dlg set 241 \"9\"\nat 340 dlg check 214 1\nat 350 dlg check 243 1\n"
      "at 360 dlg set 244 \"33\"\nat 370 dlg check 246 1\n" +
      std::string("at 400 dlg select 10 2\n") +  // Initial pattern: size 7, a new pattern, one cell drawn
      "at 500 dlg set 301 \"7\"\nat 510 dlg click 313\nat 600 dlg click 6\n" + click(700, 8 + 18, 36 + 18) +
      std::string("at 800 dlg select 10 3\n") +  // Rules
      "at 900 dlg check 402 1\nat 910 dlg check 411 1\nat 920 dlg check 412 0\nat 930 dlg check 420 0\n"
      "at 940 dlg check 440 1\nat 950 dlg check 441 0\nat 960 dlg check 430 1\nat 970 dlg check 437 1\n"
      "at 980 dlg click 443\n" +
      std::string("at 1000 dlg select 10 4\n") +  // Path
      "at 1100 dlg select 501 2\nat 1110 dlg check 521 1\nat 1120 dlg check 522 1\nat 1130 dlg check 523 1\n"
      "at 1140 dlg check 524 1\nat 1150 dlg set 525 \"3\"\nat 1160 dlg set 527 \"0\"\n"
      "at 1300 dlg click 1\nat 2000 expect-exit 0\n";
  auto r = run_child("Vozo.scr", {"/c"}, script);
  ASSERT_EQ(r.exit_code, 0) << r.output;

  Settings s = LoadSettings();
  Settings want;
  want.extinct = 2, want.population = 3, want.mouse = 2, want.cycle_mutation = true, want.mutate_in_cycle = 37;
  want.delay = 25, want.sound = true, want.epidemics = true, want.epidemic_cycle = 12, want.epidemic_type = 2;
  want.epidemic_factor = 80, want.password_delay = 5, want.mortality = true, want.max_age = 9, want.cb_type = 1;
  want.cb_invert = true, want.cb_interval = 33, want.cb_progressive = true;
  want.pattern = MakePattern(7);
  want.pattern.set(0, 0, true);
  want.use_logical = true, want.rule = 0b000001010, want.neighbours = 0xFE, want.random_rule = true;
  want.toroidal = false, want.logical_rules = {129};
  want.path_reverse = want.path_back_track = want.path_cls = want.path_center = true;
  want.scale = 3, want.padding = 0;
  EXPECT_EQ(s.pattern, want.pattern) << FormatPattern(s.pattern);
  EXPECT_EQ(s.logical_rules, want.logical_rules);
  EXPECT_TRUE(s == want);
  EXPECT_EQ(get("Epidemics"), "True");
  EXPECT_EQ(get("Use logical rule"), "True");
  EXPECT_EQ(get("Size"), "7");
  EXPECT_EQ(read_win("C:\\WINDOWS\\SYSTEM\\life.pth"), FormatPath(PresetPath(Preset::Horizontal)));

  // The next start shows them: OK at once writes the same values again.
  ASSERT_EQ(run_child("Vozo.scr", {"/c"}, "at 300 dlg click 1\nat 1000 expect-exit 0\n").exit_code, 0);
  EXPECT_TRUE(LoadSettings() == want);
  EXPECT_EQ(read_win("C:\\WINDOWS\\SYSTEM\\life.pth"), FormatPath(PresetPath(Preset::Horizontal)));
}

// A hand-edited rule list with one bad entry: the form shows the good rules and OK
// stores them again, instead of an empty list.
TEST_F(VozoSettingsForm, OkKeepsTheGoodEntriesOfAStoredRuleList) {
  forms::SaveSetting(kApp, kSection, "Logical rules", "24,x1,129");
  ASSERT_EQ(run_child("Vozo.scr", {"/c"}, "at 300 dlg click 1\nat 1000 expect-exit 0\n").exit_code, 0);
  EXPECT_EQ(get("Logical rules"), "24,129");
}

TEST_F(VozoSettingsForm, CancelWritesNothingAndDefaultsDeletesOnlyThisProgramsSettings) {
  auto r = run_child("Vozo.scr", {"/c"}, "at 200 dlg set 223 \"99\"\nat 300 dlg click 2\nat 1000 expect-exit 0\n");
  ASSERT_EQ(r.exit_code, 0) << r.output;
  EXPECT_EQ(get("Delay"), "<none>");

  forms::SaveSetting(kApp, kSection, "Delay", "40");
  forms::SaveSetting(kApp, "Didudo", "Speed", "3");
  forms::SaveSetting("Other", "Vozo", "Delay", "7");
  r = run_child("Vozo.scr", {"/c"}, "at 200 dlg click 12\nat 300 dlg click 7\nat 400 dlg click 2\nat 1000 expect-exit 0\n");
  ASSERT_EQ(r.exit_code, 0) << r.output;
  EXPECT_EQ(get("Delay"), "40");  // answered no
  r = run_child("Vozo.scr", {"/c"}, "at 200 dlg click 12\nat 300 dlg click 6\nat 400 dlg click 2\nat 1000 expect-exit 0\n");
  ASSERT_EQ(r.exit_code, 0) << r.output;
  EXPECT_TRUE(said("Reset all settings to their default values?"));
  EXPECT_EQ(get("Delay"), "<none>");
  EXPECT_EQ(forms::GetSetting(kApp, "Didudo", "Speed"), "3");
  EXPECT_EQ(forms::GetSetting("Other", "Vozo", "Delay"), "7");
}

// By keys alone: Tab three times to Help, Space, OK on the message about the missing
// help file; the form has its focus back on Help, so Tab and then Escape (Cancel) work.
TEST_F(VozoSettingsForm, KeysWorkAfterTheHelpMessage) {
  auto r = run_child("Vozo.scr", {"/c"},
                     "at 200 key Tab\nat 250 key Tab\nat 300 key Tab\nat 400 key space\nat 500 dlg click 1\n"
                     "at 600 key Tab\nat 700 key Escape\nat 2000 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  auto ev = events();
  EXPECT_TRUE(std::any_of(ev.begin(), ev.end(), [](const std::string& l) {
    return l.find("Cannot find the help file") != std::string::npos;
  }));
  EXPECT_EQ(get("Delay"), "<none>");  // left by Cancel
}

TEST_F(VozoSettingsForm, RefusalsAndMessages) {
  // Fewer than three counted neighbours, a rule twice, a size beyond 32.
  std::string script =
      "at 100 dlg check 420 0\nat 110 dlg check 421 0\nat 120 dlg check 422 0\nat 130 dlg check 423 0\n"
      "at 140 dlg check 424 0\nat 150 dlg check 425 0\nat 300 dlg click 1\n"  // the sixth is refused
      "at 400 dlg check 433 1\nat 410 dlg click 443\nat 420 dlg click 443\nat 500 dlg click 1\n"
      "at 600 dlg set 301 \"40\"\nat 700 dlg click 1\n"
      "at 800 dlg click 1\nat 1500 expect-exit 0\n";
  auto r = run_child("Vozo.scr", {"/c"}, script);
  ASSERT_EQ(r.exit_code, 0) << r.output;
  EXPECT_TRUE(said("You must have at least 3 neigbours selected."));
  EXPECT_TRUE(said("This rule already exists."));
  EXPECT_TRUE(said("Size clipped to 32x32"));
  EXPECT_EQ(get("Neighbours"), std::to_string(0b11100000));
  EXPECT_EQ(get("Logical rules"), "8");
  EXPECT_EQ(get("Size"), "32");
  EXPECT_EQ(ParsePattern(get("Pattern")).size, 32);
}

TEST_F(VozoSettingsForm, StoredPatternTooLargeIsClippedWithTheMessage) {
  std::string row(40, '1'), text;
  for (int y = 0; y < 40; ++y) text += (y ? "/" : "") + row;
  forms::SaveSetting(kApp, kSection, "Pattern", text);
  auto r = run_child("Vozo.scr", {"/c"}, "at 300 dlg click 1\nat 400 dlg click 1\nat 1000 expect-exit 0\n");
  ASSERT_EQ(r.exit_code, 0) << r.output;
  EXPECT_TRUE(said("Size clipped to 32x32"));
  Pattern p = ParsePattern(get("Pattern"));
  EXPECT_EQ(p.size, 32);
  EXPECT_EQ(std::count(p.cells.begin(), p.cells.end(), 1), 32 * 32);
}

// The stored "Size" sizes the pattern read back: cut to the cells that fit, grown with
// dead cells, and held to 32 with the message.
TEST_F(VozoSettingsForm, StoredSizeSizesThePattern) {
  forms::SaveSetting(kApp, kSection, "Pattern", "111/111/111");
  const struct { const char* size; int want, alive; bool clipped; } cases[] = {
      {"2", 2, 4, false}, {"6", 6, 9, false}, {"3", 3, 9, false}, {"40", 32, 9, true}, {"x", 3, 9, false}};
  for (const auto& c : cases) {
    forms::SaveSetting(kApp, kSection, "Size", c.size);
    bool clipped = false;
    const Pattern p = LoadSettings(&clipped).pattern;
    EXPECT_EQ(p.size, c.want) << c.size;
    EXPECT_EQ(std::count(p.cells.begin(), p.cells.end(), 1), c.alive) << c.size;
    EXPECT_EQ(clipped, c.clipped) << c.size;
  }
}

TEST_F(VozoSettingsForm, PathEditorMakesACustomPath) {
  std::string script = std::string("at 100 dlg select 10 4\nat 200 dlg click 511\n") +
                       click(300, 10 + 32, 66 + 24) +
                       click(400, 10 + 160, 66 + 120) + click(500, 10 + 288, 66 + 24) +
                       "at 600 dlg click 512\nat 1200 dlg click 513\nat 1300 dlg click 1\nat 2000 expect-exit 0\n";
  auto r = run_child("Vozo.scr", {"/c"}, script);
  ASSERT_EQ(r.exit_code, 0) << r.output;
  auto p = ParsePath(read_win("C:\\WINDOWS\\SYSTEM\\life.pth").value_or(""));
  ASSERT_TRUE(p);
  ASSERT_EQ(p->size(), 3u);
  EXPECT_EQ((*p)[0], (Node{100, 100}));
  EXPECT_EQ((*p)[1], (Node{500, 500}));
  EXPECT_EQ((*p)[2], (Node{900, 100}));
}

}  // namespace
}  // namespace life
