// The message queue of each thread: sent, posted and input messages, WM_QUIT, WM_PAINT
// and WM_TIMER in Windows' order, cross-thread SendMessage, timers and the
// pre-dispatch hook.
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <list>

#include "kernel/clock.h"
#include "kernel/handles.h"
#include "kernel/settings_batch.h"
#include "kernel/state.h"
#include "user/host.h"
#include "user/wm.h"
#include "win_thread.h"

namespace plat::user {

std::int64_t coarse_ns() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

namespace {
// Set while the main thread sleeps in the back end (a shown program's idle wait).
std::atomic<bool> main_in_backend_wait{false};
}  // namespace

struct Queues {
  std::mutex m;
  std::list<Queue> all;  // never freed: windows and senders keep pointers
  std::unordered_map<DWORD, Queue*> by_tid;
};

void clear_queues(Queues& qs) {
  std::lock_guard g(qs.m);
  for (Queue& q : qs.all) {
    std::lock_guard ql(q.m);
    q.sent.clear();
    q.posted.clear();
    q.input.clear();
    q.quit = false;
    q.quit_code = 0;
    q.paint_windows = 0;
    q.timers.clear();
    q.hooks.clear();
    q.in_send.clear();
    std::memset(q.keys, 0, sizeof q.keys);
    q.update_pending();
    q.update_deadline();
  }
}

namespace {
Queues& QS() {
  static Queues* q = [] {
    clock::is_virtual();  // the clock resets before the queues, which read its mode
    auto* qs = new Queues;
    plat::on_reset([qs] { clear_queues(*qs); });
    return qs;
  }();
  return *q;
}
}  // namespace

void clear_all_queues() { clear_queues(QS()); }

namespace {

thread_local Queue* t_queue = nullptr;

// Whether a deadline may have passed, cheaply: an atomic read on the virtual clock, a
// coarse (vDSO, no system call) clock reading on the real one.
inline bool deadline_passed(const Queue* q) {
  if (q->virtual_clock.load(std::memory_order_relaxed))
    return clock::peek_ms() >= q->next_deadline.load(std::memory_order_relaxed);
  return coarse_ns() >= q->coarse_deadline.load(std::memory_order_relaxed);
}

std::atomic<UINT_PTR> g_next_timer_id{0x7FF0};

bool match_filter(HWND hwnd, UINT lo, UINT hi, const MSG& m) {
  if (lo || hi) {
    if (m.message < lo || m.message > hi) return false;
  }
  if (!hwnd) return true;
  if (hwnd == reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1))) return m.hwnd == nullptr;
  if (m.hwnd == hwnd) return true;
  return m.hwnd && IsChild(hwnd, m.hwnd);
}

bool range_has(UINT lo, UINT hi, UINT msg) { return (!lo && !hi) || (msg >= lo && msg <= hi); }

DWORD msg_time() { return static_cast<DWORD>(clock::peek_ms()); }

POINT cursor_now() {
  POINT p{0, 0};
  GetCursorPos(&p);
  return p;
}

}  // namespace

void Queue::update_pending() {
  std::uint32_t p = 0;
  if (!sent.empty()) p |= kSent;
  if (!posted.empty()) p |= kPosted;
  if (!input.empty()) p |= kInput;
  if (quit) p |= kQuit;
  if (paint_windows > 0) p |= kPaint;
  pending.store(p, std::memory_order_release);
}

void Queue::update_deadline() {
  std::uint64_t d = clock::kForever;
  for (const Timer& t : timers) d = std::min(d, t.due);
  if (main) d = std::min(d, script_deadline());
  next_deadline.store(d, std::memory_order_release);
  bool virt = clock::is_virtual();
  virtual_clock.store(virt, std::memory_order_relaxed);
  if (!virt) {
    if (d == clock::kForever) {
      coarse_deadline.store(INT64_MAX, std::memory_order_relaxed);
    } else {
      std::uint64_t now = clock::peek_ms();
      std::int64_t ahead = d > now ? static_cast<std::int64_t>(d - now) * 1000000 : 0;
      coarse_deadline.store(coarse_ns() + ahead, std::memory_order_relaxed);
    }
  }
}

