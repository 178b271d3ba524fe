/*
 * Gives each ft_Font a randomly chosen font description with its metrics. The first construction
 * seeds a generator from app.rand and enumerates the display's fonts into two shared lists; later
 * ones draw from these lists with the same generator. Once empty_lists has run, the next
 * construction seeds and enumerates again.
 */
#include "ftfont.h"

#include <cstring>

#include "ftapp.h"

bool font_stretch = true;

namespace {

// The two lists run in parallel: index i in both belongs to the same font, so they must be changed
// together.
struct FontLists {
  List<ENUMLOGFONT> descs;
  List<NEWTEXTMETRIC> metrics;
  ft_Random gen{0};
};

FontLists& lists() {
  static FontLists l;
  return l;
}

int CALLBACK take_font(const LOGFONT* lf, const TEXTMETRIC* tm, DWORD, LPARAM) {
  const auto* elf = reinterpret_cast<const ENUMLOGFONT*>(lf);
  const auto* ntm = reinterpret_cast<const NEWTEXTMETRIC*>(tm);
  // The 14 characters cover the whole prefix, and longer names starting with it are skipped too.
  // Returning 1 continues the enumeration.
  if (std::strncmp(elf->elfLogFont.lfFaceName, "V6 Lucida Sans", 14) == 0) return 1;
  FontLists& l = lists();
  // A raw value of 600000000 gives 1.2, cut to 1: front. The second draw happens just for symbol
  // fonts that lost the first toss.
  const bool front = static_cast<int>(l.gen.next() * 1e-9 * 2) == 1 ||
                     (elf->elfLogFont.lfCharSet == SYMBOL_CHARSET && l.gen.next() * 1e-9 < 0.9);
  if (front) {
    l.descs.prepend(*elf);
    l.metrics.prepend(*ntm);
  } else {
    l.descs.append(*elf);
    l.metrics.append(*ntm);
  }
  return 1;
}

void enumerate(bool only_default) {
  HDC ic = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  char fonts[64] = {};
  GetPrivateProfileString("Screen Saver.Mordavin", "fonts", "", fonts, sizeof fonts, "control.ini");
  const bool all = !only_default || std::strcmp(fonts, "yes") == 0;
  EnumFontFamiliesA(ic, all ? nullptr : "Times New Roman", take_font, 0);
  if (ic) DeleteDC(ic);
}

// The system's default font, for a display whose enumeration found nothing.
void default_font(ENUMLOGFONT& desc, NEWTEXTMETRIC& metrics) {
  desc = ENUMLOGFONT{};
  metrics = NEWTEXTMETRIC{};
  HGDIOBJ font = GetStockObject(DEFAULT_GUI_FONT);
  if (!font || GetObject(font, sizeof(LOGFONT), &desc.elfLogFont) == 0) {
    std::strncpy(desc.elfLogFont.lfFaceName, "Times New Roman", LF_FACESIZE - 1);
    desc.elfLogFont.lfHeight = 16;
  }
  HDC ic = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  if (ic) {
    HFONT made = CreateFontIndirect(&desc.elfLogFont);
    HGDIOBJ old = made ? SelectObject(ic, made) : nullptr;
    TEXTMETRIC tm{};
    // TEXTMETRIC matches the leading part of NEWTEXTMETRIC; the remaining fields stay zero.
    if (GetTextMetrics(ic, &tm)) std::memcpy(&metrics, &tm, sizeof tm);
    // A GDI font must be deselected before it is deleted.
    if (old) SelectObject(ic, old);
    if (made) DeleteObject(made);
    DeleteDC(ic);
  }
}

}  // namespace

ft_Font::ft_Font(bool only_default) {
  FontLists& l = lists();
  if (l.descs.count == 0) {
    l.gen.reseed(app.rand.next());
    enumerate(only_default);
    char stretch[64] = {};
    GetPrivateProfileString("Screen Saver.Mordavin", "font stretch", "yes", stretch, sizeof stretch,
                            "control.ini");
    font_stretch = std::strcmp(stretch, "yes") == 0;
  }
  if (l.descs.count > 0) {
    const int i = l.gen.range(l.descs.count, 2);
    desc = *l.descs.at(i);
    metrics = *l.metrics.at(i);
  } else {
    default_font(desc, metrics);
  }
  own_height = static_cast<float>(desc.elfLogFont.lfHeight);
  own_width = static_cast<float>(desc.elfLogFont.lfWidth);
}

// Works from the stored own size, so repeated calls do not accumulate. The casts truncate towards
// zero.
void ft_Font::scale(float factor) {
  desc.elfLogFont.lfHeight = static_cast<LONG>(own_height * factor);
  desc.elfLogFont.lfWidth = static_cast<LONG>(own_width * factor);
}

void ft_Font::empty_lists() {
  lists().descs.clear();
  lists().metrics.clear();
}

int ft_Font::list_count() { return lists().descs.count; }
