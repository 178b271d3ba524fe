// A forms library of the Delphi shape on the platform: the application object with its
// message loop, forms whose behaviour sits in event handlers, a canvas over a device
// context, bitmaps and pictures, timers, worker threads that hand calls to the main
// thread (Synchronize), and wrappers of profile files and the registry.
//
// Ownership is plain C++: forms, threads and pictures are owned by whoever made them
// (usually a std::unique_ptr). A thread never starts from a constructor; make it with
// StartThread<T>(...) (built first, then started), and stop it with Stop() (a request,
// then a join) before what it draws on goes away.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "winapi.h"
#include "gdi/pictures/pictures.h"

namespace vcl {

// ---- Colours, rectangles, numbers -------------------------------------------------------

using TColor = COLORREF;  // 0x00BBGGRR
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clBtnFace = 0xC0C0C0;

using TRect = RECT;
inline TRect Rect(int l, int t, int r, int b) { return TRect{l, t, r, b}; }
using TPoint = POINT;

// Rounding to the nearest integer, halves to the even neighbour.
int Round(double v);

// The library's random numbers: its own linear congruential generator
// (seed × 134775813 + 1, modulo 2^32); Random(n) is 0 to n - 1 (0 when n <= 0).
int Random(int n);
double RandomFloat();  // 0 <= r < 1
void Randomize();      // seeds from the clock
extern std::uint32_t RandSeed;

// Text to number as the library converts it: optional blanks and sign, decimal or "$"
// hexadecimal; nullopt for anything else (also for out-of-range values).
std::optional<int> TryStrToInt(const std::string& s);
int StrToIntDef(const std::string& s, int def);
std::string IntToStr(long long v);

// The conversion error message: "'<text>' is not a valid integer value".
std::string InvalidIntegerMessage(const std::string& s);

// ---- Drawing ----------------------------------------------------------------------------

enum class TBrushStyle { Solid, Clear };

struct TFont {
  std::string Name = "MS Sans Serif";
  int Size = 8;  // points
  bool Bold = false;
  TColor Color = clBlack;
  bool operator==(const TFont&) const = default;
};

struct TPen {
  TColor Color = clBlack;
  int Width = 1;
  int Mode = R2_COPYPEN;  // the mix mode (SetROP2)
  int Style = PS_SOLID;
  bool operator==(const TPen&) const = default;
};

struct TBrush {
  TColor Color = clWhite;
  TBrushStyle Style = TBrushStyle::Solid;
  bool operator==(const TBrush&) const = default;
};

class TGraphic;

// A canvas over a device context. The pen, brush and font are plain values; each
// drawing call selects GDI objects matching them (made again only when they changed).
class TCanvas {
 public:
  TCanvas() = default;
  explicit TCanvas(HDC dc) : dc_(dc) {}
  virtual ~TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  HDC Handle() const { return dc_; }
  void SetHandle(HDC dc);  // a new device context; the old one's objects are put back

  TPen Pen;
  TBrush Brush;
  TFont Font;

  void FillRect(const TRect& r);  // with the brush, no outline
  void Rectangle(int l, int t, int r, int b);
  void Ellipse(int l, int t, int r, int b);
  void Polygon(const std::vector<TPoint>& pts);
  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  void TextOut(int x, int y, const std::string& text);  // opaque on the brush colour
  TColor Pixel(int x, int y) const;
  void SetPixel(int x, int y, TColor c);
  void Draw(int x, int y, const TGraphic& g);
  void StretchDraw(const TRect& r, const TGraphic& g);
  // Copies src's rectangle into this canvas's rectangle (scaled when sizes differ).
  void CopyRect(const TRect& dest, const TCanvas& src, const TRect& source);
  TRect ClipRect() const;

 private:
  void require_pen();
  void require_brush();
  void require_font();
  void release_objects();

