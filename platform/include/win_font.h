// Fonts and text output.
#pragma once
#include "win_types.h"
#include "win_error.h"
