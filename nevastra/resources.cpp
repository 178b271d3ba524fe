// The saver's resources: its description, the German texts of its dialogs and its icon.
#include <cstdint>
#include <string>

#include "dialog.h"

namespace {

// The texts are written here in UTF-8 and kept in the Windows character set.
std::string Ansi(const char* utf8) {
  std::string out;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); *p; ++p) {
    if (*p >= 0xC0 && *p < 0xE0 && p[1]) {
      out.push_back(static_cast<char>(((*p & 0x1F) << 6) | (p[1] & 0x3F)));
      ++p;
    } else {
      out.push_back(static_cast<char>(*p));
    }
  }
  return out;
}

// A white four-pointed star with a yellow core on a dark blue disc, 32 x 32.
plat::res::Image StarIcon() {
  plat::res::Image img;
  img.width = img.height = 32;
  img.argb.assign(32 * 32, 0);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      double dx = x - 15.5, dy = y - 15.5;
      double r2 = dx * dx + dy * dy;
      std::uint32_t c = 0;
      if (r2 < 15.5 * 15.5) c = 0xFF000040;
      double ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
      if (ax * ay < 6 && ax < 14 && ay < 14) c = 0xFFFFFFFF;
      if (r2 < 9) c = 0xFFFFFF40;
      img.argb[static_cast<size_t>(y * 32 + x)] = c;
    }
  return img;
}

plat::res::DialogTemplate Dialog(const std::string& caption, int cx, int cy,
                                 std::vector<plat::res::DialogItem> items) {
  plat::res::DialogTemplate t;
  t.style = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
  t.cx = cx;
  t.cy = cy;
  t.caption = caption;
  t.items = std::move(items);
  return t;
}

