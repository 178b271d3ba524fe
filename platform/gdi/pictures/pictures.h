// Picture files from outside: JPEG (libjpeg-turbo), GIF (giflib), TGA, PCX, TIFF, PSD
// and Photo CD (FFmpeg's decoders) and EPS (rendered by Ghostscript in its safe mode)
// become raster pictures, Windows metafiles (placeable or plain) are checked and
// played onto a DC.
// Every reader works on bytes in memory, refuses anything damaged, truncated or beyond
// the size rule for outside pictures, and never ends the process.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "win_types.h"
#include "win_gdi.h"

namespace plat::gdi {

// A decoded picture: 0x00RRGGBB pixels in top-down rows. `transparent` holds one
// byte a pixel (1: see-through) when the picture has transparent pixels, else nothing;
// those pixels are black in `pixels`, so the picture draws as an icon does.
struct RasterPicture {
  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels;
  std::vector<std::uint8_t> transparent;
};

bool decode_jpeg(const std::uint8_t* data, std::size_t size, RasterPicture& out);
// The first image of a GIF file on its logical screen; the colour of the graphic
// control block's transparent index (and the screen around the image, when the image
// has one) becomes transparent.
bool decode_gif(const std::uint8_t* data, std::size_t size, RasterPicture& out);

// The header of 32-bit top-down rows of 0x00RRGGBB pixels, w × h.
BITMAPINFO rgb32_info(int w, int h);

// A device-dependent bitmap of the screen's format holding the picture's pixels.
HBITMAP bitmap_from_raster(const RasterPicture& pic);
// A monochrome mask, 1 where the picture is transparent; null when it has no
// transparent pixels.
HBITMAP mask_from_raster(const RasterPicture& pic);

// A Windows metafile whose every record was checked to lie inside the data.
class WinMetafile {
 public:
  // Reads a placeable metafile (with its bounds and units per inch) or a plain one.
  bool read(const std::uint8_t* data, std::size_t size);
  bool empty() const { return records_.empty(); }
  // The natural size at 96 pixels an inch (placeable), or the size of the first
  // window extent (plain metafiles).
  int width() const { return w_; }
  int height() const { return h_; }
  // Plays the records so the metafile's frame fills `dest` (device units of `dc`),
  // clipped to it. The DC's state is the same afterwards.
  bool play(HDC dc, const RECT& dest) const;

 private:
  std::vector<std::uint8_t> records_;  // from the first record to the end
  RECT frame_{};                       // logical frame: placeable bounds or the first window
  bool has_frame_ = false;
  int w_ = 0, h_ = 0;
  int objects_ = 0;                    // size of the object table
};

// What a picture file's bytes hold, judged by their first bytes.
// TGA has no signature: a header of a known image type, colour depth and size counts.
enum class PictureKind { Unknown, Bmp, Ico, Gif, Jpeg, Wmf, Tiff, Psd, Pcx, Pcd, Tga, Eps };
PictureKind sniff_picture(const std::uint8_t* data, std::size_t size);

// A picture of the kinds FFmpeg decodes (Tga, Pcx, Tiff, Psd, Pcd): the first image,
// without its alpha channel.
bool decode_av_picture(const std::uint8_t* data, std::size_t size, PictureKind kind, RasterPicture& out);

// EPS: the PostScript section of a file (the whole file, or the part a DOS EPS binary
// header names) and its %%BoundingBox in points, widened to whole points.
struct EpsHeader {
  std::size_t ps_offset = 0, ps_size = 0;
  std::int64_t llx = 0, lly = 0, urx = 0, ury = 0;
  std::int64_t width() const { return urx - llx; }
  std::int64_t height() const { return ury - lly; }
};
// False when the file is no EPS, its DOS EPS header points outside the data, or it has
// no usable bounding box (empty, inverted, or with coordinates beyond a billion points).
// A box "(atend)" is taken from the last %%BoundingBox line of the section.
bool parse_eps_header(const std::uint8_t* data, std::size_t size, EpsHeader& out);

// An EPS picture at 72 dots an inch, so one point is one pixel: its bounding box is
// checked against the size rule first, then Ghostscript renders the PostScript section
// as a separate process in its safe mode, with no shell, no input, a clean environment,
// a private temporary folder, limits on CPU time, memory and file size, and 10 seconds
// of real time before it is killed. Every refusal is one event line.
bool decode_eps(const std::uint8_t* data, std::size_t size, RasterPicture& out);
// Whether the Ghostscript program is there to render EPS pictures.
bool eps_renderer_available();
// The Ghostscript program (by default "/usr/bin/gs", never looked up along PATH); an
// empty path renders no EPS. The tests and fuzz targets set it.
void set_eps_renderer(const std::string& path);

}  // namespace plat::gdi
