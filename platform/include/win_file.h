// Files, folders, paths and the environment.
#pragma once
#include "win_types.h"
#include "win_error.h"
