// The full-screen window of the multi-design saver and the owner of everything that
// lives for a whole run: the running design, the settings, the list of designs open to
// the next choice, the vote and probability tables, the choice histories and the values
// of the current regime. The engine and the designs reach it through `swin`.
//
// The engine reads the window through SaverHost, its base: the regime values, speed, run
// mode and the pickers live there.
//
// Tests (also of the designs) build one with SaveWin(SaveWin::NoWindow{}):
// every table at its defaults, no window, no settings read, no design. Programs and
// tests that want a SaveWin link the target mordavin_core, which also defines the shell's
// globals (swin, dev_mode, trace_on, cursor_hidden, run_total, fade_total, layout_phase).
#pragma once
#include <cstdint>

#include "ftarray.h"
#include "ftglobals.h"
#include "ftlist.h"
#include "ftstring.h"
#include "ftwindow.h"
#include "engine/host.h"

class Saver;
class ft_Dc;

// Shell globals beside those of ftglobals.h.
extern bool dialog_up;            // a dialog of the saver is open
extern bool t_done;               // the "-t" wait has been done

// Sizes of the vote tables.
inline constexpr int kDesignCount = 30;  // design numbers 0..29
inline constexpr int kKindCount = 43;
inline constexpr int kStyleCount = 11;
inline constexpr int kShapeCount = 8;
inline constexpr int kModeCount = 5;
inline constexpr int kSlotCount = 30;
inline constexpr int kRegimeValues = 75;
inline constexpr int kHistoryLength = 5;

class SaveWin : public ft_MainWindow, public SaverHost {
 public:
  struct NoWindow {};

  SaveWin();
  // Fields at their start values and default votes; no window, no settings, no design.
  explicit SaveWin(NoWindow);
  ~SaveWin() override;

  // Window operations.
  int on_activate(int state, int minimised) override;
  int on_key(WinMsg& m) override;
  int on_mouse(unsigned msg, int x, int y, WPARAM keys) override;
  int on_command(unsigned id, unsigned code) override;
  void paint(ft_Dc& dc) override;

  // Minutes since the program started, with fraction.
  float minutes_running() const;
  void set_on_top(bool flag);
  // True when no message waits in the saver window's queue.
  bool no_msg() override;

  // Keys, mouse and the end of a run.
  void end_run();
  void finish_design();
  void ask_password();
  void settings_dialog();

  // Settings.
  void first_start();
  void read_options();

  // Available designs and the choice of the next one.
  void make_avail_savers();
  int pick_index(const Array<float>& probs);
  void next_saver();
  void vary_designs();
  void reshuffle();
  std::int32_t pick_kind(std::int32_t count, std::int32_t salt) override;

  // Votes.
  void set_default_votes();
  void read_votes();
  void write_votes();
  void delete_votes();
  void vote_for();
  void vote_against();
  void reset_votes();
  void normalise_votes(const Array<std::int32_t>& votes, Array<float>& probs) override;

  // Weighted pickers and choice histories.
  std::int32_t pick_weighted(const Array<float>& probs, std::int32_t salt) override;
  std::int32_t pick_kind_a() override;
  std::int32_t pick_kind_b() override;
  std::int32_t pick_style() override;
  std::int32_t pick_area_shape() override;
  int pick_voted(int count, int slot);
  void remember_a(int v);
  void remember_kind(std::int32_t v) override;
  void remember_style(std::int32_t v) override;
  void remember_b(std::int32_t v) override;
  void forget_newest() override;
  void remember_palette(int v);
  void remember_in(int slot, int v);
  void clear_history();
  bool is_tired() const;

  // Fields beside those of SaverHost.
  List<int> avail_savers;
  List<int> excluded_savers;
  ft_String password;  // stored digest form; empty: no password
  ft_String version;
  List<int> liked_palettes;
  bool less_activity = false;
  std::uint32_t regime_minutes = 0;
  Array<float> design_probs{static_cast<std::uint32_t>(kDesignCount), 0};
  Array<int> design_votes{static_cast<std::uint32_t>(kDesignCount), 0};
  Array<int> pair_flags{static_cast<std::uint32_t>(kDesignCount), 0};
  Array<float> mode_probs{static_cast<std::uint32_t>(kModeCount), 0};
  Array<int> mode_votes{static_cast<std::uint32_t>(kModeCount), 0};
  Array<int> style_votes{static_cast<std::uint32_t>(kStyleCount), 0};
  Array<int> kind_votes{static_cast<std::uint32_t>(kKindCount), 0};
  Array<int> kind_b_votes{static_cast<std::uint32_t>(kKindCount), 0};
  Array<int> shape_votes{static_cast<std::uint32_t>(kShapeCount), 0};
  Array<List<int>> slot_histories{static_cast<std::uint32_t>(kSlotCount), 0};
  Array<Array<int>> slot_votes{static_cast<std::uint32_t>(kSlotCount), 0};
  Array<Array<float>> slot_probs{static_cast<std::uint32_t>(kSlotCount), 0};
  Array<float> style_probs{static_cast<std::uint32_t>(kStyleCount), 0};
  Array<float> kind_probs{static_cast<std::uint32_t>(kKindCount), 0};
  Array<float> kind_b_probs{static_cast<std::uint32_t>(kKindCount), 0};
  Array<float> shape_probs{static_cast<std::uint32_t>(kShapeCount), 0};
  std::int32_t layout_seed = 0;
  List<int> design_history;
  List<int> kind_history;
  List<int> kind_b_history;
  List<int> style_history;
  List<int> shape_history;
  Saver* current_saver = nullptr;
  std::int32_t fixed_design = -1;
  bool ignore_mouse = false;
  bool ignore_votes = false;
  bool stay_on_top = false;
  std::int32_t pause_state = 0;
  bool first_run = false;
  ft_String bitmaps_dir;
  bool bitmaps_often = false;
  float bitmap_shown_at = 0;
  float text_shown_at = 0;
  bool use_mordspel = false;
  bool text_often = false;
  bool keep_trace = false;
  bool votes_present = false;
  bool painting_on = true;
  bool screen_erased = false;
  bool cycle_mode = false;
  std::int32_t design_cycle = 0;
  std::int32_t kind_cycle = 0;
  std::int32_t style_cycle = 0;
  std::int32_t shape_cycle = 0;
  double outline_chance = 0.1;
  std::int32_t last_pair_flag = 0;

 private:
  void init_fields();
  void hook_shell_view();
};