  HDC dc_ = nullptr;
  HPEN pen_ = nullptr;
  HBRUSH brush_ = nullptr;
  HFONT font_ = nullptr;
  HGDIOBJ old_pen_ = nullptr, old_brush_ = nullptr, old_font_ = nullptr;
  std::optional<TPen> made_pen_;
  std::optional<TBrush> made_brush_;
  std::optional<TFont> made_font_;
};

// A picture that can draw itself on a canvas.
class TGraphic {
 public:
  virtual ~TGraphic() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual bool Empty() const { return Width() == 0 || Height() == 0; }
  virtual void DrawOn(HDC dc, const TRect& r) const = 0;
};

// A device-dependent bitmap with its own memory canvas.
class TBitmap : public TGraphic {
 public:
  TBitmap();
  ~TBitmap() override;
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  void SetSize(int w, int h);  // new contents are black
  int Width() const override { return w_; }
  int Height() const override { return h_; }
  TCanvas& Canvas() { return canvas_; }
  const TCanvas& Canvas() const { return canvas_; }
  HBITMAP Handle() const { return bmp_; }
  // A BMP file (Windows path); false when it cannot be read.
  bool LoadFromFile(const std::string& path);
  // Takes over a bitmap (the old one is freed; null leaves the bitmap empty).
  void SetHandle(HBITMAP bmp);
  void DrawOn(HDC dc, const TRect& r) const override;

 private:
  void adopt(HBITMAP bmp);
  HDC dc_ = nullptr;
  HBITMAP bmp_ = nullptr;
  HGDIOBJ old_ = nullptr;
  int w_ = 0, h_ = 0;
  TCanvas canvas_;
};

// An icon read from an .ICO file (its first image), drawn with its mask.
class TIcon : public TGraphic {
 public:
  TIcon() = default;
  ~TIcon() override;
  TIcon(const TIcon&) = delete;
  TIcon& operator=(const TIcon&) = delete;
  bool LoadFromFile(const std::string& path);
  // The same from the file's bytes; false for anything that is no icon.
  bool LoadFromBytes(const std::string& bytes);
  int Width() const override { return w_; }
  int Height() const override { return h_; }
  void DrawOn(HDC dc, const TRect& r) const override;

 private:
  HICON icon_ = nullptr;
  int w_ = 0, h_ = 0;
};

// A Windows metafile (placeable or plain), played into the rectangle it is drawn in.
class TMetafile : public TGraphic {
 public:
  bool LoadFromFile(const std::string& path);
  // The same from the file's bytes; false for anything that is no whole metafile.
  bool LoadFromBytes(const std::string& bytes);
  int Width() const override { return metafile_.width(); }
  int Height() const override { return metafile_.height(); }
  void DrawOn(HDC dc, const TRect& r) const override;

 private:
  plat::gdi::WinMetafile metafile_;
};

// A picture decoded from a GIF (first image) or JPEG file; a GIF's transparent pixels
// leave the canvas under them as it was.
class TRasterImage : public TGraphic {
 public:
  TRasterImage() = default;
  ~TRasterImage() override;
  TRasterImage(const TRasterImage&) = delete;
  TRasterImage& operator=(const TRasterImage&) = delete;
  bool LoadFromFile(const std::string& path);
  // The same from the file's bytes; false for a damaged file or another kind.
  virtual bool LoadFromBytes(const std::string& bytes) = 0;
  int Width() const override { return w_; }
  int Height() const override { return h_; }
  void DrawOn(HDC dc, const TRect& r) const override;

 protected:
  bool adopt(const plat::gdi::RasterPicture& pic);

