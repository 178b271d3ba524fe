// The colour-blend effect: gradient shapes whose colour table turns.
#include <algorithm>
#include <cmath>

#include "effects.h"
#include "settings.h"

namespace glimmora {

// Fills the area with a gradient taken from a table of colours 0 to 150 and shifts the table after
// each frame, so that shapes which stay in place seem to move. The constructor mixes the table
// between two colours and then copies it; that copy must exist before the first turn, because
// every turn rebuilds the live table from it. A step paints first and turns afterwards. The type
// setting picks one shape routine, and each routine clips to the same region, measures that
// region's box and uses the loop counter as the index into the table.
void BlendTable::Prepare(vcl::TColor from, vcl::TColor to) {
  entry[0] = from;
  auto channel = [](vcl::TColor c, int shift) { return static_cast<int>((c >> shift) & 0xFF); };
  for (int i = 1; i <= 150; ++i) {
    vcl::TColor c = 0;
    for (int shift : {0, 8, 16}) {
      // Each channel is mixed separately: from 0 to 255, entry 30 gets 30 * 255 / 150 = 51.
      int v = vcl::Round(channel(entry[0], shift) +
                         i * (channel(to, shift) - channel(from, shift)) * 0.0066666666666666667);
      c |= static_cast<vcl::TColor>(std::clamp(v, 0, 255)) << shift;
    }
    entry[i] = c;
  }
}

// Rebuilds the table around offset. At offset 3, entries 0 to 3 become saved 3, 2, 1, 0; from
// entry 4 on, a rising offset gives saved[1] throughout, a falling one saved 2, 3 and so on.
void BlendTable::Turn() {
  // Must be read before the loop overwrites it: the last entry takes the colour entry 0 had one
  // turn earlier.
  vcl::TColor first = entry[0];
  for (int i = 0; i < 150; ++i) {
    if (i <= offset)
      entry[i] = saved[offset - i];
    else
      entry[i] = direction > 0 ? saved[1] : saved[i - offset + 1];
  }
  entry[150] = first;
  offset += direction;
  // Offset turns round inside the table: after 0 comes 1, after 150 comes 149. This keeps every
  // index into saved within 0 to 150.
  if (offset < 0) {
    offset = 1;
    direction = 1;
  } else if (offset > 150) {
    offset = 149;
    direction = -1;
  }
}

TBlendThread::TBlendThread(vcl::TCanvas* canvas, const vcl::TRect& r) : TSaverThread(canvas, r) {
  vcl::TIniFile ini = SettingsFile();
  from_ = static_cast<vcl::TColor>(ini.ReadInteger("Blend", "From", 0xFF0000)) & 0xFFFFFF;
  to_ = static_cast<vcl::TColor>(ini.ReadInteger("Blend", "To", 0xFFFFFF)) & 0xFFFFFF;
  type_ = ini.ReadInteger("Blend", "BlendType", 0);
  SetSpeed(ini.ReadInteger("Blend", "Speed", 3));
  POINT pts[4] = {{0, 0}, {width_, 0}, {width_, height_}, {0, height_}};
  clip_ = CreatePolygonRgn(pts, 4, ALTERNATE);
  table_.Prepare(from_, to_);
  table_.saved = table_.entry;
}

void TBlendThread::CleanUp() {
  if (clip_) DeleteObject(clip_);
  // With the handle cleared, a second call does nothing.
  clip_ = nullptr;
}

void TBlendThread::AStep() {
  if (first_) {
    first_ = false;
    ShowStartBanner();
  }
  Fill();
  table_.Turn();
}

// A type outside 0 to 7 paints nothing, though the table still turns.
void TBlendThread::Fill() {
  switch (type_) {
    case 0: linear(true); break;
    case 1: linear(false); break;
    case 2: radial(false, false); break;
    case 3: radial(true, false); break;
    case 4: radial(false, true); break;
    case 5: radial(true, true); break;
    case 6: conic(); break;
    case 7: angle(70); break;
    default: break;
  }
}

namespace {

// Selects the clip region for one fill and takes it away again.
struct Clipped {
  HDC dc;
  RECT box{};
  Clipped(HDC d, HRGN rgn) : dc(d) {
    // The DC works with a copy of the region, so the thread still owns clip_ and must delete it.
    SelectClipRgn(dc, rgn);
    GetRgnBox(rgn, &box);
  }
  // Leaves the DC with no clip region at all, not with one it may have had before.
  ~Clipped() { SelectClipRgn(dc, nullptr); }
};

void pattern_rect(HDC dc, int x, int y, int w, int h, vcl::TColor c) {
  HBRUSH b = CreateSolidBrush(c);
  HGDIOBJ old = SelectObject(dc, b);
  PatBlt(dc, x, y, w, h, PATCOPY);
  // The old brush goes back first, because a brush must not be deleted while a DC has it selected.
  SelectObject(dc, old);
  DeleteObject(b);
}

// A shape without outline in one colour.
template <class Draw>
void no_outline(HDC dc, vcl::TColor c, Draw draw) {
  HBRUSH b = CreateSolidBrush(c);
  HGDIOBJ old_brush = SelectObject(dc, b);
  HGDIOBJ old_pen = SelectObject(dc, GetStockObject(NULL_PEN));
  draw();
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
  DeleteObject(b);
}

}  // namespace

// Bands are one pixel larger than their spacing, so rounding leaves no gaps and the next band
// covers the overlap. At height 600 they start 4 pixels apart and are 5 high; band 150 starts at
// the bottom edge and is clipped away.
void TBlendThread::linear(bool stacked) {
  HDC dc = canvas_->Handle();
  Clipped clip(dc, clip_);
  double left = clip.box.left, top = clip.box.top;
  double w = clip.box.right - clip.box.left, h = clip.box.bottom - clip.box.top;
  for (int i = 0; i <= 150; ++i) {
    if (stacked)
      pattern_rect(dc, static_cast<int>(left), vcl::Round(i * h / 150 + top), static_cast<int>(w),
                   vcl::Round(top + h / 150) + 1, table_.entry[i]);
    else
      pattern_rect(dc, vcl::Round(i * w / 150 + left), static_cast<int>(top),
                   vcl::Round(left + w / 150) + 1, static_cast<int>(h), table_.entry[i]);
  }
}

void TBlendThread::radial(bool circles, bool as_rectangles) {
  HDC dc = canvas_->Handle();
  Clipped clip(dc, clip_);
  double left = clip.box.left, top = clip.box.top;
  double w = clip.box.right - clip.box.left, h = clip.box.bottom - clip.box.top;
  // Round shapes do not reach the corners, so these are filled with the start colour, which does
  // not turn. The rectangles need no such fill, as the first covers the whole box.
  if (!as_rectangles) {
    HBRUSH b = CreateSolidBrush(from_);
    FillRgn(dc, clip_, b);
    DeleteObject(b);
  }
  // Runs from the largest shape to the smallest, since each one paints over the middle of the one
  // before. In an 800x600 box the circle's radius is 400 at 0, 200 at 75 and 0 at 150.
  for (int i = 0; i <= 150; ++i) {
    RECT r;
    if (circles) {
      double d = (150 - i) * std::max(w, h) / 150 / 2;
      r = {vcl::Round(left + w / 2 - d), vcl::Round(top + h / 2 - d), vcl::Round(left + w / 2 + d),
           vcl::Round(top + h / 2 + d)};
    } else {
      r = {vcl::Round(i * w / 150 / 2 + left), vcl::Round(i * h / 150 / 2 + top),
           vcl::Round(left + w - i * w / 150 / 2), vcl::Round(top + h - i * h / 150 / 2)};
    }
    if (as_rectangles)
      pattern_rect(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, table_.entry[i]);
    else
      no_outline(dc, table_.entry[i], [&] { Ellipse(dc, r.left, r.top, r.right, r.bottom); });
  }
}

void TBlendThread::conic() {
  HDC dc = canvas_->Handle();
  Clipped clip(dc, clip_);
  double left = clip.box.left, top = clip.box.top;
  double w = clip.box.right - clip.box.left, h = clip.box.bottom - clip.box.top;
  double m = std::max(w, h);
  // The radius is the diagonal of a square on the longer side, so the flat outer edges of the
  // wedges still lie beyond the box's corners.
  int r = vcl::Round(std::sqrt(2 * m * m));
  POINT c{vcl::Round(left + w / 2), vcl::Round(top + h / 2)};
  POINT prev{c.x + vcl::Round(r / 2.0), c.y};
  // This is pi / 150, or 1.2 degrees: 150 wedges cover the upper half and their mirror images the
  // lower one.
  const double step = 0.0209439510239;
  double a = step;
  // The first pass has angle 0 and all its points on one horizontal line, so it has no area and
  // only sets prev for the next.
  for (int i = 0; i <= 150; ++i) {
    a -= step;
    POINT p{c.x + vcl::Round(std::cos(a) * r), c.y + vcl::Round(std::sin(a) * r)};
    POINT tri[3] = {c, prev, p};
    POINT mirror[3] = {c, {prev.x, 2 * c.y - prev.y}, {p.x, 2 * c.y - p.y}};
    no_outline(dc, table_.entry[i], [&] {
      Polygon(dc, tri, 3);
      Polygon(dc, mirror, 3);
    });
    prev = p;
  }
}

void TBlendThread::angle(int a) {
  a = std::clamp(a, -180, 180);
  if (a == 0 || a == 180 || a == -180) return linear(false);
  if (a == 90 || a == -90) return linear(true);
  HDC dc = canvas_->Handle();
  Clipped clip(dc, clip_);
  double left = clip.box.left, top = clip.box.top;
  double w = clip.box.right - clip.box.left, h = clip.box.bottom - clip.box.top;
  auto rad = [](double v) { return std::fmod(v / 360, 1.0) * 2 * M_PI; };
  double bx, by, phi;
  // Picks the corner where the stripes begin and the angle used to measure their path; 70 degrees
  // starts at the bottom left with phi 20.
  if (a > 0 && a < 90) { bx = left; by = top + h; phi = 90 - a; }
  else if (a > 90) { bx = left + w; by = top + h; phi = a - 90; }
  else if (a > -90) { bx = left; by = top; phi = a + 90; }
  else { bx = left + w; by = top; phi = -a - 90; }
  // The box's extent along the gradient: for 800x600 at 70 degrees about 564 + 274 = 838 pixels,
  // so a stripe is about 5.6 wide.
  double L = std::cos(rad(phi)) * h + std::sin(rad(phi)) * w;
  double s = w + h;
  double ra = rad(a);
  double p0x = bx + vcl::Round(std::cos(-ra - M_PI / 2) * s), p0y = by + vcl::Round(std::sin(-ra - M_PI / 2) * s);
  double p1x = bx + vcl::Round(std::cos(M_PI / 2 - ra) * s), p1y = by + vcl::Round(std::sin(M_PI / 2 - ra) * s);
  double tx = std::cos(-ra) * L / 150, ty = std::sin(-ra) * L / 150;
  // A stripe's far edge is computed exactly like the next one's near edge, so they meet without
  // gaps. Entry 0 is not used here.
  for (int i = 1; i <= 150; ++i) {
    POINT q[4] = {
        {static_cast<LONG>(p1x) + vcl::Round((i - 1) * tx), static_cast<LONG>(p1y) + vcl::Round((i - 1) * ty)},
        {static_cast<LONG>(p0x) + vcl::Round((i - 1) * tx), static_cast<LONG>(p0y) + vcl::Round((i - 1) * ty)},
        {static_cast<LONG>(p0x) + vcl::Round(i * tx), static_cast<LONG>(p0y) + vcl::Round(i * ty)},
        {static_cast<LONG>(p1x) + vcl::Round(i * tx), static_cast<LONG>(p1y) + vcl::Round(i * ty)},
    };
    no_outline(dc, table_.entry[i], [&] { Polygon(dc, q, 4); });
  }
}

}  // namespace glimmora
