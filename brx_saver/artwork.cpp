// The saver's pictures, sheets, palettes and sound, drawn by code.
#include "artwork.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "winapi.h"

namespace brx_art {

namespace {

// Draws pictures as palette indices, encodes them as GIFs, packs them with palettes into one
// archive image and writes that and a computed tone to disk. Colours begin in shade(), whose index
// layout ScenePalette() repeats, so the two must change together. ArchiveMembers() paints through
// Canvas and Sheet, encodes through gif() and returns name and data pairs, which WriteArchive()
// sorts and lays out; ArchiveImage() keeps the result for InstallData(). put16() and put32() store
// the low byte first, as the RIFF, GIF and archive fields here need. No random numbers are used,
// so repeated builds give the same bytes.
void put16(Bytes& b, unsigned v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(Bytes& b, std::uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

// The reserved colours of a palette screen.
constexpr std::uint8_t kLow[10][3] = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},     {128, 128, 0},
                                      {0, 0, 128},   {128, 0, 128}, {0, 128, 128},   {192, 192, 192},
                                      {192, 220, 192}, {166, 202, 240}};
constexpr std::uint8_t kHigh[10][3] = {{255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},
                                       {0, 255, 0},     {255, 255, 0},   {0, 0, 255},     {255, 0, 255},
                                       {0, 255, 255},   {255, 255, 255}};
// Full colours of the bands: grey, red, orange, yellow, green, cyan, blue, purple,
// pink, brown, skin, sea, sand, dark green.
constexpr std::uint8_t kBands[14][3] = {{250, 250, 250}, {230, 40, 40},  {250, 140, 30}, {250, 230, 60},
                                        {60, 200, 60},   {60, 220, 230}, {60, 90, 240},  {160, 70, 220},
                                        {250, 130, 190}, {150, 90, 40},  {240, 190, 150}, {30, 120, 200},
                                        {230, 210, 150}, {30, 110, 50}};

}  // namespace

// Clamping keeps a drawing out of the reserved colours whatever it passes: shade(13, 15) is 10 +
// 208 + 15 = 233, the top of the bands, and shade(2, 20) gives 10 + 32 + 15 = 57.
std::uint8_t shade(int band, int level) {
  return static_cast<std::uint8_t>(10 + 16 * std::clamp(band, 0, 13) + std::clamp(level, 0, 15));
}

void Canvas::rect(int x0, int y0, int x1, int y1, std::uint8_t c) {
  // Clips to the whole canvas, not to a sheet cell, so a shape larger than its cell runs on into
  // the next one. ellipse() and line() paint through here and do no bounds checks of their own.
  x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, width), y1 = std::min(y1, height);
  for (int y = y0; y < y1; ++y) std::fill_n(px.begin() + static_cast<long>(y) * width + x0, std::max(0, x1 - x0), c);
}

void Canvas::ellipse(int cx, int cy, int rx, int ry, std::uint8_t c) {
  if (rx <= 0 || ry <= 0) return;
  for (int dy = -ry; dy <= ry; ++dy) {
    const double f = 1.0 - static_cast<double>(dy) * dy / (static_cast<double>(ry) * ry);
    // Half the row's width from the ellipse equation. With rx = 20, ry = 10 and dy = 5, f is 0.75
    // and half is 17, a row of 35 pixels; the top and bottom rows are one pixel wide.
    const int half = static_cast<int>(rx * std::sqrt(std::max(0.0, f)));
    rect(cx - half, cy + dy, cx + half + 1, cy + dy + 1, c);
  }
}

void Canvas::line(int x0, int y0, int x1, int y1, int thick, std::uint8_t c) {
  // One step per pixel of the longer axis leaves no gaps. The minimum of 1 avoids a division by
  // zero when both ends are the same point, which then paints a single square.
  const int steps = std::max({std::abs(x1 - x0), std::abs(y1 - y0), 1});
  // The brush is a square of side 2r + 1, so an even thickness comes out one pixel wider: 4 and 5
  // both give 5.
  const int r = std::max(thick / 2, 0);
  for (int i = 0; i <= steps; ++i) {
    const int x = x0 + (x1 - x0) * i / steps, y = y0 + (y1 - y0) * i / steps;
    rect(x - r, y - r, x + r + 1, y + r + 1, c);
  }
}

