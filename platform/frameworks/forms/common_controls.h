// More controls of the forms run time: scroll bars, the slider, the tab strip, the
// image list and the toolbar (option buttons, list and combo boxes are in lists.h).
// Each is a child window of one of the platform's standard or common control classes;
// its events run as the user's actions on it do and, as in the Basic run time, when
// the program changes its value.
#pragma once
#include <string>
#include <vector>

#include "forms.h"
#include "lists.h"

namespace forms {

// A horizontal or vertical scroll bar with its value between Min and Max.
class ScrollBar : public WindowedControl {
 public:
  ScrollBar(Form* form, std::string name, int id, bool vertical = false);
  int Min = 0, Max = 32767, SmallChange = 1, LargeChange = 1;
  int Value() const { return value_; }
  // A new value (held to the range) runs Change.
  void SetValue(int v);
  void SetRange(int min, int max);
  std::function<void()> OnChange;
  bool Message(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;

 protected:
  void Apply() override;
  bool vertical_;
  int value_ = 0;
};

// The slider (a track bar).
class Slider : public WindowedControl {
 public:
  Slider(Form* form, std::string name, int id);
  int Min = 0, Max = 10;
  int Value() const { return value_; }
  void SetValue(int v);  // held to the range; runs Change when it changed
  std::function<void()> OnChange;
  bool Message(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;

 protected:
  void Apply() override;
  int value_ = 0;
};

// The tab strip: tabs with a caption, a key and a tip; choosing a tab runs Click.
class TabStrip : public WindowedControl {
 public:
  TabStrip(Form* form, std::string name, int id);
  struct Tab {
    std::string Caption, Key, ToolTipText;
  };
  void AddTab(const std::string& caption, const std::string& key = {}, const std::string& tip = {});
  const std::vector<Tab>& Tabs() const { return tabs_; }
  // The chosen tab, from 0.
  int SelectedIndex() const { return selected_; }
  void SetSelectedIndex(int i);
  std::function<void()> OnClick;
  bool Message(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;

 protected:
  void Apply() override;
  std::vector<Tab> tabs_;
  int selected_ = 0;
};

// Pictures with keys, for the toolbar's buttons.
class ImageList {
 public:
  void Add(const std::string& key, const Picture& picture);
  int Count() const { return static_cast<int>(images_.size()); }
  // The picture of an index or a key; the empty picture when there is none.
  Picture Get(int index) const;
  Picture Get(const std::string& key) const;

 private:
  std::vector<std::pair<std::string, Picture>> images_;
};

// A toolbar: a row of buttons, each showing its image from the image list (or its key
// when it has none), laid out from the toolbar's place. Button i has the control id
// first_id + i. Clicking one runs ButtonClick with its key.
class Toolbar : public Control {
 public:
  Toolbar(Form* form, std::string name, int first_id, const ImageList* images = nullptr);
  ~Toolbar() override;
  // Buttons are added before the form is loaded.
  void AddButton(const std::string& key, const std::string& tip, const std::string& image_key = {});
  int ButtonCount() const { return static_cast<int>(buttons_.size()); }
  int ButtonId(const std::string& key) const;
  std::string ButtonTip(const std::string& key) const;
  void Click(const std::string& key);
  std::function<void(const std::string& key)> OnButtonClick;
  int ButtonSize = 24;  // pixels
  void Move(int left, int top, int width, int height) override;
  using Control::Move;
  void SetVisible(bool on) override;
  void SetEnabled(bool on) override;

  class Button;

 private:
  void layout();
  const ImageList* images_;
  int first_id_;
  std::vector<Button*> buttons_;
};

}  // namespace forms
