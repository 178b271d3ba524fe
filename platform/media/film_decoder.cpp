/*
 * Pulls packets out of a film container and turns them into a current picture and timed runs of
 * sound, all inside the caller's calls. open() must succeed first; it joins the byte source to
 * FFmpeg through the two io callbacks and picks the streams. advance() asks the video decoder for
 * frames and calls feed() when it wants input, while read_sound_to() reads the same input further
 * ahead for sound and parks the picture packets in queued_, which feed() empties before it reads
 * on. Picture times and sound times both count from the video stream's start. seek() resets this
 * shared state.
 */
#include "media/film_decoder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gdi/dib.h"
#include "gdi/pictures/av_glue.h"
#include "kernel/paths.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace plat::media {
namespace {

constexpr int kIoBuffer = 32768;
// open() refuses a film whose length is above this.
constexpr std::int64_t kLongestMs = 24LL * 3600 * 1000;  // a day
constexpr int kMixRateHz = 44100;
// Bounds of the pictures read ahead with the sound, for films whose sound runs far
// ahead of their pictures in the file.
constexpr std::size_t kMostQueued = 1000;
constexpr std::size_t kMostQueuedBytes = 64u << 20;
constexpr std::int64_t kPicturesAheadMs = 1000;
// Sound times within this of where the last run ended continue it (rounding, jitter).
constexpr std::int64_t kSoundJoinFrames = kMixRateHz / 100;

// Keeps its own copy of the bytes, so the caller's buffer need not outlive the film.
class MemorySource : public FilmSource {
 public:
  MemorySource(const std::uint8_t* d, std::size_t n) : data_(d, d + n) {}
  int read(std::uint8_t* buf, int size) override {
    // seek() refuses offsets past the end, so pos_ never exceeds the size and this subtraction
    // cannot wrap.
    std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(size), data_.size() - pos_);
    if (n == 0) return 0;
    std::memcpy(buf, data_.data() + pos_, n);
    pos_ += n;
    return static_cast<int>(n);
  }
  bool seek(std::int64_t offset) override {
    if (offset < 0 || static_cast<std::uint64_t>(offset) > data_.size()) return false;
    pos_ = static_cast<std::size_t>(offset);
    return true;
  }
  std::int64_t size() const override { return static_cast<std::int64_t>(data_.size()); }

 private:
  std::vector<std::uint8_t> data_;
  std::size_t pos_ = 0;
};

// Owns the open file and closes it when destroyed.
class FileSource : public FilmSource {
 public:
  explicit FileSource(std::FILE* f) : f_(f) {
    std::fseek(f_, 0, SEEK_END);
    size_ = ftello(f_);
    std::fseek(f_, 0, SEEK_SET);
  }
  ~FileSource() override { std::fclose(f_); }
  int read(std::uint8_t* buf, int size) override {
    return static_cast<int>(std::fread(buf, 1, static_cast<std::size_t>(size), f_));
  }
  bool seek(std::int64_t offset) override { return offset >= 0 && offset <= size_ && fseeko(f_, offset, SEEK_SET) == 0; }
  std::int64_t size() const override { return size_; }

 private:
  std::FILE* f_;
  std::int64_t size_ = 0;
};

// The opaque state behind the io callbacks. FilmSource cannot report its position, so `at` tracks
// it for SEEK_CUR. The source is only borrowed; FilmDecoder owns it.
struct Position {
  FilmSource* source;
  std::int64_t at = 0;
};

int io_read(void* opaque, std::uint8_t* buf, int size) {
  auto* p = static_cast<Position*>(opaque);
  int n = size > 0 ? p->source->read(buf, size) : 0;
  p->at += n;
  // FFmpeg expects an explicit end code from a read callback, not 0.
  return n > 0 ? n : AVERROR_EOF;
}

std::int64_t io_seek(void* opaque, std::int64_t offset, int whence) {
  auto* p = static_cast<Position*>(opaque);
  const std::int64_t size = p->source->size();
  // With AVSEEK_SIZE FFmpeg only asks for the size, so nothing may move here.
  if (whence & AVSEEK_SIZE) return size;
  std::int64_t to = offset;
  switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET: break;
    case SEEK_CUR: to = p->at + offset; break;
    case SEEK_END: to = size + offset; break;
    default: return -1;
  }
  if (!p->source->seek(to)) return -1;
  // Updated only after the source has moved, so a refused seek leaves the tracked position as it
  // was.
  p->at = to;
  return to;
}

