// The GDI object table. Slots live in fixed chunks that never move, so a look-up
// takes no lock: it reads the chunk pointer, the slot's generation and its object.
// The look-up is inline because every drawing call starts with one.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>

#include "win_types.h"

namespace plat::gdi {

struct GdiObject;

namespace table_detail {

constexpr std::size_t kChunk = 4096;
constexpr std::size_t kChunks = 1024;
constexpr std::uintptr_t kTag = std::uintptr_t{0x6D} << 40;

struct Slot {
  std::atomic<GdiObject*> obj{nullptr};
  std::atomic<std::uint32_t> gen{0};
};

// The chunk pointers are constant-initialized, so a look-up needs no guard.
constinit inline std::array<std::atomic<Slot*>, kChunks> chunks{};

inline Slot* slot_of(std::uint32_t index) {
  Slot* c = chunks[index / kChunk].load(std::memory_order_acquire);
  return c ? &c[index % kChunk] : nullptr;
}

inline bool decode(HGDIOBJ h, std::uint32_t& index, std::uint32_t& gen) {
  auto v = reinterpret_cast<std::uintptr_t>(h);
  if ((v & (std::uintptr_t{0xFF} << 40)) != kTag) return false;
  index = static_cast<std::uint32_t>(v & 0xFFFFFF);
  gen = static_cast<std::uint32_t>((v >> 24) & 0xFFFF);
  return index < kChunk * kChunks;
}

// The object in a slot when the handle's generation still matches.
inline GdiObject* lookup(HGDIOBJ h) {
  std::uint32_t index, gen;
  if (!decode(h, index, gen)) return nullptr;
  Slot* s = slot_of(index);
  if (!s || s->gen.load(std::memory_order_acquire) != gen) return nullptr;
  return s->obj.load(std::memory_order_acquire);
}

}  // namespace table_detail
}  // namespace plat::gdi
