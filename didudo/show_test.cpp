// The show: its pure helpers, and whole runs under scripts (pictures from a generated
// list with bad entries skipped, the empty list's notice, sounds as MCI events, the
// password prompt, the V, O and M keys).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "media/test_sounds.h"
#include "gdi/pictures/av_fixtures.h"
#include "gdi/pictures/eps_fixtures.h"
#include "media/film_fixtures.h"
#include "ops.h"
#include "screens.h"
#include "settings.h"
#include "showlist.h"
#include "testing/core/fixture.h"
#include "testing/programs/runner.h"
#include "testing/programs/snapshot.h"

namespace {

using namespace didudo;
using plat::testing::run_child;

TEST(DidudoScreens, ClockTextAndPlaces) {
  struct { int h, m, s; const char* text; } clock[] = {
      {0, 0, 0, "12:00:00 am"}, {9, 5, 7, "9:05:07 am"}, {12, 12, 12, "12:12:12 pm"}, {23, 59, 59, "11:59:59 pm"}};
  for (auto c : clock) EXPECT_EQ(ClockText(c.h, c.m, c.s), c.text);
  SYSTEMTIME t{};
  t.wYear = 1997, t.wMonth = 6, t.wDay = 2, t.wHour = 13;
  EXPECT_EQ(ClockText(t, 1), "1:00:00 pm  06/02/1997");
  SIZE item{100, 20}, screen{800, 600};
  struct { int corner; POINT at; } places[] = {
      {0, {690, 570}}, {1, {690, 10}}, {2, {10, 570}}, {3, {10, 10}}, {4, {350, 290}}};
  for (auto p : places) {
    POINT at = PlaceAt(p.corner, item, screen, 10);
    EXPECT_EQ(at.x, p.at.x) << p.corner;
    EXPECT_EQ(at.y, p.at.y) << p.corner;
  }
  EXPECT_EQ(LogoCorner(0), 1);  // upper right
  EXPECT_EQ(LogoCorner(-1), 4);
}

TEST(DidudoScreens, CalendarOrderAndMovement) {
  struct { int y, m, days, first; } months[] = {
      {1997, 6, 30, 0}, {2000, 2, 29, 2}, {1900, 2, 28, 4}, {2024, 12, 31, 0}, {2023, 1, 31, 0}};
  for (auto c : months) {
    EXPECT_EQ(DaysInMonth(c.y, c.m), c.days) << c.y << "/" << c.m;
    EXPECT_EQ(FirstWeekday(c.y, c.m), c.first) << c.y << "/" << c.m;
  }
  EXPECT_EQ(NextIndex(-1, 3, true, 0), 0);
  EXPECT_EQ(NextIndex(2, 3, true, 0), 0);
  EXPECT_EQ(NextIndex(0, 0, true, 0), -1);
  EXPECT_EQ(NextIndex(0, 3, false, 0.9999f), 2);
  EXPECT_EQ(NextIndex(0, 3, false, 1.0f), 2);  // never past the end
  int pos = 95, d = 10;
  Bounce(&pos, &d, 100);
  EXPECT_EQ(pos, 100);
  EXPECT_EQ(d, -10);
  pos = 5, d = 10;
  Bounce(&pos, &d, -20);  // a picture wider than the screen stays at 0
  EXPECT_EQ(pos, 0);
}

class DidudoRun : public plat::testing::TempRoot {
 protected:
  // A 24-bit BMP of one colour.
  std::string bmp(int w, int h, std::uint32_t rgb) {
    int row = (w * 3 + 3) & ~3;
    std::string data;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) data += {char(rgb & 0xFF), char((rgb >> 8) & 0xFF), char(rgb >> 16)};
      data.append(static_cast<size_t>(row - w * 3), '\0');
    }
    auto u32 = [](std::uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16 = [](unsigned v) { return std::string{char(v), char(v >> 8)}; };
    return "BM" + u32(54 + static_cast<std::uint32_t>(data.size())) + u32(0) + u32(54) + u32(40) + u32(w) +
           u32(h) + u16(1) + u16(24) + u32(0) + u32(static_cast<std::uint32_t>(data.size())) + u32(2835) +
           u32(2835) + u32(0) + u32(0) + data;
  }
  void options(const std::string& lines) {
    write_win("C:\\WINDOWS\\CONTROL.INI", "[Quindrel.Lumivox Savers]\r\n" + lines);
  }
  std::string snap(const char* name) { return (root() / name).string(); }
  int count(const std::string& part) {
    auto ev = events();
    return static_cast<int>(
        std::count_if(ev.begin(), ev.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; }));
  }
};

