/*
 * Picks one line of text, may misspell it, and writes it into the areas of the current group,
 * scaled to each area and turned to match its mirroring. draw() gets the line from choose_line(),
 * which can withdraw the permission to misspell, and passes it through misspell() only if that
 * permission still stands. When a message is waiting, the loop over the areas stops and
 * resume_area tells the next call where to start. The section is ended on each call, whether or
 * not something was written.
 */
#include "designs/text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "designs/design_util.h"
#include "engine/host.h"
#include "engine/layout.h"
#include "engine/paint_util.h"
#include "ftapp.h"
#include "ftdate.h"
#include "ftdc.h"
#include "ftglobals.h"
#include "ftstring.h"
#include "shell/savewin.h"
#include "shell/settings.h"

namespace {

constexpr char kTitle[] = "Mordavin ScreenSaver";
constexpr char kWebAddress[] = "www.mordavin.example";
constexpr int kSymbolCharset = 2;

// strchr() also finds the terminating zero, hence the extra test. Only lower-case vowels count, so
// callers lower a character first if its case should not matter.
bool is_vowel(char c) { return std::strchr("aeiou", c) != nullptr && c != '\0'; }

// The signs '*', '=', '_' and '`' are not in the set, so misspell_pass() handles them in its last
// branch, together with the consonants.
bool in_sign_set(int c) {
  return (c >= 33 && c <= 41) || (c >= 43 && c <= 47) || (c >= 58 && c <= 60) || (c >= 62 && c <= 64) ||
         (c >= 91 && c <= 94) || (c >= 123 && c <= 126);
}

const char kSigns[32] = {126, 33, 64, 35, 36, 37, 94, 38, 42, 40, 41, 95, 43, 124, 96, 92,
                         61,  45, 91, 93, 39, 59, 44, 46, 47, 63, 62, 60, 58, 34, 125, 123};

std::string format(const char* f, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, f, v);
  return buf;
}

}  // namespace

// Walks a working copy of the line, because a swap writes the current character into the next
// position, where the following step meets it and may change it again. Many draws happen only if
// an earlier condition holds, so the count and order of draws depend on the text; reordering
// conditions changes the result for a given random sequence.
std::string misspell_pass(const std::string& in, const std::function<double()>& draw) {
  std::string line = in;
  const std::size_t n = line.size();
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    const char c = line[i];
    // The character functions need a non-negative value, and a plain char above 127 may be
    // negative.
    const auto code = static_cast<unsigned char>(c);
    if (code < 32 || code > 126) {
      out += c;
      continue;
    }
    std::string r(1, c);
    const bool has_next = i + 1 < n;
    // One doubled character in ten is damaged: "ee" may become "ea", both may turn into another
    // character, or the first is dropped, so "book" gives "bok".
    if (has_next && line[i + 1] == c && draw() < 0.1) {
      if (c == 'e' && draw() < 0.2) {
        line[i + 1] = 'a';
      } else if (draw() < 0.2) {
        const char k = static_cast<char>(97 + trunc_i32(27 * draw()));
        r = std::string(1, k);
        line[i + 1] = k;
      } else {
        r.clear();
      }
    }
    if (draw() < 0.005) r.clear();
    if (!r.empty()) {
      const char lc = static_cast<char>(std::tolower(code));
      if (is_vowel(lc)) {
        // Swaps two neighbouring vowels: for "ie" the output gets 'e' and the next step starts
        // from 'i'.
        if (has_next && is_vowel(line[i + 1]) && draw() < 0.05) {
          r = std::string(1, line[i + 1]);
          line[i + 1] = c;
        }
        // The bound keeps the index inside the five vowels even if a draw returned exactly 1.
        if (draw() < 0.05) r = std::string(1, "aeiou"[std::min(trunc_i32(5 * draw()), 4)]);
      } else if (lc == 'm') {
        if (draw() < 0.5) r = "n";
      } else if (lc == 'n') {
        if (draw() < 0.5) r = "m";
      } else if (c == ' ') {
        if (draw() < 0.025) r.clear();
      } else if (std::isdigit(code)) {
        if (has_next && std::isdigit(static_cast<unsigned char>(line[i + 1])) && draw() < 0.05) {
          r = std::string(1, line[i + 1]);
          line[i + 1] = c;
        }
      } else if (in_sign_set(code)) {
        if (draw() < 0.1) {
          // The index runs from 1 to 32, and 32 means that the sign is dropped: a draw of 0.5
          // gives 17, one of 0.97 gives 32.
          const int at = 1 + trunc_i32(32 * draw());
          if (at >= 32)
            r.clear();
          else
            r = std::string(1, kSigns[at]);
        }
      } else {
        // A replacement is lower case; one that stands for a capital is raised again only once in
        // twenty times.
        if (draw() < 0.025) r = std::string(1, static_cast<char>(97 + std::min(trunc_i32(26 * draw()), 25)));
        if (std::isupper(code) && draw() < 0.05) r[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(r[0])));
        if (std::islower(code) && draw() < 0.001) r[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(r[0])));
        // Both draws must pass, about 0.19 % for a character before a vowel. The letter handed on
        // is r[0], so a replacement made just above survives the swap.
        if (has_next && draw() < 0.025 && is_vowel(line[i + 1]) && draw() < 0.075) {
          const char next = line[i + 1];
          line[i + 1] = r[0];
          r = std::string(1, next);
        }
      }
    }
    if (!r.empty() && draw() < 0.005) r += r;
    out += r;
  }
  return out;
}

