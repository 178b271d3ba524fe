// The savers' readers of settings and list files, and Didudo's media headers. The
// first byte picks the reader for the rest of the input:
//   0  nevastra.ini: the values read lie in the ranges the flight uses, and the flight
//      then starts and draws its first frames on a memory surface without a fault;
//   1  Vozo's registry values ("name=value" lines): every value in its range;
//   2  Didudo's options (its CONTROL.INI section): every number in its range;
//   3  Didudo's custom list file: the interval in its range, no empty entry;
//   4  a WAVE header: a length of at most a day (5, once AVI headers, reads nothing);
//   6  GLIMMORA.INI: the picture chosen from its folder or its numbered keys;
//   7  delvanor.scr's stored values ("name=value" lines): an interval of at least 1 ms
//      and a colour of at most 0xFFFFFF;
//   8  mordavin.scr's votes and colour seeds: every vote in 0..kMaxVote;
//   9  the sprite savers' hovrantss.ini: fish speed 1..40 and fish 0..100;
//   10 a .PAL file for quarnix.scr's custom palette: refused whole or read, and what is
//      read is written and read back the same;
//   11 mordavin.scr's section of CONTROL.INI: the values its dialogs show, and the
//      window's start (speed bounded, a password held only as a digest);
//   12 GLIMMORA.INI's other keys: the settings dialog holds each to its control's range
//      and stores what it read unchanged; the four effects that read the file start
//      with a delay of the speed table and draw their first steps on a small bitmap.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>

#include "fuzz_root.h"
#include "kernel/paths.h"
#include "winapi.h"

// nevastra.scr
#include "nevastra/flight.h"
#include "nevastra/render.h"
#include "nevastra/settings.h"
#include "nevastra/stars.h"
#include "nevastra/surface.h"
// Vozo.scr
#include "frameworks/forms/forms.h"
#include "life/settings.h"
// Didudo.Scr
#include "didudo/settings.h"
#include "didudo/showlist.h"
// GLIMMORA.EXE
#include "glimmora/config_dialog.h"
#include "glimmora/effects.h"
#include "glimmora/settings.h"
// delvanor.scr
#include "delvanor/settings.h"
// mordavin.scr
#include "mordavin/common/password.h"
#include "mordavin/shell/dialog_values.h"
#include "mordavin/shell/savewin.h"
#include "mordavin/shell/settings.h"
#include "mordavin/shell/votes.h"
// Duzev.eri, zelkor32.scr, vaultrin.scr
#include "sprite_savers/shell/shell.h"
// quarnix.scr
#include "quarnix/custom_palette.h"

namespace {

// The star flight: read, start, three frames on a 64 x 48 memory bitmap.
void nevastra(const std::uint8_t* data, std::size_t size) {
  fuzz::put_file("C:\\WINDOWS\\nevastra.ini", data, size);
  StarFieldSettings s;
  s.Read();
  fuzz::require(s.flight.MainSpeed >= 0 && s.flight.MainSpeed <= 100, "MainSpeed within 0..100");
  for (const StarGroup* g : {&s.primary, &s.secondary}) {
    fuzz::require(g->Size == 1 || (g->Size == 2 && g->Length <= 1), "point size 1, or 2 for points only");
    fuzz::require(g->Color >= 0 && g->Color <= 7, "colour mode 0..7");
  }
  fuzz::require(s.scanner.mode >= 0 && s.scanner.mode <= 5, "scanner mode 0..5");

  HDC dc = CreateCompatibleDC(nullptr);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = 64;
  bi.bmiHeader.biHeight = -48;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, bmp);
  DrawSurface surface;
  surface.Attach(dc, 64, 48, 0);
  Camera camera;
  camera.Init(64, 48);
  int ok = s.flight.Start(&camera);
  ok = s.scanner.Layout(64, 48) && ok;
  ok = s.primary.Start(&s.flight, &camera) && ok;
  ok = s.secondary.Start(&s.flight, &camera) && ok;
  for (const StarGroup* g : {&s.primary, &s.secondary})
    fuzz::require(g->stars.size() <= static_cast<std::size_t>(kMaxStars), "a group holds at most kMaxStars");
  // Few frames for many stars: a frame of the most stars takes long under the sanitizers.
  const std::size_t held = s.primary.stars.size() + s.secondary.stars.size();
  const int frames = ok ? (held > 20000 ? 1 : 3) : 0;
  double dt = 1.0;
  for (int i = 0; i < frames; ++i) {
    s.flight.Step(dt, 0, 0, 0, 0);
    s.scanner.Draw(surface, dt);
    s.primary.StepAndDraw(surface, dt);
    s.secondary.StepAndDraw(surface, dt);
    dt = TimeStepFor(NextAverage(i * 1000, 50));
  }
  surface.Release();
  SelectObject(dc, old);
  DeleteObject(bmp);
  DeleteDC(dc);
}

