/*
 * Tests the picking, loading and dialog code against files and registry entries created in a
 * temporary root. The first group walks file lists, registers a test import filter and compares
 * loaded pixels with the functions that generated them. The metafile tests build byte blocks by
 * hand and need no files. The dialog tests run an entry point under a script and pass their input
 * and results through a global. The picture position and the remembered folder outlive a single
 * test, so the fixtures reset them in SetUp.
 */
#include "picture_files.h"

#include <gtest/gtest.h>

#include <cstring>

#include "import_filter.h"
#include "picture_test_files.h"
#include "testing/programs/runner.h"
#include "testing/core/fixture.h"
#include "win_crt.h"

namespace quarnix {
namespace {

using testing::MakeBmp;
using testing::MakeQxp;

class PictureFilesTest : public plat::testing::TempRoot {
 protected:
  void SetUp() override {
    TempRoot::SetUp();
    // Without this, the first sequential pick would depend on the tests that ran before.
    ResetPictureIndex();
  }
  void TearDown() override {
    // Bitmaps handed to section are deleted here, so a test can stop at a failed assertion without
    // leaking them.
    for (HBITMAP b : made)
      if (b) DeleteObject(b);
    TempRoot::TearDown();
  }
  // Takes over the bitmap and describes it. GetObject returns the full DIBSECTION size only for a
  // real DIB section, so the check also proves the kind of bitmap.
  DIBSECTION section(HBITMAP b) {
    made.push_back(b);
    DIBSECTION ds{};
    EXPECT_EQ(GetObject(b, sizeof ds, &ds), static_cast<int>(sizeof ds));
    return ds;
  }
  std::vector<HBITMAP> made;
};

TEST_F(PictureFilesTest, SequentialOrderCyclesFromTheSecondFileAndRandomStaysInRange) {
  for (const char* n : {"c.bmp", "a.bmp", "b.bmp"}) write_win(std::string("C:\\PICS\\") + n, "x");
  write_win("C:\\PICS\\note.txt", "x");
  EXPECT_EQ(CountMatchingFiles("C:\\PICS\\*.bmp"), 3);
  EXPECT_EQ(CountMatchingFiles("C:\\PICS\\*.gif"), 0);
  // The expected names come from the listing itself, as the enumeration order is up to the system
  // and need not be alphabetical.
  const auto order = ListMatchingFiles("C:\\PICS\\*.bmp");
  ASSERT_EQ(order.size(), 3u);
  char name[260];
  // The position starts at 0 and is raised before use, so three files are taken as 1, 2, 0 and
  // round again.
  const int want[] = {1, 2, 0, 1, 2, 0, 1};
  for (int i : want) {
    ASSERT_TRUE(PickPictureFile("C:\\PICS\\*.bmp", name, false));
    EXPECT_EQ(std::string(name), "C:\\PICS\\" + order[static_cast<std::size_t>(i)]);
  }
  // A generator of its own leaves the shared one untouched. Only the folder is checked, since any
  // of the three files may come up.
  PictureRandom rng{12345};
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(PickPictureFile("C:\\PICS\\*.bmp", name, true, &rng));
    EXPECT_EQ(std::strncmp(name, "C:\\PICS\\", 8), 0);
  }
  EXPECT_FALSE(PickPictureFile("C:\\PICS\\*.gif", name, false));
  EXPECT_FALSE(PickPictureFile("C:\\NOWHERE\\*.bmp", name, true, &rng));
  EXPECT_EQ(LoadPicture("C:\\PICS\\*.gif", false), nullptr);
}

TEST_F(PictureFilesTest, ExtensionsAndFilterLookUp) {
  struct Case {
    const char* file;
    const char* ext;
  } cases[] = {{"photo.JPG", ".JPG"}, {"a.b c", ""}, {"C:\\dir.x\\file", ""}, {"x.tar.gz", ".gz"},
               {"noext", ""},         {"C:\\p\\trail.", "."}};
  for (const Case& c : cases) EXPECT_EQ(FileExtension(c.file), c.ext) << c.file;

  ASSERT_TRUE(testing::InstallTestFilter("C:\\FILTERS\\qxpimp.flt"));
  char path[128];
  EXPECT_FALSE(FindImportFilter("photo.JPG", path, sizeof path));  // nothing registered
  // The four entries cover an extension list, a bare library name, a missing library and a usable
  // one; only the last may be returned.
  testing::RegisterFilter("A Multi", "Two extensions", "JPG JPEG", "C:\\FILTERS\\qxpimp.flt");
  testing::RegisterFilter("B Bare", "Bare name", "PCX", "qxpimp.flt");
  testing::RegisterFilter("C Missing", "Missing file", "TGA", "C:\\FILTERS\\gone.flt");
  testing::RegisterFilter("D Good", "Test pictures", "qxp", "C:\\FILTERS\\qxpimp.flt");
  // "JPG JPEG" is not "JPG"; no built-in or bare name is tried in its place.
  EXPECT_FALSE(FindImportFilter("photo.JPG", path, sizeof path));
  EXPECT_STREQ(path, "");
  EXPECT_FALSE(FindImportFilter("C:\\x\\a.pcx", path, sizeof path));  // only full paths are loaded
  EXPECT_FALSE(FindImportFilter("C:\\x\\a.tga", path, sizeof path));
  EXPECT_FALSE(FindImportFilter("C:\\x\\a.b c", path, sizeof path));
  // The file name is in capitals and the registered extension in small letters, so the comparison
  // must ignore case.
  ASSERT_TRUE(FindImportFilter("C:\\x\\PHOTO.QXP", path, sizeof path));
  EXPECT_STREQ(path, "C:\\FILTERS\\qxpimp.flt");
  testing::RegisterFilter("E Jpeg", "Jpeg", "JPG", "C:\\FILTERS\\qxpimp.flt");
  // The search passes over "JPG JPEG" in the first entry and reaches the exact "JPG" in the last
  // one.
  EXPECT_TRUE(FindImportFilter("photo.JPG", path, sizeof path));
  char name[64], ext[40];
  // Entries count from 0, so 3 is the fourth key, and with five keys registered index 5 is past
  // the end.
  ASSERT_TRUE(EnumImportFilter(3, name, sizeof name, ext, sizeof ext, nullptr, 0));
  EXPECT_STREQ(name, "Test pictures");
  EXPECT_STREQ(ext, "qxp");
  EXPECT_FALSE(EnumImportFilter(5, name, sizeof name, ext, sizeof ext, path, sizeof path));
}

TEST_F(PictureFilesTest, FilterPicturesAreLoadedAndBadOnesRefused) {
  ASSERT_TRUE(testing::InstallTestFilter("C:\\FILTERS\\qxpimp.flt"));
  testing::RegisterFilter("QXP", "Test pictures", "QXP", "C:\\FILTERS\\qxpimp.flt");
  auto grad = [](int x, int y) { return (x * 7 + y * 3) & 0xFF; };
  write_win("C:\\PICS\\good.qxp", MakeQxp(13, 9, 'G', grad));
  HBITMAP b = LoadPicture("C:\\PICS\\good.qxp", false);
  ASSERT_NE(b, nullptr);
  DIBSECTION ds = section(b);
  EXPECT_EQ(ds.dsBm.bmWidth, 13);
  EXPECT_EQ(ds.dsBm.bmHeight, 9);
  EXPECT_EQ(ds.dsBmih.biBitCount, 8);
  auto* bits = static_cast<const std::uint8_t*>(ds.dsBm.bmBits);
  // 13 pixels of 8 bits are padded to a row of 16 bytes, hence y * 16.
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 13; ++x) ASSERT_EQ(bits[y * 16 + x], grad(x, y)) << x << "," << y;
  // A header claiming more rows than the block holds, no DIB record, a failed import.
  for (char mode : {'B', 'N', 'F'}) {
    // The same file is overwritten for each mode, so the pattern keeps matching exactly one file.
    write_win("C:\\PICS\\bad.qxp", MakeQxp(13, 9, mode, grad));
    EXPECT_EQ(LoadPicture("C:\\PICS\\bad.qxp", false), nullptr) << mode;
  }
  write_win("C:\\PICS\\x.zzz", "whatever");
  EXPECT_EQ(LoadPicture("C:\\PICS\\x.zzz", false), nullptr);  // no filter
}

