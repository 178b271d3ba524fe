/*
 * Runs the settings dialog inside the test process from a timed script of keys and clicks, then
 * checks what it left behind. Results are read from two places: the settings stored in the profile
 * file, and the log of events such as sounds played and message boxes shown. Settings are seeded
 * before a run where a test needs a known start. The last part calls the error box directly and
 * compares its texts, with no dialog involved.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "artwork.h"
#include "saver.h"
#include "testing/core/fixture.h"
#include "testing/programs/runner.h"

namespace {

using plat::testing::set_profile_value;

class ConfigTest : public plat::testing::TempRoot {
 protected:
  // "/c" asks the saver for its settings dialog. The result is the program's exit code.
  int run(const std::string& script) { return plat::testing::run_in_process(WinMain, {"/c"}, script, "tazmerel.scr"); }
  // "<missing>" tells a key that was never written from one stored as an empty string.
  std::string value(const char* key) { return profile(kIniFile, kSection, key).value_or("<missing>"); }
  std::vector<std::string> lines(const char* prefix) {
    std::vector<std::string> out;
    for (auto& e : events())
      if (e.rfind(prefix, 0) == 0) out.push_back(e);
    // rfind with position 0 matches at the start only, so these are the events beginning with
    // `prefix`, in log order.
    return out;
  }
  // One file that really plays, made from the built-in chime, and one whose content is plain text,
  // for the failure path.
  void install_sounds() {
    std::vector<std::uint8_t> chime = MakeChime();
    write_win("C:\\Sons\\gong.wav", std::string(chime.begin(), chime.end()));
    write_win("C:\\Sons\\faux.wav", "not a sound");
  }
};

TEST_F(ConfigTest, ScrollBarsAndBoxesAreStoredAsTheSixValues) {
  // The first bar has the focus: three pages left stop at 10, then 2 lines and a page
  // right; the second bar: a page right, a line left, then far past its end.
  std::string script =
      "at 100 key PageUp\nat 110 key PageUp\nat 120 key PageUp\n"
      "at 130 key Right\nat 140 key Right\nat 150 key PageDown\n"
      "at 200 key Tab\nat 210 key PageDown\nat 220 key Left\n"
      "at 300 dlg click 1003\n"
      "at 400 dlg click 1\n";
  EXPECT_EQ(run(script), 0);
  // From the stop at 10: 1 + 1 + 5 more makes 17.
  EXPECT_EQ(value("TimerVisage"), "17");
  // From 1: a page right gives 6, a line left 5.
  EXPECT_EQ(value("TimerAttente"), "5");
  // Empty rather than "<missing>": OK writes the name even when there is none.
  EXPECT_EQ(value("NomFichierSon"), "");
  EXPECT_EQ(value("Son"), "1");
  EXPECT_EQ(value("Transition"), "0");
  EXPECT_EQ(value("TypeFichierSon"), "defaut");

  plat::testing::ScopedRoot fresh;  // a new run starts its clock at 0
  set_profile_value(kIniFile, kSection, "TimerAttente", "98");
  std::string far;
  // Four pages from 98 would reach 118; the bar holds at 100.
  for (int i = 0; i < 4; ++i) far += "at " + std::to_string(100 + i * 10) + " key PageDown\n";
  EXPECT_EQ(run("at 90 key Tab\n" + far + "at 300 dlg click 1\n"), 0);
  EXPECT_EQ(value("TimerAttente"), "100");
}

// TimerAttente is left unset on purpose. It is still missing after Cancel, which shows that
// nothing was written, and OK then stores the value the bar displayed. Both runs share one root,
// so the second sees the first one's settings and its script times carry on from 200.
TEST_F(ConfigTest, StoredValuesComeBackAndCancelKeepsThem) {
  set_profile_value(kIniFile, kSection, "TimerVisage", "55");
  set_profile_value(kIniFile, kSection, "Son", "0");
  set_profile_value(kIniFile, kSection, "Transition", "0");
  set_profile_value(kIniFile, kSection, "TypeFichierSon", "autre");
  set_profile_value(kIniFile, kSection, "NomFichierSon", "C:\\Sons\\gong.wav");
  // Cancel writes nothing, whatever was changed.
  EXPECT_EQ(run("at 100 dlg click 1003\nat 200 dlg click 2\n"), 0);
  EXPECT_EQ(value("Transition"), "0");
  EXPECT_EQ(value("TimerAttente"), "<missing>");
  // With the sound off the sources cannot be chosen; a missing wait shows as 1.
  EXPECT_EQ(run("at 300 dlg click 1009\nat 400 dlg click 1\n"), 0);
  EXPECT_EQ(value("TimerVisage"), "55");
  EXPECT_EQ(value("TimerAttente"), "1");
  EXPECT_EQ(value("Son"), "0");
  EXPECT_EQ(value("Transition"), "0");
  // The click on a disabled source changed nothing.
  EXPECT_EQ(value("TypeFichierSon"), "autre");
  EXPECT_EQ(value("NomFichierSon"), "C:\\Sons\\gong.wav");
}

TEST_F(ConfigTest, BrowsingChoosesTheFileAndTheOtherSource) {
  install_sounds();
  std::string script =
      // The file controls wait for the sound box to be switched off and on again.
      "at 100 dlg click 1002\nat 110 dlg click 1002\n"
      "at 200 dlg click 4\n"
      "at 300 dlg set 1152 C:\\Sons\\gong\n"
      "at 310 dlg click 1\n"
      "at 400 dlg click 1\n";
  EXPECT_EQ(run(script), 0);
  // The name was given without an extension; the file dialog's default one completes it.
  EXPECT_EQ(value("NomFichierSon"), "C:\\Sons\\gong.wav");
  // Nobody clicked the other source: browse() did so itself after the file was chosen.
  EXPECT_EQ(value("TypeFichierSon"), "autre");
  EXPECT_EQ(value("Son"), "1");
}

TEST_F(ConfigTest, PlayButtonPlaysTheChosenSoundOrExplains) {
  install_sounds();
  std::string script =
      "at 100 dlg click 5\n"  // disabled at first: nothing
      "at 150 dlg click 1002\nat 160 dlg click 1002\n"
      "at 200 dlg click 5\n"  // the built-in chime
      "at 300 dlg set 1007 C:\\Sons\\faux.wav\n"
      "at 310 dlg click 1010\n"
      "at 320 dlg click 5\n"  // not a sound: the box
      "at 330 dlg click 1\n"
      "at 400 dlg set 1007 C:\\Sons\\gong.wav\n"
      "at 410 dlg click 5\n"
      "at 500 dlg click 2\n";
  EXPECT_EQ(run(script), 0);
  std::vector<std::string> plays = lines("sound play");
  // Three clicks reach an enabled Play button, but the text file yields a box instead of a sound.
  ASSERT_EQ(plays.size(), 2u);
  // The chime has 15435 frames at 22050 per second, hence 700 ms.
  EXPECT_EQ(plays[0], "sound play memory 700 ms async");
  EXPECT_EQ(plays[1], "sound play C:\\Sons\\gong.wav 700 ms async");
  std::vector<std::string> boxes = lines("messagebox");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].rfind("messagebox Tazmerel Saver | Erreur lors de la lecture du fichier :", 0), 0u) << boxes[0];
}

TEST_F(ConfigTest, DialogStaysOpenWhenControlIniCannotBeWritten) {
  // A folder cannot be opened as a file, so every write to this path fails.
  std::filesystem::create_directories(host("C:\\WINDOWS\\control.ini"));  // a folder in its place
  auto shot = root() / "still-open.png";
  std::string script =
      "at 100 dlg click 1\n"
      "at 200 dlg click 1\n"  // the box's OK
      "at 300 snap " + shot.string() + "\n"
      "at 400 dlg click 2\n";
  EXPECT_EQ(run(script), 0);
  // The picture is taken after the box was closed; Cancel then ends the dialog that was still
  // open.
  EXPECT_TRUE(std::filesystem::exists(shot));
  std::vector<std::string> boxes = lines("messagebox Tazmerel Saver");
  // One box although six values were due, because store() gives up at the first failure.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("control.ini"), std::string::npos) << boxes[0];
}

}  // namespace

namespace {

class ErrorBoxTest : public plat::testing::TempRoot {};

TEST_F(ErrorBoxTest, EachCodeHasItsText) {
  // `last_error` counts for code -1 only. There 5 gives the same refusal as code 5, while 0x70 has
  // no text of its own and is shown as a number, like 1234, which is 0x4d2.
  struct Case {
    long code;
    DWORD last_error;
    std::string start;
  } cases[] = {
      {2, 0, "Erreur lors de la lecture du fichier :\n - le fichier spécifié n'est pas un fichier son valide"},
      {3, 0, "Erreur lors du chargement du fichier son par defaut en mémoire."},
      {5, 0, "Accès au fichier 'control.ini' refusé.\nVous n'avez pas les bons droits."},
      {-1, 5, "Accès au fichier 'control.ini' refusé."},
      {-1, 0x70, "Une erreur indéterminée s'est produite, numéro : 0x00000070.\n"},
      {1234, 0, "Une erreur indéterminée s'est produite, numéro : 0x000004d2."},
  };
  for (const Case& c : cases) {
    // Set anew before each call, so that an error left by the previous box cannot change the text.
    SetLastError(c.last_error);
    FileErrorBox(c.code, nullptr, "control.ini");
  }
  std::vector<std::string> boxes;
  for (auto& e : events())
    if (e.rfind("messagebox ", 0) == 0) boxes.push_back(e);
  ASSERT_EQ(boxes.size(), std::size(cases));
  for (size_t i = 0; i < boxes.size(); ++i) {
    // The event line shows line breaks as spaces.
    std::string start = cases[i].start;
    for (char& ch : start)
      if (ch == '\n') ch = ' ';
    // Compares the beginning alone, since a text may go on after it.
    EXPECT_EQ(boxes[i].rfind("messagebox Tazmerel Saver | " + start, 0), 0u) << boxes[i];
  }
}

}  // namespace
