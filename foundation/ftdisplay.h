// The screen description and the program's palette of colour ramps.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ftrange.h"
#include "winapi.h"

class ft_Color;

// Set by the palette's constructor when the display has more than 8 bits per pixel.
extern bool rgb_mode;
// The address of rgb_mode, for the designs.
bool* rgb_flag();

class ft_Palette;

// How a palette sizes and fills itself. The multi-design saver uses the library's
// own rules; another program can bring its own size rule (from the measured size,
// reserved count and mode) and its own fill of the entries.
struct ft_PaletteRules {
  // Gets the measured entry count; returns the count to use. Empty: the library's rule.
  std::function<int(ft_Palette& palette, int measured)> size;
  // Whether a screen of 8 bits or fewer with at least 256 entries runs in palette mode;
  // the library's draw for it is taken either way. Empty: the library's rule.
  std::function<bool(ft_Palette& palette)> mode;
  // Fills the entries. Empty: ft_Palette::build.
  std::function<void(ft_Palette& palette)> fill;
};

class ft_Palette {
 public:
  explicit ft_Palette(ft_PaletteRules rules = {});
  ~ft_Palette();
  ft_Palette(const ft_Palette&) = delete;
  ft_Palette& operator=(const ft_Palette&) = delete;

  // Colour value of entry i (wrapped into the palette): a palette-index value in
  // palette mode, else the entry's RGB.
  std::uint32_t color(int i) const;
  void animate();
  void rotate(int direction, const IntRange& range);
  void set_entry(int index, const ft_Color& colour, bool animate);
  void build();
  int nearest(std::uint32_t rgb) const;
  void random_steps();
  void shift_steps(bool up);

  // The entry's red, green and blue; the index is wrapped into the palette.
  PALETTEENTRY entry(int i) const;
  PALETTEENTRY* entries() { return log_->palPalEntry; }
  const LOGPALETTE* log_palette() const { return log_; }
  // Re-creates the entry storage for n entries (for fills of another size rule).
  void resize_entries(int n);

  HPALETTE handle = nullptr;
  int size = 0;
  int reserved = 0;
  int bits_per_pixel = 0;
  bool palette_mode = false;
  bool palette_device = false;
  int ramp_count = 0;
  int skew_r = 0, skew_g = 0, skew_b = 0;
  int palette_seed = 0;

 private:
  void build_from_system();
  void build_ramps();

  LOGPALETTE* log_ = nullptr;
  std::vector<unsigned char> storage_;
};

class ft_Display {
 public:
  ft_Display();
  ~ft_Display();
  ft_Display(const ft_Display&) = delete;
  ft_Display& operator=(const ft_Display&) = delete;

  // Creates the palette when there is none yet.
  void make_palette(ft_PaletteRules rules = {});
  // The palette, made on first use.
  ft_Palette& pal();
  // Reads the screen size again and drops the palette (tests, after choosing a screen).
  void refresh();

  std::unique_ptr<ft_Palette> palette;
  int width = 0;
  int height = 0;
};
