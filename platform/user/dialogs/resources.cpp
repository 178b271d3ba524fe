// The per-program resource table and the resource calls.
#include "user/dialogs/resources.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace plat::res {

namespace {

// Keeps a process-wide table of resources registered at run time and answers the Windows resource
// calls from it. The add_ functions fill a Module, and the look-ups reach it through module_for,
// comparing names folded to upper case. Icon pixels live in a second table keyed by handle, which
// load_shared and system_icon fill through make_icon. Each table has its own mutex, and code here
// that needs both releases the first before taking the second. Many answers are pointers into the
// tables, so records are kept at fixed addresses.
std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A bitmap added as file bytes fills only dib; the size and rgb fields stay empty for it.
struct BitmapRes {
  std::vector<std::uint8_t> dib;  // BITMAPINFOHEADER, colours, bits (no file header)
  int width = 0, height = 0;
  std::vector<std::uint32_t> rgb;  // when given as pixels
};

// A FindResource record: the bytes of one resource of any type.
struct DataRes {
  Name type;
  Name name;
  std::vector<std::uint8_t> bytes;
};

// Dialogs, menus and data records sit behind unique_ptr because their addresses are handed out:
// the vectors may grow and move their elements without moving the records. Icon and cursor images
// are held by value, as load_shared copies them out under the lock.
struct Module {
  std::vector<std::pair<Name, std::unique_ptr<DialogTemplate>>> dialogs;
  std::map<UINT, std::string> strings;
  std::vector<std::pair<Name, std::unique_ptr<std::vector<MenuItem>>>> menus;
  std::vector<std::pair<Name, Image>> icons;
  std::vector<std::pair<Name, Image>> cursors;
  std::vector<std::pair<Name, std::unique_ptr<BitmapRes>>> bitmaps;
  std::vector<std::unique_ptr<DataRes>> data;
  std::vector<std::pair<Name, HICON>> loaded_icons;    // LoadIcon answers shared handles
  std::vector<std::pair<Name, HICON>> loaded_cursors;
};

struct Table {
  std::mutex mu;
  std::map<std::string, Module> modules;  // by upper-case module file name; "" the program
};

// Built at the first call, so static initialisers in other source files can register resources
// whatever order they run in.
Table& table() {
  static Table* t = new Table;  // never destroyed: handles may be used during exit
  return *t;
}

// The pointer leads into the vector and lasts only until the vector changes, so use it while the
// table lock is held.
template <class V>
auto* find_named(V& v, const Name& n) {
  for (auto& [k, val] : v)
    if (k == n) return &val;
  // The cast gives both returns the same deduced type. The expression inside decltype is never
  // evaluated, so an empty vector is fine.
  return static_cast<decltype(&v.front().second)>(nullptr);
}

// The module an instance handle stands for. Every instance is the program itself
// unless a library registered its resources under its own name and that name is the
// instance's module name.
Module& module_for(Table& t, HINSTANCE /*inst*/) { return t.modules[""]; }

// ---- Icon objects --------------------------------------------------------------------
struct Icons {
  std::mutex mu;
  std::map<std::uintptr_t, std::unique_ptr<IconObject>> objects;
  // Handles are counter values, not addresses. The counter only rises, so a destroyed handle is
  // simply not found, and not mistaken for a newer icon.
  std::uintptr_t next = 0x5a0000;
};
Icons& icons() {
  static Icons* i = new Icons;
  return *i;
}

}  // namespace

// A name is either a number or upper-case text. A small integer passed as a pointer and the text
// form "#101" give the same id, so either finds the resource. Null leaves the name as
// default-constructed.
Name::Name(const char* s) {
  if (!s) return;
  if (IS_INTRESOURCE(s)) {
    id_ = static_cast<int>(reinterpret_cast<std::uintptr_t>(s));
    return;
  }
  if (s[0] == '#' && s[1]) {
    char* end = nullptr;
    long v = std::strtol(s + 1, &end, 10);
    // The whole rest of the text must be a number that fits 16 bits; "#12a" and "#70000" are kept
    // as ordinary text names.
    if (end && *end == 0 && v >= 0 && v <= 0xFFFF) {
      id_ = static_cast<int>(v);
      return;
    }
  }
  str_ = upper(s);
}

void add_dialog(const Name& name, DialogTemplate tmpl, const std::string& module) {
  Table& t = table();
  std::lock_guard lk(t.mu);
  auto& v = t.modules[upper(module)].dialogs;
  // Assigns into the existing template instead of replacing the pointer, so pointers already given
  // out by find_dialog stay valid and see the new content.
  if (auto* p = find_named(v, name)) **p = std::move(tmpl);
  else v.emplace_back(name, std::make_unique<DialogTemplate>(std::move(tmpl)));
}

