/*
 * Moves a group of stars along z and renews each one on a DrawSurface by erasing its old image and
 * drawing the new one. Each star keeps two images: StepAndDraw fills the spare one with the head
 * and trail that Camera has rotated, clipped and projected, DrawStar compares it with the image on
 * screen, and the two swap roles. Camera::Init has to come before SetAngles, because it resets the
 * focal length. Start has to return 1 before StepAndDraw is used, since it sets the camera, the
 * stars, the colour table and the trail factor.
 */
#include "stars.h"

#include <cmath>
#include <cstdlib>

#include "flight.h"
#include "surface.h"

// DrawStar raises this when it renews a star; a star whose image has not changed is not counted.
int g_starsDrawn = 0;

namespace {

constexpr double kDegree = 0.0174532925194;
constexpr double kDepthToLevel = 0.046363636363636364;  // 255 / 5500
constexpr double kFadeFactor = 0.002631578947368421;    // 1 / 380

// Screen coordinates far outside any screen stay far outside, without overflow.
int ToScreen(double v) {
  if (v != v) return -1000000000;  // not a number: off the screen
  if (v > 1e9) return 1000000000;
  if (v < -1e9) return -1000000000;
  return static_cast<int>(v);
}

// Weights are relative segment lengths, with zeros in unused slots so that adding all four gives
// the right total. Row 4 also colours a trail drawn as a single line.
struct ColourMode {
  int segments;
  double weights[4];
  double rgb[5][3];  // segments 0..3 (0 next to the star), then the point colour
};

const ColourMode kModes[8] = {
    {0, {}, {{}, {}, {}, {}, {1, 1, 1}}},
    {0, {}, {{}, {}, {}, {}, {1, 1, 0}}},
    {0, {}, {{}, {}, {}, {}, {0.8, 0.8, 1}}},
    {4, {3, 1, 3, 1}, {{0, 0, 1}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0.8, 0.8, 0}}},
    {4, {1, 2, 1, 2}, {{0, 0, 1}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0.8, 0.8, 0}}},
    {3, {5, 3, 1}, {{0.2, 0.2, 0.7}, {0.8, 0.6, 0}, {1, 1, 1}, {}, {0.8, 0.8, 0.8}}},
    {4, {2, 3, 1, 1}, {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {0.8, 0.8, 0}}},
    {4, {2, 3, 1, 1}, {{1, 0.4, 0.4}, {1, 1, 1}, {0.8, 1, 0.4}, {0.4, 0.4, 1}, {0.8, 0.8, 0.8}}},
};

}  // namespace

int Camera::Init(int w, int h) {
  width = w;
  height = h;
  centreX = w / 2;
  centreY = h / 2;
  aspect = w > 0 ? static_cast<double>(h) / w : 0.0;
  focal = 200.0;
  near = 25.0;
  return 1;
}

// Angles are whole degrees from 0 to 359; others become 0 instead of wrapping, so 370 gives 0, not
// 10. A focal length of zero or less keeps the current one.
void Camera::SetAngles(int ax, int ay, int az, double f) {
  auto fix = [](int a) { return a < 0 || a > 359 ? 0 : a; };
  double rx = fix(ax) * kDegree, ry = fix(ay) * kDegree, rz = fix(az) * kDegree;
  sinX = std::sin(rx);
  cosX = std::cos(rx);
  sinY = std::sin(ry);
  cosY = std::cos(ry);
  sinZ = std::sin(rz);
  cosZ = std::cos(rz);
  if (f > 0) focal = f;
}

// Turns the point in place about x, then y, then z. The order matters, and a second call on the
// same point would turn it twice.
void Camera::Rotate(ViewPoint& p) const {
  double y1 = p.y * cosX - p.z * sinX;
  double z1 = p.z * cosX + p.y * sinX;
  double x1 = z1 * sinY + p.x * cosY;
  double z2 = z1 * cosY - p.x * sinY;
  double x2 = x1 * cosZ - y1 * sinZ;
  double y2 = y1 * cosZ + x1 * sinZ;
  p.x = x2;
  p.y = y2;
  p.z = z2;
}

// Even on a 0 return the point stays rotated with `projected` at 0, which lets ProjectSegment clip
// a line that starts from it.
int Camera::RotateAndProject(ViewPoint& p) const {
  p.projected = 0;
  Rotate(p);
  if (p.z < near) return 0;
  Project(p);
  return 1;
}

void Camera::Project(ViewPoint& p) const {
  if (p.z >= near) {
    // With x 100, z 200, aspect 0.75 and focal 200 the point lands 75 pixels right of the centre.
    // y is subtracted because screen rows grow downwards.
    p.sx = centreX + ToScreen(p.x / p.z * aspect * focal);
    p.sy = centreY - ToScreen(p.y / p.z * focal);
  } else {
    p.sx = centreX + ToScreen(p.x * aspect);
    p.sy = centreY - ToScreen(p.y);
  }
  p.projected = 1;
}

