// vaultrin.scr's saver form: three sky-divers fall in fixed columns over a sky-blue
// form; each may pull the cord, drift down under the canopy, or land without it and
// sink out of view; every one that leaves the bottom starts again at the top.
#pragma once
#include <array>
#include <cstdint>

#include "shell.h"

namespace vaultrin {

void SetIdentity();

class VaultrinForm : public sprite::SaverForm {
 public:
  VaultrinForm();

  std::array<ole::PictureClip, 3> pclRedTop;
  std::array<forms::Image, 7> imgRedTop;

  std::array<std::int32_t, 3> JumperX{}, JumperY{}, JumperDY{};
  std::array<int, 3> JumperSheet{}, OpeningTicks{};
  std::array<bool, 3> CordPulled{}, PastMiddle{}, OnGround{};

  void SetUpJumpers();
  void StepJumpers();
  void TimerTick();
};

}  // namespace vaultrin
