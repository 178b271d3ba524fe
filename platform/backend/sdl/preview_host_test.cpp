// A preview in another program's X11 window shows only what the program draws: a
// program that draws no preview leaves the host as it was, and a host that grows gets
// nothing of the platform's own in the area it adds.
#include <gtest/gtest.h>

#include <string>

#include "testing/programs/runner.h"
#include "testing/programs/xdisplay.h"

namespace {

using plat::testing::Child;
using plat::testing::eventually;
using plat::testing::HostWindow;
using plat::testing::Picture;

constexpr std::uint32_t kHostBackground = 0xFF00FF;  // the x11_host helper's

class PreviewHost : public plat::testing::DisplayTest {
 protected:
  // Pixels of the desktop stand-in (teal and its weave).
  static long teal(const Picture& p) {
    long n = 0;
    for (std::uint32_t c : p.rgb) n += c == 0x008080u || c == 0x006666u;
    return n;
  }
  static long count(const Picture& p, std::uint32_t colour) {
    long n = 0;
    for (std::uint32_t c : p.rgb) n += c == colour;
    return n;
  }
};

// Each runs its "/p" (ending at once, or drawing nothing until the script ends it).
TEST_F(PreviewHost, ProgramsThatDrawNoPreviewLeaveTheHostAsItWas) {
  for (const char* program : {"mordavin.scr", "tindrel.scr", "veruvi.scr", "brx.scr", "Duzev.eri", "scorvik.scr",
                              "Didudo.Scr", "GLIMMORA.EXE"}) {
    SCOPED_TRACE(program);
    HostWindow host;
    ASSERT_TRUE(host.ok());
    auto r = plat::testing::run_child(program, {"/p", host.decimal()}, "at 1500 expect-exit 0\n", 30000);
    EXPECT_NE(r.exit_code, -1) << r.output;
    Picture p = grab(host.id());
    ASSERT_EQ(p.width, 320);
    EXPECT_EQ(count(p, kHostBackground), static_cast<long>(p.rgb.size())) << "teal " << teal(p);
  }
}

TEST_F(PreviewHost, AGrowingHostGetsNoTeal) {
  HostWindow host;
  ASSERT_TRUE(host.ok());
  Child preview("tazmerel.scr", {"/p", host.decimal()}, "at 4000 expect-exit 0\n");
  // The preview draws, then the host grows under it.
  ASSERT_TRUE(eventually([&] { return count(grab(host.id()), kHostBackground) < 320 * 240; }, 20000));
  ASSERT_TRUE(host.command("resize 480 360"));
  EXPECT_NE(preview.wait(30000), -1);
  Picture p = grab(host.id());
  ASSERT_EQ(p.width, 480);
  EXPECT_EQ(teal(p), 0);
}

}  // namespace
