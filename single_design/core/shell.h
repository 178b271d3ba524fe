// The window of the single-design savers, their key table and the shell's values.
#pragma once
#include <cstdint>

#include "ftglobals.h"
#include "ftstring.h"
#include "ftwindow.h"

class Saver;
class ft_Dc;

extern bool dialog_up;   // a dialog is open: the mouse only moves the remembered point
extern bool wait_done;   // the "-t" wait has run
extern int picture_count;  // pictures built since the start (or F5 in tindrel)

// What a keyboard message does.
enum class Key { Swallow, End, NewPicture, Faster, Slower, KeepTrace, Resume, TraceOn, Finish,
                 StopRotation, TogglePause, Options, TraceOff };
// `code`: the virtual key of WM_KEYDOWN, the character of WM_CHAR.
Key key_action(std::uint32_t msg, WPARAM code);

// The machine-speed factor from a count of clock reads in a quarter second: count /
// divisor, at least 1, cut to two decimals, at most kMaxSpeedFactor (today's machines
// read the clock so often that waits and rotation delays would grow absurd).
inline constexpr float kMaxSpeedFactor = 4.0f;
float speed_from_count(double count, double divisor);

// swin's speed factor, 1 without a window.
float swin_speed_factor();
// True when a message waits in the thread's queue.
bool no_msg();

class SaveWin : public ft_MainWindow {
 public:
  SaveWin();
  ~SaveWin() override;

  int on_activate(int state, int minimised) override;
  int on_key(WinMsg& m) override;
  int on_mouse(unsigned msg, int x, int y, WPARAM keys) override;
  void paint(ft_Dc& dc) override;

  void set_on_top(bool flag);
  float minutes_running() const;
  void read_options();
  void next_saver();
  void end_saver();
  void ask_password();
  void options();
  void finish_design();

  ft_String password;
  ft_String version;
  std::int32_t pause_state = 0;
  Saver* current_saver = nullptr;
  bool ignore_mouse = false;
  bool stay_on_top = false;
  bool keep_trace = false;
  float speed_factor = 1;
  bool painting_on = true;
  bool palette_animation_allowed = true;
  POINT cursor{0, 0};
};

// A random kind below count (see the design choice): a permutation from a generator
// seeded with salt, stick-breaking chances along it, one draw of app.rand.
int pick_kind(int count, int salt);
