// OVRELLIX.SCR: its command line, fitting, the pixel-exact drift, the picture list and
// whole runs over pictures written here (good, damaged and missing).
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include <unistd.h>

#include "installed_library.h"
#include "nview_binding.h"
#include "saver_form.h"
#include "settings_forms.h"
#include "slideshow.h"
#include "test_jpeg.h"
#include "testing/core/fixture.h"
#include "testing/programs/runner.h"
#include "testing/programs/saver_password.h"
#include "testing/programs/snapshot.h"

namespace {

using namespace ovrelle;
using nview::testing::Near;
using nview::testing::SolidJpeg;

TEST(OvrellixCommandLine, FirstWordWithoutItsFirstCharacter) {
  struct Case {
    std::vector<std::string> args;
    Mode mode;
  } cases[] = {
      {{}, Mode::Settings},      {{"/c"}, Mode::Settings},    {{"-C"}, Mode::Settings},
      {{"/"}, Mode::Settings},   {{"/a", "12"}, Mode::ChangePassword},
      {{"/p", "5"}, Mode::Preview}, {{"-P"}, Mode::Preview},  {{"/s"}, Mode::Run},
      {{"-S"}, Mode::Run},       {{"xs"}, Mode::Run},         {{"/c:123"}, Mode::Run},
  };
  for (const auto& c : cases) EXPECT_EQ(ModeOf(c.args), c.mode) << (c.args.empty() ? "(none)" : c.args[0]);
}

TEST(OvrellixFit, TwoThirdsOfEachSideHalvesToEven) {
  struct Case {
    int w, h, fw, fh, width, height;
    bool stretched;
  } cases[] = {
      {100, 50, 640, 480, 100, 50, false},    // small: its own size
      {426, 320, 640, 480, 426, 320, false},  // just inside two thirds
      {1000, 500, 640, 480, 427, 213, true},  // wide: two thirds of the width
      {300, 900, 640, 480, 107, 320, true},   // high: two thirds of the height
      {2000, 1900, 640, 480, 337, 320, true}, // both: width first, then height
      {400, 5, 300, 300, 200, 2, true},       // 2.5 rounds to 2
      {400, 7, 300, 300, 200, 4, true},       // 3.5 rounds to 4
      {200, 100, 300, 300, 200, 100, false},  // exactly two thirds is kept
      {0, 10, 640, 480, 0, 0, false},
  };
  for (auto c : cases) {
    Fit f = FitPicture(c.w, c.h, c.fw, c.fh);
    EXPECT_EQ(f.width, c.width) << c.w << "x" << c.h;
    EXPECT_EQ(f.height, c.height) << c.w << "x" << c.h;
    EXPECT_EQ(f.stretched, c.stretched) << c.w << "x" << c.h;
  }
  EXPECT_EQ(ClampDisplayTime(1), 5);
  EXPECT_EQ(ClampDisplayTime(-7), 5);
  EXPECT_EQ(ClampDisplayTime(60), 60);
  EXPECT_EQ(ClampDisplayTime(100000), 600);
}

// The drift drawn through the real canvas: after every tick the picture's rectangle
// is lit and every other pixel black (no trail, nothing cut off), the picture turns in
// the tick it touches an edge, and the first drawing is wiped at once. In the tick
// after a turn the line the picture left is cleared one tick late (the picture covers
// it again in the next one), so only then may the previous rectangle still show.
TEST(OvrellixDrift, EveryTickLeavesOnlyThePicture) {
  plat::testing::ScopedRoot root;
  const int fw = 40, fh = 30, w = 9, h = 5;
  vcl::TBitmap form, pic;
  form.SetSize(fw, fh);
  pic.SetSize(w, h);
  pic.Canvas().Brush.Color = vcl::clWhite;
  pic.Canvas().FillRect(vcl::Rect(0, 0, w, h));
  vcl::TCanvas& c = form.Canvas();
  c.Pen.Color = vcl::clBlack;
  Drift d;
  d.Start(fw, fh, w, h);
  EXPECT_EQ(d.PicX, 15);
  EXPECT_EQ(d.PicY, 12);
  int min_x = fw, max_x = 0, min_y = fh, max_y = 0, turns_x = 0, turns_y = 0;
  vcl::TRect prev{};
  bool turned = false;
  for (int tick = 0; tick < 200; ++tick) {
    bool was_left = d.MovingLeft, was_up = d.MovingUp;
    Drift::Step s = d.Tick(fw, fh, w, h);
    for (const Line& l : s.clear) {
      c.MoveTo(l.x0, l.y0);
      c.LineTo(l.x1, l.y1);
    }
    c.Draw(s.draw.left, s.draw.top, pic);
    if (s.repaint_all) {
      ASSERT_EQ(tick, 0);
      c.Brush.Color = vcl::clBlack;
      c.FillRect(vcl::Rect(0, 0, fw, fh));
      continue;
    }
    vcl::TRect r = s.draw;
    bool after_turn = turned;
    turned = was_left != d.MovingLeft || was_up != d.MovingUp;
    turns_x += was_left != d.MovingLeft;
    turns_y += was_up != d.MovingUp;
    vcl::TRect before = prev;
    prev = r;
    ASSERT_GE(r.left, 0);
    ASSERT_GE(r.top, 0);
    ASSERT_LE(r.right, fw);
    ASSERT_LE(r.bottom, fh);
    min_x = std::min<int>(min_x, r.left), max_x = std::max<int>(max_x, r.right);
    min_y = std::min<int>(min_y, r.top), max_y = std::max<int>(max_y, r.bottom);
    if (tick == 1) continue;  // drawn over the wiped form: nothing to clear yet
    for (int y = 0; y < fh; ++y)
      for (int x = 0; x < fw; ++x) {
        bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        bool stale = after_turn && x >= before.left && x < before.right && y >= before.top && y < before.bottom;
        if (stale && !inside) continue;
        ASSERT_EQ(c.Pixel(x, y) & 0xFFFFFF, inside ? 0xFFFFFFu : 0u) << "tick " << tick << " at " << x << "," << y;
      }
  }
  // Edge to edge on both axes, turning at each.
  EXPECT_EQ(min_x, 0);
  EXPECT_EQ(max_x, fw);
  EXPECT_EQ(min_y, 0);
  EXPECT_EQ(max_y, fh);
  EXPECT_GE(turns_x, 4);
  EXPECT_GE(turns_y, 6);
}

// The turn happens exactly at the edges: left edge 0 and right edge FW are reached
// and never passed.
TEST(OvrellixDrift, TurnsExactlyAtTheEdges) {
  Drift d;
  d.Start(20, 10, 6, 4);
  std::vector<int> xs;
  for (int i = 0; i < 30; ++i) {
    d.Tick(20, 10, 6, 4);
    xs.push_back(d.PicX);
  }
  // From 7 right to 14 (right edge 20), back to 0, then right again.
  std::vector<int> want;
  for (int x = 8; x <= 14; ++x) want.push_back(x);
  for (int x = 13; x >= 0; --x) want.push_back(x);
  for (int x = 1; want.size() < 30; ++x) want.push_back(x);
  EXPECT_EQ(xs, want);
}

class OvrellixForm : public plat::testing::TempRoot {
 protected:
  void SetUp() override {
    ::setenv("SAVERS_SCREEN", "320x240x32", 1);
    TempRoot::SetUp();
    ovrelle::testing::InstallBuiltLibrary();
    ASSERT_TRUE(ovrelle::BindNviewLib());
  }
  void TearDown() override {
    TempRoot::TearDown();
    ::unsetenv("SAVERS_SCREEN");
  }
  void settings(const std::string& dir, std::optional<int> seconds) {
    vcl::TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kSettingsKey, true));
    reg.WriteString("Directory", dir);
    if (seconds) reg.WriteInteger("Display Time", *seconds);
  }
};

