/*
 * Checks the profile (INI) calls against real files below a test root. A test usually seeds a file
 * or writes through the calls, then compares what reads return with the exact bytes on disk. The
 * order of calls matters: the first change after a flush goes to disk at once and later ones wait
 * in memory, so a test flushes before it looks at the file or when it needs the next write to
 * touch the disk. Failures are injected just before the write they should hit. Rules about
 * locking, ownership and crashes use child processes, whose exit codes carry the result back.
 */
#include "win_profile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <random>
#include <filesystem>
#include <string>
#include <vector>

#include "kernel/file_io.h"
#include "kernel/paths.h"
#include "win_file.h"
#include "testing/core/children.h"
#include "testing/core/fixture.h"

namespace {

// Adds short forms of the calls to the base fixture, with test.ini as the default file. A bare
// name like that is looked up in C:\WINDOWS, which is why the tests put their raw files there.
class Profile : public plat::testing::TempRoot {
 protected:
  // A double-NUL list as its names.
  static std::vector<std::string> names(const char* buf) {
    std::vector<std::string> out;
    // Each step skips one name and its NUL, and an empty string ends the loop. A list that starts
    // with a NUL therefore gives no names, and a buffer without the closing second NUL would be
    // read past its end.
    for (const char* p = buf; *p; p += std::strlen(p) + 1) out.emplace_back(p);
    return out;
  }
  std::string get(const char* sec, const char* key, const char* def = "?", DWORD size = 256,
                  const char* file = "test.ini") {
    // Filled with 'x' and not zeros, so a terminator found inside the buffer was put there by the
    // call. The length check below holds for single values; a list's count includes its inner
    // NULs, so lists are read without this helper.
    std::vector<char> buf(size + 1, 'x');
    DWORD n = GetPrivateProfileString(sec, key, def, buf.data(), size, file);
    EXPECT_EQ(n, std::strlen(buf.data()));
    return buf.data();
  }
  // With section, key and value all null the call just flushes. ASSERT_TRUE needs a function that
  // returns void, and on failure it leaves this helper alone: the calling test goes on.
  static void flush(const char* file = "test.ini") { ASSERT_TRUE(WritePrivateProfileString(nullptr, nullptr, nullptr, file)); }
};

TEST_F(Profile, ReadsWithoutRegardToCaseTrimsBlanksAndQuotes) {
  // The second section uses bare LF line ends, to show that both kinds are read. In the quoted
  // value the quotes go but the blanks inside them stay.
  write_win("C:\\WINDOWS\\test.ini",
            "[Screen Saver.Mordavin]\r\n"
            "  Speed =  fast  \r\n"
            "Quoted=\"  padded \"\r\n"
            "single='x'\r\n"
            "empty=\r\n"
            "; comment=no\r\n"
            "[Other]\nSpeed=slow\n");
  // A key that is present but empty gives "", not the default. The line that starts with ';' is no
  // entry, so even asking for it by its full name gives the default.
  struct Case {
    const char* sec;
    const char* key;
    const char* want;
  } cases[] = {
      {"screen saver.MORDAVIN", "SPEED", "fast"},
      {"Screen Saver.Mordavin", "quoted", "  padded "},
      {"Screen Saver.Mordavin", "single", "x"},
      {"Screen Saver.Mordavin", "empty", ""},
      {"Screen Saver.Mordavin", "; comment", "dflt"},
      {"Screen Saver.Mordavin", "missing", "dflt"},
      {"Missing", "Speed", "dflt"},
      {"other", "speed", "slow"},
  };
  for (const auto& c : cases) EXPECT_EQ(get(c.sec, c.key, "dflt"), c.want) << c.sec << "/" << c.key;
  EXPECT_EQ(get("Missing", "k", "def  "), "def");  // the default loses its trailing blanks
  // A null default counts as an empty string.
  EXPECT_EQ(get("Missing", "k", nullptr), "");
}

TEST_F(Profile, ValuesAndListsAreCutToTheBuffer) {
  write_win("C:\\WINDOWS\\test.ini", "[S]\r\nlong=abcdefghij\r\nkey2=v\r\nkey3=v\r\n[T]\r\n");
  char buf[16];
  EXPECT_EQ(GetPrivateProfileString("S", "long", "", buf, 5, "test.ini"), 4u);  // size-1
  EXPECT_STREQ(buf, "abcd");
  // Ten characters and their NUL fill the 11 bytes exactly, so nothing is cut.
  EXPECT_EQ(GetPrivateProfileString("S", "long", "", buf, 11, "test.ini"), 10u);
  // The default is cut like a value from the file: 4 bytes hold "def" and the NUL.
  EXPECT_EQ(GetPrivateProfileString("S", "nope", "default", buf, 4, "test.ini"), 3u);
  EXPECT_STREQ(buf, "def");
  // With size 0 there is no room even for a NUL, so the result is 0.
  EXPECT_EQ(GetPrivateProfileString("S", "long", "", buf, 0, "test.ini"), 0u);

  // Key list: "long\0key2\0key3\0\0" is 16 bytes.
  std::memset(buf, 'x', sizeof buf);
  // Three names of four characters with a NUL each make 15; the NUL that closes the list is not
  // counted.
  EXPECT_EQ(GetPrivateProfileString("S", nullptr, "", buf, 16, "test.ini"), 15u);  // NULs counted
  EXPECT_EQ(names(buf), (std::vector<std::string>{"long", "key2", "key3"}));
  std::memset(buf, 'x', sizeof buf);
  // A cut list still needs two NULs at its end, so 8 bytes leave 6 for names: "long", its NUL and
  // the "k" of key2.
  EXPECT_EQ(GetPrivateProfileString("S", nullptr, "", buf, 8, "test.ini"), 6u);  // size-2
  EXPECT_EQ(std::string(buf, 8), std::string("long\0k\0\0", 8));
  EXPECT_EQ(GetPrivateProfileString(nullptr, nullptr, "", buf, 16, "test.ini"), 4u);  // "S\0T\0"
  EXPECT_EQ(names(buf), (std::vector<std::string>{"S", "T"}));
  // The section exists but has no keys, which gives an empty list: count 0 and a NUL at the front.
  EXPECT_EQ(GetPrivateProfileString("T", nullptr, "", buf, 16, "test.ini"), 0u);
  EXPECT_EQ(buf[0], '\0');
  char sec[40];
  // "long=abcdefghij" and its NUL take 16 bytes and the two short entries 7 each, so 30. The
  // 10-byte read below is cut by the list rule, to 10 - 2 = 8.
  EXPECT_EQ(GetPrivateProfileSection("S", sec, sizeof sec, "test.ini"), 30u);
  EXPECT_EQ(names(sec), (std::vector<std::string>{"long=abcdefghij", "key2=v", "key3=v"}));
  EXPECT_EQ(GetPrivateProfileSection("S", sec, 10, "test.ini"), 8u);
  EXPECT_STREQ(sec, "long=abc");
}

TEST_F(Profile, IntegersAreASignAndLeadingDigits) {
  write_win("C:\\WINDOWS\\test.ini",
            "[n]\r\na=12abc\r\nb=-5\r\nc=\r\nd=abc\r\ne= +7 \r\nf=\"42\"\r\ng=0x10\r\nh=4294967297\r\n");
  // The default stands in for a missing or empty value (c), while text without leading digits (d)
  // is 0. Digits stop at the first other character, so 0x10 gives 0. The value of h is 2^32 + 1
  // and wraps to 1 in 32 bits.
  struct Case {
    const char* key;
    int want;
  } cases[] = {{"a", 12}, {"b", -5}, {"c", 99}, {"d", 0}, {"e", 7},
               {"f", 42}, {"g", 0},  {"h", 1},  {"missing", 99}};
  for (const auto& c : cases)
    EXPECT_EQ(static_cast<int>(GetPrivateProfileInt("N", c.key, 99, "test.ini")), c.want) << c.key;
}

TEST_F(Profile, WritesInsertReplaceAndDelete) {
  ASSERT_TRUE(WritePrivateProfileString("Screen Saver.Mordavin", "Speed", "1", "test.ini"));
  ASSERT_TRUE(WritePrivateProfileString("Screen Saver.Mordavin", "Size", "2", "test.ini"));
  ASSERT_TRUE(WritePrivateProfileString("votes", "a", "1", "test.ini"));
  // A replaced entry keeps its place but takes the new spelling of the key, while the section
  // header keeps the spelling it was created with.
  ASSERT_TRUE(WritePrivateProfileString("SCREEN SAVER.MORDAVIN", "SPEED", "3", "test.ini"));
  flush();
  EXPECT_EQ(*read_win("C:\\WINDOWS\\test.ini"),
            "[Screen Saver.Mordavin]\r\nSPEED=3\r\nSize=2\r\n\r\n[votes]\r\na=1\r\n");

  ASSERT_TRUE(WritePrivateProfileString("Screen Saver.Mordavin", "size", nullptr, "test.ini"));
  EXPECT_EQ(get("Screen Saver.Mordavin", "Size"), "?");
  // A null key deletes the whole section. The blank line that stood before [votes] belongs to what
  // comes earlier, so it stays in the file.
  ASSERT_TRUE(WritePrivateProfileString("VOTES", nullptr, nullptr, "test.ini"));
  flush();
  EXPECT_EQ(*read_win("C:\\WINDOWS\\test.ini"), "[Screen Saver.Mordavin]\r\nSPEED=3\r\n\r\n");
  // Deleting what is not there succeeds; all-null only flushes.
  EXPECT_TRUE(WritePrivateProfileString("votes", "x", nullptr, "test.ini"));
  EXPECT_TRUE(WritePrivateProfileString(nullptr, nullptr, nullptr, "test.ini"));
  // Deleting from a file that does not exist succeeds too, and must not create it.
  EXPECT_TRUE(WritePrivateProfileString("gone", "x", nullptr, "never.ini"));
  EXPECT_FALSE(read_win("C:\\WINDOWS\\never.ini"));

  // Line ends in a value would corrupt the file: refused.
  SetLastError(0);
  EXPECT_FALSE(WritePrivateProfileString("S", "text", "line1\r\nline2", "test.ini"));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(get("S", "text"), "?");
}

TEST_F(Profile, RepeatedKeysAndSectionsActAsTheFirstAndGoTogether) {
  write_win("C:\\WINDOWS\\test.ini", "[A]\r\nk=1\r\nk=2\r\n\r\n[B]\r\nx=1\r\n[a]\r\nk=3\r\nj=4\r\n");
  EXPECT_EQ(get("A", "k"), "1");
  EXPECT_EQ(get("a", "j"), "?");  // only the first section of a name is read
  ASSERT_TRUE(WritePrivateProfileString("A", "k", nullptr, "test.ini"));
  EXPECT_EQ(get("A", "k"), "2");  // the next entry of that key now counts
  // The replacement lands on the first remaining k line and respells it as K. The new key below
  // goes after the last entry of that first section, before its blank line; the later [a] is left
  // as it was.
  ASSERT_TRUE(WritePrivateProfileString("A", "K", "9", "test.ini"));
  ASSERT_TRUE(WritePrivateProfileString("A", "new", "5", "test.ini"));
  flush();
  EXPECT_EQ(*read_win("C:\\WINDOWS\\test.ini"),
            "[A]\r\nK=9\r\nnew=5\r\n\r\n[B]\r\nx=1\r\n[a]\r\nk=3\r\nj=4\r\n");
  // Deleting a section deletes every section of that name; a new one goes at the end.
  ASSERT_TRUE(WritePrivateProfileString("a", nullptr, nullptr, "test.ini"));
  // Both [A] and [a] are gone by now, so this makes a fresh section after [B], spelled as given
  // here.
  ASSERT_TRUE(WritePrivateProfileString("A", "again", "1", "test.ini"));
  std::vector<char> buf(256);
  GetPrivateProfileString(nullptr, nullptr, "", buf.data(), 256, "test.ini");
  EXPECT_EQ(names(buf.data()), (std::vector<std::string>{"B", "A"}));
  flush();
  EXPECT_EQ(*read_win("C:\\WINDOWS\\test.ini"), "[B]\r\nx=1\r\n\r\n[A]\r\nagain=1\r\n");
}

TEST_F(Profile, FileNamesResolveAsWindowsDoes) {
  ASSERT_TRUE(WriteProfileString("Desktop", "Wallpaper", "a.bmp"));
  EXPECT_EQ(profile("C:\\WINDOWS\\WIN.INI", "desktop", "wallpaper"), "a.bmp");
  char buf[32];
  // The entry written without a file name must come back here, so WriteProfileString and an empty
  // file name have to mean the same file.
  GetPrivateProfileString("Desktop", "Wallpaper", "", buf, sizeof buf, "");  // "" is win.ini
  EXPECT_STREQ(buf, "a.bmp");
  EXPECT_EQ(GetProfileInt("Desktop", "Missing", 5), 5u);
  // A path is used as given; a missing folder fails.
  ASSERT_TRUE(WritePrivateProfileString("s", "k", "v", "C:\\WINDOWS\\SYSTEM\\GLIMMORA.INI"));
  // Found under another case than it was created with. No flush is needed, since the first write
  // to a file reaches the disk at once.
  EXPECT_TRUE(read_win("C:\\WINDOWS\\SYSTEM\\glimmora.ini"));
  EXPECT_FALSE(WritePrivateProfileString("s", "k", "v", "C:\\NoDir\\x.ini"));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(Profile, BrokenFilesAreReadAsFarAsSensibleAndRewrittenWithEveryGoodEntry) {
  static const char raw[] =
      "[S]\r\nkeep=1\r\nno equals sign\r\n\x01\x02\0\xff=bin\r\n=novalue\r\n"
      "[unclosed\r\nk=2\r\n[T]\r\nlast=3";
  // Built with an explicit length because the data holds a NUL byte, at which a plain conversion
  // would stop. The 1 taken off is the NUL the compiler adds to the literal.
  std::string junk(raw, sizeof raw - 1);
  write_win("C:\\WINDOWS\\test.ini", junk);
  EXPECT_EQ(get("S", "keep"), "1");
  // A header without its ']' still opens a section, named by the rest of the line.
  EXPECT_EQ(get("unclosed", "k"), "2");
  EXPECT_EQ(get("T", "last"), "3");  // no final line end
  ASSERT_TRUE(WritePrivateProfileString("T", "new", "4", "test.ini"));
  EXPECT_EQ(get("S", "keep"), "1");
  EXPECT_EQ(get("unclosed", "k"), "2");
  EXPECT_EQ(get("T", "last"), "3");
  EXPECT_EQ(get("T", "new"), "4");
  // No flush comes first: the write above is the first change to this file, so it is already on
  // disk. Lines that are not valid entries must survive that rewrite as they were, including the 8
  // bytes with a NUL in them.
  std::string after = *read_win("C:\\WINDOWS\\test.ini");
  EXPECT_NE(after.find("no equals sign"), std::string::npos);
  EXPECT_NE(after.find(std::string("\x01\x02\0\xff=bin", 8)), std::string::npos);
}

TEST_F(Profile, RandomJunkKeepsEveryReadableEntryAcrossARewrite) {
  // The text for index 12 is never used; it holds the place of the NUL byte, which a C string
  // cannot carry. A piece added before it would shift that index.
  const char* pieces[] = {"[", "]", "=", "\r\n", "\n", "\r", "a", "B", " ", "\t", ";", "\"", "(NUL)", "\xff", "k"};
  // A fixed seed, with plain remainders instead of a library distribution, gives the same texts in
  // every run, so a failing round can be repeated.
  std::mt19937 rng(11);
  using Snapshot = std::map<std::string, std::string>;
  auto snapshot = [&] {
    Snapshot snap;
    // A round's text is 80 pieces of at most two bytes, so 160 bytes, and these buffers never cut
    // a list or value. A cut could hide a lost entry.
    std::vector<char> secs(65536), keys(65536), val(4096);
    GetPrivateProfileSectionNames(secs.data(), 65536, "junk.ini");
    for (const auto& sec : names(secs.data())) {
      GetPrivateProfileString(sec.c_str(), nullptr, "", keys.data(), 65536, "junk.ini");
      for (const auto& key : names(keys.data())) {
        GetPrivateProfileString(sec.c_str(), key.c_str(), "", val.data(), 4096, "junk.ini");
        snap.emplace(sec + "/" + key, val.data());
      }
    }
    return snap;
  };
  for (int round = 0; round < 60; ++round) {
    std::string text;
    for (int i = 0; i < 80; ++i) {
      size_t k = rng() % std::size(pieces);
      text += k == 12 ? std::string("\0", 1) : std::string(pieces[k]);  // piece 12 is a NUL byte
    }
    write_win("C:\\WINDOWS\\junk.ini", text);
    Snapshot before = snapshot();
    // Adding one entry makes the layer write the file anew. The junk has no letters but a, B and
    // k, so it cannot already hold this name, and erasing it from the second snapshot must give
    // back the first.
    ASSERT_TRUE(WritePrivateProfileString("new section", "new key", "1", "junk.ini"));
    flush("junk.ini");
    Snapshot after = snapshot();
    after.erase("new section/new key");
    ASSERT_EQ(before, after) << "round " << round;
  }
}

TEST_F(Profile, AFailedWriteLeavesTheOldFileAndIsLogged) {
  ASSERT_TRUE(WritePrivateProfileString("S", "k", "old", "test.ini"));
  flush();
  std::string before = *read_win("C:\\WINDOWS\\test.ini");
  // The flush above ended the batch. Without it the next write would just be kept in memory and
  // succeed, and the injected failure would wait for a later flush.
  plat::files::fail_next_writes(1);
  EXPECT_FALSE(WritePrivateProfileString("S", "k", "a much longer new value", "test.ini"));
  EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
  EXPECT_EQ(*read_win("C:\\WINDOWS\\test.ini"), before);
  // The refused value must not stay in memory either. A failed flush differs: the writes it was to
  // save are kept.
  EXPECT_EQ(get("S", "k"), "old");
  auto ev = events();
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_NE(ev[0].find("profile write failed"), std::string::npos) << ev[0];
  // No temporary file is left behind.
  int files = 0;
  // Adds 1 for each regular file. The profile itself is the one expected, so a leftover temporary
  // file would make it 2.
  for (auto& e : std::filesystem::directory_iterator(host("C:\\WINDOWS"))) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST_F(Profile, NamesThatWouldReadBackAsSomethingElseAreRefused) {
  const std::string file = "[S]\r\na=1\r\n\r\n[T]\r\nb=2\r\n";
  write_win("C:\\WINDOWS\\test.ini", file);
  // Written out, these names would be read as something else: a key starting with '[' as a section
  // header, one starting with ';' as a comment, an '=' would split the key early and a ']' would
  // end the section name early. Leading blanks do not hide this, since they are trimmed on
  // reading. The last case shows that a delete checks the name too.
  struct Case {
    const char* sec;
    const char* key;
  } refused[] = {
      {"S", "[T]"}, {"S", "  [T]"}, {"S", "a=b"}, {"S", "=x"}, {"S", ";k"}, {"S", " ;k"},
      {"S", ""}, {"S", "   "}, {"S]", "k"}, {"a]b", "k"}, {"S]", nullptr},
  };
  for (const Case& c : refused) {
    SetLastError(0);
    EXPECT_FALSE(WritePrivateProfileString(c.sec, c.key, "x", "test.ini")) << c.sec << "/" << (c.key ? c.key : "null");
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << c.sec << "/" << (c.key ? c.key : "null");
  }
  EXPECT_EQ(*read_win("C:\\WINDOWS\\test.ini"), file);
  EXPECT_EQ(get("T", "b"), "2");
  // Blanks around names are not part of them: the same entry is found and replaced.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(WritePrivateProfileString(" S ", "  a ", "3", "test.ini"));
  EXPECT_EQ(get("S", "a"), "3");
  EXPECT_EQ(get(" s", "A  "), "3");
  EXPECT_EQ(*read_win("C:\\WINDOWS\\test.ini"), "[S]\r\na=3\r\n\r\n[T]\r\nb=2\r\n");
  // Names with these characters elsewhere are fine.
  ASSERT_TRUE(WritePrivateProfileString("[x", "k;]", "v=w", "test.ini"));
  // The first '=' ends the key, so a value may hold more of them.
  EXPECT_EQ(get("[x", "k;]"), "v=w");
}

TEST_F(Profile, WritesRemoveTemporaryFilesThatKilledWritesLeft) {
  ASSERT_TRUE(WritePrivateProfileString("S", "k", "1", "test.ini"));
  auto dir = host("C:\\WINDOWS");
  // The form that is cleaned up is a dot, the profile's name, 16 lower-case hex digits and .tmp.
  // Each name in the next list departs from it in some way, or belongs to another profile.
  const std::vector<std::string> stale = {".test.ini.0123456789abcdef.tmp", ".test.ini.ffffffffffffffff.tmp"};
  const std::vector<std::string> kept = {
      ".test.ini.00000000000000AB.tmp",  // upper case: not a name this layer makes
      ".test.ini.0123.tmp",  ".other.ini.0123456789abcdef.tmp", "test.ini.tmp", ".test.ini.0123456789abcdef.tmpx",
  };
  for (const auto& n : stale) write_win("C:\\WINDOWS\\" + n, "[S]\r\nsecret=1\r\n");
  for (const auto& n : kept) write_win("C:\\WINDOWS\\" + n, "x");
  // A temporary file that a running write holds (locked) stays.
  const std::string live = ".test.ini.00000000000000aa.tmp";
  write_win("C:\\WINDOWS\\" + live, "x");
  int fd = ::open((dir / live).c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  // A flock lock belongs to the open file and not to the process, so this one also blocks an
  // attempt made from this same process through another descriptor. Closing fd below gives it up,
  // after which the next write to disk may remove the file.
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  // A failed write removes nothing; the next good one does.
  flush();
  plat::files::fail_next_writes(1);
  EXPECT_FALSE(WritePrivateProfileString("S", "k", "2", "test.ini"));
  for (const auto& n : stale) EXPECT_TRUE(std::filesystem::exists(dir / n)) << n;
  ASSERT_TRUE(WritePrivateProfileString("S", "k", "3", "test.ini"));
  for (const auto& n : stale) EXPECT_FALSE(std::filesystem::exists(dir / n)) << n;
  for (const auto& n : kept) EXPECT_TRUE(std::filesystem::exists(dir / n)) << n;
  EXPECT_TRUE(std::filesystem::exists(dir / live));
  ::close(fd);
  flush();
  ASSERT_TRUE(WritePrivateProfileString("S", "k", "4", "test.ini"));
  EXPECT_FALSE(std::filesystem::exists(dir / live));
  EXPECT_EQ(get("S", "k"), "4");
}

TEST_F(Profile, ChangesByAnotherWriterAreSeen) {
  ASSERT_TRUE(WritePrivateProfileString("S", "k", "1", "test.ini"));
  EXPECT_EQ(get("S", "k"), "1");
  // Another process replaces the file (same size, new content).
  write_win("C:\\WINDOWS\\test.ini", "[S]\r\nk=2\r\n");
  EXPECT_EQ(get("S", "k"), "2");
  ASSERT_TRUE(WritePrivateProfileString("S", "j", "3", "test.ini"));
  flush();
  EXPECT_EQ(*read_win("C:\\WINDOWS\\test.ini"), "[S]\r\nk=2\r\nj=3\r\n");
}

TEST_F(Profile, LinkedFilesAreWrittenThroughExceptInTemp) {
  write_win("C:\\data\\real.ini", "[S]\r\nk=1\r\n");
  std::filesystem::create_symlink(host("C:\\data\\real.ini"), host("C:\\WINDOWS\\control.ini"));
  ASSERT_TRUE(WritePrivateProfileString("S", "k", "2", "control.ini"));
  // Renaming a new file over the path would have replaced the link itself. It must stay a link,
  // with the change in the file it points to.
  EXPECT_TRUE(std::filesystem::is_symlink(host("C:\\WINDOWS\\control.ini")));
  EXPECT_EQ(*read_win("C:\\data\\real.ini"), "[S]\r\nk=2\r\n");

  // Within TEMP a link is refused with an error, and its target keeps its content.
  std::filesystem::create_symlink(host("C:\\data\\real.ini"), host("C:\\WINDOWS\\TEMP\\t.ini"));
  EXPECT_FALSE(WritePrivateProfileString("S", "k", "3", "C:\\WINDOWS\\TEMP\\t.ini"));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(*read_win("C:\\data\\real.ini"), "[S]\r\nk=2\r\n");
}

TEST_F(Profile, ConcurrentProcessesLoseNoWrites) {
  constexpr int kProcs = 4, kWrites = 15;
  std::vector<pid_t> kids;
  for (int p = 0; p < kProcs; ++p) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int bad = 0;
      for (int i = 0; i < kWrites; ++i) {
        std::string k = "p" + std::to_string(p) + "k" + std::to_string(i);
        bad |= !WritePrivateProfileString("votes", k.c_str(), "1", "mordavin.ini");
      }
      // The child leaves by _exit, which skips the atexit handler that would write the collected
      // changes. Without this flush they would be lost, and its failure would not show in the exit
      // code.
      bad |= !WritePrivateProfileString(nullptr, nullptr, nullptr, "mordavin.ini");
      ::_exit(bad);
    }
    kids.push_back(pid);
  }
  for (pid_t pid : kids) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::vector<char> buf(4096);
  GetPrivateProfileString("votes", nullptr, "", buf.data(), 4096, "mordavin.ini");
  // The names differ by process and number, so all 4 * 15 = 60 must be there. A process that wrote
  // back a stale copy would drop some of the others' keys.
  EXPECT_EQ(names(buf.data()).size(), static_cast<size_t>(kProcs * kWrites));
}

TEST_F(Profile, WritesInARowReachTheFileTogetherAtAFlush) {
  ASSERT_TRUE(WritePrivateProfileString("S", "first", "1", "test.ini"));  // on disk at once
  const std::string first = *read_win("C:\\WINDOWS\\test.ini");
  for (int i = 0; i < 200; ++i) {
    std::string k = "k" + std::to_string(i);
    ASSERT_TRUE(WritePrivateProfileString("S", k.c_str(), "v", "test.ini"));
  }
  ASSERT_TRUE(WritePrivateProfileString("S", "k7", nullptr, "test.ini"));
  // A section made and deleted within one batch must leave no trace in the file, not even its
  // header.
  ASSERT_TRUE(WritePrivateProfileString("Gone", "x", "1", "test.ini"));
  ASSERT_TRUE(WritePrivateProfileString("Gone", nullptr, nullptr, "test.ini"));
  // Reads see every write; the file gets them at the flush.
  EXPECT_EQ(get("S", "k199"), "v");
  EXPECT_EQ(get("S", "k7"), "?");
  EXPECT_EQ(*read_win("C:\\WINDOWS\\test.ini"), first);
  flush();
  plat::reset_all();  // a new process reads the file
  std::vector<char> buf(8192);
  GetPrivateProfileString("S", nullptr, "", buf.data(), 8192, "test.ini");
  // The key "first" and 200 numbered ones, less the deleted k7, make 200.
  EXPECT_EQ(names(buf.data()).size(), 200u);
  EXPECT_EQ(get("S", "k7"), "?");
  GetPrivateProfileString(nullptr, nullptr, "", buf.data(), 8192, "test.ini");
  EXPECT_EQ(names(buf.data()), std::vector<std::string>{"S"});
  // A failed flush is reported; its writes are kept and written by the next one.
  ASSERT_TRUE(WritePrivateProfileString("S", "a", "1", "test.ini"));
  // The write of "a" opened a new batch and went to disk, so "b" is the one still waiting when the
  // flush below fails.
  ASSERT_TRUE(WritePrivateProfileString("S", "b", "2", "test.ini"));
  plat::files::fail_next_writes(1);
  EXPECT_FALSE(WritePrivateProfileString(nullptr, nullptr, nullptr, "test.ini"));
  EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
  EXPECT_EQ(events().size(), 1u);
  flush();
  plat::reset_all();
  EXPECT_EQ(get("S", "b"), "2");
}

TEST_F(Profile, AProcessKilledInTheMiddleOfABatchLeavesOneWholeVersion) {
  constexpr int kKeys = 200;
  std::string name;
  // Parses the file itself instead of using the profile calls, so the parent sees just what is on
  // disk. A missing file gives an empty map, and lines without '=' such as the header are skipped.
  auto values = [&] {
    const auto file = host("C:\\WINDOWS\\" + name);
    std::map<std::string, std::string> out;
    auto text = read_host(file);
    if (!text) return out;
    size_t i = 0;
    while (i < text->size()) {
      size_t j = text->find("\r\n", i);
      std::string line = text->substr(i, j - i);
      // A last line without a line end gives npos; moving to the end of the text stops the loop,
      // where npos + 2 would wrap round to 1.
      i = j == std::string::npos ? text->size() : j + 2;
      size_t eq = line.find('=');
      if (eq != std::string::npos) out[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return out;
  };
  for (int round = 0; round < 3; ++round) {
    name = "test" + std::to_string(round) + ".ini";
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Batch after batch, each giving every key the batch's number. The batch's first
      // write (its number) is written at once, the keys at its flush.
      for (int gen = 1;; ++gen) {
        std::string v = std::to_string(gen);
        WritePrivateProfileString("S", "gen", v.c_str(), name.c_str());
        for (int i = 0; i < kKeys; ++i)
          WritePrivateProfileString("S", ("k" + std::to_string(i)).c_str(), v.c_str(), name.c_str());
        WritePrivateProfileString(nullptr, nullptr, nullptr, name.c_str());
      }
    }
    // Killed once a later batch each round has reached the file, at whatever point the
    // child is then.
    const int enough = 2 + round;
    auto seen = [&] {
      auto vals = values();
      // The size is tested first because until the first batch is flushed the file holds just
      // "gen". The required batch number rises with the round: 2, 3, then 4.
      return vals.size() == kKeys + 1 && std::atoi(vals["k0"].c_str()) >= enough;
    };
    // Gives up after 60000 waits of at least 1 ms, about a minute, so a child that makes no
    // progress cannot hang the test.
    for (int wait = 0; wait < 60000 && !seen(); ++wait) ::usleep(1000);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    auto vals = values();
    ASSERT_EQ(vals.size(), static_cast<size_t>(kKeys + 1)) << "round " << round;
    int gen = std::stoi(vals["gen"]), k0 = std::stoi(vals["k0"]);
    // Two states can be on disk. After batch 3 is flushed, gen and the keys are all 3; once batch
    // 4 has begun, gen is 4 while the keys are still 3. Anything else means a mixed or partly
    // written file.
    EXPECT_TRUE(gen == k0 || gen == k0 + 1) << gen << " " << k0;
    vals.erase("gen");
    for (const auto& [k, v] : vals) ASSERT_EQ(v, vals["k0"]) << k << ", round " << round;
  }
}



// An empty status, or a child ended by a signal, counts as false whatever the code.
bool exited_with(std::optional<int> status, int code) {
  return status && WIFEXITED(*status) && WEXITSTATUS(*status) == code;
}

TEST_F(Profile, AFileThatCannotBeReadIsNeverWrittenOver) {
  const std::string kept = "[S]\r\nkeep=1\r\n[T]\r\nother=2\r\n";
  write_win("C:\\WINDOWS\\locked.ini", kept);
  write_win("C:\\WINDOWS\\owned.ini", kept);
  const auto locked = host("C:\\WINDOWS\\locked.ini"), owned = host("C:\\WINDOWS\\owned.ini");
  ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
  // The child must own this file to be able to change its mode later on. The group value of -1
  // leaves the group as it is.
  ASSERT_EQ(::chown(owned.c_str(), plat::testing::child_uid(), static_cast<gid_t>(-1)), 0);
  auto status = plat::testing::run_child(
      [] {
        // Never readable: reads give the defaults, writes fail and open no batch.
        char buf[16];
        GetPrivateProfileString("S", "keep", "none", buf, sizeof buf, "locked.ini");
        if (std::strcmp(buf, "none") != 0) return 1;
        // Two writes, because a failed first one that opened a batch would let the second be kept
        // in memory and report success.
        for (const char* k : {"a", "b"}) {
          if (WritePrivateProfileString("S", k, "v", "locked.ini")) return 2;
          if (GetLastError() != ERROR_ACCESS_DENIED) return 3;
        }
        // Read while it could be, then made unreadable: the copy in memory is not
        // written over the file either.
        GetPrivateProfileString("S", "keep", "none", buf, sizeof buf, "owned.ini");
        if (std::strcmp(buf, "1") != 0) return 4;
        auto file = plat::paths::to_host("C:\\WINDOWS\\owned.ini");
        if (::chmod(file->c_str(), 0) != 0) return 5;
        if (WritePrivateProfileString("S", "a", "v", "owned.ini") || GetLastError() != ERROR_ACCESS_DENIED) return 6;
        return 0;
      },
      true);
  if (!status) GTEST_SKIP() << "no unprivileged user to run the child as";
  EXPECT_TRUE(exited_with(status, 0)) << *status;
  ::chmod(locked.c_str(), 0644);
  ::chmod(owned.c_str(), 0644);
  EXPECT_EQ(*read_host(locked), kept);
  EXPECT_EQ(*read_host(owned), kept);
  auto ev = events();
  // One event for each refused write: two for locked.ini, then one for owned.ini, which is why the
  // last is at index 2. Error 5 is ERROR_ACCESS_DENIED.
  ASSERT_EQ(ev.size(), 3u);
  EXPECT_EQ(ev[0], "profile write failed: C:\\WINDOWS\\locked.ini error 5");
  EXPECT_EQ(ev[2], "profile write failed: C:\\WINDOWS\\owned.ini error 5");
}

TEST_F(Profile, AReadOnlyFileIsNotChanged) {
  const std::string kept = "[S]\r\nkeep=1\r\n";
  write_win("C:\\WINDOWS\\ro.ini", kept);
  const auto file = host("C:\\WINDOWS\\ro.ini");
  // Mode bits do not stop root, and replacing a file by rename needs rights on the folder alone,
  // so the refusal has to come from the layer's own check.
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  ASSERT_TRUE(GetFileAttributes("C:\\WINDOWS\\ro.ini") & FILE_ATTRIBUTE_READONLY);
  EXPECT_FALSE(WritePrivateProfileString("S", "k", "v", "ro.ini"));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(WritePrivateProfileString("S", nullptr, nullptr, "ro.ini"));
  EXPECT_EQ(get("S", "keep", "?", 256, "ro.ini"), "1");
  // Made read-only while changes were collected: the flush fails and keeps them.
  write_win("C:\\WINDOWS\\late.ini", kept);
  ASSERT_TRUE(WritePrivateProfileString("S", "a", "1", "late.ini"));
  ASSERT_TRUE(WritePrivateProfileString("S", "b", "2", "late.ini"));
  const auto late = host("C:\\WINDOWS\\late.ini");
  // Holds a=1, which was written at once, but not b=2, which is still in memory. The failed flush
  // must leave exactly this on disk while reads go on seeing b.
  const std::string written = *read_host(late);
  ASSERT_EQ(::chmod(late.c_str(), 0444), 0);
  EXPECT_FALSE(WritePrivateProfileString(nullptr, nullptr, nullptr, "late.ini"));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(*read_host(late), written);
  EXPECT_EQ(get("S", "b", "?", 256, "late.ini"), "2");
  EXPECT_EQ(*read_host(file), kept);
  // The refused write and the refused section delete on ro.ini, and the failed flush on late.ini.
  EXPECT_EQ(events().size(), 3u);
}

// Another user's file that this user may read but not write, in a folder this user may
// write: never replaced by this user's copy, though the rename would be allowed.
TEST_F(Profile, AFileAnotherUserOwnsIsNeverWrittenOver) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  const std::string kept = "[S]\r\nkeep=1\r\n";
  write_win("C:\\WINDOWS\\theirs.ini", kept);
  const auto file = host("C:\\WINDOWS\\theirs.ini");
  ASSERT_EQ(::chown(file.c_str(), 0, 0), 0);
  ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
  auto status = plat::testing::run_child(
      [] {
        char buf[16];
        GetPrivateProfileString("S", "keep", "none", buf, sizeof buf, "theirs.ini");
        if (std::strcmp(buf, "1") != 0) return 1;
        // The attribute does not foretell the result: it is clear here, yet the writes below are
        // refused.
        if (GetFileAttributes("C:\\WINDOWS\\theirs.ini") & FILE_ATTRIBUTE_READONLY) return 2;  // as Windows shows it
        for (const char* k : {"a", "b"}) {
          if (WritePrivateProfileString("S", k, "v", "theirs.ini")) return 3;
          if (GetLastError() != ERROR_ACCESS_DENIED) return 4;
        }
        if (WritePrivateProfileString("S", nullptr, nullptr, "theirs.ini") || GetLastError() != ERROR_ACCESS_DENIED)
          return 5;
        return 0;
      },
      true);
  if (!status) GTEST_SKIP() << "no unprivileged user to run the child as";
  EXPECT_TRUE(exited_with(status, 0)) << *status;
  EXPECT_EQ(*read_host(file), kept);
  struct stat st{};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // Unchanged content is not enough: a replacement made by the child would belong to the child's
  // user, even with the same bytes in it.
  EXPECT_EQ(st.st_uid, 0u);
  auto ev = events();
  ASSERT_EQ(ev.size(), 3u);
  EXPECT_EQ(ev[0], "profile write failed: C:\\WINDOWS\\theirs.ini error 5");
}

TEST_F(Profile, ProcessesCreatingOneFileUnderNamesOfDifferentCaseMakeOneFile) {
  constexpr int kRounds = 10, kWrites = 5;
  for (int round = 0; round < kRounds; ++round) {
    const std::string base = "C:\\Case" + std::to_string(round);
    // For round 0 these are C:\Case0.ini and C:\CASE0.INI. Each round takes a new name, so both
    // children race to create the file again.
    const std::string spellings[] = {base + ".ini", base.substr(0, 3) + "CASE" + std::to_string(round) + ".INI"};
    auto statuses = plat::testing::run_children_together(2, [&](int p) {
      int bad = 0;
      for (int i = 0; i < kWrites; ++i) {
        std::string k = "p" + std::to_string(p) + "k" + std::to_string(i);
        bad |= !WritePrivateProfileString("S", k.c_str(), "1", spellings[p].c_str());
      }
      bad |= !WritePrivateProfileString(nullptr, nullptr, nullptr, spellings[p].c_str());
      return bad;
    });
    for (int status : statuses) EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(root() / "C"))
      files += plat::paths::iequal(e.path().filename().string(), "case" + std::to_string(round) + ".ini");
    // The host may keep names that differ in case apart, so two creators could each make a file.
    // The count ignores case and would then be 2.
    EXPECT_EQ(files, 1) << "round " << round;
    std::vector<char> buf(4096);
    GetPrivateProfileString("S", nullptr, "", buf.data(), 4096, spellings[0].c_str());
    // Both children's 5 keys must be in the one file, 10 in all; fewer would mean that one creator
    // had overwritten the other's.
    EXPECT_EQ(names(buf.data()).size(), static_cast<size_t>(2 * kWrites)) << "round " << round;
  }
}

}  // namespace
