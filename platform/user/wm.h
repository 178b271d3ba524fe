// The window manager's private structures: classes, windows, per-thread queues and
// the one lock that guards the window tree. Window procedures are never called with
// that lock held.
#pragma once
#include <atomic>
#include <climits>
#include <cstdint>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "gdi/region.h"
#include "win_user.h"

namespace plat::user {

using gdi::Region;

struct WndClass {
  std::string name;
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int cls_extra = 0;
  int wnd_extra = 0;
  HINSTANCE inst = nullptr;
  HICON icon = nullptr;
  HICON icon_sm = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  LPCSTR menu_name = nullptr;   // as given (integer resource or string below)
  std::string menu_name_str;
  bool global = false;          // system or CS_GLOBALCLASS: found for any instance
  std::vector<std::uint8_t> extra;
};

struct Queue;

struct Window {
  HWND h = nullptr;
  std::shared_ptr<WndClass> cls;
  Window* parent = nullptr;     // the desktop for top-level windows
  Window* owner = nullptr;      // top-level windows only
  std::vector<Window*> children;  // z-order, front first
  DWORD style = 0;
  DWORD ex_style = 0;
  RECT rect{};                  // window rectangle in the parent's client coordinates
  RECT client{};                // client rectangle relative to the window's top-left
  WNDPROC proc = nullptr;
  HINSTANCE inst = nullptr;
  LONG_PTR id = 0;              // GWLP_ID (children) / menu handle (top-level)
  LONG_PTR userdata = 0;
  std::vector<std::uint8_t> extra;
  int extra_size = 0;           // cbWndExtra as registered
  std::string text;
  HICON icons[2] = {};          // WM_SETICON: ICON_SMALL, ICON_BIG
  std::map<std::string, HANDLE> props;
  Queue* queue = nullptr;
  DWORD tid = 0;
  // Painting.
  Region update;                // client coordinates
  bool erase = false;           // WM_ERASEBKGND due with the next BeginPaint
  bool internal_paint = false;  // RDW_INTERNALPAINT
  bool counted_paint = false;   // counted in queue->paint_windows
  bool active_caption = false;  // caption drawn as active
  bool frame_dirty = false;     // the frame is drawn again at the next BeginPaint
  HDC own_dc = nullptr;         // CS_OWNDC / CS_CLASSDC
  // Saved screen bits under a CS_SAVEBITS window while it shows.
  HBITMAP saved_bits = nullptr;
  RECT saved_rect{};
  bool saved_valid = false;
  // Life cycle.
  bool created = false;         // WM_CREATE done
  bool destroying = false;      // WM_DESTROY sent
  bool dead = false;            // removed from the table
  bool is_desktop = false;
  bool minimized = false;
  bool maximized = false;
};

// A message sent from another thread, waiting for its target thread.
struct SentMsg {
  HWND hwnd = nullptr;
  UINT msg = 0;
  WPARAM wp = 0;
  LPARAM lp = 0;
  LRESULT result = 0;
  bool done = false;
  bool notify = false;          // SendNotifyMessage: nobody waits
  Queue* sender = nullptr;
};

struct Timer {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  UINT elapse = 1;
  TIMERPROC proc = nullptr;
  std::uint64_t due = 0;
};

struct Hook {
  HHOOK h = nullptr;
  int id = 0;
  HOOKPROC proc = nullptr;
};

// Bits of Queue::pending: the empty path of PeekMessage reads this word only (plus
// the next deadline), without a lock.
inline constexpr std::uint32_t kSent = 1, kPosted = 2, kInput = 4, kQuit = 8, kPaint = 16,
                               kService = 32;

struct Queue {
  DWORD tid = 0;
  bool main = false;            // the thread that runs the program's entry
  std::mutex m;
  std::condition_variable cv;
  std::atomic<std::uint32_t> pending{0};
  std::atomic<std::uint64_t> next_deadline{~std::uint64_t(0)};
  // On the real clock the empty path compares this coarse monotonic reading (ns)
  // instead of reading the precise clock.
  std::atomic<std::int64_t> coarse_deadline{INT64_MAX};
  std::atomic<bool> virtual_clock{false};
  std::deque<std::shared_ptr<SentMsg>> sent;
  std::deque<MSG> posted;
  std::deque<MSG> input;
  bool quit = false;
  int quit_code = 0;
  int paint_windows = 0;
  std::vector<Timer> timers;
  std::vector<Hook> hooks;
  std::vector<SentMsg*> in_send;  // messages from other threads being handled now
  MSG last{};                   // the last message retrieved (GetMessageTime/Pos)
  std::uint32_t status_seen = 0;  // GetQueueStatus "new since last call"
  // Counts everything that came for the queue (posts, sends, input, paint, quit, timers
  // set); moved under m, so a waiter between its look and its sleep sees it move.
  std::atomic<std::uint32_t> arrivals{0};
  // What WaitMessage saw at its last look: the arrivals, and the time (timers that fell
  // due after it are new).
  std::uint32_t waited_arrivals = 0;
  std::uint64_t waited_ms = 0;
  std::uint32_t service_countdown = 256;
  std::atomic<bool> in_msgwait{false};
  BYTE keys[256] = {};          // key state as of the last message retrieved
  // Recomputes the pending word; call with m held.
  void update_pending();
  void update_deadline();
};

// ---- The tree --------------------------------------------------------------------------
// The table of live windows and registered classes, guarded by its mutex.
struct Tree {
  std::recursive_mutex m;
  std::unordered_map<std::uintptr_t, std::shared_ptr<Window>> windows;
  std::vector<std::shared_ptr<WndClass>> classes;
  std::uintptr_t next_handle = 0x10000;
  ATOM next_atom = 0xC100;
  std::shared_ptr<Window> desk;
};
Tree& tree();
std::recursive_mutex& tree_mutex();
using TreeLock = std::lock_guard<std::recursive_mutex>;

// The window behind a handle (alive), or null. Keeps the object alive for the caller.
std::shared_ptr<Window> get(HWND h);
Window* find(HWND h);           // with tree_mutex held
Window* desktop();
bool is_top_level(const Window* w);
// Where a top-level window of `style` being placed goes: a window with a caption inside
// the screen where it fits, and one larger than the screen at its top-left corner, so
// its caption stays on the screen.
void keep_caption_on_screen(DWORD style, int& x, int& y, int width, int height);
// Moves a window by its caption as the left button held on it drags it (WM_SYSCOMMAND
// SC_MOVE): a top-level window alone in a desktop window is moved by the display's
// window manager where it can; otherwise the window follows the pointer here until the
// button goes up (Enter keeps the place, Escape puts the window back).
void move_by_caption(HWND hwnd);
// The desktop window showing the program's windows was moved on the display by
// (dx, dy): the visible top-level windows on the screen move with it.
void move_shown_windows(int dx, int dy);
Window* top_level_of(Window* w);
// With tree_mutex held: takes w out of its parent's child list; puts it back in the
// z-order (`after` null = top, HWND_BOTTOM = bottom, else right behind that sibling).
void unlink(Window* w);
void place(Window* w, HWND after);
// The deepest visible window at a screen point (no hit-test messages).
Window* window_at(POINT pt, bool skip_disabled);

// ---- Classes -----------------------------------------------------------------------------
// A class or property name as a key: the name itself, or "#n" for an atom.
std::string class_key(LPCSTR name);
// With tree_mutex held. `exact_instance`: only a class of that instance.
std::shared_ptr<WndClass> find_class(LPCSTR name, HINSTANCE inst, bool exact_instance);
void ensure_system_classes();   // without tree_mutex held
ATOM register_class(const WNDCLASSEX& wc);
void drop_program_classes(Tree& t);
int round_extra(int cb);        // bytes kept for cb extra bytes (whole pointer slots)

// ---- Creation and destruction ------------------------------------------------------------
// A window standing for a foreign parent (the preview area another program hands
// over with "/p <handle>"): it has the given handle and covers `r` on the screen.
bool adopt_foreign_parent(HWND h, const RECT& r);
// Drops every window without messages (what remains when a program's entry returned).
void drop_all_windows();
void end_of_program();          // windows, DCs, queues and input state of a program go
void drop_thread_windows(Queue* q);  // a thread ended: its windows go without messages

// ---- Queues -------------------------------------------------------------------------------
// The calling thread's queue (created on first use) and lookups.
Queue* my_queue();
Queue* queue_if_any();
Queue* queue_of_thread(DWORD tid);
DWORD current_tid();

// Calls the window's procedure on this thread, or sends across threads.
LRESULT send(HWND h, UINT msg, WPARAM wp, LPARAM lp);
LRESULT call_proc(const std::shared_ptr<Window>& w, UINT msg, WPARAM wp, LPARAM lp);
bool post_to(Queue* q, const MSG& m, bool input);
void wake(Queue* q);
void kill_window_timers(HWND h);
void purge_window_messages(Window* w);  // messages for a window that is going
void clear_all_queues();

// ---- Geometry ---------------------------------------------------------------------------
POINT client_origin(const Window* w);   // screen position of client (0,0)
POINT window_origin(const Window* w);   // screen position of the window's top-left
RECT screen_window_rect(const Window* w);
RECT screen_client_rect(const Window* w);
bool really_visible(const Window* w);   // itself and every ancestor visible
// Visible parts in screen coordinates. `client_only`: the client area; `clip_children`:
// leave out visible children (WS_CLIPCHILDREN).
Region visible_region(const Window* w, bool client_only, bool clip_children);
// The client rectangle from WM_NCCALCSIZE, kept inside the window.
void compute_client(const std::shared_ptr<Window>& w);
// SetWindowPos's core, shared with ShowWindow, MoveWindow and DestroyWindow.
BOOL set_pos(const std::shared_ptr<Window>& w, HWND after, int x, int y, int cx, int cy,
             UINT flags);

// ---- Painting -----------------------------------------------------------------------------
// Invalidates every window showing in `screen_area` (and repaints the bare desktop);
// with `only`, just that window and its descendants.
void invalidate_screen(const Region& screen_area, Window* only = nullptr);
void add_update(Window* w, const Region& client_area, bool erase);
void erase_now(Window* w);       // WM_ERASEBKGND for a pending erase, at once
void set_paint_count(Window* w);
void refresh_dcs();             // visible regions of outstanding window DCs changed
void draw_frame(Window* w);     // the non-client area, in the Windows 95 look
void forget_dcs(Window* w);
void drop_all_dcs();
void discard_saved_bits_under(const RECT& screen_rect, const Window* except);
void save_bits(Window* w);
bool restore_bits(Window* w);
void repaint_desktop(const Region& area);
void screen_geometry_changed();

// ---- Activation and focus ---------------------------------------------------------------
void activate(Window* w, WORD how);  // null deactivates
void window_destroyed_focus(Window* w);
HWND focus_hwnd();
HWND active_hwnd();
HWND capture_hwnd();

// ---- Input ----------------------------------------------------------------------------------
void on_message_removed(Queue* q, const MSG& m);
void reset_input_state();

// ---- Cross-process windows --------------------------------------------------------------
void publish_windows();          // rewrite this process's entry of the root-wide list
void poll_remote_requests();     // handle requests of other processes
bool remote_request_waiting();   // a request file waits (cheap check)
bool remote_requests_watched();  // requests wake waiting queues (no polling needed)
void wake_all_queues();          // every queue re-checks what it waits for
void wake_for_new_frame();       // the screen changed: an idle main thread shows it
void unpublish_windows();        // at exit: drop this process's entries
bool is_proxy(HWND h);
HWND find_remote(LPCSTR cls, LPCSTR title);
bool proxy_post(HWND h, UINT msg, WPARAM wp, LPARAM lp);
bool proxy_front(HWND h);
bool proxy_alive(HWND h);
int proxy_text(HWND h, bool class_name, LPSTR buf, int size);

// ---- Service: the back end and the script, run from the main thread's queue ------------
// Runs due scripted events, polls and presents the back end; returns the next deadline
// of the script (kForever: none).
void service(Queue* q);
void install_palette_hook();
std::uint64_t script_deadline();

bool cursor_visible_now();

}  // namespace plat::user
