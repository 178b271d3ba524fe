// When design 25 last made its picture, in minutes since the program started, and how
// long it waits before the next one. Kept apart from the design and the shell: the
// design reads and sets it, the key F3 resets it to 0 so the design may draw at once.
#pragma once

inline float last_tilt = -15;
inline constexpr float tilt_interval = 15;