DWORD current_tid() {
  thread_local DWORD tid = GetCurrentThreadId();
  return tid;
}

Queue* queue_if_any() { return t_queue; }

void thread_windows_gone(Queue* q);

namespace {
// When a thread ends, its windows go (without messages, as on Windows) and whoever
// waits for a message it was sent stops waiting.
struct ThreadEnd {
  Queue* q = nullptr;
  ~ThreadEnd() {
    if (q && !q->main) thread_windows_gone(q);
  }
};
thread_local ThreadEnd t_end;
}  // namespace

Queue* my_queue() {
  if (t_queue) return t_queue;
  Queues& qs = QS();
  std::lock_guard g(qs.m);
  qs.all.emplace_back();
  Queue* q = &qs.all.back();
  q->tid = current_tid();
  q->main = static_cast<pid_t>(::syscall(SYS_gettid)) == ::getpid();
  qs.by_tid[q->tid] = q;
  t_queue = q;
  t_end.q = q;
  q->update_deadline();
  install_palette_hook();
  return q;
}

Queue* queue_of_thread(DWORD tid) {
  Queues& qs = QS();
  std::lock_guard g(qs.m);
  auto it = qs.by_tid.find(tid);
  return it == qs.by_tid.end() ? nullptr : it->second;
}

void wake(Queue* q) {
  {
    std::lock_guard l(q->m);  // a waiter between its look and its sleep sees the count move
    q->arrivals.fetch_add(1);
  }
  q->cv.notify_all();
  clock::changed();
  if (q->in_msgwait) {
    { std::lock_guard l(handles::wait_mutex()); }
    handles::notify_waiters();
  }
  if (q->main && main_in_backend_wait.load()) host().wake();
}

bool post_to(Queue* q, const MSG& m, bool input) {
  {
    std::lock_guard g(q->m);
    auto& dq = input ? q->input : q->posted;
    if (input && m.message == WM_MOUSEMOVE && !dq.empty() && dq.back().message == WM_MOUSEMOVE &&
        dq.back().hwnd == m.hwnd && dq.back().wParam == m.wParam) {
      dq.back() = m;  // mouse moves coalesce, as on Windows
    } else {
      dq.push_back(m);
    }
    q->update_pending();
  }
  wake(q);
  return true;
}

void purge_window_messages(Window* w) {
  Queue* q = w->queue;
  if (!q) return;
  std::lock_guard g(q->m);
  auto drop = [&](std::deque<MSG>& d) {
    d.erase(std::remove_if(d.begin(), d.end(), [&](const MSG& m) { return m.hwnd == w->h; }),
            d.end());
  };
  drop(q->posted);
  drop(q->input);
  q->update_pending();
}

// ---- Calling procedures ------------------------------------------------------------------------

namespace {

LRESULT direct(const std::shared_ptr<Window>& w, UINT msg, WPARAM wp, LPARAM lp) {
  WNDPROC p = w->proc;
  if (!p) return 0;
  return p(w->h, msg, wp, lp);
}

void finish_sent(const std::shared_ptr<SentMsg>& sm, LRESULT r) {
  if (sm->notify) return;
  Queue* s = sm->sender;
  {
    std::lock_guard g(s->m);
    if (!sm->done) {
      sm->result = r;
      sm->done = true;
    }
  }
  s->cv.notify_all();
  clock::changed();
}

// Handles the messages other threads sent to this one.
void process_sent(Queue* q) {
  for (;;) {
    std::shared_ptr<SentMsg> sm;
    {
      std::lock_guard g(q->m);
      if (q->sent.empty()) return;
      sm = q->sent.front();
      q->sent.pop_front();
      q->update_pending();
    }
    LRESULT r = 0;
    auto w = get(sm->hwnd);
    if (w && !w->dead) {
      q->in_send.push_back(sm.get());
      r = direct(w, sm->msg, sm->wp, sm->lp);
      q->in_send.pop_back();
    }
    finish_sent(sm, r);
  }
}

LRESULT send_cross(const std::shared_ptr<Window>& w, UINT msg, WPARAM wp, LPARAM lp, bool notify) {
  Queue* me = my_queue();
  Queue* tq = w->queue;
  auto sm = std::make_shared<SentMsg>();
  sm->hwnd = w->h;
  sm->msg = msg;
  sm->wp = wp;
  sm->lp = lp;
  sm->notify = notify;
  sm->sender = me;
  {
    std::lock_guard g(tq->m);
    tq->sent.push_back(sm);
    tq->update_pending();
  }
  wake(tq);
  if (notify) return TRUE;
  std::unique_lock lk(me->m);
  for (;;) {
    if (sm->done) break;
    if (!me->sent.empty()) {
      lk.unlock();
      process_sent(me);
      lk.lock();
      continue;
    }
    if (w->dead) break;
    // The real clock re-checks now and then (the target may have ended); the virtual
    // one must not move for this wait.
    std::uint64_t d = clock::is_virtual() ? clock::kForever : clock::peek_ms() + 50;
    clock::wait_until(lk, me->cv, d, [&] { return sm->done || !me->sent.empty() || w->dead; });
  }
  return sm->done ? sm->result : 0;
}

}  // namespace

