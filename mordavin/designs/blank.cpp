/*
 * Fills the group's areas with one of three raster operations if the settings permit, and ends the
 * section either way.
 */
#include "designs/blank.h"

#include "designs/design_util.h"
#include "shell/savewin.h"
#include "winapi.h"

void BlankSaver::draw() {
  if (swin && swin->invert_region && !swin->safe_mode) {
    static const DWORD rops[3] = {PATPAINT, PATINVERT, DSTINVERT};
    int k = range(3, 2);
    if (k < 0 || k > 2) k = 0;
    fill_areas(rops[k]);
  }
  end_section();
}

void BlankSaver::draw_spread5() { design::refuse(*this); }
