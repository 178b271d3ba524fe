// The run time's numbers, errors, End, the application, DoEvents, pictures, registry
// settings and message boxes.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>

#include "frameworks/forms/forms.h"
#include "frameworks/forms/forms_internal.h"
#include "frameworks/forms/picture_codecs.h"
#include "gdi/dib.h"
#include "gdi/pictures/pictures.h"
#include "kernel/paths.h"
#include "kernel/state.h"

namespace forms {

// ---- Units and numbers ----------------------------------------------------------------

int TwipsPerPixelX() { return kTwipsPerPixel; }
int TwipsPerPixelY() { return kTwipsPerPixel; }
int ScreenWidth() { return GetSystemMetrics(SM_CXSCREEN) * kTwipsPerPixel; }
int ScreenHeight() { return GetSystemMetrics(SM_CYSCREEN) * kTwipsPerPixel; }

int TwipsToPixels(int twips) {
  return twips >= 0 ? twips / kTwipsPerPixel : -((-twips + kTwipsPerPixel - 1) / kTwipsPerPixel);
}

double Int(double v) { return std::floor(v); }

namespace {

// Nearest whole number, halves to the even one.
double round_half_even(double v) {
  double f = std::floor(v);
  double d = v - f;
  if (d > 0.5) return f + 1;
  if (d < 0.5) return f;
  return std::fmod(f, 2.0) == 0 ? f : f + 1;
}

std::uint32_t rnd_state = 0x50000;

}  // namespace

std::int16_t CInt(double v) {
  double r = round_half_even(v);
  if (!(r >= -32768 && r <= 32767)) Raise(6);
  return static_cast<std::int16_t>(r);
}

std::int32_t CLng(double v) {
  double r = round_half_even(v);
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) Raise(6);
  return static_cast<std::int32_t>(r);
}

std::string LCase(const std::string& text) {
  std::string low(text);
  for (char& c : low)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return low;
}

int InStr(const std::string& text, const std::string& what, int start) {
  if (start < 1) Raise(5);
  if (static_cast<std::size_t>(start - 1) > text.size()) return 0;
  const std::size_t at = text.find(what, static_cast<std::size_t>(start - 1));
  return at == std::string::npos ? 0 : static_cast<int>(at + 1);
}

float Rnd() {
  rnd_state = (rnd_state * 1140671485u + 12820163u) & 0xFFFFFFu;
  return static_cast<float>(rnd_state) / 16777216.0f;
}

void Randomize(double seed) {
  std::uint64_t bits;
  std::memcpy(&bits, &seed, sizeof bits);
  std::uint32_t hi = static_cast<std::uint32_t>(bits >> 32);
  std::uint32_t mixed = ((hi & 0xFFFF) ^ (hi >> 16)) << 8;
  rnd_state = (rnd_state & 0xFFu) | (mixed & 0xFFFF00u);
}

void Randomize() {
  SYSTEMTIME t{};
  GetLocalTime(&t);
  double seconds = t.wHour * 3600.0 + t.wMinute * 60.0 + t.wSecond + t.wMilliseconds / 1000.0;
  Randomize(static_cast<float>(seconds));
}

std::uint32_t RndState() { return rnd_state; }
void SetRndState(std::uint32_t s) { rnd_state = s & 0xFFFFFFu; }

// ---- Errors, End ------------------------------------------------------------------------

namespace {

const char* error_text(int n) {
  switch (n) {
    case 5: return "Invalid procedure call or argument";
    case 6: return "Overflow";
    case 7: return "Out of memory";
    case 9: return "Subscript out of range";
    case 13: return "Type mismatch";
    case 53: return "File not found";
    case 75: return "Path/File access error";
    case 380: return "Invalid property value";
    case 481: return "Invalid picture";
    default: return "Application-defined or object-defined error";
  }
}

}  // namespace

RuntimeError::RuntimeError(int number, const std::string& text)
    : std::runtime_error(text.empty() ? error_text(number) : text), number_(number) {}

void Raise(int number) { throw RuntimeError(number); }

void End() { throw EndProgram{0}; }

// ---- The application ----------------------------------------------------------------------

