// The camera and the two star groups of the flight.
#pragma once
#include <atomic>
#include <vector>

#include "winapi.h"

class DrawSurface;
struct FlightControl;

struct ViewPoint {
  int sx = 0, sy = 0;  // screen position
  double x = 0, y = 0, z = 0;
  int projected = 0;
};

class Camera {
 public:
  Camera() = default;
  int Init(int w, int h);
  // Whole degrees; an angle below 0 or above 359 counts as 0. `f` replaces the focal
  // length only when above 0.
  void SetAngles(int ax, int ay, int az, double f);
  int RotateAndProject(ViewPoint& p) const;
  void Project(ViewPoint& p) const;
  int ClipSegment(ViewPoint& p, ViewPoint& q) const;
  int ProjectSegment(ViewPoint& p, ViewPoint& q) const;

  int width = 0, height = 0;
  int centreX = 0, centreY = 0;
  double aspect = 0;
  double focal = 0;
  double near = 0;
  double sinX = 0, cosX = 1, sinY = 0, cosY = 1, sinZ = 0, cosZ = 1;

 private:
  void Rotate(ViewPoint& p) const;
};

struct StarImage {
  int count = -1;  // -1 nothing, 0 a point, 1 a line, 2..4 segments
  int visible = 0;
  struct Entry {
    int sx = 0, sy = 0;
    double depth = 0;
  } points[5];
};

struct StarRecord {
  double x = 0, y = 0, z = 0, speed = 0;
  int current = 0;
  StarImage images[2];
};

// Stars drawn in the current frame, raised by every group.
extern int g_starsDrawn;

inline constexpr double kFarZ = 5500.0;
// The most stars a group holds, whatever the file says: a few hundred times the
// dialog's limit, and an array (about 20 MB) that any machine can allocate.
inline constexpr int kMaxStars = 100000;

class StarGroup {
 public:
  int Stars = 0;
  double Length = 1;
  int MinRadius = 25, MaxRadius = 500;
  double Brightness = 1.0;
  int SpeedBias = 50, SpeedRandom = 50, SpeedFactor = 2;
  int Size = 1;
  double trailFactor = 0;
  int segmentCount = 0;
  double segmentTotal = 0;
  double segmentWeight[4] = {};
  double red[5] = {}, green[5] = {}, blue[5] = {};
  int Color = 0;
  std::vector<StarRecord> stars;

  // Fails (and holds no stars) when `Stars` is 0 or below. With `running`, placing the
  // stars stops as soon as it falls to 0 (the window is closing), and Start fails.
  int Start(const FlightControl* flight, const Camera* camera, const std::atomic<int>* running = nullptr);
  // The stars the group flies: `Stars`, none when negative, at most kMaxStars.
  int HeldStars() const;
  void Spawn(StarRecord& star);
  void StepAndDraw(DrawSurface& surface, double dt);
  void DrawStar(DrawSurface& surface, const StarImage& old, const StarImage& now, double starZ);
  COLORREF ColourOf(double depth, double starZ, int index) const;
  void SetColourMode(int mode);

 private:
  const FlightControl* flight = nullptr;
  const Camera* camera = nullptr;
  ViewPoint head;
  ViewPoint trailPoint[4];
};
