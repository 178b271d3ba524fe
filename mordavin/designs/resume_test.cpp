// The designs that rework the screen over several paint steps: a waiting message stops
// a pass without painting or ending it, and the next paint step carries the pass to
// its end.
#include <functional>
#include <string>

#include "designs/filter.h"
#include "designs/mirror.h"
#include "designs/panel_copy.h"
#include "designs/recolour.h"
#include "designs/screen_effect.h"
#include "designs/screen_test_util.h"
#include "designs/shape_zoom.h"

namespace {

class Resume : public screen_test::ScreenDesign {};

TEST_F(Resume, AWaitingMessageHoldsThePassAndTheNextStepFinishesIt) {
  const std::vector<std::pair<const char*, std::function<Saver*()>>> makers = {
      {"shape zoom",
       [] {
         auto* d = new ShapeZoomSaver();
         d->rop_period = 1;
         return d;
       }},
      {"panel blend", [] { return new PanelCopySaver(); }},
      {"recolour",
       [] {
         auto* d = new RecolourSaver();
         d->kind = 1;
         d->every_pixel = true;
         return d;
       }},
      {"filter",
       [] {
         auto* d = new FilterSaver();
         d->kind = 0;
         d->filter_rgb = true;
         d->level = 255;
         d->x_area_pixels = d->y_area_pixels = 3;
         return d;
       }},
      {"mirror", [] { return new MirrorSaver(); }},
      {"screen effect",
       [] {
         auto* d = new ScreenEffectSaver();
         d->effect = 11;  // the shade: a per-pixel effect of its own column progress
         return d;
       }},
  };
  for (const auto& [name, make] : makers) {
    bool finished = false;
    for (int seed = 1; seed <= 5 && !finished; ++seed) {
      open("320x240x8", seed);
      run_total = 40;
      fade_total = 40;
      std::unique_ptr<Saver> d(make());
      one_area(*d);
      d->anim_mode = 0;
      backdrop();
      const auto before = grab();
      post();
      run_saver(*d, *dc);
      EXPECT_GE(d->ic, 1) << name;
      // The zoom looks at the queue only after an area: its first area is painted.
      if (std::string(name) != "shape zoom") {
        EXPECT_EQ(changed(before, grab()), 0) << name;
      }
      drain();
      run(*d, 20);
      EXPECT_LT(d->ic, 1) << name;
      finished = changed(before, grab()) > 0;
    }
    EXPECT_TRUE(finished) << name << " never changed the picture";
  }
}

}  // namespace
