// The forms run time: numbers, errors and End, events with places in twips, timers
// with DoEvents re-entrance and modal forms, settings and pictures.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "frameworks/forms/forms.h"
#include "testing/core/fixture.h"
#include "testing/programs/runner.h"

namespace {

using namespace forms;

// InStr counts places from 1 and begins the search at the given start. In "abcabc" a start of 3
// passes over the "bc" at 2 and finds the one at 5. Empty search text yields the start itself, a
// start past the end yields 0, and a start of 0 raises an error.
TEST(FormsText, LCaseAndInStr) {
  EXPECT_EQ(LCase("/S Foo-Ä"), "/s foo-Ä");  // ASCII letters only
  struct Case {
    const char* text;
    const char* what;
    int start, at;
  } cases[] = {{"/s", "/s", 1, 1}, {"x /c:123", "/c", 1, 3}, {"abcabc", "bc", 3, 5},
               {"abc", "d", 1, 0},  {"abc", "", 2, 2},       {"abc", "a", 5, 0}};
  for (const Case& c : cases) EXPECT_EQ(InStr(c.text, c.what, c.start), c.at) << c.text << " " << c.what;
  EXPECT_THROW(InStr("abc", "a", 0), RuntimeError);
}

TEST(FormsNumbers, IntFloorsAndIntegersRoundHalfToEven) {
  // Int goes down to the next whole number, so -2.7 becomes -3 and -0.5 becomes -1. CInt and CLng
  // send an exact half to the even neighbour: 0.5 gives 0, 1.5 gives 2, 2.5 gives 2. The last row,
  // 32767.4, still rounds to the largest 16-bit value.
  struct { double v; double int_; int cint; } cases[] = {
      {2.7, 2, 3},   {-2.7, -3, -3}, {0.5, 0, 0},   {1.5, 1, 2},  {2.5, 2, 2},
      {-0.5, -1, 0}, {-1.5, -2, -2}, {-2.5, -3, -2}, {3.49, 3, 3}, {32767.4, 32767, 32767}};
  for (auto c : cases) {
    EXPECT_EQ(Int(c.v), c.int_) << c.v;
    EXPECT_EQ(CInt(c.v), c.cint) << c.v;
    EXPECT_EQ(CLng(c.v), c.cint) << c.v;
  }
  // 16-bit overflow is an error; the 32-bit form keeps positions of wide screens.
  for (double v : {32767.5, -32768.6, 40000.0}) {
    // The range applies to the rounded value: 32767.5 is a half and goes to the even 32768, one
    // too many, and -32768.6 goes to -32769, one too few.
    try {
      CInt(v);
      ADD_FAILURE() << v;
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.Number(), 6);
    }
  }
  // 46500 would not fit CInt's 16 bits, while 3e9 is beyond the 2147483647 that CLng can hold.
  EXPECT_EQ(CLng(3000 * 15.5), 46500);
  EXPECT_THROW(CLng(3e9), RuntimeError);
  EXPECT_EQ(TwipsPerPixelX(), 15);
  // Division by 15 rounds down, not toward zero as C++ integer division does: 44999 gives 2999, -1
  // gives -1 and -16 gives -2. Places just left of or above the origin thus stay apart from pixel
  // 0.
  struct { int twips, px; } tw[] = {{0, 0}, {14, 0}, {15, 1}, {44999, 2999}, {-1, -1}, {-15, -1}, {-16, -2}};
  for (auto t : tw) EXPECT_EQ(TwipsToPixels(t.twips), t.px) << t.twips;
}

