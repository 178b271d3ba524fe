// A forms run time of the Basic shape on the platform: forms and controls whose
// behaviour sits in event handlers, places and sizes in twips, timers, image and
// picture-box controls, DoEvents (re-entrant: an input handler, a modal form included,
// may run inside a timer event), End, the registry settings of SaveSetting and
// GetSetting, LoadPicture, MsgBox, Rnd and Randomize, and the numeric conversions the
// programs rely on (Int is the floor, a fraction assigned to an integer rounds half to
// even).
//
// A program runs its start inside RunProgram, which catches End: End leaves at once,
// through every handler and modal form in between, and no Unload event runs. Forms are
// owned by the program (plain objects or std::unique_ptr); controls are members of
// their form and register with it in their constructors. Positions and sizes are
// 32-bit twips, so screens of any width fit.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "winapi.h"

namespace forms {

// ---- Units and numbers ----------------------------------------------------------------

// Twips per pixel at 96 dots per inch.
inline constexpr int kTwipsPerPixel = 15;
int TwipsPerPixelX();
int TwipsPerPixelY();
// The screen's size in twips.
int ScreenWidth();
int ScreenHeight();
inline int PixelsToTwips(int px) { return px * kTwipsPerPixel; }
// Twips to whole pixels, rounded down (negative places too).
int TwipsToPixels(int twips);

// Int: the largest whole number not above v.
double Int(double v);
// A fraction assigned to an integer: rounded to the nearest, halves to the even
// neighbour. CInt is 16-bit, CLng 32-bit; a value out of range raises error 6.
std::int16_t CInt(double v);
std::int32_t CLng(double v);

// Text: LCase in the ASCII range; InStr the 1-based place of `what` in `text` at or
// after `start`, 0 when it is not there.
std::string LCase(const std::string& text);
int InStr(const std::string& text, const std::string& what, int start = 1);

// Rnd: the run time's generator (x = (x × 1140671485 + 12820163) mod 2^24), a number
// in [0, 1). Randomize seeds it from the clock (seconds since midnight) or a value.
float Rnd();
void Randomize();
void Randomize(double seed);
// The generator's state, for tests.
std::uint32_t RndState();
void SetRndState(std::uint32_t s);

// ---- Errors, End ---------------------------------------------------------------------

// A run-time error with its number (5 invalid call, 6 overflow, 53 file not found,
// 380 invalid property value, 481 invalid picture ...).
class RuntimeError : public std::runtime_error {
 public:
  explicit RuntimeError(int number, const std::string& text = {});
  int Number() const { return number_; }

 private:
  int number_;
};
[[noreturn]] void Raise(int number);

// "Skip the failing statement and go on": each call runs one statement; a run-time
// error (or another standard exception) in it is recorded and the next runs. End is
// never caught here.
//
//   forms::ResumeNext on_error;
//   on_error([&] { PasswordOn = ReadIniString(...) == "True"; });
class ResumeNext {
 public:
  template <class F>
  ResumeNext& operator()(F&& statement) {
    try {
      statement();
    } catch (const RuntimeError& e) {
      number_ = e.Number();
      description_ = e.what();
    } catch (const std::exception& e) {
      number_ = 5;
      description_ = e.what();
    }
    return *this;
  }
  int Err() const { return number_; }
  const std::string& Description() const { return description_; }
  void Clear() { number_ = 0, description_.clear(); }