 private:
  HBITMAP bmp_ = nullptr, mask_ = nullptr;
  int w_ = 0, h_ = 0;
};

class TGIFImage : public TRasterImage {
 public:
  bool LoadFromBytes(const std::string& bytes) override;
};

class TJPEGImage : public TRasterImage {
 public:
  bool LoadFromBytes(const std::string& bytes) override;
};

// A picture of any kind the library reads, chosen by the file's ending.
class TPicture {
 public:
  // ".BMP", ".ICO", ".WMF", ".GIF", ".JPG" and ".JPEG"; false (and empty) for other
  // kinds or unreadable files.
  bool LoadFromFile(const std::string& path);
  const TGraphic* Graphic() const { return graphic_.get(); }
  int Width() const { return graphic_ ? graphic_->Width() : 0; }
  int Height() const { return graphic_ ? graphic_->Height() : 0; }

 private:
  std::unique_ptr<TGraphic> graphic_;
};

// ---- Application, forms, timers --------------------------------------------------------

enum class TMouseButton { Left, Right, Middle };
using TShiftState = unsigned;  // MK_* bits
enum class TCloseAction { None, Hide, Free };
enum class TBorderStyle { None, Dialog, Sizeable };
enum class TPosition { Designed, ScreenCenter };

struct TCreateParams {
  std::string Caption;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  int X = 0, Y = 0, Width = 0, Height = 0;
  HWND WndParent = nullptr;
};

struct TMessage {
  UINT Msg;
  WPARAM WParam;
  LPARAM LParam;
  LRESULT Result = 0;
};

class TForm;
class TControl;

class TApplication {
 public:
  TApplication();
  ~TApplication();

  std::string Title;
  // Runs whenever the message loop has nothing left to handle, before it waits.
  std::function<void()> OnIdle;
  TForm* MainForm() const { return main_form_; }
  bool Terminated() const { return terminated_; }

  // Starts a run: no main form yet, not terminated; the hidden window made again
  // when it has gone, and the timers set on it.
  void Initialize();
  // Makes the form the main form when there is none yet (the first form made).
  void AddForm(TForm* form);
  // Shows the main form and runs the message loop until Terminate or the main form
  // closes.
  void Run();
  void Terminate();
  // Handles every waiting message (and pending synchronised calls), then returns.
  void ProcessMessages();
  // One message: waits for it, then handles it. False once WM_QUIT came.
  bool HandleMessage();
  // A message box with the application's title; the answer (IDOK ...).
  int MessageBox(const std::string& text, const std::string& caption = {}, UINT flags = MB_OK);
  // The hidden window that carries synchronised calls and timers.
  HWND Handle() const { return utility_; }

 private:
  friend class TForm;
  void form_gone(TForm* form);
  TForm* main_form_ = nullptr;
  bool terminated_ = false;
  HWND utility_ = nullptr;
};

// The process's application object, made on first use on the main thread.
TApplication& Application();
// A message box with an OK button and the application's title.
void ShowMessage(const std::string& text);

// A top-level window whose behaviour sits in its event handlers. Subclasses set the
// properties and handlers in their constructor; the window is made on first need
// (Handle(), Show()). The application's message loop gives a form its dialog keys:
// Tab and Shift+Tab in tab order, the arrows in a group of radio buttons, Enter and
// Esc for its Default and Cancel buttons, Alt with a caption's underlined letter; a
// form activated again focuses the control that last had the focus.
class TForm {
 public:
  TForm();
  virtual ~TForm();
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  std::string Caption;
  TColor Color = clBtnFace;
  TBorderStyle BorderStyle = TBorderStyle::Sizeable;
  TPosition Position = TPosition::Designed;
  int Left = 0, Top = 0, Width = 320, Height = 240;
  bool EraseBackground = true;
  // The window class name (as the form's class is named), which FindWindow sees.
  std::string WindowClassName = "TVclForm";

  std::function<void()> OnCreate, OnShow, OnPaint;
  std::function<void(TCloseAction&)> OnClose;
  std::function<void(TMouseButton, TShiftState, int, int)> OnMouseDown, OnMouseUp;
  std::function<void(TShiftState, int, int)> OnMouseMove;
  std::function<void(WORD&, TShiftState)> OnKeyDown;