TEST(FormsNumbers, RndIsTheRunTimeGeneratorAndRandomizeSeedsIt) {
  SetRndState(0x50000);
  std::uint32_t x = 0x50000;
  for (int i = 0; i < 5; ++i) {
    // The expected sequence is worked out independently of Rnd. Unsigned wrap at 32 bits does no
    // harm, as only the low 24 bits are kept. In the first step the product leaves 0xF10000;
    // adding 0xC39EC3 and masking gives 0xB49EC3, so Rnd must return about 0.7055.
    x = (x * 1140671485u + 12820163u) & 0xFFFFFF;
    float r = Rnd();
    // A 24-bit state fits a float exactly, so even the largest, 0xFFFFFF, divided by 2^24 stays
    // below 1.
    EXPECT_FLOAT_EQ(r, static_cast<float>(x) / 16777216.0f);
    EXPECT_GE(r, 0.0f);
    EXPECT_LT(r, 1.0f);
  }
  SetRndState(0x50000);
  Randomize(1234.5);
  float a = Rnd(), b = Rnd();
  // The state is put back before the second seeding as well, so the comparison holds whether or
  // not Randomize mixes the earlier state into the new one.
  SetRndState(0x50000);
  Randomize(1234.5);
  EXPECT_EQ(Rnd(), a);
  EXPECT_EQ(Rnd(), b);
  Randomize(99.0);
  EXPECT_NE(Rnd(), a);
}

TEST(FormsErrors, ResumeNextSkipsOnlyTheFailingStatementAndNeverCatchesEnd) {
  std::vector<int> ran;
  ResumeNext on_error;
  // The calls chain on one object, which runs the statements in order and keeps the error number.
  // Raise leaves its lambda before 99 is pushed, yet the next statement still runs. The
  // out_of_range from at(5) is recorded as 5 and replaces the 53.
  on_error([&] { ran.push_back(1); })
      ([&] { Raise(53); ran.push_back(99); })
      ([&] { ran.push_back(2); })
      ([&] { (void)std::string("x").at(5); });
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  EXPECT_EQ(on_error.Err(), 5);  // the last failure counts
  on_error.Clear();
  EXPECT_EQ(on_error.Err(), 0);
  // End works by throwing EndProgram, which has to pass through ResumeNext; if it were swallowed
  // like a run-time error, the program would carry on with its next statement.
  EXPECT_THROW(on_error([] { End(); }), EndProgram);
  try {
    LoadPicture("C:\\nowhere\\none.bmp");
    ADD_FAILURE();
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number(), 53);
    EXPECT_STREQ(e.what(), "File not found");
  }
}

// ---- Whole programs in-process --------------------------------------------------------

std::function<void()> program_start;
// Global because the handlers of several tests write to it; SetUp empties it, so entries of one
// test cannot show up in the next.
std::vector<std::string> trace;

// Has the signature of WinMain and so can capture nothing; the start routine reaches it through
// the global program_start, which a test must set before run_in_process.
int WINAPI TestMain(HINSTANCE, HINSTANCE, LPSTR cmd, int) { return RunProgram(cmd, program_start); }

class FormsRun : public plat::testing::TempRoot {
 protected:
  void SetUp() override {
    TempRoot::SetUp();
    trace.clear();
  }
  void TearDown() override {
    // The stored lambda refers to locals of the test body, which are already gone here, so it is
    // dropped before anything could call it.
    program_start = nullptr;
    TempRoot::TearDown();
  }
};

// A solid bitmap picture of w × h pixels.
Picture solid(int w, int h, COLORREF c) {
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  // Made to match the screen, not the memory DC: a new memory DC holds a monochrome bitmap, and a
  // bitmap compatible with it would lose the colour.
  HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(mem, bmp);
  RECT r{0, 0, w, h};
  HBRUSH b = CreateSolidBrush(c);
  FillRect(mem, &r, b);
  DeleteObject(b);
  // The bitmap has to leave the DC before the Picture gets it, since a bitmap can be selected into
  // just one DC at a time. It is not deleted here, as the returned Picture goes on using it.
  SelectObject(mem, old);
  DeleteDC(mem);
  return Picture::FromBitmap(bmp);
}