std::int64_t to_ms(std::int64_t ts, AVRational tb) {
  return av_rescale_q(ts, tb, AVRational{1, 1000});
}

}  // namespace

std::unique_ptr<FilmSource> film_from_memory(const std::uint8_t* data, std::size_t size) {
  return std::make_unique<MemorySource>(data, size);
}

// Null when the path has no host counterpart or the file does not open; open() accepts that null
// and reports "cannot be read".
std::unique_ptr<FilmSource> film_from_file(const std::string& win_path) {
  auto host = paths::to_host(win_path);
  if (!host) return nullptr;
  std::FILE* f = std::fopen(host->c_str(), "rb");
  if (!f) return nullptr;
  return std::make_unique<FileSource>(f);
}

FilmDecoder::FilmDecoder() = default;
FilmDecoder::~FilmDecoder() { close(); }

void FilmDecoder::drop_queued() {
  for (AVPacket*& p : queued_) av_packet_free(&p);
  queued_.clear();
  queued_bytes_ = 0;
}

// Also runs on a half-opened film, since the free calls accept null members. The order matters:
// the format context goes before the io context it reads through, and source_ goes last because
// Position points to it.
void FilmDecoder::close() {
  drop_queued();
  have_sound_at_ = false;
  input_done_ = flushed_ = ended_ = have_current_ = have_pending_ = false;
  avcodec_free_context(&video_);
  avcodec_free_context(&audio_);
  avformat_close_input(&fmt_);
  if (io_) {
    delete static_cast<Position*>(io_->opaque);
    // The buffer is freed through io_->buffer, not the pointer from open(), because FFmpeg may
    // have replaced it in the meantime.
    av_freep(&io_->buffer);
    avio_context_free(&io_);
  }
  av_frame_free(&current_);
  av_frame_free(&pending_);
  av_frame_free(&scratch_);
  av_packet_free(&packet_);
  sws_freeContext(sws_);
  // sws_freeContext takes the pointer by value, so it has to be cleared by hand; the other free
  // calls clear theirs.
  sws_ = nullptr;
  swr_free(&swr_);
  source_.reset();
}