 private:
  int number_ = 0;
  std::string description_;
};

// What End throws; RunProgram catches it. Not a std::exception, so no handler of the
// program takes it by mistake.
struct EndProgram {
  int code = 0;
};
// Ends the program at once: no Unload event runs.
[[noreturn]] void End();

// Runs a program's start: records the command line, notes whether another instance of
// the program runs (App::PrevInstance), runs `start`, then the message loop while a form
// is loaded. Returns 0, also after End; forms still loaded are dropped without events.
int RunProgram(const char* cmd_line, const std::function<void()>& start);

// ---- The application ------------------------------------------------------------------

namespace App {
std::string Path();     // the program's folder (Windows path, no final "\")
std::string EXEName();  // the program's file name without its extension
bool PrevInstance();    // another instance of this program ran when RunProgram started
std::string& Title();
}  // namespace App
// The command line after the program name.
std::string Command();

// Handles every waiting message (timers, input, painting), running their events, then
// returns the number of loaded forms. May be called from any event, also re-entrantly.
int DoEvents();

// ---- Pictures, settings, message boxes ------------------------------------------------

struct DecodedPicture;  // a picture decoded, not yet made a bitmap (LoadPicture's own)

// A picture: a bitmap (with a transparency mask for GIF pictures), an icon or a
// metafile, shared by the controls that show it. Sizes in pixels.
class Picture {
 public:
  Picture() = default;
  bool Empty() const { return !data_; }
  int WidthPixels() const;
  int HeightPixels() const;
  HBITMAP Bitmap() const;  // null for an icon or an empty picture
  HICON Icon() const;
  // Draws the picture with its top-left corner at (x, y) pixels.
  void Draw(HDC dc, int x, int y) const;
  // A bitmap picture that takes ownership of `bmp`.
  static Picture FromBitmap(HBITMAP bmp);
  // An icon picture that takes ownership of `icon`.
  static Picture FromIcon(HICON icon, int width, int height);
  bool operator==(const Picture& o) const { return data_ == o.data_; }

 private:
  friend Picture LoadPictureBytes(const std::string& bytes);
  friend Picture picture_from_decoded(const DecodedPicture& d);
  struct Data;
  std::shared_ptr<Data> data_;
};

// A BMP, GIF, ICO, JPEG, PNG, WMF, TGA, PCX, TIFF, PSD, Photo CD or EPS file (Windows
// path; EPS needs Ghostscript), its kind judged by its bytes; "" gives the empty
// picture. A missing file raises error 53, a file that is no picture of those kinds
// (or a damaged one) error 481.
Picture LoadPicture(const std::string& path);
// The same from a picture file's bytes (pictures compiled into a program).
Picture LoadPictureBytes(const std::string& bytes);
// LoadPicture for a show that must stay answerable: the slow kinds (JPEG, PNG, GIF, the
// other raster kinds, true-colour BMP and EPS) are decoded on a worker thread while
// this thread watches its queue. Input that comes first wins: the load is given up (no
// value) and the input is left for the program to handle. The decoding goes on, and the
// next load of the same file (by either function here) takes it up, finished or not,
// instead of reading and decoding the file again: a file has one decoding at a time.
// A decoding that runs out of memory raises error 7.
std::optional<Picture> LoadPictureUnlessInput(const std::string& path);

// A picture loaded for a form that must keep answering while it decodes: the fast kinds
// at once, the slow kinds on a worker as LoadPictureUnlessInput decodes them (sharing a
// file's decoding with it). `ready` runs on the thread that started the load, with the
// picture, or an empty one and the error the load raised (53, 481, 7): before Start
// returns when that is known at once, else from the thread's message loop when the
// decoding ends. Another Start, Cancel or the object's end gives the load up: its
// `ready` never runs (the decoding goes on for the next load of the file).
class PictureLoad {
 public:
  using Ready = std::function<void(const Picture& picture, int error)>;
  PictureLoad() = default;
  ~PictureLoad();
  PictureLoad(const PictureLoad&) = delete;
  PictureLoad& operator=(const PictureLoad&) = delete;
  void Start(const std::string& path, Ready ready);
  void Cancel();
  // A decoding is awaited.
  bool Pending() const;

  struct Wait;  // the run time's record of a load awaiting its decoding

