/*
 * Builds and runs the settings dialog, whose tab pages edit one working copy of the settings, cur,
 * and one path. The constructor creates and places the controls, and their handlers write changes
 * straight into cur or path; Fill goes the other way and sets the controls from cur. OK stores
 * both through PutReg, while Cancel unloads the form without storing. The pictures for pattern,
 * colours and path are drawn afresh into bitmaps after a change. The path picture is drawn from
 * nodes_, so rebuild_nodes has to run after path changes and before DrawPath.
 */
#include "settings_form.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "tool_pictures.h"
#include "win_commdlg.h"

namespace life {

namespace {

// The option-button groups: the buttons of one group switch each other off.
constexpr int kExtGroup = 1, kPopGroup = 2, kMouseGroup = 3, kCBGroup = 4, kRuleTypeGroup = 5;

// Controls are placed in twips, while the layout numbers in this code are pixels; mouse positions
// are converted back with TwipsToPixels.
int T(int pixels) { return forms::PixelsToTwips(pixels); }
int label_id = 900;  // labels need ids of their own; nothing addresses them

// A bitmap of the screen's kind, drawn by `draw`.
HBITMAP make_bitmap(int w, int h, const std::function<void(HDC)>& draw) {
  // The bitmap must be made compatible with the screen and not with the new memory DC, which
  // starts out with a monochrome bitmap and would give a black-and-white picture.
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bmp);
  draw(dc);
  // A bitmap that is still selected cannot be used in another DC, and deleting the DC needs the
  // original object back in it. The bitmap itself is not freed here; it passes to the caller.
  SelectObject(dc, old);
  DeleteDC(dc);
  return bmp;
}

// The right and bottom edges are not painted, as FillRect defines it, so r - l is the width and
// neighbouring rectangles can share a coordinate without overlapping. Colours are COLORREF values
// with red in the lowest byte: 0x0000FF is red.
void fill(HDC dc, int l, int t, int r, int b, COLORREF c) {
  RECT rc{l, t, r, b};
  HBRUSH br = CreateSolidBrush(c);
  FillRect(dc, &rc, br);
  DeleteObject(br);
}

// Accepts plain digits, without sign or spaces. The limit of nine characters keeps the largest
// result at 999999999, which fits an int, so the sum cannot overflow. On failure *out is left as
// it was.
bool parse_int(const std::string& s, int* out) {
  if (s.empty() || s.size() > 9) return false;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    // For "25" the value goes 0, 2, 25.
    v = v * 10 + (c - '0');
  }
  *out = v;
  return true;
}

}  // namespace