// Red, then a corrupt picture, a FIFO (never waited on) and a missing one skipped, then
// blue; the clock, the message and the logo stay on; a key ends the show when no
// password is set.
TEST_F(DidudoRun, PicturesOfTheListWithBadEntriesSkipped) {
  write_win("C:\\PICS\\RED.BMP", bmp(200, 150, 0xFF0000));
  write_win("C:\\PICS\\BAD.BMP", "BM not a picture");
  plat::testing::make_win_fifo("C:\\PICS\\FIFO.BMP");
  write_win("C:\\PICS\\BLUE.BMP", bmp(300, 100, 0x0000FF));
  ShowList l;
  l.interval = 4;
  l.files = {"C:\\PICS\\RED.BMP", "C:\\PICS\\BAD.BMP", "C:\\PICS\\FIFO.BMP", "C:\\PICS\\GONE.BMP",
             "C:\\PICS\\BLUE.BMP"};
  ASSERT_TRUE(WriteList(l));
  options("BackGround=-1\r\nOrder of Display=1\r\n");
  std::string a = snap("a.png"), b = snap("b.png");
  auto r = run_child("Didudo.Scr", {"/s"},
                     "at 1500 snap " + a + "\nat 5500 snap " + b + "\nat 6000 key Space\nat 7000 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  auto pa = plat::testing::read_png(a), pb = plat::testing::read_png(b);
  ASSERT_FALSE(pa.rgb.empty());
  ASSERT_FALSE(pb.rgb.empty());
  EXPECT_EQ(pa.at(pa.width / 2, pa.height / 2), 0xFF0000u);
  EXPECT_EQ(pb.at(pb.width / 2, pb.height / 2), 0x0000FFu);
  // The clock (green) in the lower right, the logo (red) in the upper right.
  auto has = [](const plat::testing::Picture& p, int x0, int y0, int x1, int y1, std::uint32_t c) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (p.at(x, y) == c) return true;
    return false;
  };
  EXPECT_TRUE(has(pa, pa.width - 200, pa.height - 50, pa.width, pa.height, 0x00FF00));
  EXPECT_TRUE(has(pa, pa.width - 200, 0, pa.width, 50, 0xFF0000));
  EXPECT_TRUE(has(pa, pa.width / 4, pa.height / 8, pa.width * 3 / 4, pa.height / 8 + 40, 0xFF0000));  // message
}

