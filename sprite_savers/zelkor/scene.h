// zelkor32.scr's saver form: one flying object at a time crosses a black sky of 150
// stars, one of nine kinds of flight with its own sheet, speed, path and looping
// sound; a turning planet may appear near it. Places are twips, 32-bit.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "shell.h"

namespace zelkor {

void SetIdentity();

// One kind of flight's start: its sheet, first cell, place, speed, planet and sound.
struct FlightStart {
  int sheet;      // 1 to 9
  int cell;
  std::int32_t left, top, speed;
  bool planet;
  const char* sound;
};
// The start of a flight of `kind` with the direction flag as given; `width` and `height`
// are the sizes of the previous flight's picture, `rnd` the random number for the place.
FlightStart StartOf(int kind, bool direction, std::int32_t W, std::int32_t H, std::int32_t width,
                    std::int32_t height, double rnd);

class ZelkorForm : public sprite::SaverForm {
 public:
  ZelkorForm();

  std::array<ole::PictureClip, 10> pcl;  // 1 to 9 the flights
  ole::PictureClip pclSaturn;
  forms::PictureBox Pic1, picSaturn;

  int FlightKind = 1, FlightSheet = 1, FlightCell = 0, SaturnCell = 0;
  std::int32_t FlightSpeed = 0;
  bool DirectionFlag = false;
  bool VerticalTop = true;  // VerticalHalf: "top" or "bottom"
  std::string FlightSound;
  std::array<std::int32_t, 151> StarX{}, StarY{};
  int FlightsStarted = 0;

  void BeginRun() override;
  void StartNextFlight();
  void StepFlight();
  void DrawStars(bool now);
  void TimerTick();

 private:
  void alternate();
  void show_cell();
  void check_out_of_view();
  bool sheets_loaded_ = false;
};

}  // namespace zelkor
