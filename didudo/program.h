// The program's start: "/s" runs the show, "/c" opens the list form; anything else
// (the preview, the password change of other savers, no switch) shows nothing.
#pragma once

namespace didudo {
int Run(const char* cmd_line);
}
