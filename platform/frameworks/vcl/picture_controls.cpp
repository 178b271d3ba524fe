// Pictures on forms: a still image and a scrolling banner, each a child window of a
// class of its own that paints its bitmap; and the DDE conversation of the browser
// stand-in.
#include <algorithm>

#include "frameworks/vcl/vcl.h"
#include "kernel/eventlog.h"
#include "shell/open_address.h"

namespace vcl {
namespace {

// Draws bitmaps in child windows and records a simulated DDE conversation in the event log. Both
// controls are made on window classes whose procedure is the plain default; Apply then stores the
// object in the window's user data and swaps in a static procedure that finds it there. Painting
// and mouse messages go from that procedure to the object's bitmap and handlers. The banner also
// has a timer that shifts an offset and repaints, and it runs only while the banner is both
// visible and enabled. Destructors clear the user data, which sends later messages to the default
// procedure.
void register_class(const char* name, WNDPROC proc) {
  WNDCLASS wc{};
  // Every control made calls this, so a class that is already there is left as it is.
  if (GetClassInfo(GetModuleHandle(nullptr), name, &wc)) return;
  // Without CS_DBLCLKS the window would get a second WM_LBUTTONDOWN and never WM_LBUTTONDBLCLK,
  // and OnDblClick would not run.
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandle(nullptr);
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = name;
  RegisterClass(&wc);
}

const char* image_class() {
  register_class("TImage", [](HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); });
  return "TImage";
}

const char* banner_class() {
  register_class("TBanner", [](HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); });
  return "TBanner";
}

TMouseButton button_of(UINT msg) {
  return msg == WM_RBUTTONDOWN ? TMouseButton::Right : msg == WM_MBUTTONDOWN ? TMouseButton::Middle : TMouseButton::Left;
}

}  // namespace

// ---- TImage -------------------------------------------------------------------------------

TImage::TImage(TForm* owner, int id) : TControl(owner, id, image_class(), 0) {}

// The window outlives the object by a little (the base destroys it): from here on its
// messages go to the default procedure.
TImage::~TImage() {
  if (hwnd_ && IsWindow(hwnd_)) SetWindowLongPtr(hwnd_, GWLP_USERDATA, 0);
}

// The object pointer goes in before the procedure, so image_proc finds it from its first message
// on. The earlier procedure is not kept: image_proc falls back to DefWindowProc itself.
void TImage::Apply() {
  SetWindowLongPtr(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtr(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TImage::image_proc));
}