void add_string(UINT id, std::string text, const std::string& module) {
  Table& t = table();
  std::lock_guard lk(t.mu);
  // Only the low 16 bits count, here and in load_string, so 0x10005 and 5 name the same string.
  t.modules[upper(module)].strings[id & 0xFFFF] = std::move(text);
}

void add_menu(const Name& name, std::vector<MenuItem> items, const std::string& module) {
  Table& t = table();
  std::lock_guard lk(t.mu);
  auto& v = t.modules[upper(module)].menus;
  // Overwrites in place for the same reason as add_dialog: find_menu hands out the address.
  if (auto* p = find_named(v, name)) **p = std::move(items);
  else v.emplace_back(name, std::make_unique<std::vector<MenuItem>>(std::move(items)));
}

void add_icon(const Name& name, Image image, const std::string& module) {
  Table& t = table();
  std::lock_guard lk(t.mu);
  auto& v = t.modules[upper(module)].icons;
  // Replacing an image does not touch handles already loaded, which own a copy of the earlier
  // pixels.
  if (auto* p = find_named(v, name)) *p = std::move(image);
  else v.emplace_back(name, std::move(image));
}

void add_cursor(const Name& name, Image image, const std::string& module) {
  Table& t = table();
  std::lock_guard lk(t.mu);
  auto& v = t.modules[upper(module)].cursors;
  if (auto* p = find_named(v, name)) *p = std::move(image);
  else v.emplace_back(name, std::move(image));
}

void add_bitmap(const Name& name, std::vector<std::uint8_t> bmp, const std::string& module) {
  auto b = std::make_unique<BitmapRes>();
  // Resources keep the DIB without the file header, as FindResource answers it.
  if (bmp.size() >= 14 && bmp[0] == 'B' && bmp[1] == 'M') bmp.erase(bmp.begin(), bmp.begin() + 14);
  b->dib = std::move(bmp);
  Table& t = table();
  std::lock_guard lk(t.mu);
  auto& v = t.modules[upper(module)].bitmaps;
  // Replaces and frees the whole record. That is possible because FindResource hands out a copy of
  // the bytes and never a pointer into this record.
  if (auto* p = find_named(v, name)) *p = std::move(b);
  else v.emplace_back(name, std::move(b));
}