// Moves the end that is nearer than `near` onto that plane, and returns 0 if both are. With near
// 25 and depths 75 and -25, k is 0.5, so the end moves to the midpoint. The divisor cannot be
// zero, as the ends lie on different sides.
int Camera::ClipSegment(ViewPoint& p, ViewPoint& q) const {
  if (p.z >= near) {
    if (q.z < near) {
      double k = (near - p.z) / (q.z - p.z);
      q.x = p.x + (q.x - p.x) * k;
      q.y = p.y + (q.y - p.y) * k;
      q.z = near;
    }
    return 1;
  }
  if (q.z < near) return 0;
  double k = (near - q.z) / (p.z - q.z);
  p.x = q.x + (p.x - q.x) * k;
  p.y = q.y + (p.y - q.y) * k;
  p.z = near;
  return 1;
}

// Expects p already rotated and q not yet, so a trail can be chained by passing each q as the next
// p. Clipping comes before projection because it may move either end.
int Camera::ProjectSegment(ViewPoint& p, ViewPoint& q) const {
  q.projected = 0;
  Rotate(q);
  if (!ClipSegment(p, q)) return 0;
  if (!p.projected) Project(p);
  Project(q);
  return 1;
}

void StarGroup::SetColourMode(int mode) {
  if (mode < 0 || mode > 7) mode = 0;
  const ColourMode& m = kModes[mode];
  segmentCount = m.segments;
  segmentTotal = 0;
  for (int i = 0; i < 4; ++i) {
    segmentWeight[i] = m.weights[i];
    segmentTotal += m.weights[i];
  }
  for (int i = 0; i < 5; ++i) {
    red[i] = m.rgb[i][0];
    green[i] = m.rgb[i][1];
    blue[i] = m.rgb[i][2];
  }
}

void StarGroup::Spawn(StarRecord& s) {
  // In doubles: any stored radius or speed part gives a place and a speed, never an
  // integer overflow.
  double angle = RandomBelow(360) * kDegree;
  double r = static_cast<double>(MinRadius) + RandomBelow(MaxRadius);
  s.x = r * std::cos(angle);
  s.y = r * std::sin(angle);
  s.z = kFarZ;
  // With SpeedFactor 10 and SpeedBias 100, a draw of 20 gives (200 + 100) * 0.1 = 30.
  s.speed = (static_cast<double>(RandomBelow(SpeedRandom)) * SpeedFactor + SpeedBias) * 0.1;
}

int StarGroup::HeldStars() const { return Stars < 0 ? 0 : Stars > kMaxStars ? kMaxStars : Stars; }

int StarGroup::Start(const FlightControl* f, const Camera* c, const std::atomic<int>* running) {
  flight = f;
  camera = c;
  if (Length < 1.0) Length = 1.0;
  double fastest = (static_cast<double>(SpeedRandom) * SpeedFactor + SpeedBias) * 0.1;
  // Scales trails by speed: Length 400 and a fastest speed of 60 give 399 / 60 = 6.65. Length 1
  // gives 0, so the stars are points.
  trailFactor = fastest != 0 ? (Length - 1) / fastest : 0.0;
  SetColourMode(Color);
  stars.clear();
  stars.shrink_to_fit();
  stars.resize(static_cast<size_t>(HeldStars()));
  for (StarRecord& s : stars) {
    if (running && !*running) {
      stars.clear();
      return 0;
    }
    Spawn(s);
    // Spreads the first depths; otherwise all stars would set out from kFarZ together.
    s.z = kFarZ - RandomBelow(11000);
    s.current = 0;
    for (StarImage& im : s.images) {
      im.visible = 0;
      // -1 means nothing is on screen, so the first DrawStar erases nothing.
      im.count = -1;
    }
  }
  return !stars.empty() && flight && camera;
}

COLORREF StarGroup::ColourOf(double depth, double starZ, int index) const {
  // The level falls with depth, and a larger Brightness makes it fall faster: depth 1100 gives 255
  // - 51 = 204 at 1.0, but about 214 at 0.8.
  double b = depth < 0 ? 0 : depth * kDepthToLevel;
  b = Brightness * b;
  if (b > 255) b = 255;
  double c = 0;
  if (b < 255) {
    c = 255 - b;
    // Fades the star in and out at the ends of its path: from 5120 to 5500 the factor drops from 1
    // to 0, so 5310 halves the level.
    double f = 380 - (std::fabs(starZ) - 5120);
    if (f <= 380) c = c * f * kFadeFactor;
    if (c < 0) c = 0;
  }
  // A negative brightness lifts c above 255: the level is cut to 8 bits from a value
  // kept within int's range.
  auto level = [c](double k) {
    double v = k * c;
    v = v > 2e9 ? 2e9 : v < -2e9 ? -2e9 : v;
    return static_cast<unsigned>(static_cast<int>(v)) & 0xFFu;
  };
  return level(red[index]) | (level(green[index]) << 8) | (level(blue[index]) << 16);
}

