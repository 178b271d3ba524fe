/*
 * Allocates the next saver: the fractal, or a drifting line or gear figure whose number goes to
 * the trace, when tracing applies, before construction.
 */
#include "designs.h"

#include "cmdline.h"
#include "drift.h"
#include "ftapp.h"
#include "fttrace.h"
#include "mandel.h"
#include "shell.h"
#include "variant.h"

bool cmdline_has_z() { return cmdline::has(app.cmd_line, "/Z"); }

Saver* make_design(int picture_count) {
  if (!variant->veruvi) return new MandelSaver();
  const int design = picture_count <= 1 ? 1 : app.rand.range(2, 2) + 1;
  if (trace_on && swin) trace_value("savewin2.c", 178, "svr", design);
  if (design == 2) return new DriftGearSaver();
  return new DriftSaver();
}