TEST_F(OvrellixForm, ReadsTheKeyAndListsTheFolder) {
  write_win("C:\\PICS\\ONE.JPG", SolidJpeg(10, 10, 0xFF0000));
  write_win("C:\\PICS\\two.jpg", SolidJpeg(10, 10, 0x00FF00));
  write_win("C:\\PICS\\NOTES.TXT", "x");
  struct { std::optional<int> stored; UINT interval; } cases[] = {{30, 30000}, {1, 5000}, {9999, 600000}, {std::nullopt, 60000}};
  for (auto c : cases) {
    settings("C:\\PICS\\", c.stored);
    {
      vcl::TRegistry reg;
      reg.OpenKey(kSettingsKey, false);
    }
    auto form = vcl::CreateForm<TForm2>();
    EXPECT_EQ(form->Directory, "C:\\PICS\\");
    EXPECT_EQ(form->Timer3.Interval(), c.interval);
    std::multiset<std::string> names(form->PictureList.begin(), form->PictureList.end());
    EXPECT_EQ(names.size(), 2u);
    EXPECT_EQ(names.count("C:\\PICS\\ONE.JPG") + names.count("C:\\PICS\\two.jpg"), 2u);
    EXPECT_EQ(form->PictureWidth(), 10);
    form->Close();
    RegDeleteKey(HKEY_CURRENT_USER, kSettingsKey);
  }
  // No key: the current folder and one second.
  auto form = vcl::CreateForm<TForm2>();
  EXPECT_EQ(form->Directory, "");
  EXPECT_EQ(form->Timer3.Interval(), 1000u);
  form->Close();
}

