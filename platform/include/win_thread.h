// Threads, events, critical sections, waits and interlocked operations.
#pragma once
#include "win_types.h"
#include "win_error.h"