TEST_F(PictureFilesTest, BitmapFilesOfEveryKindLoadThroughTheSystemReader) {
  // Dividing x by 3 gives runs of equal pixels, which gives the run-length encoded file something
  // to compress.
  auto idx = [](int x, int y) { return (x / 3 + y * 5) % 256; };
  write_win("C:\\PICS\\p.bmp", MakeBmp(10, 6, 8, false, idx));
  write_win("C:\\PICS\\p.DIB", MakeBmp(10, 6, 8, false, idx));
  write_win("C:\\PICS\\p.rle", MakeBmp(10, 6, 8, true, idx));
  // A plain file name works as a pattern that matches one file, and any position modulo 1 is 0.
  // The capital ".DIB" checks that the ending is compared without regard to case.
  for (const char* f : {"C:\\PICS\\p.bmp", "C:\\PICS\\p.DIB", "C:\\PICS\\p.rle"}) {
    SCOPED_TRACE(f);
    HBITMAP b = LoadPicture(f, false);
    ASSERT_NE(b, nullptr);
    DIBSECTION ds = section(b);
    EXPECT_EQ(ds.dsBm.bmWidth, 10);
    EXPECT_EQ(ds.dsBm.bmHeight, 6);
    ASSERT_EQ(ds.dsBmih.biBitCount, 8);
    auto* bits = static_cast<const std::uint8_t*>(ds.dsBm.bmBits);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 10; ++x) ASSERT_EQ(bits[y * 12 + x], idx(x, y)) << x << "," << y;
  }
  // 40 bytes hold the 14-byte file header and only 26 of the 40 bytes of the information header.
  write_win("C:\\PICS\\cut.bmp", MakeBmp(10, 6, 8, false, idx).substr(0, 40));
  EXPECT_EQ(LoadPicture("C:\\PICS\\cut.bmp", false), nullptr);
}

