/*
 * Animates a space scene in which sprite 0 walks from left to right and sets off two shuttles as
 * it passes certain columns. The first activation runs SetUpScene and then one StepScene; after
 * that each TimerTick advances Tick and calls StepScene. A step changes the pictures due at that
 * Tick, sets shuttle speeds from the walker's place, then adds SpriteDX and SpriteDY to the places
 * and moves the images there.
 */
#include "scene.h"

#include "art.h"

namespace zidov {

using forms::CLng;
using forms::Int;
using forms::Rnd;

void SetIdentity() {
  sprite::ID = sprite::Identity{"Zidov", false, "Orbimund", "Orbimund Saver", "&EXIT", 0x000000,
                                "Orbimund v2.0 - 32 bit version"};
}

ZidovForm::ZidovForm()
    : sprite::SaverForm("frmSaver", 25),
      ImageGalaxy(this, "ImageGalaxy"),
      imgMoon(this, "imgMoon"),
      imgRedTop{forms::Image(this, "imgRedTop", 0), forms::Image(this, "imgRedTop", 1),
                forms::Image(this, "imgRedTop", 2), forms::Image(this, "imgRedTop", 3),
                forms::Image(this, "imgRedTop", 4), forms::Image(this, "imgRedTop", 5)} {
  imgMoon.Move(1710, 930);
  imgRedTop[3].SetVisible(false);
  imgRedTop[4].SetVisible(false);
  std::vector<forms::Image*> sprites{&ImageGalaxy, &imgMoon};
  for (auto& img : imgRedTop) sprites.push_back(&img);
  EndOnInputOf(sprites);
  Timer1.OnTimer = [this] { TimerTick(); };
  OnActivate = [this] {
    // A later activation leaves the running scene as it is.
    if (!FirstActivation) return;
    FirstActivation = false;
    SetUpScene();
    StepScene();
  };
}

void ZidovForm::TimerTick() {
  Tick = static_cast<std::int16_t>(Tick + 1);
  // Goes back to 1, not 0: 0 is a multiple of every period in StepScene, so the moon, changed at
  // 45, would change again one tick later.
  if (Tick > 45) Tick = 1;
  StepScene();
}

void ZidovForm::SetUpScene() {
  const double W = forms::ScreenWidth(), H = forms::ScreenHeight();
  forms::ResumeNext on_error;
  on_error([&] {
    pclGalaxy = sprite::art::Clip("pclGalaxy");
    pclMoon = sprite::art::Clip("pclMoon");
    pclShuttle = sprite::art::Clip("pclShuttle");
    pclSpaceWalk = sprite::art::Clip("pclSpaceWalk");
  });
  sprite::G.NumFish = 4;
  sprite::G.FishSpeed = 1;
  Timer1.SetInterval(25);
  forms::Randomize();
  on_error([&] {
    GalaxyCell = 0;
    ImageGalaxy.SetPicture(pclGalaxy.GraphicCell(GalaxyCell));
  })([&] {
    ImageGalaxy.Move(CLng(W - Int(ImageGalaxy.Width() * 1.1)), CLng(Int(H * 0.18)));
  })([&] { imgRedTop[0].SetPicture(pclSpaceWalk.GraphicCell(0)); });
  double h0 = imgRedTop[0].Height();
  // Keeps the walker's top between 58 percent of the height and the row where its upper half still
  // shows: H = 9000 and h0 = 600 give 5220 to 8700.
  SpriteY[0] = CLng(Int((H - h0 * 0.5 - H * 0.58 + 1) * Rnd() + H * 0.58));
  SpriteHomeX[0] = -imgRedTop[0].Width();
  SpriteDX[0] = 15;
  SpriteDY[0] = 0;
  ShuttleCell = 0;
  on_error([&] {
    imgRedTop[1].SetPicture(pclShuttle.GraphicCell(ShuttleCell));
    imgRedTop[2].SetPicture(pclShuttle.GraphicCell(ShuttleCell));
  });
  SpriteY[1] = SpriteY[2] = CLng(H);
  SpriteHomeX[1] = ImageGalaxy.Left() - CLng(Int(imgRedTop[1].Width() * 1.2));
  SpriteHomeX[2] = 0;
  MoonCell = 0;
  on_error([&] { imgMoon.SetPicture(pclMoon.GraphicCell(MoonCell)); });
  for (int k = 3; k <= 5; ++k) SpriteHomeX[k] = SpriteHomeX[k - 1] + CLng(Int(imgRedTop[k - 1].Width() * 1.1));
  for (int k = 0; k <= 5; ++k) SpriteX[k] = SpriteHomeX[k];
  double h1 = imgRedTop[1].Height();
  SpriteY[3] = CLng(H + Int(h1 * 2));
  SpriteY[4] = CLng(H + Int(h1 * 0.8));
  SpriteY[5] = CLng(H + Int(h1 * 1.2));
}

void ZidovForm::StepScene() {
  const double W = forms::ScreenWidth(), H = forms::ScreenHeight();
  forms::ResumeNext on_error;
  forms::Randomize();
  if (Tick % 7 == 0) GalaxyCell = GalaxyCell >= 7 ? 0 : GalaxyCell + 1;
  on_error([&] { ImageGalaxy.SetPicture(pclGalaxy.GraphicCell(GalaxyCell)); });
  if (Tick % 45 == 0) MoonCell = MoonCell >= 4 ? 0 : MoonCell + 1;
  on_error([&] { imgMoon.SetPicture(pclMoon.GraphicCell(MoonCell)); });

  // Lift-off as the walker passes three columns.
  double x = SpriteX[0];
  // The speed is set, not added to, so repeating it inside a column does no harm. With W = 12000
  // and H = 9000 the walker spends about 40 steps in a column, while a shuttle needs over 112 to
  // leave the screen, so it rises once for each column.
  if (Int(W * 0.15) < x && x < W * 0.2) SpriteDY[1] = -80;
  if (Int(W * 0.45) < x && x < W * 0.5) SpriteDY[2] = -80;
  if (Int(W * 0.8) < x && x < W * 0.85) SpriteDY[1] = -80;

  if (Tick % 20 == 0) {
    for (int i = 1; i <= 150; ++i) PSet(StarX[i], StarY[i], 0x000000);
    for (int i = 1; i <= 150; ++i) {
      StarX[i] = CLng(Int(Rnd() * W));
      StarY[i] = CLng(Int(Rnd() * H));
      PSet(StarX[i], StarY[i], 0xFFFFFF);
    }
  }
  if (Tick % 6 == 0) {
    ShuttleCell = ShuttleCell == 0 ? 1 : 0;
    on_error([&] {
      imgRedTop[1].SetPicture(pclShuttle.GraphicCell(ShuttleCell));
      imgRedTop[2].SetPicture(pclShuttle.GraphicCell(ShuttleCell));
    });
  }
  for (int j = 0; j <= sprite::G.NumFish && j <= 5; ++j) {
    SpriteX[j] += SpriteDX[j];
    SpriteY[j] += SpriteDY[j];
    // Runs before the Move below, so a shuttle gone at the top is put back under the screen, at
    // rest until the next lift-off.
    for (int k = 1; k <= 2; ++k)
      if (SpriteY[k] <= -imgRedTop[k].Height()) {
        SpriteDY[k] = 0;
        SpriteY[k] = CLng(H);
      }
    double w0 = imgRedTop[0].Width(), h0 = imgRedTop[0].Height();
    // The walker goes on 1.5 of its widths past the right edge, then starts again at the left on a
    // new random row, now from 45 percent of the height down.
    if (SpriteX[0] >= W + 1.5 * w0) {
      SpriteX[0] = SpriteHomeX[0];
      SpriteY[0] = CLng(Int((H - h0 * 0.5 - H * 0.45 + 1) * Rnd() + H * 0.45));
    }
    imgRedTop[j].Move(SpriteX[j], SpriteY[j]);
    forms::DoEvents();
  }
}

}  // namespace zidov
