#include "gdi/text/layout.h"

#include <algorithm>

#include "gdi/text/codec.h"
#include "win_font.h"

namespace plat::text {
namespace {

// Removes "&" prefixes: "&x" keeps x and marks it, "&&" is a literal "&".
std::string strip_prefixes(std::string_view s, std::vector<size_t>& marks) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&') {
      if (i + 1 < s.size() && s[i + 1] == '&') {
        out += '&';
        ++i;
        continue;
      }
      if (i + 1 < s.size()) marks.push_back(out.size());
      continue;
    }
    out += s[i];
  }
  return out;
}

// Byte length of the character at `i`.
size_t char_len(std::string_view s, size_t i, bool utf8) {
  if (!utf8) return 1;
  const auto b = static_cast<unsigned char>(s[i]);
  size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : 4;
  return std::min(n, s.size() - i);
}

struct Span {
  size_t begin, end;  // bytes of the cleaned text
};

}  // namespace

DtLayout layout_text(std::string_view text, const RECT& rect, UINT format, int line_height,
                     int tab_width, const WidthFn& width) {
  DtLayout out;
  std::vector<size_t> marks;
  std::string clean = (format & DT_NOPREFIX) ? std::string(text) : strip_prefixes(text, marks);
  const bool single = format & DT_SINGLELINE;
  if (single) {
    // Line breaks do not break a single line; they are dropped.
    std::string s;
    std::vector<size_t> m2;
    size_t mi = 0;
    for (size_t i = 0; i < clean.size(); ++i) {
      while (mi < marks.size() && marks[mi] == i) m2.push_back(s.size()), ++mi;
      if (clean[i] != '\r' && clean[i] != '\n') s += clean[i];
    }
    clean = std::move(s);
    marks = std::move(m2);
  }
  const bool utf8 = is_valid_utf8(clean);
  const bool expand = format & DT_EXPANDTABS;
  tab_width = std::max(1, tab_width);

  // Width of a piece of a line, with tab stops when expanding.
  auto measure = [&](size_t b, size_t e) {
    if (!expand) return width(std::string_view(clean).substr(b, e - b));
    int x = 0;
    size_t s = b;
    for (size_t i = b; i <= e; ++i) {
      if (i == e || clean[i] == '\t') {
        x += width(std::string_view(clean).substr(s, i - s));
        if (i < e) x = (x / tab_width + 1) * tab_width;
        s = i + 1;
      }
    }
    return x;
  };

  // Paragraphs, then wrapped lines.
  std::vector<Span> lines;
  const long maxw = static_cast<long>(rect.right) - rect.left;
  size_t p = 0;
  while (p < clean.size()) {
    size_t e = p;
    if (!single)
      while (e < clean.size() && clean[e] != '\n' && clean[e] != '\r') ++e;
    else
      e = clean.size();
    if ((format & DT_WORDBREAK) && !single) {
      size_t ls = p;
      while (true) {
        // Take words while they fit; a first word always goes on the line.
        size_t fit_end = ls, i = ls;
        bool any = false;
        while (i < e) {
          size_t we = i;
          while (we < e && clean[we] == ' ') ++we;
          while (we < e && clean[we] != ' ') ++we;
          if (any && measure(ls, we) > maxw) break;
          fit_end = we;
          any = true;
          i = we;
        }
        if (fit_end >= e) {
          lines.push_back({ls, e});
          break;
        }
        size_t le = fit_end;
        while (le > ls && clean[le - 1] == ' ') --le;
        lines.push_back({ls, le});
        ls = fit_end;
        while (ls < e && clean[ls] == ' ') ++ls;
        if (ls >= e) break;
      }
    } else {
      lines.push_back({p, e});
    }
    if (e >= clean.size()) break;
    // One line break: "\r\n", "\n" or "\r".
    p = e + ((clean[e] == '\r' && e + 1 < clean.size() && clean[e + 1] == '\n') ? 2 : 1);
  }

  int maxline = 0;
  for (size_t li = 0; li < lines.size(); ++li) {
    const Span sp = lines[li];
    DtLine dl;
    size_t s = sp.begin;
    int x = 0;
    for (size_t i = sp.begin; i <= sp.end; ++i) {
      if (i == sp.end || (expand && clean[i] == '\t')) {
        DtSegment seg;
        seg.text = clean.substr(s, i - s);
        seg.x = x;
        x += width(seg.text);
        if (!seg.text.empty()) dl.segs.push_back(std::move(seg));
        if (i < sp.end) x = (x / tab_width + 1) * tab_width;
        s = i + 1;
      }
    }
    dl.width = x;
    for (size_t m : marks) {
      if (m < sp.begin || m >= sp.end) continue;
      const int ux = measure(sp.begin, m);
      const int uw = width(std::string_view(clean).substr(m, char_len(clean, m, utf8)));
      dl.underlines.push_back({ux, uw});
    }
    maxline = std::max(maxline, dl.width);
    out.lines.push_back(std::move(dl));
  }

  const int n = static_cast<int>(out.lines.size());
  int top = rect.top;
  if (single && n > 0) {
    if (format & DT_VCENTER)
      top = rect.top + (static_cast<int>(rect.bottom - rect.top) - line_height) / 2;
    else if (format & DT_BOTTOM)
      top = rect.bottom - line_height;
  }
  for (int i = 0; i < n; ++i) {
    DtLine& l = out.lines[i];
    l.y = top + i * line_height;
    if (format & DT_CENTER)
      l.x = static_cast<int>((static_cast<long>(rect.left) + rect.right - l.width) / 2);
    else if (format & DT_RIGHT)
      l.x = rect.right - l.width;
    else
      l.x = rect.left;
  }
  out.calc = rect;
  out.calc.right = rect.left + maxline;
  out.calc.bottom = rect.top + n * line_height;
  out.result = n * line_height;
  if (single && n > 0 && (format & (DT_VCENTER | DT_BOTTOM))) out.result = top - rect.top + line_height;
  return out;
}

}  // namespace plat::text
