// The saver's data made by code: the DataDrive archive brx.dat with the scenes'
// palettes, pictures and sprite sheets drawn from simple shapes, and the looping
// sound brx.wav. Installed into the Windows system folder when missing.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace brx_art {

using Bytes = std::vector<std::uint8_t>;

// An 8-bit picture: indices into the scene palette, row by row from the top.
struct Canvas {
  int width = 0, height = 0;
  std::vector<std::uint8_t> px;
  Canvas(int w, int h) : width(w), height(h), px(static_cast<std::size_t>(w) * h, 0) {}
  void rect(int x0, int y0, int x1, int y1, std::uint8_t c);  // [x0, x1) x [y0, y1), clipped
  void ellipse(int cx, int cy, int rx, int ry, std::uint8_t c);
  void line(int x0, int y0, int x1, int y1, int thick, std::uint8_t c);
  std::uint8_t at(int x, int y) const { return px[static_cast<std::size_t>(y) * width + x]; }
};

// Palette entry of a colour band (0..13) and shade (0..15); entries 10 to 233.
std::uint8_t shade(int band, int level);

// The names of archive members compare as the archive sorts them: letters without
// regard to case, every other byte by its value.
int CompareMemberNames(const std::string& a, const std::string& b);

// A DataDrive image of the members, sorted, with the end marker "~~~~".
Bytes WriteArchive(std::vector<std::pair<std::string, Bytes>> members);

// A GIF (89a) of the canvas with the palette's colours as its table.
Bytes EncodeGif(const Canvas& c, const Bytes& riffPalette);

// A RIFF palette of 256 entries: the 20 reserved system colours at 0-9 and 246-255,
// the colour bands between.
Bytes ScenePalette();

// A sprite sheet of `frames` cells of w x h, cells w + 1 apart from x = 1, y = 1.
// `draw` paints frame i with its cell's top-left corner at (x, y).
template <class Draw>
Canvas Sheet(int w, int h, int frames, Draw draw) {
  Canvas c(frames * (w + 1) + 1, h + 1);
  for (int i = 0; i < frames; ++i) draw(c, 1 + i * (w + 1), 1, i);
  return c;
}

// Every member the saver reads: palettes, pictures, sheets and the dialog panel.
std::vector<std::pair<std::string, Bytes>> ArchiveMembers();
// The whole archive (made once per process).
const Bytes& ArchiveImage();
// A short looping WAVE sound.
Bytes SoundImage();

// Writes brx.dat and brx.wav into the system folder unless they are there; each file
// is written whole (temporary file, then rename).
void InstallData();

}  // namespace brx_art
