// fLifeRules, the settings form of Vozo.scr.
#pragma once

namespace life {

// Shows the settings form modally.
void ShowSettings();

}  // namespace life
