// The text form of the votes file "mordavin.ini", section "votes": every table is its
// entries in index order, in signed decimal, joined by ";".
#pragma once
#include <string>

#include "ftarray.h"
#include "ftlist.h"

inline constexpr char kVotesFile[] = "mordavin.ini";
inline constexpr char kVotesSection[] = "votes";
// A weight above this (or below 0) in the file is out of range: the entry keeps its
// default, and votes saturate there.
inline constexpr int kMaxVote = 1000000000;
// Sizes of the design-parameter slot tables, slot 0 to 29.
inline constexpr int kSlotSizes[30] = {1, 12, 8, 1, 1, 1, 1, 7, 1, 14, 2, 1, 1, 1, 1,
                                       1, 1,  1, 16, 8, 2, 1, 6, 3, 1, 1, 6, 4, 11, 1};

// Reads the pieces of `text` into the first entries of `table`: a piece is read as a
// decimal number and truncated (unreadable: 0); a value outside 0..kMaxVote leaves its
// entry as it was; extra pieces are ignored.
void parse_votes(const char* text, Array<int>& table);
// The palette seeds of the "colors" value, appended to `list`.
void parse_colors(const char* text, List<int>& list);
std::string format_votes(const Array<int>& table);
// As many seeds, from the first, as keep the text below 255 characters; no trailing ";".
std::string format_colors(const List<int>& seeds);
