// Test films written through FFmpeg's muxers and encoders: every frame one plain colour
// from a fixed list, so a snapshot tells which frame it shows, and optionally a sound
// track (a tone). Header-only; the tests that use it link FFmpeg.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswscale/swscale.h>
}

namespace film_fixtures {

// Frame k shows kColours[k % 8].
inline constexpr std::uint32_t kColours[8] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00,
                                              0xFF00FF, 0x00FFFF, 0xFFFFFF, 0x808080};
// With Spec::tones, frame k's sound is a sine of kTones[k % 8] Hz.
inline constexpr double kTones[8] = {300, 500, 700, 900, 1100, 1300, 1500, 1700};

// The defaults give a silent one-second film: 10 frames at 10 a second. Container, codec and pixel
// format must suit one another, as pix is both the encoder's input format and what the painted
// picture is converted to.
struct Spec {
  const char* format = "avi";         // avi, mov, mpeg
  const char* video = "mjpeg";        // mjpeg, mpeg4, rawvideo, mpeg1video
  AVPixelFormat pix = AV_PIX_FMT_YUVJ420P;
  const char* audio = nullptr;        // pcm_s16le, mp2, or none
  bool tones = false;                 // the sound tells the frames apart (else a 441 Hz square wave)
  int w = 64, h = 48, frames = 10, fps = 10;
};

// Compares channel by channel, since lossy codecs shift plain colours a little. Any two entries of
// kColours differ by at least 127 in some channel, while two colours within 40 of the same pixel
// differ by at most 80, so the default tolerance cannot confuse them.
inline bool near(std::uint32_t a, std::uint32_t b, int tol = 40) {
  for (int s = 0; s < 24; s += 8)
    if (std::abs(static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF)) > tol) return false;
  return true;
}

namespace detail {
inline bool drain(AVCodecContext* c, AVFormatContext* fmt, AVStream* st, AVPacket* pkt) {
  // One frame may yield no packet or several; the loop ends when the encoder wants more input or,
  // after a flush, is empty.
  while (avcodec_receive_packet(c, pkt) == 0) {
    if (pkt->duration == 0 && c->codec_type == AVMEDIA_TYPE_VIDEO) pkt->duration = 1;  // one frame
    // Writing the header may change the stream's time base, so the encoder's units are converted
    // here. The duration is filled in beforehand because it is converted too.
    av_packet_rescale_ts(pkt, c->time_base, st->time_base);
    pkt->stream_index = st->index;
    if (av_interleaved_write_frame(fmt, pkt) < 0) return false;
  }
  return true;
}
}  // namespace detail