bool FilmDecoder::open(std::unique_ptr<FilmSource> source, std::string* why) {
  close();
  auto fail = [&](const char* reason) {
    if (why) *why = reason;
    close();
    return false;
  };
  // This setting is global to the FFmpeg library in the process, not to this film.
  av_log_set_level(AV_LOG_QUIET);
  if (!source) return fail("cannot be read");
  source_ = std::move(source);
  // Must come from av_malloc, as FFmpeg may free or reallocate the buffer itself.
  auto* buf = static_cast<std::uint8_t*>(av_malloc(kIoBuffer));
  if (!buf) return fail("out of memory");
  io_ = avio_alloc_context(buf, kIoBuffer, 0, new Position{source_.get()}, io_read, nullptr, io_seek);
  fmt_ = avformat_alloc_context();
  if (!io_ || !fmt_) return fail("out of memory");
  fmt_->pb = io_;
  // Tells FFmpeg that the io context is ours, so avformat_close_input leaves it for close() to
  // free.
  fmt_->flags |= AVFMT_FLAG_CUSTOM_IO;
  // Only the film containers; nothing that names other files or addresses.
  fmt_->format_whitelist = av_strdup("avi,mov,mpeg,mpegvideo,mpegts");
  fmt_->protocol_whitelist = av_strdup("none");
  // On failure FFmpeg frees the format context and nulls fmt_, so the close() inside fail() does
  // not free it twice.
  if (avformat_open_input(&fmt_, nullptr, nullptr, nullptr) < 0) return fail("is no film of a known kind");
  if (avformat_find_stream_info(fmt_, nullptr) < 0) return fail("is damaged");
  const AVCodec* vcodec = nullptr;
  video_index_ = av_find_best_stream(fmt_, AVMEDIA_TYPE_VIDEO, -1, -1, &vcodec, 0);
  if (video_index_ == AVERROR_DECODER_NOT_FOUND) return fail("has pictures in a codec that is not there");
  if (video_index_ < 0) return fail("has no pictures");
  AVStream* vs = fmt_->streams[video_index_];
  if (!gdi::picture_size_ok(vs->codecpar->width, vs->codecpar->height)) return fail("has a frame size beyond the limit");
  video_ = avcodec_alloc_context3(vcodec);
  if (!video_ || avcodec_parameters_to_context(video_, vs->codecpar) < 0) return fail("out of memory");
  gdi::guard_decoder(video_);
  if (avcodec_open2(video_, vcodec, nullptr) < 0) return fail("has pictures its codec cannot read");
  w_ = vs->codecpar->width;
  h_ = vs->codecpar->height;

  const AVCodec* acodec = nullptr;
  // Passing the video stream makes FFmpeg prefer sound that belongs to the same programme.
  audio_index_ = av_find_best_stream(fmt_, AVMEDIA_TYPE_AUDIO, -1, video_index_, &acodec, 0);
  if (audio_index_ >= 0 && acodec) {
    AVStream* as = fmt_->streams[audio_index_];
    audio_ = avcodec_alloc_context3(acodec);
    bool ok = audio_ && avcodec_parameters_to_context(audio_, as->codecpar) >= 0;
    if (ok) {
      audio_->thread_count = 1;
      // Rates and channel counts of real sound only: the resampler's set-up grows with them.
      ok = avcodec_open2(audio_, acodec, nullptr) >= 0 && audio_->sample_rate >= 4000 &&
           audio_->sample_rate <= 192000 && audio_->ch_layout.nb_channels > 0 && audio_->ch_layout.nb_channels <= 8;
    }
    AVChannelLayout in{}, out = AV_CHANNEL_LAYOUT_STEREO;
    if (ok) {
      // A stream may give only a channel count without an order; the resampler needs a real
      // layout, so the default one for that count is used.
      if (audio_->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&in, audio_->ch_layout.nb_channels);
      else
        av_channel_layout_copy(&in, &audio_->ch_layout);
      ok = swr_alloc_set_opts2(&swr_, &out, AV_SAMPLE_FMT_S16, kMixRateHz, &in, audio_->sample_fmt,
                               audio_->sample_rate, 0, nullptr) >= 0 &&
           swr_init(swr_) >= 0;
      av_channel_layout_uninit(&in);
    }
    if (!ok) {  // the film plays without its sound
      avcodec_free_context(&audio_);
      swr_free(&swr_);
    }
  }
  // With -1 no packet's stream index can match, so sound packets are skipped when there is no
  // sound decoder.
  if (!audio_) audio_index_ = -1;

  AVRational rate = vs->avg_frame_rate.num > 0 ? vs->avg_frame_rate : vs->r_frame_rate;
  // A rate of 30000/1001 gives 1000 * 1001 / 30000, about 33.37 ms a frame. If neither rate is
  // usable, frame_ms_ stays as it was, 40 at first.
  if (rate.num > 0 && rate.den > 0) frame_ms_ = std::clamp(1000.0 * rate.den / rate.num, 1.0, 10000.0);
  start_ms_ = vs->start_time != AV_NOPTS_VALUE ? to_ms(vs->start_time, vs->time_base) : 0;
  // Lengths are tried in turn: the container's, the video stream's, then frame count times frame
  // duration. The container's is in microseconds, so 5000000 becomes 5000 ms.
  if (fmt_->duration > 0)
    length_ms_ = av_rescale(fmt_->duration, 1000, AV_TIME_BASE);
  else if (vs->duration > 0)
    length_ms_ = to_ms(vs->duration, vs->time_base);
  else if (vs->nb_frames > 0)
    length_ms_ = static_cast<std::int64_t>(static_cast<double>(vs->nb_frames) * frame_ms_);
  if (length_ms_ <= 0 || length_ms_ > kLongestMs) return fail("has no length");

  current_ = av_frame_alloc();
  pending_ = av_frame_alloc();
  scratch_ = av_frame_alloc();
  packet_ = av_packet_alloc();
  if (!current_ || !pending_ || !scratch_ || !packet_) return fail("out of memory");
  return true;
}

