#include "artwork.h"

#include <gtest/gtest.h>

#include <set>

#include "media/wave.h"

namespace {

TEST(Artwork, EightFacesOnDistinctBackdrops) {
  auto faces = DrawFaces();
  ASSERT_EQ(faces.size(), size_t(kFaceWidth * kFaceCount * kFaceHeight));
  std::set<std::uint32_t> backdrops;
  for (int i = 0; i < kFaceCount; ++i) {
    // Inside the frame, beside the head.
    backdrops.insert(faces[size_t(10) * kFaceWidth * kFaceCount + i * kFaceWidth + 10]);
    // The face itself differs from its backdrop at the centre.
    EXPECT_NE(faces[size_t(115) * kFaceWidth * kFaceCount + i * kFaceWidth + 80],
              faces[size_t(10) * kFaceWidth * kFaceCount + i * kFaceWidth + 10]) << i;
  }
  EXPECT_EQ(backdrops.size(), size_t(kFaceCount));
}

TEST(Artwork, TransitionFramesShrinkToNothing) {
  auto strip = DrawTransitionStrip();
  ASSERT_EQ(strip.size(), size_t(kFaceWidth * kTransitionFrames * kFaceHeight));
  size_t previous = size_t(kFaceWidth) * kFaceHeight + 1;
  for (int f = 0; f < kTransitionFrames; ++f) {
    size_t kept = 0;
    for (int y = 0; y < kFaceHeight; ++y)
      for (int x = 0; x < kFaceWidth; ++x) {
        std::uint32_t p = strip[size_t(y) * kFaceWidth * kTransitionFrames + f * kFaceWidth + x];
        ASSERT_TRUE(p == 0 || p == 0xFFFFFF) << f;  // a pure mask for SRCAND
        kept += p != 0;
      }
    EXPECT_LT(kept, previous) << f;
    if (f == 0) {
      EXPECT_GT(kept, size_t(kFaceWidth) * kFaceHeight * 9 / 10);
    }
    previous = kept;
  }
  EXPECT_EQ(previous, 0u);  // the last frame clears the whole face
}

TEST(Artwork, ChimeIsAShortPcmWave) {
  auto chime = MakeChime();
  auto w = plat::media::parse_wave(chime.data(), chime.size());
  ASSERT_TRUE(w);
  EXPECT_EQ(w->bits, 16);
  EXPECT_GT(w->duration_ms(), 300u);
  // Shorter than the quickest cycle of faces (17 ticks of 60 ms), so SND_NOSTOP never
  // drops the next face's chime.
  EXPECT_LT(w->duration_ms(), 17u * 60u);
}

}  // namespace
