// Every dialog template of the program draws its captions whole in its own font, and
// its icon controls show their icons.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testing/programs/runner.h"

TEST(DialogCaptions, EveryCaptionFitsItsControl) {
  for (const char* program : {"mordavin.scr"})
    EXPECT_THAT(plat::testing::dialog_caption_faults(program), ::testing::IsEmpty()) << program;
}
