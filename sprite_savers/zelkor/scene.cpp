/*
 * Flies one picture at a time over a sky of random stars. BeginRun loads the sheets and starts the
 * first flight; after that each TimerTick advances Tick and calls StepFlight, which moves Pic1 by
 * the rule of FlightKind. Once the picture has left the screen, check_out_of_view calls
 * StartNextFlight, which takes the next start from StartOf. Steps may change FlightSpeed and
 * FlightCell, while DirectionFlag and VerticalTop hold for the whole flight.
 */
#include "scene.h"

#include "art.h"

namespace zelkor {

using forms::CLng;
using forms::Int;
using forms::Rnd;

void SetIdentity() {
  sprite::ID = sprite::Identity{"Zelkor", true, "Zelkor", "Zelkor", "E&xit", 0x000000,
                                "Zelkor Screen Saver v 2.0 - 32 bit version"};
}

// A left of -width or W puts the picture just outside an edge, and the sign of the speed brings it
// in. With rnd from 0 to below 1, top runs from 0 to H - height. An unknown kind gets the start of
// kind 1.
FlightStart StartOf(int kind, bool d, std::int32_t W, std::int32_t H, std::int32_t width, std::int32_t height,
                    double rnd) {
  std::int32_t top = CLng(Int((H - height + 1) * rnd));
  switch (kind) {
    default:
    case 1: return d ? FlightStart{1, 1, W, top, -100, true, "space.wav"} : FlightStart{1, 0, -width, top, 100, true, "space.wav"};
    case 2: return d ? FlightStart{2, 0, -width, top, 100, false, "zelkor2.wav"}
                     : FlightStart{2, 0, W - width, top, -100, false, "zelkor2.wav"};
    case 3: return FlightStart{3, 0, -width, top, 200, true, "shotstar.wav"};
    case 4: return FlightStart{4, 0, W, top, -175, true, "comet.wav"};
    case 5: return d ? FlightStart{5, 1, W, top, -85, true, "mother.wav"} : FlightStart{5, 0, -width, top, 85, true, "mother.wav"};
    case 6: return d ? FlightStart{6, 2, W, top, -100, false, "satelite.wav"}
                     : FlightStart{6, 0, -width, top, 100, false, "satelite.wav"};
    case 7: {
      // Starts between 30 and 70 percent of the height: H = 9000 and rnd = 0.5 give Int(3601 * 0.5
      // + 2700) = 4500.
      std::int32_t t = CLng(Int((0.7 * H - 0.3 * H + 1) * rnd + 0.3 * H));
      return d ? FlightStart{7, 2, W, t, -150, false, "fonetone.wav"} : FlightStart{7, 0, -width, t, 150, false, "fonetone.wav"};
    }
    case 8: {
      std::int32_t l = CLng(Int((0.7 * W - 0.3 * W + 1) * rnd + 0.3 * W));
      return FlightStart{8, d ? 0 : 2, l, H, -50, false, "flyby2.wav"};
    }
    case 9: return d ? FlightStart{9, 2, W, top, -100, false, "radar.wav"} : FlightStart{9, 0, -width, top, 100, false, "radar.wav"};
  }
}

ZelkorForm::ZelkorForm() : sprite::SaverForm("frmZelkor", 60), Pic1(this, "Pic1"), picSaturn(this, "picSaturn") {
  Timer1.OnTimer = [this] { TimerTick(); };
  OnActivate = [this] { DrawStars(true); };
}

void ZelkorForm::BeginRun() {
  forms::ResumeNext on_error;
  on_error([&] {
    for (int k = 1; k <= 9; ++k) pcl[k] = sprite::art::Clip("pcl" + std::to_string(k));
    pclSaturn = sprite::art::Clip("pclSaturn");
    sheets_loaded_ = true;
  });
  if (sprite::G.AudioFlag == "Y") on_error([&] { sprite::art::InstallSounds(forms::App::Path() + "\\hovrantsnds"); });
  // StartNextFlight flips the flag before using it, so the first flight runs with true.
  DirectionFlag = false;
  StartNextFlight();
}

void ZelkorForm::TimerTick() {
  Tick = static_cast<std::int16_t>(Tick + 1);
  if (Tick > 48) Tick = 1;
  StepFlight();
  DrawStars(false);
  SaturnCell = SaturnCell >= 3 ? 0 : SaturnCell + 1;
  forms::ResumeNext on_error;
  on_error([&] { picSaturn.SetPicture(pclSaturn.GraphicCell(SaturnCell)); });
}

void ZelkorForm::DrawStars(bool now) {
  if (!now && Tick % 24 != 0) return;
  const double W = forms::ScreenWidth(), H = forms::ScreenHeight();
  // Black over the old places erases the last stars, so this must come before StarX and StarY
  // change.
  for (int i = 1; i <= 150; ++i) PSet(StarX[i], StarY[i], 0x000000);
  for (int i = 1; i <= 150; ++i) {
    StarX[i] = CLng(Int(Rnd() * W));
    StarY[i] = CLng(Int(Rnd() * H));
    PSet(StarX[i], StarY[i], 0xFFFFFF);
  }
}

void ZelkorForm::show_cell() {
  forms::ResumeNext on_error;
  on_error([&] { Pic1.SetPicture(pcl[FlightSheet].GraphicCell(FlightCell)); });
}

void ZelkorForm::StartNextFlight() {
  const std::int32_t W = forms::ScreenWidth(), H = forms::ScreenHeight();
  forms::ResumeNext on_error;
  forms::Randomize();
  picSaturn.SetVisible(false);
  Pic1.SetVisible(false);
  FlightKind = CLng(Int(Rnd() * 9 + 1));
  if (FlightKind < 1 || FlightKind > 9) FlightKind = 1;
  DirectionFlag = !DirectionFlag;
  FlightStart s = StartOf(FlightKind, DirectionFlag, W, H, Pic1.Width(), Pic1.Height(), Rnd());
  FlightSheet = s.sheet;
  FlightCell = s.cell;
  FlightSpeed = s.speed;
  Pic1.Move(s.left, s.top);
  if (sprite::G.AudioFlag == "Y") {
    FlightSound = sprite::SoundFile(s.sound);
    on_error([&] { PlaySound(FlightSound.c_str(), nullptr, SND_FILENAME | SND_ASYNC | SND_LOOP | SND_NODEFAULT); });
  } else {
    FlightSound = s.sound;
  }
  VerticalTop = !(Pic1.Top() > H / 2);
  // The planet goes 2500 twips below a flight in the upper half, otherwise above it: top 3000 on a
  // height of 9000 gives 5500.
  std::int32_t planet_top = Pic1.Top() < H / 2 ? Pic1.Top() + 2500 : Pic1.Top() - 2500;
  picSaturn.Move(CLng(Int((W - Pic1.Width() + 1) * Rnd())), planet_top);
  on_error([&] { picSaturn.SetPicture(pclSaturn.GraphicCell(0)); });
  show_cell();
  Pic1.SetVisible(true);
  if (s.planet) picSaturn.SetVisible(true);
  ++FlightsStarted;
  Tick = 24;
  DrawStars(false);
}

// Swaps cells within a pair, 0 with 1 and 2 with 3, so a flight stays in the pair of its first
// cell until kind 6 turns.
void ZelkorForm::alternate() { FlightCell = FlightCell < 2 ? 1 - FlightCell : 5 - FlightCell; }

void ZelkorForm::StepFlight() {
  const std::int32_t W = forms::ScreenWidth(), H = forms::ScreenHeight();
  std::int32_t left = Pic1.Left(), top = Pic1.Top();
  switch (FlightKind) {
    case 1:
    case 5:  // straight across
      left += FlightSpeed;
      break;
    case 2:  // slows down in the middle and drifts up or down
      alternate();
      if (W / 2 - 1000 < left && left < W / 2 + 1000)
        left += DirectionFlag ? 25 : -25;
      else
        left += FlightSpeed;
      top += VerticalTop ? 25 : -25;
      break;
    case 3:
    case 4:
      alternate();
      left += FlightSpeed;
      break;
    case 6:  // turns back in the middle
      left += FlightSpeed;
      alternate();
      // The band is wider than a step of 100, so it can't be jumped over. The step after the turn
      // leads back outside, so there is no second turn: with W = 12000, left goes 5850, 5950,
      // 5850.
      if (W / 2 - 90 < left && left < W / 2 + 90) {
        FlightSpeed = -FlightSpeed;
        FlightCell = FlightCell >= 2 ? 0 : 2;
      }
      break;
    case 7:
    case 9:
      left += FlightSpeed;
      if (VerticalTop && W / 2 - 1000 < left && left < W / 2 + 2000)
        top -= 25;
      else
        top += 25;
      alternate();
      break;
    case 8: {  // rises from the bottom, then flies sideways
      top += FlightSpeed;
      // Zero speed also marks the climb as over: from this same step on, the sideways move is 100
      // instead of 50.
      if (top < H / 2) FlightSpeed = 0;
      std::int32_t side = FlightSpeed != 0 ? 50 : 100;
      left += DirectionFlag ? side : -side;
      alternate();
      break;
    }
    default: break;
  }
  Pic1.Move(left, top);
  show_cell();
  forms::DoEvents();
  // Comes last because it may start a new flight, whose place this step's Move would otherwise
  // overwrite.
  check_out_of_view();
}

void ZelkorForm::check_out_of_view() {
  const std::int32_t W = forms::ScreenWidth(), H = forms::ScreenHeight();
  std::int32_t l = Pic1.Left(), t = Pic1.Top();
  // The 20 twips of slack keep a new flight alive: one placed at W, H or -width only touches the
  // edge and doesn't count as gone.
  if (!(l > W + 20 || l + Pic1.Width() < -20 || t > H + 20 || t + Pic1.Height() < -20)) return;
  // SND_SYNC replaces the looping sound and holds the timer tick until the file has played once.
  if (sprite::G.AudioFlag == "Y") PlaySound(FlightSound.c_str(), nullptr, SND_FILENAME | SND_SYNC | SND_NODEFAULT);
  StartNextFlight();
}

}  // namespace zelkor
