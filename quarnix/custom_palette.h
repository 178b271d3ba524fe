// The custom palette editor's operations on the 236 entries (red, green, blue, flags)
// and the .PAL file that holds them. Each channel operation spares masked channels.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "palette.h"

namespace quarnix {

using PalEntries = std::uint8_t[kRampSize][4];
inline constexpr std::uint32_t kPalBytes = kRampSize * 4;  // 944

struct Masks {
  bool red = false, green = false, blue = false;
  bool operator[](int c) const { return c == 0 ? red : c == 1 ? green : blue; }
};

// The lowest and highest selected entries (-1 when none).
void SelectionBounds(const bool* sel, int* first, int* last);

void RandomEntries(PalEntries pal, const bool* sel, Masks m);
void GradientEntries(PalEntries pal, int first, int last, Masks m);
void SmoothEntries(PalEntries pal, const bool* sel, Masks m);
void RoughenEntries(PalEntries pal, const bool* sel, Masks m);
void ReverseEntries(PalEntries pal, int first, int last, Masks m);
void ShiftEntries(PalEntries pal, const bool* sel, Masks m);
void NegativeEntries(PalEntries pal, const bool* sel, Masks m);
// Source first..last of `from` spread over destination first..last of `pal`.
void CopyEntriesTo(PalEntries pal, const PalEntries from, int src_first, int src_last, int dst_first, int dst_last,
                   Masks m);
void MergeEntriesTo(PalEntries pal, const PalEntries from, int src_first, int src_last, int dst_first, int dst_last,
                    Masks m);
// Entries first..last become `from`'s scaled by now / start per channel (capped at
// 255); a channel whose start is 0 takes the slider's value itself.
void ScaleEntries(PalEntries pal, const PalEntries from, int first, int last, const int now[3], const int start[3]);

// The entry under a point of the grid's client rectangle (235 when none).
int GridEntryAt(RECT client, POINT p);
// The cell of an entry in the grid's client rectangle (before shrinking).
RECT GridCell(RECT client, int entry);

// .PAL files: 00 42 00 42, a byte count (at most 944), then the entries' bytes.
std::string EncodePalFile(const PalEntries pal);
// False (palette untouched) for a foreign tag, a count above 944 or a short file.
bool ParsePalFile(std::string_view bytes, PalEntries pal);

}  // namespace quarnix
