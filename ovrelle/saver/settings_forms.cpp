#include "settings_forms.h"

namespace ovrelle {

void RunSettings() {}

}  // namespace ovrelle
