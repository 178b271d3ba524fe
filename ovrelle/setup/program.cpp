// The installer's main block: its form and the message loop.
#include "setup_form.h"

namespace ovrellsetup {

int ProgramStart() {
  vcl::Application().Initialize();
  auto form = vcl::CreateForm<TForm1>();
  vcl::Application().Run();
  return 0;
}

}  // namespace ovrellsetup

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return ovrellsetup::ProgramStart(); }
