// What the design engine reads and writes of the saver window. The window belongs to
// the shell, which links after the engine, so the window derives from SaverHost and
// registers itself with set_saver_host; the engine reaches it through host(). While no
// window is registered, a default host with the values below answers (tests derive
// their own hosts the same way).
#pragma once
#include <cstdint>

#include "ftarray.h"

class SaverHost {
 public:
  SaverHost();
  virtual ~SaverHost();
  SaverHost(const SaverHost&) = delete;
  SaverHost& operator=(const SaverHost&) = delete;

  // Values of the current regime (75 entries in [0, 1)), and the chances that keep
  // single sides of an area in place when a design's end shrinks the layout.
  Array<float> regime_values{75u, 0};
  Array<float> side_keep_chances{4u, 0};

  std::int32_t speed = 2;          // speed in force, 1..3
  std::int32_t speed_setting = 2;  // speed chosen by the user
  std::int32_t run_mode = 0;       // 0..4
  std::int32_t mirror_mode = 0;    // 0..3
  std::int32_t design_request = 0; // negative: a request already served
  std::int32_t group_count = 1;    // written by the layout
  bool keep_desktop = false;
  bool palette_anim_on = true;
  bool outline_on = false;
  bool safe_mode = false;          // "image stretch" is "no": no stretching (safe mode)
  bool invert_region = false;
  bool shrink_areas_on = false;    // written by the layout
  float speed_factor = 1.0f;       // machine speed factor, at least 1
  float background_chance = 0.0f;  // written by the layout

  // True when no message waits in the saver window's queue (looked at, not removed).
  virtual bool no_msg();
  // Sleeps until a message waits in that queue or `ms` milliseconds have passed.
  virtual void wait_msg(std::uint32_t ms);
  // A choice among 0..count-1 without votes, stable within a regime.
  virtual std::int32_t pick_kind(std::int32_t count, std::int32_t salt);
  // A candidate index of a probability table, or 0 for an empty one.
  virtual std::int32_t pick_weighted(const Array<float>& probs, std::int32_t salt);
  // probs[i] = votes[i] / sum of votes; all equal when the sum is 0.
  virtual void normalise_votes(const Array<std::int32_t>& votes, Array<float>& probs);
  virtual std::int32_t pick_kind_a();
  virtual std::int32_t pick_kind_b();
  virtual std::int32_t pick_style();
  virtual std::int32_t pick_area_shape();
  virtual void remember_kind(std::int32_t kind);
  virtual void remember_style(std::int32_t style);
  virtual void remember_b(std::int32_t shape);
  // Removes the newest value of each of the five common choice histories.
  virtual void forget_newest();
};

// The registered host, or the default one.
SaverHost& host();
// Registers h (null: back to the default host); returns the previous registration.
SaverHost* set_saver_host(SaverHost* h);

// True when the command line holds the text (case-sensitive, anywhere).
bool has_switch(const char* text);
