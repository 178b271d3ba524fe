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

TEST_F(QuotesTest, RandomReadsStartAtTheDrawnEvenOffset) {
  // The reader seeds the generator from the time in seconds and starts at
  // (rand() mod (size / 2)) * 2. Each file below, of odd length, holds one record
  // that only a read starting exactly at that offset finds: its separators lie 696
  // bytes apart, so the 700-byte window holds both only from there. A start one
  // byte earlier misses the closing separator, one byte later the opening one.
  const int size = 4001;
  int checked = 0;
  for (int second = 0; checked < 6 && second < 60; ++second) {
    // A second of its own, far from those of the other tests, so the reader reseeds.
    Sleep(3600 * 1000);
    crt_srand(static_cast<unsigned>(plat_time(nullptr)));
    int offset = (crt_rand() % (size / 2)) * 2;
    if (offset + 700 > size) continue;
    std::string record = "drawn " + std::to_string(offset) + "#x";
    std::string file = std::string(static_cast<size_t>(offset), 'a') + "\r\n\r\n" + record;
    file += std::string(static_cast<size_t>(offset + 696) - file.size(), 'b') + "\r\n\r\n";
    file += std::string(static_cast<size_t>(size) - file.size(), 'c');
    ASSERT_EQ(file.size(), static_cast<size_t>(size));
    put(file);
    EXPECT_EQ(ReadRandomQuote(), 1);
    EXPECT_EQ(std::string(quoteText), "drawn " + std::to_string(offset)) << "offset " << offset;
    EXPECT_EQ(std::string(authorText), "x" + std::string(kAuthorMax - 1, 'b'));
    ++checked;
  }
  EXPECT_EQ(checked, 6);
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
