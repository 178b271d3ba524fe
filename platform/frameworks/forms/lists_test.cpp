// List controls: wildcard lists, item bookkeeping with and without a window, option
// groups, spin box ranges, and the drive, folder and file lists over a made tree.
#include <gtest/gtest.h>

#include "frameworks/forms/lists.h"
#include "testing/core/fixture.h"

namespace {

using namespace forms;

// Runs the list controls against their rules: wildcard matching by a table, item bookkeeping
// before and after a window exists, option groups and spin ranges, and browsing a small folder
// tree. The form tests set controls up on a Form and compare their own state with what the window
// or the linked control reports. The last one joins the folder list to the file list through
// OnChange, so one SetPath() fills both.
TEST(FormsPatterns, WildcardListsIgnoreCase) {
  struct { const char* name; const char* pat; bool match; } cases[] = {
      {"a.bmp", "*.BMP", true},         {"A.BMP", "*.bmp", true},       {"a.bmp.txt", "*.bmp", false},
      {"x.mov", "*.JPG;*.MOV", true},   {"x.movie", "*.JPG;*.MOV", false}, {"x.movie", "*.MOV*", true},
      {"ab", "a?", true},               {"a", "a?", false},             {"abc", "*", true},
      {"", "*", true},                  {"a.b", " *.b ", true},         {"a.b", ";;", false},
      {"aXbXc", "a*b*c", true},         {"aXbX", "a*b*c", false}};
  for (auto c : cases) EXPECT_EQ(MatchesPattern(c.name, c.pat), c.match) << c.name << " " << c.pat;
}

class FormsLists : public plat::testing::TempRoot {};

TEST_F(FormsLists, ListItemsSurviveTheWindowAndKeepTheChoice) {
  Form f("f");
  ListBox lb(&f, "lb", 10);
  lb.AddItem("b");
  lb.AddItem("a", 0);
  lb.AddItem("c");
  int clicks = 0;
  lb.OnClick = [&] { ++clicks; };
  lb.SetListIndex(1);
  EXPECT_EQ(lb.Text(), "b");
  lb.RemoveItem(0);  // the choice moves with its item
  EXPECT_EQ(lb.ListIndex(), 0);
  EXPECT_EQ(lb.Text(), "b");
  // Loading makes the window, which must receive the two items and the choice made before it
  // existed.
  f.Load();
  ASSERT_TRUE(lb.hWnd());
  EXPECT_EQ(SendMessage(lb.hWnd(), LB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(SendMessage(lb.hWnd(), LB_GETCURSEL, 0, 0), 0);
  // The user's choice in the window comes back through the notification.
  SendMessage(lb.hWnd(), LB_SETCURSEL, 1, 0);
  // LB_SETCURSEL sends no notification, so the test delivers it by hand.
  lb.Notify(LBN_SELCHANGE);
  EXPECT_EQ(lb.Text(), "c");
  // One click from SetListIndex(1) and one from the notification; removing an item added none.
  EXPECT_EQ(clicks, 2);
  EXPECT_THROW(lb.RemoveItem(5), RuntimeError);
  // Two items are left, so 2 is the first index past the end.
  EXPECT_THROW(lb.SetListIndex(2), RuntimeError);
  lb.Clear();
  EXPECT_EQ(lb.ListIndex(), -1);
  EXPECT_EQ(SendMessage(lb.hWnd(), LB_GETCOUNT, 0, 0), 0);
  Unload(f);
}

TEST_F(FormsLists, OptionGroupsAndSpinRanges) {
  Form f("f");
  OptionButton a(&f, "a", 1, "A", 0), b(&f, "b", 2, "B", 0), c(&f, "c", 3, "C", 1);
  c.SetValue(true);
  a.SetValue(true);
  b.SetValue(true);
  EXPECT_FALSE(a.Value());
  EXPECT_TRUE(b.Value());
  EXPECT_TRUE(c.Value());  // another group
  SpinBox s(&f, "s", 20, 1, 10, 50);
  // The starting value 50 was clamped to the maximum of 10 by the constructor.
  EXPECT_EQ(s.Value(), 10);
  s.Up.Click();
  EXPECT_EQ(s.Value(), 10);
  s.Down.Click();
  EXPECT_EQ(s.Value(), 9);
  // Text that is empty or no number gives Min, numbers out of range go to the nearer end, and
  // spaces around a number are ignored.
  for (auto [text, v] : {std::pair{"abc", 1}, {"", 1}, {"-5", 1}, {"99999999999", 10}, {" 4 ", 4}}) {
    s.Text1.SetText(text);
    EXPECT_EQ(s.Value(), v) << text;
  }
}

TEST_F(FormsLists, FoldersAndFilesOfADrive) {
  write_win("C:\\PICS\\b.BMP", "x");
  write_win("C:\\PICS\\a.jpg", "x");
  write_win("C:\\PICS\\notes.txt", "x");
  write_win("C:\\PICS\\SUB\\c.bmp", "x");
  Form f("f");
  DriveListBox drive(&f, "Drive1", 1);
  DirListBox dir(&f, "Dir1", 2);
  FileListBox files(&f, "File1", 3);
  files.Pattern = "*.BMP;*.JPG";
  dir.OnChange = [&] { files.SetPath(dir.Path()); };
  EXPECT_TRUE(drive.SetDrive("C:\\WINDOWS"));
  EXPECT_EQ(drive.Drive(), "c:");
  // A refused path runs no OnChange, so the file list isn't touched.
  EXPECT_FALSE(dir.SetPath("C:\\NOPE"));
  ASSERT_TRUE(dir.SetPath("C:\\PICS"));
  // SUB is the one folder, as the three files in PICS are left out here, and notes.txt is later
  // dropped by the pattern.
  EXPECT_EQ(dir.Items(), (std::vector<std::string>{"..", "SUB"}));
  EXPECT_EQ(files.Items(), (std::vector<std::string>{"a.jpg", "b.BMP"}));
  files.SetListIndex(1);
  EXPECT_EQ(files.FullName(), "C:\\PICS\\b.BMP");
  dir.SetListIndex(1);
  dir.DblClick();
  EXPECT_EQ(dir.Path(), "C:\\PICS\\SUB");
  EXPECT_EQ(files.Items(), (std::vector<std::string>{"c.bmp"}));
  // Item 0 is ".." both times: the first double click goes from SUB to PICS, the second from PICS
  // to the root.
  dir.SetListIndex(0);
  dir.DblClick();
  dir.SetListIndex(0);
  dir.DblClick();
  EXPECT_EQ(dir.Path(), "C:\\");
  // The root has no ".." entry; what other folders it holds is left open.
  EXPECT_TRUE(dir.Items().empty() || dir.Items()[0] != "..");
}

}  // namespace
