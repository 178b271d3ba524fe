// BMP files through the foundation's reader, painted the way ft_Dib::paint does.
#include "ftdib.h"
#include "fuzz_root.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::put_file("C:\\WINDOWS\\fuzz.bmp", data, size);
  ft_Dib dib("C:\\WINDOWS\\fuzz.bmp");
  if (!dib.loaded()) return 0;
  int w = dib.width(), h = dib.height();
  if (h < 0) h = -h;
  fuzz::require(w > 0 && h > 0 && dib.bits() != nullptr, "a loaded picture has a size and bits");
  HDC mem = CreateCompatibleDC(nullptr);
  HBITMAP target = CreateCompatibleBitmap(mem, 16, 16);
  HGDIOBJ old = SelectObject(mem, target);
  SetDIBitsToDevice(mem, 0, 0, static_cast<DWORD>(w), static_cast<DWORD>(h), 0, 0, 0, static_cast<UINT>(h), dib.bits(),
                    reinterpret_cast<const BITMAPINFO*>(dib.bits() - dib.bits_offset()), DIB_RGB_COLORS);
  SelectObject(mem, old);
  DeleteObject(target);
  DeleteDC(mem);
  return 0;
}