LRESULT call_proc(const std::shared_ptr<Window>& w, UINT msg, WPARAM wp, LPARAM lp) {
  if (!w || w->dead) return 0;
  if (w->queue && w->tid != current_tid()) return send_cross(w, msg, wp, lp, false);
  return direct(w, msg, wp, lp);
}

LRESULT send(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto w = get(h);
  if (!w) return 0;
  return call_proc(w, msg, wp, lp);
}

// ---- Timers -----------------------------------------------------------------------------------

void kill_window_timers(HWND h) {
  Queues& qs = QS();
  std::lock_guard g(qs.m);
  for (Queue& q : qs.all) {
    std::lock_guard ql(q.m);
    auto before = q.timers.size();
    q.timers.erase(std::remove_if(q.timers.begin(), q.timers.end(),
                                  [&](const Timer& t) { return t.hwnd == h; }),
                   q.timers.end());
    if (before != q.timers.size()) q.update_deadline();
  }
}

// ---- Retrieval ----------------------------------------------------------------------------------

namespace {

// The first window of the thread needing paint, parents before children.
Window* find_paint(Window* w, Queue* q, HWND filter) {
  for (Window* c : w->children) {
    if (c->dead || !(c->style & WS_VISIBLE)) continue;
    if (c->queue == q && (c->internal_paint || !c->update.empty())) {
      MSG m{};
      m.hwnd = c->h;
      m.message = WM_PAINT;
      if (match_filter(filter, 0, 0, m)) return c;
    }
    if (Window* r = find_paint(c, q, filter)) return r;
  }
  return nullptr;
}

bool call_hooks(Queue* q, MSG* m, UINT remove) {
  if (q->hooks.empty()) return true;
  auto hooks = q->hooks;
  for (const Hook& h : hooks)
    if (h.id == WH_GETMESSAGE && h.proc) h.proc(HC_ACTION, remove, reinterpret_cast<LPARAM>(m));
  return m->message != WM_NULL;
}

// One pass over the queue; true with *out filled when a message was found.
bool peek_slow(Queue* q, MSG* out, HWND hwnd, UINT lo, UINT hi, UINT remove) {
  const bool rm = (remove & PM_REMOVE) != 0;
  for (int guard = 0; guard < 1000; ++guard) {
    if (q->main) service(q);
    poll_remote_requests();
    process_sent(q);
    MSG m{};
    bool found = false;
    bool input = false;
    {
      TreeLock tg(tree_mutex());
      std::unique_lock ql(q->m);
      // Posted messages.
      for (auto it = q->posted.begin(); it != q->posted.end(); ++it) {
        if (match_filter(hwnd, lo, hi, *it)) {
          m = *it;
          if (rm) q->posted.erase(it);
          found = true;
          break;
        }
      }
      // WM_QUIT after the posted messages.
      if (!found && q->quit) {
        m = MSG{};
        m.message = WM_QUIT;
        m.wParam = static_cast<WPARAM>(q->quit_code);
        m.time = msg_time();
        if (rm) q->quit = false;
        found = true;
      }
      // Input. Keys go to the focus window of the moment they are taken, as on Windows:
      // a key that moves the focus sends the keys queued after it to the new focus.
      if (!found) {
        HWND focus = q->input.empty() ? nullptr : focus_hwnd();
        if (focus) {
          Window* f = find(focus);
          if (!f || f->dead || f->queue != q) focus = nullptr;
        }
        for (auto it = q->input.begin(); it != q->input.end(); ++it) {
          if (focus && it->message >= WM_KEYFIRST && it->message <= WM_KEYLAST) it->hwnd = focus;
          if (match_filter(hwnd, lo, hi, *it)) {
            m = *it;
            if (rm) q->input.erase(it);
            found = true;
            input = true;
            break;
          }
        }
      }
      // Paint.
      if (!found && q->paint_windows > 0 && range_has(lo, hi, WM_PAINT)) {
        if (Window* w = find_paint(desktop(), q, hwnd)) {
          m = MSG{};
          m.hwnd = w->h;
          m.message = WM_PAINT;
          m.time = msg_time();
          found = true;
        }
      }
      // Timers.
      if (!found && !q->timers.empty() && range_has(lo, hi, WM_TIMER)) {
        std::uint64_t now = clock::peek_ms();
        Timer* best = nullptr;
        for (Timer& t : q->timers) {
          if (t.due > now) continue;
          MSG tm{};
          tm.hwnd = t.hwnd;
          tm.message = WM_TIMER;
          if (!match_filter(hwnd, 0, 0, tm)) continue;
          if (!best || t.due < best->due) best = &t;
        }
        if (best) {
          m = MSG{};
          m.hwnd = best->hwnd;
          m.message = WM_TIMER;
          m.wParam = best->id;
          m.lParam = reinterpret_cast<LPARAM>(best->proc);
          m.time = static_cast<DWORD>(now);
          if (rm) {
            best->due = now + best->elapse;
            q->update_deadline();
          }
          found = true;
        }
      }
      q->update_pending();
    }
    if (!found) return false;
    if (!m.time) m.time = msg_time();
    if (m.pt.x == 0 && m.pt.y == 0 && !input) m.pt = cursor_now();
    if (rm) {
      if (input) on_message_removed(q, m);
      q->last = m;
      if (!call_hooks(q, &m, remove)) continue;  // discarded by the filter
    }
    *out = m;
    return true;
  }
  return false;
}

bool peek(MSG* out, HWND hwnd, UINT lo, UINT hi, UINT remove) {
  Queue* q = t_queue;
  if (q == nullptr) q = my_queue();
  if (q->pending.load(std::memory_order_acquire) == 0 && !deadline_passed(q) &&
      --q->service_countdown != 0)
    return false;
  q->service_countdown = 256;
  MSG tmp{};
  if (!out) out = &tmp;
  if (peek_slow(q, out, hwnd, lo, hi, remove)) return true;
  // On the virtual clock a thread finding its queue empty lets the others run (a thread
  // polling its queue would hold them back), then looks again at what they posted.
  if (q->virtual_clock.load(std::memory_order_relaxed) && clock::yield())
    return peek_slow(q, out, hwnd, lo, hi, remove);
  return false;
}

// The time at which a wait must look again by itself: the script's next action (main
// thread) and, for a wait that takes WM_TIMER, the timers not yet due. A timer already
// due is for whoever takes it: a wait that does not (a filter, a mask without QS_TIMER)
// sleeps on instead of going round for it again and again. Call with q->m held.
std::uint64_t wake_time(const Queue* q, bool timers) {
  std::uint64_t d = q->main ? script_deadline() : clock::kForever;
  if (!timers) return d;
  const std::uint64_t now = clock::peek_ms();
  for (const Timer& t : q->timers)
    if (t.due > now) d = std::min(d, t.due);
  return d;
}

// Blocks until something comes for the queue after `seen` (its arrivals count before
// the caller looked) or the wake time passes. On the real clock nothing is polled:
// posts, sends and requests of other processes wake the queue, and the main thread of a
// shown program sleeps in the back end, which input, a wake-up or a frame to show ends.
void wait_queue(Queue* q, std::uint32_t seen) {
  // An idle loop is the quiet moment at which collected settings writes are written.
  plat::settings::flush_point();
  std::unique_lock lk(q->m);
  std::uint64_t deadline = wake_time(q, true);
  auto changed = [&] {
    return q->arrivals.load() != seen || !q->sent.empty() || clock::peek_ms() >= deadline ||
           remote_request_waiting();
  };
  if (!clock::is_virtual()) {
    // Without a watch on requests of other processes, look for them every 20 ms.
    if (!remote_requests_watched()) deadline = std::min(deadline, clock::peek_ms() + 20);
    if (q->main && !headless()) {
      main_in_backend_wait.store(true);
      if (!changed()) {
        const std::uint64_t now = clock::peek_ms();
        const std::uint64_t wait = deadline > now ? deadline - now : 0;
        lk.unlock();
        if (wait > 0) host().wait_input(static_cast<int>(std::min<std::uint64_t>(wait, 1u << 30)));
        lk.lock();
      }
      main_in_backend_wait.store(false);
      return;
    }
  }
  clock::wait_until(lk, q->cv, deadline, changed);
}

}  // namespace

