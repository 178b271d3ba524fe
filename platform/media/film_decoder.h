// A film file read through FFmpeg: AVI, QuickTime and MPEG containers only, the first
// video stream decoded frame by frame on the caller's schedule (no threads of its own,
// so the same calls give the same frames every time), and the first sound stream
// converted on the way to the mixer's format (44.1 kHz, 16-bit stereo), each run of
// samples with its time in the film, so that it can be decoded ahead. Anything
// damaged, of another kind, beyond the size rule for outside pictures or in a codec
// that is not there is refused or ends the film early; nothing reaches stderr.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

struct AVFormatContext;
struct AVIOContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;
struct SwsContext;

namespace plat::media {

// Where a film's bytes come from.
class FilmSource {
 public:
  virtual ~FilmSource() = default;
  virtual int read(std::uint8_t* buf, int size) = 0;  // bytes read, 0 at the end
  virtual bool seek(std::int64_t offset) = 0;
  virtual std::int64_t size() const = 0;
};
std::unique_ptr<FilmSource> film_from_memory(const std::uint8_t* data, std::size_t size);
// A Windows path; null when the file cannot be opened.
std::unique_ptr<FilmSource> film_from_file(const std::string& win_path);

// Sound decoded on the way: interleaved stereo frames at 44.1 kHz; `at` is the film's
// frame at that rate (from the film's start, as advance() counts) of the first.
using SoundSink = std::function<void(const std::int16_t* samples, std::size_t frames, std::int64_t at)>;

class FilmDecoder {
 public:
  FilmDecoder();
  ~FilmDecoder();
  FilmDecoder(const FilmDecoder&) = delete;
  FilmDecoder& operator=(const FilmDecoder&) = delete;

  // False, with the reason in `why`, when the bytes are no film it can play.
  bool open(std::unique_ptr<FilmSource> source, std::string* why);
  int width() const { return w_; }
  int height() const { return h_; }
  std::int64_t length_ms() const { return length_ms_; }
  double frame_ms() const { return frame_ms_; }
  bool has_sound() const { return audio_ != nullptr; }

  // Decodes until the picture shown at `ms` (from the film's start) is the current one;
  // true when it changed. Sound met on the way goes to `sound` (may be empty).
  bool advance(std::int64_t ms, const SoundSink& sound);
  // Reads on until the sound up to `ms` has gone to `sound`, keeping the pictures met on
  // the way for advance(); it stops early at the end of the input or when the pictures
  // read ahead reach a second past `ms` (a film whose sound ends first).
  void read_sound_to(std::int64_t ms, const SoundSink& sound);
  // Starts again from the key frame at or before `ms`; the next advance() decodes on.
  bool seek(std::int64_t ms);
  // The current picture scaled to w × h 0x00RRGGBB pixels (rows of `stride` words).
  bool draw(std::uint32_t* out, int w, int h, int stride);
  bool has_picture() const { return have_current_; }
  std::int64_t current_ms() const { return current_ms_; }
  // The time of the next picture after the current one, once advance() has met it.
  std::optional<std::int64_t> next_ms() const {
    return have_pending_ ? std::optional<std::int64_t>(pending_ms_) : std::nullopt;
  }
  // The last picture was decoded (or the film broke off).
  bool ended() const { return ended_; }

 private:
  void feed(const SoundSink& sound);
  void decode_sound(AVPacket* packet, const SoundSink& sound);
  std::int64_t frame_time(const AVFrame* f) const;
  std::int64_t packet_ms(const AVPacket* p) const;
  void drop_queued();
  void close();

  std::unique_ptr<FilmSource> source_;
  AVIOContext* io_ = nullptr;
  AVFormatContext* fmt_ = nullptr;
  AVCodecContext* video_ = nullptr;
  AVCodecContext* audio_ = nullptr;
  int video_index_ = -1, audio_index_ = -1;
  AVFrame* current_ = nullptr;
  AVFrame* pending_ = nullptr;
  AVFrame* scratch_ = nullptr;
  AVPacket* packet_ = nullptr;
  SwsContext* sws_ = nullptr;
  SwrContext* swr_ = nullptr;
  bool have_current_ = false, have_pending_ = false;
  bool input_done_ = false, flushed_ = false, ended_ = false;
  std::deque<AVPacket*> queued_;  // pictures' packets read ahead with the sound
  std::size_t queued_bytes_ = 0;
  bool have_sound_at_ = false;     // sound_at_ is known (not before the first sound after a seek)
  std::int64_t sound_at_ = 0;      // the film's frame (44.1 kHz) of the next sample
  int w_ = 0, h_ = 0;
  std::int64_t length_ms_ = 0;
  std::int64_t start_ms_ = 0;  // the video stream's first time
  std::int64_t current_ms_ = 0, pending_ms_ = 0;
  double frame_ms_ = 40;
  int failures_ = 0;  // packets in a row the decoder refused
};

}  // namespace plat::media
