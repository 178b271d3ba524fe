#include "flight.h"

#include <cmath>

#include "kernel/clock.h"
#include "stars.h"
#include "winapi.h"

int RandomBelow(int n) {
  if (n <= 0) return 0;
  // The current second only stirs the generator: it is read without moving the virtual
  // clock of a headless run, where every reading of the time moves it by 1 ms (placing
  // thousands of stars would otherwise take minutes of it).
  int skip = static_cast<int>(plat::clock::peek_unix_time_ms() / 1000 % 10);
  for (int i = 0; i < skip; ++i) crt_rand();
  return crt_rand() % n;
}

void DynamicValue::SetRange(int low, int high, int start) {
  value = start;
  min = low;
  max = high;
  if (max < min) {
    min = high;
    max = low;
  }
  span = max - min;
  glideTime = 0;
  pause = minDelay;
  gliding = 0;
}

int DynamicValue::Step(double dt) {
  if (off) return static_cast<int>(value);
  if (pause > 0) {
    pause -= dt;
  } else if (gliding) {
    if (glideTime <= 0) {
      pause = static_cast<double>(RandomBelow(randomDelay)) + minDelay;
      gliding = 0;
    } else {
      glideTime -= dt;
      value += stepPerUnit * dt;
    }
  } else {
    double target = min + RandomBelow(span);
    double d = target - value;
    double v = rate * 0.1;
    if (d == 0 || v == 0) {
      stepPerUnit = 0;
      glideTime = RandomBelow(span);
    } else {
      glideTime = std::fabs(d) / v;
      stepPerUnit = v / std::fabs(d) * d;
    }
    gliding = 1;
  }
  return static_cast<int>(value);
}

int FlightControl::Start(Camera* cam) {
  camera = cam;
  speed = 1.0;
  flags = 0;
  auto r = [] { return RandomBelow(180); };
  if (camera) {
    switch (sight) {
      case 0: camera->SetAngles(0, 0, 0, 0); break;
      case 1: camera->SetAngles(0, 180, 0, 0); break;
      case 2: camera->SetAngles(0, 90, 0, 0); break;
      case 3: camera->SetAngles(0, 80, 0, 0); break;
      case 4: { int x = r(); int y = r(); camera->SetAngles(x, y, 0, 0); break; }
      case 5: { int y = r(); int z = r(); camera->SetAngles(0, y, z, 0); break; }
      case 6: camera->SetAngles(r(), 0, 0, 0); break;
      case 7: camera->SetAngles(0, r(), 0, 0); break;
      default: break;
    }
  }
  if (sight == kSightMouse) flags |= kMouse;
  if (sight == kSightDynamic) flags |= kDynamic;
  if (!(flags & kMouse)) speed = MainSpeed * 0.1;
  xangle.SetRange(0, 180, 0);
  yangle.SetRange(0, 180, 0);
  zangle.SetRange(0, 180, 0);
  speedValue.SetRange(0, 100, MainSpeed);
  return camera != nullptr;
}

void FlightControl::Step(double dt, int leftButton, int rightButton, int mouseAngleX, int mouseAngleY) {
  if (flags & kDynamic) {
    speed = speedValue.Step(dt) * 0.1;
    int z = zangle.Step(dt);
    int y = yangle.Step(dt);
    int x = xangle.Step(dt);
    if (camera) camera->SetAngles(x, y, z, 0);
  } else if (flags & kMouse) {
    if (leftButton)
      speed += dt * 0.02;
    else if (rightButton)
      speed -= dt * 0.03;
    if (speed > 10) speed = 10;
    if (speed < 0) speed = 0;
    if (camera) camera->SetAngles(mouseAngleY, mouseAngleX, 0, 0);
  }
}
