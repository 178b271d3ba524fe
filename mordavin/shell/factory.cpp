/*
 * Turns a design number into a newly allocated Saver. A table indexed by that number holds one
 * maker function per design class, and a single existence check guards the lookups, so an empty
 * slot leads to the blank design instead of a call through null. Only building a design consults
 * the running saver window, and it copes with there being none.
 */
#include "factory.h"

#include "designs/bitmap.h"
#include "designs/blank.h"
#include "designs/filter.h"
#include "designs/flood.h"
#include "designs/formula.h"
#include "designs/gear.h"
#include "designs/hatch.h"
#include "designs/interference.h"
#include "designs/iterated_map.h"
#include "designs/mandel.h"
#include "designs/mirror.h"
#include "designs/palette_fade.h"
#include "designs/panel_copy.h"
#include "designs/polar_pattern.h"
#include "designs/polygon.h"
#include "designs/polyhedron.h"
#include "designs/recolour.h"
#include "designs/ring_shade.h"
#include "designs/screen_effect.h"
#include "designs/scroll.h"
#include "designs/shape_fill.h"
#include "designs/shape_zoom.h"
#include "designs/spline_warp.h"
#include "designs/surface.h"
#include "designs/text.h"
#include "designs/tilt.h"
#include "designs/wander.h"
#include "designs/wave_curve.h"
#include "designs/wave_line.h"
#include "savewin.h"

namespace {

using Maker = Saver* (*)();

// Gives every class's constructor the same plain function type, because a constructor's own
// address cannot be taken for the table.
template <class D>
Saver* make() {
  return new D();
}

// The design classes by number.
const Maker kMakers[30] = {
    nullptr,           // 0: no design
    make<WanderSaver>, // 1
    make<WaveLineSaver>, // 2
    make<PaletteFadeSaver>, // 3
    make<FloodSaver>,  // 4
    make<TextSaver>,   // 5 (KaleidoSaver while the saver is tired)
    make<HatchSaver>,  // 6
    make<PolygonSaver>, // 7
    make<BlankSaver>,  // 8
    make<ScreenEffectSaver>, // 9
    make<IteratedMapSaver>, // 10
    make<MandelSaver>, // 11
    make<ShapeZoomSaver>, // 12
    make<GearSaver>,   // 13
    make<ShapeFillSaver>, // 14
    make<RingShadeSaver>, // 15
    make<ScrollSaver>, // 16
    make<PanelCopySaver>, // 17
    make<RecolourSaver>, // 18
    make<FilterSaver>, // 19
    make<WaveCurveSaver>, // 20
    make<PolarPatternSaver>, // 21
    make<FormulaSaver>, // 22
    make<MirrorSaver>, // 23
    make<BitmapSaver>, // 24
    make<TiltSaver>,   // 25
    make<SurfaceSaver>, // 26
    make<SplineWarpSaver>, // 27
    make<PolyhedronSaver>, // 28
    make<InterferenceSaver>, // 29
};

}  // namespace

// The range test comes first and short-circuits, so numbers such as -1 or 30 never index the
// table.
bool design_exists(int n) { return n >= 1 && n <= 29 && kMakers[n] != nullptr; }

// The result is ascending, and empty while slots 1 to 29 are all filled.
std::vector<int> stand_in_designs() {
  std::vector<int> out;
  for (int n = 1; n <= 29; ++n)
    if (!design_exists(n)) out.push_back(n);
  return out;
}

int fallback_design() { return design_exists(kDefaultDesign) ? kDefaultDesign : kBlankDesign; }

// Nothing here keeps a pointer to the new object, so its lifetime is up to the caller.
Saver* make_design(int n) {
  // Must precede the table lookup: 0 and 30 both become 22 and build a FormulaSaver.
  if (n < 1 || n > 29) n = kDefaultDesign;
  // Design 5 gives way to design 19 while the saver is tired.
  if (n == 5 && swin && swin->is_tired()) n = 19;
  if (!design_exists(n)) return new BlankSaver();
  return kMakers[n]();
}
