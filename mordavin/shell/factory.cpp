#include "factory.h"

#include "blank.h"
#include "designs/bitmap.h"
#include "designs/formula.h"
#include "designs/interference.h"
#include "designs/mandel.h"
#include "designs/polyhedron.h"
#include "designs/spline_warp.h"
#include "designs/surface.h"
#include "designs/text.h"
#include "designs/tilt.h"
#include "designs/wander.h"
#include "savewin.h"

namespace {

using Maker = Saver* (*)();

template <class D>
Saver* make() {
  return new D();
}

// The design classes by number; a null entry is a design still to come.
const Maker kMakers[30] = {
    nullptr,           // 0: no design
    make<WanderSaver>, // 1
    nullptr,           // 2 WaveLineSaver
    nullptr,           // 3 PaletteFadeSaver
    nullptr,           // 4 FloodSaver
    make<TextSaver>,   // 5 (KaleidoSaver while the saver is tired)
    nullptr,           // 6 HatchSaver
    nullptr,           // 7 PolygonSaver
    make<BlankSaver>,  // 8
    nullptr,           // 9 ScreenEffectSaver
    nullptr,           // 10 IteratedMapSaver
    make<MandelSaver>, // 11
    nullptr,           // 12 ShapeZoomSaver
    nullptr,           // 13 GearSaver
    nullptr,           // 14 ShapeFillSaver
    nullptr,           // 15 RingShadeSaver
    nullptr,           // 16 ScrollSaver
    nullptr,           // 17 PanelCopySaver
    nullptr,           // 18 RecolourSaver
    nullptr,           // 19 KaleidoSaver
    nullptr,           // 20 WaveCurveSaver
    nullptr,           // 21 PolarPatternSaver
    make<FormulaSaver>, // 22
    nullptr,           // 23 MirrorSaver
    make<BitmapSaver>, // 24
    make<TiltSaver>,   // 25
    make<SurfaceSaver>, // 26
    make<SplineWarpSaver>, // 27
    make<PolyhedronSaver>, // 28
    make<InterferenceSaver>, // 29
};

}  // namespace

bool design_exists(int n) { return n >= 1 && n <= 29 && kMakers[n] != nullptr; }

std::vector<int> stand_in_designs() {
  std::vector<int> out;
  for (int n = 1; n <= 29; ++n)
    if (!design_exists(n)) out.push_back(n);
  return out;
}

int fallback_design() { return design_exists(kDefaultDesign) ? kDefaultDesign : kBlankDesign; }

Saver* make_design(int n) {
  if (n < 1 || n > 29) n = kDefaultDesign;
  // Design 5 gives way to design 19 while the saver is tired.
  if (n == 5 && swin && swin->is_tired()) n = 19;
  if (!design_exists(n)) return new BlankSaver();
  return kMakers[n]();
}