// A name that ends early reads as zeros, so a prefix sorts before the longer name. Folding to
// lower case puts '_' before the letters; folding to upper case would put it after them and change
// the archive's order.
int CompareMemberNames(const std::string& a, const std::string& b) {
  const std::size_t n = std::max(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    int ca = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    int cb = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    if (ca >= 'A' && ca <= 'Z') ca += 'a' - 'A';
    if (cb >= 'A' && cb <= 'Z') cb += 'a' - 'A';
    if (ca != cb) return ca < cb ? -1 : 1;
    // Both names have reached a zero byte, so anything after an embedded zero is ignored.
    if (!ca) break;
  }
  return 0;
}

Bytes WriteArchive(std::vector<std::pair<std::string, Bytes>> members) {
  std::stable_sort(members.begin(), members.end(),
                   [](const auto& x, const auto& y) { return CompareMemberNames(x.first, y.first) < 0; });
  // Added after the sort so that it stays last whatever the names are. It counts as a member in
  // the header and has no data.
  members.emplace_back("~~~~", Bytes{});
  const auto n = static_cast<std::uint32_t>(members.size());
  Bytes out;
  put32(out, n);
  // Data starts after the count and the directory, whose entries take 4 bytes of offset and 13 of
  // name. Two members plus the marker give 4 + 17 * 3 = 55.
  std::uint32_t offset = 4 + 17 * n;
  for (const auto& [name, data] : members) {
    put32(out, offset);
    char field[13] = {};
    // At most 12 characters are kept, so the field's last byte stays zero. "sawhorse.img" just
    // fits; a longer name would be cut without notice.
    std::memcpy(field, name.data(), std::min<std::size_t>(name.size(), 12));
    out.insert(out.end(), field, field + 13);
    // No length is stored: a member's size is the distance to the next entry's offset. The
    // marker's own offset, equal to the archive's total size, closes the last real member.
    offset += static_cast<std::uint32_t>(data.size());
  }
  for (const auto& m : members) out.insert(out.end(), m.second.begin(), m.second.end());
  return out;
}

Bytes ScenePalette() {
  Bytes b = {'R', 'I', 'F', 'F'};
  // The size counts what follows this field: the form type, the data chunk's header, version and
  // count, and 256 four-byte entries, 1040 in all.
  put32(b, 4 + 8 + 4 + 4 * 256);
  b.insert(b.end(), {'P', 'A', 'L', ' ', 'd', 'a', 't', 'a'});
  put32(b, 4 + 4 * 256);
  put16(b, 0x300);
  put16(b, 256);
  for (int i = 0; i < 256; ++i) {
    std::uint8_t rgb[3] = {0, 0, 0};
    if (i < 10) {
      std::memcpy(rgb, kLow[i], 3);
    } else if (i >= 246) {
      std::memcpy(rgb, kHigh[i - 246], 3);
    } else if (i < 234) {
      const int band = (i - 10) / 16, level = (i - 10) % 16;
      // Level 15 gives the band's full colour and level 0 still keeps 4/19 of it, so dark shades
      // remain tinted. For red's 230 the range runs from 48 to 230.
      for (int k = 0; k < 3; ++k) rgb[k] = static_cast<std::uint8_t>(kBands[band][k] * (level + 4) / 19);
    } else {
      // The twelve entries from 234 to 245, which shade() can't return, form a grey ramp from 0 to
      // 220.
      rgb[0] = rgb[1] = rgb[2] = static_cast<std::uint8_t>(20 * (i - 234));
    }
    b.insert(b.end(), {rgb[0], rgb[1], rgb[2], 0});
  }
  return b;
}