void StarGroup::StepAndDraw(DrawSurface& surface, double dt) {
  const double flightSpeed = flight ? flight->speed : 0.0;
  for (StarRecord& s : stars) {
    double step = flightSpeed * s.speed * 0.2;
    s.z -= step * dt;
    if (s.z < -kFarZ) Spawn(s);
    int next = 1 - s.current;
    StarImage& img = s.images[next];
    img.count = 0;
    img.visible = 0;
    // Uses the step without dt, so the trail's length does not vary with the frame time.
    double trail = trailFactor * step;

    head.x = s.x;
    head.y = s.y;
    head.z = s.z;
    img.visible = camera->RotateAndProject(head);
    img.points[0] = {head.sx, head.sy, head.z};

    // With a segmentTotal of 8, a trail of 1 is a point, 5 a single line, and 40 is split into
    // segments at 5 units per weight.
    if (segmentCount == 0 || trail <= segmentTotal) {
      if (trail < 2) {
        if (!(img.visible & 1)) img.count = -1;
      } else {
        ViewPoint& tp = trailPoint[0];
        tp.x = s.x;
        tp.y = s.y;
        tp.z = s.z - trail;
        img.visible |= camera->ProjectSegment(head, tp);
        img.count = 1;
        // Stored again because clipping may have moved the head.
        img.points[0] = {head.sx, head.sy, head.z};
        img.points[1] = {tp.sx, tp.sy, tp.z};
      }
    } else {
      double unit = trail / segmentTotal;
      double zk = s.z;
      int last = 0;
      for (int k = 1; k <= segmentCount; ++k) {
        zk -= segmentWeight[k - 1] * unit;
        ViewPoint& q = trailPoint[k - 1];
        q.x = s.x;
        q.y = s.y;
        q.z = zk;
        ViewPoint& p = k == 1 ? head : trailPoint[k - 2];
        if (camera->ProjectSegment(p, q)) {
          img.visible |= 1 << (k - 1);
          last = k;
        } else {
          img.visible &= ~(1 << (k - 1));
        }
      }
      if (last == 0) {
        img.count = -1;
      } else {
        img.points[0] = {head.sx, head.sy, head.z};
        const ViewPoint& end = trailPoint[last - 1];
        int dx = std::abs(head.sx - end.sx), dy = std::abs(head.sy - end.sy);
        // The size on screen decides the detail: up to one pixel each way is a point, under 6
        // pixels a single line. Offsets of 3 and 4 measure 5, so they give one line.
        if (dx <= 1 && dy <= 1) {
          img.count = 0;
        } else if (std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy) < 6) {
          img.count = 1;
          img.points[1] = {end.sx, end.sy, end.z};
        } else {
          img.count = segmentCount;
          for (int k = 1; k <= segmentCount; ++k)
            img.points[k] = {trailPoint[k - 1].sx, trailPoint[k - 1].sy, trailPoint[k - 1].z};
        }
      }
    }
    DrawStar(surface, s.images[s.current], img, s.z);
    s.current = next;
  }
}

void StarGroup::DrawStar(DrawSurface& surface, const StarImage& old, const StarImage& now, double starZ) {
  // `count` is -1 for nothing, 0 for a point, else the number of lines, which have count + 1
  // points.
  if (old.count != -1 && old.count == now.count) {
    bool same = true;
    for (int i = 0; i <= old.count && same; ++i)
      same = old.points[i].sx == now.points[i].sx && old.points[i].sy == now.points[i].sy &&
             std::fabs(old.points[i].depth - now.points[i].depth) < 0.5;
    if (same) return;
  }
  // Erasing comes first, or it would wipe parts of the new image that overlap the old. The old
  // visible bits pick the same lines that were drawn.
  if (old.count == 0) {
    surface.ErasePoint(old.points[0].sx, old.points[0].sy, Size);
  } else if (old.count == 1) {
    if (old.visible & 1) surface.EraseLine(old.points[0].sx, old.points[0].sy, old.points[1].sx, old.points[1].sy);
  } else if (old.count >= 2) {
    for (int i = 0; i < old.count; ++i)
      if (old.visible & (1 << i))
        surface.EraseLine(old.points[i].sx, old.points[i].sy, old.points[i + 1].sx, old.points[i + 1].sy);
  }
  if (now.count == 0) {
    surface.Point(now.points[0].sx, now.points[0].sy, ColourOf(now.points[0].depth, starZ, 4), Size);
  } else if (now.count == 1) {
    if (now.visible & 1)
      surface.Line(now.points[0].sx, now.points[0].sy, now.points[1].sx, now.points[1].sy,
                   ColourOf(now.points[0].depth, starZ, 4));
  } else if (now.count >= 2) {
    for (int i = 0; i < now.count; ++i)
      if (now.visible & (1 << i))
        surface.Line(now.points[i].sx, now.points[i].sy, now.points[i + 1].sx, now.points[i + 1].sy,
                     ColourOf(now.points[i].depth, starZ, i));
  }
  if (now.count != -1) ++g_starsDrawn;
}
