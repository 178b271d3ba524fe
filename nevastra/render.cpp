#include "render.h"

#include <cstdio>

#include "winapi.h"

namespace {
DWORD g_startTick = 0;
}

void StartClock() { g_startTick = GetTickCount(); }
int ClockMs() { return static_cast<int>(GetTickCount() - g_startTick); }

double TimeStepFor(int avr) {
  double dt = avr * 0.04;
  return dt < 0.003 ? 0.003 : dt;
}

int NextAverage(int frameSum, int avr) {
  return static_cast<int>((static_cast<long long>(frameSum) / 10 + avr) / 2);
}

std::string InfoLine(int r, int avr, int drawn, int total, double speed) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "%02d:%02d Nevastra, fps=%04d, stars=%04d/%d, speed = %04.3f  ", r / 60000,
                r / 1000 - 60 * (r / 60000), avr ? 1000 / avr : 9999, drawn, total, speed);
  return buf;
}

void SetLowestPriority() { SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST); }
void SetNormalPriority() { SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL); }
void SetRaisedPriority() { SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL); }

void StartWave(const StarFieldSettings& s) {
  DWORD flags = SND_FILENAME | SND_ASYNC | SND_NOSTOP | SND_NOWAIT;
  if (s.waveLoop) flags |= SND_LOOP;
  PlaySound(s.waveFile ? s.waveFile->c_str() : "", nullptr, flags);
}

void StopWave() { PlaySound(nullptr, nullptr, SND_NOWAIT); }

namespace {

void StepFlight(StarFieldSettings& s, double dt) {
  s.flight.Step(dt, s.leftButton, s.rightButton, s.mouseAngleX, s.mouseAngleY);
}

}  // namespace

void RenderLoop(StarFieldSettings& s, DrawSurface& surface) {
  Camera camera;
  surface.Clear();
  crt_srand(static_cast<unsigned>(plat_time(nullptr)));
  const int width = surface.Width(), height = surface.Height();
  s.mouseFactorX = width > 0 ? 360.0 / width : 0.0;
  s.mouseFactorY = height > 0 ? 360.0 / height : 0.0;
  s.Read();
  const int totalStars = s.primary.HeldStars() + s.secondary.HeldStars();
  if (s.playWave) StartWave(s);
  const bool raised = s.notNT && s.raisePriority && width > 320 && height > 320;
  auto usual_priority = [raised] { raised ? SetRaisedPriority() : SetNormalPriority(); };
  usual_priority();

  camera.Init(width, height);
  int ok = s.flight.Start(&camera);
  ok = s.scanner.Layout(width, height) && ok;
  ok = s.primary.Start(&s.flight, &camera, &s.running) && ok;
  ok = s.secondary.Start(&s.flight, &camera, &s.running) && ok;
  if (!ok) {
    if (s.playWave) StopWave();
    SetNormalPriority();
    return;
  }

  if (s.showInfo) s.infoUntil = ClockMs() + kInfoShowMs;
  int avr = ProfileFile(kSettingsBase).ReadInt("AVR", 50);
  double dt = 1.0;
  int frameSum = 0, frameCount = 10;
  std::string lastLine;

  while (s.running) {
    g_starsDrawn = 0;
    const int t0 = ClockMs();
    StepFlight(s, dt);
    s.scanner.Draw(surface, dt);
    s.primary.StepAndDraw(surface, dt);
    s.secondary.StepAndDraw(surface, dt);
    const int ms = ClockMs() - t0;

    if (s.notJerky && ms > 200) {
      // Frames are too slow: stop showing anything and fly on blind, slowly, until
      // a hundred more fast steps than slow ones have passed.
      SetLowestPriority();
      surface.SetEnabled(0);
      dt = 1.0;
      int counter = 100;
      while (s.running) {
        const int t = ClockMs();
        Sleep(50);
        StepFlight(s, 1.0);
        s.primary.StepAndDraw(surface, 1.0);
        s.secondary.StepAndDraw(surface, 1.0);
        const int step = ClockMs() - t;
        if (step <= 100)
          --counter;
        else if (counter < 100)
          counter += 4;
        if (s.darkDelayOn && s.darkDelay < t) counter = 0;
        if (counter <= 0) break;
      }
      surface.SetEnabled(1);
      usual_priority();
    } else {
      frameSum += ms;
      if (--frameCount <= 0) {
        avr = NextAverage(frameSum, avr);
        dt = TimeStepFor(avr);
        frameSum = 0;
        frameCount = 10;
      }
    }

    if (s.showInfo) {
      if (s.infoUntil < t0) {
        s.showInfo = 0;
        surface.Text(0, 0, lastLine.c_str(), 0);
      } else {
        lastLine = InfoLine(s.infoUntil - t0, avr, g_starsDrawn, totalStars, s.flight.speed * 0.9999);
        surface.Text(0, 0, lastLine.c_str(), 0xFFFFFF);
      }
    }
    if (s.darkDelayOn && s.darkDelay < t0) s.running = 0;
  }

  SetNormalPriority();
  surface.Clear();
  if (s.playWave) StopWave();
  ProfileFile(kSettingsBase).WriteInt("AVR", avr);
}
