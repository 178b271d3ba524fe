// The moving picture shows GIF and metafile pictures: whole runs with a snapshot.
#include <gtest/gtest.h>

#include <map>

#include "winapi.h"

#include "gdi/pictures/picture_fixtures.h"
#include "testing/core/fixture.h"
#include "testing/programs/runner.h"
#include "testing/programs/snapshot.h"

namespace {

using plat::testing::set_profile_value;
using namespace picture_fixtures;

constexpr const char* kIni = "C:\\WINDOWS\\SYSTEM\\GLIMMORA.INI";

class GlimmoraPictureFiles : public plat::testing::TempRoot {
 protected:
  // Runs mode 0 on the one named file; the counts of each colour in a snapshot.
  std::map<std::uint32_t, int> run(const std::string& file, const std::string& shot) {
    set_profile_value(kIni, "Config", "Mode", "0");
    set_profile_value(kIni, "Logos", "UseDir", "0");
    set_profile_value(kIni, "Logos", "Files", "1");
    set_profile_value(kIni, "Logos", "File1", file);
    set_profile_value(kIni, "Logos", "BGColor", std::to_string(RGB(0, 0, 80)));
    auto r = plat::testing::run_child("GLIMMORA.EXE", {"/s"},
                                      "at 3000 snap " + (root() / shot).string() +
                                          "\nat 3100 key Escape\nat 5000 expect-exit 0\n");
    EXPECT_EQ(r.exit_code, 0) << r.output;
    std::map<std::uint32_t, int> counts;
    last = plat::testing::read_png((root() / shot).string());
    for (std::uint32_t v : last.rgb) ++counts[v];
    return counts;
  }
  plat::testing::Picture last;
};

TEST_F(GlimmoraPictureFiles, GifWithTransparencyMovesOverTheBackground) {
  GifSpec s;
  s.w = 40, s.h = 30;
  s.palette = {0x00FF00, 0xFFFFFF};
  for (int y = 0; y < s.h; ++y)
    for (int x = 0; x < s.w; ++x) s.indices.push_back(x < 20 ? 0 : 1);
  s.transparent = 1;  // the right half is see-through
  write_win("C:\\PICS\\LOGO.GIF", gif(s));
  auto counts = run("C:\\PICS\\LOGO.GIF", "glimmora_gif.png");
  // The green half, and green left under the see-through half by earlier steps (the
  // effect clears only the strip behind the picture).
  EXPECT_GE(counts[0x00FF00], 20 * 30);
  EXPECT_LE(counts[0x00FF00], 40 * 30 + 200);
  EXPECT_EQ(counts[0xFFFFFF], 0);
  // Beside the green half lies the background, seen through the transparent half.
  int right = -1, row = -1;
  for (int y = 0; y < last.height; ++y)
    for (int x = 0; x < last.width; ++x)
      if (last.at(x, y) == 0x00FF00 && x > right) right = x, row = y;
  ASSERT_GE(right, 0);
  for (int dx : {5, 12, 19}) EXPECT_EQ(last.at(right + dx, row), 0x000050u) << dx;
}

TEST_F(GlimmoraPictureFiles, MetafileIsPlayedAtItsSize) {
  Wmf w;
  w.record(0x02FC, {BS_SOLID, 0x00FF, 0x0000, 0});  // red brush
  w.record(0x02FA, {PS_NULL, 0, 0, 0, 0});
  w.record(0x012D, {0});
  w.record(0x012D, {1});
  w.record(0x041B, {960, 960, 0, 0});              // the whole frame: 64 x 64 pixels
  w.record(0x02FC, {BS_SOLID, 0xFFFF, 0x00FF, 0});  // white brush into slot 2
  w.record(0x012D, {2});
  w.record(0x0418, {720, 720, 240, 240});          // an ellipse in the middle
  write_win("C:\\PICS\\LOGO.WMF", w.file(3, 1440, 0, 0, 960, 960));
  auto counts = run("C:\\PICS\\LOGO.WMF", "glimmora_wmf.png");
  EXPECT_GT(counts[0xFF0000], 64 * 64 - 32 * 32 - 200);
  EXPECT_LE(counts[0xFF0000], 64 * 64 + 300);
  EXPECT_GT(counts[0xFFFFFF], 500);
}

}  // namespace
