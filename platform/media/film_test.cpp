// The film device: films of several containers and codecs show their frames at their
// times in the rectangle asked for, the end of play is notified on the clock, pause,
// seek and status agree with it, sound is decoded at the mixer's rate, and bad files
// are refused with an error and an event line.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "media/film_decoder.h"
#include "media/film_fixtures.h"
#include "media/notice_window.h"
#include "testing/core/fixture.h"
#include "winapi.h"

using film_fixtures::kColours;
using film_fixtures::near;

namespace {

using media_test::notices;

class Film : public plat::testing::TempRoot {
 protected:
  void SetUp() override {
    TempRoot::SetUp();
    window = media_test::notice_window(100, 50, 300, 200, WS_POPUP | WS_VISIBLE);
  }
  void TearDown() override {
    mciSendString("close all", nullptr, 0, nullptr);
    DestroyWindow(window);
    TempRoot::TearDown();
  }
  void pump(UINT ms) { media_test::pump(window, ms); }
  std::string film(const char* win_path, const film_fixtures::Spec& spec) {
    write_win(win_path, "");
    EXPECT_TRUE(film_fixtures::write_film(host(win_path).string(), spec)) << win_path;
    return win_path;
  }
  std::uint32_t screen(int x, int y) {
    HDC dc = GetDC(nullptr);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(nullptr, dc);
    return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
  }
  std::string status(const char* item) {
    char answer[64] = "";
    mciSendString((std::string("status f ") + item).c_str(), answer, sizeof answer, nullptr);
    return answer;
  }
  MCIERROR send(const std::string& command) { return mciSendString(command.c_str(), nullptr, 0, window); }
  HWND window = nullptr;
};

struct Kind {
  const char* path;
  film_fixtures::Spec spec;
};

std::vector<Kind> kinds() {
  film_fixtures::Spec mjpeg, mpeg4, raw, mov, mpg;
  mpeg4.video = "mpeg4", mpeg4.pix = AV_PIX_FMT_YUV420P, mpeg4.audio = "pcm_s16le";
  raw.video = "rawvideo", raw.pix = AV_PIX_FMT_BGR24;
  mov.format = "mov", mov.video = "mpeg4", mov.pix = AV_PIX_FMT_YUV420P, mov.audio = "pcm_s16le";
  // MPEG-1 knows only the classic frame rates.
  mpg.format = "mpeg", mpg.video = "mpeg1video", mpg.pix = AV_PIX_FMT_YUV420P, mpg.audio = "mp2";
  mpg.fps = 25, mpg.frames = 25;
  return {{"C:\\FILMS\\MJPEG.AVI", mjpeg},
          {"C:\\FILMS\\MPEG4.AVI", mpeg4},
          {"C:\\FILMS\\RAW.AVI", raw},
          {"C:\\FILMS\\CLIP.MOV", mov},
          {"C:\\FILMS\\CLIP.MPG", mpg}};
}

TEST_F(Film, EachKindShowsItsFramesAtTheirTimesInTheDestinationAndNotifiesTheEnd) {
  for (const Kind& k : kinds()) {
    SCOPED_TRACE(k.path);
    notices().clear();
    film(k.path, k.spec);
    ASSERT_EQ(send(std::string("open \"") + k.path + "\" type avivideo alias f"), 0u);
    EXPECT_EQ(send("set f time format ms"), 0u);
    // A second; MPEG files state no length, so it is judged from their sound's.
    EXPECT_NEAR(std::atoi(status("length").c_str()), 1000, 200);
    const std::uintptr_t handle = reinterpret_cast<std::uintptr_t>(window);
    ASSERT_EQ(send("window f handle " + std::to_string(handle)), 0u);
    ASSERT_EQ(send("put f destination at 20 10 128 96"), 0u);  // twice the film's size
    const DWORD start = GetTickCount();
    ASSERT_EQ(send("play f notify"), 0u);
    // Each film lasts a second; frame k shows from k / fps.
    const int fps = k.spec.fps;
    auto frame_at = [&](int ms) { return kColours[(ms * fps / 1000) % 8]; };
    pump(250);
    EXPECT_TRUE(near(screen(100 + 20 + 64, 50 + 10 + 48), frame_at(250))) << std::hex << screen(184, 108);
    EXPECT_TRUE(near(screen(100 + 20 + 127, 50 + 10 + 95), frame_at(250)));
    EXPECT_EQ(screen(100 + 20 + 129, 50 + 10 + 48), 0u);  // outside the destination: the window's own black
    EXPECT_EQ(screen(100 + 19, 50 + 10 + 48), 0u);
    pump(400);
    EXPECT_TRUE(near(screen(184, 108), frame_at(650)));
    EXPECT_EQ(status("mode"), "playing");
    EXPECT_TRUE(notices().empty());
    pump(1000);
    ASSERT_EQ(notices().size(), 1u);
    EXPECT_EQ(notices()[0].code, MCI_NOTIFY_SUCCESSFUL);
    EXPECT_EQ(notices()[0].device, static_cast<LPARAM>(mciGetDeviceID("f")));
    EXPECT_NEAR(static_cast<double>(notices()[0].at - start), 1000.0, 110.0);
    EXPECT_TRUE(near(screen(184, 108), kColours[(k.spec.frames - 1) % 8]));  // the last frame stays
    EXPECT_EQ(status("mode"), "stopped");
    EXPECT_EQ(send("close f"), 0u);
  }
}

TEST_F(Film, PauseSeekAndStatusFollowTheClock) {
  film_fixtures::Spec spec;
  spec.frames = 20;
  film("C:\\FILMS\\LONG.AVI", spec);
  ASSERT_EQ(send("open C:\\FILMS\\LONG.AVI alias f"), 0u);
  EXPECT_EQ(status("time format"), "frames");
  EXPECT_EQ(status("length"), "20");
  ASSERT_EQ(send("window f handle " + std::to_string(reinterpret_cast<std::uintptr_t>(window))), 0u);
  ASSERT_EQ(send("play f from 5 notify"), 0u);
  pump(320);
  EXPECT_EQ(status("position"), "8");
  EXPECT_EQ(send("pause f"), 0u);
  EXPECT_EQ(status("mode"), "paused");
  pump(1000);
  EXPECT_EQ(status("position"), "8");
  EXPECT_TRUE(near(screen(132, 74), kColours[8 % 8]));
  EXPECT_EQ(send("resume f"), 0u);
  pump(300);
  EXPECT_EQ(status("position"), "11");
  EXPECT_TRUE(near(screen(132, 74), kColours[11 % 8]));
  EXPECT_EQ(send("seek f to 3"), 0u);
  EXPECT_EQ(status("mode"), "stopped");
  EXPECT_EQ(status("position"), "3");
  EXPECT_TRUE(near(screen(132, 74), kColours[3]));
  pump(2000);
  EXPECT_TRUE(notices().empty());  // the seek cancelled the play and its notice
  EXPECT_EQ(send("set f time format milliseconds"), 0u);
  EXPECT_EQ(status("position"), "300");
  char where[64] = "";
  EXPECT_EQ(mciSendString("where f source", where, sizeof where, nullptr), 0u);
  EXPECT_STREQ(where, "0 0 64 48");
  EXPECT_EQ(send("play f from 1500 to 1700 wait"), 0u);  // returns at the end, on the clock
  EXPECT_EQ(status("position"), "1700");
  EXPECT_EQ(send("play f from 2500"), MCIERR_OUTOFRANGE);
  EXPECT_EQ(send("status f volume"), MCIERR_UNRECOGNIZED_KEYWORD);
}

TEST_F(Film, WithoutAWindowHandleTheFilmHasItsOwnPopup) {
  film("C:\\FILMS\\OWN.AVI", film_fixtures::Spec{});
  ASSERT_EQ(send("open C:\\FILMS\\OWN.AVI type avivideo alias f"), 0u);
  HWND own = reinterpret_cast<HWND>(std::strtoull(status("window handle").c_str(), nullptr, 10));
  ASSERT_TRUE(IsWindow(own));
  EXPECT_FALSE(IsWindowVisible(own));
  ASSERT_EQ(send("play f"), 0u);
  pump(150);
  EXPECT_TRUE(IsWindowVisible(own));
  RECT r;
  GetClientRect(own, &r);
  EXPECT_EQ(r.right, 64);
  EXPECT_EQ(r.bottom, 48);
  POINT p{32, 24};
  ClientToScreen(own, &p);
  EXPECT_TRUE(near(screen(p.x, p.y), kColours[1]));
  EXPECT_EQ(send("close f"), 0u);
  EXPECT_FALSE(IsWindow(own));
}

TEST_F(Film, BadFilesAreRefusedWithAnErrorAndAnEvent) {
  std::string good;
  {
    film("C:\\FILMS\\GOOD.AVI", film_fixtures::Spec{});
    good = *read_win("C:\\FILMS\\GOOD.AVI");
  }
  film_fixtures::Spec raw;
  raw.video = "rawvideo", raw.pix = AV_PIX_FMT_BGR24;
  film("C:\\FILMS\\RAW.AVI", raw);
  std::string huge = *read_win("C:\\FILMS\\RAW.AVI");
  // The stream's frame size in its BITMAPINFOHEADER: 40000 × 48.
  std::size_t strf = huge.find("strf");
  ASSERT_NE(strf, std::string::npos);
  huge[strf + 12] = static_cast<char>(40000 & 0xFF), huge[strf + 13] = static_cast<char>(40000 >> 8);
  struct { const char* name; std::string bytes; } cases[] = {
      {"C:\\FILMS\\CUT.AVI", good.substr(0, 200)},
      {"C:\\FILMS\\TEXT.MOV", "this is no film at all, only words"},
      {"C:\\FILMS\\EMPTY.MPG", ""},
      {"C:\\FILMS\\HUGE.AVI", huge},
  };
  for (const auto& c : cases) {
    write_win(c.name, c.bytes);
    EXPECT_EQ(send(std::string("open ") + c.name + " alias f"), 296u) << c.name;
  }
  EXPECT_EQ(send("open C:\\FILMS\\NONE.AVI alias f"), MCIERR_FILE_NOT_FOUND);
  int lines = 0;
  for (const auto& l : events()) lines += l.rfind("film C:\\FILMS\\", 0) == 0;
  EXPECT_EQ(lines, 4);
  // A film cut in its middle plays what it has, and still ends on the clock.
  write_win("C:\\FILMS\\HALF.AVI", good.substr(0, good.size() * 2 / 3));
  if (send("open C:\\FILMS\\HALF.AVI alias f") == 0) {
    EXPECT_EQ(send("play f notify"), 0u);
    pump(2000);
    EXPECT_EQ(notices().size(), 1u);
  }
}

TEST(FilmDecoder, SoundComesAtTheMixersRateAndDecodingRepeats) {
  // Decoding the same bytes twice gives the same frames at the same times.
  for (const char* format : {"avi", "mov"}) {
  SCOPED_TRACE(format);
  film_fixtures::Spec spec;
  spec.format = format, spec.video = "mpeg4", spec.pix = AV_PIX_FMT_YUV420P, spec.audio = "pcm_s16le";
  char path[] = "/tmp/film_decoder_XXXXXX.film";
  int fd = mkstemps(path, 5);
  ASSERT_GE(fd, 0);
  close(fd);
  ASSERT_TRUE(film_fixtures::write_film(path, spec));
  std::FILE* f = std::fopen(path, "rb");
  std::string bytes;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
  std::fclose(f);
  std::remove(path);
  std::vector<std::uint32_t> seen[2];
  std::size_t sound[2] = {0, 0};
  for (int run = 0; run < 2; ++run) {
    plat::media::FilmDecoder d;
    std::string why;
    ASSERT_TRUE(d.open(plat::media::film_from_memory(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                       &why))
        << why;
    EXPECT_TRUE(d.has_sound());
    // One run of sound from the film's start, each sample at its time; the second run
    // reads the sound ahead of the pictures, which changes no picture.
    std::int64_t next = 0;
    auto sink = [&](const std::int16_t*, std::size_t n, std::int64_t at) {
      if (sound[run] == 0) EXPECT_NEAR(static_cast<double>(at), 0.0, 441.0);
      else EXPECT_EQ(at, next);
      next = at + static_cast<std::int64_t>(n);
      sound[run] += n;
    };
    for (int ms = 0; ms <= 1100; ms += 50) {
      d.advance(ms, sink);
      if (run == 1) {
        d.read_sound_to(ms + 300, sink);
        if (ms + 300 < 950) {
          EXPECT_GE(next, (ms + 300) * 441 / 10);
        }
      }
      std::uint32_t px = 0;
      ASSERT_TRUE(d.draw(&px, 1, 1, 1));
      seen[run].push_back(px);
    }
    EXPECT_TRUE(d.ended());
  }
  EXPECT_EQ(seen[0], seen[1]);
  EXPECT_TRUE(near(seen[0][5], kColours[2]));  // 250 ms
  EXPECT_NEAR(static_cast<double>(sound[0]), 44100.0, 4410.0);
  EXPECT_EQ(sound[0], sound[1]);
  }
}

}  // namespace
