// Writing 16-bit PCM WAVE files as the samples come: the header's sizes are brought
// up to date after every write, so a program killed at any point leaves a file that
// reads as everything written so far.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace plat::media {

class WaveFileWriter {
 public:
  WaveFileWriter() = default;
  WaveFileWriter(const WaveFileWriter&) = delete;
  WaveFileWriter& operator=(const WaveFileWriter&) = delete;
  ~WaveFileWriter() { close(); }

  // Creates (or empties) the file; false when it cannot be written.
  bool open(const std::filesystem::path& path, int channels, int rate);
  bool is_open() const { return fd_ >= 0; }
  // Appends interleaved frames; false once a write failed (the file keeps what it had).
  bool write(const std::int16_t* samples, std::size_t frames);
  void close();

 private:
  int fd_ = -1;
  int channels_ = 0;
  std::uint64_t data_bytes_ = 0;
};

}  // namespace plat::media
