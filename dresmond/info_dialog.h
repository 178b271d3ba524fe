// TForm3, the settings-mode information dialog, and opening the singer's web site.
#pragma once
#include <string>

#include "frameworks/vcl/vcl.h"

namespace dresmond {

inline constexpr const char* kWebSite = "https://www.dresmond.example/";

// Asks the browser over DDE to show the address: the layer's browser stand-in opens
// it with the desktop's URL handler (the calls themselves are recorded).
void OpenWebSite(vcl::TForm* owner, const std::string& address);

class TForm3 : public vcl::TForm {
 public:
  TForm3();
  vcl::TImage Image1{this, 101};
  vcl::TLabel Label1{this, 102, "There are no settings for the Dresmond Screen Saver"};
  vcl::TImage Image2{this, 103};
  vcl::TLabel Label2{this, 104, "Dresmond Screen Saver, Version 1.0"};
  vcl::TLabel Label3{this, 105, "Made by the Dresmond fan club. Write to us through the web site."};
  vcl::TButton Button1{this, 1, "OK"};
};

}  // namespace dresmond