Bytes EncodeGif(const Canvas& c, const Bytes& pal) {
  Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
  put16(b, static_cast<unsigned>(c.width));
  put16(b, static_cast<unsigned>(c.height));
  b.insert(b.end(), {0xF7, 0, 0});  // global table of 256 entries
  for (int i = 0; i < 256; ++i) {
    // Colours begin after the 24 header bytes that ScenePalette() writes, and each entry's fourth
    // byte is dropped. The palette passed in must therefore hold at least 1048 bytes.
    const std::size_t at = 24 + 4 * static_cast<std::size_t>(i);
    b.insert(b.end(), {pal[at], pal[at + 1], pal[at + 2]});
  }
  b.push_back(0x2C);
  put16(b, 0);
  put16(b, 0);
  put16(b, static_cast<unsigned>(c.width));
  put16(b, static_cast<unsigned>(c.height));
  b.push_back(0);
  // The minimum code size of 8 makes 256 the clear code and 257 the end code, and starts the codes
  // at nine bits. emit() relies on all three.
  b.push_back(8);
  // Nine-bit codes: a clear code before every 254 pixels keeps the decoder's table
  // from growing past nine bits, so every pixel is sent as its own code.
  Bytes data;
  std::uint32_t acc = 0;
  int bits = 0;
  auto emit = [&](unsigned code) {
    // Codes are packed from the low bit up. Clear (256) yields byte 0 and leaves one set bit;
    // pixel 5 then makes 1 + (5 << 1) = 11, so the next byte is 11 and two bits wait.
    acc |= code << bits;
    bits += 9;
    while (bits >= 8) {
      data.push_back(static_cast<std::uint8_t>(acc));
      acc >>= 8;
      bits -= 8;
    }
  };
  for (std::size_t i = 0; i < c.px.size(); ++i) {
    // The first code after a clear adds no table entry, so 254 pixels add 253, numbered 258 to
    // 510. One more would fill entry 511 and make the decoder read ten bits.
    if (i % 254 == 0) emit(256);
    emit(c.px[i]);
  }
  emit(257);
  if (bits) data.push_back(static_cast<std::uint8_t>(acc));
  for (std::size_t i = 0; i < data.size(); i += 255) {
    // A data block's length is a single byte, hence the split at 255; the zero length written
    // after the loop ends the image data.
    const std::size_t n = std::min<std::size_t>(255, data.size() - i);
    b.push_back(static_cast<std::uint8_t>(n));
    b.insert(b.end(), data.begin() + static_cast<long>(i), data.begin() + static_cast<long>(i + n));
  }
  b.push_back(0);
  b.push_back(0x3B);
  return b;
}

namespace {

// A figure standing in a box of w x h at (x, y): head, body, two arms and two legs,
// the limbs swinging with `phase`; `band` colours the clothes.
void figure(Canvas& c, int x, int y, int w, int h, int band, double phase, bool board) {
  const int cx = x + w / 2, head = std::max(4, h / 9);
  // Measurements hang from the top of the box, apart from the feet, which a board raises by a
  // tenth of the height. For h = 142 the neck is at y + 32, the hip at y + 85 and the foot at y +
  // 128.
  const int top = y + 2, neck = top + 2 * head, hip = y + h * 6 / 10, foot = y + h - (board ? h / 10 : 2);
  c.ellipse(cx, top + head, head, head, shade(10, 12));
  c.rect(cx - w / 8, neck, cx + w / 8 + 1, hip, shade(band, 12));
  // The arms use the absolute value of k to stay on their own sides, while s moves the hands up
  // and down in opposition and the feet towards or away from each other.
  const int arm = h / 4, s = static_cast<int>(arm * std::sin(phase)), k = static_cast<int>(arm * std::cos(phase));
  c.line(cx, neck + 2, cx - std::abs(k) - w / 8, neck + 2 + s / 2 + arm / 2, std::max(2, w / 14), shade(10, 10));
  c.line(cx, neck + 2, cx + std::abs(k) + w / 8, neck + 2 - s / 2 + arm / 2, std::max(2, w / 14), shade(10, 10));
  c.line(cx, hip, cx - w / 5 + s / 3, foot, std::max(3, w / 10), shade(6, 8));
  c.line(cx, hip, cx + w / 5 - s / 3, foot, std::max(3, w / 10), shade(6, 8));
  if (board) c.ellipse(cx, foot + h / 20, w * 2 / 5, std::max(2, h / 30), shade(3, 14));
}

Bytes gif(const Canvas& c) {
  static const Bytes pal = ScenePalette();
  return EncodeGif(c, pal);
}

// A whole picture: a framed panel with a figure or a thing of the given band.
Canvas portrait(int w, int h, int band, int kind) {
  Canvas c(w, h);
  c.rect(0, 0, w, h, shade(band, 3));
  c.rect(4, 4, w - 4, h - 4, shade(band, 6));
  switch (kind) {
    // Band 0 would give grey clothes, so blue stands in. Adding the band to the phase gives each
    // colour its own pose.
    case 0: figure(c, w / 4, h / 8, w / 2, h * 3 / 4, band == 0 ? 6 : band, 0.6 + band, false); break;
    case 1:  // house
      c.rect(w / 6, h / 2, w * 5 / 6, h * 9 / 10, shade(12, 13));
      // The roof is a stack of one-pixel rows widening by w / h a side per row. After h / 3 rows
      // it is about w / 3 to each side, the half-width of the walls below.
      for (int i = 0; i < h / 3; ++i) c.rect(w / 2 - i * w / h, h / 2 - h / 3 + i, w / 2 + i * w / h, h / 2 - h / 3 + i + 1, shade(1, 9));
      c.rect(w / 2 - w / 12, h * 7 / 10, w / 2 + w / 12, h * 9 / 10, shade(9, 6));
      break;
    case 2:  // cab
      c.rect(w / 8, h / 2, w * 7 / 8, h * 3 / 4, shade(3, 14));
      c.rect(w / 4, h * 3 / 8, w * 3 / 4, h / 2, shade(3, 12));
      c.ellipse(w / 4, h * 3 / 4, w / 10, w / 10, shade(0, 2));
      c.ellipse(w * 3 / 4, h * 3 / 4, w / 10, w / 10, shade(0, 2));
      break;
    case 3:  // skull
      c.ellipse(w / 2, h / 2, w / 3, h / 3, shade(0, 15));
      c.ellipse(w / 2 - w / 8, h / 2 - h / 12, w / 14, w / 14, shade(0, 0));
      c.ellipse(w / 2 + w / 8, h / 2 - h / 12, w / 14, w / 14, shade(0, 0));
      c.rect(w / 2 - w / 6, h * 2 / 3, w / 2 + w / 6, h * 2 / 3 + h / 20, shade(0, 1));
      break;
    case 4:  // plant
      c.rect(w / 3, h * 3 / 4, w * 2 / 3, h * 9 / 10, shade(9, 9));
      for (int i = 0; i < 5; ++i) c.line(w / 2, h * 3 / 4, w / 6 + i * w / 6, h / 5 + (i % 2) * h / 8, 5, shade(4, 11));
      break;
    default:  // palm tree
      c.line(w / 2, h * 9 / 10, w / 2 + w / 10, h / 4, 9, shade(9, 8));
      for (int i = 0; i < 6; ++i) c.line(w / 2 + w / 10, h / 4, i * w / 5, h / 4 + (i % 3) * h / 10, 5, shade(13, 12));
      break;
  }
  return c;
}

}  // namespace

