/*
 * Drives the archive through its KN_ calls and checks what comes back for good, locked, replaced
 * and damaged ones. The fixture writes an archive image under a path and opens it with a number of
 * slots; a name then yields a handle, and the handle yields a size, a copy of the bytes or a
 * locked pointer. One archive is current at a time, so each test closes it or leaves that to
 * TearDown. Locks are counted apart from handles, and while one is held the bytes stay readable
 * even after a close or a new open.
 */
#include <random>
#include <string>

#include "test_builders.h"

using namespace brx_test;

namespace {

class DataDrive : public Engine {
 protected:
  void TearDown() override {
    // Whatever a test left locked, the next open replaces it.
    KN_OpenDataDrive("C:\\none.dat", 1);
    Engine::TearDown();
  }
  // The bytes travel in a std::string built from iterators, so the zero bytes in the count, the
  // offsets and the names do not cut the image short.
  void write_archive(const char* path, const Bytes& b) {
    write_win(path, std::string(b.begin(), b.end()));
  }
  // Listed out of sorted order on purpose for the checks: by compare_names it runs a.pal, b,
  // house.img, mid_dle.dat, Zeta.gif. One member is empty and one name has a capital.
  Bytes sample() {
    return archive({{"house.img", "HOUSE"}, {"a.pal", "palette!"}, {"Zeta.gif", "GIF89a"},
                    {"b", ""}, {"mid_dle.dat", "0123456789"}});
  }
};

TEST_F(DataDrive, NamesCompareWithoutCaseForLettersOnly) {
  EXPECT_EQ(brx::compare_names("HOUSE.IMG", "house.img", 13), 0);
  // By plain byte value 'a' (0x61) would come after 'B' (0x42); folded, it is 0x61 against 0x62.
  EXPECT_LT(brx::compare_names("a", "B", 13), 0);
  // '_' (0x5F) lies between the capitals and the small letters; capitals compare as
  // small letters, so "_" sorts before "a" and "A".
  EXPECT_LT(brx::compare_names("_", "A", 13), 0);
  EXPECT_GT(brx::compare_names("~", "z", 13), 0);
  EXPECT_LT(brx::compare_names("ab", "abc", 13), 0);
}

TEST_F(DataDrive, LookUps) {
  write_archive("C:\\WINDOWS\\SYSTEM\\brx.dat", sample());
  ASSERT_EQ(KN_OpenDataDrive("C:\\WINDOWS\\SYSTEM\\brx.dat", 8), 1);
  struct Case {
    const char* name;
    int size;  // -1: not found
    const char* bytes;
  } cases[] = {
      {"house.img", 5, "HOUSE"},
      {"HOUSE.IMG", 5, "HOUSE"},
      {"zeta.GIF", 6, "GIF89a"},
      {"a.pal", 8, "palette!"},
      {"b", 0, ""},
      {"mid_dle.dat", 10, "0123456789"},
      {"missing.img", -1, nullptr},
      {"house.img.toolong", -1, nullptr},  // over 12 characters
      {"", -1, nullptr},
  };
  for (const Case& c : cases) {
    KNHANDLE f = KN_OpenFileObject(c.name);
    if (c.size < 0) {
      EXPECT_EQ(f, 0u) << c.name;
      continue;
    }
    ASSERT_NE(f, 0u) << c.name;
    EXPECT_EQ(KN_GetFileObjectSize(f), c.size) << c.name;
    std::string out(static_cast<std::size_t>(c.size), '\0');
    EXPECT_EQ(KN_ReadFileObject(f, out.data()), 1) << c.name;
    EXPECT_EQ(out, c.bytes) << c.name;
    // An empty member is left out here, since only a member with bytes is expected to report its
    // end with 0.
    if (c.size > 0) {
      EXPECT_EQ(KN_ReadFileObject(f, out.data()), 0) << c.name;  // a second read
    }
    EXPECT_EQ(KN_CloseFileObject(f), 1);
    EXPECT_EQ(KN_CloseFileObject(f), 0);
  }
  EXPECT_EQ(KN_OpenFileObject(nullptr), 0u);
  KN_CloseDataDrive();
  EXPECT_EQ(KN_OpenFileObject("house.img"), 0u);  // no archive open
}

TEST_F(DataDrive, SlotsLocksAndClosing) {
  write_archive("C:\\one.dat", sample());
  ASSERT_EQ(KN_OpenDataDrive("C:\\one.dat", 1), 1);
  KNHANDLE f = KN_OpenFileObject("a.pal");
  ASSERT_NE(f, 0u);
  // The name exists in the sample, so the 0 can only come from the limit of one slot.
  EXPECT_EQ(KN_OpenFileObject("b"), 0u);  // the one slot is taken
  const void* p = KN_LockFileObject(f);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::string(static_cast<const char*>(p), 8), "palette!");
  EXPECT_EQ(KN_CloseFileObject(f), 1);  // locks are not checked here
  KNHANDLE g = KN_OpenFileObject("house.img");
  ASSERT_NE(g, 0u);
  EXPECT_EQ(KN_LockFileObject(f), nullptr);  // closed, though its slot is open again
  // A lock keeps the archive open.
  KN_CloseDataDrive();
  // The lock taken through f still counts although f is closed, so the close above did not take
  // effect and g goes on answering.
  EXPECT_EQ(KN_GetFileObjectSize(g), 5);
  EXPECT_EQ(KN_UnlockFileObject(g), 1);  // any open slot counts the locks down
  KN_CloseDataDrive();
  EXPECT_EQ(KN_GetFileObjectSize(g), 0);  // closed: the handle is stale
  EXPECT_EQ(KN_UnlockFileObject(g), 0);
}

