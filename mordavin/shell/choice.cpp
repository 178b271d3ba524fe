// The choice of the next design, the variation of the list and the regime.
#include <sstream>
#include <string>

#include "cmdline.h"
#include "engine/layout.h"
#include "engine/saver.h"
#include "factory.h"
#include "ftapp.h"
#include "ftdate.h"
#include "fttrace.h"
#include "savewin.h"
#include "winapi.h"

namespace {

// u32 totals add without wrapping.
std::uint32_t add_minutes(std::uint32_t total, std::int64_t minutes) {
  // The sum is formed in 64 bits so that the cap can be tested before narrowing. Minutes of 0 or
  // less add nothing, and a total of 4294967290 plus 10 stays at 4294967295.
  std::int64_t v = static_cast<std::int64_t>(total) + (minutes > 0 ? minutes : 0);
  return v > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<std::uint32_t>(v);
}

bool list_has(const List<int>& l, int v) { return l.index_of(v) >= 0; }

}  // namespace

// Books the minutes of the design that is ending, may vary the list, frees that design, moves the
// generator on, then chooses and builds the next one. The order matters: vary_designs changes
// avail_savers before the choice draws from it.
void SaveWin::next_saver() {
  const char* line = app.cmd_line;
  if (current_saver) {
    const std::int32_t minutes = current_saver->run_minutes();
    // A design cut short has already taken back all but one of these minutes
    // (Saver::finish, which stops at 0 instead of wrapping).
    run_total = add_minutes(run_total, minutes);
    regime_minutes = add_minutes(regime_minutes, minutes);
  } else {
    // With no design to book, the total still moves by one. A total of 0 becomes 1, which the
    // run_total <= 1 tests here and in reshuffle still count as the start.
    run_total = add_minutes(run_total, 1);
  }
  if (run_total >= 30) speed = speed_setting;
  if (regime_minutes >= 75) {
    vary_designs();
    regime_minutes = 0;
  }
  if (current_saver) {
    if (trace_on) {
      if (!keep_trace && !cmdline::has(line, "-d") && pause_state == 0) DeleteFile(trace_file_path().c_str());
      ft_Palette& pal = app.display.pal();
      const std::string when = ft_Date::now().text();
      trace_out("trace", "%s, %s, %s, %d, %lu, %d x %d, %d, %d, %lu, %lu", when.c_str(),
                version.c_str(), "32b", speed, static_cast<unsigned long>(app.rand.seed()),
                GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), pal.size, pal.bits_per_pixel,
                static_cast<unsigned long>(run_total), static_cast<unsigned long>(speed_factor * 100));
      if (dev_mode) trace_out("trace", "rgb %d %d %d", pal.skew_r, pal.skew_g, pal.skew_b);
    }
    delete current_saver;
    current_saver = nullptr;
  }
  // A value outside the range counts as no switch at all. The search runs once: t_done is set even
  // when a message or the bound ended it early, and later calls take the single draw below.
  auto t = cmdline::integer_in(line, "-t", 0, cmdline::kMaxRawValue);
  if (t && !t_done) {
    // Bounded: the generator may never give the value.
    for (long k = 0; k < 100000000L && no_msg(); ++k)
      if (app.rand.next() == *t) break;
    t_done = true;
  } else {
    // This draw is made whether or not tracing is on, so tracing does not change the sequence of
    // random numbers.
    const int prior_rand = app.rand.next();
    if (trace_on) trace_value("savewin2.c", 512, "prior_rand", prior_rand);
  }

  int n = 0;
  const float now = minutes_running();
  // The first branch that matches wins, so a pending design_request waits while an earlier branch
  // applies.
  if (cycle_mode) {
    design_cycle = (design_cycle + 1) % kDesignCount;
    // The cycle wraps from the last design to 1, because 0 is skipped.
    if (design_cycle == 0) design_cycle = 1;
    n = design_cycle;
  } else if (run_total <= 1 && first_run) {
    n = 29;
  } else if (!is_tired() && bitmaps_often && (bitmap_shown_at == 0 || bitmap_shown_at <= now - 1)) {
    n = 24;
  } else if (!is_tired() && text_often && (text_shown_at == 0 || text_shown_at <= now - 1)) {
    n = 5;
  } else if (design_request > 0) {
    n = design_request;
    // Negating marks the request as served: 12 becomes -12, which fails the > 0 test next time.
    design_request = -n;
  } else {
    for (int tries = 0;;) {
      if (fixed_design != -1) n = fixed_design;
      else if (avail_savers.count > 0) n = *avail_savers.at(app.rand.range(avail_savers.count, 2));
      else n = fallback_design();
      // Must come before pair_flags[n] is read, since a fixed or listed number may lie outside the
      // table.
      if (n < 0 || n >= kDesignCount) n = kDefaultDesign;
      // Two designs flagged 1 in a row are avoided by drawing again, except at speed 3. After ten
      // redraws the eleventh pick is taken whatever its flag, and a waiting message ends the
      // search at once.
      if (speed == 3 || pair_flags[n] != 1 || last_pair_flag != 1 || tries >= 10 || !no_msg()) break;
      ++tries;
    }
    last_pair_flag = pair_flags[n];
  }
  if (trace_on) {
    trace_value("savewin2.c", 603, "dur << \" \" << svr", std::to_string(now) + " " + std::to_string(n));
    if (n == 0) trace_value("savewin2.c", 607, "avail_savers", avail_savers);
  }
  current_saver = make_design(n);
  // Making room first keeps the history at kHistoryLength entries at most, newest in front.
  if (design_history.count >= kHistoryLength) design_history.remove_last();
  design_history.prepend(n);
  fade_total = add_minutes(fade_total, current_saver->run_minutes());
  if (trace_on)
    trace_value("savewin2.c", 767, "swin->no_msg() << \"\\r\\n\" << *current_saver",
                [&] {
                  std::ostringstream os;
                  os << (no_msg() ? 1 : 0) << "\r\n" << *current_saver;
                  return os.str();
                }());
}