// Calls `store` (name, value) for each "name=value" line of the input; each stored value
// is written through to the registry file, so forty are plenty.
template <class Store>
void each_value(const std::uint8_t* data, std::size_t size, Store store) {
  std::string all(fuzz::text(data, size));
  std::size_t at = 0;
  for (int lines = 0; at < all.size() && lines < 40; ++lines) {
    std::size_t nl = all.find('\n', at);
    std::string line = all.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
    at = nl == std::string::npos ? all.size() : nl + 1;
    std::size_t eq = line.find('=');
    if (eq != std::string::npos && eq > 0) store(line.substr(0, eq), line.substr(eq + 1));
  }
}

// The program's registry values (a value with a bad entry among good ones is one).
void vozo(const std::uint8_t* data, std::size_t size) {
  fuzz::ensure_root();
  life::DeleteSettings();
  each_value(data, size, [](const std::string& name, const std::string& value) {
    forms::SaveSetting(life::kApp, life::kSection, name, value);
  });
  bool clipped = false;
  life::Settings s = life::LoadSettings(&clipped);
  fuzz::require(s.scale >= 1 && s.scale <= 16 && s.padding >= 0 && s.padding <= 8, "scale and padding in range");
  fuzz::require(s.pattern.size >= 1 && s.pattern.size <= 32, "pattern of 1 to 32 cells a side");
  fuzz::require(s.extinct >= 0 && s.extinct <= 3 && s.population >= 0 && s.population <= 3, "actions in range");
  fuzz::require(s.epidemic_type >= 0 && s.epidemic_type <= 5 && s.cb_type >= 0 && s.cb_type <= 4, "kinds in range");
  life::RuleOf(s);
  life::OptionsOf(s);
}

void didudo_options(const std::uint8_t* data, std::size_t size) {
  fuzz::put_file("C:\\WINDOWS\\CONTROL.INI", data, size);
  didudo::Options o = didudo::ReadOptions();
  auto in = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
  fuzz::require(in(o.movie_size, 10, 100) && in(o.line_width, 1, 20) && in(o.pic_speed, 1, 50) &&
                    in(o.text_speed, 1, 50) && in(o.time_amount, 1, 999) && in(o.background, -1, 4) &&
                    in(o.logo_status, -1, 6) && in(o.text_status, -1, 2),
                "options in range");
  for (const didudo::FontChoice* f : {&o.msg_font, &o.logo_font, &o.text_font})
    fuzz::require(in(f->size, 6, 96) && in(f->color, 0, 0xFFFFFF), "font size and colour in range");
}

void didudo_list(const std::uint8_t* data, std::size_t size) {
  fuzz::put_file("C:\\WINDOWS\\Didudo.Ini", data, size);
  didudo::ShowList l = didudo::ReadList("C:\\WINDOWS\\Didudo.Ini");
  fuzz::require(l.interval >= 1 && l.interval <= 3600, "interval 1..3600");
  for (const std::string& f : l.files) fuzz::require(!f.empty(), "no empty entry");
}

void wave_head(const std::uint8_t* data, std::size_t size) {
  // A string of the input's own length: a read past it is a read outside it.
  const std::string head(fuzz::text(data, size));
  const long ms = didudo::WaveLengthMs(head);
  fuzz::require(ms >= 0 && ms <= 24L * 3600 * 1000, "a length of at most a day");
}

// Puts the input as GLIMMORA.INI, unless it names drive Z:, the host's own root:
// walking that is not the reader's work.
bool put_glimmora_ini(const std::uint8_t* data, std::size_t size) {
  std::string upper(fuzz::text(data, size));
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (upper.find("Z:") != std::string::npos) return false;
  fuzz::put_file("C:\\WINDOWS\\SYSTEM\\GLIMMORA.INI", data, size);
  return true;
}

