/*
 * Puts a size check in front of a decoder's buffers and turns its frames into packed 32-bit
 * pixels. Guard the context before opening it; FFmpeg then calls back into the check for each
 * frame buffer it wants. The decoded frame goes to the converter with a scaler pointer that the
 * caller owns.
 */
#include "gdi/pictures/av_glue.h"

#include <cstddef>

#include "gdi/dib.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace plat::gdi {
namespace {

int guarded_buffer(AVCodecContext* ctx, AVFrame* frame, int flags) {
  if (!picture_size_ok(frame->width, frame->height)) return AVERROR_INVALIDDATA;
  return avcodec_default_get_buffer2(ctx, frame, flags);
}

}  // namespace

void guard_decoder(AVCodecContext* ctx) {
  ctx->get_buffer2 = guarded_buffer;
  // Counts pixels, so the byte limit is divided by the four bytes of an output pixel.
  ctx->max_pixels = kMaxPictureBytes / 4;
  ctx->thread_count = 1;
}

bool frame_to_rgb(const AVFrame* frame, int w, int h, std::uint32_t* out, int stride, SwsContext** sws) {
  if (!frame || frame->width <= 0 || frame->height <= 0 || w <= 0 || h <= 0) return false;
  auto format = static_cast<AVPixelFormat>(frame->format);
  *sws = sws_getCachedContext(*sws, frame->width, frame->height, format, w, h, AV_PIX_FMT_BGR0, SWS_BILINEAR,
                              nullptr, nullptr, nullptr);
  // The cached call frees a context that no longer fits, so the caller's pointer is overwritten
  // even when the result is null.
  if (!*sws) return false;
  std::uint8_t* planes[4] = {reinterpret_cast<std::uint8_t*>(out), nullptr, nullptr, nullptr};
  // Words to bytes: a stride of 24 gives 96.
  int strides[4] = {stride * 4, 0, 0, 0};
  if (sws_scale(*sws, frame->data, frame->linesize, 0, frame->height, planes, strides) != h) return false;
  // The fourth byte is not always left zero.
  for (int y = 0; y < h; ++y) {
    std::uint32_t* row = out + static_cast<std::ptrdiff_t>(y) * stride;
    for (int x = 0; x < w; ++x) row[x] &= 0x00FFFFFF;
  }
  return true;
}

void CodecFree::operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
void PacketFree::operator()(AVPacket* p) const { av_packet_free(&p); }
void FrameFree::operator()(AVFrame* f) const { av_frame_free(&f); }

}  // namespace plat::gdi
