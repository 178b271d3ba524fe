/*
 * Shows up to three timed text boxes over the animation and removes them again. Each Show function
 * is meant to be called repeatedly: it erases its box when the time is up or the content has
 * changed, and draws a new one only for content not yet shown. SetOverlayTarget must come first,
 * because without a DC these functions return at once. The clip region of that DC is shared by all
 * boxes and rebuilt from their shown state.
 */
#include "overlays.h"

#include <algorithm>
#include <cstring>

#include "schemes.h"
#include "sound_link.h"

namespace quarnix {

OverlayBox g_boxes[3];

namespace {

HDC g_dc = nullptr;
HWND g_window = nullptr;
RECT g_client{};
std::uint32_t g_last_track = kNotShown;
std::string g_last_name;
std::string g_slogan;
bool g_slogan_pending = false;
bool g_slogan_latch = false;

bool passed(const OverlayBox& b) {
  // The signed difference survives the wrap of the tick counter: expiry 0xFFFFFFF0 and a tick of
  // 0x10 give 32, so the time has passed.
  return b.shown() && static_cast<std::int32_t>(GetTickCount() - b.expiry) > 0;
}

SIZE measure(const std::string& s) {
  SIZE sz{0, 0};
  GetTextExtentPoint32(g_dc, s.c_str(), static_cast<int>(s.size()), &sz);
  return sz;
}

void erase(OverlayBox& b) {
  if (!b.shown()) return;
  // The box is cut out of the clip region, so a fill would not reach it until the region is
  // lifted. Marking the box as not shown before ExcludeOverlays keeps it from being cut out again,
  // while the other boxes are.
  SelectClipRgn(g_dc, nullptr);
  FillRect(g_dc, &b.rect, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  b.expiry = kNotShown;
  ExcludeOverlays();
}

void show(OverlayBox& b, bool fits, const RECT& r, DWORD ms, const std::string& text) {
  if (!fits) {
    b.expiry = kNotShown;
    return;
  }
  b.rect = r;
  b.expiry = GetTickCount() + ms;
  // An expiry that happens to equal the not-shown mark moves on by one millisecond, to 0.
  if (b.expiry == kNotShown) b.expiry = 0;
  DrawOverlayBox(r, text.c_str());
}

}  // namespace

void SetSlogan(const std::string& text) {
  g_slogan = text;
  g_slogan_pending = !text.empty();
}

void SetOverlayTarget(HDC dc, HWND window, RECT client) {
  g_dc = dc;
  g_window = window;
  g_client = client;
}

void ResetOverlays() {
  for (OverlayBox& b : g_boxes) b = OverlayBox{};
  g_last_track = kNotShown;
  g_last_name.clear();
  g_slogan.clear();
  g_slogan_pending = g_slogan_latch = false;
}

bool PlaceTrackBox(const RECT& client, int text_w, int line_h, RECT& out) {
  // The three insets in DrawOverlayBox, 8 + 6 + 8, take 22 pixels a side, hence the 44; the width
  // gets 14 more.
  int w = text_w + 58, h = 3 * line_h + 44;
  out = RECT{0, client.bottom - h, w, client.bottom};
  return out.top > 100 && out.right < client.right - 80;
}

bool PlaceNameBox(const RECT& client, int text_w, int text_h, RECT& out) {
  int half = text_w / 2 + 29, cx = client.right / 2;
  out = RECT{cx - half, 0, cx + half, text_h + 44};
  return out.left > 100 && out.bottom < client.bottom - 80;
}

bool PlaceSloganBox(const RECT& client, int text_w, int text_h, RECT& out) {
  out = RECT{client.right - (text_w + 58), client.bottom - (text_h + 44), client.right, client.bottom};
  return out.top > 100 && out.left > 80;
}

void DrawOverlayBox(RECT r, const char* text) {
  if (!g_dc) return;
  DrawEdge(g_dc, &r, EDGE_SUNKEN, BF_RECT | BF_MIDDLE);
  InflateRect(&r, -8, -8);
  DrawEdge(g_dc, &r, EDGE_RAISED, BF_RECT);
  InflateRect(&r, -6, -6);
  DrawEdge(g_dc, &r, EDGE_ETCHED, BF_RECT);
  InflateRect(&r, -8, -8);
  SetBkMode(g_dc, TRANSPARENT);
  DrawText(g_dc, text, -1, &r, DT_CENTER | DT_VCENTER);
  ExcludeOverlays();
}

void ExcludeOverlays() {
  if (!g_dc) return;
  for (const OverlayBox& b : g_boxes)
    if (b.shown()) ExcludeClipRect(g_dc, b.rect.left, b.rect.top, b.rect.right, b.rect.bottom);
}

void ShowTrackInfo() {
  SoundLinkView* v = SoundLink();
  if (!g_dc || !v || !v->analyser_running()) return;
  OverlayBox& b = g_boxes[kTrackBox];
  std::uint32_t counter = v->u32(kTrackCounter);
  if (passed(b) || (b.shown() && counter != g_last_track)) erase(b);
  if (!g_scheme.ShowInfo || counter == g_last_track) return;
  // Recorded before the text is checked or placed, so an empty or oversized text is not tried
  // again until the counter changes.
  g_last_track = counter;
  std::string l1 = v->text(kInfoLine1, kInfoLineSize), l2 = v->text(kInfoLine2, kInfoLineSize),
              l3 = v->text(kInfoLine3, kInfoLineSize);
  if (l1.empty()) {
    b.expiry = kNotShown;
    return;
  }
  int w = std::max({measure(l1).cx, measure(l2).cx, measure(l3).cx});
  RECT r;
  bool fits = PlaceTrackBox(g_client, w, measure(l1).cy, r);
  show(b, fits, r, kTrackBoxMs, l1 + "\n" + l2 + "\n" + l3);
}

void ShowSchemeName() {
  if (!g_dc || !g_scheme.ShowName) return;
  OverlayBox& b = g_boxes[kNameBox];
  std::string name = g_scheme_name;
  if (passed(b) || (b.shown() && name != g_last_name)) erase(b);
  if (name == g_last_name) return;
  SIZE sz = measure(name);
  RECT r;
  bool fits = PlaceNameBox(g_client, sz.cx, sz.cy, r);
  show(b, fits, r, g_scheme.ShowName * 1000, name);
  g_last_name = name;
}

void ShowSlogan() {
  if (!g_dc || !g_slogan_pending) return;
  OverlayBox& b = g_boxes[kSloganBox];
  if (passed(b)) {
    erase(b);
    g_slogan_pending = false;
    return;
  }
  if (g_slogan_latch) return;
  // Set even if the box does not fit: the slogan gets one attempt until ResetOverlays clears the
  // latch.
  g_slogan_latch = true;
  SIZE sz = measure(g_slogan);
  RECT r;
  bool fits = PlaceSloganBox(g_client, sz.cx, sz.cy, r);
  show(b, fits, r, kSloganBoxMs, g_slogan);
}

}  // namespace quarnix
