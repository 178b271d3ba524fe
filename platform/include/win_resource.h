// Resources compiled into each program.
#pragma once
#include "win_types.h"
#include "win_error.h"
