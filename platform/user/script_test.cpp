// Scripts: key names, and lines that are not understood (reported with their line
// number and left out while the rest of the script runs).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/core/fixture.h"
#include "testing/programs/runner.h"
#include "user/host.h"
#include "user/script.h"
#include "winapi.h"

namespace {

// Checks how key names and script lines are read, first through direct calls to vk_from_name and
// parse, then by running a small window program under a script. That program counts the A keys it
// receives and returns the count, so its exit code shows which lines were carried out.
class Scripts : public plat::testing::TempRoot {};

// The expected value 0 means the name is refused. The cases sit on both sides of each limit: F16
// and F17, vk255 and vk256, and numbers too long for an int. Mixed spellings such as "f16" and
// "VK255" show that case does not matter.
TEST(KeyNames, NumbersInNamesAreReadWithoutOverflow) {
  struct Case {
    const char* name;
    int vk;
  } cases[] = {
      {"F1", VK_F1}, {"f16", 0x7F}, {"F01", VK_F1}, {"F0", 0}, {"F17", 0}, {"F10000000009", 0},
      {"F99999999999999999999", 0}, {"F1x", 0}, {"vk65", 65}, {"VK255", 255}, {"vk0", 0}, {"vk256", 0},
      {"vk99999999999", 0}, {"vk", 0}, {"vkA", 0}, {"numpad7", VK_NUMPAD7}, {"Escape", VK_ESCAPE},
  };
  for (const Case& c : cases) EXPECT_EQ(plat::user::vk_from_name(c.name), c.vk) << c.name;
}

TEST(ScriptParse, BadLinesAreReportedWithTheirNumbersAndLeftOut) {
  plat::script::Script s;
  std::vector<std::string> errors;
  EXPECT_FALSE(plat::script::parse("at 0 key F10000000009\n"
                                   "at 5 keydown vk99999999999\n"
                                   "# a comment\n"
                                   "at 10 key A\n"
                                   "at 20 text \"open\n"
                                   "at x key A\n"
                                   "at 30 move 1 2\n",
                                   s, errors));
  ASSERT_EQ(errors.size(), 4u);
  // rfind with position 0 matches only at the start, so this tests the prefix and leaves the
  // wording of the reason open.
  EXPECT_EQ(errors[0].rfind("line 1: ", 0), 0u) << errors[0];
  EXPECT_EQ(errors[1].rfind("line 2: ", 0), 0u) << errors[1];
  EXPECT_EQ(errors[2].rfind("line 5: ", 0), 0u) << errors[2];
  EXPECT_EQ(errors[3].rfind("line 6: ", 0), 0u) << errors[3];
  ASSERT_EQ(s.actions.size(), 2u);
  EXPECT_EQ(s.actions[0].line, 4);
  EXPECT_EQ(s.actions[1].line, 7);
  // The same objects are passed again, which also shows that parse clears the results of an
  // earlier call.
  EXPECT_TRUE(plat::script::parse("at 1 key F3\n\n", s, errors));
  EXPECT_TRUE(errors.empty());
}

TEST_F(Scripts, AProgramRunsTheLinesThatAreUnderstood) {
  // Static, because the window procedure must be a lambda without captures to convert to a
  // function pointer.
  static int keys_seen;
  keys_seen = 0;
  auto winmain = [](HINSTANCE, HINSTANCE, LPSTR, int) -> int {
    WNDCLASS wc{};
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      if (m == WM_KEYDOWN && w == 'A') ++keys_seen;
      if (m == WM_KEYDOWN && w == VK_ESCAPE) DestroyWindow(h);
      // The count travels as the quit code: PostQuitMessage puts it in the wParam of WM_QUIT,
      // which the program returns.
      if (m == WM_DESTROY) PostQuitMessage(keys_seen);
      return DefWindowProc(h, m, w, l);
    };
    wc.lpszClassName = "ScriptKeys";
    RegisterClass(&wc);
    HWND h = CreateWindow("ScriptKeys", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    SetFocus(h);
    MSG m;
    while (GetMessage(&m, nullptr, 0, 0)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
    return static_cast<int>(m.wParam);
  };
  ::testing::internal::CaptureStderr();
  int code = plat::testing::run_in_process(winmain, {},
                                           "at 100 key F10000000009\n"
                                           "at 200 key A\n"
                                           "at 300 fly away\n"
                                           "at 400 key A\n"
                                           "at 500 key Escape\n"
                                           "at 900 expect-exit 2\n");
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 2);
  EXPECT_NE(err.find("line 1: "), std::string::npos) << err;
  EXPECT_NE(err.find("line 3: "), std::string::npos) << err;
  EXPECT_EQ(err.find("line 2: "), std::string::npos) << err;
  // The rest of the script still decides: here the program ends otherwise than expected.
  EXPECT_EQ(plat::testing::run_in_process(winmain, {}, "at 10 bogus\nat 20 key Escape\nat 90 expect-exit 5\n"), 99);
}

}  // namespace
