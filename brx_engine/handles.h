// The typed handle table: every engine object is reached through a 32-bit handle
// made of a table index, the object's kind and a generation, so a stale, null or
// wrong-kind handle finds nothing instead of freed memory.
#pragma once
#include <cstdint>
#include <memory>

namespace brx {

enum class Kind : std::uint8_t { None = 0, Dib, Pal, Anim, Scene, File, CDAudio, Midi, Avi };

// Base of every object the table owns.
struct Object {
  virtual ~Object() = default;
};

// Handle layout: bits 0-15 index + 1, bits 16-19 kind, bits 20-31 generation.
struct HandleParts {
  std::uint32_t index;
  Kind kind;
  std::uint32_t generation;
};
constexpr std::uint32_t make_handle(std::uint32_t index, Kind kind, std::uint32_t generation) {
  return ((generation & 0xFFF) << 20) | (static_cast<std::uint32_t>(kind) << 16) |
         ((index + 1) & 0xFFFF);
}
constexpr HandleParts split_handle(std::uint32_t h) {
  return {(h & 0xFFFF) - 1, static_cast<Kind>((h >> 16) & 0xF), h >> 20};
}

// Takes ownership of `obj`; 0 when the table is full.
std::uint32_t add_object(std::unique_ptr<Object> obj, Kind kind);
// The object behind `h` when it is live and of `kind`; null otherwise.
Object* find_object(std::uint32_t h, Kind kind);
// Destroys the object behind `h` (when live and of `kind`) and retires the handle.
void remove_object(std::uint32_t h, Kind kind);

template <class T>
T* find(std::uint32_t h) {
  return static_cast<T*>(find_object(h, T::kKind));
}

template <class T>
std::uint32_t add(std::unique_ptr<T> obj) {
  return add_object(std::move(obj), T::kKind);
}

}  // namespace brx