// A folder of broken files: each is tried once per call and the form stays black; one
// good picture among them is always the one shown.
TEST_F(OvrellixForm, BrokenPicturesAreSkippedOncePerCall) {
  std::string good = SolidJpeg(30, 20, 0x0000FF);
  write_win("C:\\PICS\\CUT.JPG", good.substr(0, good.size() / 2));
  write_win("C:\\PICS\\TEXT.JPG", "no picture");
  write_win("C:\\PICS\\EMPTY.JPG", "");
  settings("C:\\PICS\\", 5);
  auto form = vcl::CreateForm<TForm2>();
  EXPECT_EQ(form->PictureList.size(), 3u);
  EXPECT_EQ(form->PictureWidth(), 0);
  form->ShowNextPicture();
  form->MovePicture();
  form->Close();
  write_win("C:\\PICS\\GOOD.JPG", good);
  auto again = vcl::CreateForm<TForm2>();
  for (int i = 0; i < 8; ++i) {
    again->ShowNextPicture();
    EXPECT_EQ(again->PictureWidth(), 30);
    EXPECT_EQ(again->PictureHeight(), 20);
  }
  again->Close();
}

class OvrellixRun : public OvrellixForm {
 protected:
  // The lit pixels of a snapshot: their bounding box and their colours.
  struct Lit {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    int count = 0;
    std::uint32_t first = 0;
  };
  Lit lit(const std::string& png) {
    plat::testing::Picture p = plat::testing::read_png((root() / png).string());
    Lit l;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x)
        if (p.at(x, y) != 0) {
          if (!l.count) l.first = p.at(x, y);
          ++l.count;
          l.left = std::min(l.left, x), l.top = std::min(l.top, y);
          l.right = std::max(l.right, x + 1), l.bottom = std::max(l.bottom, y + 1);
        }
    return l;
  }
  std::string snaps(std::initializer_list<int> times) {
    std::string s;
    for (int t : times) s += "at " + std::to_string(t) + " snap " + (root() / ("s" + std::to_string(t) + ".png")).string() + "\n";
    return s;
  }
};

// Two pictures of different colours, one wider than two thirds of the screen: each
// snapshot shows one clean rectangle of the shown size; it moves, and the picture
// changes after the display time.
TEST_F(OvrellixRun, PicturesDriftAndChange) {
  write_win("C:\\PICS\\RED.JPG", SolidJpeg(60, 40, 0xFF0000));
  write_win("C:\\PICS\\WIDE.JPG", SolidJpeg(300, 60, 0x00FF00));  // shown 213 × 43 (42.6)
  settings("C:\\PICS\\", 5);
  std::string script = snaps({1000, 1400, 6500, 11500, 16500, 21500, 26500}) +
                       "at 26600 key Escape\nat 27000 expect-exit 0\n";
  auto r = plat::testing::run_child("OVRELLIX.SCR", {"/s"}, script);
  ASSERT_EQ(r.exit_code, 0) << r.output;
  std::set<std::uint32_t> colours;
  Lit a = lit("s1000.png"), b = lit("s1400.png");
  EXPECT_NE(a.left, b.left);
  for (int t : {1000, 1400, 6500, 11500, 16500, 21500, 26500}) {
    Lit l = lit("s" + std::to_string(t) + ".png");
    ASSERT_GT(l.count, 0) << t;
    int w = l.right - l.left, h = l.bottom - l.top;
    EXPECT_EQ(l.count, w * h) << t << ": a single full rectangle";
    bool red = Near(l.first, 0xFF0000, 12), green = Near(l.first, 0x00FF00, 12);
    EXPECT_TRUE(red || green) << std::hex << l.first;
    if (red) {
      EXPECT_TRUE(w == 60 && h == 40) << t << ": " << w << "x" << h;
    }
    if (green) {
      EXPECT_TRUE(w == 213 && h == 43) << t << ": " << w << "x" << h;
    }
    colours.insert(red ? 1 : 2);
  }
  EXPECT_EQ(colours.size(), 2u) << "the picture changes";
}

