/*
 * Maps one named block of shared memory per process and moves typed values in and out of it with
 * atomic loads and stores. OpenSoundLink checks or initialises the block and then publishes a
 * single static view through g_view; SoundLink hands that out until CloseSoundLink withdraws it.
 * The accessors work on any buffer whose base is 4-byte aligned, so they need no open block. The
 * two registry functions at the end stand apart from the block.
 */
#include "sound_link.h"

#include <atomic>
#include <cstring>

#include "winapi.h"

namespace quarnix {
namespace {

std::uint16_t load16(unsigned char* p) {
  return std::atomic_ref<std::uint16_t>(*reinterpret_cast<std::uint16_t*>(p)).load(std::memory_order_acquire);
}
void store16(unsigned char* p, std::uint16_t v) {
  std::atomic_ref<std::uint16_t>(*reinterpret_cast<std::uint16_t*>(p)).store(v, std::memory_order_release);
}

HANDLE g_mapping = nullptr;
std::atomic<SoundLinkView*> g_view{nullptr};
SoundLinkView g_view_storage{nullptr};

}  // namespace

std::uint32_t SoundLinkView::u32(std::size_t off) const {
  unsigned char* p = base_ + off;
  if (off % 4 == 0)
    return std::atomic_ref<std::uint32_t>(*reinterpret_cast<std::uint32_t*>(p)).load(std::memory_order_acquire);
  // An offset such as 778 is 2 mod 4, so the low half comes from 778 and the high half from 780; a
  // store between the two loads can give halves of different values.
  return static_cast<std::uint32_t>(load16(p)) | (static_cast<std::uint32_t>(load16(p + 2)) << 16);
}

void SoundLinkView::set_u32(std::size_t off, std::uint32_t v) {
  unsigned char* p = base_ + off;
  if (off % 4 == 0) {
    std::atomic_ref<std::uint32_t>(*reinterpret_cast<std::uint32_t*>(p)).store(v, std::memory_order_release);
    return;
  }
  store16(p, static_cast<std::uint16_t>(v));
  store16(p + 2, static_cast<std::uint16_t>(v >> 16));
}

std::uint16_t SoundLinkView::u16(std::size_t off) const { return load16(base_ + off); }
void SoundLinkView::set_u16(std::size_t off, std::uint16_t v) { store16(base_ + off, v); }

float SoundLinkView::f32(std::size_t off) const {
  std::uint32_t bits = u32(off);
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

void SoundLinkView::set_f32(std::size_t off, float v) {
  std::uint32_t bits;
  std::memcpy(&bits, &v, 4);
  set_u32(off, bits);
}

std::string SoundLinkView::text(std::size_t off, std::size_t cap) const {
  std::string s;
  for (std::size_t i = 0; i < cap; ++i) {
    char c = static_cast<char>(std::atomic_ref<unsigned char>(base_[off + i]).load(std::memory_order_relaxed));
    if (!c) break;
    s.push_back(c);
  }
  return s;
}

void SoundLinkView::set_text(std::size_t off, std::size_t cap, const std::string& s) {
  std::size_t n = std::min(s.size(), cap - 1);
  for (std::size_t i = 0; i < cap; ++i) {
    unsigned char c = i < n ? static_cast<unsigned char>(s[i]) : 0;
    std::atomic_ref<unsigned char>(base_[off + i]).store(c, std::memory_order_relaxed);
  }
}

void InitLinkBlock(SoundLinkView v) {
  // 786 is even, so 393 two-byte stores cover the block exactly. The size and layout words must
  // follow the zeroing, which would wipe them.
  for (std::size_t off = 0; off < kLinkSize; off += 2) v.set_u16(off, 0);
  v.set_u32(kSize, kLinkSize);
  v.set_u32(kLayout, kLinkLayout);
}

bool LinkBlockValid(SoundLinkView v) { return v.u32(kSize) == kLinkSize && v.u32(kLayout) == kLinkLayout; }

SoundLinkView* OpenSoundLink() {
  if (SoundLinkView* v = g_view.load()) return v;
  // The last error is read below even after success, so no ERROR_ALREADY_EXISTS may be left over
  // from an earlier call.
  SetLastError(0);
  HANDLE h = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kLinkSize, kLinkName);
  if (!h) return nullptr;
  bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
  void* p = MapViewOfFile(h, FILE_MAP_ALL_ACCESS, 0, 0, kLinkSize);
  if (!p) {
    CloseHandle(h);
    return nullptr;
  }
  SoundLinkView view(static_cast<unsigned char*>(p));
  if (existed) {
    // A refused block is unmapped and closed without touching the globals, so a later call can try
    // again.
    if (!LinkBlockValid(view)) {
      UnmapViewOfFile(p);
      CloseHandle(h);
      return nullptr;
    }
  } else {
    InitLinkBlock(view);
  }
  g_mapping = h;
  g_view_storage = view;
  g_view.store(&g_view_storage);
  return &g_view_storage;
}

void CloseSoundLink(SoundLinkView* view) {
  if (view && view == g_view.load()) {
    // Withdrawn before the unmapping, so that SoundLink does not hand out a dead address; callers
    // must be done with the old pointer.
    g_view.store(nullptr);
    UnmapViewOfFile(view->base());
  }
  if (g_mapping) CloseHandle(g_mapping);
  g_mapping = nullptr;
}

SoundLinkView* SoundLink() { return g_view.load(); }

void WriteOwnVersion(unsigned major, unsigned minor) {
  HKEY key;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Quarnix", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return;
  // The minor part is cut to 16 bits so that it cannot carry into the major: 3 and 65542 give
  // 196608 + 6 = 196614.
  DWORD v = major * 65536u + (minor % 65536u);
  RegSetValueEx(key, "Current Version", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4);
  RegCloseKey(key);
}

std::uint32_t ReadAnalyserVersion() {
  HKEY key;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Tormeline", 0, nullptr, 0, KEY_READ, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return 0;
  DWORD v = 0, size = 4, type = 0;
  if (RegQueryValueEx(key, "Current Version", nullptr, &type, reinterpret_cast<BYTE*>(&v), &size) != ERROR_SUCCESS ||
      size != 4)
    v = 0;
  RegCloseKey(key);
  return v;
}

}  // namespace quarnix