  HWND Handle();  // makes the window when there is none
  bool HandleAllocated() const { return hwnd_ != nullptr; }
  TCanvas& Canvas() { return canvas_; }
  int ClientWidth();
  int ClientHeight();
  bool Visible() const;

  // Runs OnCreate; the application calls it once after the constructor.
  void DoCreate();
  // Shows the form and focuses its active control (the one that last had the focus),
  // else the first control in tab order.
  void Show();
  // The form's controls (registered by their constructors).
  const std::vector<TControl*>& Controls() const { return controls_; }
  TControl* FindControl(int id) const;
  void Hide();
  // Shows the form and runs the message loop until it closes, with the application's
  // other forms disabled meanwhile; the form can be shown again afterwards.
  void ShowModal();
  // Asks OnClose; a main form that closes ends the application.
  void Close();
  bool Closed() const { return closed_; }

 protected:
  virtual void CreateParams(TCreateParams& params);
  // Every message of the window; the default runs the handlers, else the default
  // window procedure. Overrides answer some messages and pass the rest on.
  virtual void WndProc(TMessage& msg);
  void DefaultHandler(TMessage& msg);

 private:
  static LRESULT CALLBACK window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  void create_window();
  void paint();
  // The form a window belongs to (itself or one of its controls), or null.
  static TForm* of_window(HWND hwnd);
  // The form's keys, before a message is translated: the focused control's own keys,
  // Tab and Shift+Tab, Enter and Esc as the form's buttons take them, and Alt with a
  // caption's underlined letter. True when the message was handled.
  static bool dialog_message(const MSG& msg);
  // After a message was handled: a focus that moved within a form becomes the form's
  // active control, and the default button's mark follows it.
  static void focus_moved();
  bool dialog_key(WPARAM key);
  bool mnemonic(WPARAM key);
  // The controls in tab order: as they were made, each page control followed by the
  // controls of its pages.
  std::vector<TControl*> tab_order() const;
  // Focuses the next (or previous) control that takes the focus after `from`; false
  // when no control takes it.
  bool select_next(TControl* from, bool forward);
  TControl* control_of(HWND hwnd) const;
  // An arrow key on a radio button: the next (or previous) button of its group, checked.
  bool radio_step(TControl* from, bool forward);
  // Focuses the control from the keyboard (an edit's text selected, to be typed over).
  void focus_control(TControl* c);
  void focus_active();
  void mark_default(HWND focus);
  friend class TApplication;

  HWND hwnd_ = nullptr;
  HWND active_control_ = nullptr;  // the control that last had the focus
  TCanvas canvas_;
  HDC window_dc_ = nullptr;
  bool shown_once_ = false;
  bool closed_ = false;
  bool created_ = false;
  friend class TControl;
  std::vector<TControl*> controls_;
};

// Makes a form of type T, runs its OnCreate and registers it with the application.
template <class T, class... A>
std::unique_ptr<T> CreateForm(A&&... args) {
  auto form = std::make_unique<T>(std::forward<A>(args)...);
  Application().AddForm(form.get());
  form->DoCreate();
  return form;
}

// A timer whose OnTimer runs on the main thread from the message loop.
class TTimer {
 public:
  TTimer();
  ~TTimer();
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;
  // Setting the value a timer already has changes nothing (a running timer is not
  // started over).
  void SetInterval(UINT ms);
  void SetEnabled(bool on);
  UINT Interval() const { return interval_; }
  bool Enabled() const { return enabled_; }
  std::function<void()> OnTimer;
  void Fire();     // what the message loop calls when it is due
  void Refresh();  // sets or kills the system timer for the current state

