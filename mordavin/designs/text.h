// Design 5: one line of text in every area of the group, in a random display font sized
// to the area and turned with mirrored areas, optionally shadowed and misspelt. The line
// is one of the user's texts (setting "text") or, without them, a kind fixed by the
// design's first chance value: a random character, hints, statistics, the date...
#pragma once
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "engine/layout.h"
#include "engine/saver.h"
#include "ftfont.h"

// Capacity of a line, characters.
inline constexpr std::size_t kTextLineMax = 1023;

// One to three misspelling passes over the line; `draw` gives uniform numbers in
// [0, 1). The result never exceeds kTextLineMax characters.
std::string misspell(const std::string& line, const std::function<double()>& draw);
// One misspelling pass; an empty result leaves the line to the caller.
std::string misspell_pass(const std::string& line, const std::function<double()>& draw);

// The colour text of a display depth ("16", "256", "32K", "64K", "16M").
const char* colour_depth_text(int bits_per_pixel);

class TextSaver : public Saver {
 public:
  TextSaver();

  std::int32_t number() const override { return 5; }
  void print(std::ostream& os) const override;
  void draw() override;
  void draw_spread5() override;
  void draw_spread8() override;
  void draw_spread10() override;
  void draw_spread9() override;
  void draw_spread12() override;
  bool fits_mode1() const override { return false; }

  // The line of this call; `misspell_ok` is cleared for kinds never misspelt.
  std::string choose_line(bool& misspell_ok);

  ft_Font font;
  // The area at which a waiting message stopped the writing (compared, never read).
  const Area* resume_area = nullptr;
  // The last line written (tests).
  std::string last_line;
  int areas_written = 0;
};