const plat::res::Registrar resources([] {
  using plat::res::add_dialog;
  using plat::res::add_string;
  add_string(IDS_DESCRIPTION, "Velquarn");
  const char* sights[] = {"vorwärts",     "rückwärts",    "seitlich",   "diagonal", "zufällig x/y",
                          "zufällig y/z", "zufällig x",   "zufällig y", "per Maus", "dynamisch"};
  for (int i = 0; i < 10; ++i) add_string(IDS_SIGHT_FIRST + i, Ansi(sights[i]));
  const char* values[] = {"X-Achsen Rotation", "Y-Achse Rotation", "Z-Achse Rotation", "Geschwindigkeit"};
  for (int i = 0; i < 4; ++i) add_string(IDS_FLIGHT_SET_FIRST + i, values[i]);
  add_string(IDS_STAR_SET_FIRST, Ansi("Primäre Sterne"));
  add_string(IDS_STAR_SET_FIRST + 1, Ansi("Sekundäre Sterne"));
  const char* colours[] = {"weiß",
                           "gelb",
                           "blau",
                           "rot-gelb-grün-blau",
                           "rot-gelb-grün-blau 2",
                           "weiß-gelb-blau",
                           "blau-grün-gelb-rot",
                           "blau-gelb-weiß-rot"};
  for (int i = 0; i < 8; ++i) add_string(IDS_COLOUR_FIRST + i, Ansi(colours[i]));
  const char* scanners[] = {"Aus", "Rechts", "Links", "Ping-Pong", "Doppel ping", "Doppel Pong"};
  for (int i = 0; i < 6; ++i) add_string(IDS_SCANNER_FIRST + i, scanners[i]);
  plat::res::add_icon(kIconId, StarIcon());

  const DWORD group = BS_GROUPBOX;
  const DWORD check = BS_AUTOCHECKBOX | WS_TABSTOP;
  const DWORD edit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
  const DWORD combo = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
  const DWORD spin = SBS_HORZ | WS_TABSTOP;
  const DWORD label = SS_LEFT;
  const DWORD push = BS_PUSHBUTTON | WS_TABSTOP;
  std::vector<plat::res::DialogItem> items;
  auto add = [&](const char* cls, const std::string& text, int id, DWORD style, int x, int y, int cx, int cy) {
    items.push_back({cls, text, id, style, 0, x, y, cx, cy});
  };
  // A labelled number: label, edit box and its spin bar.
  auto number = [&](const char* text, int editId, int scrollId, int x, int y, int labelWidth) {
    add("STATIC", Ansi(text), -1, label, x, y + 2, labelWidth, 8);
    add("EDIT", "", editId, edit, x + labelWidth, y, 28, 12);
    add("SCROLLBAR", "", scrollId, spin, x + labelWidth + 29, y + 1, 16, 10);
  };

  // Left column.
  add("BUTTON", "Aussicht", -1, group, 6, 4, 124, 62);
  add("STATIC", "Aussicht", -1, label, 12, 17, 50, 8);
  add("COMBOBOX", "", IDC_SIGHT, combo, 64, 15, 60, 120);
  number("Geschwindigkeit", IDC_MAINSPEED, IDC_MAINSPEED_SCROLL, 12, 31, 60);
  add("STATIC", "Scanner", -1, label, 12, 49, 50, 8);
  add("COMBOBOX", "", IDC_SCANNER, combo, 64, 47, 60, 90);
  add("BUTTON", "Ignoriere", -1, group, 6, 68, 124, 26);
  add("BUTTON", "Mausbewegung", IDC_IGNORE_MOVE, check, 12, 79, 62, 10);
  add("BUTTON", "Maustasten", IDC_IGNORE_CLICK, check, 76, 79, 52, 10);
  add("BUTTON", "Bildschirm abdunkeln", -1, group, 6, 96, 124, 42);
  add("BUTTON", "Aktivieren", IDC_DARK_ON, check, 12, 107, 60, 10);
  number("in Minuten", IDC_DARK_MINUTES, IDC_DARK_SCROLL, 12, 120, 60);
  add("BUTTON", "Spezial", -1, group, 6, 140, 124, 50);
  add("BUTTON", "Ruckeln aus", IDC_NOT_JERKY, check, 12, 151, 100, 10);
  add("BUTTON", "Zeige Info", IDC_SHOW_INFO, check, 12, 163, 100, 10);
  add("BUTTON", Ansi("Erhöhe Priorität"), IDC_RAISE_PRIORITY, check, 12, 175, 100, 10);

  // Middle column.
  add("BUTTON", "Dynamische Sichtkontrolle", -1, group, 134, 4, 124, 88);
  add("COMBOBOX", "", IDC_FLIGHT_SET, combo, 140, 15, 112, 70);
  add("BUTTON", "Aktivieren", IDC_DYN_ON, check, 140, 31, 100, 10);
  number("Verzögerung", IDC_DYN_RANDOM, IDC_DYN_RANDOM_SCROLL, 140, 44, 62);
  number("Mind. Verz.", IDC_DYN_MIN, IDC_DYN_MIN_SCROLL, 140, 59, 62);
  number("Geschwindigkeit", IDC_DYN_RATE, IDC_DYN_RATE_SCROLL, 140, 74, 62);
  add("BUTTON", "Sound-Datei spielen", -1, group, 134, 96, 124, 64);
  add("BUTTON", "Aktivieren", IDC_PLAY_WAVE, check, 140, 107, 56, 10);
  add("BUTTON", "Schleife", IDC_WAVE_LOOP, check, 198, 107, 54, 10);
  add("STATIC", ".WAV-Datei", -1, label, 140, 122, 50, 8);
  add("EDIT", "", IDC_WAVE_FILE, edit, 140, 132, 112, 12);
  add("BUTTON", "Liste", IDC_WAVE_LIST, push, 212, 118, 40, 12);

  // Right column.
  add("STATIC", "#100", IDC_PROGRAM_ICON, SS_ICON, 362, 4, 20, 20);
  add("BUTTON", "Sternenparameter", -1, group, 262, 24, 124, 170);
  add("COMBOBOX", "", IDC_STAR_SET, combo, 268, 35, 112, 50);
  number("Sternenzahl", IDC_STARS, IDC_STARS_SCROLL, 268, 51, 64);
  number("Länge", IDC_LENGTH, IDC_LENGTH_SCROLL, 268, 65, 64);
  add("BUTTON", Ansi("Größe x2"), IDC_SIZE2, check, 268, 79, 100, 10);
  number("Radius minimal", IDC_MIN_RADIUS, IDC_MIN_RADIUS_SCROLL, 268, 91, 64);
  number("Radius maximal", IDC_MAX_RADIUS, IDC_MAX_RADIUS_SCROLL, 268, 105, 64);
  add("STATIC", "Farbverlauf", -1, label, 268, 121, 44, 8);
  add("COMBOBOX", "", IDC_COLOUR, combo, 312, 119, 68, 100);
  number("Helligkeit", IDC_BRIGHTNESS, IDC_BRIGHTNESS_SCROLL, 268, 134, 64);
  add("BUTTON", "Geschwindigkeit", -1, group, 266, 148, 116, 44);
  number("Basis", IDC_SPEED_BIAS, IDC_SPEED_BIAS_SCROLL, 272, 158, 54);
  number("Zufallsgröße", IDC_SPEED_RANDOM, IDC_SPEED_RANDOM_SCROLL, 272, 169, 54);
  number("Faktor", IDC_SPEED_FACTOR, IDC_SPEED_FACTOR_SCROLL, 272, 180, 54);

  // Buttons along the bottom.
  add("BUTTON", "Speichern", IDC_SAVE, BS_DEFPUSHBUTTON | WS_TABSTOP, 6, 200, 54, 14);
  add("BUTTON", "Wiederherstellen", IDC_RESTORE, push, 66, 200, 72, 14);
  add("BUTTON", "Standardwerte", IDC_DEFAULTS, push, 144, 200, 62, 14);
  add("BUTTON", Ansi("Über ..."), IDC_ABOUT, push, 212, 200, 50, 14);
  add("BUTTON", "Abbrechen", IDC_CANCEL, push, 268, 200, 56, 14);
  add("BUTTON", "Test!", IDC_TEST, push, 330, 200, 56, 14);
  add_dialog(DLG_SCRNSAVECONFIGURE, Dialog("Nevastra Konfiguration", 392, 220, items));

  add_dialog(kAboutDialog, Dialog(Ansi("Über ..."), 150, 70,
                            {
                                {"STATIC", "#100", -1, SS_ICON, 0, 10, 10, 20, 20},
                                {"STATIC", "Velquarn Nevastra", -1, SS_LEFT, 0, 40, 12, 100, 8},
                                {"STATIC", kVersionLine, -1, SS_LEFT, 0, 40, 24, 100, 8},
                                {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 50, 48, 50, 14},
                            }));
  add_dialog(kTestFailedDialog,
             Dialog("Schade, aber", 170, 80,
              {
                  {"STATIC", "Leider funktioniert der Testmode", -1, SS_LEFT, 0, 10, 8, 150, 8},
                  {"STATIC", Ansi("nicht über \"Eigenschaften der Anzeige\""), -1, SS_LEFT, 0, 10, 18, 150, 8},
                  {"STATIC", "", -1, SS_LEFT, 0, 10, 28, 150, 8},
                  {"STATIC", Ansi("Nur über den Exlporer nutzbar."), -1, SS_LEFT, 0, 10, 38, 150, 8},
                  {"BUTTON", "Schade", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 60, 58, 50, 14},
              }));
});

}  // namespace