void wake_all_queues() {
  std::vector<Queue*> all;
  {
    Queues& qs = QS();
    std::lock_guard g(qs.m);
    for (Queue& q : qs.all) all.push_back(&q);
  }
  for (Queue* q : all) wake(q);
}

void wake_for_new_frame() {
  if (main_in_backend_wait.load()) host().wake();
}

namespace {

}  // namespace
}  // namespace plat::user

using namespace plat::user;

BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT lo, UINT hi, UINT remove) {
  return peek(msg, hwnd, lo, hi, remove) ? TRUE : FALSE;
}

BOOL GetMessage(LPMSG msg, HWND hwnd, UINT lo, UINT hi) {
  Queue* q = my_queue();
  if (hwnd && hwnd != reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)) && !IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }
  MSG tmp{};
  if (!msg) msg = &tmp;
  for (;;) {
    q->service_countdown = 1;
    const std::uint32_t seen = q->arrivals.load();
    if (peek(msg, hwnd, lo, hi, PM_REMOVE)) return msg->message == WM_QUIT ? FALSE : TRUE;
    wait_queue(q, seen);
  }
}

// Returns for what is new since the thread's last WaitMessage: a message that came, a
// timer that fell due. What was there at that look, and left there, does not count.
BOOL WaitMessage() {
  Queue* q = my_queue();
  for (;;) {
    q->service_countdown = 1;
    peek(nullptr, nullptr, 0, 0, PM_NOREMOVE);  // the script, the back end and sent messages
    std::uint32_t seen;
    {
      std::lock_guard g(q->m);
      const std::uint64_t now = plat::clock::peek_ms();
      bool news = q->arrivals.load() != q->waited_arrivals;
      for (const Timer& t : q->timers) news = news || (t.due > q->waited_ms && t.due <= now);
      seen = q->waited_arrivals = q->arrivals.load();
      q->waited_ms = now;
      if (news) return TRUE;
    }
    wait_queue(q, seen);
  }
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (!hwnd) return PostThreadMessage(current_tid(), msg, wp, lp);
  if (is_proxy(hwnd)) return proxy_post(hwnd, msg, wp, lp) ? TRUE : FALSE;
  if (hwnd == HWND_BROADCAST) {
    std::vector<HWND> tops;
    {
      TreeLock g(tree_mutex());
      for (Window* c : desktop()->children) tops.push_back(c->h);
    }
    for (HWND h : tops) PostMessage(h, msg, wp, lp);
    return TRUE;
  }
  auto w = get(hwnd);
  if (!w || w->dead || !w->queue) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  MSG m{hwnd, msg, wp, lp, msg_time(), cursor_now()};
  return post_to(w->queue, m, false) ? TRUE : FALSE;
}

