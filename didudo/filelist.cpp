/*
 * Lets the user edit the show's list of files and its interval. The list is read when the main
 * form is built, edited in memory, and written by SaveList, which also runs on Done if Changed is
 * set. Edits go to both the list box and List.files, which must keep the same order because one
 * index serves both. The interval window is shown modally and hands its result back through its
 * own members, while the preview loads its picture in the background and reports through a
 * callback.
 */
#include "filelist.h"

#include "ops.h"
#include "prompts.h"
#include "settings.h"

namespace didudo {
namespace {

// A form larger than the screen gets a negative corner, so that it sticks out evenly on both
// sides.
void centre(forms::Form& f) { f.Move(forms::ScreenWidth() / 2 - f.Width / 2, forms::ScreenHeight() / 2 - f.Height / 2); }

// Centring waits for OnLoad, so it uses the size the form has by then. The handler keeps a
// reference to the form it belongs to.
void dialog(forms::Form& f, int w, int h) {
  f.Border = forms::BorderStyle::FixedDialog;
  f.Width = w, f.Height = h;
  f.OnLoad = [&f] { centre(f); };
}

}  // namespace

std::string HelpText() {
  return "Choose a drive and a folder with the boxes on the right, then double click on a file to add it to "
         "your Custom List.\n\nPictures: BMP, JPG, TGA, PCX, GIF, TIF, PCD, EPS, PSD, PNG, CAL, CMP\n"
         " Plus... Sound ( WAV, MID ), and Movies ( AVI, MOV, MPG ).\n\n"
         "While the show runs: V records a voice message, O opens the Options, M enters a message.\n\n"
         "For more HELP, see DIDUDO.WRI.";
}

FileForm::FileForm()
    : forms::Form("FileForm"),
      Frame2(this, "Frame2", 0, ""),
      Frame1(this, "Frame1", 0, ""),
      sivbLB1(this, "sivbLB1", 340, "Custom List"),
      sivbLB2(this, "sivbLB2", 341, "Double click on file to select "),
      sivbLB3(this, "sivbLB3", 342, "Lumivox Savers!", true),
      sivbLB5(this, "sivbLB5", 343, ""),
      QPList2(this, "QPList2", kQPList2),
      Drive1(this, "Drive1", kDrive1),
      Dir1(this, "Dir1", kDir1),
      QPList1(this, "QPList1", kQPList1),
      CSCmdBtn1(this, "CSCmdBtn1", kSaveList, "&Save List"),
      CSCmdBtn2(this, "CSCmdBtn2", kInterval, "Time     &Interval"),
      CSCmdBtn3(this, "CSCmdBtn3", kRemove, "&Remove"),
      CSCmdBtn4(this, "CSCmdBtn4", kClear, "&Clear"),
      OpButton(this, "OpButton", kOptions, "&Options"),
      CSCmdBtn6(this, "CSCmdBtn6", kLogoPic, "&Logo Pic"),
      CSCmdBtn7(this, "CSCmdBtn7", kDone, "&Done"),
      CSCmdBtn8(this, "CSCmdBtn8", kAbout, "&About"),
      CSCmdBtn9(this, "CSCmdBtn9", kHelp, "&Help"),
      CSCmdBtn10(this, "CSCmdBtn10", kPreview, "&Preview") {
  // Without a caption the desktop window is named "Screen Saver", which display_test.cpp checks.
  Caption = "";
  Border = forms::BorderStyle::FixedDialog;
  Width = 9600, Height = 6900;
  // The controls are children of the form, not of the frames, so all positions count from the
  // form's corner, even for those that appear inside a frame.
  Frame2.Move(100, 100, 4600, 4900);
  sivbLB1.Move(250, 200, 4300, 280);
  QPList2.Move(250, 500, 4300, 4350);
  Frame1.Move(4850, 100, 4500, 4900);
  Drive1.Move(5000, 200, 4200, 300);
  Dir1.Move(5000, 600, 4200, 1800);
  sivbLB2.Move(5000, 2480, 4200, 280);
  QPList1.Move(5000, 2800, 4200, 2050);
  QPList1.Pattern = kFilePattern;
  int x = 100;
  // A step of 1860 leaves 110 between buttons 1750 wide; the fifth runs from 7540 to 9290, inside
  // the form's 9600.
  for (auto* b : {&CSCmdBtn1, &CSCmdBtn2, &CSCmdBtn3, &CSCmdBtn4, &OpButton}) {
    b->Move(x, 5150, 1750, 380);
    x += 1860;
  }
  x = 100;
  for (auto* b : {&CSCmdBtn6, &CSCmdBtn10, &CSCmdBtn8, &CSCmdBtn9, &CSCmdBtn7}) {
    b->Move(x, 5600, 1750, 380);
    x += 1860;
  }
  sivbLB3.Move(100, 6050, 4600, 280);
  sivbLB5.Move(4850, 6050, 4500, 280);
  // Escape therefore acts as Done and saves a changed list too.
  CSCmdBtn7.Cancel = true;
  QPList2.ToolTipText = "This is your custom list of files to display.";
  CSCmdBtn1.ToolTipText = "Click here to save your Custom List!";
  CSCmdBtn2.ToolTipText = "Set the time between showing graphics.";
  CSCmdBtn3.ToolTipText = "Remove highlighted item from Custom List.";
  CSCmdBtn4.ToolTipText = "Clear the complete Custom List.";
  OpButton.ToolTipText = "Click here for Options.";
  CSCmdBtn6.ToolTipText = "Enter your Logo & optional Logo picture.";
  CSCmdBtn7.ToolTipText = "We're out of here!!";
  CSCmdBtn8.ToolTipText = "What?";
  CSCmdBtn9.ToolTipText = "Get some quick help here!";

  List = ReadList();
  for (const auto& f : List.files) QPList2.AddItem(f);
  // Set before the first SetPath below, so that the starting folder reaches the file list as well.
  Dir1.OnChange = [this] { QPList1.SetPath(Dir1.Path()); };
  Drive1.OnChange = [this] {
    if (!Dir1.SetPath(Drive1.Drive() + "\\")) forms::MsgBox("The drive " + Drive1.Drive() + " cannot be read.", forms::vbExclamation);
  };
  Drive1.SetDrive("c:");
  Dir1.SetPath("C:\\");
  ShowCount();
  OnLoad = [this] { centre(*this); };
  QPList1.OnDblClick = [this] { AddChosenFile(); };
  CSCmdBtn1.OnClick = [this] { SaveList(); };
  // The form is a local object, so its members can still be read after it has unloaded. Accepting
  // the interval already set leaves Changed alone.
  CSCmdBtn2.OnClick = [this] {
    InterForm f(List.interval);
    f.Show(true);
    if (f.Accepted && f.HScroll1.Value() != List.interval) {
      List.interval = f.HScroll1.Value();
      Changed = true;
    }
  };
  CSCmdBtn3.OnClick = [this] { RemoveChosen(); };
  CSCmdBtn4.OnClick = [this] { ClearList(); };
  OpButton.OnClick = [] { RunOptionsForm(); };
  // Cancelling the text leaves everything unwritten; cancelling the file dialog after it still
  // stores the new text with the old picture. The options are written here at once, independently
  // of Save List.
  CSCmdBtn6.OnClick = [] {
    Options o = ReadOptions();
    if (!AskText("Enter your Logo!", &o.logo_text)) return;
    // Zeroed because GetOpenFileName reads the buffer as the name to start with.
    char file[MAX_PATH] = {};
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    // Bitmaps only: the name ends in ".bmp".
    ofn.lpstrFilter = "Windows Graphic Files\0*.bmp\0";
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    if (GetOpenFileName(&ofn)) o.logo_picture = file;
    WriteOptions(o);
  };
  CSCmdBtn7.OnClick = [this] {
    if (Changed) SaveList();
    if (List.files.empty()) forms::MsgBox(kNoFilesText, forms::vbExclamation, kNoFilesTitle);
    forms::Unload(*this);
  };
  CSCmdBtn8.OnClick = [] {
    AboutForm a;
    a.Show(true);
  };
  CSCmdBtn9.OnClick = [] { forms::MsgBox(HelpText(), forms::vbInformation, "Help"); };
  CSCmdBtn10.OnClick = [this] {
    // A selection in the custom list wins over one in the file list; an index of -1 means that
    // nothing is selected.
    std::string path = QPList2.ListIndex() >= 0 ? QPList2.Text() : QPList1.FullName();
    if (path.empty()) {
      forms::MsgBox("Highlight a file in a list first.", forms::vbInformation);
      return;
    }
    PreViewForm p(path);
    p.Show(true);
  };
}

// The same file may be added twice and is then listed twice.
void FileForm::AddChosenFile() {
  std::string f = QPList1.FullName();
  if (f.empty()) return;
  List.files.push_back(f);
  QPList2.AddItem(f);
  Changed = true;
  ShowCount();
}

void FileForm::RemoveChosen() {
  // The index is taken before RemoveItem, which can change the selection, and then names the same
  // entry in both lists.
  int i = QPList2.ListIndex();
  if (i < 0) return;
  QPList2.RemoveItem(i);
  List.files.erase(List.files.begin() + i);
  Changed = true;
  ShowCount();
}

void FileForm::ClearList() {
  QPList2.Clear();
  List.files.clear();
  Changed = true;
  ShowCount();
}

// An empty list brings a notice but is still written, so a cleared list can be stored. If writing
// fails, Changed stays as it was and Done tries again.
bool FileForm::SaveList() {
  if (List.files.empty()) forms::MsgBox(kNoFilesText, forms::vbExclamation, kNoFilesTitle);
  bool ok = WriteList(List);
  if (ok) Changed = false;
  sivbLB5.SetCaption(ok ? "Custom List saved." : "The Custom List cannot be saved!");
  return ok;
}

void FileForm::ShowCount() {
  sivbLB5.SetCaption(std::to_string(List.files.size()) + " file(s), " + std::to_string(List.interval) +
                     " seconds apart");
}

InterForm::InterForm(int seconds)
    : forms::Form("Inter"),
      csLabel1(this, "csLabel1", 100, "Enter time between showing graphics!"),
      csLabel2(this, "csLabel2", 101, ""),
      csLabel3(this, "csLabel3", 102, "Click on \"Save List\" to save!"),
      HScroll1(this, "HScroll1", kInterScroll),
      CSCmdBtn1(this, "CSCmdBtn1", kInterAccept, "Accept"),
      CSCmdBtn2(this, "CSCmdBtn2", kInterCancel, "Cancel") {
  dialog(*this, 4800, 2700);
  Caption = "Time Interval";
  csLabel1.Move(150, 150, 4400, 280);
  // The range has to come before SetValue, which holds values within it: 5000 becomes 3600.
  HScroll1.SetRange(1, 3600);
  HScroll1.SmallChange = 1;
  HScroll1.LargeChange = 60;
  HScroll1.Move(150, 520, 2400, 255);
  csLabel2.Move(2700, 530, 1900, 280);
  csLabel3.Move(150, 950, 4400, 280);
  CSCmdBtn1.Move(800, 1450, 1300, 400);
  CSCmdBtn1.Default = true;
  CSCmdBtn2.Move(2500, 1450, 1300, 400);
  CSCmdBtn2.Cancel = true;
  HScroll1.OnChange = [this] { csLabel2.SetCaption(std::to_string(HScroll1.Value()) + " seconds"); };
  HScroll1.SetValue(seconds);
  HScroll1.OnChange();  // the label shows the value even when it did not change
  // The caller reads Accepted once Show returns; Cancel and closing the window leave it false.
  CSCmdBtn1.OnClick = [this] {
    Accepted = true;
    forms::Unload(*this);
  };
  CSCmdBtn2.OnClick = [this] { forms::Unload(*this); };
}

PreViewForm::PreViewForm(const std::string& path)
    : forms::Form("PreView"), Lead1(this, "Lead1"), Label1(this, "Label1", 100, BaseName(path)),
      CSCmdBtn1(this, "CSCmdBtn1", 1, "&Done") {
  dialog(*this, 7200, 6000);
  Caption = "Preview Graphics";
  Label1.Move(150, 5000, 4500, 280);
  CSCmdBtn1.Move(5400, 4950, 1500, 400);
  CSCmdBtn1.Default = CSCmdBtn1.Cancel = true;
  CSCmdBtn1.ToolTipText = "Exit Preview";
  CSCmdBtn1.OnClick = [this] { forms::Unload(*this); };
  Kind kind = KindOf(path);
  if (kind != Kind::Picture) {
    // Whatever is neither a film nor unknown is called a sound, so a new Kind needs its own case
    // here.
    const char* what = kind == Kind::Film ? "a movie" : kind == Kind::Unknown ? "a file of unknown kind" : "a sound";
    Label1.SetCaption(BaseName(path) + ": " + what);
    return;
  }
  // A big picture decodes while the form is up and answering; it shows when it is ready.
  load_.Start(path, [this, path](const forms::Picture& picture, int) {
    // An empty picture means that loading failed. This callback uses Label1 and Lead1, so load_
    // must stay declared after them in the class, to be destroyed first.
    if (picture.Empty()) {
      Label1.SetCaption(BaseName(path) + ": a picture this preview cannot show");
      return;
    }
    // The picture fitted into the panel above the label, scaled down only by clipping.
    Lead1.SetPicture(picture);
    Lead1.Move(150, 150);
  });
}

AboutForm::AboutForm()
    : forms::Form("Abt"), lblName(this, "lblName", 100, "Lumivox Savers!", true),
      lblVersion(this, "lblVersion", 101, "New 32 bit   Version 3.2", true), cmdDone(this, "cmdDone", 1, "Done") {
  dialog(*this, 4200, 2400);
  Caption = "About";
  lblName.FontSize = 14;
  lblName.FontBold = true;
  lblName.Move(150, 200, 3700, 420);
  lblVersion.Move(150, 750, 3700, 280);
  cmdDone.Move(1400, 1250, 1200, 400);
  // Enter and Escape both close the window.
  cmdDone.Default = cmdDone.Cancel = true;
  cmdDone.OnClick = [this] { forms::Unload(*this); };
}

}  // namespace didudo
