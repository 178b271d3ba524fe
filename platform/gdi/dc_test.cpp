// The screen, device capabilities, DC state, the object table and clipping.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gdi/gdi_test_util.h"
#include "win_region.h"

using namespace gdi_test;

// Covers the two ways of choosing a screen: a text description through use_screen, and
// set_screen_mode while running. It ends by going back to 32x32x32, so a later test does not
// inherit the 800 x 600 fallback.
TEST(Screen, ChosenBySaversScreenAndSwitchable) {
  use_screen("64x48x8");
  auto si = plat::gdi::screen_info();
  EXPECT_EQ(si.width, 64);
  EXPECT_EQ(si.height, 48);
  EXPECT_EQ(si.storage_bpp, 8);
  EXPECT_EQ(si.reported_bpp, 8);

  ASSERT_TRUE(plat::gdi::set_screen_mode(40, 30, 16));
  si = plat::gdi::screen_info();
  EXPECT_EQ(si.width, 40);
  // Storage and reported depth differ here: a 16-bit mode keeps its pixels in 32 bits and reports
  // 16. Code that sizes or walks pixel memory has to use storage_bpp.
  EXPECT_EQ(si.storage_bpp, 32);
  EXPECT_EQ(si.reported_bpp, 16);
  EXPECT_FALSE(plat::gdi::set_screen_mode(40, 30, 12));
  EXPECT_FALSE(plat::gdi::set_screen_mode(0, 30, 32));

  // A description that cannot be read gives the default mode, 800 x 600 at 32 bits, instead of an
  // error or the previous mode.
  use_screen("garbage");
  si = plat::gdi::screen_info();
  EXPECT_EQ(si.width, 800);
  EXPECT_EQ(si.height, 600);
  EXPECT_EQ(si.reported_bpp, 32);
  use_screen("32x32x32");
}

TEST(Screen, GenerationMovesOnlyOnChangeAndSnapshotMatchesPixels) {
  use_screen("16x8x32");
  HDC dc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  // Two reads with no drawing between them must agree, so reading the counter may not advance it.
  // The later checks ask for growth, not for a step of exactly one.
  auto g0 = plat::gdi::screen_generation();
  EXPECT_EQ(plat::gdi::screen_generation(), g0);
  SetPixel(dc, 3, 2, RGB(255, 0, 0));
  auto g1 = plat::gdi::screen_generation();
  EXPECT_GT(g1, g0);
  // Again in the same tile, its mark not yet taken: the pixel's quick path too.
  SetPixel(dc, 4, 2, RGB(255, 0, 0));
  EXPECT_GT(plat::gdi::screen_generation(), g1);
  std::vector<std::uint32_t> px;
  plat::gdi::screen_rgb(px);
  ASSERT_EQ(px.size(), 16u * 8u);
  // The snapshot holds rows without padding, so (3, 2) is at 2 * 16 + 3 = 35. Red is 0x0000FF as a
  // COLORREF but 0xFF0000 here, because the snapshot has red in the high byte.
  EXPECT_EQ(px[2 * 16 + 3], 0xFF0000u);  // 0x00RRGGBB
  DeleteDC(dc);
  use_screen("32x32x32");
}

TEST_P(BothDepths, DeviceCapsDescribeThePaletteDeviceOrTrueColour) {
  HDC dc = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  const bool pal = GetParam() == 8;
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 32);
  EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 32);
  EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), GetParam());
  EXPECT_EQ(GetDeviceCaps(dc, PLANES), 1);
  // On the palette device NUMCOLORS counts the 20 reserved colours, not the 256 palette entries;
  // at 32 bits the count does not apply and is -1.
  EXPECT_EQ(GetDeviceCaps(dc, NUMCOLORS), pal ? 20 : -1);
  EXPECT_EQ(GetDeviceCaps(dc, SIZEPALETTE), pal ? 256 : 0);
  EXPECT_EQ(GetDeviceCaps(dc, NUMRESERVED), pal ? 20 : 0);
  EXPECT_EQ((GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) != 0, pal);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
  // An information context answers questions but does not draw.
  EXPECT_EQ(SetPixel(dc, 0, 0, 0), CLR_INVALID);
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_EQ(CreateDCA("PRINTER", nullptr, nullptr, nullptr), nullptr);
}

