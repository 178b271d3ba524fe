// dresmond.scr: the command line, the banner and picture views and their switches,
// ending on input, and the information dialog's link.
#include <gtest/gtest.h>

#include <set>

#include "art.h"
#include "info_dialog.h"
#include "testing/core/fixture.h"
#include "testing/programs/runner.h"
#include "testing/programs/snapshot.h"
#include "views.h"

namespace {

using namespace dresmond;

class Dresmond : public plat::testing::TempRoot {
 protected:
  void SetUp() override {
    TempRoot::SetUp();
    vcl::Application().Initialize();
  }
  bool has_event(const std::string& text) {
    for (const auto& e : events())
      if (e == text) return true;
    return false;
  }
};

TEST(DresmondArt, PicturesOfTheirSizes) {
  for (const ArtPicture* p : kPictures) {
    EXPECT_EQ(p->width, 105);
    EXPECT_EQ(p->height, 105);
  }
  // Twelve different pictures.
  std::set<std::vector<std::uint32_t>> distinct;
  for (const ArtPicture* p : kPictures) distinct.insert(std::vector<std::uint32_t>(p->pixels, p->pixels + 105 * 105));
  EXPECT_EQ(distinct.size(), 12u);
  EXPECT_GT(kHorizontalBanner.width, kHorizontalBanner.height);
  EXPECT_GT(kVerticalBanner.height, kVerticalBanner.width);
}

TEST_F(Dresmond, BannerSwitchAlternatesAndOnlyTheHorizontalBannerEnds) {
  TForm1 banners;
  banners.DoCreate();
  banners.Handle();
  std::set<vcl::TAlign> aligns;
  banners.ShowVerticalNext = true;
  for (int i = 0; i < 40; ++i) {
    bool vertical = banners.ShowVerticalNext;
    banners.DoStuff();
    EXPECT_EQ(banners.ShowVerticalNext, !vertical);
    EXPECT_EQ(banners.Banner2.Visible(), vertical);
    EXPECT_EQ(banners.Banner1.Visible(), !vertical);
    EXPECT_EQ(banners.Banner2.Enabled(), vertical);
    aligns.insert(vertical ? banners.Banner2.Align() : banners.Banner1.Align());
  }
  EXPECT_EQ(aligns, (std::set<vcl::TAlign>{vcl::TAlign::Left, vcl::TAlign::Right, vcl::TAlign::Top, vcl::TAlign::Bottom}));

  // The strips lie along their edges, as thick as their pictures.
  banners.Banner1.SetAlign(vcl::TAlign::Bottom);
  RECT r{};
  GetWindowRect(banners.Banner1.Handle(), &r);
  EXPECT_EQ(r.bottom, GetSystemMetrics(SM_CYSCREEN));
  EXPECT_EQ(r.bottom - r.top, kHorizontalBanner.height);
  EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXSCREEN));

  SendMessage(banners.Banner2.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, 0);
  SendMessage(banners.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 300));
  EXPECT_FALSE(vcl::Application().Terminated());
  SendMessage(banners.Banner1.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, 0);
  EXPECT_TRUE(vcl::Application().Terminated());
}

// The banner scrolls by its step in its direction, round its picture's length.
TEST_F(Dresmond, BannerScrollsByItsStep) {
  TForm1 banners;
  banners.Handle();
  vcl::TBanner& b = banners.Banner2;  // top to bottom, 2 pixels a step
  b.Scroll();
  b.Scroll();
  EXPECT_EQ(b.Offset(), 4);
  for (int i = 0; i < kVerticalBanner.height / 2; ++i) b.Scroll();
  EXPECT_EQ(b.Offset(), 4);
  vcl::TBanner& h = banners.Banner1;  // right to left, 3 pixels a step
  h.Scroll();
  EXPECT_EQ(h.Offset(), kHorizontalBanner.width - 3);
}

// The picture view comes and goes on each switch; the banner view's activation after
// the picture view hides does not bring it straight back.
TEST_F(Dresmond, PictureViewLeavesAgain) {
  TForm1 banners;
  TForm2 pictures;
  banners.PictureView = &pictures;
  banners.DoCreate();
  banners.PictureViewOn = false;
  banners.SwitchIt();
  EXPECT_TRUE(banners.PictureViewOn);
  EXPECT_TRUE(pictures.Visible());
  EXPECT_TRUE(pictures.Timer2.Enabled());
  banners.FormActivate();
  banners.FormActivate();
  EXPECT_TRUE(banners.PictureViewOn);
  banners.SwitchIt();
  EXPECT_FALSE(banners.PictureViewOn);
  EXPECT_FALSE(pictures.Visible());
  EXPECT_FALSE(pictures.Timer2.Enabled());
  banners.FormActivate();
  EXPECT_FALSE(banners.PictureViewOn);
}

