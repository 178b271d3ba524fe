// The generated control rows of the module pages and the Palette page: one row per
// control slot, with a value slider and field, low and high sliders and fields, a
// sense field with its spin, a source box and a caption.
#pragma once
#include <cstdint>
#include <string>

#include "winapi.h"

namespace quarnix {

// Roles of a row's controls; the identifier of slot i is 100 + 20 * role + i.
enum RowRole { kValueSlider, kValueField, kSenseSpin, kSenseField, kSourceBox, kLowSlider, kHighSlider, kLowField,
               kHighField, kCaption };
inline int RowId(int role, int slot) { return 100 + 20 * role + slot; }
// The role and slot of an identifier of the rows, or false.
bool RowOfId(int id, int* role, int* slot);

// Where a row's controls go (dialog units, from the row's x0 and y).
struct RowLayout {
  int value_x, value_w, low_x, low_w, high_x, high_w, vfield_x, lfield_x, hfield_x, sense_x, source_x;
  bool caption;
};
extern const RowLayout kModuleRowLayout;
extern const RowLayout kPaletteRowLayout;

void CreateRow(HWND page, const RowLayout& l, int x0, int y, int slot, std::uint32_t caption, bool visible);
void CreateSenseSpin(HWND page, int x, int y, int w, int h, bool visible, int spin_id, int field_id);
void FillSourceList(HWND box, bool animatable);
void ShowControlRow(HWND page, int slot, int source);
void HideControlRow(HWND page, int slot);
// Range, tick frequency and position of a slider, and its field shows the number.
void SetRowSlider(HWND page, int slider_id, int field_id, int min, int max, int pos);
int SliderPos(HWND page, int id);
// The number in a field (signed; unreadable text reads as 0).
int FieldNumber(HWND page, int id);
void SetFieldNumber(HWND page, int id, int v);
// The tick frequency of a slider over min..max.
inline int TickFrequency(int min, int max) { return (max - min) / 24 + 1; }
// The page line's row page after a spin step (held to 0 or 1).
int NextRowPage(int shown, int step);
// A Sense after a spin step, held within 1..10.
inline int StepSense(int sense, int step) { return sense + step < 1 ? 1 : sense + step > 10 ? 10 : sense + step; }

std::string FormatModuleTitle(const char* format, const char* name);

}  // namespace quarnix
