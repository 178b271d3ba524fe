// The drawing thread's frame loop and the saver window's shared pieces.
#pragma once
#include <string>

#include "settings.h"
#include "surface.h"

// Milliseconds since the saver started (its window was created).
int ClockMs();
void StartClock();

inline constexpr int kInfoShowMs = 120000;

// The time step (in units of 25 ms) from a mean frame time.
double TimeStepFor(int avr);
// The new mean frame time after ten frames that took `frameSum` ms together.
int NextAverage(int frameSum, int avr);
// The information line: time left, frames per second, stars drawn and the speed.
std::string InfoLine(int remainingMs, int avr, int drawn, int total, double speed);

// Runs the whole flight on the calling (drawing) thread.
void RenderLoop(StarFieldSettings& s, DrawSurface& surface);

// The drawing thread's priority and the sound, called by the frame loop.
void SetLowestPriority();
void SetNormalPriority();
void SetRaisedPriority();
void StartWave(const StarFieldSettings& s);
void StopWave();