 private:
  std::shared_ptr<Wait> wait_;
};

// Settings under HKEY_CURRENT_USER\Software\VB and VBA Program Settings\app\section.
void SaveSetting(const std::string& app, const std::string& section, const std::string& key,
                 const std::string& value);
std::string GetSetting(const std::string& app, const std::string& section, const std::string& key,
                       const std::string& def = "");
void DeleteSetting(const std::string& app, const std::string& section, const std::string& key = "");

// Message box constants (the MB_ values) and answers (IDOK ...).
inline constexpr int vbOKOnly = 0, vbOKCancel = 1, vbYesNo = 4, vbCritical = 16, vbQuestion = 32,
                     vbExclamation = 48, vbInformation = 64;
inline constexpr int vbOK = 1, vbCancel = 2, vbYes = 6, vbNo = 7;
// A message box owned by the active form; the title defaults to App::Title().
int MsgBox(const std::string& prompt, int buttons = vbOKOnly, const std::string& title = {});

// Key and mouse constants.
inline constexpr int vbLeftButton = 1, vbRightButton = 2, vbMiddleButton = 4;
inline constexpr int vbShiftMask = 1, vbCtrlMask = 2, vbAltMask = 4;

// ---- Forms and controls ---------------------------------------------------------------

class Form;

enum class BorderStyle { None, FixedSingle, Sizable, FixedDialog };
enum class WindowState { Normal, Minimized, Maximized };

using MouseEvent = std::function<void(int button, int shift, float x, float y)>;

// What every control has: a name, an index in its control array (-1 when it is none),
// a place and size in twips, visibility and enabling.
class Control {
 public:
  Control(Form* form, std::string name, int index = -1);
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::string& Name() const { return name_; }
  int Index() const { return index_; }
  Form* Parent() const { return form_; }
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Visible() const { return visible_; }
  bool Enabled() const { return enabled_; }
  virtual void Move(int left, int top);
  virtual void Move(int left, int top, int width, int height);
  void SetLeft(int v) { Move(v, top_); }
  void SetTop(int v) { Move(left_, v); }
  virtual void SetVisible(bool on);
  virtual void SetEnabled(bool on);

  // The form made its window (or dropped it).
  virtual void Created() {}
  virtual void Destroyed() {}

 protected:
  friend class Form;
  Form* form_;
  std::string name_;
  int index_;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  bool visible_ = true, enabled_ = true;
};

// A windowless control that shows a picture and sizes itself to it: the Image
// control. Its mouse events report places relative to the control, in twips.
class Image : public Control {
 public:
  Image(Form* form, std::string name, int index = -1);
  const Picture& GetPicture() const { return picture_; }
  void SetPicture(const Picture& p);
  void Move(int left, int top) override;
  void Move(int left, int top, int width, int height) override;
  void SetVisible(bool on) override;
  // Whether the control takes mouse input (else it passes to the form beneath).
  virtual bool TakesMouse() const { return true; }

  std::function<void()> OnClick, OnDblClick;
  MouseEvent OnMouseDown, OnMouseMove, OnMouseUp;

  // The control's rectangle on the form in pixels.
  RECT PixelRect() const;
  void DrawOn(HDC dc) const;

 private:
  void invalidate_around(const RECT& before);
  Picture picture_;
};

// A picture box that holds one picture and takes its size (AutoSize); it handles no
// events of its own, and input over it is not passed to the form.
class PictureBox : public Image {
 public:
  PictureBox(Form* form, std::string name, int index = -1) : Image(form, std::move(name), index) {}
};

// A control in a child window of one of the platform's standard classes. `id` is the
// window's control id (what scripts address).
class WindowedControl : public Control {
 public:
  WindowedControl(Form* form, std::string name, int id, const char* window_class, DWORD style);
  ~WindowedControl() override;
  int Id() const { return id_; }
  HWND hWnd() const { return hwnd_; }
  std::string Caption() const;
  void SetCaption(const std::string& text);
  void Move(int left, int top, int width, int height) override;
  using Control::Move;
  void SetVisible(bool on) override;
  void SetEnabled(bool on) override;
  void SetFocus();
  bool TabStop = true;
  COLORREF ForeColor = 0x000000;
  COLORREF BackColor = 0xC0C0C0;
  bool HasColors = false;  // draw with ForeColor and BackColor instead of the system's
  // A font of its own (FontSize 0: the system's dialog font).
  std::string FontName = "MS Sans Serif";
  int FontSize = 0;  // points
  bool FontBold = false;
  // Shown by the platform's tooltip control when the mouse rests on the control (set
  // before the control's window is made).
  std::string ToolTipText;
  std::function<void()> OnGotFocus, OnLostFocus;

