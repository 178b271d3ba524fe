#include "media/decode.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
}

#include <memory>
#include <mutex>

#include "gdi/pictures/av_glue.h"
#include "media/mixer.h"

namespace plat::media {
namespace {

using plat::gdi::CodecFree;
using plat::gdi::FrameFree;
using plat::gdi::PacketFree;

// The libraries' own messages would reach stderr; a refused sound is reported by
// the caller instead.
void quiet_libraries() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

AVCodecID codec_of(const WaveView& w) {
  switch (w.tag) {
    case kWavePcm:
      switch (w.bits) {
        case 8: return AV_CODEC_ID_PCM_U8;
        case 16: return AV_CODEC_ID_PCM_S16LE;
        case 24: return AV_CODEC_ID_PCM_S24LE;
        case 32: return AV_CODEC_ID_PCM_S32LE;
        case 64: return AV_CODEC_ID_PCM_S64LE;
        default: return AV_CODEC_ID_NONE;
      }
    case kWaveFloat:
      return w.bits == 32 ? AV_CODEC_ID_PCM_F32LE : w.bits == 64 ? AV_CODEC_ID_PCM_F64LE : AV_CODEC_ID_NONE;
    case kWaveAlaw: return AV_CODEC_ID_PCM_ALAW;
    case kWaveMulaw: return AV_CODEC_ID_PCM_MULAW;
    case kWaveImaAdpcm: return AV_CODEC_ID_ADPCM_IMA_WAV;
    case kWaveMsAdpcm: return AV_CODEC_ID_ADPCM_MS;
    default: return AV_CODEC_ID_NONE;
  }
}

struct SwrFree {
  void operator()(SwrContext* s) const { swr_free(&s); }
};

// Converts samples of one layout, format and rate into the mixer's, appending to `out`.
class Converter {
 public:
  bool open(int channels, AVSampleFormat fmt, int rate) {
    AVChannelLayout in, stereo;
    av_channel_layout_default(&in, channels);
    av_channel_layout_default(&stereo, 2);
    SwrContext* s = nullptr;
    if (swr_alloc_set_opts2(&s, &stereo, AV_SAMPLE_FMT_S16, kMixRate, &in, fmt, rate, 0, nullptr) < 0)
      return false;
    swr_.reset(s);
    // A mono sound is heard at its full level on both sides, as the era's cards played it.
    static const double kMonoToBoth[2] = {1.0, 1.0};
    if (channels == 1 && swr_set_matrix(s, kMonoToBoth, 1) < 0) return false;
    return swr_init(s) >= 0;
  }
  // `in` null flushes what the resampler holds.
  bool put(const std::uint8_t* const* in, int frames, std::vector<std::int16_t>& out) {
    const int room = swr_get_out_samples(swr_.get(), frames);
    if (room < 0) return false;
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(room) * 2);
    std::uint8_t* dst = reinterpret_cast<std::uint8_t*>(out.data() + at);
    const int got = swr_convert(swr_.get(), &dst, room, const_cast<const std::uint8_t**>(in), frames);
    if (got < 0) return false;
    out.resize(at + static_cast<std::size_t>(got) * 2);
    return true;
  }

 private:
  std::unique_ptr<SwrContext, SwrFree> swr_;
};

std::uint32_t ms_of(std::uint64_t frames, int rate) {
  return static_cast<std::uint32_t>((frames * 1000 + static_cast<std::uint64_t>(rate) - 1) / rate);
}

}  // namespace

