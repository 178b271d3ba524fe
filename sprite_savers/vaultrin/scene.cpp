/*
 * Moves the jumpers and swaps their pictures, with their state in parallel arrays indexed by
 * jumper. The first activation calls SetUpJumpers, which loads the sheets, sets the clock and
 * places the jumpers, then StepJumpers once. After that each timer tick advances Tick and steps
 * them again, and the three flags decide which picture and speed apply.
 */
#include "scene.h"

#include "art.h"

namespace vaultrin {

using forms::CLng;
using forms::Int;
using forms::Rnd;

void SetIdentity() {
  sprite::ID = sprite::Identity{"Vaultrin", false, "Vaultrin Saver", "Vaultrin Saver", "E&XIT", 0xFF0000,
                                "Vaultrin Saver v2.0 - 32 bit version"};
}

namespace {

forms::Image make(VaultrinForm* f, int i) { return forms::Image(f, "imgRedTop", i); }

}  // namespace

VaultrinForm::VaultrinForm()
    : sprite::SaverForm("frmSaver", 25),
      imgRedTop{make(this, 0), make(this, 1), make(this, 2), make(this, 3), make(this, 4), make(this, 5), make(this, 6)} {
  BackColor = 0xFFFF00;  // sky blue
  for (int i = 3; i < 7; ++i) imgRedTop[i].SetVisible(false);
  std::vector<forms::Image*> sprites;
  for (auto& img : imgRedTop) sprites.push_back(&img);
  EndOnInputOf(sprites);
  Timer1.OnTimer = [this] { TimerTick(); };
  OnActivate = [this] {
    if (!FirstActivation) return;
    FirstActivation = false;
    SetUpJumpers();
    StepJumpers();
  };
}

void VaultrinForm::TimerTick() {
  Tick = static_cast<std::int16_t>(Tick + 1);
  if (Tick > 30) Tick = 1;
  StepJumpers();
}

void VaultrinForm::SetUpJumpers() {
  const double W = forms::ScreenWidth();
  forms::ResumeNext on_error;
  on_error([&] {
    for (int s = 0; s < 3; ++s) pclRedTop[s] = sprite::art::Clip("pclRedTop" + std::to_string(s));
  });
  // Replaces the value read from the file. StepJumpers counts up to NumFish inclusive, so 2 means
  // three jumpers.
  sprite::G.NumFish = 2;
  on_error([&] { Timer1.SetInterval(static_cast<UINT>(sprite::G.FishSpeed * 25)); });
  forms::Randomize();
  for (int i = 0; i <= 2; ++i) {
    OpeningTicks[i] = 0;
    CordPulled[i] = PastMiddle[i] = OnGround[i] = false;
    // Picks sheet 0 or 1; sheet 2 holds the ground cells.
    JumperSheet[i] = CLng(Int(2 * Rnd()));
    on_error([&] { imgRedTop[i].SetPicture(pclRedTop[JumperSheet[i]].GraphicCell(0)); });
  }
  JumperX = {0, CLng(Int(W * 0.38)), CLng(Int(W * 0.7))};
  JumperY = {CLng(Int(-static_cast<double>(imgRedTop[0].Height()))), CLng(Int(imgRedTop[1].Height() * -1.2)),
             CLng(Int(imgRedTop[2].Height() * -1.4))};
  for (int i = 0; i <= 2; ++i) {
    JumperDY[i] = 140;
    imgRedTop[i].SetVisible(true);
  }
}

void VaultrinForm::StepJumpers() {
  const double H = forms::ScreenHeight();
  forms::ResumeNext on_error;
  for (int i = 0; i <= sprite::G.NumFish && i <= 2; ++i) {
    forms::Image& img = imgRedTop[i];
    JumperY[i] += JumperDY[i];
    if (OnGround[i]) on_error([&] { img.SetPicture(pclRedTop[2].GraphicCell(1)); });
    if (JumperY[i] >= Int(H * 0.5) && !PastMiddle[i] && !CordPulled[i]) {
      on_error([&] { img.SetPicture(pclRedTop[JumperSheet[i]].GraphicCell(2)); });
      PastMiddle[i] = true;
    }
    if (JumperY[i] >= Int(H - img.Height() * 0.95) && !CordPulled[i]) {
      on_error([&] { img.SetPicture(pclRedTop[2].GraphicCell(0)); });
      OnGround[i] = true;
      // The height is read after the change to the ground cell, so the shift is twice that cell's
      // height, not the falling jumper's.
      JumperY[i] += CLng(Int(img.Height() * 2.0));
      JumperDY[i] = 10;
    }
    // When Tick is a multiple of 6, a jumper not on the ground draws 0 to 19; 17, 18 or 19 pulls
    // the cord, a chance of 3 in 20.
    if (Tick % 6 == 0 && !OnGround[i] && Int(Rnd() * 20) > 16) CordPulled[i] = true;
    if (CordPulled[i] && OpeningTicks[i] < 15) {
      on_error([&] { img.SetPicture(pclRedTop[JumperSheet[i]].GraphicCell(3)); });
      OpeningTicks[i] += 1;
      // The first 14 opening steps leave the speed at 140; the fifteenth brings the next cell and
      // slows the fall to 30.
      if (OpeningTicks[i] == 15) {
        on_error([&] { img.SetPicture(pclRedTop[JumperSheet[i]].GraphicCell(4)); });
        JumperDY[i] = 30;
      }
    }
    if (JumperY[i] >= H) {
      JumperSheet[i] = CLng(Int(2 * Rnd()));
      on_error([&] { img.SetPicture(pclRedTop[JumperSheet[i]].GraphicCell(0)); });
      // Taken after the new cell is set, so the jumper starts exactly its own height above the top
      // edge.
      JumperY[i] = -img.Height();
      CordPulled[i] = PastMiddle[i] = OnGround[i] = false;
      OpeningTicks[i] = 0;
      JumperDY[i] = 140;
    }
    img.Move(JumperX[i], JumperY[i]);
    forms::DoEvents();
  }
}

}  // namespace vaultrin
