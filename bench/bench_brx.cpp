// The engine's inner loops: opaque, transparent and dissolving transfers of a 640 x 480
// scene-sized rectangle, each beside a plain loop over the same rows doing the same
// work, and a scene update of sprites over a background.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "brx.h"
#include "kernel/state.h"
#include "objects.h"
#include "testing/core/fixture.h"

namespace {

// Times KN_DibTransfer, brx::dissolve and KN_UpdateScene, with byte counts set on the copying
// benchmarks so that their rates compare directly. Pair supplies the picture for the transfers,
// the keyed copy and the dissolve, and its fixed seed gives them identical bytes. Whatever stands
// before the loop over st is setup and stays out of the measured time. The scene benchmark builds
// a temporary root, a palette and its sprites first, then times updates.
constexpr int kW = 640, kH = 480;

struct Pair {
  KNHANDLE src = KN_CreateDibObject(kW, kH);
  KNHANDLE dst = KN_CreateDibObject(kW, kH);
  Pair() {
    std::mt19937 rng(1);
    // The fill writes straight into the DIB's bytes. The second draw can also give 0, once in 256,
    // so about 33.6% of the bytes end up as index 0.
    brx::Dib* s = brx::find<brx::Dib>(src);
    // A sprite-like picture: a third transparent (index 0).
    for (std::size_t i = 0; i < s->image_bytes(); ++i) s->bits[i] = rng() % 3 == 0 ? 0 : rng() % 256;
  }
  ~Pair() {
    KN_DeleteDibObject(src);
    KN_DeleteDibObject(dst);
  }
};

void BM_TransferOpaque(benchmark::State& st) {
  Pair p;
  for (auto _ : st) {
    KN_DibTransfer(p.src, p.dst, 0, 0, kW, kH, 0, 0, 0);
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(st.iterations() * kW * kH);
}
BENCHMARK(BM_TransferOpaque);

void BM_PlainRowCopy(benchmark::State& st) {
  std::vector<std::uint8_t> a(kW * kH, 1), b(kW * kH);
  for (auto _ : st) {
    for (int r = 0; r < kH; ++r) std::memcpy(&b[r * kW], &a[r * kW], kW);
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(st.iterations() * kW * kH);
}
BENCHMARK(BM_PlainRowCopy);

void BM_TransferTransparent(benchmark::State& st) {
  Pair p;
  for (auto _ : st) {
    KN_DibTransfer(p.src, p.dst, 0, 0, kW, kH, 0, 0, 1);
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(st.iterations() * kW * kH);
}
BENCHMARK(BM_TransferTransparent);

void BM_PlainKeyedCopy(benchmark::State& st) {
  Pair p;
  brx::Dib* s = brx::find<brx::Dib>(p.src);
  std::vector<std::uint8_t> b(kW * kH);
  for (auto _ : st) {
    const std::uint8_t* from = s->bits;
    // A zero byte leaves b as it was, so this loop pays a test per pixel and a store for about two
    // thirds of them.
    for (int i = 0; i < kW * kH; ++i)
      if (from[i] != 0) b[i] = from[i];
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(st.iterations() * kW * kH);
}
BENCHMARK(BM_PlainKeyedCopy);

void BM_Dissolve(benchmark::State& st) {
  Pair p;
  // Both objects are looked up before the loop, so the timing holds the dissolve without the
  // handle look-ups.
  brx::Dib* s = brx::find<brx::Dib>(p.src);
  brx::Dib* d = brx::find<brx::Dib>(p.dst);
  for (auto _ : st) {
    brx::dissolve(*s, *d, 0, 0, kW, kH, 0, 0, 50);
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(st.iterations() * kW * kH);
}
BENCHMARK(BM_Dissolve);

// Ten 64 x 64 sprites moving over a 640 x 480 background, one update each.
void BM_SceneUpdate(benchmark::State& st) {
  setenv("SAVERS_SCREEN", "640x480x8", 1);
  plat::testing::ScopedRoot root;  // a temporary root on that screen
  KNHANDLE bg = KN_CreateDibObject(kW, kH);
  std::vector<std::uint8_t> pal(1048, 0);
  std::memcpy(pal.data(), "RIFF", 4);
  // The RIFF size field, low byte first: 0x0410 is 1040, the 1048 bytes less the 8 of the tag and
  // the size itself. The entries start at byte 24 and fill the rest, 256 times 4.
  pal[4] = 0x10;
  pal[5] = 0x04;
  std::memcpy(pal.data() + 8, "PAL data", 8);
  for (int i = 0; i < 256; ++i) pal[24 + 4 * i] = static_cast<std::uint8_t>(i);
  KNHANDLE scene = KN_CreateSceneObject();
  KN_SetupScene(scene, nullptr, bg, pal.data());
  std::vector<KNHANDLE> sprites;
  KNHANDLE frame = KN_CreateDibObject(64, 64);
  for (int i = 0; i < 10; ++i) {
    KNHANDLE a = KN_CreateAnimObject();
    KN_AddAnimFrame(a, frame, nullptr);
    KN_SetAnimLocation(a, 50 * i, 40 * i, i);
    KN_SetAnimDelta(a, 1, (i % 3) - 1);
    KN_AttachAnimObjectToScene(scene, a);
    sprites.push_back(a);
  }
  int n = 0;
  for (auto _ : st) {
    // Puts the sprites back at their starting places on every 400th update, since their steps to
    // the right would otherwise carry them off the background for good.
    if (++n % 400 == 0) {
      for (std::size_t i = 0; i < sprites.size(); ++i)
        KN_SetAnimLocation(sprites[i], 50 * static_cast<int>(i), 40 * static_cast<int>(i), KN_KeepZOrder);
    }
    KN_UpdateScene(scene);
  }
  // The scene goes first, while the sprites attached to it and the pictures they show still exist.
  KN_DeleteSceneObject(scene);
  for (KNHANDLE a : sprites) KN_DeleteAnimObject(a);
  KN_DeleteDibObject(frame);
  KN_DeleteDibObject(bg);
}
BENCHMARK(BM_SceneUpdate);

}  // namespace

BENCHMARK_MAIN();
