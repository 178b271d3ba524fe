// Dialogs, controls and message boxes.
#pragma once
#include "win_types.h"
#include "win_error.h"