namespace {

const char kAppClass[] = "FormsRunTimeApp";

struct AppState {
  std::string command;
  std::string title;
  bool prev_instance = false;
  HWND window = nullptr;
};

AppState& app() {
  static AppState s;
  return s;
}

std::string module_path() {
  char buf[MAX_PATH] = {};
  DWORD n = GetModuleFileName(nullptr, buf, sizeof buf);
  return std::string(buf, n);
}

LRESULT CALLBACK app_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_TIMER) {
    detail::fire_timer(wp);
    return 0;
  }
  if (msg == detail::kPictureDecodedMessage) {
    detail::deliver_decoded_pictures();
    return 0;
  }
  return DefWindowProc(hwnd, msg, wp, lp);
}

}  // namespace

HWND detail::app_window() {
  AppState& a = app();
  if (!a.window || !IsWindow(a.window)) {
    WNDCLASS wc{};
    wc.lpfnWndProc = app_proc;
    wc.hInstance = GetModuleHandle(nullptr);
    wc.lpszClassName = kAppClass;
    RegisterClass(&wc);
    a.window = CreateWindowEx(0, kAppClass, App::EXEName().c_str(), WS_POPUP, 0, 0, 0, 0, nullptr,
                              nullptr, wc.hInstance, nullptr);
  }
  return a.window;
}

HWND detail::app_window_if_any() {
  AppState& a = app();
  return a.window && IsWindow(a.window) ? a.window : nullptr;
}

std::string App::Path() {
  std::string p = module_path();
  auto cut = p.find_last_of("\\/");
  return cut == std::string::npos ? std::string() : p.substr(0, cut);
}