// Each pass works on the result of the one before, so errors pile up. An empty pass is ignored,
// which means that a non-empty line never comes back empty.
std::string misspell(const std::string& line, const std::function<double()>& draw) {
  std::string cur = line.substr(0, kTextLineMax);
  const int passes = 1 + trunc_i32(3 * draw());
  for (int p = 0; p < passes; ++p) {
    std::string next = misspell_pass(cur, draw);
    // Doubled characters may grow a line: it is cut to its capacity.
    if (next.size() > kTextLineMax) next.resize(kTextLineMax);
    if (!next.empty()) cur = next;
  }
  return cur;
}

const char* colour_depth_text(int bits) {
  switch (bits) {
    case 1: return "16";
    case 8: return "256";
    case 15: return "32K";
    case 16: return "64K";
    case 24: return "16M";
    default: return "256";
  }
}

TextSaver::TextSaver() : font(swin ? host().safe_mode : false) {
  running = false;  // the end of this design never shrinks the areas
  if (host().speed == 1) frame.randomize();
  // An outline that is already on stays on; the draw can only add one.
  if (!outline) outline = u() < host().regime_values[32];
}

void TextSaver::draw_spread5() { design::refuse(*this); }
void TextSaver::draw_spread8() { design::refuse(*this); }
void TextSaver::draw_spread10() { design::refuse(*this); }
void TextSaver::draw_spread9() { design::refuse(*this); }
void TextSaver::draw_spread12() { design::refuse(*this); }

void TextSaver::print(std::ostream& os) const {
  os << font.desc.elfLogFont.lfFaceName;
  Saver::print(os);
}