// GetParam() is 8 in one run, for the palette device, and 32 in the other, for true colour.
INSTANTIATE_TEST_SUITE_P(Gdi, BothDepths, ::testing::Values(8, 32), depth_name);

TEST(DcState, SettersReturnThePreviousValueAndSaveRestoreNests) {
  use_screen("32x32x32");
  MemDc m(8, 8);
  // These first calls double as a check of a new DC's defaults, since the value returned is the
  // one being replaced. A call put before them that touches the same attribute would break the
  // expectation.
  EXPECT_EQ(SetROP2(m.dc, R2_XORPEN), R2_COPYPEN);
  EXPECT_EQ(SetBkMode(m.dc, TRANSPARENT), OPAQUE);
  EXPECT_EQ(SetBkColor(m.dc, RGB(1, 2, 3)), 0xFFFFFFu);
  EXPECT_EQ(SetTextColor(m.dc, RGB(4, 5, 6)), 0u);
  EXPECT_EQ(SetTextAlign(m.dc, TA_CENTER), TA_LEFT);
  EXPECT_EQ(SetStretchBltMode(m.dc, COLORONCOLOR), BLACKONWHITE);
  EXPECT_EQ(SetPolyFillMode(m.dc, WINDING), ALTERNATE);
  // Zero is both the invalid mode passed in and the failure result, so GetROP2 is needed to show
  // that the earlier mode survived.
  EXPECT_EQ(SetROP2(m.dc, 0), 0);  // invalid mode refused
  EXPECT_EQ(GetROP2(m.dc), R2_XORPEN);

  // Level 1 holds R2_XORPEN and level 2 holds R2_NOT. RestoreDC(-1) pops the newest, giving
  // R2_NOT; RestoreDC(1) names a level by number and gives R2_XORPEN. Both levels are then gone,
  // so asking for level 1 again fails.
  int level = SaveDC(m.dc);
  EXPECT_EQ(level, 1);
  SetROP2(m.dc, R2_NOT);
  MoveToEx(m.dc, 5, 6, nullptr);
  EXPECT_EQ(SaveDC(m.dc), 2);
  SetROP2(m.dc, R2_BLACK);
  EXPECT_TRUE(RestoreDC(m.dc, -1));
  EXPECT_EQ(GetROP2(m.dc), R2_NOT);
  EXPECT_TRUE(RestoreDC(m.dc, 1));
  EXPECT_EQ(GetROP2(m.dc), R2_XORPEN);
  EXPECT_FALSE(RestoreDC(m.dc, 1));  // already popped

  plat::gdi::TextState ts;
  ASSERT_TRUE(plat::gdi::get_text_state(m.dc, ts));
  EXPECT_EQ(ts.text_color, RGB(4, 5, 6));
  EXPECT_EQ(ts.bk_color, RGB(1, 2, 3));
  EXPECT_EQ(ts.bk_mode, TRANSPARENT);
  EXPECT_EQ(ts.text_align, TA_CENTER);
  ASSERT_TRUE(plat::gdi::set_current_position(m.dc, POINT{7, 8}));
  POINT p;
  GetCurrentPositionEx(m.dc, &p);
  EXPECT_EQ(p.x, 7);
  EXPECT_EQ(p.y, 8);
  // The failed call must leave ts as it was: the font check that follows still reads the values
  // fetched before it.
  EXPECT_FALSE(plat::gdi::get_text_state(nullptr, ts));
  // Fonts select like other objects; the default is the stock system font.
  EXPECT_EQ(ts.font, GetStockObject(SYSTEM_FONT));
  EXPECT_EQ(GetCurrentObject(m.dc, OBJ_FONT), GetStockObject(SYSTEM_FONT));
  HGDIOBJ f = GetStockObject(ANSI_VAR_FONT);
  EXPECT_EQ(SelectObject(m.dc, f), GetStockObject(SYSTEM_FONT));
  // ts is a snapshot, so it has to be fetched again before it shows the newly selected font.
  plat::gdi::get_text_state(m.dc, ts);
  EXPECT_EQ(ts.font, f);
}

