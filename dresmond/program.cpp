// The program's main block: "/p" ends, "/c" shows the information dialog, anything
// else (the comparison counts case) runs the saver.
#include "info_dialog.h"
#include "views.h"

namespace dresmond {

int ProgramStart(const std::string& first) {
  vcl::Application().Initialize();
  if (first == "/p") return 0;
  if (first == "/c") {
    vcl::Application().Title = "Dresmond Screen Saver";
    auto info = vcl::CreateForm<TForm3>();
    vcl::Application().Run();
    return 0;
  }
  auto banners = vcl::CreateForm<TForm1>();
  auto pictures = vcl::CreateForm<TForm2>();
  banners->PictureView = pictures.get();
  vcl::Application().Run();
  vcl::Application().OnIdle = nullptr;
  return 0;
}

}  // namespace dresmond

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR cmd_line, int) {
  std::string line = cmd_line ? cmd_line : "";
  std::size_t b = line.find_first_not_of(" \t");
  std::string first = b == std::string::npos ? "" : line.substr(b, line.find_first_of(" \t", b) - b);
  return dresmond::ProgramStart(first);
}
