/*
 * Writes 16-bit PCM WAVE files that can be read after each successful write, without a finishing
 * step. Opening lays down a 44-byte header claiming no data; each write then puts its samples
 * behind the earlier ones and updates the two sizes in the header. A failed write closes the file,
 * and later writes return false until it is opened again.
 */
#include "media/wave_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace plat::media {
namespace {

void put16(std::string& s, std::uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& s, std::uint32_t v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}

// pwrite may take fewer bytes than asked, so this goes on from where it stopped; an error or a
// write of nothing ends it with false.
bool write_all(int fd, const void* p, std::size_t n, off_t at) {
  const char* c = static_cast<const char*>(p);
  while (n > 0) {
    ssize_t w = ::pwrite(fd, c, n, at);
    if (w <= 0) return false;
    c += w;
    n -= static_cast<std::size_t>(w);
    at += w;
  }
  return true;
}

constexpr off_t kHeader = 44;
// RIFF sizes are 32-bit: a longer file stops growing there.
constexpr std::uint64_t kMaxData = 0xFFFFFFFFull - kHeader;

}  // namespace

bool WaveFileWriter::open(const std::filesystem::path& path, int channels, int rate) {
  close();
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) return false;
  channels_ = channels;
  data_bytes_ = 0;
  std::string h = "RIFF";
  // The RIFF size leaves out its own 8 bytes: 44 - 8 = 36 while there is no data.
  put32(h, 36);
  h += "WAVEfmt ";
  put32(h, 16);
  put16(h, 1);
  put16(h, static_cast<std::uint32_t>(channels));
  put32(h, static_cast<std::uint32_t>(rate));
  put32(h, static_cast<std::uint32_t>(rate * channels * 2));
  put16(h, static_cast<std::uint32_t>(channels * 2));
  put16(h, 16);
  h += "data";
  put32(h, 0);
  if (!write_all(fd_, h.data(), h.size(), 0)) close();
  return fd_ >= 0;
}

bool WaveFileWriter::write(const std::int16_t* samples, std::size_t frames) {
  if (fd_ < 0) return false;
  std::size_t bytes = frames * static_cast<std::size_t>(channels_) * 2;
  // Once the file is full, `bytes` becomes 0 and the call still succeeds, dropping the samples.
  if (data_bytes_ + bytes > kMaxData) bytes = static_cast<std::size_t>(kMaxData - data_bytes_);
  // Samples are little-endian in the file, as in memory on the machines we build for.
  if (!write_all(fd_, samples, bytes, kHeader + static_cast<off_t>(data_bytes_))) {
    close();
    return false;
  }
  data_bytes_ += bytes;
  std::string sizes;
  put32(sizes, static_cast<std::uint32_t>(36 + data_bytes_));
  std::string data_size;
  put32(data_size, static_cast<std::uint32_t>(data_bytes_));
  // The sizes follow the samples so that they do not claim bytes not yet written. After 100 stereo
  // frames, offset 4 holds 436 and offset 40 holds 400.
  if (!write_all(fd_, sizes.data(), 4, 4) || !write_all(fd_, data_size.data(), 4, 40)) {
    close();
    return false;
  }
  return true;
}

void WaveFileWriter::close() {
  if (fd_ >= 0) ::close(fd_);
  // Makes a second close harmless and lets write see that no file is open.
  fd_ = -1;
}

}  // namespace plat::media