// Mouse places come in twips: relative to an image under the cursor, else to the
// form; clicks on an image go to the image, elsewhere to the form.
TEST_F(FormsRun, MouseEventsReportTwipsRelativeToTheControlUnderTheCursor) {
  Form form("frmMain");
  form.Border = BorderStyle::None;
  form.State = WindowState::Maximized;
  form.BackColor = 0x000000;
  Image img(&form, "imgSprite", 0);
  form.OnMouseMove = [](int, int, float x, float y) {
    trace.push_back("form " + std::to_string(int(x)) + "," + std::to_string(int(y)));
  };
  img.OnMouseMove = [](int, int, float x, float y) {
    trace.push_back("img " + std::to_string(int(x)) + "," + std::to_string(int(y)));
  };
  img.OnClick = [] { trace.push_back("img click"); };
  form.OnClick = [] { trace.push_back("form click"); };
  std::uint32_t inside = 0, beside = 0;
  // The pixels are read inside the key handler because the window must still be up; after End
  // nothing of the form is left to look at. The image covers x 100 to 119 and y 50 to 59, so
  // 105,55 lies inside it and 95,55 just to its left.
  form.OnKeyDown = [&](int& key, int) {
    inside = plat::testing::screen_pixel(105, 55);
    beside = plat::testing::screen_pixel(95, 55);
    if (key == VK_ESCAPE) End();
  };
  program_start = [&] {
    form.Load();
    img.SetPicture(solid(20, 10, RGB(255, 0, 0)));
    img.Move(100 * 15, 50 * 15);
    form.Show();
  };
  // The script speaks in pixels, the events in twips of 15 to a pixel. The move to 10,20 becomes
  // 150,300 on the form. The move to 105,52 is 5,2 from the image's corner and becomes 75,30. The
  // click at 110,55 hits the image, the one at 300,300 the form.
  int code = plat::testing::run_in_process(
      TestMain, {"/s"},
      "at 100 move 10 20\nat 200 move 105 52\nat 300 click left 110 55\nat 400 click left 300 300\n"
      "at 450 snap shots/forms_mouse.png\nat 500 key Escape\nat 900 expect-exit 0\n");
  EXPECT_EQ(code, 0);
  // screen_pixel has red in the high byte, unlike the COLORREF from RGB, where red is the low
  // byte.
  EXPECT_EQ(inside, 0xFF0000u);
  EXPECT_EQ(beside, 0x000000u);
  std::vector<std::string> want_in_order = {"form 150,300", "img 75,30", "img click", "form click"};
  size_t at = 0;
  // Looks for the wanted entries as a subsequence: further mouse moves between them are passed
  // over, but the order must hold.
  for (const auto& t : trace)
    if (at < want_in_order.size() && t == want_in_order[at]) ++at;
  EXPECT_EQ(at, want_in_order.size()) << ::testing::PrintToString(trace);
}

// A key handled while a timer event waits in DoEvents runs a modal form; the tick
// finishes after the modal form closes, the timer never runs inside itself, and End
// leaves from within the nested loops without any Unload event.
TEST_F(FormsRun, DoEventsInATimerEventRunsAModalFormThenTheTickFinishes) {
  Form main_form("frmSaver");
  main_form.State = WindowState::Maximized;
  main_form.Border = BorderStyle::None;
  main_form.KeyPreview = true;
  Timer tick(&main_form, 25);
  Form prompt("frmPrompt");
  prompt.Border = BorderStyle::FixedDialog;
  Timer close_prompt(&prompt, 200);
  int ticks = 0, depth = 0, max_depth = 0, prompts = 0;
  tick.OnTimer = [&] {
    ++ticks;
    // Raised on entry and lowered after DoEvents, so a tick started from within another would push
    // the maximum to 2.
    max_depth = std::max(max_depth, ++depth);
    trace.push_back("tick");
    Sleep(60);  // a tick longer than the interval: input arrives while one runs
    // Pending input is handled here, so the key handler, and with it the whole life of the modal
    // prompt, runs inside this call.
    DoEvents();
    trace.push_back("tick end");
    --depth;
  };
  close_prompt.OnTimer = [&] { Unload(prompt); };
  prompt.OnLoad = [&] { trace.push_back("prompt"); };
  main_form.OnUnload = [](int&) { trace.push_back("unload main"); };
  prompt.OnUnload = [](int&) { trace.push_back("unload prompt"); };
  main_form.OnKeyDown = [&](int& key, int) {
    // End throws, so for this key neither the prompt nor the lines after it run.
    if (key == 'E') End();
    tick.SetEnabled(false);
    ++prompts;
    // Returns only once the prompt is unloaded, which its own timer does after 200 ms; the
    // messages of the modal loop keep that timer going.
    prompt.Show(true);
    trace.push_back("prompt closed");
    tick.SetEnabled(true);
  };
  program_start = [&] { main_form.Show(); };
  int code = plat::testing::run_in_process(TestMain, {}, "at 300 key A\nat 1000 key E\nat 2000 expect-exit 0\n");
  EXPECT_EQ(code, 0) << ::testing::PrintToString(trace);
  EXPECT_EQ(prompts, 1);
  EXPECT_EQ(max_depth, 1);
  // Of the 1000 ms before the last key about 200 go to the prompt. A tick takes 60 ms plus a wait
  // of up to 25, which leaves room for about nine.
  EXPECT_GE(ticks, 8);
  // The tick that took the key ends only after the prompt has closed.
  auto find = [&](const std::string& s) { return std::find(trace.begin(), trace.end(), s) - trace.begin(); };
  auto closed = find("prompt closed");
  // Without the entry, find gives the size of the trace, and the index below would run past its
  // end.
  ASSERT_LT(closed, static_cast<long>(trace.size()));
  EXPECT_EQ(trace[closed + 1], "tick end");
  // The prompt loads directly after a "tick" with no "tick end" between, which shows that the key
  // was handled within the tick's DoEvents.
  EXPECT_EQ(trace[find("prompt") - 1], "tick");
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "unload prompt"), 1);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "unload main"), 0);  // End skips Unload
  EXPECT_FALSE(main_form.Loaded());
}

