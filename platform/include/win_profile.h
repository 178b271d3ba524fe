// Profile (INI) files.
#pragma once
#include "win_types.h"
#include "win_error.h"