TEST(Objects, StockSelectionDeletionAndLiveCount) {
  use_screen("32x32x32");
  // Taken before the MemDc exists, so its DC and bitmap are the two extra objects at the end.
  // Stock objects fetched in between must not raise the count.
  const std::size_t before = plat::gdi::live_object_count();
  MemDc m(4, 4);
  HPEN pen = CreatePen(PS_DASH, 1, RGB(255, 0, 0));
  HBRUSH br = CreateHatchBrush(HS_CROSS, RGB(0, 0, 255));
  ASSERT_NE(pen, nullptr);
  ASSERT_NE(br, nullptr);

  HGDIOBJ old_pen = SelectObject(m.dc, pen);
  EXPECT_EQ(old_pen, GetStockObject(BLACK_PEN));
  EXPECT_EQ(GetCurrentObject(m.dc, OBJ_PEN), pen);
  // Selected objects cannot be deleted; stock objects ignore deletion.
  EXPECT_FALSE(DeleteObject(pen));
  EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH)));
  EXPECT_NE(GetObjectType(GetStockObject(WHITE_BRUSH)), 0u);
  // Putting the old pen back releases the new one; without this the DeleteObject below would be
  // refused like the one above.
  SelectObject(m.dc, old_pen);
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_FALSE(DeleteObject(pen));  // stale handle
  EXPECT_EQ(GetObjectType(pen), 0u);
  EXPECT_EQ(SelectObject(m.dc, pen), nullptr);

  LOGBRUSH lb{};
  EXPECT_EQ(GetObject(br, sizeof lb, &lb), static_cast<int>(sizeof lb));
  EXPECT_EQ(lb.lbStyle, BS_HATCHED);
  EXPECT_EQ(lb.lbHatch, static_cast<ULONG_PTR>(HS_CROSS));
  EXPECT_TRUE(DeleteObject(br));

  BITMAP bm{};
  ASSERT_EQ(GetObject(m.bmp, sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmWidth, 4);
  EXPECT_EQ(bm.bmBitsPixel, 32);
  // A bitmap lives in one DC at a time.
  HDC other = CreateCompatibleDC(m.dc);
  // m.bmp is still selected into m.dc, so the second DC gets null and keeps its own bitmap.
  EXPECT_EQ(SelectObject(other, m.bmp), nullptr);
  DeleteDC(other);

  for (int id : {WHITE_BRUSH, LTGRAY_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH, BLACK_BRUSH, NULL_BRUSH, WHITE_PEN,
                 BLACK_PEN, NULL_PEN, DEFAULT_PALETTE})
    EXPECT_NE(GetStockObject(id), nullptr) << id;
  EXPECT_EQ(GetStockObject(99), nullptr);
  WORD n = 0;
  // For a palette, GetObject writes the number of entries as one WORD, hence 2 bytes returned and
  // 20 in n.
  EXPECT_EQ(GetObject(GetStockObject(DEFAULT_PALETTE), sizeof n, &n), 2);
  EXPECT_EQ(n, 20);
  EXPECT_EQ(plat::gdi::live_object_count(), before + 2);  // the MemDc's DC and bitmap
}

TEST(Objects, NullAndForeignHandlesFailCleanly) {
  use_screen("32x32x32");
  int fake = 0;
  // The address of a local variable serves as a non-null value that was not issued as a handle, so
  // a null check alone would not catch it.
  HDC bogus = reinterpret_cast<HDC>(&fake);
  EXPECT_EQ(SetPixel(bogus, 0, 0, 0), CLR_INVALID);
  EXPECT_EQ(GetPixel(nullptr, 0, 0), CLR_INVALID);
  EXPECT_FALSE(DeleteDC(nullptr));
  EXPECT_FALSE(DeleteObject(nullptr));
  EXPECT_EQ(SelectObject(nullptr, GetStockObject(BLACK_PEN)), nullptr);
  EXPECT_FALSE(BitBlt(nullptr, 0, 0, 1, 1, nullptr, 0, 0, SRCCOPY));
  RECT r{0, 0, 1, 1};
  EXPECT_EQ(FillRect(bogus, &r, nullptr), 0);
  EXPECT_EQ(GetObject(bogus, 0, nullptr), 0);
  EXPECT_EQ(CreateCompatibleBitmap(nullptr, 4, 4), nullptr);
  MemDc m(4, 4);
  EXPECT_EQ(CreateCompatibleBitmap(m.dc, -1, 4), nullptr);
  // 2^20 by 2^20 is 2^40 pixels. A size worked out in 32 bits would wrap to 0 and seem to fit.
  EXPECT_EQ(CreateCompatibleBitmap(m.dc, 1 << 20, 1 << 20), nullptr);  // too big: null reaches the caller
}

