/*
 * Checks the shared block through a named mapping, the version values through the registry, and
 * the field accessors on a plain local buffer. The fixture closes the link after each of its
 * tests, because the open view is global to the process and the next test would otherwise get the
 * previous block back.
 */
#include "sound_link.h"

#include <gtest/gtest.h>

#include "testing/core/fixture.h"
#include "winapi.h"

namespace quarnix {
namespace {

class SoundLinkTest : public plat::testing::TempRoot {
 protected:
  static bool SettingKeyPresent() {
    HKEY h;
    // RegOpenKeyEx does not make a missing key, so asking leaves the answer unchanged.
    if (RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Tormeline", 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
    RegCloseKey(h);
    return true;
  }
  void TearDown() override {
    if (SoundLinkView* v = SoundLink()) CloseSoundLink(v);
    TempRoot::TearDown();
  }
};

TEST_F(SoundLinkTest, FirstOpenerMakesAZeroedBlock) {
  SoundLinkView* v = OpenSoundLink();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->u32(kSize), 786u);
  EXPECT_EQ(v->u32(kLayout), 5u);
  for (std::size_t off = 8; off < kLinkSize; ++off) EXPECT_EQ(v->base()[off], 0) << off;
}

TEST_F(SoundLinkTest, ABlockOfAnotherLayoutIsRefused) {
  // Another program (the analyser) made the block with layout 4.
  HANDLE h = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kLinkSize, kLinkName);
  ASSERT_NE(h, nullptr);
  auto* p = static_cast<unsigned char*>(MapViewOfFile(h, FILE_MAP_ALL_ACCESS, 0, 0, kLinkSize));
  SoundLinkView other(p);
  InitLinkBlock(other);
  other.set_u32(kLayout, 4);
  // The refused attempt publishes no view, so the open below starts afresh and finds the block
  // that h still keeps alive.
  EXPECT_EQ(OpenSoundLink(), nullptr);
  other.set_u32(kLayout, 5);
  other.set_u32(kSaverRunCount, 7);
  SoundLinkView* v = OpenSoundLink();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->u32(kSaverRunCount), 7u);
  v->add_u32(kSaverRunCount, 1);
  EXPECT_EQ(other.u32(kSaverRunCount), 8u);  // the same shared memory
  CloseSoundLink(v);
  UnmapViewOfFile(p);
  CloseHandle(h);
}

TEST_F(SoundLinkTest, VersionsInTheRegistry) {
  EXPECT_EQ(ReadAnalyserVersion(), 0u);
  EXPECT_TRUE(SettingKeyPresent());  // the analyser's key is made when missing
  HKEY h;
  RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Tormeline", 0, KEY_ALL_ACCESS, &h);
  DWORD v = 2 * 65536 + 1;
  RegSetValueEx(h, "Current Version", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4);
  RegCloseKey(h);
  EXPECT_EQ(ReadAnalyserVersion(), 131073u);
  WriteOwnVersion(3, 65536 + 6);
  EXPECT_EQ(plat::testing::registry_dword(HKEY_CURRENT_USER, "Software\\Quarnix", "Current Version"), 196614u);
}

TEST(SoundLinkView, FieldsAtTheirOffsets) {
  // Aligned as the atomic words of the accessors need; a plain byte array promises no alignment.
  alignas(8) unsigned char b[kLinkSize] = {};
  SoundLinkView v(b);
  v.set_u32(kVerticalCommand, 0xA1B2C3D4);  // an offset of 2 mod 4
  // The low half 0xC3D4 goes to 778 and the high half 0xA1B2 to 780, each with its low byte first.
  EXPECT_EQ(b[778], 0xD4);
  EXPECT_EQ(b[781], 0xA1);
  EXPECT_EQ(v.u32(kVerticalCommand), 0xA1B2C3D4u);
  v.set_u16(kSaverBuild, 450);
  EXPECT_EQ(b[450] | b[451] << 8, 450);
  // Adding -1 wraps the unsigned word: 0 becomes 0xFFFFFFFF, which i32 reads as -1.
  for (int i = 0; i < 3; ++i) v.add_u32(kHorizontalCommand, -1);
  v.add_u32(kHorizontalCommand, 1);
  EXPECT_EQ(v.i32(kHorizontalCommand), -2);
  // Texts: bounded by their field, terminated when written.
  for (std::size_t i = 0; i < kInfoLineSize; ++i) b[kInfoLine1 + i] = 'x';
  b[kInfoLine3] = 'y';
  EXPECT_EQ(v.text(kInfoLine1, kInfoLineSize), std::string(64, 'x'));
  v.set_text(kSchemeName, kSchemeNameSize, std::string(300, 'n'));
  EXPECT_EQ(v.text(kSchemeName, kSchemeNameSize).size(), 259u);
  EXPECT_EQ(b[kSchemeName + 259], 0);
  EXPECT_EQ(b[kRestartRequest], 0);  // nothing spilled into the next field
}

}  // namespace
}  // namespace quarnix
