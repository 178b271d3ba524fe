// The full-screen show BkGround: the entries of the custom list one after the other
// (or at random), a drawn standard screen, the clock, the calendar, the logo, the
// scrolling text, the message and the voice message. Input ends it, through the
// password prompt when a password is set; V, O and M open the voice recorder, the
// options and the message entry instead.
#pragma once
#include <set>
#include <string>

#include "frameworks/forms/forms.h"
#include "screens.h"
#include "settings.h"
#include "showlist.h"

namespace didudo {

class ShowForm : public forms::Form {
 public:
  ShowForm();
  ~ShowForm() override;
  forms::Timer Tick;     // frames
  forms::Timer Timer2;   // the next entry
  forms::Timer Timer4;   // the clock's and calendar's random places
  forms::Timer Timer5;   // the voice message

  Options Opt;
  ShowList List;
  int Entry = -1;           // the list index shown, -1 none
  std::string Notice;       // a line about skipped entries
  bool FilmOn = false;
  RECT FilmRect{};
  std::string FilmName;

  // Reads the options and the list and starts the timers (the form's Load).
  void Setups();
  // Moves on to the next entry that can be shown; false when none can.
  bool NextEntry();
  // Draws one frame into the form.
  void DrawFrame();
  // Input arrived: ends the show (after the password, when one is set).
  void TryEnd();
  // A key of the running show.
  void Key(int keycode);
  // MM_MCINOTIFY from the film or sound device: a film's or awaited sound's real end
  // moves the show on.
  void MediaEnded(WPARAM code, LPARAM device);

 private:
  void close_media();
  void draw_text(HDC dc, const std::string& text, const FontChoice& font, int x, int y, bool centre_x);
  SIZE text_size(HDC dc, const std::string& text, const FontChoice& font);
  void draw_calendar(HDC dc, const RECT& clock_rect);
  void voice_timer();
  // Timer2's work: the next entry, unless the film or the awaited sound still plays.
  void entry_due();
  bool media_playing(const char* alias);
  void place_film(int w, int h);

  forms::Picture picture_, logo_picture_;
  StandardScreen screen_;
  HDC bg_dc_ = nullptr;
  HBITMAP bg_bmp_ = nullptr;
  HGDIOBJ bg_old_ = nullptr;
  int pic_x_ = 0, pic_y_ = 0, pic_dx_ = 1, pic_dy_ = 1;
  int text_x_ = 0;
  POINT clock_random_{-1, -1}, calendar_random_{-1, -1};
  HWND film_panel_ = nullptr;  // VSElastic1: the film plays inside it; it hears the media's notices
  bool sound_open_ = false;
  bool sound_wait_ = false;  // "Wait to finish song" for a sound of no stated length
  bool ending_ = false;
  POINT last_mouse_{-1, -1};
  int retry_ = -1;                     // the entry whose turn input gave up, -1 none
  std::set<std::string> unreadable_;  // pictures that failed in this run
  forms::PictureLoad logo_load_;
};

}  // namespace didudo
