// The spread types each screen-reworking design refuses: nothing painted, the section
// ended, and both countdowns at 0 so the next design starts with new colours and layout.
#include <memory>

#include "designs/screen_test_util.h"
#include "shell/factory.h"

namespace {

class Refusal : public screen_test::ScreenDesign {};

TEST_F(Refusal, RefusedSpreadTypesPaintNothingAndAskForANewLayout) {
  const std::vector<std::pair<int, std::vector<int>>> table = {
      {4, {4, 5}},         {8, {5}},      {12, {8, 9, 10, 12}}, {16, {8, 9, 10, 12}},
      {17, {10, 12}},      {18, {5}},     {23, {8, 9, 10, 12}},
  };
  for (const auto& [n, spreads] : table)
    for (int type : spreads) {
      open("320x240x32", n * 100 + type);
      run_total = fade_total = 40;
      w->invert_region = true;
      std::unique_ptr<Saver> d(make_design(n));
      ASSERT_EQ(d->number(), n);
      one_area(*d);
      spread = type;
      d->colour_countdown = 1000;
      backdrop();
      const auto before = grab();
      EXPECT_EQ(run(*d, 5), 1) << n << " " << type;
      EXPECT_LT(d->ic, 1);
      EXPECT_EQ(d->colour_countdown, 0) << n << " " << type;
      EXPECT_EQ(layout_budget, 0) << n << " " << type;
      EXPECT_EQ(changed(before, grab()), 0) << n << " " << type;
    }
}

}  // namespace
