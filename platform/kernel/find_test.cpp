/*
 * Exercises the find calls against real files in a temporary root, comparing names, order,
 * attributes, sizes and error codes. A helper runs a whole search from first match to close and
 * returns the names, which lets the wildcard cases be a table of patterns and expected lists. The
 * attribute test instead looks up single entries by exact name, and the last test separates a
 * missing folder from a folder without matches.
 */
#include "win_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/core/fixture.h"

namespace {

class Find : public plat::testing::TempRoot {
 protected:
  std::vector<std::string> list(const char* spec) {
    std::vector<std::string> out;
    WIN32_FIND_DATA d;
    HANDLE h = FindFirstFile(spec, &d);
    // A failed search gives an empty list, which is how the "*.gif" case expresses no match.
    if (h == INVALID_HANDLE_VALUE) return out;
    do out.push_back(d.cFileName);
    while (FindNextFile(h, &d));
    // The error is read before FindClose, which could overwrite it.
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(h));
    return out;
  }
};

TEST_F(Find, WildcardsMatchWithoutCaseInNameOrder) {
  // Mixed case and unsorted creation order show that neither affects the result; "a.bmpx" checks
  // that "*.bmp" must match to the end of the name.
  for (const char* n : {"b.BMP", "a.bmp", "C.Bmp", "x.jpg", "noext", "a.bmpx", ".hidden.bmp"})
    write_win(std::string("C:\\Pics\\") + n, "12345");
  std::filesystem::create_directory(host("C:\\Pics\\Sub.bmp"));
  using V = std::vector<std::string>;
  struct Case {
    const char* spec;
    V want;
  } cases[] = {
      {"C:\\PICS\\*.bmp", V{".hidden.bmp", "a.bmp", "b.BMP", "C.Bmp", "Sub.bmp"}},
      {"C:\\Pics\\?.bmp", V{"a.bmp", "b.BMP", "C.Bmp"}},
      {"C:\\Pics\\*.*", V{".", "..", ".hidden.bmp", "a.bmp", "a.bmpx", "b.BMP", "C.Bmp", "noext", "Sub.bmp", "x.jpg"}},
      {"C:\\Pics\\*.", V{".", "..", "noext"}},
      {"C:\\Pics\\A.BMP", V{"a.bmp"}},
      {"C:\\Pics\\*.gif", V{}},
      {"C:\\*", V{"Pics", "WINDOWS"}},  // no dot entries at a drive root
  };
  for (const auto& c : cases) EXPECT_EQ(list(c.spec), c.want) << c.spec;
}

TEST_F(Find, EntriesCarryAttributesAndSizes) {
  write_win("C:\\Pics\\a.bmp", "12345");
  write_win("C:\\Pics\\.hidden", "");
  std::filesystem::create_directory(host("C:\\Pics\\dir"));
  // The link points back to its own parent. It must be reported as a folder and a reparse point at
  // once, without being followed further.
  std::filesystem::create_directory_symlink(host("C:\\Pics"), host("C:\\Pics\\loop"));
  struct Want {
    const char* name;
    DWORD attrs;
    DWORD size;
  } wants[] = {
      {".hidden", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN, 0},
      {"a.bmp", FILE_ATTRIBUTE_ARCHIVE, 5},
      {"dir", FILE_ATTRIBUTE_DIRECTORY, 0},
      {"loop", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT, 0},
  };
  for (const auto& w : wants) {
    WIN32_FIND_DATA d;
    HANDLE h = FindFirstFile((std::string("C:\\Pics\\") + w.name).c_str(), &d);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << w.name;
    EXPECT_STREQ(d.cFileName, w.name);
    EXPECT_EQ(d.dwFileAttributes, w.attrs) << w.name;
    EXPECT_EQ(d.nFileSizeLow, w.size) << w.name;
    // The high half of a FILETIME grows by one about every seven minutes from 1601, so it is
    // nonzero for any present-day file.
    EXPECT_GT(d.ftLastWriteTime.dwHighDateTime, 0u);
    FindClose(h);
  }
}

TEST_F(Find, MissingFoldersAndNoMatches) {
  WIN32_FIND_DATA d;
  EXPECT_EQ(FindFirstFile("C:\\WINDOWS\\*.zzz", &d), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(FindFirstFile("C:\\Nowhere\\*.*", &d), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));
  // A bare pattern searches the current folder.
  write_win("C:\\WINDOWS\\SYSTEM\\brx.dat", "");
  // Found only if the current folder is C:\WINDOWS\SYSTEM; the upper-case pattern also checks the
  // case rule.
  EXPECT_EQ(list("BRX.*"), std::vector<std::string>{"brx.dat"});
}

}  // namespace