 private:
  UINT interval_ = 1000;
  bool enabled_ = true;
  bool armed_ = false;  // the system timer runs
  UINT_PTR id_ = 0;
};

// ---- Controls ---------------------------------------------------------------------------

class TTabSheet;

// A child window of a form made from one of the platform's standard or common control
// classes. The form hands it the notifications it gets (WM_COMMAND, WM_NOTIFY, scroll
// messages) by control id. Properties set before the window exists are applied when
// it is made (TForm::Handle makes every control of the form).
class TControl {
 public:
  TControl(TForm* owner, int id, const char* window_class, DWORD style);
  virtual ~TControl();
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  int Id() const { return id_; }
  HWND Handle() const { return hwnd_; }
  void SetBounds(int l, int t, int w, int h);
  void SetCaption(const std::string& text);
  std::string Caption() const;
  void SetEnabled(bool on);
  bool Enabled() const { return enabled_; }
  void SetVisible(bool on);
  bool Visible() const { return visible_; }
  TTabSheet* Page = nullptr;  // the page that shows it, or none
  // The hint: shown as a tooltip when ShowHint is set as the window is made.
  std::string Hint;
  bool ShowHint = false;

  // Makes the window (children of the owner form).
  void CreateHandle(HWND parent);
  // A notification for this control; true when handled.
  virtual bool Notify(UINT msg, WPARAM wp, LPARAM lp);
  // A key pressed while the control has the focus, before the form's dialog keys;
  // true when the control took it.
  virtual bool KeyDown(WPARAM /*key*/) { return false; }
  // Whether Tab and Shift+Tab stop at it (when visible and enabled).
  bool TabStop() const;

 protected:
  virtual void Apply() {}  // puts the held properties into a new window
  virtual HFONT ControlFont();  // the font the window draws in: the form's
  TForm* owner_;
  int id_;
  const char* class_;
  DWORD style_;
  HWND hwnd_ = nullptr;
  int l_ = 0, t_ = 0, w_ = 0, h_ = 0;
  std::string caption_;
  bool enabled_ = true, visible_ = true;
};

class TLabel : public TControl {
 public:
  TLabel(TForm* owner, int id, const std::string& caption);
  // The label's face, size and weight (the colour stays the form's text colour).
  TFont Font;
  // What the caption's underlined letter focuses; none: the next control in tab order.
  TControl* FocusControl = nullptr;

 protected:
  HFONT ControlFont() override;
};

class TButton : public TControl {
 public:
  TButton(TForm* owner, int id, const std::string& caption);
  // Enter on the form clicks the Default button (unless the focus is on another
  // button, which Enter clicks); Esc clicks the Cancel button.
  bool Default = false;
  bool Cancel = false;
  std::function<void()> OnClick;
  void Click() { if (OnClick) OnClick(); }
  bool Notify(UINT msg, WPARAM wp, LPARAM lp) override;

 protected:
  void Apply() override;  // the default button's mark
};

// A check box or a radio button (radio buttons of one form untick each other only
// through their handlers, as the library's own do in one group).
class TCheckBox : public TButton {
 public:
  TCheckBox(TForm* owner, int id, const std::string& caption, bool radio = false);
  bool Checked() const;
  void SetChecked(bool on);
  bool Notify(UINT msg, WPARAM wp, LPARAM lp) override;

 protected:
  void Apply() override;
  bool checked_ = false;
};
using TRadioButton = TCheckBox;

class TEdit : public TControl {
 public:
  TEdit(TForm* owner, int id, DWORD extra_style = 0);
  std::string Text() const { return Caption(); }
  void SetText(const std::string& t) { SetCaption(t); }
  std::function<void()> OnExit;  // the edit lost the focus
  bool Notify(UINT msg, WPARAM wp, LPARAM lp) override;
};

// A drop-down list of fixed items.
class TComboBox : public TControl {
 public:
  TComboBox(TForm* owner, int id, std::vector<std::string> items);
  int ItemIndex() const;
  void SetItemIndex(int i);
  bool Notify(UINT msg, WPARAM wp, LPARAM lp) override;

