// The Star module: a field of points flies towards the eye in perspective; each point
// leaves a streak from its previous to its new screen position, stamped with the shape
// stamp, repeated with rotational symmetry about the centre and in a grid of tiles.
#pragma once
#include <cstdint>

#include "controls.h"
#include "stamp.h"

namespace quarnix {

inline constexpr int kMaxStars = 100;

// The projection plane and the eye at (0, 0, -125) looking down +z.
struct StarCamera {
  double width = 0, height = 0;
  double halfWidth = 0, halfHeight = 0;
  double focal = 0;
  double centre[3] = {};
};

struct StarRecord {
  double x = 0, y = 0, z = 0;
  std::int32_t sx = 0, sy = 0;
};

struct StarState {
  StarCamera* camera = nullptr;
  StarRecord stars[kMaxStars];
  int N = 0;
  bool ringMode = false;
  int size = 1, speed = 4;
  double revolveX = 0, revolveY = 0, revolveZ = 0;
  int tilesX = 1, tilesY = 1, tileType = 0;
  int symmetry = 1;
  float symmetryStep = 6.2832f;
  int colour = 0;
  int width = 0, height = 0, halfW = 0, halfH = 0;
  ShapeStamp stamp;
};
extern StarState g_star;

void InstallStarOps(EffectModule* m);

// A 320 x 200 camera without a window, else the window's client size.
StarCamera* CreateStarCamera(HWND window);
void ResizeStarCamera(StarCamera* camera, const RECT& rect);
bool FreeStarCamera(StarCamera* camera);
// 0 with the screen position in sx, sy; 1 (and 0, 0) when the point is on or behind
// the eye plane.
int ProjectStarPoint(const StarCamera* camera, std::int32_t& sx, std::int32_t& sy, const StarRecord& point);
// About z by c, then x by a, then y by b.
void RotateVector3(StarRecord& point, double a, double b, double c);
// A new position for a star: a box four screens wide in front of the eye, or a tube.
void PlaceStar(const StarState& s, StarRecord& star);
void InitStarField(EffectModule* m);
// The part of the segment from (x2, y2) to (x1, y1) inside the box, as fractions t0 <=
// t1 of the way from (x2, y2); false when no part is inside.
bool ClipStreak(double x1, double y1, double x2, double y2, double left, double top, double right, double bottom,
                double& t0, double& t1);
void DrawStarStroke(EffectModule* m, int x1, int y1, int x2, int y2);
std::int32_t StarStep(EffectModule* m);

}  // namespace quarnix
