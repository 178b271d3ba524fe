/*
 * Reaches the FFmpeg picture decoder directly when it is linked in, or else by opening its shared
 * library at run time. The picture call settles on one of the two the first time and keeps the
 * function pointer. The lookup beneath it shares one library handle between threads under a mutex.
 */
#include "gdi/pictures/av_link.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

#include "kernel/eventlog.h"

// Resolved when plat_av is linked in (its tests, the static fuzz builds); null otherwise.
extern "C" bool plat_av_decode_picture(const std::uint8_t*, std::size_t, plat::gdi::PictureKind,
                                       plat::gdi::RasterPicture*) __attribute__((weak));

namespace plat::gdi {

void* av_function(const char* name, bool load) {
  static std::mutex m;
  static void* lib = nullptr;
  static bool tried = false;
  std::lock_guard g(m);
  if (!lib && load && !tried) {
    // Set before the attempt, so a failed opening is neither repeated nor reported again.
    tried = true;
    Dl_info self{};
    if (dladdr(reinterpret_cast<void*>(&av_function), &self) && self.dli_fname) {
      std::string dir = self.dli_fname;
      dir.erase(dir.find_last_of('/') + 1);
      lib = dlopen((dir + "libplat_av.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    if (!lib) {
      const char* why = dlerror();
      plat::event(std::string("film and picture decoders unavailable: ") + (why ? why : "no library"));
    }
  }
  return lib ? dlsym(lib, name) : nullptr;
}

bool decode_av_picture(const std::uint8_t* data, std::size_t size, PictureKind kind, RasterPicture& out) {
  using Decode = bool (*)(const std::uint8_t*, std::size_t, PictureKind, RasterPicture*);
  static Decode decode = plat_av_decode_picture ? &plat_av_decode_picture
                                                : reinterpret_cast<Decode>(av_function("plat_av_decode_picture", true));
  // Cleared here too, since without a decoder nothing else would empty a reused picture.
  out = RasterPicture{};
  return decode && decode(data, size, kind, &out);
}

}  // namespace plat::gdi