TEST_F(DataDrive, ReopeningKeepsLockedBytesReadable) {
  write_archive("C:\\first.dat", sample());
  write_archive("C:\\second.dat", archive({{"other", "xyz"}}));
  ASSERT_EQ(KN_OpenDataDrive("C:\\first.dat", 2), 1);
  KNHANDLE f = KN_OpenFileObject("house.img");
  const char* p = static_cast<const char*>(KN_LockFileObject(f));
  ASSERT_NE(p, nullptr);
  // The next open replaces the archive at once, but locked bytes stay mapped.
  ASSERT_EQ(KN_OpenDataDrive("C:\\second.dat", 2), 1);
  EXPECT_EQ(KN_OpenFileObject("house.img"), 0u);
  KNHANDLE g = KN_OpenFileObject("other");
  ASSERT_NE(g, 0u);
  // Were the two handles equal, a call with the old one would reach the new archive's member.
  EXPECT_NE(g, f);
  EXPECT_EQ(std::string(p, 5), "HOUSE");
  EXPECT_EQ(KN_GetFileObjectSize(f), 5);
  EXPECT_EQ(KN_UnlockFileObject(f), 1);  // the old archive goes now
  EXPECT_EQ(KN_GetFileObjectSize(f), 0);
  EXPECT_EQ(KN_GetFileObjectSize(g), 3);
}

TEST_F(DataDrive, AResourceOfTheProgramComesBeforeAFile) {
  Bytes res = archive({{"house.img", "from resource"}});
  // The resource and the file share one name but hold different bytes for house.img, 13 against 5,
  // so the size alone tells which was opened.
  plat::res::add_data(RT_RCDATA, "BRXDATA", res);
  write_archive("BRXDATA", sample());
  ASSERT_EQ(KN_OpenDataDrive("BRXDATA", 1), 1);
  KNHANDLE f = KN_OpenFileObject("house.img");
  ASSERT_NE(f, 0u);
  EXPECT_EQ(KN_GetFileObjectSize(f), 13);
  EXPECT_EQ(std::string(static_cast<const char*>(KN_LockFileObject(f)), 13), "from resource");
  KN_UnlockFileObject(f);
  KN_CloseDataDrive();
}

