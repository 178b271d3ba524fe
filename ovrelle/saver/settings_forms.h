// The settings form (folder and seconds per picture) and the folder form.
#pragma once

namespace ovrelle {

// Shows the settings form until it closes.
void RunSettings();

}  // namespace ovrelle