void add_bitmap_pixels(const Name& name, int width, int height, std::vector<std::uint32_t> rgb,
                       const std::string& module) {
  // A bad size or too few pixels is ignored without an error; surplus pixels are accepted. The
  // product is computed as size_t so that large sizes do not overflow int.
  if (width <= 0 || height <= 0 || rgb.size() < static_cast<std::size_t>(width) * height) return;
  // Stored as a 32-bit top-down DIB so FindResource(RT_BITMAP) answers real bytes.
  auto b = std::make_unique<BitmapRes>();
  b->width = width;
  b->height = height;
  std::vector<std::uint8_t>& d = b->dib;
  // A 40-byte BITMAPINFOHEADER followed directly by the pixels, with no colour table at 32 bits.
  // Four bytes a pixel need no row padding.
  d.resize(40 + static_cast<std::size_t>(width) * height * 4);
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    // Writes the lowest byte first whatever the host's byte order, so 0x112233 is stored as 33 22
    // 11 00, the blue, green, red order of a DIB.
    for (int i = 0; i < 4; ++i) d[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  put32(0, 40);
  put32(4, static_cast<std::uint32_t>(width));
  // A negative height marks the rows as running from the top down, matching the order of rgb.
  put32(8, static_cast<std::uint32_t>(-height));
  d[12] = 1;   // planes
  d[14] = 32;  // bits
  for (std::size_t i = 0; i < static_cast<std::size_t>(width) * height; ++i) put32(40 + i * 4, rgb[i] & 0xFFFFFF);
  b->rgb = std::move(rgb);
  Table& t = table();
  std::lock_guard lk(t.mu);
  auto& v = t.modules[upper(module)].bitmaps;
  if (auto* p = find_named(v, name)) *p = std::move(b);
  else v.emplace_back(name, std::move(b));
}

void add_data(const Name& type, const Name& name, std::vector<std::uint8_t> bytes,
              const std::string& module) {
  Table& t = table();
  std::lock_guard lk(t.mu);
  auto& v = t.modules[upper(module)].data;
  for (auto& d : v)
    if (d->type == type && d->name == name) {
      // The record itself stays, so an HRSRC found earlier remains good, but a pointer
      // LoadResource gave to the old bytes does not.
      d->bytes = std::move(bytes);
      return;
    }
  v.push_back(std::make_unique<DataRes>(DataRes{type, name, std::move(bytes)}));
}

// The template still belongs to the table, so callers must not free it; null means no such name.
const DialogTemplate* find_dialog(HINSTANCE inst, LPCSTR name) {
  Table& t = table();
  std::lock_guard lk(t.mu);
  auto* p = find_named(module_for(t, inst).dialogs, Name(name));
  return p ? p->get() : nullptr;
}

std::vector<NamedDialog> all_dialogs() {
  Table& t = table();
  std::lock_guard lk(t.mu);
  std::vector<NamedDialog> out;
  for (const auto& [module, m] : t.modules)
    for (const auto& [name, tmpl] : m.dialogs) {
      // Builds a printable name: id 101 shows as "#101", and as "LIB:#101" when registered under
      // the module LIB. The templates are copied, so the list can be used without the lock.
      std::string shown = name.is_id() ? "#" + std::to_string(name.id()) : name.str();
      out.push_back({module.empty() ? shown : module + ":" + shown, *tmpl});
    }
  return out;
}

const std::vector<MenuItem>* find_menu(HINSTANCE inst, LPCSTR name) {
  Table& t = table();
  std::lock_guard lk(t.mu);
  auto* p = find_named(module_for(t, inst).menus, Name(name));
  return p ? p->get() : nullptr;
}

std::string load_string(HINSTANCE inst, UINT id, bool* found) {
  Table& t = table();
  std::lock_guard lk(t.mu);
  auto& m = module_for(t, inst).strings;
  auto it = m.find(id & 0xFFFF);
  // Lets the caller tell a missing string from one registered as empty.
  if (found) *found = it != m.end();
  return it == m.end() ? std::string() : it->second;
}

// ---- Icons -------------------------------------------------------------------------------
const IconObject* icon_object(HICON h) {
  Icons& ic = icons();
  std::lock_guard lk(ic.mu);
  auto it = ic.objects.find(reinterpret_cast<std::uintptr_t>(h));
  return it == ic.objects.end() ? nullptr : it->second.get();
}

// Takes over the image and returns a new handle, or null when the size is not positive or there
// are fewer pixels than it calls for.
HICON make_icon(Image image, bool is_cursor) {
  if (image.width <= 0 || image.height <= 0 ||
      image.argb.size() < static_cast<std::size_t>(image.width) * image.height)
    return nullptr;
  Icons& ic = icons();
  std::lock_guard lk(ic.mu);
  std::uintptr_t key = (ic.next += 4);
  ic.objects[key] = std::make_unique<IconObject>(IconObject{std::move(image), is_cursor});
  return reinterpret_cast<HICON>(key);
}

bool destroy_icon(HICON h) {
  // Shared icons (LoadIcon, LoadCursor, system icons) stay alive, as on Windows.
  for (int id = 32512; id <= 32517; ++id)
    if (system_icon(id) == h) return true;
  {
    // The inner block ends the table lock before the icon lock begins, so the two are never held
    // together here.
    Table& t = table();
    std::lock_guard lk(t.mu);
    for (auto& [name, m] : t.modules) {
      for (auto& [n, hh] : m.loaded_icons)
        if (hh == h) return true;
      for (auto& [n, hh] : m.loaded_cursors)
        if (hh == h) return true;
    }
  }
  Icons& ic = icons();
  std::lock_guard lk(ic.mu);
  // False for an unknown handle or one already destroyed.
  return ic.objects.erase(reinterpret_cast<std::uintptr_t>(h)) > 0;
}

namespace {

// Shared handle for a registered icon or cursor image.
HICON load_shared(HINSTANCE inst, LPCSTR name, bool cursor) {
  Name n(name);
  Image img;
  {
    Table& t = table();
    std::lock_guard lk(t.mu);
    Module& m = module_for(t, inst);
    auto& loaded = cursor ? m.loaded_cursors : m.loaded_icons;
    // A second request for the same name gets the same handle, without a new icon being made.
    if (auto* h = find_named(loaded, n)) return *h;
    auto* im = find_named(cursor ? m.cursors : m.icons, n);
    if (!im) {
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return nullptr;
    }
    img = *im;
  }
  HICON h = make_icon(std::move(img), cursor);
  Table& t = table();
  std::lock_guard lk(t.mu);
  Module& m = module_for(t, inst);
  auto& loaded = cursor ? m.loaded_cursors : m.loaded_icons;
  // The lock was released while the icon was made, so another thread may have loaded the same name
  // meanwhile. The handle stored first wins, and all callers share it.
  if (auto* old = find_named(loaded, n)) return *old;
  loaded.emplace_back(n, h);
  return h;
}

// ---- The system icons, drawn in the Windows 95 manner --------------------------------------
constexpr std::uint32_t kOpaque = 0xFF000000;

// A 32 by 32 drawing surface that starts fully transparent; whatever px paints becomes opaque.
struct Canvas {
  Image img;
  Canvas() {
    img.width = img.height = 32;
    img.argb.assign(32 * 32, 0);
  }
  void px(int x, int y, std::uint32_t rgb) {
    // Clips here, so the shapes may run past the border without checks of their own.
    if (x >= 0 && y >= 0 && x < 32 && y < 32) img.argb[y * 32 + x] = kOpaque | rgb;
  }
  void disc(double cx, double cy, double r, std::uint32_t fill, std::uint32_t edge) {
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        // Measures from the pixel's centre. With r = 14, squared distances from 12.8 squared =
        // 163.84 up to 196 get the edge colour, and smaller ones the fill.
        double dx = x + 0.5 - cx, dy = y + 0.5 - cy, d2 = dx * dx + dy * dy;
        if (d2 <= r * r) px(x, y, d2 >= (r - 1.2) * (r - 1.2) ? edge : fill);
      }
  }
  // A glyph of 5 x 7 cells, each `s` pixels, rows as bit strings (bit 4 the left cell).
  void glyph(const std::uint8_t rows[7], int x0, int y0, int s, std::uint32_t rgb) {
    for (int r = 0; r < 7; ++r)
      for (int c = 0; c < 5; ++c)
        if (rows[r] & (0x10 >> c))
          for (int yy = 0; yy < s; ++yy)
            for (int xx = 0; xx < s; ++xx) px(x0 + c * s + xx, y0 + r * s + yy, rgb);
  }
};

Image make_system_image(int id) {
  static constexpr std::uint8_t kQuestion[7] = {0x0E, 0x11, 0x01, 0x06, 0x04, 0x00, 0x04};
  static constexpr std::uint8_t kBang[7] = {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04};
  static constexpr std::uint8_t kInfo[7] = {0x04, 0x00, 0x0C, 0x04, 0x04, 0x04, 0x0E};
  static constexpr std::uint8_t kCross[7] = {0x00, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x00};
  Canvas c;
  switch (id) {
    case 32513:  // hand / error: a red disc with a white cross
      c.disc(16, 16, 14, 0xFF0000, 0x800000);
      c.glyph(kCross, 6, 5, 4, 0xFFFFFF);
      // Drawn again one pixel to the right to thicken the upright strokes.
      c.glyph(kCross, 7, 5, 4, 0xFFFFFF);
      break;
    case 32514:  // question: a white balloon with a blue question mark
      c.disc(16, 15, 14, 0xFFFFFF, 0x000000);
      c.glyph(kQuestion, 9, 5, 3, 0x0000FF);
      c.glyph(kQuestion, 10, 5, 3, 0x0000FF);
      break;
    case 32515:  // exclamation: a yellow triangle with a black mark
      for (int y = 2; y < 30; ++y) {
        // Widens by one pixel on each side every two rows: row 2 covers columns 15 and 16, and row
        // 29 covers 2 to 29.
        int half = (y - 2) / 2 + 1;
        for (int x = 16 - half; x < 16 + half; ++x)
          c.px(x, y, (x == 16 - half || x == 15 + half || y == 29) ? 0x000000 : 0xFFFF00);
      }
      c.glyph(kBang, 9, 8, 3, 0x000000);
      c.glyph(kBang, 10, 8, 3, 0x000000);
      break;
    case 32516:  // asterisk / information: a white balloon with a blue "i"
      c.disc(16, 15, 14, 0xFFFFFF, 0x000000);
      c.glyph(kInfo, 9, 5, 3, 0x0000FF);
      break;
    default:  // application: a small window
      for (int y = 4; y < 28; ++y)
        for (int x = 2; x < 30; ++x) {
          bool edge = x == 2 || x == 29 || y == 4 || y == 27;
          c.px(x, y, edge ? 0x000000 : (y < 9 ? 0x000080 : 0xFFFFFF));
        }
      break;
  }
  return c.img;
}

}  // namespace

