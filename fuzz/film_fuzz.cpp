// Films through the film device's decoder: any input is refused or opens as a film of
// an allowed frame size whose pictures can be decoded, drawn and sought to the end,
// and never ends the process or hangs.
#include "fuzz_root.h"
#include "media/film_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  plat::media::FilmDecoder film;
  std::string why;
  if (!film.open(plat::media::film_from_memory(data, size), &why)) {
    fuzz::require(!why.empty(), "a refused film says why");
    return 0;
  }
  fuzz::require(plat::gdi::picture_size_ok(film.width(), film.height()), "a film's frames have an allowed size");
  fuzz::require(film.length_ms() > 0, "a film has a length");
  std::uint32_t pixels[8 * 6];
  std::size_t sound = 0;
  auto sink = [&](const std::int16_t*, std::size_t n, std::int64_t) { sound += n; };
  // Twenty steps across the film, each reading its sound ahead, a seek back to its
  // middle, and on to the end.
  const std::int64_t step = std::max<std::int64_t>(1, film.length_ms() / 20);
  for (std::int64_t ms = 0; ms <= film.length_ms() && !film.ended(); ms += step) {
    if (film.advance(ms, sink)) fuzz::require(film.draw(pixels, 8, 6, 8), "a decoded picture draws");
    film.read_sound_to(ms + step + 250, sink);
  }
  film.seek(film.length_ms() / 2);
  film.advance(film.length_ms(), sink);
  if (film.has_picture()) film.draw(pixels, 8, 6, 8);
  return 0;
}
