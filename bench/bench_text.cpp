// Text: a line of TextOut (transparent and opaque) and its measurement, into 8-bit and
// 32-bit bitmaps.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "win_font.h"
#include "win_gdi.h"

namespace {

constexpr const char* kLine = "The quick brown fox jumps over the lazy dog 0123456789";

struct Target {
  HDC dc = nullptr;
  HBITMAP bmp = nullptr;
  HGDIOBJ old_bmp = nullptr, old_font = nullptr;
  HFONT font = nullptr;

  Target(int bpp, int height) {
    dc = CreateCompatibleDC(nullptr);
    std::vector<unsigned char> buf(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    auto* bi = reinterpret_cast<BITMAPINFO*>(buf.data());
    bi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi->bmiHeader.biWidth = 1024;
    bi->bmiHeader.biHeight = -256;
    bi->bmiHeader.biPlanes = 1;
    bi->bmiHeader.biBitCount = static_cast<WORD>(bpp);
    if (bpp == 8) {
      bi->bmiHeader.biClrUsed = 256;
      for (int i = 0; i < 256; ++i)
        bi->bmiColors[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i / 2), 0};
    }
    void* bits = nullptr;
    bmp = CreateDIBSection(dc, bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    old_bmp = SelectObject(dc, bmp);
    font = CreateFont(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    old_font = SelectObject(dc, font);
    SetTextColor(dc, RGB(255, 255, 0));
    SetBkColor(dc, RGB(0, 0, 128));
  }
  ~Target() {
    SelectObject(dc, old_font);
    SelectObject(dc, old_bmp);
    DeleteObject(font);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
};

void BM_TextOut(benchmark::State& state) {
  Target t(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  SetBkMode(t.dc, state.range(2) ? OPAQUE : TRANSPARENT);
  const int n = static_cast<int>(std::strlen(kLine));
  for (auto _ : state) benchmark::DoNotOptimize(TextOut(t.dc, 4, 4, kLine, n));
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_TextOut)
    ->ArgNames({"bpp", "height", "opaque"})
    ->Args({32, 16, 0})->Args({32, 16, 1})->Args({8, 16, 0})->Args({32, 48, 0})->Args({8, 48, 1});

void BM_GetTextExtentPoint32(benchmark::State& state) {
  Target t(32, 16);
  const int n = static_cast<int>(std::strlen(kLine));
  SIZE sz;
  for (auto _ : state) benchmark::DoNotOptimize(GetTextExtentPoint32(t.dc, kLine, n, &sz));
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_GetTextExtentPoint32);

void BM_TextOutTurned(benchmark::State& state) {
  Target t(32, 16);
  HFONT f = CreateFont(16, 0, static_cast<int>(state.range(0)), 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
  SelectObject(t.dc, f);
  const int n = 20;
  for (auto _ : state) benchmark::DoNotOptimize(TextOut(t.dc, 500, 128, kLine, n));
  SelectObject(t.dc, t.font);
  DeleteObject(f);
}
BENCHMARK(BM_TextOutTurned)->Arg(900)->Arg(450);

}  // namespace

BENCHMARK_MAIN();
