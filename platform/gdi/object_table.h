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

#include "win_types.h"

namespace plat::gdi {

struct GdiObject;

namespace table_detail {

constexpr std::size_t kChunk = 4096;
constexpr std::size_t kChunks = 1024;  // kChunk * kChunks = 2^22 slots
constexpr std::uintptr_t kTag = std::uintptr_t{0x6D} << 40;
constexpr std::uintptr_t kDcBit = std::uintptr_t{1} << 23;
constexpr std::uintptr_t kIndexMask = (std::uintptr_t{1} << 22) - 1;
// Set in a slot's handle once its object is removed.
constexpr std::uintptr_t kGone = std::uintptr_t{1} << 22;
// The bits that must be zero besides the index and the generation.
constexpr std::uintptr_t kCheck = (std::uintptr_t{0xFF} << 40) | kGone;

struct Slot {
  // The handle of the object in the slot. A removed object leaves its handle with
  // bit 22 set: no valid handle equals it, and the next handle takes the generation
  // after it.
  std::atomic<std::uintptr_t> handle{0};
  std::atomic<GdiObject*> obj{nullptr};
};

// The first chunk is a fixed array, so the slot of a handle among the first 4096 is
// found without reading a chunk pointer: one load fewer before the object. A chunk of
// empty slots is where every other chunk pointer starts (constant-initialized, so a
// look-up needs no guard), so a look-up reads a slot of any well-formed index without
// testing the pointer first. The table is the GDI library's own (defined in
// objects.cpp): hidden, its code reaches it without an indirection, and other modules
// that tried would not link.
[[gnu::visibility("hidden")]] extern Slot first_chunk[kChunk];
[[gnu::visibility("hidden")]] extern Slot empty_chunk[kChunk];
[[gnu::visibility("hidden")]] extern std::array<std::atomic<Slot*>, kChunks> chunks;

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

// The same for a handle that must name a device context. Any index reads a slot (the
// unused ones are empty), and a value equal to a slot's handle is a live handle, no
// handle (0, without the DC bit) or a removed one (bit 22, whose object is null once
// removed): the tag needs no test.
inline GdiObject* lookup_dc(HGDIOBJ h) {
  const auto v = reinterpret_cast<std::uintptr_t>(h);
  const Slot* s = slot_of(static_cast<std::uint32_t>(v & kIndexMask));
  if (s->handle.load(std::memory_order_acquire) != v || !(v & kDcBit)) return nullptr;
  return s->obj.load(std::memory_order_acquire);
}

}  // namespace table_detail
}  // namespace plat::gdi
