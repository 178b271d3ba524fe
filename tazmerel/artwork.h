// The saver's pictures and sound, made by code: eight drawn faces side by side, the
// seven-frame transition strip that wipes a face out, the built-in chime and the
// dialog's two icons.
#pragma once
#include <cstdint>
#include <vector>

#include "win_resource.h"

inline constexpr int kFaceWidth = 160;
inline constexpr int kFaceHeight = 230;
inline constexpr int kFaceCount = 8;
inline constexpr int kTransitionFrames = 7;

// kFaceCount faces of kFaceWidth x kFaceHeight side by side, 0x00RRGGBB from the top.
std::vector<std::uint32_t> DrawFaces();

// kTransitionFrames frames side by side, each a mask for SRCAND: white keeps the face,
// black clears it. The kept oval shrinks frame by frame; the last frame is all black.
std::vector<std::uint32_t> DrawTransitionStrip();

// A short two-note chime: a RIFF WAVE file of 16-bit mono PCM.
std::vector<std::uint8_t> MakeChime();

// A 32 x 32 face icon; `blink` closes its eyes.
plat::res::Image DrawFaceIcon(bool blink);