// A metafile block: the 18-byte header, the records, an end record.
std::vector<std::uint8_t> metafile(const std::vector<std::vector<std::uint8_t>>& records, int claimWords = -1) {
  std::string s(18, '\0');
  std::string body;
  for (const auto& r : records) body.append(r.begin(), r.end());
  // The end record is 3 words long with function 0.
  testing::put(body, 3, 4);
  testing::put(body, 0, 2);
  s += body;
  // The header length is 9 words, which is the 18 bytes reserved above.
  s[0] = 1;
  s[2] = 9;
  // The total length is also in words and goes to byte 6. claimWords replaces it to build a header
  // that lies about its block.
  const std::uint32_t words = claimWords >= 0 ? static_cast<std::uint32_t>(claimWords) : static_cast<std::uint32_t>(s.size() / 2);
  std::memcpy(s.data() + 6, &words, 4);
  return std::vector<std::uint8_t>(s.begin(), s.end());
}

// Builds a record with zeroed parameters. Its size is (6 + params) / 2 words, so 4 parameter bytes
// give 5 words. A sizeWords of 0 means "compute it", so a record of size 0 has to be patched in
// afterwards.
std::vector<std::uint8_t> record(std::uint16_t function, std::size_t params, std::uint32_t sizeWords = 0) {
  std::string r;
  testing::put(r, sizeWords ? sizeWords : static_cast<std::uint32_t>((6 + params) / 2), 4);
  testing::put(r, function, 2);
  r.append(params, '\0');
  return std::vector<std::uint8_t>(r.begin(), r.end());
}

