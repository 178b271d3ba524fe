// The options in CONTROL.INI and the custom list: defaults, ranges, round trips, the
// password's stored form and its one-time migration, malformed files.
#include <gtest/gtest.h>

#include "settings.h"
#include "showlist.h"
#include "testing/core/fixture.h"
#include "winapi.h"

namespace {

using namespace didudo;

class DidudoSettings : public plat::testing::TempRoot {
 protected:
  // Writes a key straight into the file, past WriteOptions, so that a test can plant values the
  // program itself would not write.
  void put(const char* key, const char* value) { WritePrivateProfileString(kSection, key, value, kControlIni); }
};

// Nothing is written first, so what comes back is the member initialisers of Options and
// FontChoice.
TEST_F(DidudoSettings, MissingFileGivesTheStatedDefaults) {
  Options o = ReadOptions();
  EXPECT_EQ(o.logo_text, "Lumivox Savers!");
  EXPECT_EQ(o.message_text, "I'll be back in 10 minutes!");
  EXPECT_EQ(o.password, "NONE");
  EXPECT_FALSE(PasswordIsSet(o));
  for (const FontChoice* f : {&o.msg_font, &o.logo_font, &o.text_font}) {
    EXPECT_EQ(f->name, "MS Sans Serif");
    EXPECT_EQ(f->color, 255);
  }
  // The tables now give 48; the bound fails once more than three keys are lost.
  EXPECT_GE(OptionKeyCount(), 45);
}

// Each bad value falls back to the default; good values at the ends of a range stay.
TEST_F(DidudoSettings, ValuesAreHeldToTheirRanges) {
  // Expected fallbacks are taken from a default Options, so a changed default needs no change
  // here.
  const Options def;
  struct { const char* key; const char* text; int Options::*field; int want; } cases[] = {
      {"Movie Ops", "3", &Options::movie_ops, 3},        {"Movie Ops", "4", &Options::movie_ops, def.movie_ops},
      {"BackGround", "-1", &Options::background, -1},    {"BackGround", "-2", &Options::background, def.background},
      {"Logo Status", "6", &Options::logo_status, 6},    {"Logo Status", "x", &Options::logo_status, def.logo_status},
      {"Pic Speed", " 50 ", &Options::pic_speed, 50},    {"Pic Speed", "0", &Options::pic_speed, def.pic_speed},
      {"Movie Size", "99999999999999", &Options::movie_size, def.movie_size},
      {"Calendar", "15", &Options::calendar, 15},        {"Calendar", "", &Options::calendar, def.calendar},
      {"Time Amount", "1.5", &Options::time_amount, def.time_amount},
  };
  // The cases share one file and run in order. "Movie Ops" is first 3 and then 4, and the second
  // must give the default 1, not the 3 read before.
  for (auto c : cases) {
    put(c.key, c.text);
    EXPECT_EQ(ReadOptions().*c.field, c.want) << c.key << "=" << c.text;
  }
  put("Movie Volume", "Loud");
  put("Time Style", "Seconds");
  // 500 points is above the limit of 96, so the size stays at its default.
  put("Msg FontSize", "500");
  // 65280 is 0xFF00, inside the colour range that ends at 0xFFFFFF.
  put("Logo FontColor", "65280");
  Options o = ReadOptions();
  EXPECT_EQ(o.movie_volume, def.movie_volume);
  EXPECT_EQ(o.time_style, "Seconds");
  EXPECT_EQ(o.msg_font.size, def.msg_font.size);
  EXPECT_EQ(o.logo_font.color, 65280);
}

TEST_F(DidudoSettings, EveryKeyComesBackAfterAWrite) {
  Options o;
  o.movie_volume = "High";
  o.time_format = "SMPTE - 30 Drop";
  o.background = 4;
  o.text_status = 2;
  // The equals sign, semicolon and brackets have a meaning in an INI file and must survive inside
  // a value.
  o.text_text = "Scrolling = text; with [brackets]";
  o.logo_picture = "C:\\PICS\\logo.bmp";
  // In member order: name, size, colour, bold, italic, strike, under.
  o.text_font = FontChoice{"Arial", 30, 0xFF00, 1, 1, 0, 1};
  o.time_style = "Seconds";
  o.time_amount = 999;
  WriteOptions(o);
  Options r = ReadOptions();
  EXPECT_EQ(r.movie_volume, "High");
  EXPECT_EQ(r.time_format, "SMPTE - 30 Drop");
  EXPECT_EQ(r.background, 4);
  EXPECT_EQ(r.text_status, 2);
  EXPECT_EQ(r.text_text, o.text_text);
  EXPECT_EQ(r.logo_picture, o.logo_picture);
  EXPECT_EQ(r.text_font.name, "Arial");
  EXPECT_EQ(r.text_font.size, 30);
  EXPECT_EQ(r.text_font.under, 1);
  EXPECT_EQ(r.time_amount, 999);
  // Movie Status was never set above, so finding it shows that defaults are written too, and that
  // the bare file name lands in the Windows folder.
  EXPECT_EQ(profile("C:\\WINDOWS\\CONTROL.INI", kSection, "Movie Status").value_or("?"), "4");
}

TEST_F(DidudoSettings, PasswordIsKeptAsADigestAndPlainValuesMigrateOnce) {
  Options o;
  o.password = StoredPassword("Secret");
  EXPECT_EQ(o.password.find("Secret"), std::string::npos);
  EXPECT_TRUE(PasswordMatches(o, "Secret"));
  // Case counts in a password.
  EXPECT_FALSE(PasswordMatches(o, "secret"));
  EXPECT_EQ(StoredPassword(""), "NONE");

  // An empty value reads as no password, just like "NONE".
  put("Password", "");
  EXPECT_FALSE(PasswordIsSet(ReadOptions()));
  put("Password", "opensesame");
  Options old = ReadOptions();
  EXPECT_TRUE(MigratePassword(old));
  std::string stored = profile("C:\\WINDOWS\\CONTROL.INI", kSection, "Password").value_or("");
  // The file and the Options in memory must hold the same digest. It is salted, so making it twice
  // could give two different texts.
  EXPECT_EQ(stored, old.password);
  EXPECT_EQ(stored.find("opensesame"), std::string::npos);
  Options again = ReadOptions();
  // The second read finds a digest, so there is nothing left to migrate.
  EXPECT_FALSE(MigratePassword(again));
  EXPECT_TRUE(PasswordMatches(again, "opensesame"));
  EXPECT_FALSE(PasswordMatches(again, "wrong"));
}

TEST_F(DidudoSettings, ListRoundTripAndMalformedFiles) {
  ShowList l;
  l.files = {"C:\\PICS\\A.BMP", "Z:\\tmp\\clip.avi"};
  l.interval = 3;
  ASSERT_TRUE(WriteList(l));
  ShowList r = ReadList();
  EXPECT_EQ(r.files, l.files);
  EXPECT_EQ(r.interval, 3);
  // No temporary file may be left beside the list after a write.
  EXPECT_FALSE(read_win("C:\\WINDOWS\\Didudo.Ini.tmp"));

  // An interval of 0 gives the default of 10 seconds, and the missing File2 is passed over without
  // ending the list.
  write_win("C:\\WINDOWS\\Didudo.Ini", "[Custom List]\r\nInterval=0\r\nCount=3\r\nFile1=a.bmp\r\nFile3=c.bmp\r\n");
  r = ReadList();
  EXPECT_EQ(r.interval, 10);
  EXPECT_EQ(r.files, (std::vector<std::string>{"a.bmp", "c.bmp"}));
  // The length is given because the text starts with a zero byte, which would otherwise end it at
  // once.
  write_win("C:\\WINDOWS\\Didudo.Ini", std::string("\0\xff garbage", 10));
  EXPECT_TRUE(ReadList().files.empty());
}

// Case does not matter, but the whole extension must match, so ".movie" is not ".mov". A dot in a
// folder name does not make an extension.
TEST(DidudoKinds, FilesAreSortedByExtension) {
  struct { const char* path; Kind kind; } cases[] = {
      {"C:\\a.BMP", Kind::Picture}, {"a.jpg", Kind::Picture}, {"x\\y.Wav", Kind::Wave}, {"s.mid", Kind::Midi},
      {"m.MOV", Kind::Film},        {"m.movie", Kind::Unknown}, {"noext", Kind::Unknown}, {"d.dir\\f", Kind::Unknown}};
  for (auto c : cases) EXPECT_EQ(KindOf(c.path), c.kind) << c.path;
}

TEST(DidudoKinds, SoundLengthFromTheWaveHeader) {
  // Four bytes, lowest first, as RIFF files store numbers.
  auto u32 = [](std::uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  // Builds just the head of a wave file: the "fmt " chunk, if wanted a chunk to step over, and the
  // "data" chunk's stated size without its samples.
  auto wave = [&](std::uint32_t byte_rate, std::uint32_t data, bool extra_chunk) {
    std::string fmt = "fmt " + u32(16) + std::string("\x01\x00\x01\x00", 4) + u32(byte_rate) + u32(byte_rate) +
                      std::string("\x01\x00\x08\x00", 4);
    // Three bytes of content and one of padding, since RIFF chunks start at even offsets.
    std::string list = extra_chunk ? "LIST" + u32(3) + "abc" + std::string(1, '\0') : "";
    return "RIFF" + u32(100) + "WAVE" + fmt + list + "data" + u32(data);
  };
  // The length is data size over byte rate: 22050 / 11025 is 2 seconds, 441 / 44100 is 10 ms. The
  // head cut to 30 bytes ends in the middle of the byte rate, which fills bytes 28 to 31.
  struct { std::string head; long ms; } cases[] = {
      {wave(11025, 22050, false), 2000}, {wave(44100, 441, true), 10},   // odd chunk padded
      {wave(0, 100, false), 0},          {wave(1, 0xFFFFFFFFu, false), 0},  // no rate; more than a day
      {"RIFF....AVI ", 0},               {wave(8000, 8000, false).substr(0, 30), 0},
  };
  for (auto& c : cases) EXPECT_EQ(WaveLengthMs(c.head), c.ms) << c.head.size();
  // A head cut inside the "fmt " chunk: the bytes a second lie past its end and are
  // not read. Each cut is copied to a buffer of its own size, so a read past it is a
  // read outside the buffer.
  const std::string whole = wave(8000, 8000, false);
  // 12 bytes end just after "WAVE"; the "fmt " chunk ends at 12 + 8 + 16 = 36.
  for (size_t cut = 12; cut < 36; ++cut) {
    const std::string head(whole, 0, cut);
    EXPECT_EQ(WaveLengthMs(head), 0) << cut;
  }
}

}  // namespace