// Default and Cancel buttons answer Enter and Esc; a check box's Click runs when its
// value changes, from the user or from code.
TEST_F(FormsRun, DialogKeysAndControlEvents) {
  Form dlg("frmDialog");
  dlg.Border = BorderStyle::FixedDialog;
  dlg.Width = 4000, dlg.Height = 2000;
  TextBox text(&dlg, "txtPassword", 101);
  text.PasswordChar = '*';
  // Cuts the typed "abcdefg" to "abcde", which is what the OK handler then reads.
  text.MaxLength = 5;
  CheckBox check(&dlg, "chkPassword", 102, "Password Protected");
  CommandButton ok(&dlg, "cmdOK", 1, "&OK");
  ok.Default = true;
  CommandButton cancel(&dlg, "cmdCancel", 2, "&Cancel");
  cancel.Cancel = true;
  text.Move(100, 100, 2000, 300);
  check.Move(100, 500, 2000, 300);
  ok.Move(100, 1000, 1000, 400);
  cancel.Move(1200, 1000, 1000, 400);
  check.OnClick = [&] { trace.push_back("check " + std::to_string(check.Value())); };
  ok.OnClick = [&] { trace.push_back("ok " + text.Text()); };
  cancel.OnClick = [&] {
    trace.push_back("cancel");
    Unload(dlg);
  };
  program_start = [&] {
    dlg.Load();
    // Setting the value from code runs Click even before the dialog is shown, hence "check 1" as
    // the first entry. The later click by the user turns it back to 0.
    check.SetValue(1);
    dlg.Show(true);
    trace.push_back("closed");
  };
  // Return reaches OK through Default although the text box is being typed in, and Escape reaches
  // cmdCancel through Cancel. Its handler unloads the dialog, which lets the modal Show return and
  // "closed" follow.
  int code = plat::testing::run_in_process(
      TestMain, {}, "at 100 text abcdefg\nat 200 key Return\nat 300 dlg click 102\nat 400 key Escape\n");
  EXPECT_EQ(code, 0);
  EXPECT_EQ(trace, (std::vector<std::string>{"check 1", "ok abcde", "check 0", "cancel", "closed"}));
}

// A form destroyed while its windows are up (a local form left by End) loses its
// controls one by one, the last declared first: no event runs meanwhile, as a handler
// may reach a control that is already gone.
TEST_F(FormsRun, AFormTakenApartWithItsWindowsUpRunsNoEvent) {
  // Members are destroyed in reverse order, so second goes before first, and the Form base last.
  // If losing the focus still ran the handler while first is taken down, it would call SetEnabled
  // on a second that no longer exists.
  struct PasswordForm : Form {
    TextBox first{this, "txtOld", 101};
    TextBox second{this, "txtNew", 102};
    PasswordForm() : Form("frmPassword") {
      first.OnLostFocus = [this] {
        second.SetEnabled(false);
        trace.push_back("lost focus");
      };
    }
  };
  program_start = [&] {
    auto form = std::make_unique<PasswordForm>();
    form->first.Move(100, 100, 2000, 300);
    form->second.Move(100, 500, 2000, 300);
    form->Show();
    // Gives first the focus, so that its destruction is a real loss of focus and the handler would
    // have cause to run.
    form->first.SetFocus();
    form.reset();
    trace.push_back("gone");
  };
  EXPECT_EQ(plat::testing::run_in_process(TestMain, {}, "at 500 expect-exit 0\n"), 0);
  EXPECT_EQ(trace, (std::vector<std::string>{"gone"}));
}

