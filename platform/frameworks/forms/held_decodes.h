// For tests of programs that load pictures while they run: decodings held back until
// the test lets them go, and the message loop run until something shows.
#pragma once
#include <atomic>
#include <memory>
#include <string>

#include "frameworks/forms/forms.h"
#include "frameworks/forms/picture_codecs.h"
#include "winapi.h"

namespace forms::testing {

// While it lives, every decoding of a slow kind counts itself and waits until release()
// (or `limit_ms`). Its end lets them go, waits for those under way to get past the wait
// and removes the hook.
class HeldDecodes {
 public:
  explicit HeldDecodes(DWORD limit_ms = INFINITE) {
    auto s = state_;
    detail::set_decode_hook([s, limit_ms](const std::string&) {
      ++s->started;
      ++s->waiting;
      WaitForSingleObject(s->release, limit_ms);
      --s->waiting;
    });
  }
  ~HeldDecodes() {
    release();
    for (int i = 0; i < 6000 && state_->waiting > 0; ++i) Sleep(10);
    detail::set_decode_hook({});
  }
  HeldDecodes(const HeldDecodes&) = delete;
  HeldDecodes& operator=(const HeldDecodes&) = delete;

  void release() { SetEvent(state_->release); }
  int started() const { return state_->started; }
  void count_from_zero() { state_->started = 0; }

 private:
  // Shared with the hook, which a decoding may still run after the object's end.
  struct State {
    HANDLE release = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    std::atomic<int> started{0}, waiting{0};
    ~State() { CloseHandle(release); }
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Runs the thread's messages and the forms' events until `done()`, for at most 50 waits
// of 100 ms; done() then.
template <class F>
bool run_events_until(F done) {
  for (int i = 0; i < 50 && !done(); ++i) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    DoEvents();
  }
  return done();
}

}  // namespace forms::testing