// Writes the film to a host path; false when FFmpeg could not.
inline bool write_film(const std::string& host_path, const Spec& s) {
  av_log_set_level(AV_LOG_QUIET);
  AVFormatContext* fmt = nullptr;
  if (avformat_alloc_output_context2(&fmt, nullptr, s.format, host_path.c_str()) < 0) return false;
  bool ok = true;
  const AVCodec* vc = avcodec_find_encoder_by_name(s.video);
  AVStream* vs = avformat_new_stream(fmt, nullptr);
  AVCodecContext* v = avcodec_alloc_context3(vc);
  v->width = s.w, v->height = s.h, v->pix_fmt = s.pix;
  v->time_base = AVRational{1, s.fps};
  v->framerate = AVRational{s.fps, 1};
  v->gop_size = 4;
  v->bit_rate = 400000;
  v->thread_count = 1;
  // Must precede avcodec_open2: such containers keep the codec headers in the stream parameters,
  // which are copied from the opened encoder.
  if (fmt->oformat->flags & AVFMT_GLOBALHEADER) v->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  ok = ok && avcodec_open2(v, vc, nullptr) == 0 && avcodec_parameters_from_context(vs->codecpar, v) >= 0;
  vs->time_base = v->time_base;
  AVCodecContext* a = nullptr;
  AVStream* as = nullptr;
  if (ok && s.audio) {
    const AVCodec* ac = avcodec_find_encoder_by_name(s.audio);
    as = avformat_new_stream(fmt, nullptr);
    a = avcodec_alloc_context3(ac);
    a->sample_rate = 22050;
    a->sample_fmt = ac->sample_fmts ? ac->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    av_channel_layout_copy(&a->ch_layout, &mono);
    a->bit_rate = 64000;
    a->time_base = AVRational{1, a->sample_rate};
    if (fmt->oformat->flags & AVFMT_GLOBALHEADER) a->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    ok = avcodec_open2(a, ac, nullptr) == 0 && avcodec_parameters_from_context(as->codecpar, a) >= 0;
    as->time_base = a->time_base;
  }
  ok = ok && avio_open(&fmt->pb, host_path.c_str(), AVIO_FLAG_WRITE) >= 0;
  ok = ok && avformat_write_header(fmt, nullptr) >= 0;
  AVFrame* frame = av_frame_alloc();
  AVFrame* rgb = av_frame_alloc();
  AVPacket* pkt = av_packet_alloc();
  frame->format = s.pix, frame->width = s.w, frame->height = s.h;
  // In memory this is blue, green, red, unused: on a little-endian machine a 0x00RRGGBB word, so
  // kColours entries can be stored unchanged.
  rgb->format = AV_PIX_FMT_BGR0, rgb->width = s.w, rgb->height = s.h;
  av_frame_get_buffer(frame, 0);
  av_frame_get_buffer(rgb, 0);
  SwsContext* sws = sws_getContext(s.w, s.h, AV_PIX_FMT_BGR0, s.w, s.h, s.pix, SWS_POINT, nullptr, nullptr, nullptr);
  std::int64_t samples = 0;
  for (int k = 0; ok && k < s.frames; ++k) {
    // The encoder may still refer to the previous picture's buffer; the frame then gets a new one
    // instead of overwriting it.
    av_frame_make_writable(frame);
    for (int y = 0; y < s.h; ++y)
      for (int x = 0; x < s.w; ++x)
        reinterpret_cast<std::uint32_t*>(rgb->data[0] + y * rgb->linesize[0])[x] = kColours[k % 8];
    sws_scale(sws, rgb->data, rgb->linesize, 0, s.h, frame->data, frame->linesize);
    frame->pts = k;
    ok = avcodec_send_frame(v, frame) == 0 && detail::drain(v, fmt, vs, pkt);
    // The sound up to the end of this frame.
    std::int64_t until = static_cast<std::int64_t>(k + 1) * 22050 / s.fps;
    // Sound goes out in whole chunks and may run past the frame. At 10 frames a second the first
    // needs 2205 samples, so three chunks of 1024 give 3072, and the next frame tops up from
    // there.
    while (ok && a && samples < until) {
      int n = a->frame_size ? a->frame_size : 1024;
      AVFrame* af = av_frame_alloc();
      af->format = a->sample_fmt, af->nb_samples = n, af->sample_rate = a->sample_rate;
      av_channel_layout_copy(&af->ch_layout, &a->ch_layout);
      av_frame_get_buffer(af, 0);
      // Samples are written as 16-bit mono, so the encoder must take that format, as pcm_s16le and
      // mp2 do.
      auto* d = reinterpret_cast<std::int16_t*>(af->data[0]);
      for (int i = 0; i < n; ++i) {
        const std::int64_t t = samples + i;
        // The index is the picture frame at sample t: at 10 frames a second, sample 2205 gives
        // frame 1, so 500 Hz. The square wave flips every 25 samples, and 22050 / 50 is 441 Hz.
        const double tone = kTones[t * s.fps / 22050 % 8];
        d[i] = !s.tones ? static_cast<std::int16_t>((t / 25 % 2) ? 8000 : -8000)
                        : static_cast<std::int16_t>(std::lround(8000 * std::sin(2 * M_PI * tone * t / 22050)));
      }
      af->pts = samples;
      samples += n;
      ok = avcodec_send_frame(a, af) == 0 && detail::drain(a, fmt, as, pkt);
      av_frame_free(&af);
    }
  }
  // A null frame makes the encoder release what it still holds; this has to reach the muxer before
  // the trailer is written.
  if (ok) ok = avcodec_send_frame(v, nullptr) == 0 && detail::drain(v, fmt, vs, pkt);
  if (ok && a) ok = avcodec_send_frame(a, nullptr) == 0 && detail::drain(a, fmt, as, pkt);
  if (ok) ok = av_write_trailer(fmt) == 0;
  sws_freeContext(sws);
  av_packet_free(&pkt);
  av_frame_free(&rgb);
  av_frame_free(&frame);
  avcodec_free_context(&v);
  avcodec_free_context(&a);
  if (fmt->pb) avio_closep(&fmt->pb);
  avformat_free_context(fmt);
  return ok;
}

}  // namespace film_fixtures
