// The list of designs open to the next choice, and the paint step.
#include <cstring>
#include <memory>

#include "cmdline.h"
#include "engine/layout.h"
#include "engine/saver.h"
#include "factory.h"
#include "ftapp.h"
#include "ftdc.h"
#include "fttrace.h"
#include "savewin.h"
#include "settings.h"
#include "winapi.h"

namespace {

constexpr int kDesktopSkipped[] = {1, 2, 3, 4, 5, 6, 7, 10, 11, 13, 15, 20, 21, 22, 26, 28, 29};
constexpr int kNoNewPicture[] = {3, 4, 5, 7, 9, 12, 14, 15, 16, 17, 18, 19, 23, 24, 25, 27};
constexpr int kSlowCandidates[] = {11, 22, 21, 9, 29};
constexpr int kFastExclusions[] = {17, 18, 19, 25};
// Bounds of the list building: sweeps over all designs in one call, and rounds of
// growing the list on an erased screen.
constexpr int kMaxSweeps = 2000;
constexpr int kMaxRounds = 64;

bool paints_new_picture(int d) {
  for (int n : kNoNewPicture)
    if (n == d) return false;
  return true;
}

bool list_has(const List<int>& l, int v) { return l.index_of(v) >= 0; }

}  // namespace

void SaveWin::make_avail_savers() {
  read_votes();
  reshuffle();
  excluded_savers.clear();
  avail_savers.clear();
  excluded_savers.append(0);
  // Without a bitmaps folder design 24 stays out (the settings reader says so, and
  // emptying the list here must not undo it).
  if (bitmaps_dir.empty()) excluded_savers.append(24);
  List<int> skipped;
  if (speed_setting == 3)
    for (int d : kFastExclusions) excluded_savers.append(d);
  if (!screen_erased && keep_desktop)
    for (int d : kDesktopSkipped) skipped.append(d);
  int target = static_cast<int>(app_draw() * 30) + 1;

  const std::string exclude = setting("exclude");
  if (!exclude.empty()) {
    const char* p = exclude.c_str();
    for (;;) {
      auto v = cmdline::integer(p, "");
      if (v && *v >= INT32_MIN && *v <= INT32_MAX) excluded_savers.append(static_cast<int>(*v));
      p = std::strchr(p, ';');
      if (!p) break;
      ++p;
    }
  }
  if (setting("fonts") == "no" || first_run) excluded_savers.append(5);
  if (auto y = cmdline::integer(app.cmd_line, "-y"))
    avail_savers.append(*y >= 0 && *y < kDesignCount ? static_cast<int>(*y) : kDefaultDesign);

  Array<int> order(static_cast<std::uint32_t>(kDesignCount), 0);
  design_probs.sort_index(order, true);

  if (speed == 1) {
    const int picks = static_cast<int>(app_draw() * 5) + 1;
    Array<int> votes(5u, 0);
    Array<float> probs(5u, 0);
    for (int k = 0; k < 5; ++k) votes[k] = design_votes[kSlowCandidates[k]];
    normalise_votes(votes, probs);
    for (int i = 0; i < picks; ++i) {
      int d = pick_index(probs);
      for (int again = 0; i == 0 && kSlowCandidates[d] == 9 && again < 11; ++again) d = pick_index(probs);
      avail_savers.append(kSlowCandidates[d]);
    }
    avail_savers.append(3);
  } else {
    bool has_new = false;
    bool fell_back = false;
    int sweeps = 0;
    for (int round = 0;; ++round) {
      do {
        for (std::uint32_t k = 0; k < order.count && avail_savers.count <= target; ++k) {
          const int d = order.data[k];
          const double u = app_draw();
          if (u < design_probs[d] && !list_has(excluded_savers, d) && !list_has(skipped, d)) {
            avail_savers.prepend(d);
            if (avail_savers.count == target) break;
          }
        }
      } while (avail_savers.count < target && ++sweeps < kMaxSweeps);
      if (first_run) {
        if (!list_has(avail_savers, 29)) avail_savers.prepend(29);
        if (!list_has(avail_savers, 3)) avail_savers.append(3);
      }
      if (screen_erased && !has_new)
        for (auto* n = avail_savers.first_node(); n; n = n == avail_savers.last ? nullptr : n->next)
          if (paints_new_picture(n->value)) has_new = true;
      if (!has_new) ++target;
      if (avail_savers.count > 0 && !no_msg()) break;
      if (avail_savers.count > 0 && (!screen_erased || has_new)) break;
      // Nothing the settings allow can fill the list (or paint a new picture): one
      // design that always can, and the list stops growing.
      if (sweeps >= kMaxSweeps || round + 1 >= kMaxRounds || fell_back) {
        if (!fell_back) avail_savers.append(fallback_design());
        fell_back = true;
        break;
      }
    }
  }
  if (trace_on) trace_value("savewin2.c", 350, "avail_savers", avail_savers);
}

void SaveWin::paint(ft_Dc& dc) {
  if (!no_msg()) {
    InvalidateRect(hwnd, nullptr, FALSE);
    return;
  }
  if (design_request == 3) {
    fade_total = static_cast<std::uint32_t>(-11);
    const bool kept = keep_desktop;
    keep_desktop = false;
    design_request = 0;
    // The palette fade is design 3's; while it is a stand-in there is nothing to fade.
    if (design_exists(3)) {
      std::unique_ptr<Saver> fade(make_design(3));
      fade->dla = 0;
      run_saver(*fade, dc);
    }
    keep_desktop = kept;
    layout_budget = 0;
  }
  if (!no_msg()) {
    InvalidateRect(hwnd, nullptr, FALSE);
    return;
  }
  if (!current_saver || current_saver->ic < 1) {
    if (speed == 1) clear_history();
    next_saver();
    if (pause_state == 1) pause_state = 2;
  }
  if (!painting_on || pause_state == 2) return;
  run_saver(*current_saver, dc);
  InvalidateRect(hwnd, nullptr, FALSE);
}
