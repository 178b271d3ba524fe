// fLifeRules, the settings form of Vozo.scr: a tab strip over five pages (About,
// General, Initial pattern, Rules, Path) and OK, Cancel, Help and Defaults. OK writes
// every setting and the path file; Cancel leaves them as they were.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "automaton.h"
#include "frameworks/forms/common_controls.h"
#include "frameworks/forms/forms.h"
#include "path.h"
#include "settings.h"

namespace life {

// A number typed in a text box with its scroll bar beside it: either one sets the other.
struct NumberBox {
  NumberBox(forms::Form* f, const char* txt, int txt_id, const char* scr, int scr_id, int min, int max,
            bool vertical = false);
  forms::TextBox txt;
  forms::ScrollBar scr;
  int Value() const { return scr.Value(); }
  void SetValue(int v);
  void Place(int x, int y, int text_w = 40, int scr_w = 80);  // pixels
  std::function<void(int)> OnChange;
  bool updating = false;
};

// One node of the path editor's chain, drawn on its container's picture.
class objNode {
 public:
  objNode(int num, Node at, objNode* prev) : nNum(num), objPrev(prev), pos(at) {
    if (prev) prev->objNext = this;
  }
  int nNum;
  objNode* objPrev = nullptr;
  objNode* objNext = nullptr;
  Node pos;
  // Draws the node (highlighted or not) and its line to the previous one on `Cont`.
  void Redraw(HDC Cont, int w, int h, bool HiLite = false) const;
  void Connect2Prev(HDC Cont, int w, int h) const;
  // Takes the node out of the chain.
  void Destroy();
};

class LifeRulesForm : public forms::Form {
 public:
  LifeRulesForm();
  ~LifeRulesForm() override;

  // The pages, in tab order.
  enum Page { kAbout, kGeneral, kPattern, kRules, kPath, kPages };
  forms::TabStrip tabLife;
  forms::CommandButton cmdOK, cmdCancel, cmdHelp, cmdDefaults;

  // About
  forms::Label lblProduct;
  forms::PictureBox picAbout;
  // General
  forms::Frame fraExt, fraPop, fraMut, fraMouse, fraEpi, fraDeath, fraCB;
  std::vector<std::unique_ptr<forms::OptionButton>> optExt, optPop, optMouse, optCB;
  forms::CheckBox chkMutCycle;
  NumberBox mut;
  forms::Label lblDelay, lblMs;
  NumberBox delay;
  forms::CheckBox chkSound;
  forms::CheckBox chkEpidemic;
  NumberBox epidemic;
  forms::Label lblAffects;
  forms::ImageList imlEpidemic;
  forms::Toolbar tbEpidemic;
  forms::Label lblEpiPerc;
  NumberBox epiPerc;
  forms::Label lblPWD, lblSeconds;
  NumberBox pwd;
  forms::CheckBox chkDeath;
  forms::Label lblDeath;
  NumberBox death;
  forms::CheckBox chkCBNot, chkAtavismProg;
  forms::Label lblCB;
  NumberBox cb;
  // Initial pattern
  forms::PictureBox picDef, picFull, picWhere;
  forms::Label lblSize, lblPen, lblMouseWhere;
  NumberBox size, pen;
  forms::CheckBox chkSync;
  forms::ImageList imlPat;
  forms::Toolbar tbPat;
  forms::Frame fraColor;
  std::vector<std::unique_ptr<forms::PictureBox>> picColor;
  std::vector<std::unique_ptr<forms::Label>> lblColor;
  // Rules
  std::vector<std::unique_ptr<forms::OptionButton>> optRuleType;
  forms::Frame fraCount, fraLogical;
  forms::Label lblLiveIf, lblCount, lblLogHead;
  std::vector<std::unique_ptr<forms::CheckBox>> chkSurv, chkNB, chkLog;
  forms::CheckBox chkRandomRule, chkToroidal;
  forms::ListBox lstRules;
  forms::CommandButton cmdAddRule, cmdRemRule, cmdClearLog, cmdClearAllRules, cmdLoadRules;
  // Path
  forms::ComboBox cboPath;
  forms::PictureBox picPathB, picPath;
  forms::Label lblAni, lblScale, lblPadding;
  forms::Slider sldrAniSpeed;
  forms::ImageList imlPath;
  forms::Toolbar tbPath;
  forms::CheckBox chkPathReverse, chkPathBackTrack, chkPathCls, chkPathCenter;
  NumberBox scale, padding;
  forms::Timer tmrAnimate;

  // What the controls show.
  Settings cur;
  Path path;
  std::string tool = "point";  // the pattern tool: point, fill, line
  int line_from_x = -1, line_from_y = -1;
  int animate_at = -1;

  // Shows the page of the tab.
  void ShowPage(int page);
  // The controls from `cur` and `path`, and back.
  void Fill();
  void PutReg();
  void ResetPattern();
  void DrawPattern();
  void DrawPath(int highlight = -1);
  void SetColorBox(int i);
  // The pattern cell under a place of picDef (twips, relative to it); false outside.
  bool CellAt(float x, float y, int* cx, int* cy) const;
  void PatternMouse(int button, float x, float y, bool down);
  void AddRule();

 private:
  std::array<std::vector<forms::Control*>, kPages> pages_;
  std::vector<std::unique_ptr<objNode>> nodes_;
  void rebuild_nodes();
};

// Shows the settings form modally.
void ShowSettings();

// The logo of the saver and the About page: the title in Arial Black over a line in Arial.
HBITMAP MakeLogo(COLORREF back, COLORREF title);

}  // namespace life