// Only damaged pictures: the screen stays black and the saver runs until input.
TEST_F(OvrellixRun, DamagedFolderStaysBlack) {
  std::string good = SolidJpeg(40, 40, 0xFFFFFF);
  write_win("C:\\PICS\\CUT.JPG", good.substr(0, 200));
  write_win("C:\\PICS\\JUNK.JPG", std::string(5000, '\xFF'));
  settings("C:\\PICS\\", 5);
  auto r = plat::testing::run_child("OVRELLIX.SCR", {"/s"}, snaps({700, 6000}) + "at 6100 key a\nat 6500 expect-exit 0\n");
  ASSERT_EQ(r.exit_code, 0) << r.output;
  EXPECT_EQ(lit("s700.png").count, 0);
  EXPECT_EQ(lit("s6000.png").count, 0);
}

// A FIFO named like a picture is passed over without waiting on it: the good picture
// shows and a key still ends the run.
TEST_F(OvrellixRun, AFifoInTheFolderIsSkipped) {
  plat::testing::make_win_fifo("C:\\PICS\\a.jpg");
  write_win("C:\\PICS\\GOOD.JPG", SolidJpeg(40, 30, 0xFF0000));
  settings("C:\\PICS\\", 1);
  auto r = plat::testing::run_child("OVRELLIX.SCR", {"/s"}, snaps({700, 2500}) + "at 2600 key a\nat 3000 expect-exit 0\n");
  ASSERT_EQ(r.exit_code, 0) << r.output;
  for (int t : {700, 2500}) {
    Lit l = lit("s" + std::to_string(t) + ".png");
    EXPECT_EQ(l.count, 40 * 30) << t;
    EXPECT_TRUE(Near(l.first, 0xFF0000, 12)) << t;
  }
}

