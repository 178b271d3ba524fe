// Sounds the media tests make: a sine tone as a WAVE image in each kind the reader
// takes (encoded through libavcodec's encoders, the PCM kinds by hand), a short MIDI
// file, and the Goertzel measure of a frequency in 16-bit samples.
#pragma once
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "media/wave.h"

namespace plat::media::testing {

inline void put16(std::string& s, std::uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
inline void put32(std::string& s, std::uint32_t v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}

inline std::string riff_wave(int tag, int channels, int rate, int bits, int block_align, const std::string& extra,
                             const std::string& data) {
  std::string fmt;
  put16(fmt, static_cast<std::uint32_t>(tag));
  put16(fmt, static_cast<std::uint32_t>(channels));
  put32(fmt, static_cast<std::uint32_t>(rate));
  put32(fmt, static_cast<std::uint32_t>(rate * block_align));  // roughly; readers ignore it
  put16(fmt, static_cast<std::uint32_t>(block_align));
  put16(fmt, static_cast<std::uint32_t>(bits));
  if (tag != kWavePcm) {
    put16(fmt, static_cast<std::uint32_t>(extra.size()));
    fmt += extra;
  }
  std::string body = "WAVEfmt ";
  put32(body, static_cast<std::uint32_t>(fmt.size()));
  body += fmt;
  if (fmt.size() & 1) body += '\0';
  body += "data";
  put32(body, static_cast<std::uint32_t>(data.size()));
  body += data;
  if (data.size() & 1) body += '\0';
  std::string out = "RIFF";
  put32(out, static_cast<std::uint32_t>(body.size()));
  return out + body;
}

inline std::vector<std::int16_t> sine(int channels, int rate, double freq, int ms, double amplitude = 12000) {
  const int frames = rate * ms / 1000;
  std::vector<std::int16_t> s(static_cast<std::size_t>(frames * channels));
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      s[static_cast<std::size_t>(i * channels + c)] =
          static_cast<std::int16_t>(std::lround(amplitude * std::sin(2 * M_PI * freq * i / rate)));
  return s;
}

// Samples as integer PCM in containers of `bits` (1 to 64, rounded up to whole bytes;
// up to 8 bits unsigned) of which the top `valid` bits count (0: all), the others 0;
// or, with `is_float`, as 32- or 64-bit floats. A `valid` larger than the container
// (a header that claims more than it holds) clears nothing.
inline std::string pcm_data(const std::vector<std::int16_t>& s, int bits, bool is_float = false, int valid = 0) {
  std::string data;
  const int bytes = (bits + 7) / 8;
  if (valid == 0) valid = bits;
  const int cleared = std::max(0, 8 * bytes - valid);  // the container's low bits that are not valid
  for (std::int16_t v : s) {
    std::uint64_t u = 0;
    if (is_float && bits == 32) {
      const float f = static_cast<float>(v / 32768.0);
      std::uint32_t w;
      std::memcpy(&w, &f, 4);
      u = w;
    } else if (is_float) {
      const double d = v / 32768.0;
      std::memcpy(&u, &d, 8);
    } else if (bytes == 1) {
      u = static_cast<std::uint64_t>((v >> 8) + 128) & (0xFFu << cleared);
    } else {
      // The 16-bit value at the top of the sample, cut to `valid` bits.
      u = (static_cast<std::uint64_t>(static_cast<std::int64_t>(v)) << (8 * bytes - 16)) &
          (~std::uint64_t(0) << cleared);
    }
    for (int i = 0; i < bytes; ++i) data += static_cast<char>(u >> (8 * i));
  }
  return data;
}

// A tone of `ms` as a WAVE image of the given kind (tag) through libavcodec's encoder
// for that kind; PCM and floats written directly. Empty when the encoder is missing.
inline std::string tone_wave(int tag, int channels, int rate, double freq, int ms, int bits = 16) {
  const auto s = sine(channels, rate, freq, ms);
  if (tag == kWavePcm || tag == kWaveFloat)
    return riff_wave(tag, channels, rate, bits, channels * ((bits + 7) / 8), "", pcm_data(s, bits, tag == kWaveFloat));
  const AVCodecID id = tag == kWaveAlaw ? AV_CODEC_ID_PCM_ALAW
                       : tag == kWaveMulaw ? AV_CODEC_ID_PCM_MULAW
                       : tag == kWaveImaAdpcm ? AV_CODEC_ID_ADPCM_IMA_WAV
                                              : AV_CODEC_ID_ADPCM_MS;
  const AVCodec* codec = avcodec_find_encoder(id);
  if (!codec) return {};
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  av_channel_layout_default(&ctx->ch_layout, channels);
  ctx->sample_rate = rate;
  ctx->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
  if (avcodec_open2(ctx, codec, nullptr) < 0) {
    avcodec_free_context(&ctx);
    return {};
  }
  const bool planar = av_sample_fmt_is_planar(ctx->sample_fmt);
  const int per_frame = ctx->frame_size > 0 ? ctx->frame_size : 1024;
  AVFrame* frame = av_frame_alloc();
  AVPacket* pkt = av_packet_alloc();
  std::string data;
  const int total = static_cast<int>(s.size()) / channels;
  auto drain = [&] {
    while (avcodec_receive_packet(ctx, pkt) == 0) {
      data.append(reinterpret_cast<const char*>(pkt->data), static_cast<std::size_t>(pkt->size));
      av_packet_unref(pkt);
    }
  };
  for (int at = 0; at < total; at += per_frame) {
    // ADPCM's last block is padded with silence; the others take what is left.
    frame->nb_samples = ctx->frame_size > 0 ? per_frame : std::min(per_frame, total - at);
    frame->format = ctx->sample_fmt;
    av_channel_layout_copy(&frame->ch_layout, &ctx->ch_layout);
    av_frame_get_buffer(frame, 0);
    for (int i = 0; i < frame->nb_samples; ++i)
      for (int c = 0; c < channels; ++c) {
        const std::int16_t v = at + i < total ? s[static_cast<std::size_t>((at + i) * channels + c)] : 0;
        if (planar) reinterpret_cast<std::int16_t*>(frame->data[c])[i] = v;
        else reinterpret_cast<std::int16_t*>(frame->data[0])[i * channels + c] = v;
      }
    avcodec_send_frame(ctx, frame);
    av_frame_unref(frame);
    drain();
  }
  avcodec_send_frame(ctx, nullptr);
  drain();
  const int bits_out = tag == kWaveAlaw || tag == kWaveMulaw ? 8 : 4;
  const int align = ctx->block_align > 0 ? ctx->block_align : channels;
  const std::string extra(reinterpret_cast<const char*>(ctx->extradata),
                          static_cast<std::size_t>(ctx->extradata ? ctx->extradata_size : 0));
  std::string out = riff_wave(tag, channels, rate, bits_out, align, extra, data);
  av_frame_free(&frame);
  av_packet_free(&pkt);
  avcodec_free_context(&ctx);
  return out;
}

// A tone of `ms` in a WAVE_FORMAT_EXTENSIBLE header: its encoding `sub_tag` (PCM or
// float) in the subformat, `bits` a sample of which `valid` count. `guid_tail`
// replaces the subformat's 14 bytes after the tag (the common tail when empty).
inline std::string extensible_wave(int sub_tag, int channels, int rate, double freq, int ms, int bits, int valid,
                                   const std::string& guid_tail = "") {
  std::string extra;
  put16(extra, static_cast<std::uint32_t>(valid));
  put32(extra, channels == 1 ? 0x4u : 0x3u);  // front centre; front left and right
  put16(extra, static_cast<std::uint32_t>(sub_tag));
  extra += guid_tail.empty() ? std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14)
                             : guid_tail;
  return riff_wave(kWaveExtensible, channels, rate, bits, channels * bits / 8, extra,
                   pcm_data(sine(channels, rate, freq, ms), bits, sub_tag == kWaveFloat, valid));
}

// The samples of a 16-bit WAVE file (the SAVERS_AUDIO_OUT file), interleaved; empty
// when it is none.
inline std::vector<std::int16_t> wave_file_samples(const std::filesystem::path& p, int* channels = nullptr) {
  std::ifstream in(p, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  auto w = parse_wave(bytes.data(), bytes.size());
  if (!w || w->tag != kWavePcm || w->bits != 16) return {};
  if (channels) *channels = w->channels;
  const auto* s = reinterpret_cast<const std::int16_t*>(w->data);
  return {s, s + w->size / 2};
}

// The amplitude of `freq` in frames [from, to) of one channel of interleaved samples.
inline double tone_level(const std::int16_t* s, int channels, std::size_t from, std::size_t to, double freq,
                         int rate) {
  const double w = 2 * M_PI * freq / rate, k = 2 * std::cos(w);
  double a = 0, b = 0;
  for (std::size_t i = from; i < to; ++i) {
    const double n = s[i * static_cast<std::size_t>(channels)] + k * a - b;
    b = a;
    a = n;
  }
  const double power = a * a + b * b - k * a * b;
  return 2 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(to - from);
}

// A MIDI file: format 0 or 1 at 480 ticks a quarter, a tempo of `tempo_us` a quarter,
// then one note of `quarters` on piano, one track each (format 1: the tempo in its own track).
inline std::string midi_song(int format, std::uint32_t tempo_us, int quarters) {
  auto be32 = [](std::uint32_t v) {
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  };
  auto track = [&](const std::string& events) { return "MTrk" + be32(static_cast<std::uint32_t>(events.size())) + events; };
  const std::string tempo = std::string("\x00\xFF\x51\x03", 4) + char(tempo_us >> 16) + char(tempo_us >> 8) + char(tempo_us);
  const std::uint32_t ticks = static_cast<std::uint32_t>(quarters) * 480;
  std::string delta;  // ticks as a variable-length number
  for (std::uint32_t t = ticks, first = 1; first || t; first = 0, t >>= 7)
    delta.insert(delta.begin(), static_cast<char>((t & 0x7F) | (first ? 0 : 0x80)));
  const std::string notes = std::string("\x00\xC0\x00\x00\x90\x45\x64", 7) + delta + std::string("\x80\x45\x40", 3) +
                            std::string("\x00\xFF\x2F\x00", 4);
  std::string head = "MThd" + be32(6) + char(0) + char(format) + char(0) + char(format == 0 ? 1 : 2) + char(480 >> 8) +
                     char(480 & 0xFF);
  if (format == 0) return head + track(tempo + notes);
  return head + track(tempo + std::string("\x00\xFF\x2F\x00", 4)) + track(notes);
}

}  // namespace plat::media::testing
