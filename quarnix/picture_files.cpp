/*
 * Picks a file from those matching a wildcard, by a shared rotating position or at random, and
 * turns it into a DIB section. Bitmap files go to LoadImage; for others a filter library is looked
 * up in the registry by extension and run. The filter returns a metafile, whose records are walked
 * to the first embedded DIB; that DIB is measured against its block and copied into a new section
 * before the block is freed. The file dialogs offer the registered extensions and share one
 * remembered folder, which changes when a dialog is confirmed or is given a folder to start in.
 */
#include "picture_files.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <mutex>

#include "dib.h"
#include "import_filter.h"
#include "win_crt.h"

namespace quarnix {

namespace {

// Holds the position of the last picture taken. A sequential pick adds 1 before using it, so after
// a reset the second file comes first, or the only file when there is just one.
std::atomic<int> g_picture_index{0};
std::mutex g_folder_lock;
// An empty string means that no folder has been remembered yet; start_folder then fills in the
// Windows directory.
char g_folder[260] = {};

// Cuts the text to size - 1 characters and ends it with a NUL, so "abcdef" into 4 bytes gives
// "abc". A null or zero-sized target is left alone.
void copy_text(char* out, std::size_t size, const std::string& s) {
  if (!out || size == 0) return;
  const std::size_t n = std::min(s.size(), size - 1);
  std::memcpy(out, s.data(), n);
  out[n] = 0;
}

std::string lower(std::string s) {
  // tolower is undefined for negative values, so characters above 127 go through unsigned char
  // first.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The drive and folder of a pattern, with its trailing separator.
std::string folder_of(const char* pattern) {
  std::string p = pattern;
  // The colon counts as a separator too, so "C:*.bmp" yields "C:". Keeping the separator lets a
  // bare file name be appended directly.
  const std::size_t cut = p.find_last_of("\\/:");
  return cut == std::string::npos ? std::string() : p.substr(0, cut + 1);
}

// Accepts "C:\x", "C:/x" and names starting with two backslashes. "C:x" is refused because it
// depends on the drive's current folder. The tests run left to right, so a short string is not
// read past its NUL.
bool is_full_path(const char* p) {
  const bool drive = std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':' && (p[2] == '\\' || p[2] == '/');
  const bool unc = p[0] == '\\' && p[1] == '\\';
  return drive || unc;
}

bool file_exists(const char* p) {
  const DWORD a = GetFileAttributes(p);
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// Empties the target first, so a missing value, another type than REG_SZ or a text longer than the
// buffer leaves "". The extra zero byte in buf ends a value that was stored without its NUL.
bool read_string(HKEY key, const char* value, char* out, int size) {
  if (!out || size <= 0) return true;
  std::memset(out, 0, static_cast<std::size_t>(size));
  DWORD type = 0, bytes = static_cast<DWORD>(size);
  std::vector<char> buf(static_cast<std::size_t>(size) + 1, 0);
  if (RegQueryValueEx(key, value, nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &bytes) != ERROR_SUCCESS ||
      type != REG_SZ)
    return false;
  copy_text(out, static_cast<std::size_t>(size), std::string(buf.data(), strnlen(buf.data(), std::min<std::size_t>(bytes, buf.size()))));
  return true;
}

std::uint16_t rd16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
// Assembles little-endian bytes, so p needs no alignment. Each byte is widened before the shift,
// as a high byte of 0x80 or more shifted by 24 would overflow an int.
std::uint32_t rd32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Byte distance from the start of a record to its DIB: the 6-byte size and function fields plus
// the fixed parameters, such as 6 + 22 = 28 for kMetaStretchDib. 0 marks a record without a DIB.
int dib_offset(std::uint16_t function) {
  switch (function) {
    case kMetaDibStretchBlt: return 26;
    case kMetaDibBitBlt: return 22;
    case kMetaSetDibToDev: return 24;
    case kMetaStretchDib: return 28;
    default: return 0;
  }
}

}  // namespace

std::vector<std::string> ListMatchingFiles(const char* pattern) {
  std::vector<std::string> names;
  if (!pattern || !*pattern) return names;
  WIN32_FIND_DATA fd{};
  HANDLE h = FindFirstFile(pattern, &fd);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    // In a do-while loop, continue jumps to the condition, so FindNextFile still advances past a
    // folder.
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    names.emplace_back(fd.cFileName);
  } while (FindNextFile(h, &fd));
  FindClose(h);
  return names;
}

int CountMatchingFiles(const char* pattern) { return static_cast<int>(ListMatchingFiles(pattern).size()); }

void ResetPictureIndex() { g_picture_index = 0; }

bool PickPictureFile(const char* pattern, char* name, bool random, PictureRandom* rng) {
  // One enumeration: the list taken is the one the position is counted in.
  const std::vector<std::string> files = ListMatchingFiles(pattern);
  if (files.empty()) return false;
  // The sequential position wraps through the modulo below: after index 2 of 3 files, 3 % 3 gives
  // 0. The modulo also brings the position back into range when the list has become shorter.
  int index = random ? (rng ? rng->next() : crt_rand()) : g_picture_index.load() + 1;
  index %= static_cast<int>(files.size());
  if (index < 0) index += static_cast<int>(files.size());
  // A random pick is stored as well, so a later sequential pick goes on from there.
  g_picture_index = index;
  // name must have room for 260 characters.
  copy_text(name, 260, folder_of(pattern) + files[static_cast<std::size_t>(index)]);
  return true;
}

HBITMAP LoadPicture(const char* pattern, bool random, PictureRandom* rng) {
  char name[260] = {};
  if (!PickPictureFile(pattern, name, random, rng)) return nullptr;
  const std::string low = lower(name);
  const std::string tail = low.size() >= 4 ? low.substr(low.size() - 4) : low;
  // The last four characters were lowered, so ".DIB" matches as well. LR_CREATEDIBSECTION makes
  // the result a DIB section, the same kind of bitmap as the filter branch returns.
  if (tail == ".bmp" || tail == ".dib" || tail == ".rle")
    return static_cast<HBITMAP>(LoadImage(nullptr, name, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
  ImportedDib imported = ImportWithGraphicsFilter(name);
  if (!imported) return nullptr;
  // The section receives its own copy of the pixels, so the filter's block can be freed at once.
  // The caller owns the returned bitmap.
  HBITMAP section = SectionFromPackedDib(imported.dib, imported.bytes);
  FreeImportedDib(imported);
  return section;
}

// Reads the i-th registered filter. An output passed as null is skipped, and a value that cannot
// be read leaves an empty string without making the call fail. The result is false past the last
// key, which ends the callers' loops.
bool EnumImportFilter(int i, char* name, int nameSize, char* extensions, int extensionsSize, char* path,
                      int pathSize) {
  HKEY root = nullptr, sub = nullptr;
  if (i < 0 || RegOpenKeyEx(HKEY_LOCAL_MACHINE, kImportFilterKey, 0, KEY_READ, &root) != ERROR_SUCCESS) return false;
  char subName[256] = {};
  bool ok = RegEnumKey(root, static_cast<DWORD>(i), subName, sizeof subName) == ERROR_SUCCESS &&
            RegOpenKeyEx(root, subName, 0, KEY_READ, &sub) == ERROR_SUCCESS;
  if (ok) {
    if (name) read_string(sub, "Name", name, nameSize);
    if (extensions) read_string(sub, "Extensions", extensions, extensionsSize);
    if (path) read_string(sub, "Path", path, pathSize);
    RegCloseKey(sub);
  }
  RegCloseKey(root);
  return ok;
}

std::string FileExtension(const char* file) {
  std::string ext;
  bool in_ext = false;
  // CharNext steps over whole characters, so the second byte of a double-byte character is not
  // taken for a dot or backslash. Each dot starts again: "x.tar.gz" passes through ".tar" and ends
  // as ".gz". A space or backslash drops what was collected.
  for (const char* p = file; p && *p; p = CharNext(p)) {
    if (*p == '.') {
      ext.assign(1, '.');
      in_ext = true;
    } else if (*p == ' ' || *p == '\\') {
      ext.clear();
      in_ext = false;
    } else if (in_ext) {
      for (const char* q = p, *e = CharNext(p); q < e; ++q) ext.push_back(*q);
    }
  }
  return ext;
}

// path doubles as the scratch buffer of the search and is emptied after each entry that does not
// match, so running off the end leaves "". The first match ends the search, even if its path is
// then refused.
bool FindImportFilter(const char* file, char* path, int pathSize) {
  if (!path || pathSize <= 0) return false;
  path[0] = 0;
  const std::string ext = FileExtension(file);
  const std::string bare = ext.empty() ? std::string() : lower(ext.substr(1));
  char extensions[40];
  for (int i = 0; EnumImportFilter(i, nullptr, 0, extensions, sizeof extensions, path, pathSize); ++i) {
    // The whole registered text must equal the extension, so "JPG JPEG" does not serve "jpg". A
    // file without an extension matches nothing, not even an entry whose extension is empty.
    if (!bare.empty() && lower(extensions) == bare) break;
    path[0] = 0;
  }
  // Only a full registered path is loaded: no name is looked for along a search path.
  if (path[0] && is_full_path(path) && file_exists(path)) return true;
  path[0] = 0;
  return false;
}

std::size_t FindMetafileDib(const std::uint8_t* block, std::size_t size) {
  if (!block || size < kMetaHeaderBytes) return 0;
  // Metafile sizes count 16-bit words, hence the doubling. The claimed length is cut to the real
  // block size, so the walk stays inside the block whatever the header says.
  const std::size_t header = static_cast<std::size_t>(rd16(block + 2)) * 2;
  const std::size_t end = std::min<std::size_t>(static_cast<std::size_t>(rd32(block + 6)) * 2, size);
  std::size_t at = header;
  // With 6 bytes left, the size and function of a record can be read, and end - at below cannot
  // wrap. An 18-byte header and a 10-byte record put the next record at 28.
  while (at + 6 <= end) {
    const std::size_t record = static_cast<std::size_t>(rd32(block + at)) * 2;
    // A record of size 0 would keep the walk on the same spot for ever.
    if (record == 0) break;
    const int offset = dib_offset(rd16(block + at + 4));
    if (offset) {
      // The first DIB record decides: if its header does not fit, no later record is tried.
      if (at + static_cast<std::size_t>(offset) + sizeof(BITMAPINFOHEADER) > size) return 0;
      return at + static_cast<std::size_t>(offset);
    }
    if (record > end - at) break;
    at += record;
  }
  return 0;
}

std::size_t PackedDibBytes(const BITMAPINFOHEADER* h, std::size_t avail) {
  if (!h || avail < sizeof(BITMAPINFOHEADER)) return 0;
  BITMAPINFOHEADER hd;
  // Copied out because a DIB inside a metafile block need not be aligned for its 32-bit fields.
  std::memcpy(&hd, h, sizeof hd);
  if (hd.biSize < sizeof(BITMAPINFOHEADER) || hd.biSize > avail) return 0;
  if (hd.biWidth <= 0 || hd.biHeight == 0 || hd.biHeight == INT32_MIN || hd.biPlanes != 1) return 0;
  const int bpp = hd.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return 0;
  if (hd.biCompression != BI_RGB && !(hd.biCompression == BI_BITFIELDS && (bpp == 16 || bpp == 32))) return 0;
  if (bpp <= 8 && hd.biClrUsed > (1u << bpp)) return 0;
  const std::uint64_t w = static_cast<std::uint64_t>(hd.biWidth);
  const std::uint64_t rows = static_cast<std::uint64_t>(hd.biHeight < 0 ? -static_cast<std::int64_t>(hd.biHeight) : hd.biHeight);
  // With both sides at most 32768 and 32 bits a pixel, the pixels take at most 2^32 bytes, well
  // within 64-bit arithmetic.
  if (w > 32768 || rows > 32768) return 0;
  // Rows are padded to 4 bytes: 13 pixels of 8 bits give (104 + 31) / 32 = 4 units, or 16 bytes.
  const std::uint64_t stride = ((w * static_cast<std::uint64_t>(bpp) + 31) / 32) * 4;
  BITMAPINFOHEADER sized = hd;
  // The table size is computed for a plain header, while the real header length is added
  // separately in the total.
  sized.biSize = sizeof(BITMAPINFOHEADER);
  const std::uint64_t total = hd.biSize + ColourTableSize(&sized) + stride * rows;
  return total <= avail ? static_cast<std::size_t>(total) : 0;
}

HBITMAP SectionFromPackedDib(const BITMAPINFOHEADER* dib, std::size_t avail) {
  // A nonzero result means that header, table and pixels all lie within avail, which the copies
  // below rely on.
  const std::size_t need = PackedDibBytes(dib, avail);
  if (!need) return nullptr;
  BITMAPINFOHEADER hd;
  std::memcpy(&hd, dib, sizeof hd);
  BITMAPINFOHEADER sized = hd;
  sized.biSize = sizeof(BITMAPINFOHEADER);
  const std::size_t table = ColourTableSize(&sized);
  // The header and table are rebuilt with a plain information header in front.
  std::vector<std::uint8_t> info(sizeof(BITMAPINFOHEADER) + table + 16, 0);
  std::memcpy(info.data(), &sized, sizeof sized);
  // The table is read from behind the source header's own length, which may exceed that of the
  // plain header.
  std::memcpy(info.data() + sizeof sized, reinterpret_cast<const std::uint8_t*>(dib) + hd.biSize, table);
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS, &bits,
                                     nullptr, 0);
  if (!section || !bits) {
    if (section) DeleteObject(section);
    return nullptr;
  }
  // The rest is exactly the padded rows: for 3 x 3 at 8 bits with a full table, 1076 - 40 - 1024 =
  // 12. The sign of the height was kept, so the rows need no reordering.
  const std::size_t pixels = need - hd.biSize - table;
  std::memcpy(bits, reinterpret_cast<const std::uint8_t*>(dib) + hd.biSize + table, pixels);
  return section;
}

// Runs the filter registered for the file's extension. On success the block stays locked, since
// out.dib points into it, until FreeImportedDib; each failure returns an empty result.
ImportedDib ImportWithGraphicsFilter(const char* file) {
  ImportedDib out;
  char path[128] = {};
  if (!FindImportFilter(file, path, sizeof path) || !path[0]) return out;
  HMODULE lib = LoadLibrary(path);
  if (!lib) return out;
  auto info = proc_cast<GetFilterInfoProc>(GetProcAddress(lib, "GetFilterInfo"));
  if (!info) info = proc_cast<GetFilterInfoProc>(GetProcAddress(lib, "GetFilterInfo@16"));
  auto import = proc_cast<ImportGrProc>(GetProcAddress(lib, "ImportGr"));
  if (!import) import = proc_cast<ImportGrProc>(GetProcAddress(lib, "ImportGr@16"));
  HGLOBAL prefs = nullptr;
  // GetFilterInfo is optional, but when present it must return 2 for the import to go ahead.
  if (import && (!info || info(kFilterInterfaceVersion, const_cast<char*>(""), &prefs, nullptr) == 2)) {
    FilterFileSpec spec{};
    char shortName[260] = {};
    if (!GetShortPathName(file, shortName, sizeof shortName) || !shortName[0]) copy_text(shortName, sizeof shortName, file);
    copy_text(spec.fullName, sizeof spec.fullName, shortName);
    FilterPicture picture{};
    if (import(nullptr, &spec, &picture, prefs) == 0 && picture.metafile) {
      HGLOBAL block = picture.metafile;
      const std::size_t size = GlobalSize(block);
      auto* bytes = static_cast<const std::uint8_t*>(GlobalLock(block));
      const std::size_t at = bytes ? FindMetafileDib(bytes, size) : 0;
      // The picture is taken only when its pixels lie inside the block.
      if (at && PackedDibBytes(reinterpret_cast<const BITMAPINFOHEADER*>(bytes + at), size - at)) {
        out.dib = reinterpret_cast<const BITMAPINFOHEADER*>(bytes + at);
        out.bytes = size - at;
        out.block = block;
      } else {
        if (bytes) GlobalUnlock(block);
        GlobalFree(block);
      }
    }
  }
  // The picture block is global memory and outlives the library that produced it.
  if (prefs) GlobalFree(prefs);
  FreeLibrary(lib);
  return out;
}

void FreeImportedDib(ImportedDib& dib) {
  if (dib.block) {
    GlobalUnlock(dib.block);
    GlobalFree(dib.block);
  }
  // Clearing the fields makes a second call harmless.
  dib = ImportedDib{};
}

void ResetRememberedFolder() {
  std::lock_guard g(g_folder_lock);
  g_folder[0] = 0;
}

// Returns the shared buffer itself, so a later dialog changes the text behind the pointer.
const char* RememberedFolder() { return g_folder; }

namespace {

// Callers hold g_folder_lock.
void start_folder() {
  if (!g_folder[0]) GetWindowsDirectory(g_folder, sizeof g_folder);
}

// The dialogs want their filter parts separated by NULs, but a C string literal would end at the
// first one while the text is joined, so tabs stand in until the end.
std::string tabs_to_nuls(std::string s) {
  std::replace(s.begin(), s.end(), '\t', '\0');
  return s;
}

// A confirmed dialog leaves the current directory at the chosen folder, which is then remembered;
// a cancelled one returns before that. The lock is taken after the dialog closes, so it is not
// held while the user decides.
bool run_dialog(OPENFILENAME& ofn, bool save) {
  if (!(save ? GetSaveFileName(&ofn) : GetOpenFileName(&ofn))) return false;
  std::lock_guard g(g_folder_lock);
  GetCurrentDirectory(sizeof g_folder, g_folder);
  return true;
}

}  // namespace

bool AskFileName(char* file, const char* pattern, bool save) {
  {
    std::lock_guard g(g_folder_lock);
    start_folder();
  }
  const std::string p = pattern ? pattern : "";
  const std::string filter = tabs_to_nuls(p + "\t " + p + "\tAll files (*.*)\t *.*\t\t");
  // The last three characters of the pattern become the default extension: "*.QZR" gives "QZR",
  // and a typed "mine" becomes "mine.QZR".
  const std::string ext = p.size() >= 3 ? p.substr(p.size() - 3) : p;
  char folder[260];
  copy_text(folder, sizeof folder, g_folder);
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = GetActiveWindow();
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = 1;
  // The buffer's text is shown as the initial name, so it must be a terminated string with room
  // for 260 characters.
  ofn.lpstrFile = file;
  ofn.nMaxFile = 260;
  ofn.lpstrInitialDir = folder;
  ofn.lpstrDefExt = ext.c_str();
  ofn.Flags = OFN_EXPLORER | OFN_SHOWHELP | (save ? OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT);
  return run_dialog(ofn, save);
}

bool AskPictureFileName(char* file, int fileSize, const char* start, bool save) {
  char folder[260];
  {
    std::lock_guard g(g_folder_lock);
    start_folder();
    const DWORD a = start && *start ? GetFileAttributes(start) : INVALID_FILE_ATTRIBUTES;
    if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY)) {
      // start may be the same buffer as file, so the folder is copied before file is emptied.
      copy_text(g_folder, sizeof g_folder, start);
      if (fileSize > 0) file[0] = 0;
    } else if (file != start && fileSize > 0) {
      copy_text(file, static_cast<std::size_t>(fileSize), start ? start : "");
    }
    copy_text(folder, sizeof folder, g_folder);
  }
  std::string graphics;
  char ext[17];
  // A filter registered for QXP adds "*.QXP;". Without any filter the graphics entry is left out,
  // and index 1 then selects the bitmaps entry.
  for (int i = 0; EnumImportFilter(i, nullptr, 0, ext, sizeof ext, nullptr, 0); ++i) graphics += std::string("*.") + ext + ";";
  std::string filter;
  if (!graphics.empty()) filter = "Graphics files\t*.bmp;" + graphics + "\t";
  filter += "Bitmaps (*.bmp,*.dib,*.rle)\t*.BMP;*.DIB;*.RLE\tAnimations (*.1)\t*.1\tAll files (*.*)\t *.*\t\t";
  filter = tabs_to_nuls(filter);
  OPENFILENAME ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = GetActiveWindow();
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = static_cast<DWORD>(fileSize);
  ofn.lpstrInitialDir = folder;
  ofn.lpstrTitle = save ? "Save Bitmap" : "Open Bitmap";
  ofn.Flags = OFN_EXPLORER | OFN_SHOWHELP |
              (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_ALLOWMULTISELECT);
  return run_dialog(ofn, save);
}

}  // namespace quarnix
