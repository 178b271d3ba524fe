// The show and the list's preview while a picture decodes for long (the run time's
// decoding held back by a test hook): input ends the show at once, retries take up the
// decoding under way, a picture that failed is not tried again, and the preview form
// does not wait for its picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <string>

#include "filelist.h"
#include "frameworks/forms/held_decodes.h"
#include "frameworks/forms/picture_codecs.h"
#include "gdi/pictures/picture_fixtures.h"
#include "kernel/clock.h"
#include "program.h"
#include "showlist.h"
#include "testing/core/fixture.h"
#include "testing/programs/runner.h"
#include "testing/programs/snapshot.h"

namespace {

using namespace didudo;

constexpr std::uint32_t kBlue = 0x3366CC;

// Pictures are 24-bit BMPs: a slow kind, decoded on a worker.
using picture_fixtures::bmp24;

class DidudoSlowPicture : public plat::testing::TempRoot {
 protected:
  void SetUp() override {
    TempRoot::SetUp();
    write_win("C:\\PICS\\BIG.BMP", bmp24(120, 90, kBlue));
    write_win("C:\\WINDOWS\\CONTROL.INI",
              "[Quindrel.Lumivox Savers]\r\nBackGround=-1\r\nOrder of Display=1\r\nClock Status=0\r\n"
              "Logo Status=-1\r\nMessage Status=0\r\n");
  }
  void TearDown() override {
    held.reset();
    forms::detail::set_decode_hook({});
    TempRoot::TearDown();
  }
  static void list(const std::vector<std::string>& files, int interval = 10) {
    ShowList l;
    l.interval = interval;
    l.files = files;
    ASSERT_TRUE(WriteList(l));
  }
  // Every decoding waits until the test lets it go, or ten seconds.
  void hold_decodes() { held.emplace(10000); }
  static int show(const std::string& script) {
    return plat::testing::run_in_process([](HINSTANCE, HINSTANCE, LPSTR cmd, int) { return didudo::Run(cmd); },
                                         {"/s"}, script, "Didudo.Scr");
  }
  std::string snap(const char* name) const { return (root() / name).string(); }

  std::optional<forms::testing::HeldDecodes> held;
};

// Input that comes while the picture decodes ends the show as fast as at any other
// time: the show is on the screen before its first picture decodes, and gives the
// decoding up for the input.
TEST_F(DidudoSlowPicture, InputEndsTheShowWhileItsPictureDecodes) {
  hold_decodes();
  for (const char* input : {"click left 10 10", "key a"}) {
    SCOPED_TRACE(input);
    const std::string file = std::string("C:\\PICS\\") + input[0] + ".BMP";
    write_win(file, bmp24(120, 90, kBlue));
    list({file});
    held->count_from_zero();
    EXPECT_EQ(show(std::string("at 3000 ") + input + "\nat 3300 expect-exit 0\n"), 0);
    EXPECT_EQ(held->started(), 1);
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
  EXPECT_EQ(held->started(), 1);
}

// Small moves (under the show's threshold) give the load up again and again; the retries
// (of the same entry, in a show at random too) take up the one decoding, so the picture
// appears when it ends.
TEST_F(DidudoSlowPicture, MovesThatDoNotEndTheShowDoNotStackUpDecodings) {
  static std::atomic<int> started;
  started = 0;
  forms::detail::set_decode_hook([](const std::string&) {
    ++started;
    Sleep(4000);
  });
  std::vector<std::string> files;
  for (char c = 'A'; c <= 'D'; ++c) {
    files.push_back(std::string("C:\\PICS\\") + c + ".BMP");
    write_win(files.back(), bmp24(120, 90, kBlue));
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
  held->release();
  forms::testing::run_events_until([&] { return !preview.Lead1.GetPicture().Empty(); });
  EXPECT_EQ(preview.Lead1.GetPicture().WidthPixels(), 120);
  EXPECT_EQ(held->started(), 1);  // the preview closed early left the decoding to the next one
}

}  // namespace