 protected:
  void Apply() override;
  std::vector<std::string> items_;
  int index_ = -1;
};

class TTrackBar : public TControl {
 public:
  TTrackBar(TForm* owner, int id, int min, int max, bool vertical = false);
  int Position() const;
  void SetPosition(int p);  // held to the range; runs OnChange when it moved
  std::function<void()> OnChange;
  bool Notify(UINT msg, WPARAM wp, LPARAM lp) override;

 protected:
  void Apply() override;
  int min_, max_, pos_;
};

// Arrows that step the number in their buddy edit within a range.
class TUpDown : public TControl {
 public:
  TUpDown(TForm* owner, int id, TEdit* associate, int min, int max);
  int Position() const;
  void SetPosition(int p);
  bool Notify(UINT msg, WPARAM wp, LPARAM lp) override;

 protected:
  void Apply() override;
  TEdit* buddy_;
  int min_, max_, pos_ = 0;
};

// A page of a page control: a caption; the controls whose Page it is show only
// while it is the active page.
class TTabSheet {
 public:
  explicit TTabSheet(std::string caption) : Caption(std::move(caption)) {}
  std::string Caption;
  bool Enabled = true;
};

class TPageControl : public TControl {
 public:
  TPageControl(TForm* owner, int id);
  void AddPage(TTabSheet* page);
  int PageCount() const { return static_cast<int>(pages_.size()); }
  bool HasPage(const TTabSheet* page) const;
  int ActivePageIndex() const { return active_; }
  // Shows the page; an index with no page leaves the active page as it is.
  void SetActivePageIndex(int i);
  void SetPageCaption(int i, const std::string& caption);
  std::function<void()> OnChange;
  bool Notify(UINT msg, WPARAM wp, LPARAM lp) override;

 protected:
  void Apply() override;
  void show_active();
  std::vector<TTabSheet*> pages_;
  int active_ = 0;
};

// A frame with a caption around a group of controls (placed on the form beside it).
class TGroupBox : public TControl {
 public:
  TGroupBox(TForm* owner, int id, const std::string& caption);
};

// A number edit with arrows, held to MinValue .. MaxValue. The arrows are a control of
// their own with the id `arrows_id`.
class TSpinEdit : public TEdit {
 public:
  TSpinEdit(TForm* owner, int id, int arrows_id, int min, int max);
  int MinValue() const { return min_; }
  int MaxValue() const { return max_; }
  // The number in the edit held to the range; text that is no number gives MinValue.
  int Value() const;
  void SetValue(int v);  // held to the range
  void SetBounds(int l, int t, int w, int h);

 private:
  int min_, max_;
  TUpDown arrows_;
};

// The files of one folder that match a mask ("*.jpg"), sorted by name.
class TFileListBox : public TControl {
 public:
  TFileListBox(TForm* owner, int id);
  std::string Mask = "*.*";
  const std::string& Directory() const { return dir_; }
  void SetDirectory(const std::string& dir);  // reads the folder again
  const std::vector<std::string>& Items() const { return items_; }

 protected:
  void Apply() override;
  std::string dir_;
  std::vector<std::string> items_;
};

// The current folder's path from its drive down, indented, then its sub-folders; a
// double click (or Enter) on a line opens that folder.
class TDirectoryListBox : public TControl {
 public:
  TDirectoryListBox(TForm* owner, int id);
  // The current folder, without a final backslash but for a drive's root ("C:\").
  const std::string& Directory() const { return dir_; }
  // Opens the folder when it exists (true); runs OnChange when the folder changed.
  bool SetDirectory(const std::string& dir);
  // Opens the drive's current folder (its root).
  void SetDrive(char drive);
  char Drive() const { return dir_.empty() ? 'C' : dir_[0]; }
  // The lines as shown, and opening one of them.
  const std::vector<std::string>& Items() const { return lines_; }
  void OpenItem(int index);
  std::function<void()> OnChange;
  bool Notify(UINT msg, WPARAM wp, LPARAM lp) override;
  bool KeyDown(WPARAM key) override;  // Enter opens the selected line

