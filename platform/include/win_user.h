// Windows, messages, input, painting, timers, cursors and system metrics.
#pragma once
#include "win_types.h"
#include "win_error.h"
