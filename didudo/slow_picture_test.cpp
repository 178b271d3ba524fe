// The show and the list's preview while a picture decodes for long (the run time's
// decoding held back by a test hook): input ends the show at once, retries take up the
// decoding under way, a picture that failed is not tried again, and the preview form
// does not wait for its picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>

#include "filelist.h"
#include "frameworks/forms/picture_codecs.h"
#include "kernel/clock.h"
#include "program.h"
#include "showlist.h"
#include "testing/core/fixture.h"
#include "testing/programs/runner.h"
#include "testing/programs/snapshot.h"

namespace {

using namespace didudo;

constexpr std::uint32_t kBlue = 0x3366CC;

// A 24-bit BMP of one colour (a slow kind: decoded on a worker).
std::string bmp(int w, int h, std::uint32_t rgb) {
  const int row = (w * 3 + 3) & ~3;
  std::string data;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) data += {char(rgb & 0xFF), char((rgb >> 8) & 0xFF), char(rgb >> 16)};
    data.append(static_cast<size_t>(row - w * 3), '\0');
  }
  auto u32 = [](std::uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  auto u16 = [](unsigned v) { return std::string{char(v), char(v >> 8)}; };
  return "BM" + u32(54 + static_cast<std::uint32_t>(data.size())) + u32(0) + u32(54) + u32(40) + u32(w) + u32(h) +
         u16(1) + u16(24) + u32(0) + u32(static_cast<std::uint32_t>(data.size())) + u32(2835) + u32(2835) + u32(0) +
         u32(0) + data;
}

class DidudoSlowPicture : public plat::testing::TempRoot {
 protected:
  void SetUp() override {
    TempRoot::SetUp();
    release = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    started = 0;
    write_win("C:\\PICS\\BIG.BMP", bmp(120, 90, kBlue));
    write_win("C:\\WINDOWS\\CONTROL.INI",
              "[Quindrel.Lumivox Savers]\r\nBackGround=-1\r\nOrder of Display=1\r\nClock Status=0\r\n"
              "Logo Status=-1\r\nMessage Status=0\r\n");
  }
  void TearDown() override {
    // Decodings still held finish before the next test.
    SetEvent(release);
    Sleep(1000);
    forms::detail::set_decode_hook({});
    CloseHandle(release);
    TempRoot::TearDown();
  }
  static void list(const std::vector<std::string>& files, int interval = 10) {
    ShowList l;
    l.interval = interval;
    l.files = files;
    ASSERT_TRUE(WriteList(l));
  }
  // Every decoding waits until the test lets it go, or ten seconds.
  static void hold_decodes() {
    forms::detail::set_decode_hook([](const std::string&) {
      ++started;
      WaitForSingleObject(release, 10000);
    });
  }
  static int show(const std::string& script) {
    return plat::testing::run_in_process([](HINSTANCE, HINSTANCE, LPSTR cmd, int) { return didudo::Run(cmd); },
                                         {"/s"}, script, "Didudo.Scr");
  }
  std::string snap(const char* name) const { return (root() / name).string(); }

  static inline HANDLE release = nullptr;
  static inline std::atomic<int> started{0};
};

// Input that comes while the picture decodes ends the show as fast as at any other
// time: the show is on the screen before its first picture decodes, and gives the
// decoding up for the input.
TEST_F(DidudoSlowPicture, InputEndsTheShowWhileItsPictureDecodes) {
  hold_decodes();
  for (const char* input : {"click left 10 10", "key a"}) {
    SCOPED_TRACE(input);
    const std::string file = std::string("C:\\PICS\\") + input[0] + ".BMP";
    write_win(file, bmp(120, 90, kBlue));
    list({file});
    started = 0;
    EXPECT_EQ(show(std::string("at 3000 ") + input + "\nat 3300 expect-exit 0\n"), 0);
    EXPECT_EQ(started, 1);
  }
}