std::optional<Pcm> ffmpeg_decode_wave(const WaveView& w, std::string* why) {
  quiet_libraries();
  auto fail = [&](const std::string& text) {
    if (why) *why = text;
    return std::nullopt;
  };
  // The most frames the data can hold (ADPCM: two a byte and channel), checked before
  // anything is allocated.
  const std::uint64_t most = static_cast<std::uint64_t>(w.size) * 8 / (static_cast<std::uint64_t>(w.bits) * w.channels);
  if (most > static_cast<std::uint64_t>(w.rate) * (kMaxSoundMs / 1000)) return fail("sound too long");
  const AVCodec* codec = avcodec_find_decoder(codec_of(w));
  if (!codec) return fail("unsupported WAVE encoding " + wave_encoding(w) + ": no decoder for it");
  std::unique_ptr<AVCodecContext, CodecFree> ctx(avcodec_alloc_context3(codec));
  if (!ctx) return fail("out of memory");
  av_channel_layout_default(&ctx->ch_layout, w.channels);
  ctx->sample_rate = w.rate;
  ctx->block_align = w.block_align;
  ctx->bits_per_coded_sample = w.bits;
  std::vector<std::uint8_t> extra;
  if (w.extra_size) {
    extra.assign(w.extra, w.extra + w.extra_size);
    extra.resize(extra.size() + AV_INPUT_BUFFER_PADDING_SIZE);
    ctx->extradata = static_cast<std::uint8_t*>(av_mallocz(extra.size()));
    if (!ctx->extradata) return fail("out of memory");
    std::copy(extra.begin(), extra.end(), ctx->extradata);
    ctx->extradata_size = static_cast<int>(w.extra_size);
  }
  if (avcodec_open2(ctx.get(), codec, nullptr) < 0)
    return fail("unsupported WAVE encoding " + wave_encoding(w) + ": its decoder refuses the format");
  std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
  std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
  if (!frame || !packet) return fail("out of memory");

  Pcm pcm;
  pcm.samples.reserve(static_cast<std::size_t>(most * kMixRate / static_cast<std::uint64_t>(w.rate) + 16) * 2);
  Converter conv;
  bool conv_open = false;
  std::uint64_t frames = 0;
  // ADPCM goes a block at a time; the others in runs of whole frames.
  const std::size_t step =
      w.tag == kWaveImaAdpcm || w.tag == kWaveMsAdpcm ? static_cast<std::size_t>(w.block_align)
                                                      : static_cast<std::size_t>(w.block_align) * 4096;
  std::vector<std::uint8_t> chunk;
  auto drain = [&]() -> bool {
    for (;;) {
      int r = avcodec_receive_frame(ctx.get(), frame.get());
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
      if (r < 0) return false;
      if (!conv_open) {
        if (!conv.open(w.channels, static_cast<AVSampleFormat>(frame->format), w.rate)) return false;
        conv_open = true;
      }
      frames += static_cast<std::uint64_t>(frame->nb_samples);
      if (!conv.put(frame->extended_data, frame->nb_samples, pcm.samples)) return false;
    }
  };
  bool ok = true;
  for (std::size_t at = 0; ok && at < w.size; at += step) {
    const std::size_t n = std::min(step, w.size - at);
    chunk.assign(w.data + at, w.data + at + n);
    chunk.resize(n + AV_INPUT_BUFFER_PADDING_SIZE);
    packet->data = chunk.data();
    packet->size = static_cast<int>(n);
    ok = avcodec_send_packet(ctx.get(), packet.get()) >= 0 && drain();
  }
  packet->data = nullptr;
  packet->size = 0;
  if (avcodec_send_packet(ctx.get(), nullptr) >= 0) drain();
  if (frames == 0) return fail("the decoder refuses the sound's data");
  if (conv_open) conv.put(nullptr, 0, pcm.samples);
  pcm.ms = ms_of(frames, w.rate);
  return pcm;
}

Pcm ffmpeg_resample(const std::int16_t* samples, std::size_t frames, int channels, int rate) {
  quiet_libraries();
  Pcm pcm;
  pcm.ms = ms_of(frames, rate);
  Converter conv;
  if (frames == 0 || !conv.open(channels, AV_SAMPLE_FMT_S16, rate)) return pcm;
  const std::uint8_t* in = reinterpret_cast<const std::uint8_t*>(samples);
  // In runs, so the resampler's own buffers stay small.
  constexpr std::size_t kRun = 65536;
  for (std::size_t at = 0; at < frames; at += kRun) {
    const std::uint8_t* p = in + at * static_cast<std::size_t>(channels) * 2;
    conv.put(&p, static_cast<int>(std::min(kRun, frames - at)), pcm.samples);
  }
  conv.put(nullptr, 0, pcm.samples);
  return pcm;
}

}  // namespace plat::media

extern "C" bool plat_av_decode_wave(const plat::media::WaveView* w, std::string* why, plat::media::Pcm* out) {
  auto pcm = plat::media::ffmpeg_decode_wave(*w, why);
  if (!pcm) return false;
  *out = std::move(*pcm);
  return true;
}

extern "C" void plat_av_resample(const std::int16_t* samples, std::size_t frames, int channels, int rate,
                                 plat::media::Pcm* out) {
  *out = plat::media::ffmpeg_resample(samples, frames, channels, rate);
}
