// The registry.
#pragma once
#include "win_types.h"
#include "win_error.h"