// A control's own colours: the background brush follows a later change of BackColor.
TEST_F(FormsRun, ColouredLabelsFollowANewBackColor) {
  Form f("frmColours");
  Label label(&f, "lblFaster", 100, "Faster");
  label.HasColors = true;
  label.BackColor = 0x006000;
  label.Move(100, 100, 1500, 300);
  f.Show();
  auto painted = [&] {
    HDC dc = GetDC(label.hWnd());
    // Sends the form the question a static control asks before it paints. The answer comes in two
    // parts that must agree: the returned brush fills the area, and the DC's background colour
    // lies behind the text.
    auto brush = reinterpret_cast<HBRUSH>(SendMessage(f.hWnd(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                                      reinterpret_cast<LPARAM>(label.hWnd())));
    const COLORREF back = GetBkColor(dc);
    ReleaseDC(label.hWnd(), dc);
    LOGBRUSH lb{};
    // GetObject returns the number of bytes written, so a null or deleted brush fails here.
    EXPECT_EQ(GetObject(brush, sizeof lb, &lb), static_cast<int>(sizeof lb));
    EXPECT_EQ(back, lb.lbColor);
    return lb.lbColor;
  };
  EXPECT_EQ(painted(), 0x006000u);
  label.BackColor = 0xC0C0C0;
  EXPECT_EQ(painted(), 0xC0C0C0u);
  // Asked again without a change, the brush must still be alive and of the same colour.
  EXPECT_EQ(painted(), 0xC0C0C0u);
  Unload(f);
}

TEST_F(FormsRun, ABoldLabelWithoutASizeIsBoldInTheDialogSize) {
  Form about("frmAbout");
  Label line(&about, "lblAppName", 100, "Saver v 2.0", true);
  line.FontBold = true;
  LOGFONT lf{};
  program_start = [&] {
    about.Load();
    // The font is copied into lf while the label's window exists; the checks after the run use the
    // copy.
    GetObject(reinterpret_cast<HFONT>(SendMessage(line.hWnd(), WM_GETFONT, 0, 0)), sizeof lf, &lf);
    Unload(about);
  };
  EXPECT_EQ(plat::testing::run_in_process(TestMain, {}), 0);
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  // At 96 dots per inch, 8 points are 8 × 96 / 72 = 10.67, rounded to 11. The minus sign makes it
  // the height of the characters without internal leading.
  EXPECT_EQ(lf.lfHeight, -11);  // 8 points
}

TEST_F(FormsRun, SettingsRoundTripUnderTheProgramsKey) {
  EXPECT_EQ(GetSetting("Saver", "Options", "Speed", "3"), "3");
  SaveSetting("Saver", "Options", "Speed", "7");
  EXPECT_EQ(GetSetting("Saver", "Options", "Speed"), "7");
  EXPECT_EQ(plat::testing::registry_string(HKEY_CURRENT_USER,
                                           "Software\\VB and VBA Program Settings\\Saver\\Options", "Speed"),
            "7");
  DeleteSetting("Saver", "Options", "Speed");
  EXPECT_EQ(GetSetting("Saver", "Options", "Speed", "d"), "d");
  EXPECT_THROW(SaveSetting("", "Options", "Speed", "1"), RuntimeError);
}

// A 2 × 2 pixel BMP, 24 bits, bottom-up.
std::string tiny_bmp() {
  // 54 bytes of headers (14 and 40), then two rows of 8 bytes: two pixels take 6 bytes, and BMP
  // rows are padded to a multiple of four.
  std::string b(54 + 16, '\0');
  auto put32 = [&](size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
  };
  b[0] = 'B', b[1] = 'M';
  put32(2, static_cast<std::uint32_t>(b.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, 2);
  // A positive height means that the bottom row is stored first.
  put32(22, 2);
  b[26] = 1;
  b[28] = 24;
  // Bottom row blue, blue; top row red, green (pixels are blue, green, red).
  const unsigned char bottom[6] = {255, 0, 0, 255, 0, 0}, top[6] = {0, 0, 255, 0, 255, 0};
  std::memcpy(b.data() + 54, bottom, 6);
  std::memcpy(b.data() + 62, top, 6);
  return b;
}

// A 16 × 16 icon of 32 bits, all red, with an empty mask.
std::string tiny_ico() {
  std::string b;
  auto u16 = [&](unsigned v) { b.push_back(static_cast<char>(v)), b.push_back(static_cast<char>(v >> 8)); };
  auto u32 = [&](std::uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
  u16(0), u16(1), u16(1);
  // Header of 40 bytes, 1024 of colour and 64 of mask, 1128 together. A mask row needs 2 bytes for
  // 16 pixels but is padded to 4.
  const std::uint32_t image = 40 + 16 * 16 * 4 + 16 * 4;
  b.push_back(16), b.push_back(16), b.push_back(0), b.push_back(0);
  // The image starts at 22, after the 6-byte directory header and its one entry of 16 bytes.
  u16(1), u16(32), u32(image), u32(22);
  // The height is given as 32, twice the icon's own, because it counts the colour rows and the
  // mask rows together.
  u32(40), u32(16), u32(32), u16(1), u16(32), u32(0), u32(0), u32(0), u32(0), u32(0), u32(0);
  // Written low byte first, this becomes blue 0, green 0, red 255, alpha 255.
  for (int i = 0; i < 16 * 16; ++i) u32(0xFFFF0000u);
  b.append(16 * 4, '\0');
  return b;
}

TEST_F(FormsRun, LoadPictureReadsIcons) {
  write_win("C:\\PICS\\red.ico", tiny_ico());
  Picture p = LoadPicture("C:\\PICS\\red.ico");
  EXPECT_TRUE(p.Icon() != nullptr);
  EXPECT_EQ(p.WidthPixels(), 16);
  EXPECT_EQ(p.HeightPixels(), 16);
  // 30 bytes keep the directory whole but only 8 of the 40 header bytes, so the entry points at an
  // image that is cut off.
  write_win("C:\\PICS\\cut.ico", tiny_ico().substr(0, 30));
  EXPECT_THROW(LoadPicture("C:\\PICS\\cut.ico"), RuntimeError);
}

TEST_F(FormsRun, LoadPictureReadsBmpAndTellsErrorsApart) {
  write_win("C:\\PICS\\tiny.bmp", tiny_bmp());
  write_win("C:\\PICS\\bad.bmp", "not a picture");
  // 60 bytes leave both headers intact and end within the pixel rows, so the damage does not show
  // in the headers' signature or sizes alone.
  write_win("C:\\PICS\\short.bmp", tiny_bmp().substr(0, 60));
  // The name differs in case from the file written above and must still find it.
  Picture p = LoadPicture("C:\\PICS\\TINY.BMP");
  EXPECT_EQ(p.WidthPixels(), 2);
  EXPECT_EQ(p.HeightPixels(), 2);
  EXPECT_TRUE(LoadPicture("").Empty());
  for (const char* f : {"C:\\PICS\\bad.bmp", "C:\\PICS\\short.bmp"}) {
    try {
      LoadPicture(f);
      ADD_FAILURE() << f;
    } catch (const RuntimeError& e) {
      // A file that exists but cannot be read as a picture gives 481, apart from the 53 of a
      // missing file.
      EXPECT_EQ(e.Number(), 481) << f;
    }
  }
  // The top row: red then green.
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(mem, p.Bitmap());
  EXPECT_EQ(GetPixel(mem, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(mem, 1, 0), RGB(0, 255, 0));
  EXPECT_EQ(GetPixel(mem, 0, 1), RGB(0, 0, 255));
  // Takes the bitmap out of the DC before p goes out of scope, as GDI does not delete a bitmap
  // that is still selected.
  SelectObject(mem, old);
  DeleteDC(mem);
}

}  // namespace
