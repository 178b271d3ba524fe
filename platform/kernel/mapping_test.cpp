/*
 * Checks file mappings and named shared memory through the Windows calls, and looks at the
 * underlying POSIX object where those calls cannot show the state. The tests follow lifetimes: a
 * mapping outlives its file handle, a view outlives its mapping handle, and a named block
 * disappears once its handles and views are gone. The last test edits the block's header directly
 * to imitate a holder that ended without closing.
 */
#include "win_file.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mman.h>

#include <cstring>

#include "kernel/paths.h"
#include "testing/core/fixture.h"

namespace {

class Mapping : public plat::testing::TempRoot {};

TEST_F(Mapping, ReadOnlyViewOfAFile) {
  write_win("C:\\WINDOWS\\SYSTEM\\brx.dat", "DataDrive contents");
  HANDLE f = CreateFile("C:\\WINDOWS\\SYSTEM\\BRX.DAT", GENERIC_READ, FILE_SHARE_READ, nullptr,
                        OPEN_EXISTING, FILE_FLAG_RANDOM_ACCESS, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  HANDLE m = CreateFileMapping(f, nullptr, PAGE_READONLY, 0, 0, nullptr);
  ASSERT_NE(m, nullptr);
  // The file was opened with GENERIC_READ only, so a writable mapping of it must be refused.
  EXPECT_EQ(CreateFileMapping(f, nullptr, PAGE_READWRITE, 0, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  CloseHandle(f);  // the mapping keeps the file
  auto* p = static_cast<const char*>(MapViewOfFile(m, FILE_MAP_READ, 0, 0, 0));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::string(p, 18), "DataDrive contents");
  EXPECT_EQ(MapViewOfFile(m, FILE_MAP_WRITE, 0, 0, 0), nullptr);
  EXPECT_EQ(MapViewOfFile(m, FILE_MAP_READ, 0, 0, 19), nullptr);  // beyond the end
  CloseHandle(m);
  EXPECT_EQ(p[0], 'D');  // the view outlives the handle
  EXPECT_TRUE(UnmapViewOfFile(p));
  // The first call removed the record of the view, so the same address is now unknown.
  EXPECT_FALSE(UnmapViewOfFile(p));

  write_win("C:\\WINDOWS\\empty.dat", "");
  f = CreateFile("C:\\WINDOWS\\empty.dat", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  // Both sizes are 0 and the file is empty, so there is no length to map.
  EXPECT_EQ(CreateFileMapping(f, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_INVALID);
  CloseHandle(f);
}

TEST_F(Mapping, NamedSharedMemoryIsSharedAndGoneAfterTheLastClose) {
  const char* name = "ORVANEDSPSharedFileMappingZupt";
  HANDLE a = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 786, name);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(GetLastError(), 0u);
  HANDLE b = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 786, name);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  auto* pa = static_cast<unsigned char*>(MapViewOfFile(a, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  // An explicit 786 and the 0 used for the first view cover the same range, so the last valid
  // index is 785 in both.
  auto* pb = static_cast<unsigned char*>(MapViewOfFile(b, FILE_MAP_ALL_ACCESS, 0, 0, 786));
  ASSERT_TRUE(pa && pb);
  EXPECT_EQ(pa[785], 0);  // new blocks are zeroed
  pa[785] = 42;
  EXPECT_EQ(pb[785], 42);
  HANDLE c = OpenFileMapping(FILE_MAP_READ, FALSE, name);
  ASSERT_NE(c, nullptr);
  // The views must go too: each holds a reference to its Mapping and would keep the block alive
  // after the handles close.
  UnmapViewOfFile(pa);
  UnmapViewOfFile(pb);
  CloseHandle(a);
  CloseHandle(b);
  CloseHandle(c);
  // All three handles were counted in this process's single slot. The last close brought it to
  // zero and removed the name.
  EXPECT_EQ(OpenFileMapping(FILE_MAP_READ, FALSE, name), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // Named per root: another root's block of the same name is another block.
  std::string shm = "/savers-" + plat::paths::root_tag() + "-" + name;
  // Asks the host directly, to show that the shared memory object itself is gone.
  EXPECT_LT(::shm_open(shm.c_str(), O_RDONLY, 0), 0);
}

TEST_F(Mapping, ABlockLeftByAnEndedProcessCountsAsNew) {
  // Forge a block whose only holder is a process id that cannot be running.
  const char* name = "WinLogData";
  HANDLE a = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 1024, name);
  ASSERT_NE(a, nullptr);
  std::string shm = "/savers-" + plat::paths::root_tag() + "-" + name;
  int fd = ::shm_open(shm.c_str(), O_RDWR, 0);
  ASSERT_GE(fd, 0);
  std::int32_t dead = 0x7ffffff0;  // above any pid_max
  // Offset 16 skips the magic, the reserved field and the 8-byte size. Only the pid is replaced;
  // the slot's count stays at 1.
  ASSERT_EQ(::pwrite(fd, &dead, 4, 16), 4);  // the first holder slot's pid
  ::close(fd);
  HANDLE b = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 1024, name);
  ASSERT_NE(b, nullptr);
  // With no live holder the block is started afresh, so the last error is 0 and not
  // ERROR_ALREADY_EXISTS, although the name was still there.
  EXPECT_EQ(GetLastError(), 0u);
  CloseHandle(b);
  CloseHandle(a);
}

}  // namespace
