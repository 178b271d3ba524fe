// Opening web addresses: only http and https addresses without blanks or control
// characters are accepted; headless each is an event and nothing starts.
#include <gtest/gtest.h>

#include "shell/open_address.h"
#include "testing/core/fixture.h"

namespace {

class OpenAddress : public plat::testing::TempRoot {};

TEST_F(OpenAddress, AcceptsWebAddressesOnly) {
  struct Case {
    const char* url;
    bool ok;
  } cases[] = {
      {"https://www.example.org/", true},   {"HTTP://example.org/a?b=c&d", true},
      {"http://", false},                   {"ftp://example.org/", false},
      {"file:///etc/passwd", false},        {"javascript:alert(1)", false},
      {"http://a b.org/", false},           {"http://a.org/\n--help", false},
      {"-http://a.org/", false},            {"", false},
  };
  for (auto c : cases) EXPECT_EQ(plat::shell::open_address(c.url), c.ok) << c.url;
  auto ev = events();
  ASSERT_EQ(ev.size(), std::size(cases));
  EXPECT_EQ(ev[0], "open address https://www.example.org/");
  EXPECT_EQ(ev[3], "open address ftp://example.org/ -> refused");
}

}  // namespace