// Three moves are tolerated; a fourth within the second ends. With the password on, a
// refused password leaves it running.
TEST_F(OvrellixRun, InputEndsItUnlessThePasswordIsRefused) {
  settings("C:\\NONE\\", 5);
  auto r = plat::testing::run_child("OVRELLIX.SCR", {"/s"},
                                    "at 300 move 1 1\nat 310 move 2 2\nat 320 move 3 3\nat 800 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 99);
  r = plat::testing::run_child("OVRELLIX.SCR", {"/s"},
                               "at 300 move 1 1\nat 310 move 2 2\nat 320 move 3 3\nat 330 move 4 4\nat 800 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  r = plat::testing::run_child("OVRELLIX.SCR", {"/s"}, "at 300 click left 5 5\nat 800 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;

  vcl::TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("Control Panel\\desktop", true));
  reg.WriteInteger("ScreenSaveUsePassword", 1);
  reg.CloseKey();
  r = plat::testing::run_child("OVRELLIX.SCR", {"/s"}, "at 300 key a\nat 600 dlg click 2\nat 1500 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 99);
  bool cancelled = false;
  for (const auto& e : events()) cancelled |= e.find("password verify -> cancelled") != std::string::npos;
  EXPECT_TRUE(cancelled);
}

// "/p" does nothing; "/a" asks for the new Windows saver password; a second copy
// brings the first to the front and ends.
// The library is bound when the program starts, from its own folder or the system
// folder. Started from the folder of built programs it finds the library built beside
// it; a copy in a folder of the user's or installed in the root without the library
// stops at once, whatever the command line.
TEST_F(OvrellixRun, LibraryBesideTheProgramOrInstalled) {
  std::filesystem::remove(host("C:\\WINDOWS\\SYSTEM\\NVIEWLIB.DLL"));
  auto built = plat::testing::run_child("OVRELLIX.SCR", {"/s"}, "at 300 click left 5 5\nat 2000 expect-exit 0\n");
  EXPECT_EQ(built.exit_code, 0) << built.output;

  const auto bin = plat::paths::bin_dir();
  const auto outside = std::filesystem::temp_directory_path() / ("ovrellix-" + std::to_string(::getpid()));
  std::filesystem::create_directories(outside);
  std::filesystem::copy_file(bin / "OVRELLIX.SCR", outside / "OVRELLIX.SCR",
                             std::filesystem::copy_options::overwrite_existing);
  std::filesystem::copy_file(bin / "OVRELLIX.SCR", host("C:\\WINDOWS\\SYSTEM\\OVRELLIX.SCR"));
  const std::string copies[] = {(outside / "OVRELLIX.SCR").string(),
                                host("C:\\WINDOWS\\SYSTEM\\OVRELLIX.SCR").string()};
  for (const auto& program : copies)
    for (const char* arg : {"/s", "/c"}) {
      auto r = plat::testing::run_child(program, {arg}, "at 300 dlg click 1\nat 2000 expect-exit 1\n");
      EXPECT_EQ(r.exit_code, 1) << program << " " << arg << r.output;
    }
  int said = 0;
  for (const auto& e : events()) said += e.find(ovrelle::kMissingLibraryText) != std::string::npos;
  EXPECT_EQ(said, 4);
  EXPECT_FALSE(FindWindow("TForm2", nullptr));

  // Beside the copy in the user's folder, the library is found there.
  std::filesystem::copy_file(bin / "NVIEWLIB.DLL", outside / "NVIEWLIB.DLL",
                             std::filesystem::copy_options::overwrite_existing);
  auto beside = plat::testing::run_child(copies[0], {"/s"}, "at 300 click left 5 5\nat 2000 expect-exit 0\n");
  EXPECT_EQ(beside.exit_code, 0) << beside.output;
  std::error_code ec;
  std::filesystem::remove_all(outside, ec);
}

// "/a" with the handle of a window of another program: the change dialog has no owner
// and stores the digest of the new password.
TEST_F(OvrellixRun, PasswordChangeForAForeignWindowStoresTheDigest) {
  auto r = plat::testing::change_saver_password("OVRELLIX.SCR", {"/a", "4711"}, "secret");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_TRUE(plat::testing::saver_password_is("secret"));
  EXPECT_FALSE(plat::testing::saver_password_is("other"));
}

TEST_F(OvrellixRun, PreviewPasswordAndSecondCopyEndAtOnce) {
  auto r = plat::testing::run_child("OVRELLIX.SCR", {"/p", "123"}, "at 2000 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  r = plat::testing::run_child("OVRELLIX.SCR", {"-A", "77"}, "at 300 dlg click 2\nat 2000 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  bool asked = false;
  for (const auto& e : events()) asked |= e == "password change SCRSAVE -> cancelled";
  EXPECT_TRUE(asked);
  // The first copy runs until the test ends it: on the virtual clock a scripted end
  // could come before the test has looked, however late it is scripted.
  plat::testing::Child first("OVRELLIX.SCR", {"/s"});
  bool up = false;
  for (int i = 0; i < 200 && !up; ++i) {
    up = FindWindow("TForm2", nullptr) != nullptr;
    if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(up);
  r = plat::testing::run_child("OVRELLIX.SCR", {"/s"}, "at 5000 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_TRUE(first.running());
  first.kill();
}

class OvrellixSettings : public OvrellixForm {
 protected:
  // A script's quoted text: backslashes doubled.
  static std::string quoted(const std::string& s) {
    std::string q = "\"";
    for (char c : s) q += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return q + "\"";
  }
  std::optional<std::string> stored_dir() {
    return plat::testing::registry_string(HKEY_CURRENT_USER, kSettingsKey, "Directory");
  }
  std::optional<std::uint32_t> stored_time() {
    return plat::testing::registry_dword(HKEY_CURRENT_USER, kSettingsKey, "Display Time");
  }
};

// "/c": OK stores the folder with one final backslash and the seconds held to 5..600.
TEST_F(OvrellixSettings, OkStoresTheFolderAndTheTime) {
  write_win("C:\\PICS\\A.JPG", "x");
  struct Case {
    const char *typed, *seconds, *dir;
    std::uint32_t time;
  } cases[] = {
      {"C:\\PICS", "30", "C:\\PICS\\", 30},
      {"C:\\PICS\\", "600", "C:\\PICS\\", 600},
      {"c:\\pics", "9999", "c:\\pics\\", 600},
      {"C:\\PICS", "abc", "C:\\PICS\\", 5},
  };
  for (auto c : cases) {
    auto r = plat::testing::run_child("OVRELLIX.SCR", {"/c"},
                                      "at 300 dlg set 102 " + quoted(c.typed) + "\nat 400 dlg set 105 \"" +
                                          c.seconds + "\"\nat 500 dlg click 1\nat 1000 expect-exit 0\n");
    EXPECT_EQ(r.exit_code, 0) << c.typed << r.output;
    EXPECT_EQ(stored_dir(), c.dir) << c.typed;
    EXPECT_EQ(stored_time(), c.time) << c.seconds;
  }
}

// A folder that does not exist keeps the form open and writes nothing; the form shows
// the stored values; Cancel writes nothing.
TEST_F(OvrellixSettings, BadFolderOrCancelWritesNothing) {
  auto r = plat::testing::run_child("OVRELLIX.SCR", {"/c"},
                                    "at 300 dlg set 102 \"C:\\NOWHERE\"\nat 400 dlg click 1\nat 1000 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 99);
  EXPECT_FALSE(stored_dir().has_value());
  bool told = false;
  for (const auto& e : events()) told |= e.find(kInvalidDirectory) != std::string::npos;
  EXPECT_TRUE(told);
  r = plat::testing::run_child("OVRELLIX.SCR", {}, "at 300 dlg set 102 \"C:\\WINDOWS\"\nat 400 dlg click 2\nat 1000 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_FALSE(stored_dir().has_value());

  settings("C:\\WINDOWS\\", 42);
  TForm1 form;
  form.DoCreate();
  EXPECT_EQ(form.Edit1.Text(), "C:\\WINDOWS\\");
  EXPECT_EQ(form.SpinEdit1.Value(), 42);
}

// The folder form: OK before any change hands over the empty label; a folder opened in
// the list updates the file list (JPEG files only) and the label; a drive change opens
// that drive's root.
TEST_F(OvrellixSettings, FolderFormHandsTheChosenFolderOver) {
  write_win("C:\\PICS\\B.JPG", "x");
  write_win("C:\\PICS\\a.jpg", "x");
  write_win("C:\\PICS\\NOTE.TXT", "x");
  write_win("C:\\PICS\\SUB\\C.JPG", "x");
  TForm3 browse;
  TForm1 settings(&browse);
  browse.Settings = &settings;
  settings.Edit1.SetText("C:\\OLD");
  browse.Button1Click();
  EXPECT_EQ(settings.Edit1.Text(), "");

  ASSERT_TRUE(browse.DirectoryListBox1.SetDirectory("C:\\PICS"));
  EXPECT_EQ(browse.Label1.Caption(), "C:\\PICS");
  EXPECT_EQ(browse.FileListBox1.Items(), (std::vector<std::string>{"a.jpg", "B.JPG"}));
  // The list shows the path down from the drive, then the sub-folders.
  const auto& lines = browse.DirectoryListBox1.Items();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "C:\\");
  browse.DirectoryListBox1.OpenItem(2);
  EXPECT_EQ(browse.DirectoryListBox1.Directory(), "C:\\PICS\\SUB");
  EXPECT_EQ(browse.FileListBox1.Items(), (std::vector<std::string>{"C.JPG"}));
  EXPECT_FALSE(browse.DirectoryListBox1.SetDirectory("C:\\NOWHERE"));
  browse.Button1Click();
  EXPECT_EQ(settings.Edit1.Text(), "C:\\PICS\\SUB");

  browse.DriveComboBox1.SetDrive('z');
  EXPECT_EQ(browse.DirectoryListBox1.Directory(), "Z:\\");
  EXPECT_EQ(browse.Label1.Caption(), "Z:\\");
}

// "/c" by keys alone: Tab to Browse, Space opens the folder form; there Tab reaches the
// folder list, Up and Enter open the folder above the current one, and OK hands it
// over; back on the settings, Tab reaches OK and Enter stores it.
TEST_F(OvrellixSettings, SettingsAndFolderFormWorkByKeys) {
  auto r = plat::testing::run_child("OVRELLIX.SCR", {"/c"},
                                    "at 300 key Tab\n"
                                    "at 400 key space\n"
                                    "at 600 key Tab\n"
                                    "at 700 key Up\n"
                                    "at 800 key Return\n"
                                    "at 900 key Tab\n"
                                    "at 1000 key Tab\n"
                                    "at 1100 key Return\n"
                                    "at 1300 key Tab\n"
                                    "at 1400 key Tab\n"
                                    "at 1500 key Return\n"
                                    "at 3000 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_EQ(stored_dir(), "C:\\WINDOWS\\");
}

}  // namespace
