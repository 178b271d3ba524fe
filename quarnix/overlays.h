// The framed text boxes drawn over the animation by the drawing thread: the
// analyser's track information, the scheme's name and the slogan. While a box is shown
// it is cut out of the drawing DC's clip region, so the modules cannot draw over it.
#pragma once
#include <cstdint>
#include <string>

#include "winapi.h"

namespace quarnix {

inline constexpr std::uint32_t kNotShown = 0xFFFFFFFF;
inline constexpr DWORD kTrackBoxMs = 4332;
inline constexpr DWORD kSloganBoxMs = 6172;

struct OverlayBox {
  RECT rect{};
  std::uint32_t expiry = kNotShown;
  bool shown() const { return expiry != kNotShown; }
};
enum OverlayKind { kTrackBox, kNameBox, kSloganBox };
extern OverlayBox g_boxes[3];

// The slogan of the run (root value "Slogan", read with an 80-byte buffer).
void SetSlogan(const std::string& text);

void SetOverlayTarget(HDC dc, HWND window, RECT client);
void DrawOverlayBox(RECT r, const char* text);
void ExcludeOverlays();
void ShowTrackInfo();
void ShowSchemeName();
void ShowSlogan();
// Forgets every box and the texts shown (a fresh process's state).
void ResetOverlays();

// Where a box goes, or false when it does not fit the client area.
bool PlaceTrackBox(const RECT& client, int text_w, int line_h, RECT& out);
bool PlaceNameBox(const RECT& client, int text_w, int text_h, RECT& out);
bool PlaceSloganBox(const RECT& client, int text_w, int text_h, RECT& out);

}  // namespace quarnix
