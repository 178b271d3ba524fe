/*
 * Builds 8-bit BMP files in memory from run-length coded sheets, cuts them into picture-clip
 * cells, and writes sounds to disk. Clip finds a sheet by name for its rows and columns, then has
 * SheetBmp build the bytes it loads. InstallSounds works apart from both and leaves a file that
 * already exists as it is.
 */
#include "art.h"

namespace sprite::art {

std::string SheetBmp(const std::string& name) {
  for (const SheetData& s : Sheets()) {
    if (name != s.name) continue;
    // BMP rows are padded to a multiple of four bytes: a width of 30 gives (30 + 3) / 4 * 4 = 32,
    // so two zero bytes end the row.
    int stride = (s.width + 3) / 4 * 4;
    std::string b;
    auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>(v >> (8 * i))); };
    auto u16 = [&](std::uint16_t v) { for (int i = 0; i < 2; ++i) b.push_back(static_cast<char>(v >> (8 * i))); };
    // Pixels start after the two headers and the palette, at 14 + 40 + 1024 = 1078. This holds
    // only with 256 palette entries, so the loop below fills up with black past InkCount().
    std::uint32_t bits_at = 14 + 40 + 256 * 4;
    b += "BM";
    u32(bits_at + static_cast<std::uint32_t>(stride * s.height));
    u32(0);
    u32(bits_at);
    u32(40); u32(static_cast<std::uint32_t>(s.width)); u32(static_cast<std::uint32_t>(-s.height));  // top-down
    u16(1); u16(8); u32(0); u32(0); u32(0); u32(0); u32(0); u32(0);
    for (int i = 0; i < 256; ++i) {
      std::uint32_t c = i < InkCount() ? Inks()[i] : 0;
      // A BMP palette entry is blue, green, red, zero, so 0xRRGGBB goes out from its low byte.
      b.push_back(static_cast<char>(c & 0xFF));
      b.push_back(static_cast<char>((c >> 8) & 0xFF));
      b.push_back(static_cast<char>((c >> 16) & 0xFF));
      b.push_back(0);
    }
    std::string pixels;
    pixels.reserve(static_cast<size_t>(s.width) * s.height);
    for (std::size_t i = 0; i + 1 < s.runs_size; i += 2) pixels.append(s.runs[i], static_cast<char>(s.runs[i + 1]));
    // Runs that fall short are filled with ink 0 and a surplus is cut, which keeps the row copies
    // below in range.
    pixels.resize(static_cast<size_t>(s.width) * s.height, 0);
    for (int y = 0; y < s.height; ++y) {
      b.append(pixels, static_cast<size_t>(y) * s.width, static_cast<size_t>(s.width));
      b.append(static_cast<size_t>(stride - s.width), '\0');
    }
    return b;
  }
  return "";
}

ole::PictureClip Clip(const std::string& name) {
  for (const SheetData& s : Sheets())
    if (name == s.name) return ole::PictureClip(forms::LoadPictureBytes(SheetBmp(name)), s.rows, s.cols);
  forms::Raise(481);
}

bool InstallSounds(const std::string& folder) {
  // The result is ignored: an existing folder also makes this call fail, and a folder that could
  // not be made shows up as a failed CreateFile.
  CreateDirectory(folder.c_str(), nullptr);
  bool ok = true;
  for (const SoundData& s : Sounds()) {
    std::string path = folder + "\\" + s.name;
    if (GetFileAttributes(path.c_str()) != INVALID_FILE_ATTRIBUTES) continue;
    // Written whole under a temporary name, then renamed.
    std::string tmp = path + ".tmp";
    HANDLE f = CreateFile(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) {
      ok = false;
      continue;
    }
    DWORD done = 0;
    bool wrote = WriteFile(f, s.wav, static_cast<DWORD>(s.size), &done, nullptr) && done == s.size;
    // The file was opened without sharing, so it must be closed before it can be renamed or
    // deleted.
    CloseHandle(f);
    if (!wrote || !MoveFileEx(tmp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
      DeleteFile(tmp.c_str());
      ok = false;
    }
  }
  return ok;
}

}  // namespace sprite::art