// Three sources are tried in order: a symbol font gives one random character of code 33 to 254
// whatever the user's texts are, then comes the "text" setting, then the chance value. The flag ok
// is only ever cleared here, so the caller sets its starting value.
std::string TextSaver::choose_line(bool& ok) {
  SaverHost& w = host();
  std::string line = kTitle;
  if (font.desc.elfLogFont.lfCharSet == kSymbolCharset) return std::string(1, static_cast<char>(33 + trunc_i32(222 * u())));
  const std::string text = setting("text", 2048);
  if (!text.empty()) {
    List<ft_String> pieces;
    ft_String(text.c_str()).split(pieces, ";");
    if (pieces.count > 0) {
      ft_String* piece = pieces.at(range(pieces.count, 1));
      if (piece && piece->length() >= 1 && piece->length() <= kTextLineMax) line = piece->c_str();
    }
    return line;
  }
  const float c = random_values[0];
  const float minutes = swin ? swin->minutes_running() : 0.0f;
  // The limits are cumulative and must stay in rising order; the gap to the previous limit is the
  // chance of a kind, for example 0.715 - 0.71 = 0.5 % for the run count.
  if (c < 0.599f) {
    line = std::string(1, static_cast<char>(33 + trunc_i32(222 * u())));
  } else if (c < 0.6f) {
    line = "Press 's' for Settings screen", ok = false;
  } else if (c < 0.601f) {
    line = "Press Shift+F5 to clear all votes", ok = false;
  } else if (c < 0.602f) {
    line = "Press F5 to vote against the image", ok = false;
  } else if (c < 0.603f) {
    line = "Press F4 to vote for the image", ok = false;
  } else if (c < 0.604f) {
    line = "Press 'p' to pause & resume", ok = false;
  } else if (c < 0.61f) {
    line = std::string("Version ") + (swin ? swin->version.c_str() : kVersionText), ok = false;
  } else if (c < 0.615f) {
    line = "Mordavin";
  } else if (c < 0.62f) {
    line = kTitle;
  } else if (c < 0.621f) {
    if (w.speed == 2)
      line = coin() ? "Press 1 for less mess" : "Press 3 for Fast Mode";
    else
      line = "Press 1, 2 or 3 to change speed";
  } else if (c < 0.622f) {
    line = "Press 'c' to restart Mordavin", ok = false;
  } else if (c < 0.623f) {
    line = "Press 'f' to finish section", ok = false;
  } else if (c < 0.64f) {
    char buf[256] = {};
    HMODULE user = GetModuleHandle("user.exe");
    const int n = user ? LoadString(user, 515, buf, sizeof buf) : 0;
    if (n >= 1) {
      const std::string org(buf);
      // The fragments lack their first letter so that "Unknown" and "unknown" both match; a name
      // holding one of them leaves the title in place.
      bool plain = true;
      for (const char* bad : {"nknown", "ompany", "rganization", "rganisation"})
        if (org.find(bad) != std::string::npos) plain = false;
      if (plain) line = org;
    }
  } else if (c < 0.68f) {
    ok = false;
    // At 0 minutes the division is skipped and the title is shown instead.
    if (minutes > 0) line = format("(%.1f)", run_total / minutes);
  } else if (c < 0.7f) {
    line = "<" + std::to_string(swin ? swin->avail_savers.count : 0) + ">";
  } else if (c < 0.71f) {
    line = "[" + std::to_string(fade_total) + "]";
  } else if (c < 0.715f) {
    line = "[[" + std::to_string(run_total) + "]]";
  } else if (c < 0.735f) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "Screen %dx%d, %s colors", screen_width(), screen_height(),
                  colour_depth_text(app.display.pal().bits_per_pixel));
    line = buf;
  } else if (c < 0.74f) {
    line = font.desc.elfLogFont.lfFaceName;
  } else if (c < 0.75f) {
    line = kWebAddress, ok = false;
  } else if (c < 0.77f) {
    // The unit follows the size: 180 minutes give "3 hours", 90 give "90 minutes" and 1.5 give "90
    // secs".
    if (minutes >= 120)
      line = format("%.0f hours", minutes / 60);
    else if (minutes >= 2)
      line = format("%.0f minutes", minutes);
    else
      line = format("%.0f secs", 60 * minutes);
  } else if (c < 0.775f) {
    line = format("%.2f", w.speed_factor);
  } else {
    line = ft_Date::now().text();
  }
  return line;
}

