// GDI: device contexts, objects, drawing, bitmaps, regions, palettes.
#pragma once
#include "win_types.h"
#include "win_error.h"