HBITMAP MakeLogo(COLORREF back, COLORREF title) {
  const int w = 220, h = 74;
  return make_bitmap(w, h, [&](HDC dc) {
    fill(dc, 0, 0, w, h, back);
    SetBkMode(dc, TRANSPARENT);
    // A negative height asks for the height of the characters themselves, without the internal
    // leading that a positive one would include.
    HFONT big = CreateFont(-44, 0, 0, 0, FW_BLACK, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial Black");
    HFONT small = CreateFont(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    HGDIOBJ of = SelectObject(dc, big);
    SetTextColor(dc, title);
    RECT t{0, 0, w, 52};
    DrawText(dc, "Vozo", -1, &t, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
    SelectObject(dc, small);
    SetTextColor(dc, 0xC0C0C0);
    RECT u{0, 52, w, h};
    DrawText(dc, "Screen Saver", -1, &u, DT_CENTER | DT_SINGLELINE | DT_TOP);
    // Both fonts must be out of the DC before they are deleted, so the font found at the start is
    // selected again first.
    SelectObject(dc, of);
    DeleteObject(big);
    DeleteObject(small);
  });
}

// ---- Number boxes ---------------------------------------------------------------------

NumberBox::NumberBox(forms::Form* f, const char* txt_name, int txt_id, const char* scr_name, int scr_id, int min,
                     int max, bool vertical)
    : txt(f, txt_name, txt_id), scr(f, scr_name, scr_id, vertical) {
  // A page step is a tenth of the range but at least 1: for 1 to 1000 it is 999 / 10 = 99, while
  // for 0 to 8 the division gives 0 and the step becomes 1.
  scr.Min = min, scr.Max = max, scr.SmallChange = 1, scr.LargeChange = std::max(1, (max - min) / 10);
  // Text and bar set each other, and the flag updating breaks that circle. When the bar moves
  // because of typing, the text is left alone so that it does not change under the user's cursor,
  // but OnChange still reports the value; this is how typed numbers reach the form.
  scr.OnChange = [this] {
    if (!updating) {
      updating = true;
      txt.SetText(std::to_string(scr.Value()));
      updating = false;
    }
    if (OnChange) OnChange(scr.Value());
  };
  txt.OnChange = [this] {
    if (updating) return;
    int v = 0;
    if (!parse_int(txt.Text(), &v)) return;  // half-typed: the value stays
    updating = true;
    scr.SetValue(v);
    updating = false;
  };
}

// The text is taken from scr.Value() and not from v, so it shows what the bar really holds. The
// closing call reports the value even if the bar did not change. A listener can therefore hear the
// same value twice and has to cope with that.
void NumberBox::SetValue(int v) {
  updating = true;
  scr.SetValue(v);
  txt.SetText(std::to_string(scr.Value()));
  updating = false;
  if (OnChange) OnChange(scr.Value());
}

void NumberBox::Place(int x, int y, int text_w, int scr_w) {
  txt.Move(T(x), T(y), T(text_w), T(20));
  // With a single possible value there is nothing to scroll, and the bar is not placed. A scr_w of
  // 0 selects the upright bar beside the text, as the size box on the pattern page uses it.
  if (scr.Min == scr.Max) return;
  if (scr_w > 0) scr.Move(T(x + text_w + 2), T(y + 2), T(scr_w), T(16));
  else scr.Move(T(x + text_w + 2), T(y - 2), T(16), T(24));  // vertical
}

// ---- Path nodes -----------------------------------------------------------------------

void objNode::Connect2Prev(HDC Cont, int w, int h) const {
  // The first node has no predecessor and draws no line. Positions are fractions of kPathScale,
  // and multiplying before dividing keeps the precision in whole numbers: a position of half
  // kPathScale on a width of 320 lands at 160.
  if (!objPrev) return;
  HPEN pen = CreatePen(PS_SOLID, 1, 0x00C000);
  HGDIOBJ old = SelectObject(Cont, pen);
  MoveToEx(Cont, objPrev->pos.x * w / kPathScale, objPrev->pos.y * h / kPathScale, nullptr);
  LineTo(Cont, pos.x * w / kPathScale, pos.y * h / kPathScale);
  SelectObject(Cont, old);
  DeleteObject(pen);
}

void objNode::Redraw(HDC Cont, int w, int h, bool HiLite) const {
  int x = pos.x * w / kPathScale, y = pos.y * h / kPathScale;
  HBRUSH b = CreateSolidBrush(HiLite ? 0x0000FF : 0x00FFFF);
  HGDIOBJ ob = SelectObject(Cont, b);
  HGDIOBJ op = SelectObject(Cont, GetStockObject(BLACK_PEN));
  int r = HiLite ? 5 : 3;
  // Ellipse leaves out the right and bottom edges, so the added 1 centres the dot on the node:
  // radius 3 covers x - 3 to x + 3, seven pixels, and radius 5 covers eleven.
  Ellipse(Cont, x - r, y - r, x + r + 1, y + r + 1);
  SelectObject(Cont, op);
  SelectObject(Cont, ob);
  DeleteObject(b);
  if (HiLite) {
    std::string n = std::to_string(nNum);
    SetBkMode(Cont, TRANSPARENT);
    SetTextColor(Cont, 0xFFFFFF);
    TextOut(Cont, x + 6, y - 6, n.c_str(), static_cast<int>(n.size()));
  }
}

// Takes the node out of the chain by joining its two neighbours, either of which may be null at an
// end. It frees nothing and does not renumber the nodes after it.
void objNode::Destroy() {
  if (objPrev) objPrev->objNext = objNext;
  if (objNext) objNext->objPrev = objPrev;
  objPrev = objNext = nullptr;
}

// ---- The form -------------------------------------------------------------------------

LifeRulesForm::LifeRulesForm()
    : forms::Form("fLifeRules"),
      tabLife(this, "tabLife", 10),
      cmdOK(this, "cmdOK", 1, "OK"),
      cmdCancel(this, "cmdCancel", 2, "Cancel"),
      cmdHelp(this, "cmdHelp", 11, "Help"),
      cmdDefaults(this, "cmdDefaults", 12, "Defaults"),
      lblProduct(this, "lblProduct", label_id++, "Vozo Screen Saver", true),
      picAbout(this, "picAbout"),
      fraExt(this, "fraExt", label_id++, "Extinction"),
      fraPop(this, "fraPop", label_id++, "Overpopulation"),
      fraMut(this, "fraMut", label_id++, "Mutations"),
      fraMouse(this, "fraMouse", label_id++, "Mouse causes"),
      fraEpi(this, "fraEpi", label_id++, "Epidemics"),
      fraDeath(this, "fraDeath", label_id++, "Mortality"),
      fraCB(this, "fraCB", label_id++, "Atavism"),
      chkMutCycle(this, "chkMutCycle", 220, "Mutate every N cycles"),
      mut(this, "txtMut", 221, "hscrMut", 222, 1, 1000),
      lblDelay(this, "lblDelay", label_id++, "Frame delay"),
      lblMs(this, "lblMs", label_id++, "ms"),
      delay(this, "txtDelay", 223, "hscrDelay", 224, 0, 1000),
      chkSound(this, "chkSound", 225, "Sound"),
      chkEpidemic(this, "chkEpidemic", 226, "Epidemic every N cycles"),
      epidemic(this, "txtEpidemic", 227, "hscrEpidemic", 228, 1, 1000),
      lblAffects(this, "lblAffects", label_id++, "Affects :"),
      tbEpidemic(this, "tbEpidemic", 230, &imlEpidemic),
      lblEpiPerc(this, "lblEpiPerc", label_id++, "% of pattern killed"),
      epiPerc(this, "txtEpiPerc", 236, "hscrEpiPerc", 237, 0, 100),
      lblPWD(this, "lblPWD", label_id++, "Password delay"),
      lblSeconds(this, "lblSeconds", label_id++, "seconds"),
      pwd(this, "txtPWD", 238, "hscrPWD", 239, 0, 600),
      chkDeath(this, "chkDeath", 240, "Apply mortality"),
      lblDeath(this, "lblDeath", label_id++, "Die after N lives"),
      death(this, "txtDeath", 241, "hscrDeath", 242, 1, 255),
      chkCBNot(this, "chkCBNot", 243, "Invert results"),
      chkAtavismProg(this, "chkAtavismProg", 246, "Progressive atavism"),
      lblCB(this, "lblCB", label_id++, "Occurs every N cycles"),
      cb(this, "txtCB", 244, "hscrCB", 245, 1, 1000),
      picDef(this, "picDef"),
      picFull(this, "picFull"),
      picWhere(this, "picWhere"),
      lblSize(this, "lblSize", label_id++, "Size"),
      lblPen(this, "lblPen", label_id++, "Pen width"),
      lblMouseWhere(this, "lblMouseWhere", label_id++, "x: -  y: -"),
      size(this, "txtSize", 301, "vscrSize", 302, 1, Pattern::kMaxSize, true),
      pen(this, "txtDW", 303, "hscrPen", 304, 1, 8),
      chkSync(this, "chkSync", 305, "Show grid"),
      tbPat(this, "tbPat", 310, &imlPat),
      fraColor(this, "fraColor", label_id++, "Colour"),
      fraCount(this, "fraCount", label_id++, "Count-based survival rules"),
      fraLogical(this, "fraLogical", label_id++, "Logical survival rules"),
      lblLiveIf(this, "lblLiveIf", label_id++, "Live if...."),
      lblCount(this, "lblCount", label_id++, "Count those alive among these neighbours"),
      lblLogHead(this, "lblLogHead", label_id++, "Live if surrounded by live neighbours like this"),
      chkRandomRule(this, "chkRandomRule", 440, "Random survival rule"),
      chkToroidal(this, "chkToroidal", 441, "Toroidal"),
      lstRules(this, "lstRules", 442),
      cmdAddRule(this, "cmdAddRule", 443, "Add"),
      cmdRemRule(this, "cmdRemRule", 444, "Remove"),
      cmdClearLog(this, "cmdClearLog", 445, "Clear"),
      cmdClearAllRules(this, "cmdClearAllRules", 446, "Clear"),
      cmdLoadRules(this, "cmdLoadRules", 447, "Load"),
      cboPath(this, "cboPath", 501),
      picPathB(this, "picPathB"),
      picPath(this, "picPath"),
      lblAni(this, "lblAni", label_id++, "Animation speed"),
      lblScale(this, "lblScale", label_id++, "Scale"),
      lblPadding(this, "lblPadding", label_id++, "Padding"),
      sldrAniSpeed(this, "sldrAniSpeed", 520),
      tbPath(this, "tbPath", 510, &imlPath),
      chkPathReverse(this, "chkPathReverse", 521, "Use reversed"),
      chkPathBackTrack(this, "chkPathBackTrack", 522, "Back-track"),
      chkPathCls(this, "chkPathCls", 523, "Clear screen"),
      chkPathCenter(this, "chkPathCenter", 524, "Center on path"),
      scale(this, "txtScale", 525, "hscrScale", 526, 1, 16),
      padding(this, "txtPadding", 527, "hscrPadding", 528, 0, 8),
      tmrAnimate(this, 300, false) {
  Caption = "Vozo Screen Saver";
  Border = forms::BorderStyle::FixedDialog;
  Width = T(648), Height = T(500);
  // Notes which controls belong to a page, so ShowPage can show and hide them together. The lists
  // hold plain pointers to controls that the form owns. Controls left out of them, such as the tab
  // strip and the OK button, stay visible on each page.
  auto on = [this](int page, std::initializer_list<forms::Control*> cs) {
    for (forms::Control* c : cs) pages_[static_cast<size_t>(page)].push_back(c);
  };
  auto on_box = [&](int page, NumberBox& n) { on(page, {&n.txt, &n.scr}); };

  tabLife.Move(T(4), T(4), T(632), T(24));
  for (auto [caption, tip] : {std::pair{"About", "About this screen saver"}, {"General", "General settings for Vozo"},
                              {"Initial pattern", "Initial pattern of live cells"}, {"Rules", "Survival rules"},
                              {"Path", "Screen traversal path"}})
    tabLife.AddTab(caption, caption, tip);
  // The tab's index is used directly as the page number, so the order of the AddTab calls must
  // agree with the page constants kAbout to kPath.
  tabLife.OnClick = [this] { ShowPage(tabLife.SelectedIndex()); };
  cmdDefaults.Move(T(8), T(438), T(80), T(24));
  cmdOK.Move(T(384), T(438), T(80), T(24));
  cmdCancel.Move(T(468), T(438), T(80), T(24));
  cmdHelp.Move(T(552), T(438), T(80), T(24));
  cmdOK.Default = true;
  cmdCancel.Cancel = true;

  // About
  lblProduct.FontSize = 18, lblProduct.FontBold = true;
  lblProduct.Move(T(8), T(70), T(624), T(40));
  picAbout.SetPicture(forms::Picture::FromBitmap(MakeLogo(0x000000, 0x00FF00)));
  picAbout.Move(T(210), T(140));
  on(kAbout, {&lblProduct, &picAbout});

  // General
  const char* actions[] = {"Restart with initial pattern and rule", "Restart with initial pattern and mutated rule",
                           "Mutate rule and carry on", "Don't do anything (not recommended)"};
  fraExt.Move(T(8), T(32), T(250), T(100));
  fraPop.Move(T(8), T(136), T(250), T(100));
  fraMouse.Move(T(8), T(240), T(250), T(100));
  on(kGeneral, {&fraExt, &fraPop, &fraMouse});
  // The position of a button in its group is the number that gets stored, and OptionsOf casts the
  // first two groups' numbers to Action. Changing the order of the captions would change the
  // meaning of settings already saved.
  for (int i = 0; i < 4; ++i) {
    optExt.push_back(std::make_unique<forms::OptionButton>(this, "optExt", 201 + i, actions[i], kExtGroup));
    optPop.push_back(std::make_unique<forms::OptionButton>(
        this, "optPop", 205 + i, i == 3 ? "Don't do anything (not recommened)" : actions[i], kPopGroup));
    const char* mouse[] = {"Quiting", "Mutation", "Epidemic", "Atavism"};
    optMouse.push_back(std::make_unique<forms::OptionButton>(this, "optMouse", 209 + i, mouse[i], kMouseGroup));
    optExt[i]->Move(T(14), T(50 + 20 * i), T(240), T(18));
    optPop[i]->Move(T(14), T(154 + 20 * i), T(240), T(18));
    optMouse[i]->Move(T(14), T(258 + 20 * i), T(240), T(18));
    // The index is captured by value because the handler runs long after the loop has ended.
    optExt[i]->OnClick = [this, i] { cur.extinct = i; };
    optPop[i]->OnClick = [this, i] { cur.population = i; };
    optMouse[i]->OnClick = [this, i] { cur.mouse = i; };
    on(kGeneral, {optExt[i].get(), optPop[i].get(), optMouse[i].get()});
  }
  lblPWD.Move(T(8), T(348), T(120), T(16));
  pwd.Place(8, 366);
  lblSeconds.Move(T(140), T(368), T(60), T(16));
  pwd.OnChange = [this](int v) { cur.password_delay = v; };
  on(kGeneral, {&lblPWD, &lblSeconds});
  on_box(kGeneral, pwd);

  fraMut.Move(T(264), T(32), T(180), T(70));
  chkMutCycle.Move(T(272), T(50), T(170), T(18));
  chkMutCycle.OnClick = [this] { cur.cycle_mutation = chkMutCycle.Value() != 0; };
  mut.Place(272, 74);
  mut.OnChange = [this](int v) { cur.mutate_in_cycle = v; };
  lblDelay.Move(T(264), T(108), T(120), T(16));
  delay.Place(264, 126);
  lblMs.Move(T(390), T(128), T(30), T(16));
  delay.OnChange = [this](int v) { cur.delay = v; };
  chkSound.Move(T(264), T(152), T(120), T(18));
  chkSound.OnClick = [this] { cur.sound = chkSound.Value() != 0; };
  on(kGeneral, {&fraMut, &chkMutCycle, &lblDelay, &lblMs, &chkSound});
  on_box(kGeneral, mut);
  on_box(kGeneral, delay);

  fraEpi.Move(T(264), T(176), T(180), T(166));
  chkEpidemic.Move(T(272), T(194), T(170), T(18));
  chkEpidemic.OnClick = [this] { cur.epidemics = chkEpidemic.Value() != 0; };
  epidemic.Place(272, 216);
  epidemic.OnChange = [this](int v) { cur.epidemic_cycle = v; };
  lblAffects.Move(T(272), T(242), T(60), T(16));
  const std::pair<const char*, const char*> epi[] = {
      {"middle", "Epidemic kills center"},        {"outer", "Epidemic kills rim"},
      {"cross", "Epidemic kills cross"},          {"crossd", "Epidemic kills diagonal cross"},
      {"random", "Epidemic kills randomly"},      {"choose", "Choose randomly among epidemic types"}};
  // One key names the tool's picture, its entry in the image list and its toolbar button, and the
  // click handler gets the same key back.
  for (int i = 0; i < 6; ++i) {
    imlEpidemic.Add(epi[i].first, ToolPicture(epi[i].first));
    tbEpidemic.AddButton(epi[i].first, epi[i].second);
  }
  tbEpidemic.Move(T(272), T(260));
  // The place of the key in this list becomes epidemic_type: "random" gives 4 and "choose" gives
  // 5. The list has to keep the order of epi above and of the Epidemic values that OptionsOf casts
  // to.
  tbEpidemic.OnButtonClick = [this](const std::string& key) {
    const char* keys[] = {"middle", "outer", "cross", "crossd", "random", "choose"};
    for (int i = 0; i < 6; ++i)
      if (key == keys[i]) cur.epidemic_type = i;
    lblAffects.SetCaption("Affects : " + key);
  };
  lblEpiPerc.Move(T(272), T(290), T(170), T(16));
  epiPerc.Place(272, 308);
  epiPerc.OnChange = [this](int v) { cur.epidemic_factor = v; };
  on(kGeneral, {&fraEpi, &chkEpidemic, &lblAffects, &tbEpidemic, &lblEpiPerc});
  on_box(kGeneral, epidemic);
  on_box(kGeneral, epiPerc);

  fraDeath.Move(T(450), T(32), T(182), T(90));
  chkDeath.Move(T(458), T(50), T(170), T(18));
  chkDeath.OnClick = [this] { cur.mortality = chkDeath.Value() != 0; };
  lblDeath.Move(T(458), T(72), T(170), T(16));
  death.Place(458, 92);
  death.OnChange = [this](int v) { cur.max_age = v; };
  fraCB.Move(T(450), T(126), T(182), T(216));
  const char* cbs[] = {"Never", "AND", "OR", "XOR", "EQV"};
  // As with the other groups, the index is what is stored: 0 for "Never" up to 4 for "EQV", cast
  // to Atavism in OptionsOf.
  for (int i = 0; i < 5; ++i) {
    optCB.push_back(std::make_unique<forms::OptionButton>(this, "optCB", 213 + i, cbs[i], kCBGroup));
    optCB[i]->Move(T(458), T(144 + 18 * i), T(170), T(18));
    optCB[i]->OnClick = [this, i] { cur.cb_type = i; };
    on(kGeneral, {optCB[i].get()});
  }
  chkCBNot.Move(T(458), T(236), T(170), T(18));
  chkCBNot.OnClick = [this] { cur.cb_invert = chkCBNot.Value() != 0; };
  lblCB.Move(T(458), T(258), T(170), T(16));
  cb.Place(458, 276);
  cb.OnChange = [this](int v) { cur.cb_interval = v; };
  chkAtavismProg.Move(T(458), T(302), T(170), T(18));
  chkAtavismProg.OnClick = [this] { cur.cb_progressive = chkAtavismProg.Value() != 0; };
  on(kGeneral, {&fraDeath, &chkDeath, &lblDeath, &fraCB, &chkCBNot, &lblCB, &chkAtavismProg});
  on_box(kGeneral, death);
  on_box(kGeneral, cb);

  // Initial pattern
  picDef.Move(T(8), T(36));
  picFull.Move(T(280), T(36));
  picWhere.Move(T(360), T(36));
  lblMouseWhere.Move(T(280), T(108), T(120), T(16));
  lblSize.Move(T(280), T(134), T(60), T(16));
  size.Place(280, 152, 40, 0);
  // Replaces the text handler that NumberBox installed, so that a number above 32 is answered with
  // a message. Typing 40 shows the message, puts "32" in the box and moves the bar to 32; the
  // bar's change then reaches size.OnChange below. An empty text, a zero or other characters leave
  // the pattern as it is.
  size.txt.OnChange = [this] {
    if (size.updating) return;
    int v = 0;
    if (!parse_int(size.txt.Text(), &v) || v < 1) return;
    if (v > Pattern::kMaxSize) {
      forms::MsgBox("Size clipped to 32x32", forms::vbExclamation);
      v = Pattern::kMaxSize;
      // Without the flag, setting the text would call this same handler again from inside itself.
      size.updating = true;
      size.txt.SetText("32");
      size.updating = false;
    }
    size.updating = true;
    size.scr.SetValue(v);
    size.updating = false;
  };
  size.OnChange = [this](int v) {
    // The same size can be reported again, for instance by SetValue from Fill, and then there is
    // nothing to resize or redraw.
    if (v == cur.pattern.size) return;
    cur.pattern = ResizePattern(cur.pattern, v);
    DrawPattern();
  };
  lblPen.Move(T(280), T(184), T(80), T(16));
  pen.Place(280, 202, 40, 60);
  chkSync.Move(T(280), T(230), T(100), T(18));
  chkSync.OnClick = [this] { DrawPattern(); };
  const std::pair<const char*, const char*> pat[] = {{"point", "Draw"},           {"fill", "Fill region"},
                                                      {"line", "Line"},            {"new", "New pattern"},
                                                      {"retrieve", "Retrieve saved pattern"}, {"sync", "Synchronize views"}};
  for (int i = 0; i < 6; ++i) {
    imlPat.Add(pat[i].first, ToolPicture(pat[i].first));
    tbPat.AddButton(pat[i].first, pat[i].second);
  }
  tbPat.Move(T(8), T(300));
  tbPat.OnButtonClick = [this](const std::string& key) {
    if (key == "point" || key == "fill" || key == "line") {
      tool = key;
      // A start point of -1 means that no line is under way. Choosing a tool drops a line that was
      // begun but not finished.
      line_from_x = -1;
    } else if (key == "new") {
      if (forms::MsgBox("Clear the current pattern?", forms::vbYesNo | forms::vbQuestion) == forms::vbYes) {
        cur.pattern = MakePattern(cur.pattern.size);
        DrawPattern();
      }
    } else if (key == "retrieve") {
      forms::MsgBox("The pattern last saved in the Registry will be loaded.", forms::vbInformation);
      // Reads the stored pattern again and leaves the other edits in cur alone, unlike a full
      // reload.
      if (forms::MsgBox("Clear the current pattern?", forms::vbYesNo | forms::vbQuestion) == forms::vbYes) ResetPattern();
    } else if (key == "sync") {
      DrawPattern();
    }
  };
  picDef.OnMouseDown = [this](int b, int, float x, float y) { PatternMouse(b, x, y, true); };
  picDef.OnMouseMove = [this](int b, int, float x, float y) { PatternMouse(b, x, y, false); };
  // A release matters just to the line tool, and then only after a press has set the start. The
  // bit 0x100 marks the call as a release, while the low bits still carry the button, which
  // decides between setting and clearing cells.
  picDef.OnMouseUp = [this](int b, int, float x, float y) {
    if (tool == "line" && line_from_x >= 0) PatternMouse(b | 0x100, x, y, false);
  };
  fraColor.Move(T(400), T(134), T(232), T(200));
  on(kPattern, {&picDef, &picFull, &picWhere, &lblMouseWhere, &lblSize, &lblPen, &chkSync, &tbPat, &fraColor});
  on_box(kPattern, size);
  on_box(kPattern, pen);
  // Box 0 is the dead colour in a row of its own; boxes 1 to 8 stand in two rows of four. For i =
  // 6, (6 - 1) % 4 = 1 gives x = 464 and (6 - 1) / 4 = 1 gives y = 244.
  for (int i = 0; i < 9; ++i) {
    picColor.push_back(std::make_unique<forms::PictureBox>(this, "picColor", i));
    std::string caption = i == 0 ? "This colour is used for dead cells." : i == 8 ? "8+" : std::to_string(i);
    lblColor.push_back(std::make_unique<forms::Label>(this, "lblColor", label_id++, caption));
    int x = i == 0 ? 410 : 410 + ((i - 1) % 4) * 54, y = i == 0 ? 154 : 200 + ((i - 1) / 4) * 44;
    picColor[i]->Move(T(x), T(y));
    lblColor[i]->Move(T(i == 0 ? x + 28 : x + 26), T(y + 2), T(i == 0 ? 190 : 24), T(i == 0 ? 32 : 16));
    picColor[i]->OnMouseDown = [this, i](int, int, float, float) {
      // The colour dialog starts with the box's colour; Cancel keeps it.
      static COLORREF custom[16] = {};
      // ChooseColor needs an array of sixteen custom colours. As it is static, the nine boxes
      // share it, and the colours mixed by the user last until the program ends.
      CHOOSECOLOR cc{};
      cc.lStructSize = sizeof cc;
      cc.hwndOwner = hWnd();
      cc.rgbResult = cur.colors[i];
      cc.lpCustColors = custom;
      cc.Flags = CC_RGBINIT | CC_FULLOPEN;
      if (!ChooseColor(&cc)) return;
      cur.colors[i] = cc.rgbResult;
      SetColorBox(i);
    };
    on(kPattern, {picColor[i].get(), lblColor[i].get()});
  }

  // Rules
  optRuleType.push_back(
      std::make_unique<forms::OptionButton>(this, "optRuleType", 401, "Count-based rules", kRuleTypeGroup));
  optRuleType.push_back(
      std::make_unique<forms::OptionButton>(this, "optRuleType", 402, "Logical rules", kRuleTypeGroup));
  optRuleType[0]->Move(T(8), T(36), T(200), T(18));
  optRuleType[1]->Move(T(316), T(36), T(200), T(18));
  optRuleType[0]->OnClick = [this] { cur.use_logical = false; };
  optRuleType[1]->OnClick = [this] { cur.use_logical = true; };
  fraCount.Move(T(8), T(58), T(300), T(290));
  lblLiveIf.Move(T(16), T(76), T(140), T(16));
  // Box i is bit i of the rule: a cell lives with exactly i living counted neighbours when the bit
  // is set. The default rule 12, binary 1100, checks boxes 2 and 3.
  for (int i = 0; i < 9; ++i) {
    std::string caption = i == 0 ? "All neighbours die" : i == 1 ? "1 Neighbour lives"
                          : i == 8 ? "All neighbours live" : std::to_string(i) + " Neighbours live";
    chkSurv.push_back(std::make_unique<forms::CheckBox>(this, "chkSurv", 410 + i, caption));
    chkSurv[i]->Move(T(16), T(94 + 20 * i), T(150), T(18));
    chkSurv[i]->OnClick = [this, i] {
      // One bit is changed and the others are kept: clearing box 2 in rule 12 gives 12 & ~4 = 8.
      cur.rule = chkSurv[i]->Value() ? cur.rule | (1 << i) : cur.rule & ~(1 << i);
    };
  }
  lblCount.Move(T(170), T(76), T(135), T(44));
  // The eight neighbours around the cell, in the bit order of the rule.
  const int around[8][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}};
  // The grid has no box at its centre, the cell itself, so index 4 is the neighbour to the right:
  // 190 + 2 * 30 = 250 across and 124 + 1 * 24 = 148 down. The same bit order serves the counted
  // neighbours and the logical rules.
  for (int i = 0; i < 8; ++i) {
    chkNB.push_back(std::make_unique<forms::CheckBox>(this, "chkNB", 420 + i, ""));
    chkNB[i]->Move(T(190 + around[i][0] * 30), T(124 + around[i][1] * 24), T(16), T(16));
    chkNB[i]->OnClick = [this, i] {
      int mask = chkNB[i]->Value() ? cur.neighbours | (1 << i) : cur.neighbours & ~(1 << i);
      if (CountedNeighbours(static_cast<std::uint8_t>(mask)) < kMinNeighbours) {
        forms::MsgBox("You must have at least 3 neigbours selected.", forms::vbExclamation);
        // The box is checked again, while cur.neighbours has not been touched yet. Should this
        // raise another click, the mask comes out equal to the stored one and passes the check, so
        // the handler does not loop.
        chkNB[i]->SetValue(1);
        return;
      }
      cur.neighbours = mask;
    };
    // These boxes have no click handler. They are a draft that AddRule reads when the button is
    // pressed.
    chkLog.push_back(std::make_unique<forms::CheckBox>(this, "chkLog", 430 + i, ""));
    chkLog[i]->Move(T(336 + around[i][0] * 30), T(112 + around[i][1] * 24), T(16), T(16));
  }
  chkRandomRule.Move(T(170), T(210), T(135), T(18));
  chkRandomRule.OnClick = [this] { cur.random_rule = chkRandomRule.Value() != 0; };
  chkToroidal.Move(T(170), T(232), T(135), T(18));
  chkToroidal.OnClick = [this] { cur.toroidal = chkToroidal.Value() != 0; };
  fraLogical.Move(T(316), T(58), T(316), T(290));
  lblLogHead.Move(T(324), T(76), T(170), T(30));
  cmdClearLog.Move(T(336), T(190), T(76), T(22));
  cmdAddRule.Move(T(420), T(112), T(70), T(22));
  cmdRemRule.Move(T(420), T(140), T(70), T(22));
  lstRules.Move(T(500), T(76), T(124), T(180));
  cmdClearAllRules.Move(T(500), T(262), T(60), T(22));
  cmdLoadRules.Move(T(564), T(262), T(60), T(22));
  cmdAddRule.OnClick = [this] { AddRule(); };
  // The list box and cur.logical_rules are kept in the same order, so one index serves both. A
  // sorted list would remove the wrong rule.
  cmdRemRule.OnClick = [this] {
    int i = lstRules.ListIndex();
    if (i < 0) return;
    lstRules.RemoveItem(i);
    cur.logical_rules.erase(cur.logical_rules.begin() + i);
  };
  // Clears the draft boxes, not the rules already in the list.
  cmdClearLog.OnClick = [this] {
    for (auto& c : chkLog) c->SetValue(0);
  };
  cmdClearAllRules.OnClick = [this] {
    lstRules.Clear();
    cur.logical_rules.clear();
  };
  cmdLoadRules.OnClick = [this] {
    forms::MsgBox("The rules last saved to the Registry will be loaded.", forms::vbInformation);
    if (forms::MsgBox("Discard current rules?", forms::vbYesNo | forms::vbQuestion) != forms::vbYes) return;
    // Takes just the rules from the stored settings. Fill then shows cur as a whole, so the other
    // unsaved edits are kept.
    cur.logical_rules = LoadSettings().logical_rules;
    Fill();
  };
  on(kRules, {optRuleType[0].get(), optRuleType[1].get(), &fraCount, &lblLiveIf, &lblCount, &chkRandomRule,
              &chkToroidal, &fraLogical, &lblLogHead, &cmdClearLog, &cmdAddRule, &cmdRemRule, &lstRules,
              &cmdClearAllRules, &cmdLoadRules});
  for (int i = 0; i < 9; ++i) on(kRules, {chkSurv[i].get()});
  for (int i = 0; i < 8; ++i) on(kRules, {chkNB[i].get(), chkLog[i].get()});

  // Path
  cboPath.Move(T(8), T(36), T(200), T(120));
  for (const char* p : {"Custom", "Vertical (default)", "Horizontal", "Vertical weave", "Horizontal weave"})
    cboPath.AddItem(p);
  cboPath.OnClick = [this] {
    int i = cboPath.ListIndex();
    // Index 0 is "Custom" and a negative index means no choice; both leave the path alone. Because
    // of this, the calls to SetListIndex(0) elsewhere cannot replace the path that was just
    // edited.
    if (i <= 0) return;
    path = PresetPath(static_cast<Preset>(i));
    rebuild_nodes();
    DrawPath();
  };
  // The grey picture is 324 by 244 and lies 2 pixels up and left of the 320 by 240 path picture,
  // which leaves a frame 2 pixels wide around it.
  picPathB.SetPicture(forms::Picture::FromBitmap(make_bitmap(324, 244, [](HDC dc) { fill(dc, 0, 0, 324, 244, 0x808080); })));
  picPathB.Move(T(8), T(64));
  picPath.Move(T(10), T(66));
  // The right button removes the last node, and another button appends one at the cursor until
  // kMaxNodes is reached. The pixel is scaled to a fraction of kPathScale: 160 of 320 becomes half
  // of it. The clamp keeps a position at or past the edge within 0 to kPathScale - 1.
  picPath.OnMouseDown = [this](int button, int, float x, float y) {
    if (button == forms::vbRightButton) {
      if (!path.empty()) path.pop_back();
    } else if (path.size() < kMaxNodes) {
      int px = forms::TwipsToPixels(static_cast<int>(x)), py = forms::TwipsToPixels(static_cast<int>(y));
      path.push_back({std::clamp(px * kPathScale / 320, 0, kPathScale - 1), std::clamp(py * kPathScale / 240, 0, kPathScale - 1)});
    }
    cboPath.SetListIndex(0);
    rebuild_nodes();
    DrawPath();
  };
  const std::pair<const char*, const char*> pth[] = {{"open", "Retrieve saved path"}, {"new", "New path"},
                                                      {"animate", "Animate path"}, {"showlast", "Show last node"}};
  for (int i = 0; i < 4; ++i) {
    imlPath.Add(pth[i].first, ToolPicture(pth[i].first));
    tbPath.AddButton(pth[i].first, pth[i].second);
  }
  tbPath.Move(T(340), T(36));
  tbPath.OnButtonClick = [this](const std::string& key) {
    if (key == "open") {
      path = LoadPath();
      cboPath.SetListIndex(0);
    } else if (key == "new") {
      path.clear();
      cboPath.SetListIndex(0);
    } else if (key == "animate") {
      animate_at = 0;
      // A higher speed means a shorter interval: 1 gives 500 ms, the starting value 5 gives 300 ms
      // and 10 gives 50 ms. The timer stays off for an empty path.
      tmrAnimate.SetInterval(static_cast<UINT>(550 - 50 * sldrAniSpeed.Value()));
      tmrAnimate.SetEnabled(!path.empty());
    } else if (key == "showlast") {
      // Returns early because the plain DrawPath at the end would wipe out the highlight at once.
      // With an empty path the index is -1, which matches no node.
      rebuild_nodes();
      DrawPath(static_cast<int>(path.size()) - 1);
      return;
    }
    rebuild_nodes();
    DrawPath();
  };
  tmrAnimate.OnTimer = [this] {
    // The path can be edited while the animation runs, so its length is checked on each tick. The
    // tick after the last node stops the timer and draws the path without a highlight.
    if (animate_at < 0 || animate_at >= static_cast<int>(path.size())) {
      tmrAnimate.SetEnabled(false);
      animate_at = -1;
      DrawPath();
      return;
    }
    DrawPath(animate_at++);
  };
  lblAni.Move(T(340), T(70), T(120), T(16));
  sldrAniSpeed.Min = 1, sldrAniSpeed.Max = 10;
  sldrAniSpeed.Move(T(340), T(88), T(200), T(30));
  chkPathReverse.Move(T(340), T(130), T(150), T(18));
  chkPathReverse.OnClick = [this] { cur.path_reverse = chkPathReverse.Value() != 0; };
  chkPathBackTrack.Move(T(340), T(152), T(150), T(18));
  chkPathBackTrack.OnClick = [this] { cur.path_back_track = chkPathBackTrack.Value() != 0; };
  chkPathCls.Move(T(340), T(174), T(150), T(18));
  chkPathCls.OnClick = [this] { cur.path_cls = chkPathCls.Value() != 0; };
  chkPathCenter.Move(T(340), T(196), T(150), T(18));
  chkPathCenter.OnClick = [this] { cur.path_center = chkPathCenter.Value() != 0; };
  lblScale.Move(T(340), T(226), T(80), T(16));
  scale.Place(340, 244);
  scale.OnChange = [this](int v) { cur.scale = v; };
  lblPadding.Move(T(340), T(272), T(80), T(16));
  padding.Place(340, 290);
  padding.OnChange = [this](int v) { cur.padding = v; };
  on(kPath, {&cboPath, &picPathB, &picPath, &tbPath, &lblAni, &sldrAniSpeed, &chkPathReverse, &chkPathBackTrack,
             &chkPathCls, &chkPathCenter, &lblScale, &lblPadding});
  on_box(kPath, scale);
  on_box(kPath, padding);

  cmdOK.OnClick = [this] {
    // The settings have to be stored before the form is unloaded.
    PutReg();
    forms::Unload(*this);
  };
  cmdCancel.OnClick = [this] { forms::Unload(*this); };
  cmdHelp.OnClick = [this] { WinHelp(hWnd(), (forms::App::Path() + "\\Vozo.hlp").c_str(), HELP_CONTENTS, 0); };
  cmdDefaults.OnClick = [this] {
    if (forms::MsgBox("Reset all settings to their default values?", forms::vbYesNo | forms::vbQuestion) !=
        forms::vbYes)
      return;
    // The stored values are deleted right away, so Cancel does not bring them back afterwards. The
    // path and its file are not part of this reset.
    DeleteSettings();
    cur = Settings{};
    Fill();
  };

  OnLoad = [this] {
    bool clipped = false;
    forms::ResumeNext on_error;
    on_error([&] { cur = LoadSettings(&clipped); })([&] { path = LoadPath(); });
    // The animation speed is not one of the stored settings and starts at the same value each time
    // the form is loaded.
    sldrAniSpeed.SetValue(5);
    Fill();
    ShowPage(kAbout);
    // The message waits until the page is filled and shown, so the user sees the shortened
    // pattern's form behind it.
    if (clipped) forms::MsgBox("Size clipped to 32x32", forms::vbExclamation);
  };
}

LifeRulesForm::~LifeRulesForm() = default;

// Hides the other pages before showing the chosen one, as their controls share the same area. The
// pattern and path pictures are redrawn on entry.
void LifeRulesForm::ShowPage(int page) {
  for (int p = 0; p < kPages; ++p)
    if (p != page)
      for (forms::Control* c : pages_[static_cast<size_t>(p)]) c->SetVisible(false);
  for (forms::Control* c : pages_[static_cast<size_t>(page)]) c->SetVisible(true);
  if (page == kPattern) DrawPattern();
  if (page == kPath) DrawPath();
  // Hiding a frame control does not remove what it has drawn on the form, so the layer is cleared
  // and the frames of the new page are drawn again. The window may not exist yet, hence the check
  // before it is invalidated.
  Cls();  // the frames of the page on the drawing layer
  for (forms::Control* c : pages_[static_cast<size_t>(page)])
    if (auto* fr = dynamic_cast<forms::Frame*>(c)) fr->Created();
  if (hWnd()) InvalidateRect(hWnd(), nullptr, TRUE);
}

// The values are read from the copy s, and cur is set back to it between the groups, so that
// handlers fired by half-filled controls leave no trace. The option groups are indexed without a
// check; cur must hold values in the ranges LoadSettings asks for.
void LifeRulesForm::Fill() {
  Settings s = cur;  // the events below write into cur as they go
  optExt[static_cast<size_t>(s.extinct)]->SetValue(true);
  optPop[static_cast<size_t>(s.population)]->SetValue(true);
  optMouse[static_cast<size_t>(s.mouse)]->SetValue(true);
  optCB[static_cast<size_t>(s.cb_type)]->SetValue(true);
  optRuleType[s.use_logical ? 1 : 0]->SetValue(true);
  chkMutCycle.SetValue(s.cycle_mutation);
  mut.SetValue(s.mutate_in_cycle);
  delay.SetValue(s.delay);
  chkSound.SetValue(s.sound);
  chkEpidemic.SetValue(s.epidemics);
  epidemic.SetValue(s.epidemic_cycle);
  epiPerc.SetValue(s.epidemic_factor);
  pwd.SetValue(s.password_delay);
  chkDeath.SetValue(s.mortality);
  death.SetValue(s.max_age);
  chkCBNot.SetValue(s.cb_invert);
  cb.SetValue(s.cb_interval);
  chkAtavismProg.SetValue(s.cb_progressive);
  cur = s;
  for (int i = 0; i < 9; ++i) chkSurv[i]->SetValue((s.rule >> i) & 1);
  // Neighbour boxes straight from the value: the three-at-least check is for the user's clicks.
  auto nb_click = [this](int i) { return std::exchange(chkNB[static_cast<size_t>(i)]->OnClick, nullptr); };
  for (int i = 0; i < 8; ++i) {
    auto saved = nb_click(i);
    chkNB[i]->SetValue((s.neighbours >> i) & 1);
    chkNB[i]->OnClick = saved;
  }
  chkRandomRule.SetValue(s.random_rule);
  chkToroidal.SetValue(s.toroidal);
  lstRules.Clear();
  for (std::uint8_t p : s.logical_rules) lstRules.AddItem(std::to_string(p));
  // Must come before the size is set: with cur.pattern already at the final size, size.OnChange
  // finds nothing to resize and no cells are cut off.
  cur = s;
  size.SetValue(s.pattern.size);
  cur.pattern = s.pattern;
  pen.SetValue(1);
  for (int i = 0; i < 9; ++i) SetColorBox(i);
  chkPathReverse.SetValue(s.path_reverse);
  chkPathBackTrack.SetValue(s.path_back_track);
  chkPathCls.SetValue(s.path_cls);
  chkPathCenter.SetValue(s.path_center);
  scale.SetValue(s.scale);
  padding.SetValue(s.padding);
  cur = s;
  // The file holds only nodes, so the preset's name is found by comparing the whole path with the
  // four presets. If none matches, index 0 shows "Custom".
  int preset = 0;
  for (int i = 1; i <= 4; ++i)
    if (path == PresetPath(static_cast<Preset>(i))) preset = i;
  cboPath.SetListIndex(preset);
  rebuild_nodes();
  DrawPattern();
  DrawPath();
}

void LifeRulesForm::PutReg() {
  SaveSettings(cur);
  SavePath(path);
}

void LifeRulesForm::ResetPattern() {
  cur.pattern = LoadSettings().pattern;
  // The new pattern is assigned first, so the size handler sees an equal size and does not resize
  // it. This call then just brings text and bar up to date.
  size.SetValue(cur.pattern.size);
  DrawPattern();
}

void LifeRulesForm::SetColorBox(int i) {
  COLORREF c = cur.colors[static_cast<size_t>(i)];
  picColor[static_cast<size_t>(i)]->SetPicture(forms::Picture::FromBitmap(make_bitmap(22, 22, [c](HDC dc) {
    // The black square is painted first and the colour one pixel inside it, which leaves 20 by 20
    // pixels of colour and a thin black frame.
    fill(dc, 0, 0, 22, 22, 0x000000);
    fill(dc, 1, 1, 21, 21, c);
  })));
}

void LifeRulesForm::DrawPattern() {
  const Pattern& p = cur.pattern;
  // The cell size is rounded down and the picture shrinks to fit: size 16 gives cells of 16 pixels
  // and a side of 256, size 30 gives 8 and 240. CellAt must use the same formula, or clicks would
  // land in the wrong cell. The size has to be at least 1.
  const int cell = std::max(4, 256 / p.size), side = cell * p.size;
  const bool grid = chkSync.Value() != 0;
  const COLORREF dead = cur.colors[0], live = cur.colors[1];
  picDef.SetPicture(forms::Picture::FromBitmap(make_bitmap(side, side, [&](HDC dc) {
    // For the grid the whole picture starts grey and the cells begin one pixel in from the left
    // and top, so the grey that is left over forms the lines.
    fill(dc, 0, 0, side, side, grid ? 0x808080 : dead);
    for (int y = 0; y < p.size; ++y)
      for (int x = 0; x < p.size; ++x)
        fill(dc, x * cell + (grid ? 1 : 0), y * cell + (grid ? 1 : 0), (x + 1) * cell, (y + 1) * cell,
             p.at(x, y) ? live : dead);
  })));
  picFull.SetPicture(forms::Picture::FromBitmap(make_bitmap(64, 64, [&](HDC dc) {
    fill(dc, 0, 0, 64, 64, dead);
    // The small view has no grid and also rounds down: size 30 gives 2 pixels a cell and fills 60
    // of the 64 pixels, and the rest keeps the dead colour.
    int c = 64 / p.size;
    for (int y = 0; y < p.size; ++y)
      for (int x = 0; x < p.size; ++x)
        if (p.at(x, y)) fill(dc, x * c, y * c, (x + 1) * c, (y + 1) * c, live);
  })));
}

bool LifeRulesForm::CellAt(float x, float y, int* cx, int* cy) const {
  const int cell = std::max(4, 256 / cur.pattern.size);
  int px = forms::TwipsToPixels(static_cast<int>(x)), py = forms::TwipsToPixels(static_cast<int>(y));
  // Negative positions are refused before the division, which rounds towards zero: -3 / 8 is 0 and
  // would pass for the first cell. Positions past the last cell fail the test at the end, for
  // instance 240 / 8 = 30 with size 30.
  if (px < 0 || py < 0) return false;
  *cx = px / cell, *cy = py / cell;
  return *cx < cur.pattern.size && *cy < cur.pattern.size;
}

// Handles press, move and release over the large pattern picture. A position outside the cells is
// ignored altogether. Otherwise the coordinates and the small position view are updated, and with
// a button held the chosen tool works on cur.pattern.
void LifeRulesForm::PatternMouse(int button, float x, float y, bool down) {
  int cx = 0, cy = 0;
  if (!CellAt(x, y, &cx, &cy)) return;
  lblMouseWhere.SetCaption("x: " + std::to_string(cx) + "  y: " + std::to_string(cy));
  const bool released = (button & 0x100) != 0;
  button &= 0xFF;
  // picWhere: the place of the cursor in the pattern.
  const int n = cur.pattern.size, c = 64 / n;
  picWhere.SetPicture(forms::Picture::FromBitmap(make_bitmap(64, 64, [&](HDC dc) {
    fill(dc, 0, 0, 64, 64, 0x404040);
    fill(dc, cx * c, cy * c, cx * c + c, cy * c + c, 0x0000FF);
  })));
  if (!button) return;
  Pattern& p = cur.pattern;
  // The right button clears cells and the others set them, for all three tools.
  const bool on = button != forms::vbRightButton;
  const int w = pen.Value();
  // The pen's square grows right and down from the cursor cell. Cells beyond those two edges are
  // skipped; the left and top need no check because CellAt has ruled out negative cells.
  auto dab = [&](int px, int py) {
    for (int dy = 0; dy < w; ++dy)
      for (int dx = 0; dx < w; ++dx)
        if (px + dx < n && py + dy < n) p.set(px + dx, py + dy, on);
  };
  if (tool == "point") {
    dab(cx, cy);
  } else if (tool == "line") {
    // The press stores the start, moves in between do nothing, and the release draws the whole
    // line.
    if (down) {
      line_from_x = cx, line_from_y = cy;
      return;
    }
    if (!released) return;
    int x0 = line_from_x, y0 = line_from_y;
    // Bresenham's line with whole numbers; err tells which axis has to step next. From (0,0) to
    // (3,1), dx = 3, dy = -1 and err = 2, and the cells drawn are (0,0), (1,0), (2,1) and (3,1). A
    // start equal to the end draws one dab.
    int dx = std::abs(cx - x0), dy = -std::abs(cy - y0), sx = x0 < cx ? 1 : -1, sy = y0 < cy ? 1 : -1, err = dx + dy;
    for (;;) {
      dab(x0, y0);
      if (x0 == cx && y0 == cy) break;
      int e2 = 2 * err;
      if (e2 >= dy) err += dy, x0 += sx;
      if (e2 <= dx) err += dx, y0 += sy;
    }
    line_from_x = -1;
  } else if (tool == "fill" && down) {
    // The region of cells like the one clicked, four-connected, takes the new state.
    const bool from = p.at(cx, cy);
    // This test also ends the work: if the region already had the new state, cells would still
    // match after being set, and the loop below would never run dry.
    if (from == on) return;
    std::vector<std::pair<int, int>> todo{{cx, cy}};
    while (!todo.empty()) {
      auto [fx, fy] = todo.back();
      todo.pop_back();
      // A cell can be on the stack several times. After the first visit it no longer has the old
      // state, so later copies are dropped here together with positions outside the pattern.
      if (fx < 0 || fy < 0 || fx >= n || fy >= n || p.at(fx, fy) != from) continue;
      p.set(fx, fy, on);
      todo.insert(todo.end(), {{fx + 1, fy}, {fx - 1, fy}, {fx, fy + 1}, {fx, fy - 1}});
    }
  } else {
    return;
  }
  DrawPattern();
}

void LifeRulesForm::AddRule() {
  // Box i gives bit i, so boxes 0 and 3 make 1 + 8 = 9. No box at all gives 0, which is taken as a
  // rule like the others.
  std::uint8_t pattern = 0;
  for (int i = 0; i < 8; ++i)
    if (chkLog[static_cast<size_t>(i)]->Value()) pattern |= static_cast<std::uint8_t>(1u << i);
  if (std::find(cur.logical_rules.begin(), cur.logical_rules.end(), pattern) != cur.logical_rules.end()) {
    forms::MsgBox("This rule already exists.", forms::vbExclamation);
    return;
  }
  // Vector and list box grow together, which keeps their indexes equal for the Remove button.
  cur.logical_rules.push_back(pattern);
  lstRules.AddItem(std::to_string(pattern));
}

// Makes the drawing nodes anew from path, numbered from 1 and linked to their predecessor. The
// nodes are allocated one by one, so the prev pointers stay valid when the vector grows.
void LifeRulesForm::rebuild_nodes() {
  nodes_.clear();
  objNode* prev = nullptr;
  for (size_t i = 0; i < path.size(); ++i) {
    nodes_.push_back(std::make_unique<objNode>(static_cast<int>(i) + 1, path[i], prev));
    prev = nodes_.back().get();
  }
}

void LifeRulesForm::DrawPath(int highlight) {
  const int w = 320, h = 240;
  picPath.SetPicture(forms::Picture::FromBitmap(make_bitmap(w, h, [&](HDC dc) {
    fill(dc, 0, 0, w, h, 0x000000);
    // The lines are drawn before the dots so that they do not cross over them. The highlight
    // counts from 0 and nNum from 1, hence the subtraction in the second loop.
    for (const auto& n : nodes_) n->Connect2Prev(dc, w, h);
    for (const auto& n : nodes_) n->Redraw(dc, w, h, n->nNum - 1 == highlight);
  })));
}

void ShowSettings() {
  // The form is a local object and is destroyed when this function returns, so nothing may keep a
  // pointer to it or its controls.
  LifeRulesForm form;
  form.Show(true);
}

}  // namespace life