TEST(MetafileWalk, FindsTheFirstDibRecordInsideTheBlock) {
  struct Case {
    std::uint16_t function;
    std::size_t offset;
  } cases[] = {{kMetaDibStretchBlt, 26}, {kMetaDibBitBlt, 22}, {kMetaSetDibToDev, 24}, {kMetaStretchDib, 28}};
  for (const Case& c : cases) {
    auto m = metafile({record(0x0201, 4), record(c.function, 40 + 40)});
    // The header takes 18 bytes and the first record 10, so the DIB record starts at 28; for
    // kMetaStretchDib the DIB is then at 56.
    EXPECT_EQ(FindMetafileDib(m.data(), m.size()), 18 + 10 + c.offset) << std::hex << c.function;
  }
  auto none = metafile({record(0x0201, 4), record(0x0103, 2)});
  EXPECT_EQ(FindMetafileDib(none.data(), none.size()), 0u);
  // A record of size 0 ends the walk; the DIB record after it is not reached.
  auto stop = metafile({record(0x0201, 4, 0xFFFFFFFF), record(kMetaStretchDib, 80)});
  // The first record claims 0xFFFFFFFF words, far more than the block has left, so the walk ends
  // there.
  EXPECT_EQ(FindMetafileDib(stop.data(), stop.size()), 0u);
  std::vector<std::uint8_t> zero = metafile({record(0x0201, 4)});
  // Bytes 18 to 21 are the size field of the first record.
  zero[18] = zero[19] = zero[20] = zero[21] = 0;
  EXPECT_EQ(FindMetafileDib(zero.data(), zero.size()), 0u);
  // A DIB record whose header would run past the block's end; a short block.
  auto cut = metafile({record(kMetaStretchDib, 30)});
  // The DIB would start at 18 + 28 = 46 and its 40-byte header would end at 86, beyond the 62
  // bytes given.
  EXPECT_EQ(FindMetafileDib(cut.data(), 18 + 6 + 28 + 10), 0u);
  EXPECT_EQ(FindMetafileDib(cut.data(), 10), 0u);
  // A header that claims a longer metafile than the block: walked within the block only.
  auto claim = metafile({record(0x0201, 4)}, 100000);
  // 100000 words are claimed but the block has 34 bytes. The walk goes from 18 to 28 to 34 and
  // stops.
  EXPECT_EQ(FindMetafileDib(claim.data(), claim.size()), 0u);
}

TEST(MetafileWalk, PackedDibMustFitItsBlock) {
  // Room for a 40-byte header, 256 colours of 4 bytes and three rows of 3 pixels padded to 4
  // bytes, 1076 bytes in all.
  std::vector<std::uint8_t> buf(40 + 1024 + 4 * 3, 0);
  BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biWidth = 3;
  h.biHeight = 3;
  h.biPlanes = 1;
  h.biBitCount = 8;
  std::memcpy(buf.data(), &h, sizeof h);
  auto* p = reinterpret_cast<const BITMAPINFOHEADER*>(buf.data());
  EXPECT_EQ(PackedDibBytes(p, buf.size()), buf.size());
  // One byte less and the picture is refused.
  EXPECT_EQ(PackedDibBytes(p, buf.size() - 1), 0u);
  // Two colours take 8 bytes instead of 1024. A height of -3 still counts three rows, of 9 bytes
  // padded to 12 at 24 bits. The bit-field case adds 12 bytes of masks to two rows of 4 bytes. The
  // zeros are an empty width, an odd depth, a compressed picture, more than 256 colours and a
  // width over 32768.
  struct Case {
    int width, height, bpp, compression, clrUsed;
    std::size_t want;
  } cases[] = {
      {3, 3, 8, BI_RGB, 2, 40 + 8 + 12},   {3, -3, 24, BI_RGB, 0, 40 + 36},   {0, 3, 8, BI_RGB, 0, 0},
      {3, 3, 7, BI_RGB, 0, 0},             {3, 3, 8, BI_RLE8, 0, 0},          {3, 3, 8, BI_RGB, 257, 0},
      {40000, 1, 8, BI_RGB, 0, 0},         {2, 2, 16, BI_BITFIELDS, 0, 40 + 12 + 8},
  };
  for (const Case& c : cases) {
    h.biWidth = c.width;
    h.biHeight = c.height;
    h.biBitCount = static_cast<WORD>(c.bpp);
    h.biCompression = static_cast<DWORD>(c.compression);
    h.biClrUsed = static_cast<DWORD>(c.clrUsed);
    // p points into buf, so each case has to be copied there to be seen.
    std::memcpy(buf.data(), &h, sizeof h);
    EXPECT_EQ(PackedDibBytes(p, buf.size()), c.want) << c.width << "x" << c.height << "x" << c.bpp;
  }
}

}  // namespace
}  // namespace quarnix

