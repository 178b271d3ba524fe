// Worker threads and the synchronised calls they hand to the main thread.
#include <deque>
#include <mutex>

#include "frameworks/vcl/vcl.h"
#include "frameworks/vcl/vcl_internal.h"

namespace vcl {
namespace {

struct Pending {
  const std::function<void()>* call;
  HANDLE done;
};

struct SyncQueue {
  std::mutex mu;
  std::deque<Pending> calls;
  HANDLE signal = nullptr;  // set whenever a call is queued (auto-reset)
};

SyncQueue& queue() {
  static SyncQueue* q = [] {
    auto* s = new SyncQueue;
    s->signal = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    return s;
  }();
  return *q;
}

DWORD main_thread_id = GetCurrentThreadId();

}  // namespace

void detail::note_main_thread() { main_thread_id = GetCurrentThreadId(); }

bool IsMainThread() { return GetCurrentThreadId() == main_thread_id; }

bool CheckSynchronize() {
  bool ran = false;
  for (;;) {
    Pending p;
    {
      std::lock_guard<std::mutex> lk(queue().mu);
      if (queue().calls.empty()) break;
      p = queue().calls.front();
      queue().calls.pop_front();
    }
    (*p.call)();
    SetEvent(p.done);
    ran = true;
  }
  return ran;
}

TThread::TThread() : stop_(CreateEvent(nullptr, TRUE, FALSE, nullptr)) {}

TThread::~TThread() {
  Stop();
  if (stop_) CloseHandle(stop_);
}

void TThread::Terminate() {
  terminated_ = true;
  if (stop_) SetEvent(stop_);
}

void TThread::Rest(DWORD ms) {
  if (stop_) WaitForSingleObject(stop_, ms);
  else Sleep(ms);
}

void TThread::Start() {
  if (handle_) return;
  handle_ = CreateThread(nullptr, 0, thread_main, this, 0, nullptr);
}

DWORD WINAPI TThread::thread_main(LPVOID self) {
  auto* t = static_cast<TThread*>(self);
  t->Execute();
  t->finished_ = true;
  return 0;
}

void TThread::Synchronize(const std::function<void()>& call) {
  if (IsMainThread()) {
    call();
    return;
  }
  HANDLE done = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  {
    std::lock_guard<std::mutex> lk(queue().mu);
    queue().calls.push_back(Pending{&call, done});
  }
  SetEvent(queue().signal);
  if (HWND w = detail::utility_window()) PostMessage(w, detail::kSyncMessage, 0, 0);
  WaitForSingleObject(done, INFINITE);
  CloseHandle(done);
}

void TThread::WaitFor() {
  if (!handle_) return;
  if (IsMainThread()) {
    // The worker may be waiting in Synchronize: keep running its calls until it ends.
    HANDLE both[2] = {handle_, queue().signal};
    for (;;) {
      CheckSynchronize();
      DWORD r = WaitForMultipleObjects(2, both, FALSE, INFINITE);
      if (r == WAIT_OBJECT_0 || r == WAIT_FAILED) break;
    }
  } else {
    WaitForSingleObject(handle_, INFINITE);
  }
  CloseHandle(handle_);
  handle_ = nullptr;
}

void TThread::Stop() {
  Terminate();
  WaitFor();
}

}  // namespace vcl
