// Test pictures of the kinds FFmpeg decodes: TGA, PCX and TIFF written through its
// encoders, PSD and Photo CD (which it only reads) laid out by hand. Each picture is
// filled by a function of the pixel's place giving 0x00RRGGBB.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

namespace av_fixtures {

using Fill = std::function<std::uint32_t(int x, int y)>;

// One picture through the encoder `codec` in pixel format `fmt`; "" when it fails.
inline std::string encode_picture(const char* codec, AVPixelFormat fmt, int w, int h, const Fill& fill) {
  const AVCodec* c = avcodec_find_encoder_by_name(codec);
  if (!c) return "";
  AVCodecContext* ctx = avcodec_alloc_context3(c);
  ctx->width = w;
  ctx->height = h;
  ctx->pix_fmt = fmt;
  ctx->time_base = AVRational{1, 25};
  std::string out;
  AVFrame* rgb = av_frame_alloc();
  AVFrame* frame = av_frame_alloc();
  AVPacket* pkt = av_packet_alloc();
  if (avcodec_open2(ctx, c, nullptr) == 0) {
    rgb->format = AV_PIX_FMT_BGR0, rgb->width = w, rgb->height = h;
    frame->format = fmt, frame->width = w, frame->height = h;
    av_frame_get_buffer(rgb, 0);
    av_frame_get_buffer(frame, 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        reinterpret_cast<std::uint32_t*>(rgb->data[0] + y * rgb->linesize[0])[x] = fill(x, y);
    SwsContext* sws = sws_getContext(w, h, AV_PIX_FMT_BGR0, w, h, fmt, SWS_POINT, nullptr, nullptr, nullptr);
    sws_scale(sws, rgb->data, rgb->linesize, 0, h, frame->data, frame->linesize);
    sws_freeContext(sws);
    if (avcodec_send_frame(ctx, frame) == 0 && avcodec_send_frame(ctx, nullptr) == 0)
      while (avcodec_receive_packet(ctx, pkt) == 0) {
        out.append(reinterpret_cast<const char*>(pkt->data), static_cast<std::size_t>(pkt->size));
        av_packet_unref(pkt);
      }
  }
  av_packet_free(&pkt);
  av_frame_free(&frame);
  av_frame_free(&rgb);
  avcodec_free_context(&ctx);
  return out;
}

inline void put_be(std::string& s, std::uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) s += static_cast<char>(v >> (8 * i));
}

// An uncompressed 8-bit RGB Photoshop file.
inline std::string make_psd(int w, int h, const Fill& fill) {
  std::string s = "8BPS";
  put_be(s, 1, 2);
  s.append(6, '\0');
  put_be(s, 3, 2);  // channels
  put_be(s, static_cast<std::uint32_t>(h), 4);
  put_be(s, static_cast<std::uint32_t>(w), 4);
  put_be(s, 8, 2);  // bits a channel
  put_be(s, 3, 2);  // RGB
  put_be(s, 0, 4);  // colour mode data
  put_be(s, 0, 4);  // image resources
  put_be(s, 0, 4);  // layers and masks
  put_be(s, 0, 2);  // raw data
  for (int shift : {16, 8, 0})
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) s += static_cast<char>(fill(x, y) >> shift);
  return s;
}

// A Photo CD image pack holding only its base picture (768 × 512) in one grey level:
// each pair of rows is two rows of luma, then a row of each chroma at half width.
inline std::string make_pcd(std::uint8_t luma) {
  std::string s(0x30000, '\0');
  s.replace(0x800, 7, "PCD_IPI");
  for (int pair = 0; pair < 256; ++pair) {
    s.append(768 * 2, static_cast<char>(luma));
    s.append(384, static_cast<char>(156));  // the neutral chroma of Photo YCC
    s.append(384, static_cast<char>(137));
  }
  return s;
}

}  // namespace av_fixtures
