// Picture readers: decoding a 640 x 480 GIF with a transparent colour and building its
// mask, and making a bitmap of a decoded 12-megapixel photo, each beside a plain loop
// doing the same per-pixel work (a palette look-up, a bit per pixel, a copy) with
// nothing else.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "gdi/pictures/picture_fixtures.h"
#include "gdi/pictures/pictures.h"
#include "testing/core/fixture.h"

namespace {

constexpr int kW = 640, kH = 480;

picture_fixtures::GifSpec spec() {
  picture_fixtures::GifSpec s;
  s.w = kW, s.h = kH, s.transparent = 0;
  for (int i = 0; i < 256; ++i) s.palette.push_back(static_cast<std::uint32_t>(i * 0x010101));
  s.indices.resize(static_cast<std::size_t>(kW) * kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      s.indices[static_cast<std::size_t>(y) * kW + x] = static_cast<std::uint8_t>((x / 8 + y / 8) & 0xFF);
  return s;
}

void BM_DecodeGif(benchmark::State& st) {
  std::string file = picture_fixtures::gif(spec());
  plat::gdi::RasterPicture pic;
  for (auto _ : st) {
    plat::gdi::decode_gif(reinterpret_cast<const std::uint8_t*>(file.data()), file.size(), pic);
    benchmark::DoNotOptimize(pic.pixels.data());
  }
  st.SetItemsProcessed(st.iterations() * kW * kH);
}
BENCHMARK(BM_DecodeGif);

void BM_PlainPaletteLookup(benchmark::State& st) {
  auto s = spec();
  std::vector<std::uint32_t> out(s.indices.size());
  std::vector<std::uint8_t> see(s.indices.size());
  for (auto _ : st) {
    for (std::size_t i = 0; i < s.indices.size(); ++i) {
      see[i] = s.indices[i] == 0;
      out[i] = see[i] ? 0 : s.palette[s.indices[i]];
    }
    benchmark::DoNotOptimize(out.data());
  }
  st.SetItemsProcessed(st.iterations() * kW * kH);
}
BENCHMARK(BM_PlainPaletteLookup);

void BM_MaskFromRaster(benchmark::State& st) {
  static plat::testing::ScopedRoot root;
  plat::gdi::RasterPicture pic;
  std::string file = picture_fixtures::gif(spec());
  plat::gdi::decode_gif(reinterpret_cast<const std::uint8_t*>(file.data()), file.size(), pic);
  for (auto _ : st) {
    HBITMAP mask = plat::gdi::mask_from_raster(pic);
    benchmark::DoNotOptimize(mask);
    DeleteObject(mask);
  }
  st.SetItemsProcessed(st.iterations() * kW * kH);
}
BENCHMARK(BM_MaskFromRaster);

void BM_PlainMaskBits(benchmark::State& st) {
  std::vector<std::uint8_t> see(static_cast<std::size_t>(kW) * kH);
  for (std::size_t i = 0; i < see.size(); ++i) see[i] = (i / 8) & 1;
  std::vector<std::uint8_t> bits(see.size() / 8);
  for (auto _ : st) {
    std::fill(bits.begin(), bits.end(), 0);
    for (std::size_t i = 0; i < see.size(); ++i)
      if (see[i]) bits[i >> 3] |= static_cast<std::uint8_t>(0x80 >> (i & 7));
    benchmark::DoNotOptimize(bits.data());
  }
  st.SetItemsProcessed(st.iterations() * kW * kH);
}
BENCHMARK(BM_PlainMaskBits);

}  // namespace

BENCHMARK_MAIN();

// A decoded 12-megapixel photo made into a bitmap of the true-colour screen, beside a
// plain copy of its pixels into a new buffer.
constexpr int kPhotoW = 4000, kPhotoH = 3000;

plat::gdi::RasterPicture photo() {
  plat::gdi::RasterPicture pic;
  pic.w = kPhotoW, pic.h = kPhotoH;
  pic.pixels.resize(static_cast<std::size_t>(kPhotoW) * kPhotoH);
  for (std::size_t i = 0; i < pic.pixels.size(); ++i)
    pic.pixels[i] = static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFF;
  return pic;
}

void BM_BitmapFromRaster(benchmark::State& st) {
  static plat::testing::ScopedRoot root;
  const plat::gdi::RasterPicture pic = photo();
  for (auto _ : st) {
    HBITMAP bmp = plat::gdi::bitmap_from_raster(pic);
    benchmark::DoNotOptimize(bmp);
    DeleteObject(bmp);
  }
  st.SetItemsProcessed(st.iterations() * kPhotoW * kPhotoH);
}
BENCHMARK(BM_BitmapFromRaster)->Unit(benchmark::kMillisecond);

void BM_PlainPhotoCopy(benchmark::State& st) {
  const plat::gdi::RasterPicture pic = photo();
  for (auto _ : st) {
    std::vector<std::uint32_t> copy(pic.pixels.size());
    std::memcpy(copy.data(), pic.pixels.data(), copy.size() * 4);
    benchmark::DoNotOptimize(copy.data());
  }
  st.SetItemsProcessed(st.iterations() * kPhotoW * kPhotoH);
}
BENCHMARK(BM_PlainPhotoCopy)->Unit(benchmark::kMillisecond);
