// delvanor.scr while a picture decodes for long (the run time's decoding held back by a
// test hook): input ends the saver at once, a picture that failed is not tried again,
// and the settings form does not wait for its pictures.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>

#include "frameworks/forms/held_decodes.h"
#include "frameworks/forms/picture_codecs.h"
#include "kernel/clock.h"
#include "saver.h"
#include "settings.h"
#include "setup_form.h"
#include "test_pictures.h"
#include "testing/core/fixture.h"
#include "testing/programs/runner.h"

namespace delvanor {
namespace {

constexpr std::uint32_t kBlue = 0x3366CC;

class DelvanorSlowPicture : public plat::testing::TempRoot {
 protected:
  void SetUp() override {
    TempRoot::SetUp();
    write_win("C:\\Pics\\big.bmp", testing::SolidBmp(120, 90, kBlue));
  }
  void TearDown() override {
    held.reset();
    forms::detail::set_decode_hook({});
    TempRoot::TearDown();
  }
  // Every decoding waits until the test lets it go, or ten seconds.
  void hold_decodes() { held.emplace(10000); }
  static int saver(const std::string& script) {
    return plat::testing::run_in_process([](HINSTANCE, HINSTANCE, LPSTR cmd, int) { return delvanor::Main(cmd); },
                                         {"/s"}, script, "delvanor.scr");
  }

  std::optional<forms::testing::HeldDecodes> held;
};

// The saver is on the screen before its first picture decodes, and input that comes
// meanwhile ends it at once.
TEST_F(DelvanorSlowPicture, InputEndsTheSaverWhileItsFirstPictureDecodes) {
  hold_decodes();
  for (const char* input : {"click left 5 5", "key a"}) {
    SCOPED_TRACE(input);
    const std::string file = std::string("C:\\Pics\\") + input[0] + ".bmp";
    write_win(file, testing::SolidBmp(120, 90, kBlue));
    WritePicturePath(1, file);
    held->count_from_zero();
    EXPECT_EQ(saver(std::string("at 2000 ") + input + "\nat 2300 expect-exit 0\n"), 0);
    EXPECT_EQ(held->started(), 1);
  }
}

// A picture that cannot be read keeps the last one on the screen and is not decoded
// again when its turn comes round.
TEST_F(DelvanorSlowPicture, APictureThatFailedIsNotDecodedAgain) {
  static std::atomic<int> bad;
  bad = 0;
  forms::detail::set_decode_hook([](const std::string& bytes) {
    if (bytes.find("not a picture") != std::string::npos) ++bad;
  });
  write_win("C:\\Pics\\bad.jpg", "\xFF\xD8\xFF not a picture");
  WritePicturePath(1, "C:\\Pics\\big.bmp");
  WritePicturePath(2, "C:\\Pics\\bad.jpg");
  forms::SaveSetting(kApp, kSpeedSection, kSpeedKey, "500");
  EXPECT_EQ(saver("at 6000 key a\nat 6500 expect-exit 0\n"), 0);
  EXPECT_EQ(bad, 1);
}

// The settings form shows at once and each picture when decoded.
TEST_F(DelvanorSlowPicture, TheSettingsFormDoesNotWaitForItsPictures) {
  hold_decodes();
  WritePicturePath(1, "C:\\Pics\\big.bmp");
  const std::uint64_t t0 = plat::clock::peek_ms();
  SetupForm form;
  form.Show();
  EXPECT_LT(plat::clock::peek_ms() - t0, 1000u);
  auto centre = [&](int i) {
    forms::Picture p = form.Images[static_cast<size_t>(i - 1)]->GetPicture();
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, p.Bitmap());
    COLORREF c = GetPixel(dc, p.WidthPixels() / 2, p.HeightPixels() / 2);
    SelectObject(dc, old);
    DeleteDC(dc);
    return static_cast<std::uint32_t>(GetRValue(c)) << 16 | GetGValue(c) << 8 | GetBValue(c);
  };
  EXPECT_EQ(centre(1), 0x004000u);  // the form's colour until the picture comes
  held->release();
  forms::testing::run_events_until([&] { return centre(1) == kBlue && centre(11) == kBlue; });
  EXPECT_EQ(centre(1), kBlue);
  EXPECT_EQ(centre(11), kBlue);  // the large one, of picture 1
  EXPECT_EQ(held->started(), 1);  // one decoding for both
  forms::Unload(form);
}

}  // namespace
}  // namespace delvanor