BOOL PostThreadMessage(DWORD thread_id, UINT msg, WPARAM wp, LPARAM lp) {
  Queue* q = thread_id == current_tid() ? my_queue() : queue_of_thread(thread_id);
  if (!q) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  MSG m{nullptr, msg, wp, lp, msg_time(), cursor_now()};
  return post_to(q, m, false) ? TRUE : FALSE;
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (is_proxy(hwnd)) return 0;  // no cross-process sends
  if (hwnd == HWND_BROADCAST) {
    std::vector<HWND> tops;
    {
      TreeLock g(tree_mutex());
      for (Window* c : desktop()->children) tops.push_back(c->h);
    }
    for (HWND h : tops) send(h, msg, wp, lp);
    return 0;
  }
  auto w = get(hwnd);
  if (!w || w->dead) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return call_proc(w, msg, wp, lp);
}

LRESULT SendMessageTimeout(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT, UINT,
                           DWORD_PTR* result) {
  if (is_proxy(hwnd) || !IsWindow(hwnd)) return 0;
  LRESULT r = SendMessage(hwnd, msg, wp, lp);
  if (result) *result = static_cast<DWORD_PTR>(r);
  return 1;
}

BOOL SendNotifyMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto w = get(hwnd);
  if (!w || w->dead) return FALSE;
  if (w->tid == current_tid()) {
    call_proc(w, msg, wp, lp);
    return TRUE;
  }
  send_cross(w, msg, wp, lp, true);
  return TRUE;
}