std::int64_t FilmDecoder::frame_time(const AVFrame* f) const {
  std::int64_t ts = f->best_effort_timestamp;
  // A frame without a time follows the current one.
  if (ts == AV_NOPTS_VALUE) return have_current_ ? current_ms_ + static_cast<std::int64_t>(frame_ms_) : 0;
  return to_ms(ts, fmt_->streams[video_index_]->time_base) - start_ms_;
}

std::int64_t FilmDecoder::packet_ms(const AVPacket* p) const {
  // Falls back to the decoding time; with neither, the caller gets AV_NOPTS_VALUE and must not
  // compare it as a time.
  std::int64_t ts = p->pts != AV_NOPTS_VALUE ? p->pts : p->dts;
  if (ts == AV_NOPTS_VALUE) return AV_NOPTS_VALUE;
  return to_ms(ts, fmt_->streams[p->stream_index]->time_base) - start_ms_;
}

void FilmDecoder::decode_sound(AVPacket* packet, const SoundSink& sound) {
  // A packet the decoder refuses is dropped; the next sound with a timestamp sets the position
  // again if the gap is large enough.
  if (avcodec_send_packet(audio_, packet) < 0) return;
  const AVRational tb = fmt_->streams[audio_index_]->time_base;
  std::vector<std::int16_t> out;
  while (avcodec_receive_frame(audio_, scratch_) == 0) {
    // The first sample out is the resampler's oldest held one: the frame's time less
    // what it holds.
    std::int64_t at = sound_at_;
    if (scratch_->best_effort_timestamp != AV_NOPTS_VALUE) {
      // With start_ms_ 0, a frame at 2000 ms is sample 88200; if the resampler holds 16, the first
      // one out belongs at 88184.
      std::int64_t t = av_rescale_q(scratch_->best_effort_timestamp, tb, AVRational{1, kMixRateHz}) -
                       start_ms_ * kMixRateHz / 1000 - swr_get_delay(swr_, kMixRateHz);
      // If sound_at_ is 88200, a computed 88500 is 300 off, within the 441 allowed, and the run
      // continues at 88200; 88700 is 500 off and starts a new run there.
      if (!have_sound_at_ || std::abs(t - sound_at_) > kSoundJoinFrames) at = t;
    }
    // An upper bound that includes samples held from earlier calls; the actual count is n. Each
    // frame takes two values, left and right.
    int room = swr_get_out_samples(swr_, scratch_->nb_samples);
    if (room > 0) {
      out.resize(static_cast<std::size_t>(room) * 2);
      auto* dst = reinterpret_cast<std::uint8_t*>(out.data());
      int n = swr_convert(swr_, &dst, room, const_cast<const std::uint8_t**>(scratch_->extended_data),
                          scratch_->nb_samples);
      if (n > 0) {
        // The samples are valid only during this call, as `out` is reused for the next frame; a
        // sink that keeps them must copy them.
        sound(out.data(), static_cast<std::size_t>(n), at);
        sound_at_ = at + n;
        have_sound_at_ = true;
      }
    }
    av_frame_unref(scratch_);
  }
}

// Gives the video decoder at most one packet per call, parked ones first, so it sees them in file
// order. When the input is over, a null packet makes it hand out the pictures it still holds.
void FilmDecoder::feed(const SoundSink& sound) {
  if (!queued_.empty()) {
    AVPacket* p = queued_.front();
    queued_.pop_front();
    queued_bytes_ -= static_cast<std::size_t>(p->size);
    failures_ = avcodec_send_packet(video_, p) < 0 ? failures_ + 1 : 0;
    av_packet_free(&p);
    return;
  }
  if (input_done_) {
    flushed_ = true;
    avcodec_send_packet(video_, nullptr);
    return;
  }
  if (av_read_frame(fmt_, packet_) < 0) {
    // A read error counts as the end of the input; the next call then starts the flush.
    input_done_ = true;
    return;
  }
  if (packet_->stream_index == video_index_) {
    failures_ = avcodec_send_packet(video_, packet_) < 0 ? failures_ + 1 : 0;
  } else if (packet_->stream_index == audio_index_ && sound) {
    decode_sound(packet_, sound);
  }
  av_packet_unref(packet_);
}

