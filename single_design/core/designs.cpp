#include "designs.h"

#include "cmdline.h"
#include "drift.h"
#include "ftapp.h"
#include "mandel.h"
#include "variant.h"

bool cmdline_has_z() { return cmdline::has(app.cmd_line, "/Z"); }

Saver* make_design(int picture_count) {
  if (!variant->veruvi) return new MandelSaver();
  const int design = picture_count <= 1 ? 1 : app.rand.range(2, 2) + 1;
  if (design == 2) return new DriftGearSaver();
  return new DriftSaver();
}
