// Windows .bmp files loaded into memory and painted at a point.
#pragma once
#include <cstdint>

#include "winapi.h"

class ft_Dc;

class ft_Dib {
 public:
  // Loads the file; on any failure the object holds nothing (loaded() is false).
  explicit ft_Dib(const char* path);
  ~ft_Dib();
  ft_Dib(const ft_Dib&) = delete;
  ft_Dib& operator=(const ft_Dib&) = delete;

  bool loaded() const { return loaded_; }
  int width() const;
  int height() const;
  std::uint32_t header_size() const;
  // The pixel bits: header size plus colour table size after the start of the data.
  const BYTE* bits() const;
  std::size_t bits_offset() const;
  void paint(ft_Dc& dc, int x, int y) const;

  // Files larger than this are refused.
  static constexpr std::uint32_t max_file_size = 64u * 1024u * 1024u;

 private:
  bool validate() const;

  HGLOBAL memory_ = nullptr;
  BYTE* data_ = nullptr;
  std::uint32_t size_ = 0;
  bool loaded_ = false;
};
