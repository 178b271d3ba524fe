// The display's power states (VESA DPMS): what the power-management programs' library
// calls. On a real X11 display through the server's DPMS extension; headless (or
// with SAVERS_DPMS set) a simulated display whose supported states SAVERS_DPMS lists:
// words "standby", "suspend", "off" joined by commas, or "none"; all three when unset.
// Every state set is an event: "power standby", "power suspend", "power off",
// "power on" (with " -> refused" when the display did not take it).
#pragma once
#include <string_view>

namespace plat::power {

// State codes, as VESA VBE/PM numbers them.
inline constexpr int kOn = 0, kStandby = 1, kSuspend = 2, kOff = 4;

// Capability bits of the supported states, in the high byte of the capability word.
inline constexpr unsigned kCanStandby = 0x100, kCanSuspend = 0x200, kCanOff = 0x400;
// The low byte: the VBE/PM version (1.0) when the display has power management.
inline constexpr unsigned kVersion10 = 0x10;

// The capability word: the supported states' bits and kVersion10, or 0 when the
// display has no power management.
unsigned capabilities();

// Puts the display into a state. 0 when done; -1 for a code that is no state, a state
// the display does not support, or a display that refused.
int set_state(int code);

// The state set last (kOn at the start).
int state();

// The capability word that a SAVERS_DPMS value describes (for the simulated
// display); unknown words are left out.
unsigned parse_simulated(std::string_view spec);

}  // namespace plat::power