 protected:
  void Apply() override;
  void fill();
  std::string dir_;
  std::vector<std::string> lines_, paths_;
};

// The drives of the machine ("c:", "z:"); a change of the choice runs OnChange.
class TDriveComboBox : public TControl {
 public:
  TDriveComboBox(TForm* owner, int id);
  char Drive() const { return drive_; }
  void SetDrive(char d);  // an unknown drive is ignored
  const std::vector<char>& Drives() const { return drives_; }
  std::function<void()> OnChange;
  bool Notify(UINT msg, WPARAM wp, LPARAM lp) override;

 protected:
  void Apply() override;
  std::vector<char> drives_;
  char drive_ = 'C';
};

// A progress gauge, 0 to 100.
class TGauge : public TControl {
 public:
  TGauge(TForm* owner, int id);
  int Progress() const { return progress_; }
  void SetProgress(int p);

 protected:
  void Apply() override;
  int progress_ = 0;
};

// A picture on the form: shows its bitmap at its own size (stretched when Stretch is
// set); OnDblClick and OnMouseDown come from a click on it.
class TImage : public TControl {
 public:
  TImage(TForm* owner, int id);
  ~TImage() override;
  TBitmap& Picture() { return bitmap_; }
  // After the picture changed: shows it again.
  void PictureChanged();
  void BringToFront();
  std::function<void()> OnDblClick;
  std::function<void(TMouseButton, TShiftState, int, int)> OnMouseDown;

 protected:
  void Apply() override;
  static LRESULT CALLBACK image_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  TBitmap bitmap_;
};

// A strip along one edge of the form in which a picture scrolls, one step of `Step`
// pixels every `ScrollInterval` milliseconds while the banner is visible and enabled.
enum class TAlign { None, Top, Bottom, Left, Right };
enum class TScrollDirection { RightToLeft, LeftToRight, BottomToTop, TopToBottom };
class TBanner : public TControl {
 public:
  TBanner(TForm* owner, int id);
  ~TBanner() override;
  TBitmap& Picture() { return bitmap_; }
  TScrollDirection ScrollDirection = TScrollDirection::RightToLeft;
  int ScrollInterval = 1;
  int Step = 1;
  // Places the strip along the edge (the picture's height for Top and Bottom, its width
  // for Left and Right) of the owner's client area.
  void SetAlign(TAlign a);
  TAlign Align() const { return align_; }
  void SetVisible(bool on);
  void SetEnabled(bool on);
  // How far the picture has scrolled (0 .. its length - 1).
  int Offset() const { return offset_; }
  void Scroll();  // one step, then a repaint
  std::function<void(TMouseButton, TShiftState, int, int)> OnMouseDown;

 protected:
  void Apply() override;
  void place();
  void refresh_timer();
  static LRESULT CALLBACK banner_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  void paint(HDC dc);
  TBitmap bitmap_;
  TAlign align_ = TAlign::None;
  int offset_ = 0;
  TTimer timer_;
};

// A conversation with a DDE server. The only servers are the layer's stand-ins: each
// call is recorded as an event ("dde ..."), and a browser's "WWW_OpenURL" request
// opens its address through the desktop's URL handler.
class TDdeClientConv {
 public:
  std::string ServiceApplication;  // recorded; never started
  bool SetLink(const std::string& service, const std::string& topic);
  // The server's answer: "" unless it is a browser's.
  std::string RequestData(const std::string& item);
  void CloseLink();

 private:
  std::string service_, topic_;
  bool open_ = false;
};

// ---- Threads ----------------------------------------------------------------------------

// A worker thread. Execute runs on the new thread once Start is called; Synchronize
// hands a call to the main thread and waits until the main thread's message loop (or
// a WaitFor there) has run it.
class TThread {
 public:
  TThread();
  virtual ~TThread();  // stops and joins the thread when it still runs
  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;

