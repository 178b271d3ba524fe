// The sprite sheets and sounds made at build time (make_art), and their use: a
// sheet as a picture-clip, the sounds written into the saver's sound folder.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "frameworks/ole/ole.h"

namespace sprite::art {

struct SheetData {
  const char* name;
  int width, height, rows, cols;
  const std::uint8_t* runs;  // (count, ink) pairs, rows from the top
  std::size_t runs_size;
};
struct SoundData {
  const char* name;
  const std::uint8_t* wav;
  std::size_t size;
};

const std::vector<SheetData>& Sheets();
const std::vector<SoundData>& Sounds();
const std::uint32_t* Inks();  // 0xRRGGBB
int InkCount();

// The sheet as a BMP file's bytes (8 bits a pixel); "" for an unknown name.
std::string SheetBmp(const std::string& name);
// The sheet cut into its cells; an unknown name raises error 481.
ole::PictureClip Clip(const std::string& name);
// Writes every sound that is missing into the folder (made when needed); false when a
// file could not be written.
bool InstallSounds(const std::string& folder);

}  // namespace sprite::art
