// The handle table. The library has no threads of its own and is called from the
// caller's user-interface thread; the table still takes a lock so that a stray call
// from another thread cannot corrupt it.
#include "handles.h"

#include <mutex>
#include <vector>

namespace brx {
namespace {

struct Slot {
  std::unique_ptr<Object> obj;
  Kind kind = Kind::None;
  std::uint32_t generation = 1;
};

struct Table {
  std::mutex lock;
  std::vector<Slot> slots;
  std::vector<std::uint32_t> free;

  // At the end of the program the objects still alive are destroyed first, while the
  // table is whole: a destructor may remove the objects it owns through the table.
  ~Table() {
    for (;;) {
      std::vector<std::unique_ptr<Object>> live;
      {
        std::lock_guard g(lock);
        for (std::size_t i = 0; i < slots.size(); ++i) {
          Slot& s = slots[i];
          if (!s.obj) continue;
          live.push_back(std::move(s.obj));
          s.kind = Kind::None;
          free.push_back(static_cast<std::uint32_t>(i));
        }
      }
      if (live.empty()) break;
    }
  }
};

Table& table() {
  static Table t;
  return t;
}

constexpr std::uint32_t kMaxSlots = 0xFFFF;

}  // namespace

std::uint32_t add_object(std::unique_ptr<Object> obj, Kind kind) {
  if (!obj) return 0;
  Table& t = table();
  std::lock_guard g(t.lock);
  std::uint32_t index;
  if (!t.free.empty()) {
    index = t.free.back();
    t.free.pop_back();
  } else {
    if (t.slots.size() >= kMaxSlots) return 0;
    index = static_cast<std::uint32_t>(t.slots.size());
    t.slots.emplace_back();
  }
  Slot& s = t.slots[index];
  s.obj = std::move(obj);
  s.kind = kind;
  return make_handle(index, kind, s.generation);
}

Object* find_object(std::uint32_t h, Kind kind) {
  if (h == 0) return nullptr;
  HandleParts p = split_handle(h);
  Table& t = table();
  std::lock_guard g(t.lock);
  if (p.kind != kind || p.index >= t.slots.size()) return nullptr;
  Slot& s = t.slots[p.index];
  if (s.kind != kind || (s.generation & 0xFFF) != p.generation) return nullptr;
  return s.obj.get();
}

void remove_object(std::uint32_t h, Kind kind) {
  std::unique_ptr<Object> doomed;
  {
    if (h == 0) return;
    HandleParts p = split_handle(h);
    Table& t = table();
    std::lock_guard g(t.lock);
    if (p.kind != kind || p.index >= t.slots.size()) return;
    Slot& s = t.slots[p.index];
    if (s.kind != kind || (s.generation & 0xFFF) != p.generation) return;
    doomed = std::move(s.obj);
    s.kind = Kind::None;
    s.generation = (s.generation + 1) & 0xFFF;
    if (s.generation == 0) s.generation = 1;
    t.free.push_back(p.index);
  }
  // Destroyed outside the lock: a destructor may delete objects it owns.
}

}  // namespace brx