// The logo's picture decodes while the show runs: it does not hold the show back.
TEST_F(DidudoSlowPicture, TheLogoPictureDoesNotHoldTheShowBack) {
  hold_decodes();
  write_win("C:\\WINDOWS\\CONTROL.INI",
            "[Quindrel.Lumivox Savers]\r\nBackGround=-1\r\nClock Status=0\r\nLogo Status=0\r\n"
            "Logo Picture=C:\\PICS\\BIG.BMP\r\nMessage Status=0\r\n");
  list({});
  EXPECT_EQ(show("at 2000 click left 10 10\nat 2300 expect-exit 0\n"), 0);
  EXPECT_EQ(started, 1);
}

// Small moves (under the show's threshold) give the load up again and again; the retries
// (of the same entry, in a show at random too) take up the one decoding, so the picture
// appears when it ends.
TEST_F(DidudoSlowPicture, MovesThatDoNotEndTheShowDoNotStackUpDecodings) {
  forms::detail::set_decode_hook([](const std::string&) {
    ++started;
    Sleep(4000);
  });
  std::vector<std::string> files;
  for (char c = 'A'; c <= 'D'; ++c) {
    files.push_back(std::string("C:\\PICS\\") + c + ".BMP");
    write_win(files.back(), bmp(120, 90, kBlue));
  }
  list(files);
  write_win("C:\\WINDOWS\\CONTROL.INI",
            "[Quindrel.Lumivox Savers]\r\nBackGround=-1\r\nOrder of Display=0\r\nClock Status=0\r\n"
            "Logo Status=-1\r\nMessage Status=0\r\n");
  std::string script;
  for (int t = 300; t <= 7800; t += 300) script += "at " + std::to_string(t) + (t % 600 ? " move 100 100\n" : " move 102 101\n");
  const std::string s = snap("s.png");
  script += "at 8000 snap " + s + "\nat 8100 key a\nat 8500 expect-exit 0\n";
  EXPECT_EQ(show(script), 0);
  EXPECT_EQ(started, 1);
  auto p = plat::testing::read_png(s);
  ASSERT_FALSE(p.rgb.empty());
  EXPECT_EQ(p.at(p.width / 2, p.height / 2), kBlue);
}

// A picture that cannot be read is skipped with its notice each time the list comes
// round, without being decoded again.
TEST_F(DidudoSlowPicture, APictureThatFailedIsNotDecodedAgain) {
  static std::atomic<int> bad;
  bad = 0;
  forms::detail::set_decode_hook([](const std::string& bytes) {
    if (bytes.find("not a picture") != std::string::npos) ++bad;
  });
  write_win("C:\\PICS\\BAD.JPG", "\xFF\xD8\xFF not a picture");
  list({"C:\\PICS\\BAD.JPG", "C:\\PICS\\BIG.BMP"}, 1);
  const std::string s = snap("s.png");
  EXPECT_EQ(show("at 4500 snap " + s + "\nat 5500 key a\nat 6000 expect-exit 0\n"), 0);
  EXPECT_EQ(bad, 1);
  auto p = plat::testing::read_png(s);
  ASSERT_FALSE(p.rgb.empty());
  EXPECT_EQ(p.at(p.width / 2, p.height / 2), kBlue);
  // The notice, in light grey along the bottom.
  EXPECT_TRUE(std::any_of(p.rgb.end() - p.width * 40, p.rgb.end(), [](std::uint32_t c) { return c == 0xC0C0C0; }));
}

// The list's preview shows at once and its picture when decoded; a preview closed
// before then is left alone.
TEST_F(DidudoSlowPicture, ThePreviewDoesNotWaitForItsPicture) {
  hold_decodes();
  const std::uint64_t t0 = plat::clock::peek_ms();
  {
    PreViewForm gone("C:\\PICS\\BIG.BMP");
  }
  PreViewForm preview("C:\\PICS\\BIG.BMP");
  EXPECT_LT(plat::clock::peek_ms() - t0, 1000u);
  EXPECT_TRUE(preview.Lead1.GetPicture().Empty());
  EXPECT_EQ(preview.Label1.Caption(), "BIG.BMP");
  SetEvent(release);
  for (int i = 0; i < 50 && preview.Lead1.GetPicture().Empty(); ++i) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    forms::DoEvents();
  }
  EXPECT_EQ(preview.Lead1.GetPicture().WidthPixels(), 120);
  EXPECT_EQ(started, 1);  // the preview closed early left the decoding to the next one
}

}  // namespace
