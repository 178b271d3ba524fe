// The DataDrive archive: one archive (a resource of the program or a file mapped
// whole) whose members, addressed by 8.3 names, are opened through file-object slots.
//
// Format: a 32-bit count N, N directory entries of 17 bytes (32-bit offset, 13-byte
// NUL-terminated name) sorted by name without regard to case, then the member data;
// the last entry marks the end of the data. The directory is checked when the archive
// opens, so every look-up stays inside the image.
#include "datadrive.h"

#include <cstring>
#include <memory>
#include <vector>

#include "brx.h"
#include "handles.h"

namespace brx {

int compare_names(const char* a, const char* b, std::size_t limit) {
  for (std::size_t i = 0; i < limit; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
  return 0;
}

namespace {

std::uint32_t le32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

struct FileSlot {
  int inUse = 0;
  std::uint32_t position = 0;
  std::uint32_t size = 0;
  std::uint32_t entry = 0;  // index of the member's directory entry
  std::uint32_t serial = 0; // which opening of the slot a handle names
};

struct Archive {
  const std::uint8_t* image = nullptr;
  std::size_t size = 0;
  HANDLE file = INVALID_HANDLE_VALUE;
  HANDLE mapping = nullptr;
  std::vector<FileSlot> slots;
  std::uint32_t count = 0;
  int locks = 0;

  ~Archive() {
    if (mapping) {
      UnmapViewOfFile(image);
      CloseHandle(mapping);
    }
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }
  const std::uint8_t* entry(std::uint32_t i) const { return image + 4 + 17 * std::size_t{i}; }
  std::uint32_t offset(std::uint32_t i) const { return le32(entry(i)); }
  const char* name(std::uint32_t i) const { return reinterpret_cast<const char*>(entry(i) + 4); }
};

struct DriveState {
  std::unique_ptr<Archive> open;
  // Archives replaced while members were locked: kept mapped until their last
  // lock is released, so no caller's pointer is left dangling.
  std::vector<std::unique_ptr<Archive>> retired;
  std::uint32_t next_serial = 1;
};

DriveState& state() {
  static DriveState s;
  return s;
}

}  // namespace

bool directory_valid(const std::uint8_t* image, std::size_t size) {
  if (!image || size < 4) return false;
  const std::uint64_t n = le32(image);
  if (n == 0) return false;
  const std::uint64_t data_start = 4 + 17 * n;
  if (data_start > size) return false;
  std::uint64_t prev = data_start;
  for (std::uint64_t i = 0; i < n; ++i) {
    const std::uint8_t* e = image + 4 + 17 * i;
    const std::uint64_t off = le32(e);
    if (off < prev || off > size) return false;
    prev = off;
    if (std::memchr(e + 4, 0, 13) == nullptr) return false;
  }
  return true;
}

namespace {

// The slot behind a file-object handle: an open slot of the open archive or of a
// retired one, opened under the handle's serial number.
struct SlotRef {
  Archive* archive;
  FileSlot* slot;
};

SlotRef find_slot(KNHANDLE h) {
  HandleParts p = split_handle(h);
  if (h == 0 || p.kind != Kind::File) return {nullptr, nullptr};
  DriveState& s = state();
  auto in = [&](Archive* a) -> SlotRef {
    if (a && p.index < a->slots.size() && a->slots[p.index].inUse &&
        a->slots[p.index].serial == p.generation)
      return {a, &a->slots[p.index]};
    return {nullptr, nullptr};
  };
  if (SlotRef r = in(s.open.get()); r.archive) return r;
  for (auto& a : s.retired) {
    if (SlotRef r = in(a.get()); r.archive) return r;
  }
  return {nullptr, nullptr};
}

// The bytes from `p` to the end of its member in `a`; 0 when `p` is outside the image.
std::size_t member_bytes_in(const Archive& a, const std::uint8_t* p) {
  if (!a.image || p < a.image || p >= a.image + a.size) return 0;
  const std::uint64_t pos = static_cast<std::uint64_t>(p - a.image);
  std::uint64_t end = a.size;
  for (std::uint32_t i = 0; i < a.count; ++i) {
    if (a.offset(i) > pos) {
      end = a.offset(i);
      break;
    }
  }
  return static_cast<std::size_t>(end - pos);
}

void close_open_archive() {
  DriveState& s = state();
  if (!s.open) return;
  if (s.open->locks > 0) s.retired.push_back(std::move(s.open));
  s.open.reset();
}

std::unique_ptr<Archive> map_archive(const char* name) {
  auto a = std::make_unique<Archive>();
  // A resource of the running program first.
  HMODULE self = GetModuleHandle(nullptr);
  if (HRSRC r = FindResource(self, name, RT_RCDATA)) {
    HGLOBAL g = LoadResource(self, r);
    const void* p = g ? LockResource(g) : nullptr;
    if (p) {
      a->image = static_cast<const std::uint8_t*>(p);
      a->size = SizeofResource(self, r);
      return a;
    }
  }
  a->file = CreateFile(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_FLAG_RANDOM_ACCESS, nullptr);
  if (a->file == INVALID_HANDLE_VALUE) return nullptr;
  const DWORD size = GetFileSize(a->file, nullptr);
  if (size == INVALID_FILE_SIZE || size < 4) return nullptr;
  a->mapping = CreateFileMapping(a->file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  if (!a->mapping) return nullptr;
  a->image = static_cast<const std::uint8_t*>(MapViewOfFile(a->mapping, FILE_MAP_READ, 0, 0, 0));
  if (!a->image) {
    CloseHandle(a->mapping);
    a->mapping = nullptr;
    return nullptr;
  }
  a->size = size;
  return a;
}

}  // namespace

std::size_t member_bytes_from(const void* p) {
  const auto* b = static_cast<const std::uint8_t*>(p);
  DriveState& s = state();
  if (s.open) {
    if (std::size_t n = member_bytes_in(*s.open, b)) return n;
  }
  for (const auto& a : s.retired) {
    if (std::size_t n = member_bytes_in(*a, b)) return n;
  }
  return SIZE_MAX;
}

}  // namespace brx

using namespace brx;

extern "C" {

int KN_OpenDataDrive(const char* name, int slots) {
  close_open_archive();
  if (!name || !*name || slots <= 0 || slots > 0xFFFF) return 0;
  auto a = map_archive(name);
  if (!a || !directory_valid(a->image, a->size)) return 0;
  a->slots.resize(static_cast<std::size_t>(slots));
  a->count = le32(a->image);
  state().open = std::move(a);
  return 1;
}

void KN_CloseDataDrive(void) {
  DriveState& s = state();
  if (!s.open || s.open->locks != 0) return;
  s.open.reset();
}

KNHANDLE KN_OpenFileObject(const char* name) {
  Archive* a = state().open.get();
  if (!a || !name || !*name) return 0;
  if (std::strlen(name) > 12) return 0;
  // Binary search over every entry, the end marker included.
  std::uint32_t lo = 0, hi = a->count;
  std::uint32_t found = a->count;
  while (lo < hi) {
    const std::uint32_t mid = lo + (hi - lo) / 2;
    const int c = compare_names(name, a->name(mid), 13);
    if (c == 0) {
      found = mid;
      break;
    }
    if (c < 0) hi = mid; else lo = mid + 1;
  }
  if (found == a->count) return 0;
  // The end marker has no following entry: its size runs to the end of the image.
  const std::uint32_t start = a->offset(found);
  const std::uint32_t end = found + 1 < a->count ? a->offset(found + 1)
                                                 : static_cast<std::uint32_t>(a->size);
  for (std::size_t i = 0; i < a->slots.size(); ++i) {
    FileSlot& slot = a->slots[i];
    if (slot.inUse) continue;
    DriveState& s = state();
    const std::uint32_t serial = s.next_serial;
    s.next_serial = (s.next_serial + 1) & 0xFFF;
    if (s.next_serial == 0) s.next_serial = 1;
    slot = {1, start, end - start, found, serial};
    return make_handle(static_cast<std::uint32_t>(i), Kind::File, serial);
  }
  return 0;
}

int KN_CloseFileObject(KNHANDLE file) {
  SlotRef r = find_slot(file);
  if (!r.slot || !r.slot->inUse) return 0;
  *r.slot = FileSlot{};
  return 1;
}

int KN_GetFileObjectSize(KNHANDLE file) {
  SlotRef r = find_slot(file);
  return r.slot && r.slot->inUse ? static_cast<int>(r.slot->size) : 0;
}

const void* KN_LockFileObject(KNHANDLE file) {
  SlotRef r = find_slot(file);
  if (!r.slot || !r.slot->inUse) return nullptr;
  ++r.archive->locks;
  return r.archive->image + r.slot->position;
}

int KN_UnlockFileObject(KNHANDLE file) {
  SlotRef r = find_slot(file);
  if (!r.slot || !r.slot->inUse) return 0;
  if (r.archive->locks > 0) --r.archive->locks;
  if (r.archive->locks == 0 && r.archive != state().open.get()) {
    auto& retired = state().retired;
    for (auto it = retired.begin(); it != retired.end(); ++it) {
      if (it->get() == r.archive) {
        retired.erase(it);
        break;
      }
    }
  }
  return 1;
}

int KN_ReadFileObject(KNHANDLE file, void* buffer) {
  SlotRef r = find_slot(file);
  if (!r.slot || !r.slot->inUse || !buffer) return 0;
  const std::uint32_t e = r.slot->entry;
  const std::uint64_t limit = e + 1 < r.archive->count ? r.archive->offset(e + 1) : r.archive->size;
  if (std::uint64_t{r.slot->position} + r.slot->size > limit) return 0;
  std::memcpy(buffer, r.archive->image + r.slot->position, r.slot->size);
  r.slot->position += r.slot->size;
  return 1;
}

}  // extern "C"