TEST(Objects, PixelCallsRefuseOtherObjectsAndStaleDcs) {
  use_screen("32x32x8");
  HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  // The 8-bit screen may answer with a nearby palette colour, so the result is compared with
  // CLR_INVALID and not with the colour asked for.
  ASSERT_NE(SetPixel(screen, 1, 1, RGB(1, 2, 3)), CLR_INVALID);  // the pixel view is made
  HPEN pen = CreatePen(PS_SOLID, 1, 0);
  // The last two entries are the screen DC's handle with bit 24 or bit 23 flipped. Both bits lie
  // above the 22 slot bits, so the slot is the live DC's and the upper bits alone must cause the
  // refusal.
  HGDIOBJ not_dcs[] = {pen, GetStockObject(WHITE_BRUSH), GetStockObject(DEFAULT_PALETTE),
                       reinterpret_cast<HGDIOBJ>(reinterpret_cast<std::uintptr_t>(screen) ^ (std::uintptr_t{1} << 24)),
                       reinterpret_cast<HGDIOBJ>(reinterpret_cast<std::uintptr_t>(screen) ^ (std::uintptr_t{1} << 23))};
  for (HGDIOBJ h : not_dcs) {
    EXPECT_EQ(SetPixel(static_cast<HDC>(h), 1, 1, 0), CLR_INVALID);
    EXPECT_FALSE(SetPixelV(static_cast<HDC>(h), 1, 1, 0));
    EXPECT_EQ(GetPixel(static_cast<HDC>(h), 1, 1), CLR_INVALID);
  }
  EXPECT_TRUE(DeleteDC(screen));
  // The slot of the deleted DC taken by another DC and by a pen: the old handle stays dead.
  HDC other = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  HPEN pen2 = CreatePen(PS_SOLID, 1, 0);
  EXPECT_EQ(SetPixel(screen, 1, 1, RGB(1, 2, 3)), CLR_INVALID);
  EXPECT_FALSE(SetPixelV(screen, 1, 1, RGB(4, 5, 6)));
  EXPECT_EQ(GetPixel(screen, 1, 1), CLR_INVALID);
  EXPECT_NE(GetPixel(other, 1, 1), CLR_INVALID);
  EXPECT_EQ(GetObjectType(other), static_cast<DWORD>(OBJ_DC));
  // Deleting through the dead handle must fail too, or it could take down the new object that now
  // holds the slot.
  EXPECT_FALSE(DeleteDC(screen));
  DeleteDC(other);
  DeleteObject(pen);
  DeleteObject(pen2);

  // A DC in the slot of a deleted one starts with a view of its own target: a memory
  // DC's 1 x 1 bitmap, not the 8 x 8 one the deleted DC drew on (which lives on).
  HDC probe = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  HDC a = CreateCompatibleDC(probe);
  HBITMAP big = CreateCompatibleBitmap(probe, 8, 8);
  SelectObject(a, big);
  ASSERT_NE(SetPixel(a, 5, 5, RGB(0, 0, 0)), CLR_INVALID);
  // Deleting the DC also frees the bitmap it had selected, which lets b select the same bitmap
  // further down.
  EXPECT_TRUE(DeleteDC(a));
  HDC b = CreateCompatibleDC(probe);
  // The case depends on b landing in a's slot. If the slot were not reused, the checks below would
  // pass without testing a left-over view.
  ASSERT_EQ(reinterpret_cast<std::uintptr_t>(b) & 0x3FFFFF, reinterpret_cast<std::uintptr_t>(a) & 0x3FFFFF);
  // (5, 5) is outside b's 1 x 1 bitmap but inside the 8 x 8 one, so success here would mean the
  // old view was still in use.
  EXPECT_EQ(SetPixel(b, 5, 5, RGB(255, 255, 255)), CLR_INVALID);
  EXPECT_EQ(GetPixel(b, 5, 5), CLR_INVALID);
  SelectObject(b, big);
  // Still black, which shows that the refused white SetPixel did not reach the big bitmap.
  EXPECT_EQ(GetPixel(b, 5, 5), RGB(0, 0, 0));
  DeleteDC(b);
  DeleteObject(big);
  DeleteDC(probe);

  // Past the first 4096 slots, slots live in further chunks: the same. The DC takes
  // the slot a pen there has just given up (the low bits of a handle are its slot).
  auto slot = [](HGDIOBJ h) { return reinterpret_cast<std::uintptr_t>(h) & 0x3FFFFF; };
  // Pens are created until one lands in slot 4096 or higher; the limit of 20000 stops the loop if
  // that does not happen, and the assertion then fails.
  std::vector<HPEN> pens;
  while (pens.size() < 20000 && (pens.empty() || slot(pens.back()) < 4096)) pens.push_back(CreatePen(PS_SOLID, 1, 0));
  ASSERT_GE(slot(pens.back()), 4096u);
  EXPECT_TRUE(DeleteObject(pens.back()));
  // The deleted pen leaves the list so that the clean-up loop, which expects each deletion to
  // succeed, does not meet it again.
  pens.pop_back();
  HDC far = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  ASSERT_GE(slot(far), 4096u);
  EXPECT_EQ(SetPixel(far, 2, 2, RGB(255, 0, 0)), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(far, 2, 2), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(static_cast<HDC>(static_cast<HGDIOBJ>(pens.back())), 2, 2), CLR_INVALID);
  EXPECT_TRUE(DeleteDC(far));
  EXPECT_EQ(GetPixel(far, 2, 2), CLR_INVALID);
  for (HPEN p : pens) EXPECT_TRUE(DeleteObject(p));
  use_screen("32x32x32");
}