void SaveWin::vary_designs() {
  if (is_tired()) return;
  if (speed == 1 || fixed_design != -1) return;
  double u = app_draw();
  // Shrinking needs more than one entry, so this path cannot empty the list. With four entries, a
  // second draw below 0.25 removes the first and any other draw removes the last.
  if (u >= 0.6 && avail_savers.count > 1) {
    const double u2 = app_draw();
    if (1.0 / avail_savers.count > u2) avail_savers.remove_first();
    else avail_savers.remove_last();
    return;
  }
  Array<int> order(static_cast<std::uint32_t>(kDesignCount), 0);
  design_probs.sort_index(order, true);
  u = app_draw();
  double sum = 0;
  bool passed = false;
  // Weighted pick: the first design whose running sum exceeds u is the candidate, and an excluded
  // one hands over to the next in order. With weights 0.5, 0.3, 0.2 and u = 0.6 the sums 0.5 and
  // 0.8 select the second. Reaching design 0 ends the walk and adds nothing.
  for (std::uint32_t k = 0; k < order.count; ++k) {
    const int d = order.data[k];
    sum += design_probs[d];
    if (!passed && u < sum) passed = true;
    if (passed && !list_has(excluded_savers, d)) {
      if (d != 0) avail_savers.append(d);
      break;
    }
  }
  if (list_has(avail_savers, 24) && !bitmaps_dir.empty()) {
    for (int d : {23, 12, 16, 9, 18, 27}) {
      if (list_has(avail_savers, d) || list_has(excluded_savers, d)) continue;
      if (app_draw() < design_probs[d]) {
        avail_savers.append(d);
        break;
      }
    }
  }
}

void SaveWin::reshuffle() {
  const char* line = app.cmd_line;
  layout_seed = static_cast<std::int32_t>(app_draw() * 32767);
  for (int i = 0; i < kRegimeValues; ++i) regime_values[i] = static_cast<float>(app_draw());
  // "-o": a layout phase 0..2; other numbers are no phase and the rules decide.
  if (auto o = cmdline::integer_in(line, "-o", 0, 2)) {
    layout_phase = *o;
  } else if (run_total <= 1) {
    layout_phase = 0;
  } else {
    const double u = app_draw();
    // The limits are cumulative, so the smallest is tested first: 0.003 gives 2, 0.01 gives 1 and
    // 0.5 gives 0.
    layout_phase = u < 0.005 ? 2 : u < 0.015 ? 1 : 0;
  }
  outline_on = app_draw() < outline_chance;
  if (layout_phase != 0 || first_run || speed == 1) {
    mirror_mode = 0;
  } else {
    const double u = app_draw();
    // Cumulative as well: below 0.01 gives 3, from there to 0.015 gives 1, then 2 up to 0.1, and 0
    // for the rest.
    mirror_mode = u < 0.01 ? 3 : u < 0.015 ? 1 : u < 0.1 ? 2 : 0;
  }
  if (cmdline::has(line, "-e")) run_mode = 1;
  else if (speed == 3 || speed == 1 || run_total <= 1 || bitmaps_often || text_often) run_mode = 0;
  else run_mode = pick_index(mode_probs);
  horizon_fraction = static_cast<float>(0.1 + 0.8 * app_draw());
  for (int i = 0; i < 4; ++i) side_keep_chances[i] = static_cast<float>(app_draw());
}
