// The forms library: synchronised calls, thread start and stop, timers, form events,
// the canvas, icons, numbers and the settings wrappers.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "frameworks/vcl/vcl.h"
#include "testing/core/fixture.h"

namespace {

class VclTest : public plat::testing::TempRoot {
 protected:
  void SetUp() override {
    TempRoot::SetUp();
    vcl::Application().Initialize();
  }
  // Runs the message loop until `done` or the virtual clock passes `limit_ms`.
  template <class F>
  static bool loop_until(F done, DWORD limit_ms = 10000) {
    DWORD start = GetTickCount();
    while (!done()) {
      if (GetTickCount() - start > limit_ms) return false;
      vcl::Application().ProcessMessages();
      Sleep(1);
    }
    return true;
  }
};

// Counts steps handed to the main thread, pacing itself with a sleep.
class Stepper : public vcl::TThread {
 public:
  std::atomic<int> steps{0};
  std::atomic<int> off_main{0};
  std::atomic<bool> built{false};
  Stepper() { built = true; }

 protected:
  void Execute() override {
    while (!Terminated()) {
      Synchronize([this] {
        if (!vcl::IsMainThread()) ++off_main;
        ++steps;
      });
      Sleep(5);
    }
  }
};

TEST_F(VclTest, SynchronizedCallsRunOnTheMainThreadFromItsLoop) {
  auto t = vcl::StartThread<Stepper>();
  EXPECT_TRUE(t->built);
  ASSERT_TRUE(loop_until([&] { return t->steps >= 20; }));
  t->Stop();
  EXPECT_TRUE(t->Finished());
  EXPECT_EQ(t->off_main, 0);
  // Nothing runs after the join.
  int after = t->steps;
  vcl::Application().ProcessMessages();
  EXPECT_EQ(t->steps, after);
}

TEST_F(VclTest, AJoinFromTheMainThreadRunsTheCallTheWorkerWaitsOn) {
  // No message loop runs here: the worker is blocked in Synchronize until Stop's join
  // runs its call.
  auto t = vcl::StartThread<Stepper>();
  Sleep(50);
  t->Stop();
  EXPECT_TRUE(t->Finished());
  EXPECT_GE(t->steps, 1);
}

// A worker resting a minute between steps.
class Rester : public vcl::TThread {
 public:
  std::atomic<bool> resting{false};

 protected:
  void Execute() override {
    while (!Terminated()) {
      resting = true;
      Rest(60000);
    }
  }
};

TEST_F(VclTest, AStopEndsTheRestBetweenSteps) {
  auto t = vcl::StartThread<Rester>();
  ASSERT_TRUE(loop_until([&] { return t->resting.load(); }));
  const DWORD from = GetTickCount();
  t->Stop();
  EXPECT_TRUE(t->Finished());
  EXPECT_LT(GetTickCount() - from, 30000u);  // the virtual clock did not run to the rest's end
}

TEST_F(VclTest, AThreadRunsOnlyOnceStarted) {
  Stepper t;
  Sleep(100);
  vcl::Application().ProcessMessages();
  EXPECT_EQ(t.steps, 0);
  EXPECT_FALSE(t.Finished());
  t.Start();
  ASSERT_TRUE(loop_until([&] { return t.steps >= 1; }));
  // The destructor stops and joins it.
}

TEST_F(VclTest, TimersFireAtTheirIntervalWhileEnabled) {
  vcl::TTimer timer;
  int fired = 0;
  DWORD first = 0;
  timer.OnTimer = [&] {
    if (fired++ == 0) first = GetTickCount();
  };
  DWORD start = GetTickCount();
  timer.SetInterval(200);
  ASSERT_TRUE(loop_until([&] { return fired >= 3; }));
  EXPECT_GE(first - start, 190u);
  timer.SetEnabled(false);
  int seen = fired;
  DWORD until = GetTickCount() + 1000;
  loop_until([&] { return GetTickCount() > until; });
  EXPECT_EQ(fired, seen);
}

class EventForm : public vcl::TForm {
 public:
  int shows = 0, paints = 0, closes = 0;
  std::string last;
  vcl::TCloseAction answer = vcl::TCloseAction::Hide;
  EventForm() {
    BorderStyle = vcl::TBorderStyle::None;
    Width = 200;
    Height = 100;
    Left = 10;
    Top = 20;
    OnShow = [this] { ++shows; };
    OnPaint = [this] { ++paints; };
    OnClose = [this](vcl::TCloseAction& a) {
      ++closes;
      a = answer;
    };
    OnMouseDown = [this](vcl::TMouseButton b, vcl::TShiftState, int x, int y) {
      last = "down " + std::to_string(static_cast<int>(b)) + " " + std::to_string(x) + "," + std::to_string(y);
    };
    OnMouseMove = [this](vcl::TShiftState, int x, int y) {
      last = "move " + std::to_string(x) + "," + std::to_string(y);
    };
    OnKeyDown = [this](WORD& key, vcl::TShiftState) { last = "key " + std::to_string(key); };
  }
};

TEST_F(VclTest, FormsRunTheirEventsAndTheMainFormEndsTheApplication) {
  auto form = vcl::CreateForm<EventForm>();
  EXPECT_EQ(vcl::Application().MainForm(), form.get());
  form->Show();
  form->Show();
  EXPECT_EQ(form->shows, 1);
  EXPECT_TRUE(form->Visible());
  EXPECT_EQ(form->ClientWidth(), 200);
  vcl::Application().ProcessMessages();
  EXPECT_GE(form->paints, 1);

  struct Case {
    UINT msg;
    WPARAM wp;
    LPARAM lp;
    const char* seen;
  } cases[] = {
      {WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 7), "down 0 5,7"},
      {WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(1, 2), "down 1 1,2"},
      {WM_MOUSEMOVE, 0, MAKELPARAM(30, 40), "move 30,40"},
      {WM_KEYDOWN, 'A', 0, "key 65"},
  };
  for (const auto& c : cases) {
    SendMessage(form->Handle(), c.msg, c.wp, c.lp);
    EXPECT_EQ(form->last, c.seen);
  }

