/*
 * Runs the full-screen show: it takes the list's entries in turn, plays or draws each, and lays
 * background, logo, texts, clock and calendar around them. Setups loads the options and starts the
 * timers, and runs again after each dialog opened by a key. NextEntry picks and opens an entry;
 * Timer2 or a media device's notice calls for the next one. DrawFrame paints the whole picture
 * anew at each tick from the state NextEntry left. Keys and the mouse lead to Key and TryEnd,
 * which asks for the password if there is one. It runs on the form's message loop, so a modal
 * dialog can let other handlers in.
 */
#include "show.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "gdi/pictures/pictures.h"
#include "ops.h"
#include "prompts.h"

namespace didudo {
namespace {

// The options' speeds are in pixels a frame, so this sets real speed as well: 5 pixels every 50 ms
// is 100 pixels a second.
constexpr UINT kFrameMs = 50;

bool file_exists(const std::string& path) {
  DWORD a = GetFileAttributes(path.c_str());
  // A folder with the right name does not count as a file.
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// The picture kinds the run time reads: EPS only where Ghostscript is there to render
// it; CAL and CMP no library here reads.
bool readable_picture(const std::string& path) {
  std::string e = UpperExtension(path);
  for (const char* k : {"BMP", "JPG", "GIF", "PNG", "TGA", "PCX", "TIF", "PSD", "PCD"})
    if (e == k) return true;
  return e == "EPS" && plat::gdi::eps_renderer_available();
}

constexpr char kPanelClass[] = "DidudoFilmPanel";

// The film panel: black under the film, its mouse input passed to the show, and the
// media devices' notices handed to the show.
LRESULT CALLBACK panel_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // Null for the messages that arrive during creation, because Setups stores the pointer only
  // afterwards.
  auto* show = reinterpret_cast<ShowForm*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
  switch (msg) {
    case MM_MCINOTIFY:
      if (show) show->MediaEnded(wp, lp);
      return 0;
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(hwnd, &r);
      FillRect(reinterpret_cast<HDC>(wp), &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      // Tells Windows that the background is done, so it does not erase again.
      return 1;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
      // The casts to short keep the sign of coordinates left of or above the panel.
      POINT p{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
      HWND parent = GetParent(hwnd);
      // The show compares mouse points in its own coordinates. Without this, crossing the panel's
      // edge would look like a jump and end the show.
      MapWindowPoints(hwnd, parent, &p, 1);
      return SendMessage(parent, msg, wp, MAKELPARAM(p.x, p.y));
    }
    default:
      return DefWindowProc(hwnd, msg, wp, lp);
  }
}

// Turns points into pixels at 96 dots an inch, rounded: 24 points give (2304 + 36) / 72 = 32. The
// minus sign asks for character height rather than cell height. The caller owns the font and must
// delete it.
HFONT make_font(const FontChoice& f) {
  return CreateFont(-(f.size * 96 + 36) / 72, 0, 0, 0, f.bold ? FW_BOLD : FW_NORMAL, f.italic != 0, f.under != 0,
                    f.strike != 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                    DEFAULT_PITCH, f.name.c_str());
}

const FontChoice kNoticeFont{"MS Sans Serif", 12, 0xC0C0C0};

}  // namespace

// The intervals of Timer2 and Timer5 here only hold until Setups puts in those from the list and
// the options; Tick and Timer4 keep theirs.
ShowForm::ShowForm() : forms::Form("BkGround"), Tick(this, kFrameMs, false), Timer2(this, 10000, false),
                       Timer4(this, 8000, false), Timer5(this, 60000, false) {
  Caption = "Lumivox Savers!";
  Border = forms::BorderStyle::None;
  ControlBox = false;
  State = forms::WindowState::Maximized;
  KeyPreview = true;
  BackColor = 0x000000;
  OnLoad = [this] {
    forms::ResumeNext on_error;
    on_error([&] { Setups(); });
  };
  Tick.OnTimer = [this] { DrawFrame(); };
  Timer2.OnTimer = [this] { entry_due(); };
  // -1 means "no place chosen": the next frame picks new random places for clock and calendar,
  // which then hold for 8 seconds.
  Timer4.OnTimer = [this] { clock_random_ = calendar_random_ = {-1, -1}; };
  Timer5.OnTimer = [this] { voice_timer(); };
  OnKeyDown = [this](int& key, int) { Key(key); };
  OnMouseDown = [this](int, int, float, float) { TryEnd(); };
  OnMouseMove = [this](int, int, float x, float y) {
    POINT p{forms::TwipsToPixels(static_cast<int>(x)), forms::TwipsToPixels(static_cast<int>(y))};
    // The first move only sets the starting point, since a move can be reported when the window
    // appears under a resting mouse.
    if (last_mouse_.x < 0) {
      last_mouse_ = p;
      return;
    }
    // The starting point is not moved along, so slow drift adds up: the show ends once the mouse
    // is 5 pixels away from it in either direction.
    if (std::abs(p.x - last_mouse_.x) > 4 || std::abs(p.y - last_mouse_.y) > 4) TryEnd();
  };
  OnUnload = [this](int&) { close_media(); };
}

ShowForm::~ShowForm() {
  if (bg_dc_) {
    // A bitmap cannot be deleted while a DC holds it, so the first one goes back in before the
    // rest is released.
    SelectObject(bg_dc_, bg_old_);
    DeleteObject(bg_bmp_);
    DeleteDC(bg_dc_);
  }
}

// Brings the show in line with the files, on load and after each dialog. The background DC and the
// film panel are kept if they exist; options, list, logo and timers are set anew.
void ShowForm::Setups() {
  Opt = ReadOptions();
  // Comes right after the read, so that Opt holds the digest by the time a prompt is made from it.
  MigratePassword(Opt);
  List = ReadList();
  int w = forms::TwipsToPixels(ScaleWidth()), h = forms::TwipsToPixels(ScaleHeight());
  // The standard screens add to what is already drawn, so their picture needs a bitmap that
  // outlives the frame.
  if (!bg_dc_) {
    HDC screen = GetDC(nullptr);
    bg_dc_ = CreateCompatibleDC(screen);
    // Made from the screen DC: a fresh memory DC holds a one-colour bitmap, and one compatible
    // with it would have no colours.
    bg_bmp_ = CreateCompatibleBitmap(screen, std::max(1, w), std::max(1, h));
    ReleaseDC(nullptr, screen);
    bg_old_ = SelectObject(bg_dc_, bg_bmp_);
  }
  // With the background off, kind 0 is still made ready, because DrawFrame falls back on it when
  // there is nothing to show.
  screen_.Reset(std::max(0, Opt.background), w, h, Opt.line_width, GetTickCount());
  if ((!film_panel_ || !IsWindow(film_panel_)) && hWnd()) {
    WNDCLASS wc{};
    wc.lpfnWndProc = panel_proc;
    wc.lpszClassName = kPanelClass;
    // On a later pass the class is already registered and this call fails, which does no harm: the
    // window is made from the existing class.
    RegisterClass(&wc);
    // Hidden and one pixel large until NextEntry has a film to place in it.
    film_panel_ = CreateWindowEx(0, kPanelClass, "VSElastic1", WS_CHILD, 0, 0, 1, 1, hWnd(), nullptr, nullptr, nullptr);
    SetWindowLongPtr(film_panel_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  logo_picture_ = forms::Picture();
  // An earlier load is cancelled first, so that a picture from the former options does not turn up
  // later.
  logo_load_.Cancel();
  // The logo's picture shows once it is decoded; the show does not wait for it.
  if (!Opt.logo_picture.empty() && readable_picture(Opt.logo_picture))
    logo_load_.Start(Opt.logo_picture, [this](const forms::Picture& p, int) { logo_picture_ = p; });
  // Text that scrolls left starts just past the right edge; other text starts at 0.
  text_x_ = Opt.text_status == 1 ? w : 0;
  forms::Randomize();
  Timer2.SetInterval(static_cast<UINT>(List.interval) * 1000);
  Timer2.SetEnabled(true);
  Tick.SetEnabled(true);
  Timer4.SetEnabled(true);
  // 5 with "Minutes" gives 300000 ms. The largest amount, 999 minutes, is 59940000 and still fits.
  Timer5.SetInterval(static_cast<UINT>(Opt.time_amount) * (Opt.time_style == "Seconds" ? 1000 : 60000));
  Timer5.SetEnabled(Opt.voice_status != 0);
  // ShowCursor changes a counter, and the cursor is hidden only below 0, so it is called until the
  // count gets there. The guard ends the loop if it never does.
  for (int guard = 0; guard < 100 && ShowCursor(FALSE) >= 0; ++guard) {
  }
  // On the first load the form is not on the screen yet: its first entry comes from the
  // message loop once it is, so that input reaches the show while a picture decodes.
  if (!Visible()) {
    Timer2.SetInterval(1);
    return;
  }
  NextEntry();
}

// Closes whatever is open, whichever sound option is set. The flags make a second call harmless,
// which matters because both TryEnd and the unload handler come here.
void ShowForm::close_media() {
  if (FilmOn) mciSendString("close didudofilm", nullptr, 0, nullptr);
  FilmOn = false;
  if (film_panel_) ShowWindow(film_panel_, SW_HIDE);
  if (sound_open_) mciSendString("close didudosound", nullptr, 0, nullptr);
  sound_open_ = false;
}

// Ends the current entry and starts the next one that works, passing over those that do not. It
// sets Timer2 for the new turn and returns whether an entry was started. Two flags outlive the
// call: sound_wait_ makes entry_due wait for a sound, and retry_ keeps an entry whose decoding
// gave way to input.
bool ShowForm::NextEntry() {
  int count = static_cast<int>(List.files.size());
  if (FilmOn) {
    mciSendString("close didudofilm", nullptr, 0, nullptr);
    FilmOn = false;
    if (film_panel_) ShowWindow(film_panel_, SW_HIDE);
  }
  // A sound heard "only on its turn" (or waited for) ends with its entry; "always on"
  // plays on under the next entries until another sound comes.
  if (sound_open_ && (Opt.sound_status == 1 || Opt.sound_status == 3)) {
    mciSendString("close didudosound", nullptr, 0, nullptr);
    sound_open_ = false;
  }
  // Emptied first, so that frames do not go on drawing the old picture beside a film or a sound.
  picture_ = forms::Picture();
  sound_wait_ = false;
  Notice.clear();
  UINT step = static_cast<UINT>(List.interval) * 1000;
  bool in_order = Opt.order == 1;
  std::string skipped;
  bool shown = false;
  // At most count tries, so a list in which nothing can be shown does not loop for ever.
  for (int tries = 0; tries < count; ++tries) {
    // Kept so that a turn given up for input can put the old position back.
    const int before = Entry;
    // A turn given up for input comes again with the same entry, whose decoding goes on.
    Entry = retry_ >= 0 && retry_ < count ? retry_ : NextIndex(Entry, count, in_order, forms::Rnd());
    // Good for one try only; if that entry fails now, the search goes on as usual.
    retry_ = -1;
    const std::string& path = List.files[static_cast<size_t>(Entry)];
    std::string name = BaseName(path);
    if (!file_exists(path)) {
      skipped = name + " is missing";
      continue;
    }
    Kind kind = KindOf(path);
    if (path.find('"') != std::string::npos) {
      skipped = name + " has a name the player cannot take";  // it would end the quoted name
      continue;
    }
    if (kind == Kind::Picture) {
      if (!readable_picture(path)) {
        skipped = name + (UpperExtension(path) == "EPS" ? ": EPS pictures cannot be shown without Ghostscript"
                                                        : ": CAL and CMP pictures cannot be shown");
        continue;
      }
      if (unreadable_.count(path)) {  // failed once in this run: not decoded again
        skipped = name + " cannot be read";
        continue;
      }
      forms::ResumeNext on_error;
      bool gave_way = false;
      // When decoding fails, picture_ stays empty, and the test below takes that as unreadable.
      // Giving way to input is told apart by its own flag, so such a picture is not put among the
      // unreadable ones.
      on_error([&] {
        std::optional<forms::Picture> loaded = forms::LoadPictureUnlessInput(path);
        if (loaded) picture_ = *loaded;
        else gave_way = true;
      });
      if (gave_way) {
        // Input came while the picture was decoding: it is handled first (it may end the
        // show), and this turn comes again a second later.
        retry_ = Entry;
        Entry = before;
        Timer2.SetInterval(1000);
        return false;
      }
      if (picture_.Empty()) {
        unreadable_.insert(path);
        skipped = name + " cannot be read";
        continue;
      }
      int w = forms::TwipsToPixels(ScaleWidth()), h = forms::TwipsToPixels(ScaleHeight());
      // A 640-pixel picture on a 1024-pixel screen starts at 192. One wider than the screen starts
      // at 0, so its left edge stays in view.
      pic_x_ = std::max(0, (w - picture_.WidthPixels()) / 2);
      pic_y_ = std::max(0, (h - picture_.HeightPixels()) / 2);
      pic_dx_ = pic_dy_ = Opt.pic_speed;
    } else if (kind == Kind::Wave || kind == Kind::Midi) {
      // Under "always on" an earlier sound may still be open here, and its alias must be free
      // before the next open.
      if (sound_open_) mciSendString("close didudosound", nullptr, 0, nullptr);
      sound_open_ = false;
      std::string type = kind == Kind::Wave ? "waveaudio" : "sequencer";
      // MCI returns 0 for success; the quotes let the path contain blanks.
      if (mciSendString(("open \"" + path + "\" type " + type + " alias didudosound").c_str(), nullptr, 0,
                        nullptr) != 0) {
        skipped = name + " cannot be played";
        continue;
      }
      sound_open_ = true;
      // "notify" has the device post a message to the panel when the sound ends; panel_proc passes
      // it to MediaEnded.
      mciSendString("play didudosound notify", nullptr, 0, film_panel_);
      long len = kind == Kind::Wave ? WaveLengthMs(FileHead(path)) : 0;
      // The turn lasts at least as long as the sound: with an interval of 10 seconds, a wave of 25
      // seconds gives 25000 ms.
      if (Opt.sound_status == 3 && len > 0) step = std::max<UINT>(step, static_cast<UINT>(len));
      sound_wait_ = Opt.sound_status == 3 && len <= 0;  // no stated length: the device tells
    } else if (kind == Kind::Film) {
      if (mciSendString(("open \"" + path + "\" type avivideo alias didudofilm").c_str(), nullptr, 0, nullptr) != 0) {
        skipped = name + " cannot be played";
        continue;
      }
      FilmOn = true;
      FilmName = name;
      if (Opt.sound_status == 2 && sound_open_) {
        mciSendString("close didudosound", nullptr, 0, nullptr);
        sound_open_ = false;
      }
      // Must come before the length is asked for below, which is then given in milliseconds.
      mciSendString("set didudofilm time format ms", nullptr, 0, nullptr);
      // Without bit 4 in the options the film plays silently.
      if (!(Opt.movie_status & 4)) mciSendString("set didudofilm audio all off", nullptr, 0, nullptr);
      int w = forms::TwipsToPixels(ScaleWidth()), h = forms::TwipsToPixels(ScaleHeight());
      place_film(w, h);
      if (film_panel_) {
        MoveWindow(film_panel_, FilmRect.left, FilmRect.top, FilmRect.right - FilmRect.left,
                   FilmRect.bottom - FilmRect.top, TRUE);
        // Shows the panel without making it active, so the keyboard stays with the show.
        ShowWindow(film_panel_, SW_SHOWNA);
        mciSendString(("window didudofilm handle " + std::to_string(reinterpret_cast<std::uintptr_t>(film_panel_)))
                          .c_str(),
                      nullptr, 0, nullptr);
        // The position counts from the panel's own corner, so it is 0 0 wherever the panel lies.
        mciSendString(("put didudofilm destination at 0 0 " + std::to_string(FilmRect.right - FilmRect.left) + " " +
                       std::to_string(FilmRect.bottom - FilmRect.top))
                          .c_str(),
                      nullptr, 0, nullptr);
      }
      mciSendString("play didudofilm notify", nullptr, 0, film_panel_);
      // The film is shown to its end (its notice moves the show on); Timer2 looks again
      // after its stated length.
      char answer[32] = "";
      mciSendString("status didudofilm length", answer, sizeof answer, nullptr);
      long len = std::atol(answer);
      // The film's length replaces the interval, even if shorter: 4 seconds against 10 gives 4000
      // ms. It is held to an hour. Without an answer the interval stands, and entry_due then waits
      // while the film still plays.
      if (len > 0) step = static_cast<UINT>(std::min<long>(len, 3600L * 1000));
    } else {
      skipped = name + " is of a kind the show does not know";
      continue;
    }
    shown = true;
    break;
  }
  // Holds only the last reason when several entries were passed over.
  Notice = skipped.empty() ? "" : "Skipped: " + skipped;
  // -1 makes DrawFrame treat the screen as empty, and the next search in order begins again at
  // entry 0.
  if (!shown) Entry = -1;  // nothing in the list can be shown
  Timer2.SetInterval(std::max<UINT>(step, 1000));
  // Paints at once instead of waiting for the next tick.
  DrawFrame();
  return shown;
}

// Measures with a font made just as draw_text makes it, so places worked out from the result fit
// what is drawn.
SIZE ShowForm::text_size(HDC dc, const std::string& text, const FontChoice& font) {
  HFONT f = make_font(font);
  HGDIOBJ old = SelectObject(dc, f);
  SIZE s{};
  GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &s);
  SelectObject(dc, old);
  DeleteObject(f);
  return s;
}

// y is the top of the text. With centre_x, x is its middle: text 100 pixels wide at x = 400 starts
// at 350. The background is left as it is, so text can lie over pictures.
void ShowForm::draw_text(HDC dc, const std::string& text, const FontChoice& font, int x, int y, bool centre_x) {
  HFONT f = make_font(font);
  HGDIOBJ old = SelectObject(dc, f);
  if (centre_x) {
    SIZE s{};
    GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &s);
    x -= s.cx / 2;
  }
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, static_cast<COLORREF>(font.color));
  TextOut(dc, x, y, text.c_str(), static_cast<int>(text.size()));
  SelectObject(dc, old);
  DeleteObject(f);
}

// Draws the current month. clock_rect is where this frame's clock lies, or empty without a clock,
// so the clock has to be drawn first.
void ShowForm::draw_calendar(HDC dc, const RECT& clock_rect) {
  SYSTEMTIME t{};
  GetLocalTime(&t);
  // Seven columns, and eight rows for title, weekdays and up to six weeks. A month of 31 days that
  // starts on Saturday needs all six, its last day being slot 36.
  const int cell = 22, cw = cell * 7 + 8, ch = cell * 8 + 8;
  int w = forms::TwipsToPixels(ScaleWidth()), h = forms::TwipsToPixels(ScaleHeight());
  POINT at;
  if (Opt.calendar & 8) {
    // Chosen once and kept, or the calendar would jump at every frame; Timer4 clears it.
    if (calendar_random_.x < 0)
      calendar_random_ = {static_cast<LONG>(forms::Rnd() * static_cast<float>(std::max(1, w - cw))),
                          static_cast<LONG>(forms::Rnd() * static_cast<float>(std::max(1, h - ch)))};
    at = calendar_random_;
  } else {
    at = PlaceAt(3, {cw, ch}, {w, h}, 10);  // upper left
    RECT me{at.x, at.y, at.x + cw, at.y + ch}, both{};
    // "Allow for clock": keep out of the clock's way.
    if ((Opt.calendar & 4) && IntersectRect(&both, &me, &clock_rect)) at.y = clock_rect.bottom + 6;
  }
  RECT box{at.x, at.y, at.x + cw, at.y + ch};
  FillRect(dc, &box, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  if (Opt.calendar & 2) DrawEdge(dc, &box, EDGE_RAISED, BF_RECT);
  FontChoice f{"Arial", 9, 0x000000, 1};
  std::string title = std::string(MonthName(t.wMonth)) + " " + std::to_string(t.wYear);
  draw_text(dc, title, f, at.x + cw / 2, at.y + 4, true);
  const char* days = "SMTWTFS";
  for (int d = 0; d < 7; ++d) draw_text(dc, std::string(1, days[d]), f, at.x + 4 + d * cell + cell / 2, at.y + 4 + cell, true);
  f.bold = 0;
  int first = FirstWeekday(t.wYear, t.wMonth), n = DaysInMonth(t.wYear, t.wMonth);
  for (int day = 1; day <= n; ++day) {
    // Days are numbered as cells from the first Sunday column. If the month starts on Friday (5),
    // day 1 is slot 5 and day 3 is slot 7: column 0 of the second week.
    int slot = first + day - 1;
    int x = at.x + 4 + (slot % 7) * cell, y = at.y + 4 + (2 + slot / 7) * cell;
    if (day == t.wDay) {
      // Drawn before the number, which would otherwise be covered.
      RECT today{x + 1, y - 1, x + cell - 1, y + cell - 3};
      FillRect(dc, &today, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    }
    draw_text(dc, std::to_string(day), f, x + cell / 2, y, true);
  }
}

// Paints one frame from back to front: background, picture, film frame, texts and logo, clock,
// calendar, notice. Being called once more than the timer asks, as NextEntry does, moves the
// picture and the scrolling text one extra step.
void ShowForm::DrawFrame() {
  HDC dc = LayerDC();
  if (!dc || !bg_dc_) return;
  int w = forms::TwipsToPixels(ScaleWidth()), h = forms::TwipsToPixels(ScaleHeight());
  RECT all{0, 0, w, h};
  bool nothing = List.files.empty() || Entry < 0;
  // With the background off, an empty screen still gets kind 0; -1 means plain black.
  int kind = Opt.background >= 0 ? Opt.background : nothing ? 0 : -1;
  if (kind >= 0) {
    if (screen_.Kind() != kind) screen_.Reset(kind, w, h, Opt.line_width, GetTickCount());
    screen_.Step(bg_dc_);
    // The step is drawn in bg_dc_ and copied, so the overlays painted on top leave no trails in
    // the kept picture.
    BitBlt(dc, 0, 0, w, h, bg_dc_, 0, 0, SRCCOPY);
  } else {
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  }
  bool only_logo = Opt.logo_status == 5 || Opt.logo_status == 6;
  // During a film the overlays appear only if bit 2, text and movie, is set.
  bool overlays = !FilmOn || (Opt.movie_status & 2);
  if (!picture_.Empty() && !only_logo) {
    if (Opt.pic_status == 1) {
      // For a picture larger than the screen the limit is negative and Bounce holds it at 0.
      Bounce(&pic_x_, &pic_dx_, w - picture_.WidthPixels());
      Bounce(&pic_y_, &pic_dy_, h - picture_.HeightPixels());
    }
    picture_.Draw(dc, pic_x_, pic_y_);
  }
  if (FilmOn && (Opt.movie_status & 1)) {
    // The film plays in its panel; the frame lies around it.
    RECT frame = FilmRect;
    InflateRect(&frame, 4, 4);
    DrawEdge(dc, &frame, EDGE_RAISED, BF_RECT);
  }
  if (nothing && List.files.empty()) {
    FontChoice big{"Arial", 28, 0x00FFFF, 1};
    draw_text(dc, "NO files selected!", big, w / 2, h / 3, true);
    draw_text(dc, "You have to select some files first!", Opt.msg_font, w / 2, h / 3 + 60, true);
    draw_text(dc, "Open the Display settings, pick Lumivox Savers! in the screen-saver list,", kNoticeFont, w / 2,
              h / 3 + 120, true);
    draw_text(dc, "open its Settings and choose some files.", kNoticeFont, w / 2, h / 3 + 140, true);
  }
  if (overlays) {
    if (Opt.logo_status >= 0) {
      SIZE ts = text_size(dc, Opt.logo_text, Opt.logo_font);
      // Option 5 shows the logo's text alone, even if a picture is set.
      bool with_pic = !logo_picture_.Empty() && Opt.logo_status != 5;
      SIZE ps{with_pic ? logo_picture_.WidthPixels() : 0, with_pic ? logo_picture_.HeightPixels() : 0};
      // The picture stands above the text, so the box is as wide as the wider of the two and as
      // high as both together.
      SIZE item{std::max(ts.cx, ps.cx), ts.cy + ps.cy};
      POINT at = PlaceAt(LogoCorner(Opt.logo_status), item, {w, h}, 12);
      if (with_pic) logo_picture_.Draw(dc, at.x + (item.cx - ps.cx) / 2, at.y);
      draw_text(dc, Opt.logo_text, Opt.logo_font, at.x + item.cx / 2, at.y + ps.cy, true);
    }
    if (Opt.message_status == 1 && !Opt.message_text.empty())
      draw_text(dc, Opt.message_text, Opt.msg_font, w / 2, h / 8, true);
    if (Opt.text_status >= 0 && !Opt.text_text.empty()) {
      SIZE ts = text_size(dc, Opt.text_text, Opt.text_font);
      int y = h * 3 / 4;
      if (Opt.text_status == 2) {
        draw_text(dc, Opt.text_text, Opt.text_font, w / 2, y, true);
      } else {
        text_x_ += Opt.text_status == 0 ? Opt.text_speed : -Opt.text_speed;
        // Wraps once the text has wholly left the screen: 300 pixels wide on a screen of 800, it
        // goes from just above 800 to -300.
        if (Opt.text_status == 0 && text_x_ > w) text_x_ = -ts.cx;
        if (Opt.text_status == 1 && text_x_ < -ts.cx) text_x_ = w;
        draw_text(dc, Opt.text_text, Opt.text_font, text_x_, y, false);
      }
    }
    // Stays empty when the clock is off, which draw_calendar relies on.
    RECT clock_rect{};
    if (Opt.clock_status & 1) {
      SYSTEMTIME t{};
      GetLocalTime(&t);
      std::string text = ClockText(t, Opt.clock_type);
      FontChoice cf{"Arial", 20, 0x00FF00, 1};
      SIZE s = text_size(dc, text, cf);
      POINT at;
      if (Opt.clock_place == 4) {
        // Chosen when the place was cleared, then held until Timer4 clears it again.
        if (clock_random_.x < 0)
          clock_random_ = {static_cast<LONG>(forms::Rnd() * static_cast<float>(std::max(1, w - s.cx))),
                           static_cast<LONG>(forms::Rnd() * static_cast<float>(std::max(1, h - s.cy)))};
        at = clock_random_;
      } else {
        at = PlaceAt(Opt.clock_place, s, {w, h}, 12);
      }
      clock_rect = {at.x, at.y, at.x + s.cx, at.y + s.cy};
      draw_text(dc, text, cf, at.x, at.y, false);
    }
    if (Opt.calendar & 1) draw_calendar(dc, clock_rect);
  }
  // Outside the overlays' test, so a skipped entry is reported during a film as well.
  if (!Notice.empty()) draw_text(dc, Notice, kNoticeFont, w / 2, h - 24, true);
  Redraw(all);
}

// Sets FilmRect from the movie options. At 50 percent of an 800 by 600 screen the film is 400 by
// 300, and centred it runs from 200, 150 to 600, 450. Both sizes must be at least 1 for the clamps
// below.
void ShowForm::place_film(int w, int h) {
  int fw = w * Opt.movie_size / 100, fh = h * Opt.movie_size / 100;
  switch (Opt.movie_ops) {
    case 0: {
      int x = static_cast<int>(forms::Rnd() * static_cast<float>(std::max(1, w - fw)));
      int y = static_cast<int>(forms::Rnd() * static_cast<float>(std::max(1, h - fh)));
      FilmRect = {x, y, x + fw, y + fh};
      break;
    }
    // Full screen does not look at the percentage.
    case 2: FilmRect = {0, 0, w, h}; break;
    case 3: {  // the film's own size
      char where[64] = "";
      // 320 by 240 stands in when the device does not tell the film's size.
      int x = 0, y = 0, sw = 320, sh = 240;
      if (mciSendString("where didudofilm source", where, sizeof where, nullptr) == 0)
        std::sscanf(where, "%d %d %d %d", &x, &y, &sw, &sh);
      sw = std::clamp(sw, 1, w), sh = std::clamp(sh, 1, h);
      FilmRect = {(w - sw) / 2, (h - sh) / 2, (w - sw) / 2 + sw, (h - sh) / 2 + sh};
      break;
    }
    default: FilmRect = {(w - fw) / 2, (h - fh) / 2, (w + fw) / 2, (h + fh) / 2}; break;
  }
}

bool ShowForm::media_playing(const char* alias) {
  char mode[32] = "";
  // A device that is closed or gives an error counts as not playing, so the show moves on rather
  // than waits for it.
  return mciSendString((std::string("status ") + alias + " mode").c_str(), mode, sizeof mode, nullptr) == 0 &&
         std::string(mode) == "playing";
}

void ShowForm::entry_due() {
  // A film, or a sound the options wait for, that still plays keeps its turn.
  bool waiting = (FilmOn && media_playing("didudofilm")) || (sound_wait_ && sound_open_ && media_playing("didudosound"));
  if (waiting) {
    // Looks again in half a second; NextEntry sets the full interval once the turn is over.
    Timer2.SetInterval(500);
    return;
  }
  NextEntry();
}

// Moves the show on when a film, or a sound it waits for, has played to its end. A notice dropped
// during the password prompt is made up for by Timer2, which keeps running and finds the device
// stopped.
void ShowForm::MediaEnded(WPARAM code, LPARAM device) {
  // Closing a device that still plays also sends a notice, with another code. Acting on it would
  // skip an entry, since NextEntry itself closes devices.
  if (code != MCI_NOTIFY_SUCCESSFUL || ending_) return;
  auto id = static_cast<MCIDEVICEID>(device);
  // Comparing ids keeps a late notice from an earlier device from ending the new entry.
  if (FilmOn && id == mciGetDeviceID("didudofilm")) {
    NextEntry();
  } else if (Opt.sound_status == 3 && sound_open_ && id == mciGetDeviceID("didudosound")) {
    NextEntry();
  }
}

void ShowForm::voice_timer() {
  std::string wav = forms::App::Path() + "\\CinMsg.Wav";
  // Plays without waiting, so frames go on, and stays silent instead of sounding the system's
  // default if the file cannot be played.
  if (Opt.voice_status && file_exists(wav)) PlaySound(wav.c_str(), nullptr, SND_FILENAME | SND_ASYNC | SND_NODEFAULT);
}

// V, O and M open their dialogs; any other key tries to end the show. Key codes are the same with
// and without Shift, so small letters work too.
void ShowForm::Key(int keycode) {
  // Stops frames and turns while the dialog is open. Setups then reads what the dialog may have
  // saved and starts the timers again.
  auto paused = [&](auto&& body) {
    Tick.SetEnabled(false);
    Timer2.SetEnabled(false);
    // Forgets the mouse point, so that the next move only sets a new one.
    last_mouse_ = {-1, -1};
    body();
    forms::ResumeNext on_error;
    on_error([&] { Setups(); });
  };
  if (keycode == 'V') {
    paused([] { RunVoiceForm(); });
  } else if (keycode == 'O') {
    paused([] { RunOptionsForm(); });
  } else if (keycode == 'M') {
    paused([this] {
      std::string text = Opt.message_text;
      if (AskText("Enter Message to display!", &text)) {
        // Read afresh because WriteOptions replaces every key; only the message and its switch are
        // to change.
        Options o = ReadOptions();
        o.message_text = text;
        o.message_status = 1;
        WriteOptions(o);
      }
    });
  } else {
    TryEnd();
  }
}

// Ends the show, after the password if one is set. The prompt runs a message loop of its own, so
// more keys and moves can arrive here while it is open; ending_ turns them away, and MediaEnded
// checks it too.
void ShowForm::TryEnd() {
  if (ending_) return;
  ending_ = true;
  // Undoes the hiding in Setups: the cursor shows again once the count is back at 0, so it can be
  // used in the prompt.
  for (int guard = 0; guard < 100 && ShowCursor(TRUE) < 0; ++guard) {
  }
  if (PasswordIsSet(Opt)) {
    Tick.SetEnabled(false);
    bool passed = false;
    {
      EnterPassForm prompt(Opt);
      prompt.Show(true);
      passed = prompt.Passed;
    }
    if (!passed) {
      // The mouse has moved during the prompt; with the old point kept, the next small move would
      // bring the prompt straight back.
      last_mouse_ = {-1, -1};
      ending_ = false;
      Tick.SetEnabled(true);
      for (int guard = 0; guard < 100 && ShowCursor(FALSE) >= 0; ++guard) {
      }
      return;
    }
  }
  close_media();
  forms::End();
}

}  // namespace didudo
