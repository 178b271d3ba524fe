// Clock and time: GetTickCount, timeGetTime, system and local time, Sleep.
#pragma once
#include "win_types.h"
#include "win_error.h"