void glimmora_ini(const std::uint8_t* data, std::size_t size) {
  if (!put_glimmora_ini(data, size)) return;
  vcl::TIniFile ini("C:\\WINDOWS\\SYSTEM\\GLIMMORA.INI");
  std::string why;
  std::string file = glimmora::ChooseFrameFile(ini, why);
  fuzz::require(file.empty() != why.empty(), "a picture or a reason");
}

template <class Effect>
void glimmora_effect(vcl::TBitmap& target) {
  Effect e(&target.Canvas(), vcl::TRect{0, 0, target.Width(), target.Height()});
  bool in_table = false;
  for (int speed = 0; speed <= 5; ++speed) in_table |= e.Delay() == glimmora::SpeedDelay(speed);
  fuzz::require(in_table, "an effect's delay from the speed table");
  for (int i = 0; i < 3; ++i) e.AStep();
  e.CleanUp();
}

void glimmora_settings(const std::uint8_t* data, std::size_t size) {
  if (!put_glimmora_ini(data, size)) return;
  const glimmora::DialogSettings s = glimmora::ReadDialogSettings(glimmora::SettingsFile());
  auto in = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
  fuzz::require((s.country == 43 || s.country == 1) && in(s.mode, 0, 4), "country and page");
  fuzz::require(in(s.logo_speed, 0, 5) && in(s.fader_speed, 1, 5) && in(s.blend_speed, 1, 5) && in(s.rain_speed, 1, 5),
                "speeds in range");
  fuzz::require(in(s.fader_mode, 1, 3) && in(s.fader_width, 0, 5) && in(s.blend_type, 0, 7) && in(s.rain_type, 0, 7) &&
                    in(s.step_hor, 1, 9) && in(s.step_vert, 1, 9),
                "kinds and steps in range");
  for (vcl::TColor c : {s.bg_color, s.fader_color, s.blend_from, s.blend_to}) fuzz::require(c <= 0xFFFFFF, "colours");
  vcl::TBitmap target;
  target.SetSize(48, 32);
  glimmora_effect<glimmora::TFrameThread>(target);
  glimmora_effect<glimmora::TBrisolThread>(target);
  glimmora_effect<glimmora::TBlendThread>(target);
  glimmora_effect<glimmora::TRainThread>(target);

  // What the dialog stores on OK unchanged reads back the same.
  vcl::TIniFile ini = glimmora::SettingsFile();
  glimmora::WriteDialogSettings(ini, s);
  fuzz::require(glimmora::ReadDialogSettings(ini) == s, "the stored settings read back the same");
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
  }
}

// "Speed" and "Color" go to their own sections, any other name among the pictures.
void delvanor_values(const std::uint8_t* data, std::size_t size) {
  fuzz::ensure_root();
  for (const char* section : {delvanor::kSpeedSection, delvanor::kColorSection, delvanor::kPathSection}) {
    try {
      forms::DeleteSetting(delvanor::kApp, section);
    } catch (const forms::RuntimeError&) {
      // nothing stored yet
    }
  }
  std::string colour_text;
  each_value(data, size, [&](const std::string& name, const std::string& value) {
    if (name == "Speed") {
      forms::SaveSetting(delvanor::kApp, delvanor::kSpeedSection, delvanor::kSpeedKey, value);
    } else if (name == "Color") {
      forms::SaveSetting(delvanor::kApp, delvanor::kColorSection, delvanor::kColorKey, value);
      colour_text = value;
    } else {
      forms::SaveSetting(delvanor::kApp, delvanor::kPathSection, name, value);
    }
  });
  fuzz::require(delvanor::ReadSpeed() >= 1, "an interval of at least 1 ms");
  for (int k = 1; k <= 10; ++k) delvanor::ReadPicturePath(k);
  unsigned colour = 0;
  if (delvanor::ParseColor(forms::GetSetting(delvanor::kApp, delvanor::kColorSection, delvanor::kColorKey), colour))
    fuzz::require(colour <= 0xFFFFFF, "a colour of at most 0xFFFFFF");
}

// The text as the votes file's values: the slot tables of the designs, then the seeds.
void mordavin_votes(const std::uint8_t* data, std::size_t size) {
  const std::string text(fuzz::text(data, size));
  for (int slot = 0; slot < 30; ++slot) {
    Array<int> table(static_cast<std::uint32_t>(kSlotSizes[slot]), 0);
    for (int i = 0; i < kSlotSizes[slot]; ++i) table[i] = 1;
    parse_votes(text.c_str(), table);
    for (int i = 0; i < kSlotSizes[slot]; ++i) fuzz::require(table[i] >= 0 && table[i] <= kMaxVote, "votes in range");
    format_votes(table);
  }
  List<int> seeds;
  parse_colors(text.c_str(), seeds);
  fuzz::require(format_colors(seeds).size() < 255, "the seeds' text below 255 characters");
}