std::vector<std::pair<std::string, Bytes>> ArchiveMembers() {
  std::vector<std::pair<std::string, Bytes>> m;
  const Bytes pal = ScenePalette();
  // The palette members are identical, so an index means the same colour under whichever of them
  // is loaded.
  for (const char* p : {"brxsplsh.pal", "surf.pal", "cast.pal", "envir.pal", "skate.pal", "kyk.pal", "dialog.pal"})
    m.emplace_back(p, pal);
  // One full turn in radians. Sheets use kTurn * i / frames, so the last frame stops one step
  // short of the first pose and a loop doesn't show it twice.
  constexpr double kTurn = 6.2831853;

  {  // The splash: a title of blocks over a sea and a sun.
    Canvas c(640, 480);
    c.rect(0, 0, 640, 300, shade(6, 4));
    c.rect(0, 300, 640, 480, shade(11, 8));
    c.ellipse(500, 110, 60, 60, shade(3, 15));
    const char* rows[5] = {"XXX  XXX  X   X", "X  X X  X  X X ", "XXX  XXX    X  ", "X  X X X   X X ", "XXX  X  X X   X"};
    for (int r = 0; r < 5; ++r)
      for (int k = 0; rows[r][k]; ++k)
        if (rows[r][k] == 'X') c.rect(140 + k * 24, 150 + r * 24, 162 + k * 24, 172 + r * 24, shade(1, 14));
    m.emplace_back("brxsplsh.img", gif(c));
  }
  // The picture shows.
  const char* cast[6] = {"boss1.img", "gangster.img", "hooker.img", "pink.img", "redcap.img", "skinny.img"};
  const int castBand[6] = {0, 9, 7, 8, 1, 4};
  for (int i = 0; i < 6; ++i) m.emplace_back(cast[i], gif(portrait(180 + 10 * i, 300 - 10 * i, castBand[i], 0)));
  const char* envir[5] = {"house.img", "cab.img", "scull.img", "plant.img", "palmtree.img"};
  // The kind follows the position in envir, from 1 for the house to 5 for the palm tree, so
  // reordering the names would pair them with the wrong drawings.
  for (int i = 0; i < 5; ++i) m.emplace_back(envir[i], gif(portrait(260 - 10 * i, 220 + 10 * i, 12 - i, 1 + i)));

  // Surf: spray clouds, the surfer's three sheets.
  auto cloud = [](int band) {
    // The band is captured by value because this lambda outlives the call to cloud(). The
    // remainders scatter six blobs and vary them by frame, which looks irregular yet repeats
    // exactly.
    return [band](Canvas& c, int x, int y, int i, int w, int h) {
      for (int k = 0; k < 6; ++k)
        c.ellipse(x + w / 2 + (k - 3) * w / 9 + (i % 3) * 2, y + h / 2 + ((k * 7 + i) % 5 - 2) * h / 12,
                  w / 7 + (i % 4) * 2, h / 6 + ((i + k) % 3) * 3, shade(band, 10 + (k + i) % 6));
    };
  };
  // Sheet() passes a frame's position and number but not its size, so this wraps a drawing
  // function and supplies w and h.
  auto cell = [](auto f, int w, int h) { return [f, w, h](Canvas& c, int x, int y, int i) { f(c, x, y, i, w, h); }; };
  m.emplace_back("puff_8.img", gif(Sheet(170, 131, 15, cell(cloud(0), 170, 131))));
  m.emplace_back("muck000.img", gif(Sheet(127, 135, 11, cell(cloud(12), 127, 135))));
  auto surfer = [&](int w, int h, int frames) {
    return Sheet(w, h, frames, [&](Canvas& c, int x, int y, int i) {
      figure(c, x, y, std::min(w, 120), h, 2, kTurn * i / frames, true);
    });
  };
  m.emplace_back("glid0001.img", gif(surfer(145, 168, 1)));
  m.emplace_back("stal0.img", gif(surfer(151, 175, 10)));
  m.emplace_back("cut0.img", gif(Sheet(381, 242, 18, [&](Canvas& c, int x, int y, int i) {
    c.ellipse(x + 190, y + 200, 180 - i * 4, 20, shade(5, 8 + i % 8));  // the wake
    figure(c, x + 130, y + 10 + i * 3, 120, 200, 2, kTurn * i / 18, true);
  })));

  // Skate: cones, sawhorses, the rat and the skater's sheets.
  m.emplace_back("cone.img", gif(Sheet(50, 50, 1, [](Canvas& c, int x, int y, int) {
    // Each row is up to a pixel wider than the last, and r % 12 paints stripes of six light and
    // six dark rows.
    for (int r = 0; r < 44; ++r) c.rect(x + 25 - r / 2, y + 3 + r, x + 25 + r / 2 + 1, y + 4 + r, shade(2, r % 12 < 6 ? 14 : 5));
    c.rect(x + 3, y + 46, x + 47, y + 49, shade(2, 8));
  })));
  m.emplace_back("sawhorse.img", gif(Sheet(61, 71, 1, [](Canvas& c, int x, int y, int) {
    c.rect(x + 2, y + 10, x + 59, y + 22, shade(0, 14));
    for (int k = 0; k < 5; ++k) c.rect(x + 4 + 12 * k, y + 10, x + 10 + 12 * k, y + 22, shade(1, 13));
    c.line(x + 10, y + 22, x + 4, y + 69, 4, shade(9, 8));
    c.line(x + 50, y + 22, x + 56, y + 69, 4, shade(9, 8));
  })));
  m.emplace_back("scrnrat.img", gif(Sheet(81, 82, 24, [](Canvas& c, int x, int y, int i) {
    c.ellipse(x + 40, y + 55, 26, 14, shade(0, 7));
    c.ellipse(x + 66, y + 46, 10, 8, shade(0, 9));
    c.ellipse(x + 70, y + 44, 2, 2, shade(1, 15));
    c.line(x + 14, y + 56, x + 2, y + 40 + (i % 4) * 3, 2, shade(8, 10));
    // The leg offset runs through -6, -2, 2 and 6, and the other leg mirrors it. The 24 frames
    // thus hold six rounds of a four-frame gait.
    const int s = (i % 4) * 4 - 6;
    c.line(x + 30, y + 66, x + 30 + s, y + 79, 3, shade(0, 5));
    c.line(x + 52, y + 66, x + 52 - s, y + 79, 3, shade(0, 5));
  })));
  auto skater = [&](int w, int h, int frames, int band) {
    return Sheet(w, h, frames, [&](Canvas& c, int x, int y, int i) {
      // The figure is at most 80 wide and centred, so wider cells get margins: 8 pixels on the
      // left for a cell of 97.
      const int fw = std::min(w, 80);
      figure(c, x + (w - fw) / 2, y, fw, h, band, kTurn * i / std::max(frames, 1), true);
    });
  };
  m.emplace_back("glide.img", gif(skater(62, 142, 1, 4)));
  m.emplace_back("ollie1.img", gif(Sheet(118, 222, 12, [&](Canvas& c, int x, int y, int i) {
    // Lift is 0 at frame 0, 60 at frame 6 and 10 at frame 11.
    const int lift = 60 - std::abs(i - 6) * 10;  // up and down again
    figure(c, x + 20, y + 70 - lift, 78, 142, 4, kTurn * i / 12, true);
  })));
  m.emplace_back("push1.img", gif(skater(84, 154, 8, 5)));
  m.emplace_back("rotate1.img", gif(skater(97, 158, 9, 7)));
  m.emplace_back("facep.img", gif(Sheet(377, 229, 27, [&](Canvas& c, int x, int y, int i) {
    // The body stops falling at frame 13, while the board below uses i itself and keeps moving.
    const int fall = std::min(i, 13);
    c.line(x + 100 + fall * 10, y + 60 + fall * 10, x + 80 + fall * 6, y + 220, 24, shade(4, 12));
    c.ellipse(x + 110 + fall * 14, y + 50 + fall * 12, 14, 14, shade(10, 12));
    c.ellipse(x + 60 + i * 8, y + 222, 36, 5, shade(3, 14));  // the board rolls on
  })));
  m.emplace_back("brxsld1.img", gif(skater(94, 168, 11, 8)));
  m.emplace_back("brxsld2.img", gif(skater(94, 168, 12, 1)));

  // Fighter: bridges, torches, rocks and the fighter's sheets.
  auto bridge = [](int w, int h, int band) {
    return Sheet(w, h, 1, [=](Canvas& c, int x, int y, int) {
      c.rect(x, y + h / 8, x + w, y + h, shade(band, 7));
      // Index 0 is what a new canvas is filled with, so this cuts an arch back to the background.
      // The ellipse's centre lies on the bottom edge, and its lower half is clipped away.
      c.ellipse(x + w / 2, y + h, w / 3, h * 2 / 3, 0);
      c.rect(x, y + h / 8, x + w, y + h / 8 + 8, shade(band, 12));
    });
  };
  m.emplace_back("bridge2.img", gif(bridge(238, 237, 9)));
  m.emplace_back("bridge1.img", gif(bridge(275, 173, 12)));
  m.emplace_back("flames.img", gif(Sheet(62, 63, 8, [](Canvas& c, int x, int y, int i) {
    // Sway repeats every three frames and height every four, so no two of the eight frames are
    // alike.
    c.ellipse(x + 31 + (i % 3) - 1, y + 36, 16, 24 - (i % 4) * 2, shade(2, 15));
    c.ellipse(x + 31, y + 44, 8, 14, shade(3, 15));
  })));
  m.emplace_back("stand1.img", gif(Sheet(26, 126, 1, [](Canvas& c, int x, int y, int) {
    c.rect(x + 9, y, x + 17, y + 126, shade(9, 7));
    c.rect(x + 2, y, x + 24, y + 8, shade(0, 8));
  })));
  m.emplace_back("rock_1.img", gif(Sheet(40, 46, 1, [](Canvas& c, int x, int y, int) { c.ellipse(x + 20, y + 28, 18, 16, shade(0, 6)); })));
  m.emplace_back("rock_2.img", gif(Sheet(60, 59, 1, [](Canvas& c, int x, int y, int) { c.ellipse(x + 30, y + 34, 28, 22, shade(9, 5)); })));
  m.emplace_back("rock_3.img", gif(Sheet(53, 39, 1, [](Canvas& c, int x, int y, int) { c.ellipse(x + 26, y + 24, 24, 13, shade(12, 6)); })));
  auto fighter = [&](int w, int h, int frames, int mode) {
    return Sheet(w, h, frames, [&](Canvas& c, int x, int y, int i) {
      const double t = kTurn * i / frames;
      if (mode == 1) {  // a ball rolling
        c.ellipse(x + w / 2, y + h / 2 + 20, 40, 40, shade(1, 12));
        // The spoke makes the rotation visible, since the ball itself looks the same at every
        // angle.
        c.line(x + w / 2, y + h / 2 + 20, x + w / 2 + static_cast<int>(38 * std::cos(t)),
               y + h / 2 + 20 + static_cast<int>(38 * std::sin(t)), 5, shade(10, 12));
      } else {
        figure(c, x + w / 2 - 50 + (mode == 3 ? i * 2 : 0), y, 100, h, 1, t, false);
        if (mode == 2) c.ellipse(x + w / 2 + static_cast<int>(30 * std::cos(t)), y + h - 12, 14, 8, shade(0, 13));
      }
    });
  };
  m.emplace_back("glide_k.img", gif(fighter(132, 143, 6, 0)));
  m.emplace_back("roll_k.img", gif(fighter(148, 150, 25, 1)));
  m.emplace_back("pad_k.img", gif(fighter(171, 143, 16, 2)));
  m.emplace_back("jab_k.img", gif(fighter(210, 159, 21, 3)));

  {  // The dialog's panel: four panels of 242 x 360 at x = 0, 242, 488 and 740.
    Canvas c(982, 360);
    const int kinds[4] = {0, 1, 5, 2};
    for (int p = 0; p < 4; ++p) {
      const Canvas part = portrait(242, 360, 4 + p * 2, kinds[p]);
      // The third panel starts 4 pixels late and the last is fixed at 740, so it ends at 982, the
      // canvas width. The gaps stay at index 0.
      const int x0 = p == 3 ? 740 : 242 * p + (p == 2 ? 4 : 0);
      for (int y = 0; y < 360; ++y)
        for (int x = 0; x < 242 && x0 + x < c.width; ++x) c.px[static_cast<std::size_t>(y) * c.width + x0 + x] = part.at(x, y);
    }
    m.emplace_back("dialog.img", gif(c));
  }
  return m;
}