TEST_F(DataDrive, MalformedDirectoriesAreRefusedAtOpen) {
  // Every case changes its own fresh copy of the sample, so damage does not add up from one case
  // to the next.
  auto with = [&](auto change) {
    Bytes b = sample();
    change(b);
    return b;
  };
  // Least significant byte first: 100000 (0x186A0) is stored as A0 86 01 00.
  auto set32 = [](Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  // The positions follow from the layout: a 4-byte count, then 17-byte entries of a 4-byte offset
  // and a 13-byte name. The first name fills bytes 8 to 20, the sixth entry begins at 4 + 17 * 5 =
  // 89, and the data begins at 4 + 17 * 6 = 106. A cut to 50 bytes therefore ends inside the
  // directory.
  struct Case {
    const char* what;
    Bytes data;
  } cases[] = {
      {"empty file", {}},
      {"count only", {6, 0, 0, 0}},
      {"zero entries", with([&](Bytes& b) { set32(b, 0, 0); })},
      {"count past the file", with([&](Bytes& b) { set32(b, 0, 1000000); })},
      {"huge count", with([&](Bytes& b) { set32(b, 0, 0xFFFFFFFF); })},
      {"offset past the end", with([&](Bytes& b) { set32(b, 4 + 17 * 5, 100000); })},
      {"offset inside the directory", with([&](Bytes& b) { set32(b, 4, 8); })},
      {"offsets out of order", with([&](Bytes& b) { set32(b, 4 + 17, 4 + 17 * 6 + 100); set32(b, 4 + 34, 4 + 17 * 6); })},
      {"name without terminator", with([&](Bytes& b) { std::fill(b.begin() + 8, b.begin() + 21, 'x'); })},
      {"cut short", with([&](Bytes& b) { b.resize(50); })},
  };
  for (const Case& c : cases) {
    write_archive("C:\\bad.dat", c.data);
    EXPECT_EQ(KN_OpenDataDrive("C:\\bad.dat", 4), 0) << c.what;
    EXPECT_EQ(KN_OpenFileObject("house.img"), 0u) << c.what;
  }
  EXPECT_EQ(KN_OpenDataDrive("C:\\missing.dat", 4), 0);
  EXPECT_EQ(KN_OpenDataDrive(nullptr, 4), 0);
  write_archive("C:\\good.dat", sample());
  // The archive is good and opens with four slots on the next line, so this refusal is due to the
  // slot count of zero.
  EXPECT_EQ(KN_OpenDataDrive("C:\\good.dat", 0), 0);
  EXPECT_EQ(KN_OpenDataDrive("C:\\good.dat", 4), 1);
}

TEST_F(DataDrive, CorruptArchivesNeverReadOutside) {
  // A fixed seed gives the same 300 rounds on each run, so a failing one can be repeated.
  std::mt19937 rng(7);
  const Bytes base = sample();
  for (int round = 0; round < 300; ++round) {
    Bytes b = base;
    const int flips = 1 + static_cast<int>(rng() % 6);
    for (int i = 0; i < flips; ++i) b[rng() % b.size()] = static_cast<std::uint8_t>(rng());
    if (rng() % 4 == 0) b.resize(rng() % b.size());
    write_archive("C:\\fuzz.dat", b);
    if (!KN_OpenDataDrive("C:\\fuzz.dat", 2)) continue;
    for (const char* name : {"house.img", "a.pal", "zeta.gif", "b", "mid_dle.dat", "~~~~"}) {
      KNHANDLE f = KN_OpenFileObject(name);
      if (!f) continue;
      const int size = KN_GetFileObjectSize(f);
      ASSERT_GE(size, 0);
      ASSERT_LE(static_cast<std::size_t>(size), b.size());
      std::string out(static_cast<std::size_t>(size), '\0');
      KN_ReadFileObject(f, out.data());
      const auto* p = static_cast<const std::uint8_t*>(KN_LockFileObject(f));
      ASSERT_NE(p, nullptr);
      // Being volatile, the sink keeps the compiler from dropping the reads, so each byte of the
      // locked range is really touched.
      volatile std::uint8_t sink = 0;
      for (int i = 0; i < size; ++i) sink = sink ^ p[i];
      // The unlock goes through an open handle, so it precedes the close; a lock left behind would
      // hold the archive open past KN_CloseDataDrive.
      KN_UnlockFileObject(f);
      KN_CloseFileObject(f);
    }
    KN_CloseDataDrive();
  }
}

}  // namespace
