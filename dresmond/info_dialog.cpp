/*
 * Lays out the settings-mode dialog in its constructor and wires its two ways out: the button
 * closes the form, while a double-click on the link picture opens the web site over DDE and then
 * ends the program.
 */
#include "info_dialog.h"

#include "art.h"

namespace dresmond {

void OpenWebSite(vcl::TForm* owner, const std::string& address) {
  (void)owner;
  vcl::TDdeClientConv dde;
  dde.ServiceApplication = "c:\\program files\\netscape\\navigator\\program\\netscape.exe";
  dde.SetLink("Netscape", "WWW_Activate");
  dde.RequestData("0xFFFFFFFF");
  // Moves the same client object to the topic for addresses, so this must come after the activate
  // request and before the request that carries the address.
  dde.SetLink("Netscape", "WWW_OpenURL");
  dde.RequestData(address + ",,0xFFFFFFFF,0x3,,,");
  dde.CloseLink();
}

TForm3::TForm3() {
  Caption = "The Dresmond Screen Saver";
  BorderStyle = vcl::TBorderStyle::Dialog;
  Position = vcl::TPosition::ScreenCenter;
  Width = 420;
  Height = 270;
  LoadArt(kTitle, Image1.Picture());
  Image1.SetBounds(52, 8, kTitle.width, kTitle.height);
  Label1.SetBounds(8, 72, 400, 16);
  Label1.Font.Bold = true;
  LoadArt(kLink, Image2.Picture());
  Image2.SetBounds(146, 96, kLink.width, kLink.height);
  Image2.Hint = kWebSite;
  Image2.ShowHint = true;
  Image2.OnDblClick = [this] {
    OpenWebSite(this, kWebSite);
    vcl::Application().Terminate();
  };
  Label2.SetBounds(8, 144, 400, 16);
  Label3.SetBounds(8, 162, 400, 32);
  Button1.SetBounds(161, 204, 90, 26);
  Button1.OnClick = [this] { Close(); };
  Button1.Default = Button1.Cancel = true;  // Enter and Esc close it
}

}  // namespace dresmond
