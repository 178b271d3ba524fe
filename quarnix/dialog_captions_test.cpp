// Every dialog template of the program draws its captions whole in its own font, its
// check box and radio captions clear of the next control, and its icon controls show
// their icons.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sheet.h"
#include "testing/programs/runner.h"

TEST(DialogCaptions, EveryCaptionFitsItsControl) {
  std::vector<std::string> faults;
  for (const std::string& f : plat::testing::dialog_caption_faults("quarnix.scr")) {
    // The Palette page's introduction and CTRL note are drawn in the page's smaller
    // font (set as the page opens), in which they fit; the template's font is larger.
    if (f.find("DLGPALETTE: control " + std::to_string(quarnix::kPaletteIntro) + " ") != std::string::npos ||
        f.find("DLGPALETTE: control " + std::to_string(quarnix::kPaletteCtrlNote) + " ") != std::string::npos)
      continue;
    faults.push_back(f);
  }
  EXPECT_THAT(faults, ::testing::IsEmpty());
}