  // A close the handler refuses leaves everything running.
  form->answer = vcl::TCloseAction::None;
  SendMessage(form->Handle(), WM_CLOSE, 0, 0);
  EXPECT_EQ(form->closes, 1);
  EXPECT_FALSE(vcl::Application().Terminated());
  EXPECT_TRUE(form->Visible());

  form->answer = vcl::TCloseAction::Hide;
  form->Close();
  EXPECT_EQ(form->closes, 2);
  EXPECT_FALSE(form->Visible());
  EXPECT_TRUE(vcl::Application().Terminated());
}

TEST_F(VclTest, CanvasDrawsWithItsPenBrushAndMixMode) {
  vcl::TBitmap bmp;
  bmp.SetSize(20, 10);
  vcl::TCanvas& c = bmp.Canvas();
  EXPECT_EQ(c.Pixel(3, 3), vcl::clBlack);
  c.Brush.Color = vcl::clRed;
  c.FillRect(vcl::Rect(0, 0, 10, 10));
  EXPECT_EQ(c.Pixel(9, 9), vcl::clRed);
  EXPECT_EQ(c.Pixel(10, 9), vcl::clBlack);
  // A merge pen over red keeps red and adds the pen's blue.
  c.Pen.Color = vcl::clBlue;
  c.Pen.Mode = R2_MERGEPEN;
  c.MoveTo(0, 5);
  c.LineTo(20, 5);
  EXPECT_EQ(c.Pixel(2, 5), vcl::clRed | vcl::clBlue);
  EXPECT_EQ(c.Pixel(15, 5), vcl::clBlue);
  // Copying between canvases, scaled.
  vcl::TBitmap big;
  big.SetSize(40, 20);
  big.Canvas().CopyRect(vcl::Rect(0, 0, 40, 20), c, vcl::Rect(0, 0, 20, 10));
  EXPECT_EQ(big.Canvas().Pixel(19, 19), vcl::clRed);
  EXPECT_EQ(big.Canvas().Pixel(30, 2), vcl::clBlack);
}

// A 2 × 2 icon of 32 bits: red, green / blue, white, with the top right pixel masked.
std::string tiny_icon() {
  std::string b;
  auto u16 = [&](unsigned v) { b += char(v & 255); b += char(v >> 8); };
  auto u32 = [&](unsigned v) { u16(v & 0xFFFF); u16(v >> 16); };
  u16(0); u16(1); u16(1);
  b += char(2); b += char(2); b += char(0); b += char(0);
  u16(1); u16(32); u32(40 + 16 + 8); u32(22);
  u32(40); u32(2); u32(4); u16(1); u16(32); u32(0); u32(0); u32(0); u32(0); u32(0); u32(0);
  // Colour rows bottom-up, BGRA.
  u32(0x000000FF); u32(0x00FFFFFF);  // bottom: blue, white
  u32(0x00FF0000); u32(0x0000FF00);  // top: red, green
  // Mask rows bottom-up, 4 bytes each: top row's second pixel transparent.
  u32(0);
  u32(0x40);
  return b;
}

