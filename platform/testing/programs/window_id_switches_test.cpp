// Every program takes the window id of "/p" and "/a" in decimal and in hexadecimal
// after 0x, and stops with a message and exit code 1 on "/p" without a usable id
// (unless its own rules give that a meaning).
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "testing/core/fixture.h"
#include "testing/programs/runner.h"

namespace {

struct Program {
  const char* name;
  bool reads_preview_switch_itself;  // "/p" alone or with a word has its own meaning
};

const Program kPrograms[] = {
    {"mordavin.scr", false}, {"tindrel.scr", false},  {"veruvi.scr", false},   {"quelbrin.scr", false},
    {"tazmerel.scr", false}, {"nevastra.scr", false}, {"quarnix.scr", false},  {"brx.scr", false},
    {"GLIMMORA.EXE", true},  {"OVRELLIX.SCR", false}, {"dresmond.scr", false}, {"Duzev.eri", false},
    {"zelkor32.scr", false}, {"vaultrin.scr", false}, {"Vozo.scr", true},      {"delvanor.scr", false},
    {"scorvik.scr", false},  {"Didudo.Scr", false},   {"kwss.exe", false},     {"kwentray.exe", false},
    {"ovrellsetup", false},  {"platform-demo", false},
};

void PrintTo(const Program& p, std::ostream* os) { *os << p.name; }

class WindowIdSwitches : public plat::testing::TempRoot, public ::testing::WithParamInterface<Program> {};

TEST_P(WindowIdSwitches, PreviewWithoutAUsableIdStops) {
  const Program& p = GetParam();
  if (p.reads_preview_switch_itself) GTEST_SKIP() << p.name << " reads \"/p\" without an id itself";
  for (const std::vector<std::string>& args : {std::vector<std::string>{"/p"}, {"/p", "banana"}, {"-p", "0x"},
                                               {"/p:12z"}}) {
    SCOPED_TRACE(args.back());
    auto r = plat::testing::run_child(p.name, args, "at 1000 expect-exit 0\n", 30000);
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_NE(r.output.find("window"), std::string::npos) << r.output;
  }
}

// The same id in either form gives the same run (the window named is no window of
// the program's: headless, a stand-in of the host's window).
TEST_P(WindowIdSwitches, HexadecimalIdsAreTakenAsDecimalOnes) {
  const Program& p = GetParam();
  struct Case {
    std::vector<std::string> decimal, hex;
    const char* script;
  } cases[] = {
      {{"/p", "2097153"}, {"/p", "0x200001"}, "at 1500 expect-exit 0\n"},
      {{"/p:2097153"}, {"/p:0X200001"}, "at 1500 expect-exit 0\n"},
      {{"/a", "4711"}, {"/a", "0x1267"}, "at 500 dlg click 2\nat 1500 expect-exit 0\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hex[0]);
    auto dec = plat::testing::run_child(p.name, c.decimal, c.script, 30000);
    auto hex = plat::testing::run_child(p.name, c.hex, c.script, 30000);
    EXPECT_NE(dec.exit_code, -1) << dec.output;
    EXPECT_EQ(hex.exit_code, dec.exit_code) << hex.output;
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, WindowIdSwitches, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<Program>& info) {
                           std::string n;
                           for (const char* c = info.param.name; *c; ++c)
                             n += (std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_');
                           return n;
                         });

}  // namespace
