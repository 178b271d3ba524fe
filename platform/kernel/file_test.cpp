/*
 * Exercises the Windows file calls, the 16-bit ones and plat_fopen against real host files,
 * judging them mostly by return value and last error. Tests run on the TempRoot fixture, whose
 * root() holds drive C as the folder "C". They set up files with write_win or directly on the
 * host, call by Windows path, often in another letter case, then check through Windows calls or
 * the host file itself. Within a test, later steps rely on files that earlier ones left, so their
 * order matters. Where a second user or a race is needed, child processes do the work and report
 * by exit code.
 */
#include "win_file.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "kernel/file_io.h"
#include "kernel/paths.h"
#include "testing/core/children.h"
#include "testing/core/fixture.h"

namespace fs = std::filesystem;

namespace {

class Files : public plat::testing::TempRoot {};

TEST_F(Files, CreateFileDispositionsAndErrors) {
  write_win("C:\\WINDOWS\\have.txt", "old");
  struct Case {
    const char* path;
    DWORD disposition;
    DWORD error;  // after the call
    bool opens;
  } cases[] = {
      {"C:\\WINDOWS\\HAVE.TXT", OPEN_EXISTING, 0, true},
      {"C:\\WINDOWS\\none.txt", OPEN_EXISTING, ERROR_FILE_NOT_FOUND, false},
      {"C:\\NoDir\\none.txt", OPEN_EXISTING, ERROR_PATH_NOT_FOUND, false},
      {"C:\\NoDir\\none.txt", CREATE_ALWAYS, ERROR_PATH_NOT_FOUND, false},
      {"C:\\WINDOWS\\have.txt", CREATE_NEW, ERROR_FILE_EXISTS, false},
      {"C:\\WINDOWS\\have.txt", OPEN_ALWAYS, ERROR_ALREADY_EXISTS, true},
      {"C:\\WINDOWS\\new1.txt", OPEN_ALWAYS, 0, true},
      {"C:\\WINDOWS\\new2.txt", CREATE_NEW, 0, true},
      {"C:\\WINDOWS", OPEN_EXISTING, ERROR_ACCESS_DENIED, false},
      {"C:\\WINDOWS\\a*.txt", OPEN_EXISTING, ERROR_INVALID_NAME, false},
  };
  for (const auto& c : cases) {
    // No row expects 12345, so a row with error 0 passes only if a successful CreateFile resets
    // the last error itself.
    SetLastError(12345);
    HANDLE h = CreateFile(c.path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, c.disposition,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens) << c.path << " " << c.disposition;
    EXPECT_EQ(GetLastError(), c.error) << c.path << " " << c.disposition;
    // The handle asked for no sharing (0), so it is closed before a later row opens have.txt
    // again.
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  // CREATE_ALWAYS on an existing file empties it.
  HANDLE h = CreateFile("c:\\windows\\have.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  // This code comes with a valid handle: it only tells the caller that the file was there before,
  // as in the OPEN_ALWAYS row.
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(GetFileSize(h, nullptr), 0u);
  CloseHandle(h);
}

TEST_F(Files, ReadWriteSeekAndTruncate) {
  HANDLE h = CreateFile("C:\\WINDOWS\\TEMP\\trace.txt", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                        OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(h, "hello world", 11, &n, nullptr));
  EXPECT_EQ(n, 11u);
  // The text is 11 bytes long, so 5 back from the end is 11 - 5 = 6, the "w" of "world".
  EXPECT_EQ(SetFilePointer(h, -5, nullptr, FILE_END), 6u);
  char buf[32] = {};
  ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));
  EXPECT_EQ(std::string(buf, n), "world");
  ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));  // at the end: success, 0 bytes
  EXPECT_EQ(n, 0u);
  // The reads left the position at 11, so going back 20 would give -9; the seek must fail.
  EXPECT_EQ(SetFilePointer(h, -20, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
  EXPECT_EQ(SetFilePointer(h, 5, nullptr, FILE_BEGIN), 5u);
  // SetEndOfFile cuts at the current position, so the seek to 5 just before decides the new size:
  // 11 bytes become 5.
  ASSERT_TRUE(SetEndOfFile(h));
  // Starts at 7 so that the check for 0 below holds only if GetFileSize really stores the high
  // half.
  DWORD hi = 7;
  EXPECT_EQ(GetFileSize(h, &hi), 5u);
  EXPECT_EQ(hi, 0u);
  FILETIME w{};
  EXPECT_TRUE(GetFileTime(h, nullptr, nullptr, &w));
  // The high half of a FILETIME counts steps of 2^32 * 100 ns, about 429 seconds, since 1601; any
  // present-day time makes it non-zero.
  EXPECT_GT(w.dwHighDateTime, 0u);
  EXPECT_TRUE(CloseHandle(h));
  // A closed handle must stay dead: closing it again and reading from it both fail.
  EXPECT_FALSE(CloseHandle(h));
  EXPECT_FALSE(ReadFile(h, buf, 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  // Files in TEMP are the owner's only.
  struct stat st{};
  ASSERT_EQ(::stat(host("C:\\WINDOWS\\TEMP\\trace.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A read-only handle refuses writes.
  h = CreateFile("C:\\WINDOWS\\TEMP\\trace.txt", GENERIC_READ, FILE_SHARE_READ, nullptr,
                 OPEN_EXISTING, 0, nullptr);
  EXPECT_FALSE(WriteFile(h, "x", 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  CloseHandle(h);
}

TEST_F(Files, WritesInTempDoNotFollowSymbolicLinks) {
  fs::path outside = root() / "outside.txt";
  std::ofstream(outside) << "precious";
  // The link is made on the host side, so the name exists in TEMP but its data lies outside drive
  // C.
  fs::create_symlink(outside, host("C:\\WINDOWS\\TEMP\\trace.txt"));
  HANDLE h = CreateFile("C:\\WINDOWS\\TEMP\\trace.txt", GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
  EXPECT_EQ(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(plat_fopen("C:\\WINDOWS\\TEMP\\trace.txt", "a"), nullptr);
  // Neither refused open may have emptied or changed the link's target.
  EXPECT_EQ(*read_host(outside), "precious");
}

TEST_F(Files, ByNameMoveCopyDeleteAndFolders) {
  write_win("C:\\WINDOWS\\TEMP\\trace.txt", "t");
  ASSERT_TRUE(MoveFile("C:\\WINDOWS\\TEMP\\TRACE.TXT", "C:\\WINDOWS\\TEMP\\tr0.txt"));
  EXPECT_EQ(GetFileAttributes("C:\\WINDOWS\\TEMP\\trace.txt"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  write_win("C:\\WINDOWS\\TEMP\\trace.txt", "u");
  // TR0.TXT differs from the existing tr0.txt only in case, so the target counts as taken, and
  // plain MoveFile never replaces.
  EXPECT_FALSE(MoveFile("C:\\WINDOWS\\TEMP\\trace.txt", "C:\\WINDOWS\\TEMP\\TR0.TXT"));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  ASSERT_TRUE(MoveFileEx("C:\\WINDOWS\\TEMP\\trace.txt", "C:\\WINDOWS\\TEMP\\tr0.txt",
                         MOVEFILE_REPLACE_EXISTING));
  // "u" came from the second trace.txt; "t" here would mean that the old target survived.
  EXPECT_EQ(*read_win("C:\\WINDOWS\\TEMP\\tr0.txt"), "u");
  // A change of case only renames.
  ASSERT_TRUE(MoveFile("C:\\WINDOWS\\TEMP\\tr0.txt", "C:\\WINDOWS\\TEMP\\TR0.txt"));
  // Looks at the exact host name, because a lookup by Windows path ignores case and would succeed
  // without the rename too.
  EXPECT_TRUE(fs::exists(root() / "C/WINDOWS/TEMP/TR0.txt"));

  ASSERT_TRUE(CreateDirectory("C:\\Savers", nullptr));
  EXPECT_FALSE(CreateDirectory("c:\\SAVERS", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  // C:\a does not exist, and CreateDirectory makes only the last folder of a path.
  EXPECT_FALSE(CreateDirectory("C:\\a\\b", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

  ASSERT_TRUE(CopyFile("C:\\WINDOWS\\TEMP\\tr0.txt", "C:\\Savers\\copy.txt", TRUE));
  // TRUE means fail if the target exists. CopyFile reports ERROR_FILE_EXISTS for this, where
  // MoveFile above gives ERROR_ALREADY_EXISTS.
  EXPECT_FALSE(CopyFile("C:\\WINDOWS\\TEMP\\tr0.txt", "C:\\Savers\\COPY.TXT", TRUE));
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  EXPECT_FALSE(CopyFile("C:\\WINDOWS\\TEMP\\gone.txt", "C:\\Savers\\x.txt", FALSE));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(CopyFile("C:\\WINDOWS\\TEMP\\tr0.txt", "C:\\NoDir\\x.txt", FALSE));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

  EXPECT_EQ(GetFileAttributes("C:\\Savers"), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(GetFileAttributes("C:\\Savers\\copy.txt"), FILE_ATTRIBUTE_ARCHIVE);
  write_win("C:\\Savers\\.hidden", "");
  // Nothing set the hidden attribute; it follows from the leading dot of the name.
  EXPECT_EQ(GetFileAttributes("C:\\Savers\\.hidden"), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN);
  ASSERT_TRUE(SetFileAttributes("C:\\Savers\\copy.txt", FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(GetFileAttributes("C:\\Savers\\copy.txt"), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY);
  EXPECT_FALSE(DeleteFile("C:\\Savers\\copy.txt"));  // read-only files are not deleted
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(CopyFile("C:\\WINDOWS\\TEMP\\tr0.txt", "C:\\Savers\\copy.txt", FALSE));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // Clears the read-only state; without this the copy below would be refused like the one before
  // it.
  ASSERT_TRUE(SetFileAttributes("C:\\Savers\\copy.txt", FILE_ATTRIBUTE_NORMAL));
  ASSERT_TRUE(CopyFile("C:\\WINDOWS\\TEMP\\tr0.txt", "C:\\Savers\\copy.txt", FALSE));
  // A copy that fails half-way reports it and leaves no partial file.
  plat::files::fail_next_writes(1);
  // The injected failure is a process-wide count, and this copy uses it up. tr0.txt holds the
  // single byte "u", so the part written before the failure is 1 / 2 = 0 bytes.
  EXPECT_FALSE(CopyFile("C:\\WINDOWS\\TEMP\\tr0.txt", "C:\\Savers\\copy2.txt", FALSE));
  EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
  EXPECT_EQ(GetFileAttributes("C:\\Savers\\copy2.txt"), INVALID_FILE_ATTRIBUTES);

  // The folder still holds copy.txt and .hidden; a hidden file keeps a folder from being removed
  // as well.
  EXPECT_FALSE(RemoveDirectory("C:\\Savers"));
  EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
  EXPECT_TRUE(DeleteFile("C:\\Savers\\COPY.txt"));
  EXPECT_TRUE(DeleteFile("C:\\Savers\\.hidden"));
  EXPECT_FALSE(DeleteFile("C:\\Savers\\copy.txt"));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // A missing folder gives ERROR_PATH_NOT_FOUND, a missing file in an existing folder
  // ERROR_FILE_NOT_FOUND.
  EXPECT_FALSE(DeleteFile("C:\\Nope\\copy.txt"));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_TRUE(RemoveDirectory("C:\\Savers"));
}

// Another user's file that this user may read but not write, in a folder this user may
// write: moving or copying over it is refused, as over a read-only file.
TEST_F(Files, AFileAnotherUserOwnsIsNotReplaced) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  write_win("C:\\Savers\\theirs.txt", "theirs");
  const auto file = host("C:\\Savers\\theirs.txt");
  ASSERT_EQ(::chown(file.c_str(), 0, 0), 0);
  // With root as owner and mode 0644, other users may read the file but not write it. A host
  // rename over it would need only the folder's permission, so the refusal has to come from an
  // explicit check.
  ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
  auto status = plat::testing::run_child(
      [] {
        // Creating mine.txt first proves that the child may write in the folder, so a later
        // refusal concerns theirs.txt alone. Exit codes 1 to 5 tell which step went wrong.
        HANDLE f = CreateFile("C:\\Savers\\mine.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (f == INVALID_HANDLE_VALUE) return 1;
        CloseHandle(f);
        if (MoveFileEx("C:\\Savers\\mine.txt", "C:\\Savers\\theirs.txt", MOVEFILE_REPLACE_EXISTING)) return 2;
        if (GetLastError() != ERROR_ACCESS_DENIED) return 3;
        if (CopyFile("C:\\Savers\\mine.txt", "C:\\Savers\\theirs.txt", FALSE)) return 4;
        if (GetLastError() != ERROR_ACCESS_DENIED) return 5;
        return 0;
      },
      true);
  if (!status) GTEST_SKIP() << "no unprivileged user to run the child as";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  EXPECT_EQ(*read_win("C:\\Savers\\theirs.txt"), "theirs");
  // A refused move must also leave its source in place.
  EXPECT_TRUE(read_win("C:\\Savers\\mine.txt"));
}

TEST_F(Files, SixteenBitCallsSearchTheClassicFolders) {
  write_win("C:\\WINDOWS\\quotes.dat", "in windows");
  write_win("C:\\WINDOWS\\SYSTEM\\brx.dat", "in system");
  // The current folder holds neither file, so both must be found by the search.
  ASSERT_TRUE(SetCurrentDirectory("C:\\"));
  OFSTRUCT ofs;
  HFILE f = OpenFile("QUOTES.DAT", &ofs, OF_READ | OF_SHARE_DENY_WRITE);
  ASSERT_NE(f, HFILE_ERROR);
  // The folder comes from the search, but the file name keeps the caller's spelling, not that of
  // quotes.dat on disk.
  EXPECT_STREQ(ofs.szPathName, "C:\\WINDOWS\\QUOTES.DAT");
  // Origin 0 is the start of the file. Skipping the 3 bytes "in " leaves 10 - 3 = 7 bytes,
  // "windows", for the read below.
  EXPECT_EQ(_llseek(f, 3, 0), 3);
  char buf[16] = {};
  EXPECT_EQ(_lread(f, buf, sizeof buf), 7u);
  EXPECT_STREQ(buf, "windows");
  EXPECT_EQ(_lclose(f), 0);

  // OF_EXIST only tests for the file and closes it again, so no _lclose follows.
  EXPECT_NE(OpenFile("brx.dat", &ofs, OF_EXIST), HFILE_ERROR);
  EXPECT_STREQ(ofs.szPathName, "C:\\WINDOWS\\SYSTEM\\brx.dat");
  EXPECT_EQ(OpenFile("missing.dat", &ofs, OF_READ), HFILE_ERROR);
  EXPECT_EQ(ofs.nErrCode, ERROR_FILE_NOT_FOUND);

  f = _lcreat("C:\\new.bin", 0);
  ASSERT_NE(f, HFILE_ERROR);
  EXPECT_EQ(_lwrite(f, "abc", 3), 3u);
  _lclose(f);
  f = _lopen("C:\\NEW.BIN", OF_READ);
  EXPECT_EQ(_lread(f, buf, 3), 3u);
  // _lwrite returns a UINT, so its failure value is HFILE_ERROR converted to unsigned.
  EXPECT_EQ(_lwrite(f, "x", 1), static_cast<UINT>(HFILE_ERROR));
  _lclose(f);
  EXPECT_EQ(_lopen("C:\\none.bin", OF_READ), HFILE_ERROR);
}

TEST_F(Files, StdioUsesTheSameMapping) {
  FILE* f = plat_fopen("c:\\windows\\system\\GLIMMORA.INI", "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("[x]\n", f);
  std::fclose(f);
  f = plat_fopen("C:\\WINDOWS\\SYSTEM\\glimmora.ini", "rt");
  ASSERT_NE(f, nullptr);
  char buf[8] = {};
  std::fgets(buf, sizeof buf, f);
  std::fclose(f);
  EXPECT_STREQ(buf, "[x]\n");
  EXPECT_EQ(plat_fopen("C:\\WINDOWS\\none.txt", "r"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // A POSIX host lets a folder be opened for reading, so this refusal does not come from the plain
  // open.
  EXPECT_EQ(plat_fopen("C:\\WINDOWS", "r"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(plat_fopen("C:\\NoDir\\x.txt", "w"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(Files, ProcessesCreatingOneFileUnderNamesOfDifferentCaseMakeOneFile) {
  // A race may not show in a single run, so it is repeated, with fresh names each round.
  for (int round = 0; round < 10; ++round) {
    const std::string n = std::to_string(round);
    const std::string spellings[] = {"C:\\Made" + n + ".dat", "C:\\MADE" + n + ".DAT"};
    // One child creates through CreateFile and the other through plat_fopen, so both ways must
    // agree on one file. OPEN_ALWAYS and "a" accept an existing file, so either child may come
    // first.
    auto statuses = plat::testing::run_children_together(2, [&](int p) {
      if (p == 0) {
        HANDLE h = CreateFile(spellings[0].c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) return 1;
        CloseHandle(h);
        return 0;
      }
      FILE* f = plat_fopen(spellings[1].c_str(), "a");
      if (!f) return 1;
      std::fclose(f);
      return 0;
    });
    for (int status : statuses) EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // A case-sensitive host folder could hold both spellings side by side. The count ignores case,
    // so two files would give 2.
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(root() / "C"))
      files += plat::paths::iequal(e.path().filename().string(), "made" + n + ".dat");
    EXPECT_EQ(files, 1) << "round " << round;
  }
}

// A FIFO or a device where a file is expected is refused at once, as Windows refuses a
// device, instead of the open waiting for a writer that never comes; regular files and
// folders opened as folders are unchanged, and their descriptors block as usual.
TEST_F(Files, SpecialFilesAreRefusedWithoutWaiting) {
  write_win("C:\\PICS\\b.jpg", "jpeg");
  plat::testing::make_win_fifo("C:\\PICS\\a.jpg");
  const fs::path fifo = host("C:\\PICS\\a.jpg");
  struct Case {
    const char* path;
    DWORD access, disposition, flags;
    DWORD error;
  } cases[] = {
      {"C:\\PICS\\A.JPG", GENERIC_READ, OPEN_EXISTING, 0, ERROR_ACCESS_DENIED},
      {"C:\\PICS\\a.jpg", GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS, 0, ERROR_ACCESS_DENIED},
      {"C:\\PICS\\a.jpg", GENERIC_WRITE, CREATE_ALWAYS, 0, ERROR_ACCESS_DENIED},
      {"Z:\\dev\\null", GENERIC_READ, OPEN_EXISTING, 0, ERROR_ACCESS_DENIED},
      {"C:\\PICS\\b.jpg", GENERIC_READ, OPEN_EXISTING, 0, 0},
      {"C:\\PICS", GENERIC_READ, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, 0},
  };
  for (const auto& c : cases) {
    SetLastError(12345);
    HANDLE h = CreateFile(c.path, c.access, 0, nullptr, c.disposition, c.flags, nullptr);
    EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.error == 0) << c.path;
    EXPECT_EQ(GetLastError(), c.error) << c.path;
    if (h == INVALID_HANDLE_VALUE) continue;
    int fd = plat::files::file_descriptor(h);
    // open_regular opens with O_NONBLOCK and clears it afterwards; left set, it would change how
    // later reads and writes on the descriptor behave.
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << c.path;
    CloseHandle(h);
  }
  EXPECT_EQ(_lopen("C:\\PICS\\a.jpg", OF_READ), HFILE_ERROR);
  EXPECT_EQ(plat_fopen("C:\\PICS\\a.jpg", "rb"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  DWORD error = 0;
  EXPECT_FALSE(plat::files::read_whole(fifo, &error).has_value());
  EXPECT_EQ(error, ERROR_ACCESS_DENIED);
  EXPECT_EQ(plat::files::read_whole(host("C:\\PICS\\b.jpg")), "jpeg");
  // The OPEN_ALWAYS and CREATE_ALWAYS rows must not have replaced the FIFO with a regular file.
  EXPECT_TRUE(fs::is_fifo(fifo));
}

}  // namespace