std::string App::EXEName() {
  std::string p = module_path();
  auto cut = p.find_last_of("\\/");
  std::string name = cut == std::string::npos ? p : p.substr(cut + 1);
  auto dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

bool App::PrevInstance() { return app().prev_instance; }

std::string& App::Title() {
  if (app().title.empty()) app().title = EXEName();
  return app().title;
}

std::string Command() { return app().command; }

int RunProgram(const char* cmd_line, const std::function<void()>& start) {
  AppState& a = app();
  a.command = cmd_line ? cmd_line : "";
  // Another instance shows its application window under the same name. Ours is made
  // first without the name (a program that has no window yet sees no other program's).
  if (a.window && !IsWindow(a.window)) a.window = nullptr;
  bool first_start = !a.window;
  HWND own = detail::app_window();
  if (first_start) {
    SetWindowText(own, "");
    a.prev_instance = FindWindow(kAppClass, App::EXEName().c_str()) != nullptr;
    SetWindowText(own, App::EXEName().c_str());
  }
  int code = 0;
  try {
    start();
    MSG msg{};
    while (detail::loaded_count() > 0) {
      if (GetMessage(&msg, nullptr, 0, 0) <= 0) break;
      if (!PreTranslate(msg)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
      detail::focus_moved();
    }
  } catch (const EndProgram& e) {
    code = e.code;
  }
  // End and the end of the loop leave no form behind, and run no Unload event.
  for (Form* f : AllForms()) f->destroy_window();
  if (a.window) {
    DestroyWindow(a.window);
    a.window = nullptr;
  }
  return code;
}

int DoEvents() {
  MSG msg{};
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (!PreTranslate(msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    detail::focus_moved();
  }
  detail::focus_moved();  // the focus a handler that called DoEvents moved
  return detail::loaded_count();
}

// ---- Pictures ---------------------------------------------------------------------------

struct Picture::Data {
  HBITMAP bmp = nullptr;
  HBITMAP mask = nullptr;  // 1 where a bitmap is transparent (GIF pictures)
  HICON icon = nullptr;
  plat::gdi::WinMetafile metafile;  // played at the picture's size when drawn
  int w = 0, h = 0;
  ~Data() {
    if (bmp) DeleteObject(bmp);
    if (mask) DeleteObject(mask);
    if (icon) DestroyIcon(icon);
  }
};

int Picture::WidthPixels() const { return data_ ? data_->w : 0; }
int Picture::HeightPixels() const { return data_ ? data_->h : 0; }
HBITMAP Picture::Bitmap() const { return data_ ? data_->bmp : nullptr; }
HICON Picture::Icon() const { return data_ ? data_->icon : nullptr; }

Picture Picture::FromBitmap(HBITMAP bmp) {
  Picture p;
  if (!bmp) return p;
  BITMAP info{};
  GetObject(bmp, sizeof info, &info);
  p.data_ = std::make_shared<Data>();
  p.data_->bmp = bmp;
  p.data_->w = info.bmWidth;
  p.data_->h = info.bmHeight;
  return p;
}

void Picture::Draw(HDC dc, int x, int y) const {
  if (!data_) return;
  if (data_->bmp) {
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, data_->mask ? data_->mask : data_->bmp);
    if (data_->mask) {
      // Transparent pixels are black in the bitmap: keep the screen under the mask,
      // then add the picture's colours.
      // The mask's bits become colours through the DC's text (0) and background (1).
      COLORREF text = SetTextColor(dc, RGB(0, 0, 0)), back = SetBkColor(dc, RGB(255, 255, 255));
      BitBlt(dc, x, y, data_->w, data_->h, mem, 0, 0, SRCAND);
      SetTextColor(dc, text);
      SetBkColor(dc, back);
      SelectObject(mem, data_->bmp);
      BitBlt(dc, x, y, data_->w, data_->h, mem, 0, 0, SRCPAINT);
    } else {
      BitBlt(dc, x, y, data_->w, data_->h, mem, 0, 0, SRCCOPY);
    }
    SelectObject(mem, old);
    DeleteDC(mem);
  } else if (!data_->metafile.empty()) {
    data_->metafile.play(dc, RECT{x, y, x + data_->w, y + data_->h});
  } else if (data_->icon) {
    DrawIconEx(dc, x, y, data_->icon, data_->w, data_->h, 0, nullptr, DI_NORMAL);
  }
}

namespace {

std::uint32_t le32(const std::string& b, size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
  return v;
}

// A BMP file's bytes as a bitmap in the screen's format; null when they are no BMP.
HBITMAP bitmap_from_bmp(const std::string& b) {
  if (b.size() < 14 + 40 || b[0] != 'B' || b[1] != 'M') return nullptr;
  std::uint32_t bits_at = le32(b, 10);
  std::uint32_t header = le32(b, 14);
  if (header < 40 || 14 + header > b.size() || bits_at >= b.size() || bits_at < 14 + header)
    return nullptr;
  // The header is read by copy: it lies at an offset the structure's alignment does not allow.
  BITMAPINFOHEADER info{};
  std::memcpy(&info, b.data() + 14, sizeof info);
  LONG w = info.biWidth, h = info.biHeight;
  WORD bpp = info.biBitCount;
  if (h == std::numeric_limits<LONG>::min() || !plat::gdi::picture_size_ok(w, std::abs(h))) return nullptr;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return nullptr;
  if (info.biCompression != BI_RGB) return nullptr;
  // The colour table must lie in the file: the reader takes it right after the header.
  std::uint64_t colours = bpp <= 8 ? (info.biClrUsed && info.biClrUsed < (1u << bpp) ? info.biClrUsed : (1u << bpp)) : 0;
  if (14 + static_cast<std::uint64_t>(header) + colours * 4 > b.size()) return nullptr;
  std::uint64_t stride = (static_cast<std::uint64_t>(w) * bpp + 31) / 32 * 4;
  if (stride * static_cast<std::uint64_t>(std::abs(h)) > b.size() - bits_at) return nullptr;
  // The copy keeps the header aligned for the GDI calls.
  std::string copy = b.substr(14);
  const auto* hdr = reinterpret_cast<const BITMAPINFO*>(copy.data());
  HDC screen = GetDC(nullptr);
  HBITMAP bmp = CreateDIBitmap(screen, &hdr->bmiHeader, CBM_INIT, copy.data() + (bits_at - 14), hdr,
                               DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  return bmp;
}

std::uint16_t le16(const std::string& b, size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

// The first image of an .ICO file's bytes (the DIB form: a colour image of 1 to 32
// bits and its mask); null for anything else.
HICON icon_from_ico(const std::string& b) {
  if (b.size() < 6 + 16 || le16(b, 0) != 0 || le16(b, 2) != 1 || le16(b, 4) == 0) return nullptr;
  std::uint32_t size = le32(b, 6 + 8), at = le32(b, 6 + 12);
  if (at > b.size() || size > b.size() - at || size < 40 || le32(b, at) != 40) return nullptr;
  int w = static_cast<int>(le32(b, at + 4)), h2 = static_cast<int>(le32(b, at + 8));
  unsigned bpp = le16(b, at + 14);
  std::uint32_t used = le32(b, at + 32);
  if (w <= 0 || w > 1024 || h2 <= 0 || h2 > 2048 || h2 % 2 != 0 || le32(b, at + 16) != BI_RGB) return nullptr;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return nullptr;
  int h = h2 / 2;
  size_t colours = bpp <= 8 ? (used && used < (1u << bpp) ? used : (1u << bpp)) : 0;
  size_t stride = (static_cast<size_t>(w) * bpp + 31) / 32 * 4;
  size_t mask_stride = (static_cast<size_t>(w) + 31) / 32 * 4;
  size_t bits = at + 40 + colours * 4;
  if (bits - at + (stride + mask_stride) * static_cast<size_t>(h) > size) return nullptr;
  // The colour image: the file's header with the height of one image.
  std::string info(40 + 256 * 4, '\0');
  info.replace(0, 40 + colours * 4, b, at, 40 + colours * 4);
  auto* bi = reinterpret_cast<BITMAPINFO*>(info.data());
  bi->bmiHeader.biHeight = h;
  bi->bmiHeader.biSizeImage = 0;
  bi->bmiHeader.biClrUsed = static_cast<DWORD>(colours);
  HDC screen = GetDC(nullptr);
  HBITMAP colour = CreateDIBitmap(screen, &bi->bmiHeader, CBM_INIT, b.data() + bits, bi, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  if (!colour) return nullptr;
  // The mask: bottom-up rows padded to 4 bytes in the file, top-down rows padded to 2
  // bytes in a monochrome bitmap.
  size_t mono_stride = (static_cast<size_t>(w) + 15) / 16 * 2;
  std::string mono(mono_stride * static_cast<size_t>(h), '\0');
  const char* mask = b.data() + bits + stride * static_cast<size_t>(h);
  for (int y = 0; y < h; ++y)
    mono.replace(mono_stride * static_cast<size_t>(y), mono_stride, mask + mask_stride * static_cast<size_t>(h - 1 - y),
                 mono_stride);
  HBITMAP mono_bmp = CreateBitmap(w, h, 1, 1, mono.data());
  ICONINFO ii{TRUE, 0, 0, mono_bmp, colour};
  HICON icon = CreateIconIndirect(&ii);
  DeleteObject(mono_bmp);
  DeleteObject(colour);
  return icon;
}

}  // namespace

// What the slow kinds decode to before any GDI object exists: memory only, so that a
// worker thread can make it.
struct DecodedPicture {
  bool png = false, ok = false;
  int error = 0;                    // the run time's error when decoding threw (7: out of memory)
  plat::gdi::RasterPicture raster;  // raster kinds; for a PNG its pixels
};

bool detail::decode_true_colour_bmp(const std::string& b, plat::gdi::RasterPicture& out) {
  if (b.size() < 14 + 40 || b[0] != 'B' || b[1] != 'M') return false;
  BITMAPINFOHEADER info{};
  std::memcpy(&info, b.data() + 14, sizeof info);
  std::uint32_t bits_at = le32(b, 10);
  LONG w = info.biWidth, h = info.biHeight;
  if (info.biSize < 40 || 14 + info.biSize > b.size() || bits_at >= b.size() || bits_at < 14 + info.biSize) return false;
  if ((info.biBitCount != 24 && info.biBitCount != 32) || info.biCompression != BI_RGB) return false;
  if (h == std::numeric_limits<LONG>::min() || !plat::gdi::picture_size_ok(w, std::abs(h))) return false;
  const int bytes = info.biBitCount / 8, rows = std::abs(h);
  const std::uint64_t stride = (static_cast<std::uint64_t>(w) * info.biBitCount + 31) / 32 * 4;
  if (stride * static_cast<std::uint64_t>(rows) > b.size() - bits_at) return false;
  out.w = w;
  out.h = rows;
  out.pixels.assign(static_cast<std::size_t>(w) * rows, 0);
  const auto* bits = reinterpret_cast<const std::uint8_t*>(b.data()) + bits_at;
  for (int y = 0; y < rows; ++y) {
    const std::uint8_t* src = bits + stride * static_cast<std::uint64_t>(h > 0 ? rows - 1 - y : y);
    std::uint32_t* dst = out.pixels.data() + static_cast<std::size_t>(y) * w;
    for (LONG x = 0; x < w; ++x, src += bytes) dst[x] = std::uint32_t{src[2]} << 16 | std::uint32_t{src[1]} << 8 | src[0];
  }
  return true;
}

namespace {

std::mutex hook_mutex;
std::function<void(const std::string&)>& decode_hook() {
  static auto* hook = new std::function<void(const std::string&)>;
  return *hook;
}

bool true_colour_bmp(const std::string& b) {
  if (b.size() < 14 + 40 || b[0] != 'B' || b[1] != 'M') return false;
  BITMAPINFOHEADER info{};
  std::memcpy(&info, b.data() + 14, sizeof info);
  return (info.biBitCount == 24 || info.biBitCount == 32) && info.biCompression == BI_RGB;
}

// The kinds whose decoding takes long on big pictures.
bool slow_kind(const std::string& bytes) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  switch (plat::gdi::sniff_picture(data, bytes.size())) {
    case plat::gdi::PictureKind::Gif:
    case plat::gdi::PictureKind::Jpeg:
    case plat::gdi::PictureKind::Tga:
    case plat::gdi::PictureKind::Pcx:
    case plat::gdi::PictureKind::Tiff:
    case plat::gdi::PictureKind::Psd:
    case plat::gdi::PictureKind::Pcd:
    case plat::gdi::PictureKind::Eps:  // rendered by another process
      return true;
    case plat::gdi::PictureKind::Bmp:
      return true_colour_bmp(bytes);
    default:
      return bytes.compare(0, 4, "\x89PNG") == 0;
  }
}

DecodedPicture decode_slow_or_throw(const std::string& bytes) {
  DecodedPicture d;
  std::function<void(const std::string&)> hook;
  {
    std::lock_guard g(hook_mutex);
    hook = decode_hook();
  }
  if (hook) hook(bytes);
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const auto kind = plat::gdi::sniff_picture(data, bytes.size());
  d.png = bytes.compare(0, 4, "\x89PNG") == 0 && kind != plat::gdi::PictureKind::Jpeg &&
          kind != plat::gdi::PictureKind::Gif;
  if (d.png) {
    d.ok = detail::decode_png(bytes, d.raster.w, d.raster.h, d.raster.pixels);
  } else if (kind == plat::gdi::PictureKind::Bmp) {
    d.ok = detail::decode_true_colour_bmp(bytes, d.raster);
  } else {
    d.ok = kind == plat::gdi::PictureKind::Gif    ? plat::gdi::decode_gif(data, bytes.size(), d.raster)
           : kind == plat::gdi::PictureKind::Jpeg ? plat::gdi::decode_jpeg(data, bytes.size(), d.raster)
           : kind == plat::gdi::PictureKind::Eps  ? plat::gdi::decode_eps(data, bytes.size(), d.raster)
                                                  : plat::gdi::decode_av_picture(data, bytes.size(), kind, d.raster);
  }
  return d;
}

// The same, never throwing: a decoding that throws ends with the run time's error.
DecodedPicture decode_slow(const std::string& bytes) {
  DecodedPicture failed;
  try {
    return decode_slow_or_throw(bytes);
  } catch (const std::bad_alloc&) {
    failed.error = 7;
  } catch (const std::exception&) {
    failed.error = 481;
  }
  return failed;
}

}  // namespace

void detail::set_decode_hook(std::function<void(const std::string& bytes)> hook) {
  std::lock_guard g(hook_mutex);
  decode_hook() = std::move(hook);
}

Picture picture_from_decoded(const DecodedPicture& d) {
  if (d.error) Raise(d.error);
  if (!d.ok) Raise(481);
  if (d.png) {
    HBITMAP bmp = detail::bitmap_from_pixels(d.raster.w, d.raster.h, d.raster.pixels);
    if (!bmp) Raise(481);
    return Picture::FromBitmap(bmp);
  }
  HBITMAP bmp = plat::gdi::bitmap_from_raster(d.raster);
  if (!bmp) Raise(481);
  Picture p = Picture::FromBitmap(bmp);
  p.data_->mask = plat::gdi::mask_from_raster(d.raster);
  return p;
}

Picture LoadPictureBytes(const std::string& bytes) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  if (slow_kind(bytes)) return picture_from_decoded(decode_slow(bytes));
  switch (plat::gdi::sniff_picture(data, bytes.size())) {
    case plat::gdi::PictureKind::Wmf: {
      Picture p;
      p.data_ = std::make_shared<Picture::Data>();
      if (!p.data_->metafile.read(data, bytes.size())) Raise(481);
      p.data_->w = p.data_->metafile.width();
      p.data_->h = p.data_->metafile.height();
      return p;
    }
    default:
      break;
  }
  if (HBITMAP bmp = bitmap_from_bmp(bytes)) return Picture::FromBitmap(bmp);
  if (HICON icon = icon_from_ico(bytes)) {
    ICONINFO ii{};
    int w = 32, h = 32;
    if (GetIconInfo(icon, &ii)) {
      BITMAP bm{};
      if (ii.hbmColor && GetObject(ii.hbmColor, sizeof bm, &bm)) w = bm.bmWidth, h = bm.bmHeight;
      if (ii.hbmColor) DeleteObject(ii.hbmColor);
      if (ii.hbmMask) DeleteObject(ii.hbmMask);
    }
    return Picture::FromIcon(icon, w, h);
  }
  Raise(481);
}

namespace {

std::string read_picture_file(const std::string& path) {
  HANDLE f = CreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) Raise(53);
  std::string bytes;
  DWORD size = GetFileSize(f, nullptr);
  if (size != INVALID_FILE_SIZE) bytes.reserve(size);
  char buf[65536];
  DWORD got = 0;
  while (ReadFile(f, buf, sizeof buf, &got, nullptr) && got > 0) bytes.append(buf, got);
  CloseHandle(f);
  return bytes;
}

// One decoding handed to a worker thread, shared by every load of its file until one
// takes its result; whoever ends last frees it.
struct DecodeJob {
  std::string file;   // the file's host path: the same for every spelling of its name
  std::string bytes;  // until decoded
  DecodedPicture decoded;
  HANDLE done = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  // Guarded by the decodes' lock.
  bool finished = false;
  HWND notify = nullptr;  // the application window to tell when it finishes
  ~DecodeJob() {
    if (done) CloseHandle(done);
  }
};

// Decodings under way, and finished ones that no load has taken yet. A load given up
// (input came first) leaves its decoding running; the next load of that file takes it
// up, so a file has at most one decoding at a time.
struct Decodes {
  std::mutex m;
  std::vector<std::shared_ptr<DecodeJob>> jobs;
};

Decodes& decodes() {
  static Decodes* d = [] {
    auto* x = new Decodes;
    plat::on_reset([x] {
      std::lock_guard g(x->m);
      x->jobs.clear();
    });
    return x;
  }();
  return *d;
}

DWORD WINAPI decode_worker(LPVOID p) {
  std::unique_ptr<std::shared_ptr<DecodeJob>> hold(static_cast<std::shared_ptr<DecodeJob>*>(p));
  DecodeJob& job = **hold;
  DecodedPicture d;
  try {
    d = decode_slow(job.bytes);
  } catch (...) {
    d = DecodedPicture{};
    d.error = 481;
  }
  HWND notify = nullptr;
  {
    std::lock_guard g(decodes().m);
    job.decoded = std::move(d);
    std::string().swap(job.bytes);
    job.finished = true;
    notify = job.notify;
  }
  SetEvent(job.done);
  if (notify) PostMessage(notify, detail::kPictureDecodedMessage, 0, 0);
  return 0;
}

std::string file_of(const std::string& path) {
  auto host = plat::paths::to_host(path);
  return host ? host->string() : path;
}

// The decoding of a file's picture: one under way (or finished, not yet taken) is
// taken up; else the file is read and, for a slow kind, a decoding starts on a worker.
// No job (with the bytes) for the kinds decoded on the caller's thread.
struct Found {
  std::shared_ptr<DecodeJob> job;
  std::string bytes;
};

Found find_or_start(const std::string& path) {
  const std::string file = file_of(path);
  Decodes& ds = decodes();
  auto of_file = [&]() -> std::shared_ptr<DecodeJob> {
    for (auto& j : ds.jobs)
      if (j->file == file) return j;
    return nullptr;
  };
  {
    std::lock_guard g(ds.m);
    if (auto j = of_file()) return {j, {}};
  }
  Found f;
  f.bytes = read_picture_file(path);
  if (!slow_kind(f.bytes)) return f;
  auto job = std::make_shared<DecodeJob>();
  if (!job->done) return f;
  job->file = file;
  job->bytes = std::move(f.bytes);
  {
    std::lock_guard g(ds.m);
    if (auto j = of_file()) return {j, {}};
    // Results that no load took are of no more use once another file is decoding.
    ds.jobs.erase(std::remove_if(ds.jobs.begin(), ds.jobs.end(), [](const auto& j) { return j->finished; }),
                  ds.jobs.end());
    ds.jobs.push_back(job);
  }
  auto* hold = new std::shared_ptr<DecodeJob>(job);
  HANDLE worker = CreateThread(nullptr, 0, decode_worker, hold, 0, nullptr);
  if (!worker) {
    delete hold;
    {
      std::lock_guard g(ds.m);
      ds.jobs.erase(std::find(ds.jobs.begin(), ds.jobs.end(), job));
    }
    f.bytes = std::move(job->bytes);
    return f;
  }
  CloseHandle(worker);
  f.job = std::move(job);
  return f;
}

// A finished decoding's result is taken: the next load of its file decodes afresh.
Picture take(const std::shared_ptr<DecodeJob>& job) {
  Decodes& ds = decodes();
  {
    std::lock_guard g(ds.m);
    auto it = std::find(ds.jobs.begin(), ds.jobs.end(), job);
    if (it != ds.jobs.end()) ds.jobs.erase(it);
  }
  return picture_from_decoded(job->decoded);
}

}  // namespace

Picture LoadPicture(const std::string& path) {
  if (path.empty()) return Picture();
  // The kind comes from the bytes, not the name.
  return LoadPictureBytes(read_picture_file(path));
}

std::optional<Picture> LoadPictureUnlessInput(const std::string& path) {
  if (path.empty()) return Picture();
  Found f = find_or_start(path);
  if (!f.job) return LoadPictureBytes(f.bytes);
  if (MsgWaitForMultipleObjects(1, &f.job->done, FALSE, INFINITE, QS_INPUT) != WAIT_OBJECT_0) return std::nullopt;
  return take(f.job);
}

// ---- Pictures loaded in the background ----------------------------------------------------

struct PictureLoad::Wait {
  std::shared_ptr<DecodeJob> job;  // null once delivered or given up
  PictureLoad::Ready ready;
};

namespace {

// The loads waiting for their decoding, on the run time's thread.
std::vector<std::shared_ptr<PictureLoad::Wait>>& waiting_loads() {
  static auto* w = new std::vector<std::shared_ptr<PictureLoad::Wait>>;
  return *w;
}

}  // namespace

void detail::deliver_decoded_pictures() {
  auto& waiting = waiting_loads();
  const auto now = waiting;  // a `ready` may start or give up loads
  for (const auto& w : now) {
    if (!w->job) continue;
    {
      std::lock_guard g(decodes().m);
      if (!w->job->finished) continue;
    }
    std::shared_ptr<DecodeJob> job = std::move(w->job);
    PictureLoad::Ready ready = std::move(w->ready);
    waiting.erase(std::find(waiting.begin(), waiting.end(), w));
    Picture picture;
    int error = 0;
    try {
      picture = take(job);
    } catch (const RuntimeError& e) {
      error = e.Number();
    }
    if (ready) ready(picture, error);
  }
}

PictureLoad::~PictureLoad() { Cancel(); }

void PictureLoad::Start(const std::string& path, Ready ready) {
  Cancel();
  Found f;
  Picture picture;
  int error = 0;
  try {
    if (!path.empty()) f = find_or_start(path);
    if (!f.job && !path.empty()) picture = LoadPictureBytes(f.bytes);
  } catch (const RuntimeError& e) {
    f.job.reset();
    error = e.Number();
  }
  if (!f.job) {
    if (ready) ready(picture, error);
    return;
  }
  wait_ = std::make_shared<Wait>();
  wait_->job = f.job;
  wait_->ready = std::move(ready);
  waiting_loads().push_back(wait_);
  HWND app = detail::app_window();
  bool finished;
  {
    std::lock_guard g(decodes().m);
    f.job->notify = app;
    finished = f.job->finished;
  }
  if (finished) PostMessage(app, detail::kPictureDecodedMessage, 0, 0);
}

void PictureLoad::Cancel() {
  if (!wait_) return;
  auto& waiting = waiting_loads();
  auto it = std::find(waiting.begin(), waiting.end(), wait_);
  if (it != waiting.end()) waiting.erase(it);
  wait_->job.reset();
  wait_->ready = nullptr;
  wait_.reset();
}

bool PictureLoad::Pending() const { return wait_ && wait_->job; }

Picture Picture::FromIcon(HICON icon, int w, int h) {
  Picture p;
  p.data_ = std::make_shared<Data>();
  p.data_->icon = icon;
  p.data_->w = w;
  p.data_->h = h;
  return p;
}

// ---- Settings ---------------------------------------------------------------------------

namespace {

std::string settings_key(const std::string& app, const std::string& section) {
  std::string k = "Software\\VB and VBA Program Settings\\" + app;
  if (!section.empty()) k += "\\" + section;
  return k;
}

}  // namespace

void SaveSetting(const std::string& app_name, const std::string& section, const std::string& key,
                 const std::string& value) {
  if (app_name.empty() || section.empty() || key.empty()) Raise(5);
  HKEY k = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, settings_key(app_name, section).c_str(), 0, nullptr, 0,
                     KEY_WRITE, nullptr, &k, nullptr) != ERROR_SUCCESS)
    Raise(5);
  LONG rc = RegSetValueEx(k, key.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>(value.size() + 1));
  RegCloseKey(k);
  if (rc != ERROR_SUCCESS) Raise(5);
}

