#include "quotes.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/core/fixture.h"

namespace {

const char kFile[] = "C:\\WINDOWS\\SYSTEM\\quotes.dat";

class QuotesTest : public plat::testing::TempRoot {
 protected:
  void SetUp() override {
    TempRoot::SetUp();
    checksumBad = FALSE;
    readOffset = 0;
  }
  void put(const std::string& content) { plat::testing::write_win_file(kFile, content); }
  std::string notice(UINT id) {
    char buf[400];
    LoadString(GetModuleHandle(nullptr), id, buf, sizeof buf);
    return buf;
  }
};

TEST_F(QuotesTest, InOrderReadingWalksTheRecordsAndStartsAgain) {
  put("Header\r\n\r\nFirst quote#Author\r\n\r\nSecond quote\r\n");
  ASSERT_EQ(ReadSequentialQuote(readOffset), 1);
  EXPECT_STREQ(quoteText, "First quote");
  EXPECT_STREQ(authorText, "Author ");
  ASSERT_EQ(ReadSequentialQuote(readOffset), 1);
  EXPECT_STREQ(quoteText, "Second quote ");
  EXPECT_STREQ(authorText, "");
  EXPECT_EQ(readOffset, 0u);
  ASSERT_EQ(ReadSequentialQuote(readOffset), 1);
  EXPECT_STREQ(quoteText, "First quote");
}

TEST_F(QuotesTest, RecordTextIsJoinedAndCut) {
  struct Case {
    std::string record;
    std::string quote;
    std::string author;
  } cases[] = {
      {"one\r\ntwo\r\nthree", "one two three ", ""},
      {"q#" + std::string(150, 'a'), "q", std::string(99, 'a')},
      {std::string(400, 'x'), std::string(350, 'x'), ""},
      {"a#b#c", "a", "b#c "},
  };
  for (const Case& c : cases) {
    put("H\r\n\r\n" + c.record + "\r\n\r\nnext\r\n");
    readOffset = 0;
    ASSERT_EQ(ReadSequentialQuote(readOffset), 1) << c.record;
    EXPECT_EQ(quoteText, c.quote) << c.record;
    EXPECT_EQ(authorText, c.author) << c.record;
  }
}

TEST_F(QuotesTest, EndOfFileAndEmptyFileReportMinusTwo) {
  put("H\r\n\r\nonly\r\n");
  readOffset = 5000;
  EXPECT_EQ(ReadSequentialQuote(readOffset), -2);
  put("");
  readOffset = 0;
  EXPECT_EQ(ReadSequentialQuote(readOffset), -2);
  EXPECT_EQ(ReadRandomQuote(), 1);
  EXPECT_STREQ(quoteText, "");
  EXPECT_EQ(QuotesChecksum(), 0);
}

TEST_F(QuotesTest, MissingOrChangedFileGivesTheNotices) {
  EXPECT_EQ(QuotesChecksum(), 0);
  EXPECT_EQ(ReadSequentialQuote(readOffset), 1);
  EXPECT_EQ(quoteText, notice(IDS_FILE_MISSING));
  EXPECT_EQ(authorText, notice(IDS_NOTICE_AUTHOR));
  EXPECT_EQ(ReadRandomQuote(), 1);
  EXPECT_EQ(quoteText, notice(IDS_FILE_MISSING));

  put("H\r\n\r\nq#a\r\n\r\n");
  checksumBad = TRUE;
  EXPECT_EQ(ReadSequentialQuote(readOffset), 1);
  EXPECT_EQ(quoteText, notice(IDS_FILE_CHANGED));
  EXPECT_EQ(authorText, notice(IDS_NOTICE_AUTHOR));
}

TEST_F(QuotesTest, ChecksumSumsSignExtendedEvenBytes) {
  // Bytes at even offsets: 'A' (65), 0xFF (-1), 'C' (67); the odd ones are ignored.
  put(std::string("A\x7f\xff\x7f" "C", 5));
  EXPECT_EQ(QuotesChecksum(), (65 - 1 + 67) & 0x7FFF);
  put(std::string(1, '\x80'));
  EXPECT_EQ(QuotesChecksum(), static_cast<WORD>(-128) & 0x7FFF);
}

TEST_F(QuotesTest, ShippedFileMatchesTheDefaultChecksum) {
  auto shipped = plat::testing::read_host_file(PROGRAM_SOURCE_DIR "/quotes.dat");
  ASSERT_TRUE(shipped);
  put(*shipped);
  EXPECT_EQ(QuotesChecksum(), kShippedChecksum);
}

TEST_F(QuotesTest, RandomReadsStartAtEvenOffsetsAndFindWholeRecords) {
  // Records of one odd-length size: any even start finds a whole record in 700 bytes.
  std::string file = "H";
  for (int i = 0; i < 40; ++i) file += "\r\n\r\nquote " + std::to_string(100 + i) + "#x";
  file += "\r\n\r\n";
  put(file);
  int found = 0;
  for (int i = 0; i < 20; ++i) {
    ReadRandomQuote();
    std::string q = quoteText;
    if (q.empty()) continue;
    ++found;
    EXPECT_EQ(q.rfind("quote 1", 0), 0u) << q;
    EXPECT_STREQ(authorText, "x ");
  }
  EXPECT_GT(found, 0);
}

TEST_F(QuotesTest, RandomReadsReachBeyond64KiB) {
  // A large file whose records are numbered by their place: some random reads must
  // come from past 64 KiB, and retries within one second read other places.
  std::string file = "H";
  int n = 0;
  while (file.size() < 200000) file += "\r\n\r\n" + std::to_string(n++) + "#";
  file += "\r\n\r\n";
  put(file);
  bool beyond = false;
  std::string first;
  bool differs = false;
  for (int i = 0; i < 40; ++i) {
    ReadRandomQuote();
    if (!*quoteText) continue;
    int number = std::stoi(quoteText);
    if (number > 10000) beyond = true;  // records past about 80 KiB
    if (first.empty()) first = quoteText;
    else if (first != quoteText) differs = true;
  }
  EXPECT_TRUE(beyond);
  EXPECT_TRUE(differs);
}

TEST_F(QuotesTest, TinyFileDoesNotDivideByZero) {
  put("x");
  EXPECT_EQ(ReadRandomQuote(), 1);
  EXPECT_STREQ(quoteText, "");
}

}  // namespace
