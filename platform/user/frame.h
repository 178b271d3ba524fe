// The window frame of the Windows 95 look: its sizes, written once here for
// GetSystemMetrics, the client insets and the painter, and its painting.
#pragma once
#include <string>

#include "win_user.h"

namespace plat::user::frame {

inline constexpr int kBorder = 1;        // WS_BORDER: one line (SM_CXBORDER)
inline constexpr int kDlgFrame = 3;      // WS_DLGFRAME, WS_EX_DLGMODALFRAME (SM_CXDLGFRAME)
inline constexpr int kThickFrame = 4;    // WS_THICKFRAME (SM_CXFRAME)
inline constexpr int kBevel = 2;         // the raised bevel a dialog or thick frame begins with
inline constexpr int kClientEdge = 2;    // WS_EX_CLIENTEDGE: a sunken bevel (SM_CXEDGE)
inline constexpr int kStaticEdge = 1;    // WS_EX_STATICEDGE: a sunken line
inline constexpr int kCaption = 18;      // caption with the line under it (SM_CYCAPTION)
inline constexpr int kSmallCaption = 15; // WS_EX_TOOLWINDOW (SM_CYSMCAPTION)
inline constexpr int kMenu = 18;         // a menu bar (SM_CYMENU)
inline constexpr int kCaptionButton = 18;  // the close box's place in the caption (SM_CXSIZE)
inline constexpr int kMinTrackWidth = 112;  // the smallest framed window (SM_CXMINTRACK)
inline constexpr int kMinTrackHeight = 27;  // (SM_CYMINTRACK)

// The frame around the caption and the client edges: thick, dialog, border or none.
int border_width(DWORD style, DWORD ex_style);
// Left/top/right/bottom insets of the client area in a window of these styles.
RECT insets(DWORD style, DWORD ex_style);
// The caption bar with the line under it, in window coordinates (empty without one).
RECT caption_rect(SIZE size, DWORD style, DWORD ex_style);

inline constexpr int kCaptionIcon = 16;  // the small icon at the caption's left (SM_CXSMICON)

// Paints the frame of a window of `size` (window coordinates, the client area left
// alone by the DC's clipping): borders, bevels, caption with its icon (when there is
// one), close box and title.
void paint(HDC dc, SIZE size, DWORD style, DWORD ex_style, bool active, const std::string& title,
           HICON icon = nullptr);

}  // namespace plat::user::frame
