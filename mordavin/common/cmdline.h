// The saver's command line: the screen-saver switches that decide how a start goes on,
// and the developer switches, found as case-sensitive substrings anywhere in the text
// with their number following the two characters directly.
#pragma once
#include <cstdint>
#include <optional>

namespace cmdline {

// What a start does, by the first rule that matches.
enum class Start { Quit, SetPassword, Run, Configure };
Start start_action(const char* line, bool prev_instance, bool saver_window_exists);

// The switch text occurs in the line.
bool has(const char* line, const char* sw);

// The integer after the switch by the usual decimal conversion (blanks, a sign, the
// leading digits; 0 when there are none), saturated to 64 bits; nullopt without the
// switch.
std::optional<std::int64_t> integer(const char* line, const char* sw);

// The integer after the switch when it lies within [lo, hi]; nullopt when the switch
// is missing or the number lies outside (the caller then keeps its default).
std::optional<std::int32_t> integer_in(const char* line, const char* sw, std::int64_t lo,
                                       std::int64_t hi);

// The decimal number (fraction allowed) after the switch; 0 when none follows.
std::optional<double> number(const char* line, const char* sw);

// Largest value "-b" and "-t" may wait for: a raw value of the generator lies in
// 0..999999999.
inline constexpr std::int64_t kMaxRawValue = 999999999;

}  // namespace cmdline
