// Randomly chosen display fonts for the text designs.
#pragma once
#include "ftlist.h"
#include "ftrandom.h"
#include "winapi.h"

// True at start; the first enumeration sets it from the setting "font stretch".
extern bool font_stretch;

class ft_Font {
 public:
  // The first font enumerates the display's fonts once (only "Times New Roman" when
  // only_default is set and the setting "fonts" is not "yes"); each font then copies
  // one entry, strongly favouring the front of the lists. With no font enumerated it
  // takes the system's default font.
  explicit ft_Font(bool only_default = false);
  ~ft_Font() = default;

  void scale(float factor);

  // Frees the font lists (the shell does so after its message loop; tests between runs).
  static void empty_lists();
  static int list_count();

  ENUMLOGFONT desc{};
  NEWTEXTMETRIC metrics{};
  float own_height = 0;
  float own_width = 0;
};