// The reference stays valid until the process exits.
const Bytes& ArchiveImage() {
  static const Bytes image = WriteArchive(ArchiveMembers());
  return image;
}

Bytes SoundImage() {
  // One second of a rising and falling tone, 8-bit mono at 11025 Hz.
  const int rate = 11025, n = rate;
  Bytes b = {'R', 'I', 'F', 'F'};
  put32(b, 36 + n);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put32(b, 16);
  put16(b, 1);
  put16(b, 1);
  put32(b, rate);
  put32(b, rate);
  put16(b, 1);
  put16(b, 8);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  put32(b, n);
  double phase = 0;
  for (int i = 0; i < n; ++i) {
    // Pitch climbs from 220 to 440 Hz at mid-sound and returns, so the loop joins at an equal
    // pitch.
    const double f = 220 + 220 * std::sin(3.14159265 * i / n);
    // Adding up the phase keeps the wave continuous while the frequency changes; computing it from
    // f and the time alone would distort the pitch.
    phase += 6.2831853 * f / rate;
    // Eight-bit WAVE samples are unsigned with silence at 128, so these stay within 88 to 168.
    b.push_back(static_cast<std::uint8_t>(128 + 40 * std::sin(phase)));
  }
  return b;
}

namespace {

void install(const std::string& name, const Bytes& bytes) {
  char dir[MAX_PATH] = {};
  if (!GetSystemDirectory(dir, sizeof dir)) return;
  const std::string path = std::string(dir) + "\\" + name, temp = path + ".new";
  // An existing file is kept whatever it contains, so changed artwork doesn't replace an installed
  // copy until that is removed.
  if (GetFileAttributes(path.c_str()) != INVALID_FILE_ATTRIBUTES) return;
  // CREATE_ALWAYS overwrites a leftover temporary file from an interrupted run.
  HANDLE f = CreateFile(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  const BOOL ok = WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(f);
  // The rename is tried only after a complete write and a closed handle, so a partial file never
  // gets the final name. Any failure deletes the temporary file and is not reported.
  if (!ok || written != bytes.size() || !MoveFile(temp.c_str(), path.c_str())) DeleteFile(temp.c_str());
}

}  // namespace

void InstallData() {
  install("brx.dat", ArchiveImage());
  install("brx.wav", SoundImage());
}

}  // namespace brx_art