BOOL ReplyMessage(LRESULT result) {
  Queue* q = queue_if_any();
  if (!q || q->in_send.empty()) return FALSE;
  SentMsg* sm = q->in_send.back();
  if (sm->notify || sm->done) return FALSE;
  {
    std::lock_guard g(sm->sender->m);
    sm->result = result;
    sm->done = true;
  }
  sm->sender->cv.notify_all();
  plat::clock::changed();
  return TRUE;
}

BOOL InSendMessage() {
  Queue* q = queue_if_any();
  return q && !q->in_send.empty() ? TRUE : FALSE;
}

DWORD InSendMessageEx(LPVOID) {
  Queue* q = queue_if_any();
  if (!q || q->in_send.empty()) return ISMEX_NOSEND;
  return ISMEX_SEND | (q->in_send.back()->done ? ISMEX_REPLIED : 0);
}

void PostQuitMessage(int code) {
  Queue* q = my_queue();
  {
    std::lock_guard g(q->m);
    q->quit = true;
    q->quit_code = code;
    q->update_pending();
  }
  wake(q);
}

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg) return 0;
  if (msg->message == WM_TIMER && msg->lParam) {
    // A timer procedure gets the message instead of the window; check the timer lives.
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    Queue* q = my_queue();
    bool alive = false;
    {
      std::lock_guard g(q->m);
      for (const Timer& t : q->timers)
        if (t.hwnd == msg->hwnd && t.id == msg->wParam && t.proc == proc) alive = true;
    }
    if (alive) proc(msg->hwnd, WM_TIMER, msg->wParam, static_cast<DWORD>(plat::clock::peek_ms()));
    return 0;
  }
  if (!msg->hwnd) return 0;
  auto w = get(msg->hwnd);
  if (!w || w->dead) return 0;
  if (msg->message == WM_TIMER) {
    Queue* q = w->queue;
    bool alive = false;
    {
      std::lock_guard g(q->m);
      for (const Timer& t : q->timers)
        if (t.hwnd == msg->hwnd && t.id == msg->wParam) alive = true;
    }
    if (!alive) return 0;
  }
  return call_proc(w, msg->message, msg->wParam, msg->lParam);
}

DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* hs, DWORD timeout_ms, DWORD mask,
                                  DWORD flags) {
  Queue* q = my_queue();
  if (count > MAXIMUM_WAIT_OBJECTS || (count && !hs)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  std::vector<std::shared_ptr<plat::handles::Waitable>> objs;
  for (DWORD i = 0; i < count; ++i) {
    auto o = plat::handles::get_as<plat::handles::Waitable>(hs[i]);
    if (!o) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    objs.push_back(o);
  }
  const bool wait_all = (flags & MWMO_WAITALL) != 0;
  auto queue_ready = [&] {
    std::uint32_t p = q->pending.load();
    std::uint32_t want = 0;
    if (mask & (QS_POSTMESSAGE | QS_ALLPOSTMESSAGE)) want |= kPosted | kQuit;
    if (mask & QS_SENDMESSAGE) want |= kSent;
    if (mask & QS_INPUT) want |= kInput;
    if (mask & QS_PAINT) want |= kPaint;
    if ((p & want) != 0) return true;
    if ((mask & QS_TIMER) && plat::clock::peek_ms() >= q->next_deadline.load()) return true;
    return false;
  };
  std::uint64_t deadline =
      timeout_ms == INFINITE ? plat::clock::kForever : plat::clock::peek_ms() + timeout_ms;
  DWORD result = WAIT_TIMEOUT;
  plat::settings::flush_point();
  for (;;) {
    if (q->main) service(q);
    process_sent(q);
    // The wait wakes by itself only for the script's next action, its own time-out and,
    // with QS_TIMER, a timer falling due; anything that comes for the queue makes it look
    // again (a message sent is handled, a timer set is waited for).
    std::uint32_t seen;
    std::uint64_t wake;
    {
      std::lock_guard g(q->m);
      seen = q->arrivals.load();
      wake = std::min(deadline, wake_time(q, (mask & QS_TIMER) != 0));
    }
    bool again = false;
    std::unique_lock lk(plat::handles::wait_mutex());
    q->in_msgwait = true;
    auto check = [&]() -> bool {
      if (!objs.empty()) {
        if (wait_all) {
          bool all = true;
          for (auto& o : objs) all = all && o->signaled();
          if (all) {
            for (auto& o : objs) o->acquire();
            result = WAIT_OBJECT_0;
            return true;
          }
        } else {
          for (DWORD i = 0; i < objs.size(); ++i)
            if (objs[i]->signaled()) {
              objs[i]->acquire();
              result = WAIT_OBJECT_0 + i;
              return true;
            }
        }
      }
      if (queue_ready()) {
        result = WAIT_OBJECT_0 + count;
        return true;
      }
      if (q->arrivals.load() != seen) {
        again = true;
        return true;
      }
      return false;
    };
    // On the real clock the back end's input and requests of other processes are looked
    // for every 20 ms.
    std::uint64_t d = wake;
    if (!plat::clock::is_virtual()) d = std::min(d, plat::clock::peek_ms() + 20);
    bool ok = plat::clock::wait_until(lk, plat::handles::wait_cv(), d, check);
    q->in_msgwait = false;
    if (ok && !again) return result;
    if (plat::clock::peek_ms() >= deadline) return WAIT_TIMEOUT;
    // The script's next action fell due, or something came: look again.
  }
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* hs, BOOL wait_all, DWORD timeout_ms,
                                DWORD mask) {
  return MsgWaitForMultipleObjectsEx(count, hs, timeout_ms, mask, wait_all ? MWMO_WAITALL : 0);
}

DWORD GetQueueStatus(UINT flags) {
  Queue* q = my_queue();
  std::uint32_t p = q->pending.load();
  UINT now = 0;
  if (p & kPosted) now |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
  if (p & kSent) now |= QS_SENDMESSAGE;
  if (p & kPaint) now |= QS_PAINT;
  if (p & kQuit) now |= QS_POSTMESSAGE;
  if (p & kInput) {
    std::lock_guard g(q->m);
    for (const MSG& m : q->input) {
      if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) now |= QS_KEY;
      else if (m.message == WM_MOUSEMOVE) now |= QS_MOUSEMOVE;
      else now |= QS_MOUSEBUTTON;
    }
  }
  if (plat::clock::peek_ms() >= q->next_deadline.load()) now |= QS_TIMER;
  now &= flags;
  UINT fresh = now & ~q->status_seen;
  q->status_seen = now;
  return (static_cast<DWORD>(now) << 16) | fresh;
}

BOOL GetInputState() {
  Queue* q = my_queue();
  return (q->pending.load() & kInput) ? TRUE : FALSE;
}

LONG GetMessageTime() {
  Queue* q = my_queue();
  return static_cast<LONG>(q->last.time);
}

DWORD GetMessagePos() {
  Queue* q = my_queue();
  return static_cast<DWORD>(MAKELONG(static_cast<WORD>(static_cast<SHORT>(q->last.pt.x)),
                                     static_cast<WORD>(static_cast<SHORT>(q->last.pt.y))));
}