namespace quarnix {
namespace {

// Carries the input of a dialog run to ask_once and its outcome back, since the entry point's own
// parameters have no place for them.
struct Dialog {
  bool picture = true;
  std::string start;
  bool result = false;
  std::string file;
} g_dialog;

int WINAPI ask_once(HINSTANCE, HINSTANCE, LPSTR, int) {
  char file[260] = {};
  if (g_dialog.picture) {
    // The buffer starts zeroed and its last byte is never written, so the text stays terminated.
    std::strncpy(file, g_dialog.start.c_str(), sizeof file - 1);
    // file is both the target and the start name, so a start that is a folder must be read before
    // the buffer is emptied.
    g_dialog.result = AskPictureFileName(file, sizeof file, file, false);
  } else {
    g_dialog.result = AskFileName(file, "*.QZR", false);
  }
  g_dialog.file = file;
  return 0;
}

class PictureDialogTest : public plat::testing::TempRoot {
 protected:
  void SetUp() override {
    TempRoot::SetUp();
    // The remembered folder is global to the process, so a folder left by an earlier test would
    // change where the dialog opens.
    ResetRememberedFolder();
    g_dialog = Dialog{};
    write_win("C:\\PICS\\a.bmp", "x");
    write_win("C:\\PICS\\b.qxp", "x");
    write_win("C:\\SCHEMES\\mine.qzr", "x");
  }
  void run(const std::string& script) { plat::testing::run_in_process(ask_once, {}, script); }
};

TEST_F(PictureDialogTest, ChosenFilesSetTheRememberedFolderAndCancelKeepsIt) {
  testing::RegisterFilter("QXP", "Test pictures", "QXP", "C:\\FILTERS\\qxpimp.flt");
  // A start that names a folder opens there with an empty name.
  g_dialog.start = "C:\\PICS";
  // The script types a bare name and then presses OK. The full path in the result shows that the
  // dialog had opened in the start folder.
  run("at 100 dlg set 1152 b.qxp\nat 200 dlg click 1\n");
  EXPECT_TRUE(g_dialog.result);
  EXPECT_EQ(g_dialog.file, "C:\\PICS\\b.qxp");
  // The remembered folder has no trailing backslash.
  EXPECT_STREQ(RememberedFolder(), "C:\\PICS");
  // Cancel: nothing chosen, the folder stays.
  g_dialog.picture = false;
  // Button 2 is Cancel, so run_dialog returns before it stores a folder.
  run("at 100 dlg click 2\n");
  EXPECT_FALSE(g_dialog.result);
  EXPECT_STREQ(RememberedFolder(), "C:\\PICS");
  // The scheme dialog opens in the remembered folder and adds the pattern's extension.
  run("at 100 dlg set 1152 ..\\SCHEMES\\mine\nat 200 dlg click 1\n");
  EXPECT_TRUE(g_dialog.result);
  EXPECT_EQ(g_dialog.file, "C:\\SCHEMES\\mine.QZR");
  EXPECT_STREQ(RememberedFolder(), "C:\\SCHEMES");
}

}  // namespace
}  // namespace quarnix
