// The picture-clip sheet, the window hook and the value split.
#include "frameworks/ole/ole.h"

#include <algorithm>

namespace ole {

// ---- PictureClip --------------------------------------------------------------------------

void PictureClip::Set(const forms::Picture& picture, int rows, int cols) {
  if (rows < 1 || cols < 1) forms::Raise(380);
  picture_ = picture;
  rows_ = rows, cols_ = cols;
  // Resetting the slots drops cells cut from the earlier sheet, so GraphicCell cuts them afresh on
  // first request.
  cells_.assign(static_cast<size_t>(rows) * static_cast<size_t>(cols), forms::Picture());
}

int PictureClip::CellWidth() const { return picture_.WidthPixels() / cols_; }
int PictureClip::CellHeight() const { return picture_.HeightPixels() / rows_; }

forms::Picture PictureClip::GraphicCell(int index) const {
  // A default-made sheet counts one row and one column but has no slots; testing the picture first
  // keeps index 0 from reaching the empty vector.
  if (picture_.Empty() || !picture_.Bitmap() || index < 0 || index >= rows_ * cols_) forms::Raise(380);
  forms::Picture& cell = cells_[static_cast<size_t>(index)];
  if (!cell.Empty()) return cell;
  int w = CellWidth(), h = CellHeight();
  if (w <= 0 || h <= 0) forms::Raise(380);
  HDC screen = GetDC(nullptr);
  HDC src = CreateCompatibleDC(screen);
  HDC dst = CreateCompatibleDC(screen);
  // Made from the screen DC, because a new memory DC holds a one-bit bitmap and would give a
  // monochrome cell.
  HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old_src = SelectObject(src, picture_.Bitmap());
  HGDIOBJ old_dst = SelectObject(dst, bmp);
  // With 4 columns, index 6 gives column 2 and row 1, so the copy starts at (2w, h).
  BitBlt(dst, 0, 0, w, h, src, (index % cols_) * w, (index / cols_) * h, SRCCOPY);
  SelectObject(src, old_src);
  SelectObject(dst, old_dst);
  DeleteDC(src);
  DeleteDC(dst);
  cell = forms::Picture::FromBitmap(bmp);
  return cell;
}

// ---- WinHook ------------------------------------------------------------------------------

namespace {

struct Hooked {
  WNDPROC old = nullptr;
  std::vector<WinHook*> hooks;
};

std::map<HWND, Hooked>& hooked() {
  static std::map<HWND, Hooked> m;
  return m;
}

LRESULT CALLBACK hook_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto it = hooked().find(hwnd);
  if (it == hooked().end()) return DefWindowProc(hwnd, msg, wp, lp);
  // Taken before an event runs: switching off the last hook erases the map entry and leaves the
  // iterator invalid.
  WNDPROC old = it->second.old;
  // A copy: an event may switch hooks on or off.
  std::vector<WinHook*> hooks = it->second.hooks;
  for (WinHook* h : hooks)
    if (h->Filter(hwnd, msg, wp, lp)) return 0;
  return CallWindowProc(old, hwnd, msg, wp, lp);
}

}  // namespace

WinHook::~WinHook() { SetHookEnabled(false); }

void WinHook::SetHookEnabled(bool on) {
  if (on == HookEnabled()) return;
  if (on) {
    if (!Window || !IsWindow(Window)) forms::Raise(380);
    Hooked& h = hooked()[Window];
    // Only the first hook on a window swaps the procedure. A second swap would save hook_proc as
    // the old one, and it would call itself without end.
    if (!h.old)
      h.old = reinterpret_cast<WNDPROC>(
          SetWindowLongPtr(Window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(hook_proc)));
    h.hooks.push_back(this);
    // Kept apart from Window, so switching off finds the right entry even after Window has
    // changed.
    hooked_ = Window;
    return;
  }
  auto it = hooked().find(hooked_);
  if (it != hooked().end()) {
    auto& v = it->second.hooks;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    if (v.empty()) {
      if (IsWindow(hooked_))
        SetWindowLongPtr(hooked_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(it->second.old));
      hooked().erase(it);
    }
  }
  hooked_ = nullptr;
}

bool WinHook::Filter(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (!Event9) return false;
  if (!Messages.empty() && std::find(Messages.begin(), Messages.end(), msg) == Messages.end()) return false;
  // The event edits copies. Dropping needs both discard and a zero number; another number written
  // here does not reach the window.
  UINT m = msg;
  bool discard = false;
  Event9(hwnd, m, wp, lp, discard);
  return discard && m == 0;
}

void dwDWORDto2Integers(std::uint32_t value, std::int16_t& low, std::int16_t& high) {
  // 0x0001FFFF gives low -1 and high 1.
  low = static_cast<std::int16_t>(value & 0xFFFF);
  high = static_cast<std::int16_t>(value >> 16);
}

}  // namespace ole
