// A decoded sound as a mixer voice: frames `from` to `to` of it, once or over and over.
#pragma once
#include <algorithm>
#include <cstring>
#include <memory>

#include "media/decode.h"
#include "media/mixer.h"

namespace plat::media {

class PcmVoice : public Voice {
 public:
  PcmVoice(std::shared_ptr<const Pcm> pcm, std::uint64_t from, std::uint64_t to, bool loop)
      : pcm_(std::move(pcm)), from_(std::min(from, pcm_->frames())),
        to_(std::clamp(to, from_, pcm_->frames())), at_(from_), loop_(loop && to_ > from_) {}

  std::size_t fill(std::int16_t* out, std::size_t frames) override {
    std::size_t done = 0;
    while (done < frames) {
      if (at_ == to_) {
        if (!loop_) break;
        at_ = from_;
      }
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(frames - done, to_ - at_));
      std::memcpy(out + 2 * done, pcm_->samples.data() + 2 * at_, n * 4);
      done += n;
      at_ += n;
    }
    return done;
  }

 private:
  std::shared_ptr<const Pcm> pcm_;
  std::uint64_t from_, to_, at_;
  bool loop_;
};

}  // namespace plat::media