void TextSaver::draw() {
  SaverHost& w = host();
  if (!(swin && swin->is_tired())) {
    if (swin) swin->text_shown_at = swin->minutes_running();
    bool ok = swin && swin->use_mordspel;
    scale_areas();
    std::string line = choose_line(ok);
    if (ok) line = misspell(line, [this] { return u(); });
    // Covers lines that did not go through misspell(), which cuts its own result.
    if (line.size() > kTextLineMax) line.resize(kTextLineMax);
    last_line = line;
    LOGFONT& lf = font.desc.elfLogFont;
    const bool symbol = lf.lfCharSet == kSymbolCharset;
    if (!line.empty() && font.metrics.tmHeight != 0 && dc && dc->handle && !(symbol && w.speed == 1)) {
      SetBkMode(dc->handle, TRANSPARENT);
      SetTextColor(dc->handle, pen_colour.value);
      float ax = frame.x0, ay = frame.y0;
      const float n = static_cast<float>(line.size());
      ListIter<Area*> it(areas);
      for (Area** pa = it.first(); pa; pa = it.next()) {
        Area& a = **pa;
        bool skip = false;
        // Areas before the remembered one are passed over; that area itself is written again, and
        // the pointer is cleared so that the rest follow.
        if (resume_area) {
          if (resume_area != &a) skip = true;
          else resume_area = nullptr;
        }
        if (!skip && a.group == group) {
          bool write = true;
          if (font_stretch) {
            const float W = static_cast<float>(a.right - a.left + 1), H = static_cast<float>(a.bottom - a.top + 1);
            const float fw = std::max(font.own_width, 1.0f), fh = std::max(font.own_height, 1.0f);
            // s is the largest scale at which n characters fit along the writing direction and one
            // line fits across it. A 320 x 240 area with an 8 x 16 font and 10 characters gives
            // min(4, 15) = 4 upright, and min(3, 20) = 3 when turned by a quarter.
            float s;
            if (!a.flip_x && !a.flip_y) {
              lf.lfEscapement = 0, ax = frame.x0, ay = frame.y0, s = std::min(W / fw / n, H / fh);
            } else if (!a.flip_x) {
              // Escapement counts tenths of a degree anticlockwise, so 2700 runs downwards; the
              // starting corner moves with it to keep the text inside the frame.
              lf.lfEscapement = 2700, ax = frame.x1, ay = frame.y0, s = std::min(H / fw / n, W / fh);
            } else if (!a.flip_y) {
              lf.lfEscapement = 900, ax = frame.x0, ay = frame.y1, s = std::min(H / fw / n, W / fh);
            } else {
              lf.lfEscapement = 1800, ax = frame.x1, ay = frame.y1, s = std::min(W / fw / n, H / fh);
            }
            // Written as a negation so that a NaN is refused too. Otherwise the scale is cut to a
            // whole number of at most 6: 4.7 gives 4 and 9 gives 6.
            if (!(s >= 0.6f)) write = false;
            else if (!w.safe_mode) font.scale(static_cast<float>(std::min(6, trunc_i32(s))));
          }
          if (write) {
            // Drawn anew for each area, and before select_font(), so that the selected font has
            // it.
            if (!symbol) lf.lfItalic = trunc_i32(8 * u()) == 0 ? 1 : 0;
            dc->select_font(font);
            const int x = trunc_i32(ax * a.half_width + a.centre_x), y = trunc_i32(ay * a.half_height + a.centre_y);
            // The shadow goes first, 4 pixels right and down, so that the line itself lies on top.
            if (outline) {
              SetTextColor(dc->handle, grey.value);
              dc->text_out(x + 4, y + 4, line.c_str());
              SetTextColor(dc->handle, pen_colour.value);
            }
            dc->text_out(x, y, line.c_str());
            dc->restore_font();
            ++areas_written;
          }
        }
        if (paint::msg_waits()) {
          resume_area = &a;
          break;
        }
      }
    }
  }
  end_section();
}