void TImage::PictureChanged() {
  if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

void TImage::BringToFront() {
  if (hwnd_) SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// Static, as Windows calls it without an object; a null pointer in the user data means the object
// is not attached or is already going.
LRESULT CALLBACK TImage::image_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* self = reinterpret_cast<TImage*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProc(hwnd, msg, wp, lp);
  switch (msg) {
    case WM_PAINT: {
      // BeginPaint and EndPaint run even with an empty bitmap, because they validate the window;
      // without them WM_PAINT would keep coming.
      PAINTSTRUCT ps{};
      HDC dc = BeginPaint(hwnd, &ps);
      if (!self->bitmap_.Empty()) self->bitmap_.DrawOn(dc, Rect(0, 0, self->bitmap_.Width(), self->bitmap_.Height()));
      EndPaint(hwnd, &ps);
      return 0;
    }
    // Answering 1 tells Windows that the background is dealt with, so no erase flashes before the
    // picture is drawn.
    case WM_ERASEBKGND:
      return 1;
    case WM_LBUTTONDBLCLK:
      if (self->OnDblClick) self->OnDblClick();
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      // The cast to short keeps the sign of the coordinates, which can be negative while the mouse
      // is captured.
      if (self->OnMouseDown)
        self->OnMouseDown(button_of(msg), static_cast<TShiftState>(wp), static_cast<short>(LOWORD(lp)),
                          static_cast<short>(HIWORD(lp)));
      return 0;
    default:
      return DefWindowProc(hwnd, msg, wp, lp);
  }
}

// ---- TBanner ------------------------------------------------------------------------------

TBanner::TBanner(TForm* owner, int id) : TControl(owner, id, banner_class(), 0) {
  // A banner starts hidden with its timer off; SetVisible(true) places it and starts the
  // scrolling.
  visible_ = false;
  timer_.SetEnabled(false);
  timer_.OnTimer = [this] { Scroll(); };
}

TBanner::~TBanner() {
  if (hwnd_ && IsWindow(hwnd_)) SetWindowLongPtr(hwnd_, GWLP_USERDATA, 0);
}

void TBanner::Apply() {
  SetWindowLongPtr(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtr(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TBanner::banner_proc));
  place();
  refresh_timer();
}

// Fits the strip to one edge of the parent's client area: full length along the edge, the bitmap's
// own size across it. With a 400 x 300 client area and a 200 x 40 bitmap, Bottom gives
// SetBounds(0, 260, 400, 40). None keeps the bounds already set.
void TBanner::place() {
  HWND parent = hwnd_ ? GetParent(hwnd_) : nullptr;
  RECT r{};
  if (parent) GetClientRect(parent, &r);
  int w = r.right - r.left, h = r.bottom - r.top;
  int bw = bitmap_.Width(), bh = bitmap_.Height();
  switch (align_) {
    case TAlign::Top: SetBounds(0, 0, w, bh); break;
    case TAlign::Bottom: SetBounds(0, h - bh, w, bh); break;
    case TAlign::Left: SetBounds(0, 0, bw, h); break;
    case TAlign::Right: SetBounds(w - bw, 0, bw, h); break;
    case TAlign::None: break;
  }
}

void TBanner::SetAlign(TAlign a) {
  align_ = a;
  place();
  if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

void TBanner::SetVisible(bool on) {
  TControl::SetVisible(on);
  if (on) place();
  refresh_timer();
}

void TBanner::SetEnabled(bool on) {
  TControl::SetEnabled(on);
  refresh_timer();
}

// Each change of visibility or enabling ends here. ScrollInterval is read at this point, so a new
// value takes effect at the next such call; values below 1 count as 1.
void TBanner::refresh_timer() {
  timer_.SetInterval(static_cast<UINT>(std::max(ScrollInterval, 1)));
  timer_.SetEnabled(visible_ && enabled_);
}

void TBanner::Scroll() {
  bool vertical = ScrollDirection == TScrollDirection::TopToBottom || ScrollDirection == TScrollDirection::BottomToTop;
  int length = vertical ? bitmap_.Height() : bitmap_.Width();
  if (length <= 0) return;
  bool forward = ScrollDirection == TScrollDirection::LeftToRight || ScrollDirection == TScrollDirection::TopToBottom;
  // The double remainder keeps the offset in 0 to length - 1 when going backwards too, as % keeps
  // the sign in C++: with length 100, offset 0 and Step 3, -3 becomes 97.
  offset_ = ((offset_ + (forward ? Step : -Step)) % length + length) % length;
  if (hwnd_) {
    // Draws at once instead of invalidating, so a step does not wait for a WM_PAINT.
    HDC dc = GetDC(hwnd_);
    paint(dc);
    ReleaseDC(hwnd_, dc);
  }
}

// The picture repeated along the strip, shifted by the offset: moving right (or down)
// when scrolling that way.
void TBanner::paint(HDC dc) {
  RECT r{};
  GetClientRect(hwnd_, &r);
  int bw = bitmap_.Width(), bh = bitmap_.Height();
  // A zero size would also keep the loops below from advancing.
  if (bw <= 0 || bh <= 0) return;
  bool vertical = ScrollDirection == TScrollDirection::TopToBottom || ScrollDirection == TScrollDirection::BottomToTop;
  if (vertical) {
    for (int y = offset_ - bh; y < r.bottom; y += bh) bitmap_.DrawOn(dc, Rect(0, y, bw, y + bh));
  } else {
    // Starting one picture before the offset covers the left edge. With a width of 100, an offset
    // of 30 and a strip of 250, copies start at -70, 30, 130 and 230.
    for (int x = offset_ - bw; x < r.right; x += bw) bitmap_.DrawOn(dc, Rect(x, 0, x + bw, bh));
  }
}

LRESULT CALLBACK TBanner::banner_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* self = reinterpret_cast<TBanner*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProc(hwnd, msg, wp, lp);
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC dc = BeginPaint(hwnd, &ps);
      self->paint(dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      if (self->OnMouseDown)
        self->OnMouseDown(button_of(msg), static_cast<TShiftState>(wp), static_cast<short>(LOWORD(lp)),
                          static_cast<short>(HIWORD(lp)));
      return 0;
    default:
      return DefWindowProc(hwnd, msg, wp, lp);
  }
}

// ---- TDdeClientConv -----------------------------------------------------------------------

bool TDdeClientConv::SetLink(const std::string& service, const std::string& topic) {
  // No real conversation is opened: the names are kept for the later log entries, and the link
  // always succeeds.
  service_ = service;
  topic_ = topic;
  open_ = true;
  plat::event("dde link " + service + " " + topic);
  return true;
}

// The answer is always empty, with or without a link; what counts is the log entry and, for one
// topic, the opened address. An item without a comma is taken whole, since substr accepts npos as
// the length.
std::string TDdeClientConv::RequestData(const std::string& item) {
  if (!open_) return {};
  plat::event("dde request " + service_ + " " + topic_ + " " + item);
  // A browser opens the address before the first comma of the item.
  if (topic_ == "WWW_OpenURL") plat::shell::open_address(item.substr(0, item.find(',')));
  return {};
}

void TDdeClientConv::CloseLink() {
  // Closing again logs nothing.
  if (open_) plat::event("dde close " + service_ + " " + topic_);
  open_ = false;
}

}  // namespace vcl