LPARAM GetMessageExtraInfo() { return 0; }

UINT RegisterWindowMessage(LPCSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  static std::mutex m;
  static std::unordered_map<std::string, UINT> names;
  std::string key(name);
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  std::lock_guard g(m);
  auto it = names.find(key);
  if (it != names.end()) return it->second;
  // The same name gets the same number in every process: a hash into 0xC000..0xFFFF.
  std::uint32_t h = 2166136261u;
  for (char c : key) h = (h ^ static_cast<std::uint8_t>(c)) * 16777619u;
  UINT v = 0xC000 + (h % 0x3FFF);
  for (;;) {
    bool used = false;
    for (auto& [k, x] : names) used = used || x == v;
    if (!used) break;
    v = v == 0xFFFF ? 0xC000 : v + 1;
  }
  names[key] = v;
  return v;
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  Queue* q = nullptr;
  if (hwnd) {
    auto w = get(hwnd);
    if (!w || w->dead) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    q = w->queue;
  } else {
    q = my_queue();
  }
  // As Windows does: shorter intervals are held to USER_TIMER_MINIMUM (10 ms), longer
  // ones to USER_TIMER_MAXIMUM.
  if (elapse < 10) elapse = 10;
  if (elapse > 0x7FFFFFFF) elapse = 0x7FFFFFFF;
  {
    std::lock_guard g(q->m);
    if (!hwnd) {
      bool exists = false;
      for (const Timer& t : q->timers) exists = exists || (!t.hwnd && t.id == id && id);
      if (!exists) id = ++g_next_timer_id;
    }
    Timer* t = nullptr;
    for (Timer& x : q->timers)
      if (x.hwnd == hwnd && x.id == id) t = &x;
    if (!t) {
      q->timers.push_back(Timer{});
      t = &q->timers.back();
    }
    t->hwnd = hwnd;
    t->id = id;
    t->elapse = elapse;
    t->proc = proc;
    t->due = plat::clock::peek_ms() + elapse;
    q->update_deadline();
  }
  wake(q);
  return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  Queue* q = nullptr;
  if (hwnd) {
    auto w = get(hwnd);
    q = w ? w->queue : nullptr;
  } else {
    q = my_queue();
  }
  if (!q) return FALSE;
  std::lock_guard g(q->m);
  auto before = q->timers.size();
  q->timers.erase(std::remove_if(q->timers.begin(), q->timers.end(),
                                 [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; }),
                  q->timers.end());
  q->update_deadline();
  return before != q->timers.size() ? TRUE : FALSE;
}

HHOOK SetWindowsHookEx(int id, HOOKPROC proc, HINSTANCE, DWORD) {
  if (!proc) return nullptr;
  static std::atomic<std::uintptr_t> next{0x5000};
  Queue* q = my_queue();
  Hook h{reinterpret_cast<HHOOK>(next.fetch_add(4)), id, proc};
  q->hooks.insert(q->hooks.begin(), h);
  return h.h;
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
  Queue* q = my_queue();
  auto before = q->hooks.size();
  q->hooks.erase(std::remove_if(q->hooks.begin(), q->hooks.end(),
                                [&](const Hook& h) { return h.h == hook; }),
                 q->hooks.end());
  return before != q->hooks.size() ? TRUE : FALSE;
}

LRESULT CallNextHookEx(HHOOK, int, WPARAM, LPARAM) { return 0; }

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (!proc) return 0;
  return proc(hwnd, msg, wp, lp);
}

namespace plat::user {
void thread_windows_gone(Queue* q) {
  drop_thread_windows(q);
  std::deque<std::shared_ptr<SentMsg>> pending;
  {
    std::lock_guard g(q->m);
    pending.swap(q->sent);
    q->posted.clear();
    q->input.clear();
    q->timers.clear();
    q->quit = false;
    q->update_pending();
    q->update_deadline();
  }
  for (auto& sm : pending) finish_sent(sm, 0);
  Queues& qs = QS();
  std::lock_guard g(qs.m);
  qs.by_tid.erase(q->tid);
}
}  // namespace plat::user