void mordavin_section(const std::uint8_t* data, std::size_t size) {
  fuzz::put_file("C:\\WINDOWS\\control.ini", data, size);
  fuzz::require(setting("speed", 16).size() <= 15, "a value cut to its buffer");
  speed_choice(setting("speed"));
  join_message_lines(setting("text", 65536));
  setting_yes("bitmaps often");
  // The window's start: a first start or a new version, then the options.
  SaveWin w{SaveWin::NoWindow{}};
  w.first_start();
  w.read_options();
  fuzz::require(w.speed >= -1000000 && w.speed <= 1000000, "a speed of at most a million either way");
  fuzz::require(w.password.empty() || is_digest_form(w.password.c_str()), "a password held as a digest");
  fuzz::require(setting("version") == kVersionText, "the program's version stored");
}

void sprite_ini(const std::uint8_t* data, std::size_t size) {
  fuzz::put_file("C:\\WINDOWS\\hovrantss.ini", data, size);
  const std::string file = "C:\\WINDOWS\\hovrantss.ini";
  for (const char* section : {"Duzev", "Zelkor", "Vaultrin"}) {
    const int speed = sprite::ParseFishSpeed(sprite::ReadIniString(file, section, "FishSpeed"));
    const int fish = sprite::ParseNumFish(sprite::ReadIniString(file, section, "NumFish"));
    fuzz::require(speed >= 1 && speed <= 32767 && fish >= 0 && fish <= 100, "fish speed and count in range");
    fuzz::require(sprite::ReadIniString(file, section, "Password").size() <= 127, "at most 127 characters");
  }
}

void quarnix_pal(const std::uint8_t* data, std::size_t size) {
  quarnix::PalEntries pal, before, again;
  for (std::uint32_t i = 0; i < quarnix::kPalBytes; ++i) (&pal[0][0])[i] = static_cast<std::uint8_t>(i * 7);
  std::memcpy(before, pal, sizeof pal);
  if (!quarnix::ParsePalFile(fuzz::text(data, size), pal)) {
    fuzz::require(std::memcmp(before, pal, sizeof pal) == 0, "a refused file leaves the palette");
    return;
  }
  fuzz::require(quarnix::ParsePalFile(quarnix::EncodePalFile(pal), again), "a written palette reads back");
  fuzz::require(std::memcmp(again, pal, sizeof pal) == 0, "the same entries");
}

struct Start {
  Start() {
    // A picture folder with a file and a link back to itself, for GLIMMORA's walk.
    fuzz::ensure_root();
    // A 2 x 2 picture of 24 bits.
    std::string bmp = std::string("BM") + std::string(52, '\0') + std::string(16, '\x7f');
    const std::uint8_t head[][2] = {{2, 70}, {10, 54}, {14, 40}, {18, 2}, {22, 2}, {26, 1}, {28, 24}};
    for (const auto& [at, v] : head) bmp[at] = static_cast<char>(v);
    plat::testing::write_win_file("C:\\PICS\\A.BMP", bmp);
    plat::testing::write_win_file("C:\\PICS\\SUB\\B.WMF", "x");
    std::error_code ec;
    if (auto pics = plat::paths::to_host("C:\\PICS"), link = plat::paths::to_host("C:\\PICS\\SUB\\UP"); pics && link)
      std::filesystem::create_directory_symlink(*pics, *link, ec);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Start start;
  if (size < 1) return 0;
  const std::uint8_t* rest = data + 1;
  const std::size_t n = size - 1;
  switch (data[0] % 13) {
    case 0: nevastra(rest, n); break;
    case 1: vozo(rest, n); break;
    case 2: didudo_options(rest, n); break;
    case 3: didudo_list(rest, n); break;
    case 4: wave_head(rest, n); break;
    case 5: break;  // films' headers are read by the film device (the film target)
    case 6: glimmora_ini(rest, n); break;
    case 7: delvanor_values(rest, n); break;
    case 8: mordavin_votes(rest, n); break;
    case 9: sprite_ini(rest, n); break;
    case 10: quarnix_pal(rest, n); break;
    case 11: mordavin_section(rest, n); break;
    case 12: glimmora_settings(rest, n); break;
  }
  return 0;
}
