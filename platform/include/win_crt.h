// C run-time extras and small kernel services: rand/srand, wsprintf, string helpers, GlobalAlloc, MessageBeep, version and system information.
#pragma once
#include "win_types.h"
#include "win_error.h"
