// What the picture readers, the film device and the sound decoders share over FFmpeg:
// deleters of its objects, the size rule for outside pictures, checked before a frame's
// buffer is allocated, and the conversion of a decoded frame to 0x00RRGGBB pixels.
#pragma once
#include <cstdint>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace plat::gdi {

// Deleters of FFmpeg's objects, for std::unique_ptr.
struct CodecFree {
  void operator()(AVCodecContext* c) const;
};
struct PacketFree {
  void operator()(AVPacket* p) const;
};
struct FrameFree {
  void operator()(AVFrame* f) const;
};

// Makes `ctx` refuse frames beyond the size rule (its buffers are never allocated) and
// decode on the calling thread only, so a run gives the same frames every time.
void guard_decoder(AVCodecContext* ctx);

// Converts `frame` to `w` × `h` 0x00RRGGBB pixels in top-down rows of `stride` words,
// scaling as needed; `sws` is reused between calls (free it with sws_freeContext).
bool frame_to_rgb(const AVFrame* frame, int w, int h, std::uint32_t* out, int stride, SwsContext** sws);

}  // namespace plat::gdi
