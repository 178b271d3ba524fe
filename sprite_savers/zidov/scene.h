// Duzev.eri's saver form: a turning galaxy, a moon changing phase, a space-walker
// drifting across the lower screen, two shuttles lifting off as the walker passes, and
// 150 stars redrawn now and then. Places are twips, 32-bit.
#pragma once
#include <array>
#include <cstdint>

#include "shell.h"

namespace zidov {

void SetIdentity();

class ZidovForm : public sprite::SaverForm {
 public:
  ZidovForm();

  ole::PictureClip pclGalaxy, pclMoon, pclShuttle, pclSpaceWalk;
  forms::Image ImageGalaxy, imgMoon;
  std::array<forms::Image, 6> imgRedTop;

  int GalaxyCell = 0, MoonCell = 0, ShuttleCell = 0;
  std::array<std::int32_t, 6> SpriteX{}, SpriteY{}, SpriteDX{}, SpriteDY{}, SpriteHomeX{};
  std::array<std::int32_t, 151> StarX{}, StarY{};

  void SetUpScene();
  void StepScene();
  void TimerTick();
};

}  // namespace zidov
