// Colour values and the brushes and pens of the painters.
//
// A colour value with top byte 1 names a palette entry (its low 16 bits are the
// index); bit 25 marks a palette-relative RGB; anything else is a plain RGB.
#pragma once
#include <array>
#include <cstdint>
#include <ostream>

#include "ftprintable.h"
#include "winapi.h"

class ft_Color : public Printable {
 public:
  ft_Color() = default;
  explicit ft_Color(std::uint32_t v) : value(v) {}

  // Channels: a palette-index value reads the display palette's entry it names.
  int red() const;
  int green() const;
  int blue() const;
  // Stores r | g << 8 | b << 16 (each cut to 8 bits), with bit 25 while rgb_mode is clear.
  void set_rgb(int r, int g, int b);

  void random(int mode);
  void next(int mode);
  void vary(int mode);
  void lighten(int flags);
  void darken(int flags);
  void scale(float x);
  void radial_scale(float x, float y, float factor, bool invert);
  void radial_blend(float x, float y, float factor, bool invert);
  void jitter(int a);

  void print(std::ostream& os) const override;

  std::uint32_t value = 0;
};

// Channels of a colour value as ft_Color reads them.
int color_channel(std::uint32_t value, int channel);

using ft_Pattern = std::array<int, 8>;

class ft_Brush {
 public:
  ft_Brush() = default;
  // Solid brush; outside palette mode the top byte is cleared first.
  explicit ft_Brush(std::uint32_t colour_value);
  ~ft_Brush();
  ft_Brush(ft_Brush&& o) noexcept;
  ft_Brush& operator=(ft_Brush&& o) noexcept;
  ft_Brush(const ft_Brush&) = delete;
  ft_Brush& operator=(const ft_Brush&) = delete;

  // A colour from ft_Color::random(mode), then a brush of kind range(5, 3).
  static ft_Brush random(int mode);
  // A brush of the kind in the palette's colour 0.
  static ft_Brush of_kind(int kind);

  // Replaces the brush: 0 solid, 1 hollow (stock), 2 hatched, 3 random pattern,
  // 4 a "Patterns" pattern of control.ini; other kinds make none.
  void make(int kind, std::uint32_t colour_value);

  static void random_pattern(ft_Pattern& rows);
  static void make_pattern(int kind, ft_Pattern& rows);

  HBRUSH handle = nullptr;
  int owned = 0;

 private:
  void release();
  void set_pattern(const ft_Pattern& rows);
};

class ft_Pen {
 public:
  // Width -1: 1 + range(30, 5); else max(width, 1). Style range(5, 4). White.
  explicit ft_Pen(int width);
  ft_Pen(const ft_Color& colour, int width, int style);
  ~ft_Pen();
  ft_Pen(const ft_Pen&) = delete;
  ft_Pen& operator=(const ft_Pen&) = delete;

  HPEN handle = nullptr;
  int width = 1;
  int style = 0;
};
