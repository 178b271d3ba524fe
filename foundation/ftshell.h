// What the library reads of the saver window. The saver window belongs to the shell,
// which links after the library, so it lends these values through hooks; a hook left
// empty gives the value a program without a saver window would see. Tests set the
// hooks directly.
#pragma once
#include <functional>
#include <vector>

struct ft_ShellView {
  // Palette seeds of the saver window's liked palettes (votes).
  std::function<std::vector<int>()> liked_palettes;
  // The saver window's speed (1 to 3); empty: 2.
  std::function<int()> speed;
  // Whether this is the first run of the saver; empty: false.
  std::function<bool()> first_run;
  // The "image stretch" setting is "no"; empty: false.
  std::function<bool()> safe_mode;
  // SaveWin::is_tired; empty: false.
  std::function<bool()> is_tired;

  std::vector<int> get_liked_palettes() const {
    return liked_palettes ? liked_palettes() : std::vector<int>{};
  }
  int get_speed() const { return speed ? speed() : 2; }
  bool get_first_run() const { return first_run ? first_run() : false; }
  bool get_safe_mode() const { return safe_mode ? safe_mode() : false; }
  bool get_is_tired() const { return is_tired ? is_tired() : false; }
};

extern ft_ShellView shell_view;
