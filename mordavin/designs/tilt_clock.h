// When design 25 last made its picture, in minutes since the program started, and how
// long it waits before the next one. Kept apart from the design and the shell: the
// design reads and sets it; the key F3 asks for the design and sets the time to 0, so
// the design draws when the program has run 15 minutes or more and during the first
// 15 minutes ends at once.
#pragma once

inline float last_tilt = -15;
inline constexpr float tilt_interval = 15;