TEST_F(DidudoRun, EmptyListShowsTheNoticeOverAStandardScreen) {
  options("BackGround=-1\r\nClock Status=0\r\nLogo Status=-1\r\nMessage Status=0\r\n");
  std::string a = snap("a.png");
  auto r = run_child("Didudo.Scr", {"/s"}, "at 2000 snap " + a + "\nat 2500 click left 5 5\nat 3000 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  auto p = plat::testing::read_png(a);
  ASSERT_FALSE(p.rgb.empty());
  int yellow = 0, other = 0;
  for (auto px : p.rgb) yellow += px == 0xFFFF00, other += px != 0 && px != 0xFFFF00;
  EXPECT_GT(yellow, 100);  // "NO files selected!"
  EXPECT_GT(other, 100);   // the drawn screen and the instructions
}

// One of each kind in order: three films (AVI, MOV, MPG), each shown in the film panel
// to its real end, then a picture of each kind a library reads; CAL and an EPS without a
// bounding box are skipped.
TEST_F(DidudoRun, ShowPlaysFilmsAndEveryPictureKind) {
  film_fixtures::Spec avi, mov, mpg;
  mov.format = "mov", mov.video = "mpeg4", mov.pix = AV_PIX_FMT_YUV420P, mov.audio = "pcm_s16le";
  mpg.format = "mpeg", mpg.video = "mpeg1video", mpg.pix = AV_PIX_FMT_YUV420P, mpg.audio = "mp2";
  mpg.fps = 25, mpg.frames = 25;
  struct Film { const char* path; film_fixtures::Spec spec; } films[] = {
      {"C:\\FILMS\\CLIP.AVI", avi}, {"C:\\FILMS\\CLIP.MOV", mov}, {"C:\\FILMS\\CLIP.MPG", mpg}};
  for (const Film& f : films) {
    write_win(f.path, "");
    ASSERT_TRUE(film_fixtures::write_film(host(f.path).string(), f.spec)) << f.path;
  }
  auto plain = [](std::uint32_t c) { return [c](int, int) { return c; }; };
  using av_fixtures::encode_picture;
  struct Pic { const char* path; std::string bytes; std::uint32_t colour; } pics[] = {
      {"C:\\PICS\\A.TGA", encode_picture("targa", AV_PIX_FMT_BGR24, 200, 150, plain(0xFF0000)), 0xFF0000},
      {"C:\\PICS\\B.PCX", encode_picture("pcx", AV_PIX_FMT_RGB24, 200, 150, plain(0x00FF00)), 0x00FF00},
      {"C:\\PICS\\C.TIF", encode_picture("tiff", AV_PIX_FMT_RGB24, 200, 150, plain(0x0000FF)), 0x0000FF},
      {"C:\\PICS\\D.PSD", av_fixtures::make_psd(200, 150, plain(0xFFFF00)), 0xFFFF00},
      {"C:\\PICS\\E.PCD", av_fixtures::make_pcd(200), 0},
  };
  ShowList l;
  l.interval = 2;
  for (const Film& f : films) l.files.push_back(f.path);
  for (const Pic& p : pics) {
    write_win(p.path, p.bytes);
    l.files.push_back(p.path);
  }
  write_win("C:\\PICS\\F.CAL", "srcdocid: none\nrtype: 1\n");
  write_win("C:\\PICS\\G.EPS", "%!PS-Adobe-3.0 EPSF-3.0\n");
  l.files.push_back("C:\\PICS\\F.CAL");
  l.files.push_back("C:\\PICS\\G.EPS");
  ASSERT_TRUE(WriteList(l));
  options("BackGround=-1\r\nOrder of Display=1\r\nMovie Ops=1\r\nMovie Size=50\r\nMovie Status=1\r\n"
          "Clock Status=0\r\nLogo Status=-1\r\nMessage Status=0\r\n");
  // Films of a second each from the start, then the pictures two seconds each.
  const int film_at[] = {500, 1500, 2500}, pic_at[] = {4000, 6000, 8000, 10000, 12000};
  std::string script;
  for (int i = 0; i < 3; ++i) script += "at " + std::to_string(film_at[i]) + " snap " + snap(("f" + std::to_string(i) + ".png").c_str()) + "\n";
  for (int i = 0; i < 5; ++i) script += "at " + std::to_string(pic_at[i]) + " snap " + snap(("p" + std::to_string(i) + ".png").c_str()) + "\n";
  script += "at 13500 snap " + snap("again.png") + "\nat 14000 key Space\nat 15000 expect-exit 0\n";
  auto r = run_child("Didudo.Scr", {"/s"}, script);
  EXPECT_EQ(r.exit_code, 0) << r.output;
  auto film_colour = [](std::uint32_t c) {
    for (std::uint32_t k : film_fixtures::kColours)
      if (film_fixtures::near(c, k)) return true;
    return false;
  };
  for (int i = 0; i < 3; ++i) {
    auto p = plat::testing::read_png(snap(("f" + std::to_string(i) + ".png").c_str()));
    ASSERT_FALSE(p.rgb.empty());
    // The panel fills the middle half of the screen with the film; a frame lies round it.
    for (auto [x, y] : {std::pair{p.width / 2, p.height / 2}, {p.width / 4 + 2, p.height / 4 + 2}, {p.width * 3 / 4 - 2, p.height * 3 / 4 - 2}})
      EXPECT_TRUE(film_colour(p.at(x, y))) << films[i].path << " " << x << "," << y << " " << std::hex << p.at(x, y);
    EXPECT_EQ(p.at(p.width / 4 - 20, p.height / 2), 0u) << films[i].path;
    EXPECT_NE(p.at(p.width / 4 - 3, p.height / 2), 0u) << films[i].path;  // the frame
  }
  for (int i = 0; i < 5; ++i) {
    auto p = plat::testing::read_png(snap(("p" + std::to_string(i) + ".png").c_str()));
    ASSERT_FALSE(p.rgb.empty());
    std::uint32_t c = p.at(p.width / 2, p.height / 2);
    if (pics[i].colour) {
      EXPECT_EQ(c, pics[i].colour) << pics[i].path;
      EXPECT_EQ(p.at(p.width / 2 + 110, p.height / 2), 0u) << pics[i].path;  // beside the picture
    } else {
      EXPECT_GT(c & 0xFF, 150u) << pics[i].path;  // the light grey Photo CD picture, 768 wide
      EXPECT_EQ(p.at(p.width / 2 + 380, p.height / 2), c) << pics[i].path;
    }
  }
  // After the pictures the skipped kinds lead back to the first film.
  auto again = plat::testing::read_png(snap("again.png"));
  ASSERT_FALSE(again.rgb.empty());
  EXPECT_TRUE(film_colour(again.at(again.width / 2, again.height / 2)));
  EXPECT_EQ(count("play didudofilm notify"), 4);
  EXPECT_GE(count("mci notify"), 3);
}

// EPS pictures are rendered by Ghostscript in its safe mode. Names are no options and
// meet no shell: "-dNOSAFER.EPS" holds PostScript that deletes a file and is skipped when
// the safe mode refuses that; the one with shell characters is shown; CAL is skipped.
TEST_F(DidudoRun, EpsPicturesAreShownThroughTheSafeRenderer) {
  write_win("C:\\KEEP.TXT", "keep me");
  const std::string keep = host("C:\\KEEP.TXT").string();
  const char* hostile = "C:\\PICS\\-dNOSAFER.EPS";
  const char* odd = "C:\\PICS\\RED;$(touch x) `touch y`&.EPS";
  write_win(hostile, eps_fixtures::eps("0 0 200 150", "(" + keep + ") deletefile 0 1 0 setrgbcolor 0 0 200 150 rectfill"));
  write_win(odd, eps_fixtures::red_on_white(200, 150));
  write_win("C:\\PICS\\F.CAL", "srcdocid: none\nrtype: 1\n");
  ShowList l;
  l.interval = 4;
  l.files = {hostile, odd, "C:\\PICS\\F.CAL"};
  ASSERT_TRUE(WriteList(l));
  options("BackGround=-1\r\nOrder of Display=1\r\nClock Status=0\r\nLogo Status=0\r\nMessage Status=0\r\n");
  auto r = run_child("Didudo.Scr", {"/s"}, "at 1500 snap " + snap("eps.png") + "\nat 2000 key Space\nat 3000 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  auto p = plat::testing::read_png(snap("eps.png"));
  ASSERT_FALSE(p.rgb.empty());
  int cx = p.width / 2, cy = p.height / 2;
  EXPECT_EQ(p.at(cx, cy), 0xFF0000u);        // the rectangle, 100 × 75 in the middle
  EXPECT_EQ(p.at(cx + 75, cy), 0xFFFFFFu);   // the white page round it, 200 × 150
  EXPECT_EQ(p.at(cx, cy + 60), 0xFFFFFFu);
  EXPECT_EQ(p.at(cx + 110, cy), 0u);         // beside the picture
  EXPECT_EQ(read_win("C:\\KEEP.TXT").value_or(""), "keep me");
  EXPECT_EQ(count("EPS picture not shown: Ghostscript refused it"), 1);
  for (const char* made : {"x", "y"}) {
    EXPECT_FALSE(std::filesystem::exists(root() / made)) << made;
    EXPECT_FALSE(std::filesystem::exists(host("C:\\PICS") / made)) << made;
  }
}

TEST_F(DidudoRun, SoundsPlayThroughTheMultimediaDevice) {
  ASSERT_TRUE(WriteSilentWave("C:\\WINDOWS\\TEMP\\HELLO.WAV", 1000));
  ShowList l;
  l.interval = 2;
  l.files = {"C:\\WINDOWS\\TEMP\\HELLO.WAV"};
  ASSERT_TRUE(WriteList(l));
  auto r = run_child("Didudo.Scr", {"/s"}, "at 4500 key Space\nat 5000 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_GE(count("play didudosound"), 2);
  EXPECT_GE(count("close didudosound"), 2);  // each play ends with its turn
  EXPECT_GE(count("HELLO.WAV"), 1);
}

// A WAVE and a MIDI song of the list are heard: the audio output holds the WAVE's
// 660 Hz tone and the song's 440 Hz note.
TEST_F(DidudoRun, SoundsAndSongsOfTheListAreHeard) {
  using namespace plat::media::testing;
  write_win("C:\\SOUNDS\\TONE.WAV", tone_wave(plat::media::kWavePcm, 1, 22050, 660, 1000));
  write_win("C:\\SOUNDS\\SONG.MID", midi_song(0, 500000, 4));  // two seconds of A
  ShowList l;
  l.interval = 2;
  l.files = {"C:\\SOUNDS\\TONE.WAV", "C:\\SOUNDS\\SONG.MID"};
  ASSERT_TRUE(WriteList(l));
  const auto out = root() / "out.wav";
  ::setenv("SAVERS_AUDIO_OUT", out.c_str(), 1);
  auto r = run_child("Didudo.Scr", {"/s"}, "at 7000 key Space\nat 7500 expect-exit 0\n");
  ::unsetenv("SAVERS_AUDIO_OUT");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  const auto s = wave_file_samples(out);
  ASSERT_GT(s.size() / 2, 44100u * 6);
  // The strongest quarter second of each frequency.
  auto loudest = [&](double freq) {
    double best = 0;
    for (std::size_t at = 0; at + 11025 <= s.size() / 2; at += 11025)
      best = std::max(best, tone_level(s.data(), 2, at, at + 11025, freq, 44100));
    return best;
  };
  EXPECT_GT(loudest(660), 1000);
  EXPECT_GT(loudest(440), 300);
}

// A plain stored password is turned into its digest; wrong entries count attempts,
// the third closes the prompt and the show goes on; the right one ends it.
TEST_F(DidudoRun, PasswordPromptEndsTheShowOnlyWithThePassword) {
  options("Password=Letmein\r\n");
  std::string a = snap("a.png");
  auto r = run_child("Didudo.Scr", {"/s"},
                     "at 1000 key Space\n"
                     "at 1200 dlg set 101 nope\nat 1300 dlg click 1\n"
                     "at 1400 dlg set 101 nope\nat 1500 dlg click 1\n"
                     "at 1600 snap " + a + "\n"
                     "at 1700 dlg set 101 nope\nat 1800 dlg click 1\n"
                     "at 2500 key Space\nat 2700 dlg set 101 Letmein\nat 2800 dlg click 1\n"
                     "at 3500 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  std::string stored = profile("C:\\WINDOWS\\CONTROL.INI", kSection, "Password").value_or("");
  EXPECT_EQ(stored.find("Letmein"), std::string::npos);
  EXPECT_FALSE(stored.empty());
  EXPECT_FALSE(plat::testing::read_png(a).rgb.empty());

  // Unanswered, the prompt gives up after its 60 seconds and the show goes on.
  auto r2 = run_child("Didudo.Scr", {"/s"}, "at 1000 key Space\nat 70000 expect-exit 0\n");
  EXPECT_EQ(r2.exit_code, 99) << r2.output;
}

TEST_F(DidudoRun, KeysOpenTheMessageOptionsAndVoiceForms) {
  // A tone stands in for the microphone.
  const auto mic = host("C:\\mic.wav");
  write_win("C:\\mic.wav", plat::media::testing::tone_wave(plat::media::kWavePcm, 1, 22050, 523, 5000));
  ::setenv("SAVERS_AUDIO_IN", mic.c_str(), 1);
  auto r = run_child("Didudo.Scr", {"/s"},
                     "at 1000 key M\nat 1200 dlg set 101 \"Gone fishing\"\nat 1300 dlg click 1\n"
                     "at 2000 key O\nat 2200 dlg check 432 1\nat 2300 dlg click 1\n"
                     "at 3000 key V\nat 3200 dlg click 40\nat 6200 dlg click 41\nat 6300 dlg click 1\n"
                     "at 7000 key Space\nat 7500 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  Options o = ReadOptions();
  EXPECT_EQ(o.message_text, "Gone fishing");
  EXPECT_EQ(o.background, 2);  // Kaleidobox chosen in Ops
  EXPECT_EQ(o.voice_status, 1);
  ::unsetenv("SAVERS_AUDIO_IN");
  auto wav = read_win("C:\\WINDOWS\\SYSTEM\\CinMsg.Wav");
  ASSERT_TRUE(wav);
  // The three seconds between Record and Stop, recorded: the microphone's tone.
  auto w = plat::media::parse_wave(wav->data(), wav->size());
  ASSERT_TRUE(w);
  EXPECT_NEAR(w->duration_ms(), 3000, 20);
  const auto* samples = reinterpret_cast<const std::int16_t*>(w->data);
  EXPECT_GT(plat::media::testing::tone_level(samples, w->channels, 0, w->size / 2 / w->channels, 523, w->rate), 8000);
  EXPECT_FALSE(read_win("C:\\WINDOWS\\SYSTEM\\CinMsg.Wax"));
}

TEST_F(DidudoRun, VoiceMessagePlaysAtItsInterval) {
  ASSERT_TRUE(WriteSilentWave("C:\\WINDOWS\\SYSTEM\\CinMsg.Wav", 500));
  options("Voice Status=1\r\nTime Style=Seconds\r\nTime Amount=2\r\n");
  // A small nudge of the mouse leaves the show running; a real move ends it.
  std::string still = snap("still.png");
  auto r = run_child("Didudo.Scr", {"/s"},
                     "at 5000 move 100 100\nat 5100 move 102 101\nat 5300 snap " + still +
                         "\nat 5400 move 200 200\nat 5450 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_FALSE(plat::testing::read_png(still).rgb.empty());
  EXPECT_GE(count("CinMsg.Wav"), 2);
}

TEST_F(DidudoRun, OtherCommandLinesShowNothing) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"/p", "1234"}, {"/a"}, {""}}) {
    auto r = run_child("Didudo.Scr", args, "at 3000 expect-exit 0\n");
    EXPECT_EQ(r.exit_code, 0) << args[0] << r.output;
  }
}

}  // namespace

namespace {

// "/c": the list built by double clicks in the folder and file lists and the options
// set in Ops are there on the next start.
TEST_F(DidudoRun, SettingsFormEditsTheListAndTheOptions) {
  write_win("C:\\PICS\\A.BMP", bmp(8, 8, 0x00FF00));
  write_win("C:\\PICS\\notes.txt", "x");
  // The form is centred on the 800 × 600 screen: its lists' first rows lie at these places.
  auto r = run_child("Didudo.Scr", {"/c"},
                     "at 500 click double 440 138\n"   // Dir1: PICS
                     "at 800 click double 440 284\n"   // QPList1: A.BMP
                     "at 1000 dlg click 311\n"         // Save List
                     "at 1200 dlg click 315\n"         // Options
                     "at 1500 dlg check 431 1\n"       // Kaleidoscope 2
                     "at 1600 dlg check 451 1\n"       // Graphic Placement: Move around screen
                     "at 1700 dlg click 1\n"           // Save && Exit
                     "at 2000 dlg click 317\n"         // Done
                     "at 3000 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_EQ(ReadList().files, (std::vector<std::string>{"C:\\PICS\\A.BMP"}));
  Options o = ReadOptions();
  EXPECT_EQ(o.background, 1);
  EXPECT_EQ(o.pic_status, 1);
}

// An empty list is told on Done; Help explains the lists and the show's keys.
TEST_F(DidudoRun, EmptyListIsToldAndHelpIsShown) {
  auto r = run_child("Didudo.Scr", {"/c"}, "at 500 dlg click 319\nat 700 dlg click 1\nat 800 dlg click 317\nat 2000 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_EQ(count("messagebox Help | Choose a drive"), 1);
  EXPECT_EQ(count("For more HELP, see DIDUDO.WRI."), 1);
  EXPECT_EQ(count("messagebox NO files selected! | You have to select some files first!"), 1);
}

// A password set in Ops is stored as its digest and asked for by the show.
TEST_F(DidudoRun, PasswordSetInTheOptionsIsStoredAsADigest) {
  auto r = run_child("Didudo.Scr", {"/c"},
                     "at 500 dlg click 315\nat 800 dlg click 15\nat 1000 dlg set 101 Sesame\nat 1100 dlg click 1\n"
                     "at 1300 dlg click 1\nat 1600 dlg click 317\nat 2500 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  Options o = ReadOptions();
  EXPECT_TRUE(PasswordIsSet(o));
  EXPECT_EQ(o.password.find("Sesame"), std::string::npos);
  EXPECT_TRUE(PasswordMatches(o, "Sesame"));
  auto s = run_child("Didudo.Scr", {"/s"}, "at 1000 key Space\nat 1500 expect-exit 0\n");
  EXPECT_EQ(s.exit_code, 99) << s.output;  // the prompt holds it
}

// "Wait to finish song": the next entry waits for the sound's length.
TEST_F(DidudoRun, WaitToFinishSongHoldsTheNextEntry) {
  ASSERT_TRUE(WriteSilentWave("C:\\WINDOWS\\TEMP\\SONG.WAV", 6000));
  write_win("C:\\PICS\\RED.BMP", bmp(200, 150, 0xFF0000));
  ShowList l;
  l.interval = 2;
  l.files = {"C:\\WINDOWS\\TEMP\\SONG.WAV", "C:\\PICS\\RED.BMP"};
  ASSERT_TRUE(WriteList(l));
  options("BackGround=-1\r\nSound Status=3\r\n");
  std::string a = snap("a.png"), b = snap("b.png");
  auto r = run_child("Didudo.Scr", {"/s"},
                     "at 4000 snap " + a + "\nat 6800 snap " + b + "\nat 7000 key Space\nat 7500 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  auto pa = plat::testing::read_png(a), pb = plat::testing::read_png(b);
  ASSERT_FALSE(pa.rgb.empty());
  ASSERT_FALSE(pb.rgb.empty());
  EXPECT_NE(pa.at(pa.width / 2, pa.height / 2), 0xFF0000u);
  EXPECT_EQ(pb.at(pb.width / 2, pb.height / 2), 0xFF0000u);
}

// "Logo Pic": the logo's text, then a bitmap from the file dialog, into the options.
TEST_F(DidudoRun, LogoPictureIsChosenWithTheFileDialog) {
  write_win("C:\\PICS\\LOGO.BMP", bmp(16, 16, 0x00FF00));
  auto r = run_child("Didudo.Scr", {"/c"},
                     "at 500 dlg click 316\nat 700 dlg set 101 ACME\nat 800 dlg click 1\n"
                     "at 1000 dlg set 1152 C:\\PICS\\LOGO.BMP\nat 1100 dlg click 1\n"
                     "at 1500 dlg click 317\nat 2500 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
  Options o = ReadOptions();
  EXPECT_EQ(o.logo_text, "ACME");
  EXPECT_EQ(o.logo_picture, "C:\\PICS\\LOGO.BMP");
}

}  // namespace