  void Created() override;
  void Destroyed() override;
  // A WM_COMMAND notification for this control.
  virtual void Notify(WORD code);
  // The other messages the form passes on to the control they concern (WM_HSCROLL,
  // WM_VSCROLL, WM_NOTIFY, WM_DRAWITEM): true when handled, with *result.
  virtual bool Message(UINT /*msg*/, WPARAM /*wp*/, LPARAM /*lp*/, LRESULT* /*result*/) { return false; }

 protected:
  virtual void Apply() {}
  int id_;
  const char* class_;
  DWORD style_;
  HWND hwnd_ = nullptr;
  HBRUSH brush_ = nullptr;
  COLORREF brush_color_ = 0;
  HFONT font_ = nullptr;
  std::string caption_;

 public:
  // The brush of WM_CTLCOLOR* when HasColors (made on first need and after a change
  // of BackColor).
  HBRUSH ColorBrush(HDC dc);
};

class Label : public WindowedControl {
 public:
  Label(Form* form, std::string name, int id, const std::string& caption, bool centred = false);
};

// A frame around other controls: drawn on the form's layer (a grey box with an etched
// border and its caption), so the controls inside stand on it.
class Frame : public Control {
 public:
  Frame(Form* form, std::string name, int id, const std::string& caption);
  std::string Caption;
  COLORREF BackColor = 0xC0C0C0;
  void Created() override;
  void SetVisible(bool on) override;
};

class CommandButton : public WindowedControl {
 public:
  CommandButton(Form* form, std::string name, int id, const std::string& caption);
  bool Default = false;  // Enter anywhere on the form clicks it
  bool Cancel = false;   // Esc anywhere on the form clicks it
  std::function<void()> OnClick;
  void Click();
  void Notify(WORD code) override;

 protected:
  void Apply() override;
};

class CheckBox : public WindowedControl {
 public:
  CheckBox(Form* form, std::string name, int id, const std::string& caption);
  int Value() const;  // 0 unchecked, 1 checked
  // Setting a new value runs Click, as the user's click does.
  void SetValue(int v);
  std::function<void()> OnClick;
  void Notify(WORD code) override;

 protected:
  void Apply() override;
  int value_ = 0;
};

class TextBox : public WindowedControl {
 public:
  TextBox(Form* form, std::string name, int id);
  char PasswordChar = 0;
  int MaxLength = 0;  // 0: no limit
  std::string Text() const { return Caption(); }
  void SetText(const std::string& t) { SetCaption(t); }
  void SelectAll();
  std::function<void()> OnChange;
  std::function<void(int& ascii)> OnKeyPress;
  void Notify(WORD code) override;

 protected:
  void Apply() override;
};

// A timer of a form: OnTimer every Interval ms while Enabled and the form is loaded.
// Setting the interval or switching it on starts the wait anew. An event never runs
// inside itself: a tick that falls due while the handler waits in DoEvents is dropped.
class Timer {
 public:
  explicit Timer(Form* form, UINT interval = 0, bool enabled = true);
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;
  UINT Interval() const { return interval_; }
  bool Enabled() const { return enabled_; }
  void SetInterval(UINT ms);
  void SetEnabled(bool on);
  std::function<void()> OnTimer;
  // What the message loop calls when it is due.
  void Fire();
  void Refresh();

 private:
  friend class Form;
  Form* form_;
  UINT interval_;
  bool enabled_;
  bool running_ = false;
  UINT_PTR id_;
};

namespace detail {
void focus_moved();
}

class Form {
 public:
  explicit Form(std::string name);
  virtual ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  const std::string& Name() const { return name_; }

  // Design properties (read when the window is made).
  std::string Caption;
  COLORREF BackColor = 0xC0C0C0;
  BorderStyle Border = BorderStyle::Sizable;
  bool ControlBox = true;
  WindowState State = WindowState::Normal;
  bool KeyPreview = false;
  int Left = 0, Top = 0, Width = 4800, Height = 3600;  // twips

