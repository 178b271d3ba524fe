// The design factory: the design object for a design number.
#pragma once
#include <vector>

class Saver;

// Numbers that are no design (0 among them) give the default design.
inline constexpr int kDefaultDesign = 22;
// The blank design's number.
inline constexpr int kBlankDesign = 8;

// Builds design n. Designs that do not exist yet are built as the blank design.
Saver* make_design(int n);
// Whether design n (1..29) exists as its own class.
bool design_exists(int n);
// The design numbers 1..29 that are still built as the blank design.
std::vector<int> stand_in_designs();
// The design that fills a list of available designs that cannot be filled otherwise:
// the default design, or the blank design while it does not exist.
int fallback_design();
