#include "designs.h"

#include "cmdline.h"
#include "ftapp.h"
#include "mandel.h"

bool cmdline_has_z() { return cmdline::has(app.cmd_line, "/Z"); }

Saver* make_design(int) { return new MandelSaver(); }
