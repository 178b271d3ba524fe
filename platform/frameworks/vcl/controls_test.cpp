// The forms library's further controls: spin edits, the file, folder and drive lists,
// images, banners, the gauge, modal forms, the idle handler, timers that keep running
// when set to what they are, whole-key deletion and the DDE stand-in.
#include <gtest/gtest.h>

#include "frameworks/vcl/vcl.h"
#include "testing/core/fixture.h"

namespace {

class VclControls : public plat::testing::TempRoot {
 protected:
  // The base fixture is set up first, then the application, anew for each test.
  void SetUp() override {
    TempRoot::SetUp();
    vcl::Application().Initialize();
  }
};

// Asks the window which font it uses, not the control object. If no font was set, lf stays zeroed
// and the weight 0 matches neither FW_NORMAL nor FW_BOLD.
LONG font_weight(HWND control) {
  LOGFONT lf{};
  GetObject(reinterpret_cast<HFONT>(SendMessage(control, WM_GETFONT, 0, 0)), sizeof lf, &lf);
  return lf.lfWeight;
}

TEST_F(VclControls, LabelsDrawInTheirOwnFont) {
  vcl::TForm f;
  vcl::TLabel plain(&f, 10, "Folder:");
  vcl::TLabel bold(&f, 11, "C:\\PICS");
  // Must come before f.Handle(), as the label picks its font while its window is being made.
  bold.Font.Bold = true;
  f.Handle();
  EXPECT_EQ(font_weight(plain.Handle()), FW_NORMAL);
  EXPECT_EQ(font_weight(bold.Handle()), FW_BOLD);
}

TEST_F(VclControls, SpinEditHoldsItsRange) {
  vcl::TForm f;
  vcl::TSpinEdit spin(&f, 10, 11, 5, 600);
  EXPECT_EQ(spin.Value(), 5);
  f.Handle();
  // Range 5 to 600. "4" and "601" are pulled to the nearest end, text that is no number counts as
  // the minimum, and a leading blank is accepted.
  struct { const char* text; int value; } cases[] = {{"42", 42}, {"4", 5}, {"601", 600}, {"abc", 5}, {"", 5}, {" 7", 7}};
  for (auto c : cases) {
    // SetText goes past the range check, so this shows that Value() limits what it reads.
    spin.SetText(c.text);
    EXPECT_EQ(spin.Value(), c.value) << c.text;
  }
  // Here the limit applies on writing: 9999 becomes 600 before it reaches the arrows, which put it
  // into the edit.
  spin.SetValue(9999);
  EXPECT_EQ(spin.Text(), "600");
  // The arrows step the number within the range.
  HWND arrows = GetDlgItem(f.Handle(), 11);
  ASSERT_NE(arrows, nullptr);
  EXPECT_EQ(static_cast<short>(LOWORD(SendMessage(arrows, UDM_GETPOS, 0, 0))), 600);
}

TEST_F(VclControls, FileFolderAndDriveLists) {
  // Mixed case shows that sorting ignores case, c.txt that the mask filters, and the files one
  // level down give DATA its two sub-folders.
  write_win("C:\\DATA\\b.jpg", "x");
  write_win("C:\\DATA\\A.JPG", "x");
  write_win("C:\\DATA\\c.txt", "x");
  write_win("C:\\DATA\\SUB2\\x.jpg", "x");
  write_win("C:\\DATA\\Sub1\\x.jpg", "x");
  vcl::TForm f;
  vcl::TFileListBox files(&f, 1);
  vcl::TDirectoryListBox dirs(&f, 2);
  vcl::TDriveComboBox drives(&f, 3);
  // Set before any SetDirectory, which reads the mask when it lists the files.
  files.Mask = "*.jpg";
  int changes = 0;
  // The lists are chained: a new drive moves the folder list, and a new folder refills the file
  // list.
  dirs.OnChange = [&] { ++changes; files.SetDirectory(dirs.Directory()); };
  drives.OnChange = [&] { dirs.SetDrive(drives.Drive()); };
  f.Handle();

  // Lower case and a trailing backslash go in; the disk's spelling without the backslash comes
  // out.
  ASSERT_TRUE(dirs.SetDirectory("c:\\data\\"));
  EXPECT_EQ(dirs.Directory(), "C:\\DATA");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(files.Items(), (std::vector<std::string>{"A.JPG", "b.jpg"}));
  // Two spaces for each level: the root has none, DATA two, its sub-folders four. Sub1 precedes
  // SUB2 because only the digit differs once case is ignored.
  EXPECT_EQ(dirs.Items(), (std::vector<std::string>{"C:\\", "  DATA", "    Sub1", "    SUB2"}));
  EXPECT_EQ(SendMessage(GetDlgItem(f.Handle(), 2), LB_GETCOUNT, 0, 0), 4);
  // A double click opens the chosen line; the same folder again is no change.
  HWND list = GetDlgItem(f.Handle(), 2);
  SendMessage(list, LB_SETCURSEL, 3, 0);
  SendMessage(f.Handle(), WM_COMMAND, MAKEWPARAM(2, LBN_DBLCLK), reinterpret_cast<LPARAM>(list));
  EXPECT_EQ(dirs.Directory(), "C:\\DATA\\SUB2");
  EXPECT_EQ(files.Items(), (std::vector<std::string>{"x.jpg"}));
  dirs.OpenItem(0);
  EXPECT_EQ(dirs.Directory(), "C:\\");
  // The root is already open, so the call succeeds but must not count as a change.
  int before = changes;
  EXPECT_TRUE(dirs.SetDirectory("C:\\"));
  EXPECT_EQ(changes, before);
  // A missing folder and a plain file are both refused, and the current folder stays as it was.
  EXPECT_FALSE(dirs.SetDirectory("C:\\MISSING"));
  EXPECT_FALSE(dirs.SetDirectory("C:\\DATA\\c.txt"));
  EXPECT_EQ(dirs.Directory(), "C:\\");

  // Drives: C: and Z: at least; an unknown drive is ignored; a choice opens its root.
  EXPECT_NE(std::find(drives.Drives().begin(), drives.Drives().end(), 'C'), drives.Drives().end());
  EXPECT_NE(std::find(drives.Drives().begin(), drives.Drives().end(), 'Z'), drives.Drives().end());
  drives.SetDrive('Q');
  EXPECT_EQ(drives.Drive(), 'C');
  HWND combo = GetDlgItem(f.Handle(), 3);
  // The box lists drives in lower case with a colon; -1 searches from the first item.
  int z = static_cast<int>(SendMessage(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("z:")));
  ASSERT_GE(z, 0);
  SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(z), 0);
  // One notification runs the whole chain: the drive box takes Z, its OnChange moves the folder
  // list, and that lands on the root of Z:.
  SendMessage(f.Handle(), WM_COMMAND, MAKEWPARAM(3, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
  EXPECT_EQ(drives.Drive(), 'Z');
  EXPECT_EQ(dirs.Directory(), "Z:\\");
}

TEST_F(VclControls, ImageAndBannerPaintTheirPictures) {
  vcl::TForm f;
  // Without a border the client area is the full 200 by 100, so the pixel positions below are
  // exact.
  f.BorderStyle = vcl::TBorderStyle::None;
  f.Width = 200;
  f.Height = 100;
  vcl::TImage img(&f, 1);
  img.Picture().SetSize(10, 10);
  img.Picture().Canvas().Brush.Color = vcl::clRed;
  img.Picture().Canvas().FillRect(vcl::Rect(0, 0, 10, 10));
  img.SetBounds(20, 30, 10, 10);
  int clicks = 0;
  img.OnDblClick = [&] { ++clicks; };
  vcl::TBanner banner(&f, 2);
  banner.Picture().SetSize(8, 6);
  banner.Picture().Canvas().Brush.Color = vcl::clLime;
  banner.Picture().Canvas().FillRect(vcl::Rect(0, 0, 4, 6));  // left half lime, right half black
  banner.Step = 3;
  // The picture is 6 high, so the strip covers rows 94 to 99 and row 96 lies inside it.
  banner.SetAlign(vcl::TAlign::Bottom);
  banner.SetVisible(true);
  f.Show();
  // Paints now, as the pixels are read straight after.
  UpdateWindow(f.Handle());
  HDC dc = GetDC(f.Handle());
  EXPECT_EQ(GetPixel(dc, 25, 35), RGB(255, 0, 0));
  // The strip along the bottom, the picture repeated along it.
  RECT r{};
  GetWindowRect(GetDlgItem(f.Handle(), 2), &r);
  EXPECT_EQ(r.bottom - r.top, 6);
  EXPECT_EQ(r.right - r.left, 200);
  // The picture repeats every 8 columns: 1 and 9 both fall on its column 1, lime, while 5 falls in
  // the black half.
  EXPECT_EQ(GetPixel(dc, 1, 96), RGB(0, 255, 0));
  EXPECT_EQ(GetPixel(dc, 9, 96), RGB(0, 255, 0));
  EXPECT_EQ(GetPixel(dc, 5, 96), RGB(0, 0, 0));
  // Right to left by 3: column 0 now shows the picture's column 3.
  banner.Scroll();
  // Moving left by 3 in a width of 8 leaves the offset at 8 - 3 = 5. Column 0 then shows picture
  // column 3, the last lime one, and column 1 shows column 4, black.
  EXPECT_EQ(banner.Offset(), 5);
  EXPECT_EQ(GetPixel(dc, 0, 96), RGB(0, 255, 0));
  EXPECT_EQ(GetPixel(dc, 1, 96), RGB(0, 0, 0));
  ReleaseDC(f.Handle(), dc);
  SendMessage(GetDlgItem(f.Handle(), 1), WM_LBUTTONDBLCLK, MK_LBUTTON, 0);
  EXPECT_EQ(clicks, 1);
}

TEST_F(VclControls, ModalFormIdleHandlerAndSteadyTimers) {
  vcl::TForm owner, modal;
  owner.Show();
  int fired = 0, idles = 0;
  vcl::TTimer t;
  t.SetInterval(100);
  t.OnTimer = [&] { ++fired; };
  // Setting a running timer to what it is must not start it over.
  vcl::Application().OnIdle = [&] {
    ++idles;
    // Repeated on each idle pass. If these calls restarted the timer, frequent passes would keep
    // putting off its 100 ms, fired might not reach 3 and the form would stay open.
    t.SetEnabled(true);
    t.SetInterval(100);
    if (fired >= 3) modal.Close();
  };
  modal.ShowModal();
  EXPECT_GE(fired, 3);
  EXPECT_GT(idles, 0);
  EXPECT_FALSE(modal.Visible());
  // The owner must take input again once the modal form has closed.
  EXPECT_TRUE(IsWindowEnabled(owner.Handle()));
  // The application outlives this test and the handler refers to local variables, so it has to be
  // removed.
  vcl::Application().OnIdle = nullptr;
}

// Enter clicks the focused button, else the Default one; Esc the Cancel one; a disabled
// or hidden button, or a check box, takes neither.
TEST_F(VclControls, EnterAndEscClickTheDefaultAndCancelButtons) {
  vcl::TForm f;
  vcl::TEdit edit(&f, 10);
  vcl::TButton ok(&f, 1, "OK"), cancel(&f, 2, "Cancel"), other(&f, 3, "Other");
  vcl::TCheckBox box(&f, 4, "Box");
  ok.Default = true;
  cancel.Cancel = true;
  // A check box is a TButton and has both flags, so this proves that they are ignored there.
  box.Default = box.Cancel = true;
  std::string clicked;
  ok.OnClick = [&] { clicked += "ok "; };
  cancel.OnClick = [&] { clicked += "cancel "; };
  other.OnClick = [&] { clicked += "other "; };
  box.OnClick = [&] { clicked += "box "; };
  f.Show();
  auto press = [&](vcl::TControl& at, WPARAM key) {
    SetFocus(at.Handle());
    // Posted rather than sent, so the key passes through the message loop that ProcessMessages
    // runs.
    PostMessage(at.Handle(), WM_KEYDOWN, key, 0);
    vcl::Application().ProcessMessages();
  };
  press(edit, VK_RETURN);
  press(edit, VK_ESCAPE);
  // With another button focused, Enter goes to that button instead of the Default one, while Esc
  // still reaches Cancel.
  press(other, VK_RETURN);
  press(other, VK_ESCAPE);
  EXPECT_EQ(clicked, "ok cancel other cancel ");
  clicked.clear();
  // Now neither key has a button to click: Cancel is disabled, OK is hidden, and the focused check
  // box does not take Enter.
  cancel.SetEnabled(false);
  ok.SetVisible(false);
  press(edit, VK_RETURN);
  press(edit, VK_ESCAPE);
  press(box, VK_RETURN);
  EXPECT_EQ(clicked, "");
}

TEST_F(VclControls, GaugeDeleteKeyAndDde) {
  vcl::TForm f;
  vcl::TGauge g(&f, 1);
  // Limited to 100 while there is no window yet; the stored value must then reach the bar when
  // f.Handle() makes it.
  g.SetProgress(140);
  EXPECT_EQ(g.Progress(), 100);
  f.Handle();
  EXPECT_EQ(SendMessage(GetDlgItem(f.Handle(), 1), PBM_GETPOS, 0, 0), 100);

  vcl::TRegistry reg;
  // The keys are nested several levels deep, so deleting B only succeeds if everything below it
  // goes too, while its parent A has to remain.
  ASSERT_TRUE(reg.OpenKey("Software\\A\\B\\C\\D", true));
  ASSERT_TRUE(reg.OpenKey("Software\\A\\B\\E", true));
  reg.CloseKey();
  EXPECT_TRUE(reg.DeleteKey("Software\\A\\B"));
  EXPECT_FALSE(reg.KeyExists("Software\\A\\B"));
  EXPECT_TRUE(reg.KeyExists("Software\\A"));
  EXPECT_TRUE(reg.DeleteKey("Software\\A\\B"));  // already gone

  vcl::TDdeClientConv dde;
  EXPECT_EQ(dde.RequestData("x"), "");  // no link: nothing recorded
  dde.SetLink("Browser", "WWW_OpenURL");
  dde.RequestData("http://example.org/,,0x1");
  dde.CloseLink();
  // One request leaves two records, the request in full and the address up to the first comma. The
  // request made before SetLink left none.
  EXPECT_EQ(events(), (std::vector<std::string>{"dde link Browser WWW_OpenURL",
                                                "dde request Browser WWW_OpenURL http://example.org/,,0x1",
                                                "open address http://example.org/", "dde close Browser WWW_OpenURL"}));
}

}  // namespace