  // Events.
  std::function<void()> OnLoad, OnActivate, OnClick, OnDblClick;
  std::function<void(int& cancel)> OnUnload;
  std::function<void(int& keycode, int shift)> OnKeyDown;
  std::function<void(int& ascii)> OnKeyPress;
  MouseEvent OnMouseDown, OnMouseMove, OnMouseUp;

  // Loads the form (makes its window hidden, runs Load) when it is not loaded.
  void Load();
  bool Loaded() const { return loaded_; }
  // Loads and shows it; modal: runs the message loop until it is unloaded or hidden.
  void Show(bool modal = false);
  void Hide();
  bool Visible() const;
  HWND hWnd() const { return hwnd_; }
  // The inside of the form in twips.
  int ScaleWidth() const;
  int ScaleHeight() const;
  // Moves the form (twips).
  void Move(int left, int top);
  void Move(int left, int top, int width, int height);
  // A point of the form's drawing layer in twips (kept under the controls).
  void PSet(int x, int y, COLORREF c);
  // The colour of a point of the drawing layer.
  COLORREF Point(int x, int y) const;
  void Cls();
  // Draws the layer and the image controls inside the rectangle (pixels).
  void Redraw(const RECT& r);
  // The drawing layer's device context (null while the form has no window).
  HDC LayerDC() const { return layer_dc_; }

  const std::vector<Control*>& Controls() const { return controls_; }

  // The control windows of the form, for the message loop.
  CommandButton* DefaultButton() const;
  CommandButton* CancelButton() const;
  WindowedControl* FindWindowed(HWND hwnd) const;
  WindowedControl* FindWindowed(int id) const;

 private:
  friend class Control;
  friend class WindowedControl;
  friend bool Unload(Form& form);
  friend int RunProgram(const char*, const std::function<void()>&);
  friend bool PreTranslate(MSG& msg);
  friend void detail::focus_moved();
  static LRESULT CALLBACK window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT handle(UINT msg, WPARAM wp, LPARAM lp);
  // Focuses the next (or previous) tab stop after `from` in tab order (the order the
  // controls were made: shown, enabled, windowed controls with TabStop set); false
  // when there is none.
  bool select_next(const Control* from, bool forward);
  // The active control when it can still take the focus, else the first tab stop,
  // else the form.
  void focus_active();
  // The focused command button shows the default mark; with the focus elsewhere, the
  // Default button does.
  void mark_default(HWND focus);
  // Alt with a letter: the control whose caption underlines it; true when one took it.
  bool mnemonic(WPARAM key);
  void create_window();
  void destroy_window();
  void mouse(UINT msg, WPARAM wp, LPARAM lp);
  Image* hit(int px, int py) const;
  void ensure_layer();

  std::string name_;
  HWND hwnd_ = nullptr;
  HWND active_control_ = nullptr;  // the control that last had the focus
  bool loaded_ = false;
  bool modal_ = false;
  HDC layer_dc_ = nullptr;
  HBITMAP layer_ = nullptr;
  HGDIOBJ layer_old_ = nullptr;
  int layer_w_ = 0, layer_h_ = 0;
  Image* pressed_ = nullptr;
  bool pressed_form_ = false;
  std::vector<Control*> controls_;
  std::vector<Timer*> timers_;
  // Above 0 while a control's window goes with the control: messages get only the
  // default handling, no event runs.
  int quiet_ = 0;
  friend class Timer;
};

// Unloads the form: runs Unload (which may cancel: false), drops its window and stops
// its timers. Its properties stay; loading it again makes a new window.
bool Unload(Form& form);

// The form whose window is active, or none.
Form* ActiveForm();
// Every form object of the program.
const std::vector<Form*>& AllForms();

// Keyboard and mouse routing of the run time's message loops: true when the message
// was handled (and must not be dispatched). A form takes Tab and Shift+Tab (its tab
// stops in the order they were made), Enter and Esc (its Default and Cancel buttons)
// and Alt with a caption's underlined letter. Exposed for the loops of other frameworks.
bool PreTranslate(MSG& msg);

}  // namespace forms