// Every one of the twelve pictures gets moved, always to a place inside the ranges.
TEST_F(Dresmond, EveryPictureCanBeMoved) {
  TForm2 pictures;
  pictures.Handle();
  std::set<int> moved;
  int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  HWND parent = pictures.Handle();
  for (int i = 0; i < 200; ++i) {
    pictures.DoStuff2();
    moved.insert(pictures.LastMoved);
    vcl::TImage& img = pictures.Image(pictures.LastMoved);
    EXPECT_TRUE(img.Visible());
    RECT r{};
    GetWindowRect(img.Handle(), &r);
    EXPECT_GE(r.left, 0);
    EXPECT_LT(r.left, w - 50);
    EXPECT_LT(r.top, h - 50);
    EXPECT_EQ(GetWindow(parent, GW_CHILD), img.Handle()) << "brought to the front";
  }
  EXPECT_EQ(moved.size(), 12u);
}

// A whole run: the picture view and the banner view follow each other every minute,
// both banners show, and a key ends it. The command line counts case.
TEST_F(Dresmond, ViewsAlternateAndAKeyEnds) {
  std::string script;
  const int times[] = {500, 30500, 61000, 65500, 75500, 85500, 121000};
  for (int t : times) script += "at " + std::to_string(t) + " snap " + (root() / ("v" + std::to_string(t) + ".png")).string() + "\n";
  script += "at 122000 key a\nat 123000 expect-exit 0\n";
  auto r = plat::testing::run_child("dresmond.scr", {"/s"}, script);
  ASSERT_EQ(r.exit_code, 0) << r.output;
  // What each snapshot shows: 'v' or 'h' for a banner strip along an edge (the only
  // lit pixels), 'p' for pictures anywhere else.
  auto kind = [&](int t) {
    plat::testing::Picture p = plat::testing::read_png((root() / ("v" + std::to_string(t) + ".png")).string());
    const int s = kHorizontalBanner.height;
    bool left = true, right = true, top = true, bottom = true, lit = false;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x)
        if (p.at(x, y)) {
          lit = true;
          left &= x < s, right &= x >= p.width - s, top &= y < s, bottom &= y >= p.height - s;
        }
    if (!lit) return '?';
    return left || right ? 'v' : top || bottom ? 'h' : 'p';
  };
  std::string seen;
  for (int t : times) seen += kind(t);
  // One kind of view in the first minute (the seed chooses which), the other in the
  // second, the first again in the third; the banners run both ways.
  auto banner = [](char c) { return c == 'v' || c == 'h'; };
  EXPECT_EQ(banner(seen[1]), banner(seen[0])) << seen;
  for (int i = 2; i < 6; ++i) EXPECT_NE(banner(seen[i]), banner(seen[0])) << seen;
  EXPECT_EQ(banner(seen[6]), banner(seen[0])) << seen;
  const std::string banners = banner(seen[0]) ? seen.substr(0, 2) + seen.substr(6) : seen.substr(2, 4);
  EXPECT_NE(banners.find('v'), std::string::npos) << seen;
  EXPECT_NE(banners.find('h'), std::string::npos) << seen;
  EXPECT_EQ(seen.find('?'), std::string::npos) << seen;

  for (const char* arg : {"/P", "/C", "-s"}) {
    r = plat::testing::run_child("dresmond.scr", {arg}, "at 1500 expect-exit 0\n");
    EXPECT_EQ(r.exit_code, 99) << arg << ": runs the saver";
  }
  r = plat::testing::run_child("dresmond.scr", {"/p", "123"}, "at 1500 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 0);
}

// "/c": a double click on the link picture asks the browser over DDE and opens the
// address (an event headless), then ends.
TEST_F(Dresmond, LinkPictureOpensTheWebSite) {
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  TForm3 probe;
  int x = (sw - probe.Width) / 2 + 3 + 146 + 60, y = (sh - probe.Height) / 2 + 22 + 96 + 20;
  auto r = plat::testing::run_child(
      "dresmond.scr", {"/c"},
      "at 300 click left " + std::to_string(x) + " " + std::to_string(y) + "\nat 400 click double " + std::to_string(x) + " " +
          std::to_string(y) + "\nat 1500 expect-exit 0\n");
  ASSERT_EQ(r.exit_code, 0) << r.output;
  EXPECT_TRUE(has_event("dde request Netscape WWW_Activate 0xFFFFFFFF"));
  EXPECT_TRUE(has_event(std::string("dde request Netscape WWW_OpenURL ") + kWebSite + ",,0xFFFFFFFF,0x3,,,"));
  EXPECT_TRUE(has_event(std::string("open address ") + kWebSite));
  // A single click does nothing; OK just closes.
  r = plat::testing::run_child("dresmond.scr", {"/c"}, "at 300 dlg click 1\nat 1500 expect-exit 0\n");
  EXPECT_EQ(r.exit_code, 0) << r.output;
}

}  // namespace
