// TGA, PCX, TIFF, PSD and Photo CD pictures through FFmpeg's image decoders: the whole
// file is one packet, as FFmpeg's own image reader hands it over.
#include <cstring>
#include <memory>

#include "gdi/dib.h"
#include "gdi/pictures/av_glue.h"
#include "gdi/pictures/av_link.h"
#include "gdi/pictures/pictures.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

namespace plat::gdi {
namespace {

const char* decoder_name(PictureKind kind) {
  switch (kind) {
    case PictureKind::Tga: return "targa";
    case PictureKind::Pcx: return "pcx";
    case PictureKind::Tiff: return "tiff";
    case PictureKind::Psd: return "psd";
    case PictureKind::Pcd: return "photocd";
    default: return nullptr;
  }
}

struct SwsFree {
  SwsContext* sws = nullptr;
  ~SwsFree() { sws_freeContext(sws); }
};

}  // namespace

}  // namespace plat::gdi

using namespace plat::gdi;

extern "C" bool plat_av_decode_picture(const std::uint8_t* data, std::size_t size, PictureKind kind,
                                       RasterPicture* result) {
  RasterPicture& out = *result;
  out = RasterPicture{};
  const char* name = decoder_name(kind);
  if (!data || !name || size == 0 || size > static_cast<std::size_t>(INT32_MAX) - AV_INPUT_BUFFER_PADDING_SIZE)
    return false;
  av_log_set_level(AV_LOG_QUIET);
  const AVCodec* codec = avcodec_find_decoder_by_name(name);
  if (!codec) return false;
  std::unique_ptr<AVCodecContext, CodecFree> ctx(avcodec_alloc_context3(codec));
  std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
  std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
  if (!ctx || !packet || !frame) return false;
  guard_decoder(ctx.get());
  // Photo CD: the base picture (768 × 512), which every image pack holds, and no larger.
  if (kind == PictureKind::Pcd) ctx->lowres = 2;
  if (avcodec_open2(ctx.get(), codec, nullptr) < 0) return false;
  // The decoders read past the end by up to the padding, which must be zero.
  if (av_new_packet(packet.get(), static_cast<int>(size)) < 0) return false;
  std::memcpy(packet->data, data, size);
  if (avcodec_send_packet(ctx.get(), packet.get()) < 0) return false;
  avcodec_send_packet(ctx.get(), nullptr);
  if (avcodec_receive_frame(ctx.get(), frame.get()) < 0) return false;
  if (!picture_size_ok(frame->width, frame->height)) return false;
  out.w = frame->width;
  out.h = frame->height;
  out.pixels.assign(static_cast<std::size_t>(out.w) * static_cast<std::size_t>(out.h), 0);
  SwsFree sws;
  if (!frame_to_rgb(frame.get(), out.w, out.h, out.pixels.data(), out.w, &sws.sws)) {
    out = RasterPicture{};
    return false;
  }
  return true;
}

