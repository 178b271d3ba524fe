// The GDI object table. Slots live in fixed chunks that never move, so a look-up
// takes no lock: it reads the handle the slot was last given and its object. The
// look-up is inline because every drawing call starts with one.
//
// A handle is the tag (bits 40-47), a generation (bits 24-39) and the slot index
// (bits 0-21); bit 23 is set on device contexts, so a DC look-up checks the kind of
// object with the tag, without reading the object.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <utility>

#include "win_types.h"

namespace plat::gdi {

struct GdiObject;

namespace table_detail {

constexpr std::size_t kChunk = 4096;
constexpr std::size_t kChunks = 1024;  // kChunk * kChunks = 2^22 slots
constexpr std::uintptr_t kTag = std::uintptr_t{0x6D} << 40;
constexpr std::uintptr_t kDcBit = std::uintptr_t{1} << 23;
constexpr std::uintptr_t kIndexMask = (std::uintptr_t{1} << 22) - 1;
// The bits that must be zero besides the index and the generation.
constexpr std::uintptr_t kCheck = (std::uintptr_t{0xFF} << 40) | (std::uintptr_t{1} << 22);

struct Slot {
  // The handle of the object in the slot. A removed object leaves its handle with
  // bit 22 set: no valid handle equals it, and the next handle takes the generation
  // after it.
  std::atomic<std::uintptr_t> handle{0};
  std::atomic<GdiObject*> obj{nullptr};
};

// The first chunk is a fixed array, so the slot of a handle among the first 4096 is
// found without reading a chunk pointer: one load fewer before the object. A chunk of
// empty slots is where every other chunk pointer starts, so a look-up reads a slot of
// any well-formed index without testing the pointer first.
constinit inline Slot first_chunk[kChunk]{};
constinit inline Slot empty_chunk[kChunk]{};

template <std::size_t... I>
constexpr std::array<std::atomic<Slot*>, kChunks> initial_chunks(std::index_sequence<I...>) {
  return {{first_chunk, ((void)I, empty_chunk)...}};
}
// The chunk pointers are constant-initialized, so a look-up needs no guard.
constinit inline std::array<std::atomic<Slot*>, kChunks> chunks =
    initial_chunks(std::make_index_sequence<kChunks - 1>{});

inline Slot* slot_of(std::uint32_t index) {
  if (index < kChunk) return &first_chunk[index];
  return &chunks[index / kChunk].load(std::memory_order_acquire)[index % kChunk];
}

// The slot index of a well-formed handle.
inline bool decode(HGDIOBJ h, std::uint32_t& index) {
  auto v = reinterpret_cast<std::uintptr_t>(h);
  if ((v & kCheck) != kTag) return false;
  index = static_cast<std::uint32_t>(v & kIndexMask);
  return true;
}

// The object behind a handle while its slot still holds that handle.
inline GdiObject* lookup(HGDIOBJ h) {
  std::uint32_t index;
  if (!decode(h, index)) return nullptr;
  Slot* s = slot_of(index);
  if (s->handle.load(std::memory_order_acquire) != reinterpret_cast<std::uintptr_t>(h)) return nullptr;
  return s->obj.load(std::memory_order_acquire);
}

// The same for a handle that must name a device context.
inline GdiObject* lookup_dc(HGDIOBJ h) {
  const auto v = reinterpret_cast<std::uintptr_t>(h);
  if ((v & (kCheck | kDcBit)) != (kTag | kDcBit)) return nullptr;
  Slot* s = slot_of(static_cast<std::uint32_t>(v & kIndexMask));
  if (s->handle.load(std::memory_order_acquire) != v) return nullptr;
  return s->obj.load(std::memory_order_acquire);
}

}  // namespace table_detail
}  // namespace plat::gdi