TEST_F(VclTest, IconsDrawThroughTheirMaskAndBadBytesAreRefused) {
  vcl::TIcon icon;
  ASSERT_TRUE(icon.LoadFromBytes(tiny_icon()));
  EXPECT_EQ(icon.Width(), 2);
  EXPECT_EQ(icon.Height(), 2);
  vcl::TBitmap bmp;
  bmp.SetSize(4, 4);
  bmp.Canvas().Brush.Color = vcl::clYellow;
  bmp.Canvas().FillRect(vcl::Rect(0, 0, 4, 4));
  bmp.Canvas().Draw(1, 1, icon);
  EXPECT_EQ(bmp.Canvas().Pixel(1, 1), vcl::clRed);
  EXPECT_EQ(bmp.Canvas().Pixel(2, 1), vcl::clYellow);
  EXPECT_EQ(bmp.Canvas().Pixel(1, 2), vcl::clBlue);
  EXPECT_EQ(bmp.Canvas().Pixel(2, 2), vcl::clWhite);

  std::string bad = tiny_icon();
  for (std::string b : {std::string(), bad.substr(0, 30), bad.substr(0, bad.size() - 1),
                        std::string("BM") + bad.substr(2)}) {
    vcl::TIcon i;
    EXPECT_FALSE(i.LoadFromBytes(b));
  }
}

TEST_F(VclTest, RoundGoesHalfToEvenAndRandomStaysInRange) {
  struct { double v; int r; } rounds[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {2.4999, 2}, {2.5001, 3}};
  for (auto c : rounds) EXPECT_EQ(vcl::Round(c.v), c.r) << c.v;
  vcl::RandSeed = 0;
  EXPECT_EQ(vcl::Random(0), 0);
  bool seen[5] = {};
  for (int i = 0; i < 200; ++i) {
    int r = vcl::Random(5);
    ASSERT_GE(r, 0);
    ASSERT_LT(r, 5);
    seen[r] = true;
  }
  for (bool s : seen) EXPECT_TRUE(s);
}

TEST_F(VclTest, NumbersConvertAsTheLibraryReadsThem) {
  struct { const char* text; std::optional<int> v; } cases[] = {
      {"12", 12}, {" -7", -7}, {"+3", 3}, {"$FF", 255}, {"$FFFFFF", 0xFFFFFF}, {"0x10", 16},
      {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1}, {"2147483648", std::nullopt},
      {"", std::nullopt}, {"12a", std::nullopt}, {"abc", std::nullopt}, {"-", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(vcl::TryStrToInt(c.text), c.v) << c.text;
  EXPECT_EQ(vcl::InvalidIntegerMessage("x1"), "'x1' is not a valid integer value");
}

TEST_F(VclTest, IniFilesReadDefaultsAndWriteValues) {
  vcl::TIniFile ini("C:\\WINDOWS\\TEST.INI");
  EXPECT_EQ(ini.ReadInteger("S", "n", 5), 5);
  EXPECT_FALSE(ini.ValueExists("S", "n"));
  EXPECT_TRUE(ini.WriteInteger("S", "n", -3));
  EXPECT_TRUE(ini.WriteBool("S", "b", true));
  EXPECT_TRUE(ini.WriteString("S", "t", "hello"));
  EXPECT_EQ(ini.ReadInteger("s", "N", 5), -3);
  EXPECT_TRUE(ini.ReadBool("S", "b", false));
  EXPECT_EQ(ini.ReadString("S", "t", ""), "hello");
  EXPECT_TRUE(ini.ValueExists("S", "n"));
  ASSERT_TRUE(WritePrivateProfileString(nullptr, nullptr, nullptr, "C:\\WINDOWS\\TEST.INI"));  // written together
  EXPECT_EQ(read_win("C:\\WINDOWS\\TEST.INI").value_or(""), "[S]\r\nn=-3\r\nb=1\r\nt=hello\r\n");
  // Text where a number belongs gives the default.
  ini.WriteString("S", "n", "lots");
  EXPECT_EQ(ini.ReadInteger("S", "n", 9), 9);
  EXPECT_TRUE(ini.ReadBool("S", "b2", true));
}

TEST_F(VclTest, RegistryKeysReadWhatWasWrittenAndRefuseOtherTypes) {
  vcl::TRegistry reg;
  EXPECT_FALSE(reg.OpenKey("Software\\Vcl\\Test", false));
  EXPECT_FALSE(reg.ReadInteger("x").has_value());
  ASSERT_TRUE(reg.OpenKey("Software\\Vcl\\Test", true));
  EXPECT_TRUE(reg.WriteInteger("n", 42));
  EXPECT_TRUE(reg.WriteString("s", "text"));
  reg.CloseKey();
  ASSERT_TRUE(reg.OpenKeyReadOnly("Software\\Vcl\\Test"));
  EXPECT_EQ(reg.ReadInteger("n"), 42);
  EXPECT_EQ(reg.ReadString("s"), "text");
  EXPECT_EQ(reg.GetDataType("n"), REG_DWORD);
  EXPECT_EQ(reg.GetDataType("s"), REG_SZ);
  EXPECT_EQ(reg.GetDataType("none"), REG_NONE);
  EXPECT_FALSE(reg.ReadInteger("s").has_value());
  EXPECT_FALSE(reg.ReadString("n").has_value());
  EXPECT_FALSE(reg.ValueExists("none"));
  EXPECT_EQ(plat::testing::registry_dword(HKEY_CURRENT_USER, "Software\\Vcl\\Test", "n"), 42u);
}

}  // namespace