TEST(Clipping, RectanglesRegionsAndClipBox) {
  use_screen("32x32x32");
  MemDc m(16, 16);
  RECT all{0, 0, 16, 16};
  RECT box;
  EXPECT_EQ(GetClipBox(m.dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 16);

  EXPECT_EQ(IntersectClipRect(m.dc, 2, 2, 10, 10), SIMPLEREGION);
  // The clip covers 2 to 9 both ways, as right and bottom edges are exclusive. Cutting out 4 to 5
  // leaves a ring, which one rectangle cannot describe, hence COMPLEXREGION.
  EXPECT_EQ(ExcludeClipRect(m.dc, 4, 4, 6, 6), COMPLEXREGION);
  FillRect(m.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  EXPECT_EQ(GetPixel(m.dc, 1, 1), CLR_INVALID);   // outside the clip
  EXPECT_EQ(GetPixel(m.dc, 2, 2), 0xFFFFFFu);
  EXPECT_EQ(GetPixel(m.dc, 4, 4), CLR_INVALID);   // excluded
  EXPECT_EQ(GetPixel(m.dc, 9, 9), 0xFFFFFFu);
  EXPECT_EQ(GetPixel(m.dc, 10, 10), CLR_INVALID);
  // The box bounds the outer edge of the ring, so the hole does not change it.
  EXPECT_EQ(GetClipBox(m.dc, &box), COMPLEXREGION);
  EXPECT_EQ(box.left, 2);
  EXPECT_EQ(box.bottom, 10);

  // GetClipRgn overwrites an existing region, so an empty one is made first. It returns 1 when the
  // DC has a clip and 0 when it has none.
  HRGN got = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetClipRgn(m.dc, got), 1);
  EXPECT_FALSE(PtInRegion(got, 5, 5));
  EXPECT_TRUE(PtInRegion(got, 3, 3));

  // A region clip is in device units: the window origin does not move it.
  HRGN ell = CreateEllipticRgn(0, 0, 16, 16);
  SelectClipRgn(m.dc, ell);
  SetWindowOrgEx(m.dc, 4, 4, nullptr);
  EXPECT_EQ(GetPixel(m.dc, 4, 4), CLR_INVALID);   // device (0,0): outside the ellipse
  EXPECT_NE(GetPixel(m.dc, 12, 12), CLR_INVALID); // device (8,8): inside
  SetWindowOrgEx(m.dc, 0, 0, nullptr);
  EXPECT_EQ(GetPixel(m.dc, 0, 0), CLR_INVALID);   // corner outside the ellipse
  EXPECT_NE(GetPixel(m.dc, 8, 8), CLR_INVALID);
  SelectClipRgn(m.dc, nullptr);
  EXPECT_EQ(GetClipRgn(m.dc, got), 0);
  EXPECT_NE(GetPixel(m.dc, 0, 0), CLR_INVALID);
  DeleteObject(ell);
  DeleteObject(got);
}

TEST(ScreenDc, OriginAndVisibleRegionClipDrawing) {
  use_screen("32x32x32");
  HRGN vis = CreateRectRgn(10, 10, 20, 20);
  // The visible region is in screen coordinates while drawing is relative to the origin. The fill
  // of 0 to 32 starts at screen 10 and is cut at 20, so 10 to 19 turn red.
  HDC dc = plat::gdi::create_screen_dc(POINT{10, 10}, vis);
  ASSERT_NE(dc, nullptr);
  RECT r{0, 0, 32, 32};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(dc, &r, red);
  HDC whole = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  EXPECT_EQ(GetPixel(whole, 10, 10), 0x0000FFu);
  EXPECT_EQ(GetPixel(whole, 19, 19), 0x0000FFu);
  EXPECT_NE(GetPixel(whole, 9, 9), 0x0000FFu);
  EXPECT_NE(GetPixel(whole, 20, 20), 0x0000FFu);
  // The DC's own clip intersects the visible region.
  IntersectClipRect(dc, 0, 0, 2, 2);
  HRGN vis2 = CreateRectRgn(0, 0, 32, 32);
  plat::gdi::set_screen_dc_area(dc, POINT{0, 0}, vis2);
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  FillRect(dc, &r, blue);
  // The clip of 0 to 2 was set while the origin was (10, 10), yet it now covers screen pixels 0
  // and 1. It is kept relative to the DC and moves with the origin.
  EXPECT_EQ(GetPixel(whole, 1, 1), 0xFF0000u);
  EXPECT_NE(GetPixel(whole, 2, 2), 0xFF0000u);
  // Nothing visible: nothing drawn.
  plat::gdi::set_screen_dc_area(dc, POINT{0, 0}, nullptr);
  // A null visible region means an empty one, unlike SelectClipRgn, where null removes the limit.
  EXPECT_EQ(SetPixel(dc, 0, 0, RGB(0, 255, 0)), CLR_INVALID);
  DeleteDC(dc);
  DeleteDC(whole);
  DeleteObject(vis);
  DeleteObject(vis2);
  DeleteObject(red);
  DeleteObject(blue);
}

TEST(ScreenDc, TextHelpersHonourOriginAndClip) {
  use_screen("32x32x32");
  MemDc m(8, 8);
  SetViewportOrgEx(m.dc, 1, 1, nullptr);
  IntersectClipRect(m.dc, 0, 0, 3, 8);  // device columns 1..3
  const std::uint8_t mask[2 * 4] = {1, 1, 0, 1,
                                    0, 1, 1, 1};
  // Mask cell (0, 0) lands on device (1, 1). Row 0 would paint columns 1, 2 and 4, and row 1
  // columns 2, 3 and 4; the clip removes column 4 from both. Zero cells leave the pixel alone.
  ASSERT_TRUE(plat::gdi::draw_mask(m.dc, 0, 0, mask, 4, 2, 4, RGB(255, 255, 255)));
  // Origin and clip are reset before reading, so the coordinates below are device ones and column
  // 4 returns its real colour instead of CLR_INVALID.
  SetViewportOrgEx(m.dc, 0, 0, nullptr);
  SelectClipRgn(m.dc, nullptr);
  auto w = [&](int x, int y) { return GetPixel(m.dc, x, y) == 0xFFFFFFu; };
  EXPECT_TRUE(w(1, 1));
  EXPECT_TRUE(w(2, 1));
  EXPECT_FALSE(w(3, 1));
  EXPECT_FALSE(w(4, 1));  // clipped away
  EXPECT_FALSE(w(1, 2));
  EXPECT_TRUE(w(2, 2));
  EXPECT_TRUE(w(3, 2));
  EXPECT_FALSE(w(4, 2));
  // Right and bottom are exclusive: columns 5 and 6 of row 5 are filled, and the neighbours at (7,
  // 5) and (5, 6) stay black.
  ASSERT_TRUE(plat::gdi::fill_solid(m.dc, RECT{5, 5, 7, 6}, RGB(255, 0, 0)));
  EXPECT_EQ(GetPixel(m.dc, 5, 5), 0x0000FFu);
  EXPECT_EQ(GetPixel(m.dc, 6, 5), 0x0000FFu);
  EXPECT_EQ(GetPixel(m.dc, 7, 5), 0u);
  EXPECT_EQ(GetPixel(m.dc, 5, 6), 0u);
}