  void Start();
  // Asks the thread to stop: Terminated() turns true and a Rest ends at once.
  void Terminate();
  bool Terminated() const { return terminated_; }
  bool Finished() const { return finished_; }
  // Joins the thread; on the main thread, synchronised calls keep running meanwhile.
  void WaitFor();
  // Terminate, then WaitFor.
  void Stop();

 protected:
  virtual void Execute() = 0;
  void Synchronize(const std::function<void()>& call);
  // Sleeps `ms` milliseconds, or less when a stop is asked for meanwhile, so a pause
  // between steps never holds up the join that ends the thread.
  void Rest(DWORD ms);

 private:
  static DWORD WINAPI thread_main(LPVOID self);
  HANDLE handle_ = nullptr;
  HANDLE stop_ = nullptr;  // set by Terminate (manual reset)
  std::atomic<bool> terminated_{false};
  std::atomic<bool> finished_{false};
};

// Makes a thread object of type T and starts it once it is fully built.
template <class T, class... A>
std::unique_ptr<T> StartThread(A&&... args) {
  auto t = std::make_unique<T>(std::forward<A>(args)...);
  t->Start();
  return t;
}

// Runs the synchronised calls waiting for the main thread; true when one ran.
bool CheckSynchronize();
// True on the thread that made the application (the main thread).
bool IsMainThread();

// ---- Common dialogs ---------------------------------------------------------------------

// The colour dialog: Execute starts with Color and, on OK, leaves the chosen colour
// there (true); Cancel leaves it as it was (false).
class TColorDialog {
 public:
  explicit TColorDialog(TForm* owner = nullptr) : owner_(owner) {}
  TColor Color = clBlack;
  bool Execute();

 private:
  TForm* owner_;
  COLORREF custom_[16] = {};
};

// The folder dialog (directories only): Execute starts at Directory when it names a
// folder and, on OK, leaves the chosen folder's full path there (true).
class TBrowseDirectoryDlg {
 public:
  explicit TBrowseDirectoryDlg(TForm* owner = nullptr) : owner_(owner) {}
  std::string Title;
  std::string Directory;
  bool Execute();

 private:
  TForm* owner_;
};

// ---- Settings ----------------------------------------------------------------------------

// A profile file (Windows path).
class TIniFile {
 public:
  explicit TIniFile(std::string file) : file_(std::move(file)) {}
  const std::string& FileName() const { return file_; }
  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& def) const;
  int ReadInteger(const std::string& section, const std::string& key, int def) const;
  bool ReadBool(const std::string& section, const std::string& key, bool def) const;
  bool ValueExists(const std::string& section, const std::string& key) const;
  bool WriteString(const std::string& section, const std::string& key, const std::string& v);
  bool WriteInteger(const std::string& section, const std::string& key, int v);
  bool WriteBool(const std::string& section, const std::string& key, bool v);

 private:
  std::string file_;
};

// A registry key opened below a root.
class TRegistry {
 public:
  explicit TRegistry(HKEY root = HKEY_CURRENT_USER) : root_(root) {}
  ~TRegistry() { CloseKey(); }
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;

  bool OpenKey(const std::string& key, bool create);
  bool OpenKeyReadOnly(const std::string& key);
  void CloseKey();
  bool ValueExists(const std::string& name) const;
  // The value's type (REG_SZ, REG_DWORD ...); REG_NONE when it is missing.
  DWORD GetDataType(const std::string& name) const;
  // nullopt when missing or of another type.
  std::optional<int> ReadInteger(const std::string& name) const;
  std::optional<std::string> ReadString(const std::string& name) const;
  bool WriteInteger(const std::string& name, int v);
  bool WriteString(const std::string& name, const std::string& v);
  // A key below the open key (else below the root) with all its sub-keys; true when it
  // is gone (also when it never existed).
  bool DeleteKey(const std::string& key);
  bool KeyExists(const std::string& key) const;

 private:
  HKEY root_;
  HKEY key_ = nullptr;
};

}  // namespace vcl