void FilmDecoder::read_sound_to(std::int64_t ms, const SoundSink& sound) {
  if (!video_ || !audio_ || !sound) return;
  // In samples: 1500 ms becomes 66150.
  const std::int64_t until = ms * kMixRateHz / 1000;
  while (!input_done_ && !(have_sound_at_ && sound_at_ >= until) && queued_.size() < kMostQueued &&
         queued_bytes_ < kMostQueuedBytes) {
    if (av_read_frame(fmt_, packet_) < 0) {
      input_done_ = true;
      break;
    }
    if (packet_->stream_index == audio_index_) {
      decode_sound(packet_, sound);
      av_packet_unref(packet_);
    } else if (packet_->stream_index == video_index_) {
      // Taken before the move below, which leaves packet_ blank.
      const std::int64_t at = packet_ms(packet_);
      AVPacket* kept = av_packet_alloc();
      if (!kept) {
        av_packet_unref(packet_);
        break;
      }
      av_packet_move_ref(kept, packet_);
      queued_.push_back(kept);
      queued_bytes_ += static_cast<std::size_t>(kept->size);
      // Checked after queueing, so this packet is not lost. For ms 1500, a picture at 2600 is past
      // 2500 and stops the reading.
      if (at != AV_NOPTS_VALUE && at > ms + kPicturesAheadMs) break;
    } else {
      av_packet_unref(packet_);
    }
  }
}

// Keeps one frame of lookahead in pending_. With pictures at 0, 40 and 80, advance(50) makes 40
// the current one and leaves 80 pending; advance(60) then changes nothing and returns false.
bool FilmDecoder::advance(std::int64_t ms, const SoundSink& sound) {
  if (!video_) return false;
  bool changed = false;
  // Each turn takes a frame or a packet; the bound keeps one call short on any input.
  for (int turn = 0; turn < 100000 && !ended_; ++turn) {
    if (have_pending_) {
      // Without a current picture the pending one is taken even if its time is later than `ms`, so
      // something can be shown.
      if (have_current_ && pending_ms_ > ms) break;
      // Swapping reuses both frame objects without copying pixels; the old picture is then
      // released.
      std::swap(current_, pending_);
      av_frame_unref(pending_);
      current_ms_ = pending_ms_;
      have_current_ = changed = true;
      have_pending_ = false;
      continue;
    }
    int r = avcodec_receive_frame(video_, pending_);
    if (r == 0) {
      pending_ms_ = frame_time(pending_);
      have_pending_ = true;
    } else if (r == AVERROR(EAGAIN) && !flushed_) {
      feed(sound);
      if (failures_ > 64) ended_ = true;  // a stream its decoder keeps refusing
    } else {
      // Reached only with nothing pending, so the last picture is already current and can still be
      // drawn.
      ended_ = true;
    }
  }
  return changed;
}

bool FilmDecoder::seek(std::int64_t ms) {
  if (!video_) return false;
  AVStream* vs = fmt_->streams[video_index_];
  std::int64_t ts = av_rescale_q(std::max<std::int64_t>(0, ms) + start_ms_, AVRational{1, 1000}, vs->time_base);
  // If seeking by time fails, reading restarts at the first byte, and the next advance() decodes
  // forward from there.
  if (av_seek_frame(fmt_, video_index_, ts, AVSEEK_FLAG_BACKWARD) < 0 &&
      av_seek_frame(fmt_, -1, 0, AVSEEK_FLAG_BYTE | AVSEEK_FLAG_BACKWARD) < 0)
    return false;
  // The decoders must forget pictures and sound from the old position; this also lets a drained
  // decoder take packets again.
  avcodec_flush_buffers(video_);
  if (audio_) avcodec_flush_buffers(audio_);
  av_frame_unref(pending_);
  drop_queued();
  // Clearing have_sound_at_ makes the next timed sound set its own position instead of joining the
  // run from before the seek.
  have_pending_ = have_sound_at_ = false;
  input_done_ = flushed_ = ended_ = false;
  failures_ = 0;
  // The frames before `ms` pass through as the current one until the frame at `ms`.
  have_current_ = false;
  return true;
}

// False when there is no current picture, as between a seek and the next advance(). The scaler
// context is passed by address and freed in close().
bool FilmDecoder::draw(std::uint32_t* out, int w, int h, int stride) {
  return have_current_ && gdi::frame_to_rgb(current_, w, h, out, stride, &sws_);
}

}  // namespace plat::media
