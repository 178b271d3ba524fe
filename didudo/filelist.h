// The list form FileForm, where the user builds the custom list from the drive, folder
// and file lists, and the small forms it opens: Inter (time between graphics),
// PreView, Abt (About). Control ids are fixed for scripts: see FileFormId.
#pragma once
#include <string>

#include "frameworks/forms/common_controls.h"
#include "frameworks/forms/forms.h"
#include "frameworks/forms/lists.h"
#include "showlist.h"

namespace didudo {

enum FileFormId {
  kQPList2 = 301, kDrive1 = 302, kDir1 = 303, kQPList1 = 304,
  kSaveList = 311, kInterval = 312, kRemove = 313, kClear = 314, kOptions = 315, kLogoPic = 316, kDone = 317,
  kAbout = 318, kHelp = 319, kPreview = 320,
  kInterScroll = 330, kInterAccept = 1, kInterCancel = 2,
};

// The help text of "&Help".
std::string HelpText();
// The texts shown when the list is empty.
inline constexpr char kNoFilesTitle[] = "NO files selected!";
inline constexpr char kNoFilesText[] =
    "You have to select some files first!\n\nOpen the Display settings, pick Lumivox Savers! in the "
    "screen-saver list, open its Settings and choose some files.";

class FileForm : public forms::Form {
 public:
  FileForm();
  forms::Frame Frame2, Frame1;
  forms::Label sivbLB1, sivbLB2, sivbLB3, sivbLB5;
  forms::ListBox QPList2;
  forms::DriveListBox Drive1;
  forms::DirListBox Dir1;
  forms::FileListBox QPList1;
  forms::CommandButton CSCmdBtn1, CSCmdBtn2, CSCmdBtn3, CSCmdBtn4, OpButton, CSCmdBtn6, CSCmdBtn7, CSCmdBtn8,
      CSCmdBtn9, CSCmdBtn10;
  ShowList List;
  bool Changed = false;

  // The handlers, callable from tests.
  void AddChosenFile();  // QPList1's double click
  void RemoveChosen();
  void ClearList();
  bool SaveList();
  void ShowCount();
};

class InterForm : public forms::Form {
 public:
  explicit InterForm(int seconds);
  forms::Label csLabel1, csLabel2, csLabel3;
  forms::ScrollBar HScroll1;
  forms::CommandButton CSCmdBtn1, CSCmdBtn2;
  bool Accepted = false;
};

class PreViewForm : public forms::Form {
 public:
  explicit PreViewForm(const std::string& path);
  forms::PictureBox Lead1;
  forms::Label Label1;
  forms::CommandButton CSCmdBtn1;

 private:
  forms::PictureLoad load_;  // the picture comes when decoded; the form answers meanwhile
};

class AboutForm : public forms::Form {
 public:
  AboutForm();
  forms::Label lblName, lblVersion;
  forms::CommandButton cmdDone;
};

}  // namespace didudo