HICON system_icon(int id) {
  if (id < 32512 || id > 32517) return nullptr;
  static HICON cache[6] = {};
  static std::once_flag once[6];
  int i = id - 32512;
  // Each image is drawn once, on first request and under any number of threads. The handle never
  // changes afterwards, which lets destroy_icon recognise it by comparison.
  std::call_once(once[i], [&] { cache[i] = make_icon(make_system_image(id), false); });
  return cache[i];
}

HCURSOR load_program_cursor(HINSTANCE inst, LPCSTR name) { return load_shared(inst, name, true); }

}  // namespace plat::res

// ---- The Windows calls ------------------------------------------------------------------
using namespace plat::res;

int LoadString(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax) {
  if (!lpBuffer || cchBufferMax <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  bool found = false;
  std::string s = load_string(hInstance, uID, &found);
  if (!found) {
    lpBuffer[0] = 0;
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
  }
  // Keeps one place for the terminator: "Hello" into a buffer of 4 gives "Hel" and returns 3, the
  // length without the terminator.
  std::size_t n = std::min(s.size(), static_cast<std::size_t>(cchBufferMax - 1));
  std::memcpy(lpBuffer, s.data(), n);
  lpBuffer[n] = 0;
  return static_cast<int>(n);
}

HICON LoadIcon(HINSTANCE hInstance, LPCSTR lpIconName) {
  // No instance means a system icon, which can only be asked for by number. Numbers outside the
  // system range give null.
  if (!hInstance) {
    if (!IS_INTRESOURCE(lpIconName)) return nullptr;
    return system_icon(static_cast<int>(reinterpret_cast<std::uintptr_t>(lpIconName)));
  }
  return load_shared(hInstance, lpIconName, false);
}

HRSRC FindResource(HMODULE hModule, LPCSTR lpName, LPCSTR lpType) {
  Name name(lpName), type(lpType);
  Table& t = table();
  std::lock_guard lk(t.mu);
  Module& m = module_for(t, hModule);
  for (auto& d : m.data)
    if (d->type == type && d->name == name) return reinterpret_cast<HRSRC>(d.get());
  // Bitmaps are answered as their DIB bytes.
  if (type == Name(2)) {
    if (auto* b = find_named(m.bitmaps, name)) {
      // The copy joins the data records, so the next request finds it in the loop above and gets
      // the same HRSRC.
      m.data.push_back(std::make_unique<DataRes>(DataRes{type, name, (*b)->dib}));
      return reinterpret_cast<HRSRC>(m.data.back().get());
    }
  }
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return nullptr;
}

namespace {
// Compares addresses and never follows the handle, so one that is not in the table gives null
// instead of a bad read.
const DataRes* data_res(HRSRC h) {
  if (!h) return nullptr;
  Table& t = table();
  std::lock_guard lk(t.mu);
  for (auto& [name, m] : t.modules)
    for (auto& d : m.data)
      if (reinterpret_cast<HRSRC>(d.get()) == h) return d.get();
  return nullptr;
}
}  // namespace

HGLOBAL LoadResource(HMODULE, HRSRC hResInfo) {
  const DataRes* d = data_res(hResInfo);
  if (!d) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  // An empty resource still gets a non-null handle.
  static const std::uint8_t kEmpty = 0;
  // Points at the table's own bytes, not a copy. Callers must neither free nor write to them,
  // despite the cast.
  return d->bytes.empty() ? const_cast<std::uint8_t*>(&kEmpty)
                          : const_cast<std::uint8_t*>(d->bytes.data());
}

// The handle from LoadResource is already the address of the bytes.
LPVOID LockResource(HGLOBAL hResData) { return hResData; }

DWORD SizeofResource(HMODULE, HRSRC hResInfo) {
  const DataRes* d = data_res(hResInfo);
  return d ? static_cast<DWORD>(d->bytes.size()) : 0;
}

// Nothing to release, as the table owns the bytes; on Windows FALSE is the success answer of this
// call.
BOOL FreeResource(HGLOBAL) { return FALSE; }

HICON CopyIcon(HICON hIcon) {
  const IconObject* o = icon_object(hIcon);
  if (!o) return nullptr;
  // The copy gets a handle of its own that is not in the shared lists, so DestroyIcon really
  // removes it, even when the source was a shared icon.
  return make_icon(o->image, o->is_cursor);
}

BOOL DestroyIcon(HICON hIcon) { return destroy_icon(hIcon) ? TRUE : FALSE; }
