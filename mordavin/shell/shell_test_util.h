// A fresh root, clock and generator for each test of the shell, with the shell's
// globals back at their start values.
#pragma once
#include "ftapp.h"
#include "ftglobals.h"
#include "savewin.h"
#include "testing/core/fixture.h"

class ShellTest : public plat::testing::TempRoot {
 protected:
  void SetUp() override {
    TempRoot::SetUp();
    app.restart(1);
    app.cmd_line = "";
    trace_on = dev_mode = cursor_hidden = dialog_up = t_done = false;
    run_total = fade_total = 0;
    layout_phase = 0;
  }
  void TearDown() override {
    app.cmd_line = "";
    TempRoot::TearDown();
  }
};
