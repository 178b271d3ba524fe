// Stand-ins of the outside controls and routines that forms programs use: a sheet of
// equal picture cells (PictureClip), a message hook on a window (WinHook) and the
// split of a 32-bit value into its 16-bit halves.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "frameworks/forms/forms.h"
#include "winapi.h"

namespace ole {

// A picture cut into Rows × Cols equal cells, numbered along each row, row after row.
// A cell is Width / Cols by Height / Rows pixels (rounded down); cells are made once and
// shared, so showing one again costs nothing.
class PictureClip {
 public:
  PictureClip() = default;
  PictureClip(const forms::Picture& picture, int rows, int cols) { Set(picture, rows, cols); }
  // A new sheet; rows and columns below 1 raise error 380.
  void Set(const forms::Picture& picture, int rows, int cols);
  int Rows() const { return rows_; }
  int Cols() const { return cols_; }
  int CellWidth() const;   // pixels
  int CellHeight() const;  // pixels
  // The cell's picture; an index outside 0 to Rows × Cols - 1, or an empty sheet,
  // raises error 380.
  forms::Picture GraphicCell(int index) const;

 private:
  forms::Picture picture_;
  int rows_ = 1, cols_ = 1;
  mutable std::vector<forms::Picture> cells_;
};

// A hook on one window of this program: while HookEnabled, every message for the
// window whose number is in Messages (all when it is empty) is reported to Event9
// before the window sees it. Setting `discard` to true and `msg` to 0 drops the
// message (the window then answers 0). Only the program's own window is hooked.
class WinHook {
 public:
  WinHook() = default;
  ~WinHook();
  WinHook(const WinHook&) = delete;
  WinHook& operator=(const WinHook&) = delete;

  HWND Window = nullptr;       // the hooked window (set before switching the hook on)
  std::vector<UINT> Messages;  // design-time choice of messages
  std::function<void(HWND hwnd, UINT& msg, WPARAM wp, LPARAM lp, bool& discard)> Event9;

  bool HookEnabled() const { return hooked_ != nullptr; }
  void SetHookEnabled(bool on);

  // What the hooked window procedure asks: true when the message is to be dropped.
  bool Filter(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

 private:
  HWND hooked_ = nullptr;
};

// The low and the high 16-bit halves of a 32-bit value, each as a signed number.
void dwDWORDto2Integers(std::uint32_t value, std::int16_t& low, std::int16_t& high);

}  // namespace ole
