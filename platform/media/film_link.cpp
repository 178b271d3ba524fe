// The film device's door in the layer: commands reach plat_av's device once a film has
// been opened; until then nothing of FFmpeg is loaded.
#include <cctype>

#include "gdi/pictures/av_link.h"
#include "media/film.h"

// Resolved when plat_av is linked in (its tests, the static fuzz builds); null otherwise.
extern "C" MCIERROR plat_av_film_command(const std::vector<std::string>*, std::string*, HWND, bool*)
    __attribute__((weak));
extern "C" MCIDEVICEID plat_av_film_device_id(const std::string*) __attribute__((weak));

namespace plat::media {
namespace {

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

using Command = MCIERROR (*)(const std::vector<std::string>*, std::string*, HWND, bool*);
using DeviceId = MCIDEVICEID (*)(const std::string*);

// The device's entry points, opening plat_av when `load`; null while it is not open.
template <class F>
F entry(F linked, const char* name, bool load) {
  if (linked) return linked;
  return reinterpret_cast<F>(gdi::av_function(name, load));
}

}  // namespace

bool opens_film(const std::vector<std::string>& w) {
  if (w.size() < 2 || lower(w[0]) != "open" || lower(w[1]) == "avivideo") return false;
  std::string type;
  for (std::size_t i = 2; i + 1 < w.size(); ++i)
    if (lower(w[i]) == "type") type = lower(w[i + 1]);
  if (!type.empty()) return type == "avivideo";
  const std::string p = lower(w[1]);
  for (const char* e : {".avi", ".mov", ".qt", ".qtw", ".mpg", ".mpeg"}) {
    std::size_t n = std::char_traits<char>::length(e);
    if (p.size() >= n && p.compare(p.size() - n, n, e) == 0) return true;
  }
  return false;
}

std::optional<MCIERROR> film_command(const std::vector<std::string>& words, std::string* answer, HWND notify) {
  const bool opening = opens_film(words);
  Command run = entry<Command>(plat_av_film_command, "plat_av_film_command", opening);
  if (!run) {
    if (!opening) return std::nullopt;  // no film was ever opened
    return MCIERR_HARDWARE;
  }
  bool handled = false;
  MCIERROR err = run(&words, answer, notify, &handled);
  return handled ? std::optional<MCIERROR>(err) : std::nullopt;
}

MCIDEVICEID film_device_id(const std::string& name) {
  DeviceId id = entry<DeviceId>(plat_av_film_device_id, "plat_av_film_device_id", false);
  return id ? id(&name) : 0;
}

}  // namespace plat::media
