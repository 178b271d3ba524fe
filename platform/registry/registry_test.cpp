/*
 * Checks a registry API that keeps its keys in text hive files under a temporary root, from two
 * sides. Registry tests call the Reg functions, then read the same data back through the API or
 * from the hive file. RegistryHive tests work on Key trees in memory and pass text through
 * parse_hive and format_hive. Many tests rely on the write order: the first change after a flush
 * point reaches the file at once, later ones are collected in memory until RegFlushKey or
 * plat::reset_all. Calling reset_all also drops the cached tree and closes open handles, so reads
 * after it come from the file. Tests about other processes use fork or run_child and judge the
 * child by its exit status.
 */
#include "win_registry.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <iterator>
#include <map>
#include <signal.h>
#include <random>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kernel/file_io.h"
#include "registry/hive.h"
#include "testing/core/children.h"
#include "testing/core/fixture.h"

namespace {

// Fixture for tests that go through the API. Hive files are found directly under root(), named
// after their root key. The helpers take and return plain handles, so each test closes what it
// opens.
class Registry : public plat::testing::TempRoot {
 protected:
  // Opens the key if it exists already, since the disposition is not asked for. EXPECT is used
  // because an ASSERT cannot stand in a function that returns a value; after a failure the test
  // goes on with whatever handle came back.
  HKEY create(HKEY root, const char* sub) {
    HKEY k = nullptr;
    EXPECT_EQ(RegCreateKeyEx(root, sub, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    return k;
  }
  LONG set_sz(HKEY k, const char* name, const char* text) {
    // The length counts the terminator, so "abc" is stored as 4 bytes. Tests that read raw data
    // from the file therefore expect a trailing NUL.
    return RegSetValueEx(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                         static_cast<DWORD>(std::strlen(text) + 1));
  }
  std::vector<std::string> subkeys(HKEY k) {
    std::vector<std::string> out;
    char name[256];
    for (DWORD i = 0;; ++i) {
      // Must be set again for each index: the call takes the buffer size in n and leaves the
      // name's length there, without the terminator. Without the reset, a short name would shrink
      // the buffer offered for the next one.
      DWORD n = sizeof name;
      if (RegEnumKeyEx(k, i, name, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      out.emplace_back(name, n);
    }
    return out;
  }
  std::vector<std::string> values(HKEY k) {
    std::vector<std::string> out;
    char name[256];
    for (DWORD i = 0;; ++i) {
      DWORD n = sizeof name;
      // Value names come back in the API's own order and spelling, which the order test depends
      // on. Any result but success ends the list, so an error in the middle shows up as missing
      // names.
      if (RegEnumValue(k, i, name, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      out.emplace_back(name, n);
    }
    return out;
  }
};

TEST_F(Registry, ValuesRoundTripWithTheirTypesAndBytes) {
  HKEY k = create(HKEY_CURRENT_USER, "Control Panel\\Screen Saver.Quarnix");
  DWORD delay = 300;
  std::vector<BYTE> blob(708);
  // Multiplying by 7 and keeping the low byte runs through all 256 byte values within the first
  // 256 entries, so the blob holds NULs, quotes, backslashes and line ends. For example, entry 37
  // is 259, stored as 3.
  for (size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<BYTE>(i * 7);
  ASSERT_EQ(set_sz(k, "Name", "Fire \"quoted\"\\ and\nline"), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueEx(k, "Delay", 0, REG_DWORD, reinterpret_cast<BYTE*>(&delay), 4), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueEx(k, "Custom", 0, REG_BINARY, blob.data(), 708), ERROR_SUCCESS);
  // A type number outside the standard set has to survive the file unchanged, next to its 3 bytes.
  ASSERT_EQ(RegSetValueEx(k, "Odd", 0, 0x1234, blob.data(), 3), ERROR_SUCCESS);
  // Three bytes without a terminator: the read below must give exactly "abc", so none may be added
  // on the way.
  ASSERT_EQ(RegSetValueEx(k, "NoNul", 0, REG_SZ, reinterpret_cast<const BYTE*>("abc"), 3), ERROR_SUCCESS);
  RegCloseKey(k);

  // Read back after the layer forgets its cache: everything comes from the file.
  plat::reset_all();
  // Key and value names are looked up in another case than they were written in, because matching
  // ignores case.
  const char* key = "control panel\\SCREEN SAVER.QUARNIX";
  EXPECT_EQ(plat::testing::registry_string(HKEY_CURRENT_USER, key, "name"), "Fire \"quoted\"\\ and\nline");
  EXPECT_EQ(plat::testing::registry_dword(HKEY_CURRENT_USER, key, "DELAY"), 300u);
  auto custom = plat::testing::registry_raw(HKEY_CURRENT_USER, key, "Custom");
  ASSERT_TRUE(custom);
  EXPECT_EQ(custom->first, REG_BINARY);
  EXPECT_EQ(custom->second, std::string(blob.begin(), blob.end()));
  auto odd = plat::testing::registry_raw(HKEY_CURRENT_USER, key, "Odd");
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->first, 0x1234u);
  EXPECT_EQ(plat::testing::registry_raw(HKEY_CURRENT_USER, key, "NoNul")->second, "abc");
  // "Written as a number, read as 4 bytes of any type".
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, key, 0, KEY_READ, &k), ERROR_SUCCESS);
  BYTE four[4];
  DWORD type = 0, size = 4;
  EXPECT_EQ(RegQueryValueEx(k, "Delay", nullptr, &type, four, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_DWORD);
  // The bytes are little-endian: 300 is 0x012c, so the first byte is 0x2c (44) and the second is
  // 1, and 44 + 256 gives 300.
  EXPECT_EQ(four[0] | four[1] << 8, 300);
  RegCloseKey(k);

  std::string text = *read_host(root() / "HKEY_CURRENT_USER.txt");
  // The file keeps the spelling used at creation, although the reads above used another case.
  EXPECT_NE(text.find("[Control Panel\\Screen Saver.Quarnix]\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\"Delay\"=dword:0000012c\n"), std::string::npos) << text;
  // Quotes and backslashes are escaped with a backslash and the line end is written as a backslash
  // and n, so a value with a line break still takes one line of the file.
  EXPECT_NE(text.find("\"Name\"=\"Fire \\\"quoted\\\"\\\\ and\\nline\"\n"), std::string::npos) << text;
}

TEST_F(Registry, QuerySizeRules) {
  HKEY k = create(HKEY_CURRENT_USER, "Software\\Test");
  ASSERT_EQ(set_sz(k, "s", "abc"), ERROR_SUCCESS);  // 4 bytes with the terminator
  char buf[8];
  DWORD type = 0;
  // The size passed in, the expected result and the size expected back. An exact fit of 4
  // succeeds; 3 is one short, so the call fails but still reports the 4 bytes needed, which lets a
  // caller retry with a larger buffer.
  struct Case {
    DWORD size;
    LONG rc;
    DWORD size_after;
  } cases[] = {{8, ERROR_SUCCESS, 4}, {4, ERROR_SUCCESS, 4}, {3, ERROR_MORE_DATA, 4}, {0, ERROR_MORE_DATA, 4}};
  for (const auto& c : cases) {
    DWORD size = c.size;
    EXPECT_EQ(RegQueryValueEx(k, "s", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size), c.rc) << c.size;
    EXPECT_EQ(size, c.size_after) << c.size;
    EXPECT_EQ(type, REG_SZ);
  }
  DWORD size = 0;
  // With no data buffer the call succeeds and gives the size, even though size was 0 on entry.
  // That differs from the last case above, where a buffer of size 0 is too small.
  EXPECT_EQ(RegQueryValueEx(k, "s", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);  // size query
  EXPECT_EQ(size, 4u);
  // A data buffer without a size cannot be bounded, so it is refused.
  EXPECT_EQ(RegQueryValueEx(k, "s", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), nullptr),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegQueryValueEx(k, "missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  RegCloseKey(k);

  HKEY missing = nullptr;
  // Opening does not create: a missing key is reported as not found.
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Control Panel\\desktop", 0, KEY_READ, &missing),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegCloseKey(reinterpret_cast<HKEY>(0x1234)), ERROR_INVALID_HANDLE);
}

TEST_F(Registry, EnumerationOrderIsNameOrderForKeysAndCreationOrderForValues) {
  HKEY k = create(HKEY_CURRENT_USER, "Control Panel\\Screen Saver.Quarnix\\Saved");
  // Created out of order on purpose, with mixed case, a digit and an underscore to pin down the
  // sort.
  for (const char* n : {"zeta", "Alpha", "beta", "_under", "Gamma", "10"}) RegCloseKey(create(k, n));
  for (const char* n : {"zeta", "Alpha", "beta"}) set_sz(k, n, "v");
  // Matches the existing "Alpha" without regard to case. The data is replaced, while the value
  // keeps its position and its first spelling.
  set_sz(k, "ALPHA", "replaced keeps its place");
  // The underscore comes last because names compare as if in upper case: it is 0x5f, above 'Z' at
  // 0x5a. Folding to lower case would put it before the letters, which start at 0x61.
  EXPECT_EQ(subkeys(k), (std::vector<std::string>{"10", "Alpha", "beta", "Gamma", "zeta", "_under"}));
  EXPECT_EQ(values(k), (std::vector<std::string>{"zeta", "Alpha", "beta"}));
  DWORD disp = 0;
  HKEY again = nullptr;
  ASSERT_EQ(RegCreateKeyEx(k, "ALPHA", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &again, &disp), ERROR_SUCCESS);
  EXPECT_EQ(disp, REG_OPENED_EXISTING_KEY);
  RegCloseKey(again);
  // Creates both levels in one call. The disposition speaks of the last one, "deeper".
  ASSERT_EQ(RegCreateKeyEx(k, "new\\deeper", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &again, &disp), ERROR_SUCCESS);
  EXPECT_EQ(disp, REG_CREATED_NEW_KEY);
  RegCloseKey(again);

  char small[3];
  DWORD n = sizeof small;
  // Index 1 is "Alpha", which needs 6 bytes with its terminator and does not fit in 3. An index
  // past the end gives a different result, so callers can tell a small buffer from the end of the
  // list.
  EXPECT_EQ(RegEnumKeyEx(k, 1, small, &n, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  EXPECT_EQ(RegEnumKey(k, 99, small, sizeof small), ERROR_NO_MORE_ITEMS);
  DWORD subs = 0, vals = 0, maxsub = 0;
  EXPECT_EQ(RegQueryInfoKey(k, nullptr, nullptr, nullptr, &subs, &maxsub, nullptr, &vals, nullptr,
                            nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  // Six keys from the loop plus "new"; "deeper" is not a direct child and is not counted. The
  // longest name is "_under" with 6 characters, the terminator left out.
  EXPECT_EQ(subs, 7u);
  EXPECT_EQ(vals, 3u);
  EXPECT_EQ(maxsub, 6u);
  RegCloseKey(k);
}

TEST_F(Registry, DeletingValuesAndLeafKeys) {
  HKEY k = create(HKEY_CURRENT_USER, "Software\\Brevnak\\Ovrelle\\Version 1.0");
  set_sz(k, "Directory", "C:\\");
  // Names for deletion ignore case too. The second call finds nothing, so deleting twice is an
  // error rather than a silent success.
  EXPECT_EQ(RegDeleteValue(k, "directory"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValue(k, "directory"), ERROR_FILE_NOT_FOUND);
  HKEY parent = nullptr;
  ASSERT_EQ(RegOpenKey(HKEY_CURRENT_USER, "Software\\Brevnak", &parent), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKey(parent, "Ovrelle"), ERROR_ACCESS_DENIED);  // has a sub-key
  // The name may be a path below the given handle. Once this leaf is gone, its parent has no
  // sub-keys left and can be deleted as well.
  EXPECT_EQ(RegDeleteKey(parent, "Ovrelle\\VERSION 1.0"), ERROR_SUCCESS);
  // The open handle of a deleted key reports it.
  EXPECT_EQ(set_sz(k, "x", "y"), static_cast<LONG>(ERROR_KEY_DELETED));
  EXPECT_EQ(RegDeleteKey(parent, "Ovrelle"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKey(parent, "Ovrelle"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(subkeys(parent), std::vector<std::string>{});
  // A handle to a deleted key is still an open handle and has to be closed.
  RegCloseKey(k);
  RegCloseKey(parent);
}

TEST_F(Registry, ClassesRootLivesInTheMachineHive) {
  HKEY cr = nullptr;
  // A null sub-key opens the root itself. It must exist before anything has been stored below it.
  ASSERT_EQ(RegOpenKeyEx(HKEY_CLASSES_ROOT, nullptr, 0, KEY_ALL_ACCESS, &cr), ERROR_SUCCESS);
  EXPECT_EQ(RegEnumKey(cr, 0, nullptr, 0), ERROR_NO_MORE_ITEMS);  // empty, not deleted
  RegCloseKey(cr);
  HKEY k = create(HKEY_CLASSES_ROOT, ".qzr\\DefaultIcon");
  set_sz(k, "", "C:\\WINDOWS\\SYSTEM\\quarnix.scr,0");
  RegCloseKey(k);
  // What was written through the classes root is read through the machine root, which shows that
  // both names lead to the same key.
  EXPECT_EQ(plat::testing::registry_string(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\.qzr\\DefaultIcon", ""),
            "C:\\WINDOWS\\SYSTEM\\quarnix.scr,0");
  char buf[64];
  // RegQueryValue takes its size as a LONG, unlike the DWORD of RegQueryValueEx.
  LONG size = sizeof buf;
  EXPECT_EQ(RegQueryValue(HKEY_CLASSES_ROOT, ".qzr\\DefaultIcon", buf, &size), ERROR_SUCCESS);
  EXPECT_STREQ(buf, "C:\\WINDOWS\\SYSTEM\\quarnix.scr,0");
  // Nothing here touched the user's hive, so its file must not have come into being.
  EXPECT_FALSE(read_host(root() / "HKEY_CURRENT_USER.txt"));
}

TEST_F(Registry, AnotherProcessesChangesAreSeen) {
  HKEY k = create(HKEY_CURRENT_USER, "Control Panel\\Screen Saver.Quarnix");
  set_sz(k, "Testing Current Settings", "1");
  // Another process rewrites the hive (whole, as the layer does).
  std::string text = *read_host(root() / "HKEY_CURRENT_USER.txt");
  std::string changed = text + "[Control Panel\\Screen Saver.Quarnix\\Other]\n\"v\"=dword:00000002\n";
  // The new text goes to a separate file, and the braces around the stream close it before the
  // rename. The rename then swaps the whole file in one step, so a reader never meets half a hive.
  std::filesystem::path tmp = root() / "hive.tmp";
  { std::ofstream(tmp, std::ios::binary) << changed; }
  std::filesystem::rename(tmp, root() / "HKEY_CURRENT_USER.txt");
  // The handle opened before the swap stays usable and shows the key the other process added.
  EXPECT_EQ(subkeys(k), std::vector<std::string>{"Other"});
  // The value was a later change than the create, so it was still collected in memory and the
  // replaced file need not hold it. It must nevertheless survive the reload and be there to
  // delete.
  EXPECT_EQ(RegDeleteValue(k, "Testing Current Settings"), ERROR_SUCCESS);
  EXPECT_EQ(plat::testing::registry_dword(HKEY_CURRENT_USER, "Control Panel\\Screen Saver.Quarnix\\Other", "v"), 2u);
  RegCloseKey(k);
}

TEST_F(Registry, BrokenHiveFilesKeepTheirGoodEntries) {
  // Each bad line costs just itself. The values "a", "c" and "d" are good; the short dword, the
  // unclosed name, the control bytes and the hex digit "0g" are dropped. The [] header leaves
  // Good, so "orphan" does not land there, and the second Good header adds to the first instead of
  // replacing it.
  static const char raw[] =
      "garbage before any key\n"
      "[Software\\Good]\r\n"
      "\"a\"=dword:00000001\r\n"
      "\"bad dword\"=dword:12\n"
      "\"unterminated=\"x\n"
      "\x01\x02\0\xff\n"
      "\"b\"=hex(3):01,0g\n"
      "\"c\"=hex(3):01,02\n"
      "[]\n"
      "\"orphan\"=\"x\"\n"
      "[Software\\Empty]\n"
      "[Software\\Good]\n"
      "\"d\"=\"last, no line end\"";
  // The text contains a NUL, so its length comes from the array, less the final terminator. A
  // length from strlen would stop in the middle.
  std::ofstream(root() / "HKEY_CURRENT_USER.txt", std::ios::binary).write(raw, sizeof raw - 1);
  HKEY k = nullptr;
  ASSERT_EQ(RegOpenKey(HKEY_CURRENT_USER, "Software\\Good", &k), ERROR_SUCCESS);
  EXPECT_EQ(values(k), (std::vector<std::string>{"a", "c", "d"}));
  // Being the first change, this rewrites the hive from the parsed tree. The checks after the
  // reset show that the good entries, and the key without values, come through that rewrite.
  set_sz(k, "e", "new");
  RegCloseKey(k);
  plat::reset_all();
  ASSERT_EQ(RegOpenKey(HKEY_CURRENT_USER, "Software", &k), ERROR_SUCCESS);
  EXPECT_EQ(subkeys(k), (std::vector<std::string>{"Empty", "Good"}));
  RegCloseKey(k);
  EXPECT_EQ(plat::testing::registry_string(HKEY_CURRENT_USER, "Software\\Good", "d"), "last, no line end");
  EXPECT_EQ(plat::testing::registry_raw(HKEY_CURRENT_USER, "Software\\Good", "c")->second, "\x01\x02");
}

TEST_F(Registry, AFailedWriteLeavesTheOldFileAndIsReported) {
  HKEY k = create(HKEY_CURRENT_USER, "Software\\Quarnix");
  set_sz(k, "v", "old");
  // Makes the next change a first change again, so that it is written at once and the failure
  // shows up in the set itself rather than at some later flush.
  ASSERT_EQ(RegFlushKey(k), ERROR_SUCCESS);
  std::string before = *read_host(root() / "HKEY_CURRENT_USER.txt");
  plat::files::fail_next_writes(1);
  EXPECT_EQ(set_sz(k, "v", "new"), static_cast<LONG>(ERROR_DISK_FULL));
  EXPECT_EQ(*read_host(root() / "HKEY_CURRENT_USER.txt"), before);
  // The refused value is not kept in memory either: the caller was told of the failure, so reads
  // go on giving what the file has.
  EXPECT_EQ(plat::testing::registry_string(HKEY_CURRENT_USER, "Software\\Quarnix", "v"), "old");
  auto ev = events();
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_NE(ev[0].find("registry write failed"), std::string::npos);
  RegCloseKey(k);
}

TEST_F(Registry, ConcurrentProcessesLoseNoWrites) {
  // Done before the fork, so the key is in the file when the children open it.
  RegCloseKey(create(HKEY_CURRENT_USER, "Software\\Shared"));
  constexpr int kProcs = 4, kWrites = 15;
  std::vector<pid_t> kids;
  for (int p = 0; p < kProcs; ++p) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      HKEY k = nullptr;
      // A child reports through its exit code, since a failed EXPECT in its copy of the process
      // would not reach the parent's results.
      int bad = RegOpenKey(HKEY_CURRENT_USER, "Software\\Shared", &k) != ERROR_SUCCESS;
      for (DWORD i = 0; i < kWrites; ++i) {
        // Names differ by process and index, such as p2v7, so no write may replace another and a
        // lost one lowers the count.
        std::string n = "p" + std::to_string(p) + "v" + std::to_string(i);
        bad |= RegSetValueEx(k, n.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&i), 4) != ERROR_SUCCESS;
      }
      // Needed because _exit runs no exit handlers or destructors: changes still collected at that
      // point would die with the child.
      bad |= RegFlushKey(k) != ERROR_SUCCESS;
      ::_exit(bad);
    }
    kids.push_back(pid);
  }
  for (pid_t pid : kids) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  HKEY k = nullptr;
  ASSERT_EQ(RegOpenKey(HKEY_CURRENT_USER, "Software\\Shared", &k), ERROR_SUCCESS);
  // 4 processes with 15 values each give 60. Fewer would mean that one process wrote its copy over
  // another's changes.
  EXPECT_EQ(values(k).size(), static_cast<size_t>(kProcs * kWrites));
  RegCloseKey(k);
}

TEST_F(Registry, ValuesOnAHivesRootKeyAreKeptInItsFile) {
  DWORD n = 7;
  ASSERT_EQ(RegSetValueEx(HKEY_CURRENT_USER, "RootValue", 0, REG_DWORD, reinterpret_cast<BYTE*>(&n), 4),
            ERROR_SUCCESS);
  // An empty sub-key and no value name address the default value of the root. The 15 is the text's
  // length without its terminator.
  ASSERT_EQ(RegSetValue(HKEY_LOCAL_MACHINE, "", REG_SZ, "machine default", 15), ERROR_SUCCESS);
  HKEY k = create(HKEY_CURRENT_USER, "Software\\Below");
  ASSERT_EQ(set_sz(k, "v", "below"), ERROR_SUCCESS);
  RegCloseKey(k);
  // The next process reads them from the files.
  plat::reset_all();
  EXPECT_EQ(plat::testing::registry_dword(HKEY_CURRENT_USER, "", "rootvalue"), 7u);
  EXPECT_EQ(plat::testing::registry_string(HKEY_LOCAL_MACHINE, "", ""), "machine default");
  EXPECT_EQ(plat::testing::registry_string(HKEY_CURRENT_USER, "Software\\Below", "v"), "below");
  std::string text = *read_host(root() / "HKEY_CURRENT_USER.txt");
  // Values on the root stand under an empty header, []. This needs its own spelling because a root
  // has no path to put in the brackets.
  EXPECT_NE(text.find("\n[]\n\"RootValue\"=dword:00000007\n"), std::string::npos) << text;
  // Deleting the last one drops the root's header again.
  ASSERT_EQ(RegDeleteValue(HKEY_CURRENT_USER, "RootValue"), ERROR_SUCCESS);
  plat::reset_all();
  EXPECT_FALSE(plat::testing::registry_raw(HKEY_CURRENT_USER, "", "RootValue"));
  EXPECT_EQ(read_host(root() / "HKEY_CURRENT_USER.txt")->find("[]"), std::string::npos);
}

TEST(RegistryHive, RootValuesRoundTripAndOnlyAnEmptyHeaderNamesTheRoot) {
  plat::registry::Key root;
  // Arguments are name, type number and raw bytes; 4 is REG_DWORD and 1 is REG_SZ. The explicit
  // length keeps the NUL bytes, which a plain literal would lose.
  root.set_value("at root", 4, std::string("\1\0\0\0", 4));
  root.create("Sub")->set_value("x", 1, std::string("y\0", 2));
  std::string text = plat::registry::format_hive(root);
  auto back = plat::registry::parse_hive(text);
  ASSERT_TRUE(back->find_value("AT ROOT"));
  EXPECT_EQ(back->find_value("at root")->data, std::string("\1\0\0\0", 4));
  EXPECT_EQ(plat::registry::format_hive(*back), text);
  // A header of separators only is broken: its values are dropped, not put on the root.
  back = plat::registry::parse_hive("[\\]\n\"a\"=dword:00000001\n[] \n\"b\"=dword:00000001\n");
  EXPECT_TRUE(back->values.empty());
}

TEST(RegistryHive, FormatAndParseAreInverse) {
  plat::registry::Key root;
  // Brackets inside a name must not end the header early, and a space and a DEL byte have to come
  // through too.
  auto* k = root.create("A")->create("[b] c\x7f");  // names with odd characters
  k->set_value("", 1, std::string("t\0", 2));
  k->set_value("bin", 3, std::string("\0\xff", 2));
  // A string with an inner NUL is not cut at the first one; all 4 bytes belong to the value.
  k->set_value("two nuls", 1, std::string("a\0b\0", 4));
  root.create("empty");
  std::string text = plat::registry::format_hive(root);
  auto back = plat::registry::parse_hive(text);
  EXPECT_EQ(plat::registry::format_hive(*back), text);
}

TEST(RegistryHive, AnyBytesParseAndSettleAfterOneRewrite) {
  // Pieces of the format in random order: whatever a file holds, reading never fails
  // and what is written back reads back the same.
  const char* pieces[] = {"[", "]", "\"", "\\", "=", "\n", "\r\n", "a", "B", "dword:", "0000001f",
                          "hex(3):", "01,", "ff", "\\x", "(NUL)", "\xff", ";", " "};
  // The fixed seed gives the same texts on each run, so the round number in a failure message is
  // enough to reproduce it.
  std::mt19937 rng(7);
  for (int round = 0; round < 300; ++round) {
    std::string text;
    for (int i = 0; i < 60; ++i) {
      size_t k = rng() % std::size(pieces);
      text += k == 15 ? std::string("\0", 1) : std::string(pieces[k]);  // piece 15 is a NUL byte
    }
    // The first pass may drop broken parts, so the random text is not compared with it. From then
    // on the output must be stable: parsing and writing it again may change nothing.
    auto once = plat::registry::format_hive(*plat::registry::parse_hive(text));
    auto twice = plat::registry::format_hive(*plat::registry::parse_hive(once));
    ASSERT_EQ(once, twice) << "round " << round;
  }
}

TEST(RegistryHive, KeysBeyondTheRegistrysLimitsAreRefusedAndTheRestKept) {
  // Builds a path with the given number of levels, counting "Deep" as the first. Depth 3 with name
  // "a" gives Deep\a\a.
  auto path = [](size_t depth, const std::string& name) {
    std::string p = "Deep";
    for (size_t i = 1; i < depth; ++i) p += "\\" + name;
    return p;
  };
  struct Case {
    size_t depth;
    std::string name;
    bool kept;
  } cases[] = {
      {512, "a", true},  {513, "a", false}, {20000, "a", false},
      {2, std::string(255, 'n'), true}, {2, std::string(256, 'n'), false},
  };
  for (const auto& c : cases) {
    std::string text = "[Before]\n\"v\"=dword:00000001\n[" + path(c.depth, c.name) +
                       "]\n\"deep\"=dword:00000002\n[After]\n\"v\"=dword:00000003\n";
    auto root = plat::registry::parse_hive(text);
    EXPECT_TRUE(root->find("Before") && root->find("Before")->find_value("v")) << c.depth;
    EXPECT_TRUE(root->find("After") && root->find("After")->find_value("v")) << c.depth;
    // When the path is refused, not even its first level may remain: a partly built path would
    // leave keys that the file never named on their own.
    EXPECT_EQ(root->find("Deep") != nullptr, c.kept) << c.depth << " " << c.name.size();
    // What is written back is no larger than what was read.
    EXPECT_LE(plat::registry::format_hive(*root).size(), text.size() + 64) << c.depth;
  }
}

TEST(RegistryHive, AnyDepthInMemoryIsWrittenAndFreedWithoutRecursion) {
  // Deeper than any stack would allow a call per level; written as one header.
  constexpr size_t kDepth = 300000;
  {
    plat::registry::Key root;
    plat::registry::Key* k = &root;
    // Key::create sets no depth limit of its own here, unlike parse_hive and RegCreateKeyEx, so
    // the writer and the destructor have to cope with such a tree.
    for (size_t i = 0; i < kDepth; ++i) k = k->create("a");
    k->set_value("v", 4, std::string(4, '\0'));
    root.create("b");
    std::string text = plat::registry::format_hive(root);
    // The single long path takes about 2 bytes a level, 600000 in all, and 200 more are allowed
    // for the rest. A header for each level would make the size grow with the square of the depth.
    // The tree is freed at the end of this block.
    EXPECT_LT(text.size(), 2 * kDepth + 200);
    EXPECT_NE(text.find("[b]\n"), std::string::npos);
  }
  // A chain of keys each holding a value: one header a key.
  plat::registry::Key root;
  plat::registry::Key* k = &root;
  for (int i = 0; i < 4; ++i) {
    k = k->create("k");
    k->set_value("v", 4, std::string(4, '\0'));
  }
  std::string text = plat::registry::format_hive(root);
  EXPECT_NE(text.find("[k]\n"), std::string::npos);
  // A key with values needs its own header even when it has a sub-key, so the chain gives four,
  // from [k] to this one.
  EXPECT_NE(text.find("[k\\k\\k\\k]\n"), std::string::npos);
  EXPECT_EQ(plat::registry::format_hive(*plat::registry::parse_hive(text)), text);
}

TEST_F(Registry, AHiveWithADeepPathKeepsItsOtherKeysAndItsSize) {
  std::string deep = "Software";
  // Each level adds 2 bytes, so this one header is over 40000 bytes long.
  for (int i = 0; i < 20000; ++i) deep += "\\a";
  const std::string text = "; hive\n\n[Software\\Kept]\n\"v\"=\"1\"\n\n[" + deep + "]\n\n";
  std::ofstream(root() / "HKEY_CURRENT_USER.txt", std::ios::binary) << text;
  // The create reads the hive, leaves out the too deep key and writes the rest back, which is why
  // the file is smaller afterwards despite the added key.
  HKEY k = create(HKEY_CURRENT_USER, "Software\\New");
  ASSERT_EQ(set_sz(k, "n", "2"), ERROR_SUCCESS);
  RegCloseKey(k);
  plat::reset_all();
  EXPECT_LT(read_host(root() / "HKEY_CURRENT_USER.txt")->size(), text.size());
  EXPECT_EQ(plat::testing::registry_string(HKEY_CURRENT_USER, "Software\\Kept", "v"), "1");
  EXPECT_EQ(plat::testing::registry_string(HKEY_CURRENT_USER, "Software\\New", "n"), "2");
  // Nor can such a key be made.
  std::string too_deep = "Software";
  // "Software" plus 512 levels makes 513, one more than the limit.
  for (int i = 0; i < 512; ++i) too_deep += "\\a";
  HKEY d = nullptr;
  EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, too_deep.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &d, nullptr),
            static_cast<LONG>(ERROR_INVALID_PARAMETER));
}

}  // namespace

namespace {

// The values of one key as a hive file holds them.
std::map<std::string, std::string> file_values(const std::string& text, const std::string& key) {
  // Parses the text into a tree of its own, walks down the path and copies the values out before
  // that tree is freed. A missing key gives an empty map. The map compares names by exact case,
  // unlike the registry, and the data is raw, with any terminator.
  std::map<std::string, std::string> out;
  auto root = plat::registry::parse_hive(text);
  plat::registry::Key* k = root.get();
  size_t a = 0;
  while (k && a <= key.size()) {
    // Takes one path part a turn. For Software\Batch the parts are 0 to 8 and 9 to 14; then a
    // becomes 15, past the size, and the loop ends. The min turns "no separator found" into the
    // end of the path.
    size_t b = std::min(key.find('\\', a), key.size());
    k = k->find(key.substr(a, b - a));
    a = b + 1;
  }
  if (k)
    for (const auto& v : k->values) out[v.name] = v.data;
  return out;
}

TEST_F(Registry, ChangesAfterTheFirstAreWrittenTogetherAtAFlush) {
  auto hive = root() / "HKEY_CURRENT_USER.txt";
  HKEY k = create(HKEY_CURRENT_USER, "Software\\Batch");  // the first change: on disk at once
  std::string first = *read_host(hive);
  EXPECT_NE(first.find("[Software\\Batch]"), std::string::npos);
  for (DWORD i = 0; i < 300; ++i) {
    std::string n = "v" + std::to_string(i);
    ASSERT_EQ(RegSetValueEx(k, n.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&i), 4), ERROR_SUCCESS);
  }
  ASSERT_EQ(RegDeleteValue(k, "v7"), ERROR_SUCCESS);
  // A key made and deleted within one batch cancels out: it must appear neither in memory nor in
  // the flushed file.
  RegCloseKey(create(HKEY_CURRENT_USER, "Software\\Batch\\Sub"));
  ASSERT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Software\\Batch\\Sub"), ERROR_SUCCESS);
  // The process sees its changes at once; the file gets them at the flush.
  EXPECT_EQ(values(k).size(), 299u);
  EXPECT_EQ(*read_host(hive), first);
  ASSERT_EQ(RegFlushKey(k), ERROR_SUCCESS);
  auto on_disk = file_values(*read_host(hive), "Software\\Batch");
  EXPECT_EQ(on_disk.size(), 299u);
  EXPECT_FALSE(on_disk.count("v7"));
  EXPECT_EQ(subkeys(k), std::vector<std::string>{});
  // After a flush point the next change is written at once again.
  ASSERT_EQ(set_sz(k, "alone", "x"), ERROR_SUCCESS);
  EXPECT_EQ(file_values(*read_host(hive), "Software\\Batch").count("alone"), 1u);
  RegCloseKey(k);
}

TEST_F(Registry, AFailedFlushIsReportedAndItsChangesWrittenLater) {
  HKEY k = create(HKEY_CURRENT_USER, "Software\\Batch");
  // The create was the first change, so this one is collected and the failure below hits the
  // flush.
  ASSERT_EQ(set_sz(k, "a", "1"), ERROR_SUCCESS);
  std::string before = *read_host(root() / "HKEY_CURRENT_USER.txt");
  plat::files::fail_next_writes(1);
  EXPECT_EQ(RegFlushKey(k), static_cast<LONG>(ERROR_DISK_FULL));
  EXPECT_EQ(*read_host(root() / "HKEY_CURRENT_USER.txt"), before);
  ASSERT_EQ(events().size(), 1u);
  EXPECT_NE(events()[0].find("registry write failed"), std::string::npos);
  // Unlike a failed write at once, a failed flush keeps its changes: each set had already returned
  // success, so they must stay visible and be tried again.
  EXPECT_EQ(plat::testing::registry_string(HKEY_CURRENT_USER, "Software\\Batch", "a"), "1");
  // Just one write was set to fail, so the repeated flush goes through.
  EXPECT_EQ(RegFlushKey(k), ERROR_SUCCESS);
  EXPECT_EQ(file_values(*read_host(root() / "HKEY_CURRENT_USER.txt"), "Software\\Batch").at("a"),
            std::string("1\0", 2));
  RegCloseKey(k);
}

TEST_F(Registry, CollectedChangesJoinWhatAnotherProcessWroteMeanwhile) {
  HKEY k = create(HKEY_CURRENT_USER, "Software\\Shared");
  ASSERT_EQ(set_sz(k, "mine", "1"), ERROR_SUCCESS);  // collected
  ASSERT_EQ(set_sz(k, "both", "mine"), ERROR_SUCCESS);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // A new process: it reads the file, not the parent's memory.
    plat::reset_all();
    // The child opens its own handle, since the reset closed those it inherited.
    HKEY c = nullptr;
    int bad = RegOpenKey(HKEY_CURRENT_USER, "Software\\Shared", &c) != ERROR_SUCCESS;
    bad |= set_sz(c, "theirs", "2") != ERROR_SUCCESS;
    bad |= set_sz(c, "both", "theirs") != ERROR_SUCCESS;
    bad |= RegFlushKey(c) != ERROR_SUCCESS;
    ::_exit(bad);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // Their completed write is seen, with our collected changes over it.
  EXPECT_EQ(plat::testing::registry_string(HKEY_CURRENT_USER, "Software\\Shared", "theirs"), "2");
  EXPECT_EQ(plat::testing::registry_string(HKEY_CURRENT_USER, "Software\\Shared", "mine"), "1");
  // The child wrote this name later, but the parent's change had not been flushed yet and is laid
  // over the file's version, so the parent's value wins.
  EXPECT_EQ(plat::testing::registry_string(HKEY_CURRENT_USER, "Software\\Shared", "both"), "mine");
  ASSERT_EQ(RegFlushKey(k), ERROR_SUCCESS);
  auto on_disk = file_values(*read_host(root() / "HKEY_CURRENT_USER.txt"), "Software\\Shared");
  // One value from each side and the shared one: the flush merges by value and does not replace
  // the child's file.
  EXPECT_EQ(on_disk.size(), 3u);
  EXPECT_EQ(on_disk["both"], std::string("mine\0", 5));
  RegCloseKey(k);
}

TEST_F(Registry, AProcessKilledInTheMiddleOfABatchLeavesOneWholeVersion) {
  constexpr DWORD kValues = 2000;
  const auto hive = root() / "HKEY_CURRENT_USER.txt";
  for (int round = 0; round < 3; ++round) {
    // A key for each round, so that values left by an earlier round cannot satisfy the wait below.
    const std::string key = "Software\\Batch" + std::to_string(round);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Batch after batch, each giving every value the batch's number. The batch's
      // first change (its number) is written at once, the values at its flush.
      HKEY k = nullptr;
      RegCreateKeyEx(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr);
      for (DWORD gen = 1;; ++gen) {
        RegSetValueEx(k, "gen", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&gen), 4);
        for (DWORD i = 0; i < kValues; ++i) {
          std::string n = "v" + std::to_string(i);
          RegSetValueEx(k, n.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&gen), 4);
        }
        RegFlushKey(k);
      }
    }
    // Killed once a later batch each round has reached the file, at whatever point the
    // child is then.
    const DWORD enough = 2 + static_cast<DWORD>(round);
    // True once the file holds a complete batch numbered at least enough. The count is 2000 values
    // plus "gen", and the size is checked before 4 bytes are copied out of v0.
    auto seen = [&] {
      auto text = read_host(hive);
      auto vals = text ? file_values(*text, key) : std::map<std::string, std::string>{};
      DWORD v0 = 0;
      if (vals.size() != kValues + 1 || vals["v0"].size() != 4) return false;
      std::memcpy(&v0, vals["v0"].data(), 4);
      return v0 >= enough;
    };
    // Polls about once a millisecond and gives up after 60000 tries, so a stuck child cannot hang
    // the test.
    for (int wait = 0; wait < 60000 && !seen(); ++wait) ::usleep(1000);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    auto vals = file_values(*read_host(hive), key);
    ASSERT_EQ(vals.size(), kValues + 1) << "round " << round;
    DWORD gen, v0;
    std::memcpy(&gen, vals["gen"].data(), 4);
    std::memcpy(&v0, vals["v0"].data(), 4);
    // After the flush of batch 5 both numbers are 5. The first change of batch 6 then puts gen at
    // 6 while the values are still 5. These are the two states a whole file can be in.
    EXPECT_TRUE(gen == v0 || gen == v0 + 1) << gen << " " << v0;
    vals.erase("gen");
    // The values must all carry one batch number; a mix would mean a file written in part. "gen"
    // was taken out first because it may be one ahead.
    for (const auto& [name, data] : vals) ASSERT_EQ(data, vals["v0"]) << name << ", round " << round;
  }
  // The next write still works, and clears what the killed writes left behind.
  HKEY k = create(HKEY_CURRENT_USER, "Software\\After");
  RegCloseKey(k);
  int temps = 0;
  for (const auto& e : std::filesystem::directory_iterator(root()))
    temps += e.path().filename().string().rfind(".HKEY_CURRENT_USER.txt.", 0) == 0;
  EXPECT_EQ(temps, 0);
}



TEST_F(Registry, AHiveThatCannotBeReadIsNeverWrittenOver) {
  HKEY k = create(HKEY_CURRENT_USER, "Software\\Kept");
  ASSERT_EQ(set_sz(k, "v", "1"), ERROR_SUCCESS);
  RegCloseKey(k);
  plat::reset_all();  // written; the child starts as a new process would
  const auto hive = root() / "HKEY_CURRENT_USER.txt";
  const std::string kept = *read_host(hive);
  // First pass: the file is unreadable from the start. Second pass: the child owns it, reads it,
  // then takes away its own access, which it can do just as the owner.
  for (bool read_first : {false, true}) {
    // A group of -1 leaves the group as it is.
    ASSERT_EQ(::chown(hive.c_str(), read_first ? plat::testing::child_uid() : 0, static_cast<gid_t>(-1)), 0);
    ASSERT_EQ(::chmod(hive.c_str(), read_first ? 0600 : 0), 0);
    auto status = plat::testing::run_child(
        [&] {
          if (read_first) {
            // Read while it could be, then made unreadable: the copy in memory is not
            // written over the file.
            if (plat::testing::registry_string(HKEY_CURRENT_USER, "Software\\Kept", "v") != "1") return 1;
            if (::chmod(hive.c_str(), 0) != 0) return 2;
          }
          HKEY c = nullptr;
          // Tried twice, so that a refused write does not leave a state in which the next one gets
          // through. The exit codes tell which step failed.
          for (int i = 0; i < 2; ++i) {
            LONG rc = RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                     &c, nullptr);
            if (rc != static_cast<LONG>(ERROR_ACCESS_DENIED)) return 3;
          }
          return 0;
        },
        true);
    if (!status) GTEST_SKIP() << "no unprivileged user to run the child as";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status << " read first " << read_first;
    // Gives the owner access again so the file can be compared, and so the next pass starts from a
    // readable file.
    ASSERT_EQ(::chmod(hive.c_str(), 0600), 0);
    EXPECT_EQ(*read_host(hive), kept);
  }
  auto ev = events();
  // Two passes with two refused creates each, and each refusal is reported once. Error 5 is
  // ERROR_ACCESS_DENIED.
  ASSERT_EQ(ev.size(), 4u);
  EXPECT_EQ(ev[0], "registry write failed: HKEY_CURRENT_USER.txt error 5");
}

// Another user's hive that this user may read but not write, in a folder this user may
// write: never replaced by this user's copy.
TEST_F(Registry, AHiveAnotherUserOwnsIsNeverWrittenOver) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  HKEY k = create(HKEY_CURRENT_USER, "Software\\Kept");
  ASSERT_EQ(set_sz(k, "v", "1"), ERROR_SUCCESS);
  RegCloseKey(k);
  plat::reset_all();  // written; the child starts as a new process would
  const auto hive = root() / "HKEY_CURRENT_USER.txt";
  const std::string kept = *read_host(hive);
  ASSERT_EQ(::chown(hive.c_str(), 0, 0), 0);
  // Others may read but not write. A rename over the file would need write access to the folder
  // alone, so the refusal has to come from a check of the file itself.
  ASSERT_EQ(::chmod(hive.c_str(), 0644), 0);
  auto status = plat::testing::run_child(
      [] {
        if (plat::testing::registry_string(HKEY_CURRENT_USER, "Software\\Kept", "v") != "1") return 1;
        HKEY c = nullptr;
        for (int i = 0; i < 2; ++i) {
          LONG rc = RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &c,
                                   nullptr);
          if (rc != static_cast<LONG>(ERROR_ACCESS_DENIED)) return 2;
        }
        return 0;
      },
      true);
  if (!status) GTEST_SKIP() << "no unprivileged user to run the child as";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  EXPECT_EQ(*read_host(hive), kept);
  struct stat st{};
  ASSERT_EQ(::stat(hive.c_str(), &st), 0);
  // Equal contents are not enough: a replacement made by the child would belong to the child, so
  // the owner shows that the file is still the same one.
  EXPECT_EQ(st.st_uid, 0u);
  auto ev = events();
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_EQ(ev[0], "registry write failed: HKEY_CURRENT_USER.txt error 5");
}

TEST_F(Registry, AReadOnlyHiveIsNotChanged) {
  HKEY k = create(HKEY_CURRENT_USER, "Software\\Kept");
  ASSERT_EQ(set_sz(k, "v", "1"), ERROR_SUCCESS);
  // Puts "v" into the file before the mode is changed; it was a collected change until now.
  plat::reset_all();
  const auto hive = root() / "HKEY_CURRENT_USER.txt";
  const std::string kept = *read_host(hive);
  ASSERT_EQ(::chmod(hive.c_str(), 0400), 0);
  k = nullptr;  // the reset closed it
  EXPECT_EQ(RegOpenKey(HKEY_CURRENT_USER, "Software\\Kept", &k), ERROR_SUCCESS);
  // The first change after the reset, so it is tried at once and the refusal comes back from this
  // call.
  EXPECT_EQ(set_sz(k, "v", "2"), static_cast<LONG>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(*read_host(hive), kept);
  // As after a failed write, memory goes back to the file's value.
  EXPECT_EQ(plat::testing::registry_string(HKEY_CURRENT_USER, "Software\\Kept", "v"), "1");
  RegCloseKey(k);
}

}  // namespace