std::string GetSetting(const std::string& app_name, const std::string& section, const std::string& key,
                       const std::string& def) {
  HKEY k = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, settings_key(app_name, section).c_str(), 0, KEY_READ, &k) !=
      ERROR_SUCCESS)
    return def;
  DWORD type = 0, size = 0;
  std::string out = def;
  if (RegQueryValueEx(k, key.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ) {
    std::string v(size, '\0');
    if (RegQueryValueEx(k, key.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(v.data()), &size) ==
        ERROR_SUCCESS) {
      v.resize(std::strlen(v.c_str()));
      out = v;
    }
  }
  RegCloseKey(k);
  return out;
}

void DeleteSetting(const std::string& app_name, const std::string& section, const std::string& key) {
  if (key.empty()) {
    if (RegDeleteKey(HKEY_CURRENT_USER, settings_key(app_name, section).c_str()) != ERROR_SUCCESS) Raise(5);
    return;
  }
  HKEY k = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, settings_key(app_name, section).c_str(), 0, KEY_WRITE, &k) !=
      ERROR_SUCCESS)
    Raise(5);
  LONG rc = RegDeleteValue(k, key.c_str());
  RegCloseKey(k);
  if (rc != ERROR_SUCCESS) Raise(5);
}

// ---- Message boxes ----------------------------------------------------------------------

int MsgBox(const std::string& prompt, int buttons, const std::string& title) {
  Form* owner = ActiveForm();
  HWND h = owner ? owner->hWnd() : nullptr;
  return MessageBox(h, prompt.c_str(), (title.empty() ? App::Title() : title).c_str(),
                    static_cast<UINT>(buttons));
}

}  // namespace forms
