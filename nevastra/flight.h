// Flight control: the flight speed and the camera angles by view mode, and the
// drifting values of the "dynamic" view.
#pragma once
#include <atomic>

class Camera;

// 0 .. n-1 from the run-time generator, stirred by the current second; 0 for n <= 0.
int RandomBelow(int n);

// A value that pauses, then glides toward a random target, then pauses again.
struct DynamicValue {
  int min = 0, max = 0;
  double value = 0;
  int randomDelay = 0;
  int minDelay = 0;
  int rate = 0;  // tenths of a unit per time-step unit
  double pause = 0;
  double glideTime = 0;
  int span = 0;
  double stepPerUnit = 0;
  int gliding = 0;
  int off = 0;

  void SetRange(int low, int high, int start);
  int Step(double dt);
};

// The view modes (INI key `sight`).
enum : int {
  kSightForward = 0,
  kSightMouse = 8,
  kSightDynamic = 9,
};

struct FlightControl {
  int MainSpeed = 20;
  double speed = 1.0;
  Camera* camera = nullptr;
  int flags = 0;  // bit 0 dynamic flight, bit 1 mouse flight
  std::atomic<int> sight{7};  // also read by the window thread
  DynamicValue xangle, yangle, zangle, speedValue;

  static constexpr int kDynamic = 1;
  static constexpr int kMouse = 2;

  int Start(Camera* cam);
  // Mouse flight reads the buttons and angles that the window thread stores.
  void Step(double dt, int leftButton, int rightButton, int mouseAngleX, int mouseAngleY);
};
