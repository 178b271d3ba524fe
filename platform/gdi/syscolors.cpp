#include "gdi/syscolors.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

#include "gdi/gdi_core.h"
#include "kernel/state.h"

namespace plat::gdi {
namespace {

constexpr COLORREF rgb(int r, int g, int b) {
  return static_cast<COLORREF>(r | (g << 8) | (b << 16));
}

// The Windows 95 standard scheme, and the later entries programs may name.
constexpr std::array<COLORREF, kSysColorCount> kDefaults = {
    rgb(192, 192, 192),  // COLOR_SCROLLBAR
    rgb(0, 128, 128),    // COLOR_BACKGROUND
    rgb(0, 0, 128),      // COLOR_ACTIVECAPTION
    rgb(128, 128, 128),  // COLOR_INACTIVECAPTION
    rgb(192, 192, 192),  // COLOR_MENU
    rgb(255, 255, 255),  // COLOR_WINDOW
    rgb(0, 0, 0),        // COLOR_WINDOWFRAME
    rgb(0, 0, 0),        // COLOR_MENUTEXT
    rgb(0, 0, 0),        // COLOR_WINDOWTEXT
    rgb(255, 255, 255),  // COLOR_CAPTIONTEXT
    rgb(192, 192, 192),  // COLOR_ACTIVEBORDER
    rgb(192, 192, 192),  // COLOR_INACTIVEBORDER
    rgb(128, 128, 128),  // COLOR_APPWORKSPACE
    rgb(0, 0, 128),      // COLOR_HIGHLIGHT
    rgb(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    rgb(192, 192, 192),  // COLOR_BTNFACE
    rgb(128, 128, 128),  // COLOR_BTNSHADOW
    rgb(128, 128, 128),  // COLOR_GRAYTEXT
    rgb(0, 0, 0),        // COLOR_BTNTEXT
    rgb(192, 192, 192),  // COLOR_INACTIVECAPTIONTEXT
    rgb(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    rgb(0, 0, 0),        // COLOR_3DDKSHADOW
    rgb(223, 223, 223),  // COLOR_3DLIGHT
    rgb(0, 0, 0),        // COLOR_INFOTEXT
    rgb(255, 255, 225),  // COLOR_INFOBK
    rgb(181, 181, 181),  // 25
    rgb(0, 0, 128),      // 26: hot-tracked items
    rgb(234, 209, 180),  // 27: gradient of the active caption
    rgb(153, 180, 209),  // 28: gradient of the inactive caption
    rgb(255, 255, 255),  // 29: highlighted menu item
    rgb(192, 192, 192),  // 30: menu bar
};

// Colours are read without a lock (FillRect with a colour index is common); the mutex
// orders changes and the making of brushes.
struct Table {
  std::array<std::atomic<COLORREF>, kSysColorCount> color;
  std::mutex m;
  std::array<HBRUSH, kSysColorCount> brush{};
  Table() { reset(); }
  void store(int i, COLORREF c) {
    color[static_cast<std::size_t>(i)].store(c, std::memory_order_relaxed);
    if (auto* b = find<BrushObj>(brush[static_cast<std::size_t>(i)], OBJ_BRUSH)) b->color = c;
  }
  void reset() {
    std::lock_guard g(m);
    for (int i = 0; i < kSysColorCount; ++i) store(i, kDefaults[static_cast<std::size_t>(i)]);
  }
};

Table& table() {
  static Table* t = [] {
    auto* x = new Table;
    plat::on_reset([x] { x->reset(); });
    return x;
  }();
  return *t;
}

bool in_table(int i) { return i >= 0 && i < kSysColorCount; }

}  // namespace

COLORREF sys_color(int index) {
  if (!in_table(index)) return 0;
  return table().color[static_cast<std::size_t>(index)].load(std::memory_order_relaxed);
}

HBRUSH sys_color_brush(int index) {
  if (!in_table(index)) return nullptr;
  Table& t = table();
  std::lock_guard g(t.m);
  HBRUSH& h = t.brush[static_cast<std::size_t>(index)];
  if (!h) {
    auto b = std::make_unique<BrushObj>();
    b->type = OBJ_BRUSH;
    b->stock = true;
    b->style = BS_SOLID;
    b->color = t.color[static_cast<std::size_t>(index)].load(std::memory_order_relaxed);
    h = static_cast<HBRUSH>(add_object(std::move(b)));
  }
  return h;
}

void set_sys_colors(int count, const int* indexes, const COLORREF* colors) {
  if (count <= 0 || !indexes || !colors) return;
  Table& t = table();
  std::lock_guard g(t.m);
  for (int i = 0; i < count; ++i)
    if (in_table(indexes[i])) t.store(indexes[i], colors[i] & 0xFFFFFF);
}

}  // namespace plat::gdi
