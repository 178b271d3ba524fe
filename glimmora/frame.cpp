// The picture effect: one picture, chosen from a folder or from the numbered file
// keys, bouncing over the screen.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <set>

#include "effects.h"
#include "kernel/paths.h"
#include "settings.h"

namespace glimmora {

FrameSize ReduceToFit(int w, int h, int area_w, int area_h) {
  FrameSize s{w, h, false};
  // Both sides lose 30 together, so the proportions shift. On an 800 x 600 area the limits are 770
  // and 570: a 1000 x 700 picture takes eight rounds and ends at 760 x 460. A side of 30 or less
  // stops the loop even if the other is still too large.
  while ((s.height > area_h - 30 || s.width > area_w - 30) && s.width > 30 && s.height > 30) {
    s.width -= 30;
    s.height -= 30;
    s.reduced = true;
  }
  return s;
}

namespace {

// Lets ChooseFrameFile append a backslash without looking for one first: "C:\pics" and "C:\pics\"
// both come out as "C:\pics\".
std::string single_backslashes(std::string s) {
  std::string out;
  for (char c : s)
    if (!(c == '\\' && !out.empty() && out.back() == '\\')) out += c;
  return out;
}

bool file_exists(const std::string& path) {
  DWORD a = GetFileAttributes(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// Folders deeper than this below the chosen one are not searched.
constexpr int kMaxFolderDepth = 32;

// A folder's identity for the walk: its real place on the host, links resolved, so
// that a link back to a folder already searched is recognised; its name otherwise.
std::string folder_identity(const std::string& dir) {
  if (auto host = plat::paths::to_host(dir)) {
    std::error_code ec;
    std::filesystem::path real = std::filesystem::canonical(*host, ec);
    if (!ec) return real.string();
  }
  return dir;
}

// Walks the files of `dir` matching `pattern`, then (when asked) those of its
// subfolders, depth first; `visit` returns false to stop the walk. Each folder is
// searched once, however many links lead to it, and at most kMaxFolderDepth deep.
bool walk(const std::string& dir, const std::string& pattern, bool subdirs,
          const std::function<bool(const std::string&)>& visit, std::set<std::string>& searched, int depth = 0) {
  // A folder met before gives true, meaning carry on, since false would end the whole walk. It is
  // entered before its contents are visited, so a link back to it from below is caught.
  if (!searched.insert(folder_identity(dir)).second) return true;
  WIN32_FIND_DATA fd{};
  HANDLE h = FindFirstFile((dir + pattern).c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    bool go = true;
    do {
      if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) go = visit(dir + fd.cFileName);
    } while (go && FindNextFile(h, &fd));
    FindClose(h);
    if (!go) return false;
  }
  if (!subdirs || depth >= kMaxFolderDepth) return true;
  h = FindFirstFile((dir + "*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return true;
  // The names are collected and the handle closed before going deeper, so no search handle stays
  // open during the recursion.
  std::vector<std::string> subs;
  do {
    std::string n = fd.cFileName;
    if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && n != "." && n != "..") subs.push_back(n);
  } while (FindNextFile(h, &fd));
  FindClose(h);
  for (const auto& n : subs)
    if (!walk(dir + n + "\\", pattern, true, visit, searched, depth + 1)) return false;
  return true;
}

}  // namespace

std::string ChooseFrameFile(const vcl::TIniFile& ini, std::string& why) {
  // Random(n) gives 0 to n - 1, so with Files at 3, c is 0..2 and the key read below is File1,
  // File2 or File3.
  int c = vcl::Random(ini.ReadInteger("Logos", "Files", 1));
  if (ini.ReadBool("Logos", "UseDir", true)) {
    std::string dir = single_backslashes(ini.ReadString("Logos", "ImageDir", "C:\\windows") + "\\");
    bool subdirs = ini.ReadBool("Logos", "UseSubDirs", false);
    std::string chosen;
    for (const char* pattern : {"*.BMP", "*.WMF", "*.ICO"}) {
      // Each pattern needs a fresh set; with a shared one, walk would take the folders as already
      // searched and find nothing for the later patterns.
      std::set<std::string> searched;
      walk(dir, pattern, subdirs, [&](const std::string& file) {
        chosen = file;
        // 0, 5 and 10 of the fifteen values stop the walk, a chance of one in five per file. Until
        // then each file replaces the one before, and if none stops it the last one stays.
        return vcl::Random(15) % 5 != 0;
      }, searched);
      // With a file in hand, the search ends here half the time; otherwise the next pattern may
      // replace the choice, and if it matches nothing the earlier file stays.
      if (!chosen.empty() && vcl::Random(2) == 1) break;
    }
    if (chosen.empty()) why = "Keine Datei gefunden !";
    return chosen;
  }
  std::string n = vcl::IntToStr(c + 1);
  std::string file = ini.ReadString("Logos", "File" + n, "c:\\windows\\wolken.bmp");
  if (!file_exists(file)) {
    why = "Grafik aus Eintrag #" + n + "\n(" + file + ")\nnicht gefunden.";
    return {};
  }
  return file;
}

TFrameThread::TFrameThread(vcl::TCanvas* canvas, const vcl::TRect& r) : TSaverThread(canvas, r) {
  x_ = px_ = width_ / 2;
  y_ = py_ = height_ / 2;
  vcl::TIniFile ini = SettingsFile();
  // Has to come before ChooseFrameFile, whose random draws depend on it.
  vcl::Randomize();
  trail_left_ = ini.ReadBool("Logos", "TrailLeft", false);
  trail_right_ = ini.ReadBool("Logos", "TrailRight", false);
  trail_up_ = ini.ReadBool("Logos", "TrailUp", false);
  trail_down_ = ini.ReadBool("Logos", "TrailDown", false);
  bg_ = static_cast<vcl::TColor>(ini.ReadInteger("Logos", "BGColor", 0)) & 0xFFFFFF;
  SetSpeed(ini.ReadInteger("Logos", "Speed", 5));
  step_hor_ = std::clamp(ini.ReadInteger("Logos", "StepHor", 1), 1, 100);
  step_vert_ = std::clamp(ini.ReadInteger("Logos", "StepVert", 1), 1, 100);
  clear_bg_ = ini.ReadBool("Logos", "ClearBG", true);
  std::string why;
  file_ = ChooseFrameFile(ini, why);
  if (file_.empty()) {
    stopped_ = true;
    vcl::ShowMessage(why);
    vcl::Application().Terminate();
    return;
  }
  std::string upper = file_;
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  bool known = false;
  for (const char* ext : {".BMP", ".WMF", ".ICO", ".GIF"}) known |= upper.find(ext) != std::string::npos;
  // Only the kinds the picture reader takes are drawn; any other leaves the background.
  if (known && picture_.LoadFromFile(file_)) {
    // Without a loaded picture w_ and h_ stay 0, and AStep then skips both erasing and drawing.
    full_w_ = picture_.Width();
    full_h_ = picture_.Height();
    FrameSize s = ReduceToFit(full_w_, full_h_, width_, height_);
    w_ = s.width;
    h_ = s.height;
  }
  canvas_->Brush.Color = bg_;
  canvas_->Brush.Style = vcl::TBrushStyle::Solid;
}

void TFrameThread::AStep() {
  if (stopped_) return;
  if (first_) {
    first_ = false;
    canvas_->Brush.Color = bg_;
    if (clear_bg_) canvas_->FillRect(vcl::Rect(0, 0, width_, height_));
    ShowStartBanner();
  }
  const vcl::TGraphic* g = picture_.Graphic();
  if (g && w_ > 0 && h_ > 0) {
    int px = px_, py = py_, sx = step_hor_, sy = step_vert_, w = w_, h = h_;
    canvas_->Brush.Color = bg_;
    canvas_->Brush.Style = vcl::TBrushStyle::Solid;
    // A trail lies behind the movement, so each test looks at the opposite flag: moving up keeps
    // its trail when trail_down_ is set. Erasing comes before drawing, so the picture ends up on
    // top where they overlap.
    if (up_ && !trail_down_) canvas_->FillRect(vcl::Rect(px - sx, py + h, px + w + sx, py + h + sy));
    if (down_ && !trail_up_) canvas_->FillRect(vcl::Rect(px - sx, py, px + w + sx, py + sy));
    if (left_ && !trail_right_) canvas_->FillRect(vcl::Rect(px + w, py - sy, px + w + sx, py + h + sy));
    if (right_ && !trail_left_) canvas_->FillRect(vcl::Rect(px - sx, py - sy, px, py + h + sy));
    if (w == full_w_ && h == full_h_)
      canvas_->Draw(x_, y_, *g);
    else
      canvas_->StretchDraw(vcl::Rect(x_, y_, x_ + w, y_ + h), *g);
  }
  // Direction is decided from the position just drawn. The x_ == 0 test comes second and wins if a
  // picture wider than the screen meets both.
  if (x_ + w_ > width_) left_ = true, right_ = false;
  if (x_ == 0) right_ = true, left_ = false;
  if (y_ + h_ > height_) up_ = true, down_ = false;
  if (y_ == 0) down_ = true, up_ = false;
  px_ = x_;
  py_ = y_;
  x_ += left_ ? -step_hor_ : step_hor_;
  y_ += up_ ? -step_vert_ : step_vert_;
  // Stopping at exactly 0 is what makes the turn work: with x_ at 2 and a step of 3, -1 becomes 0,
  // which the test above sees in the next step.
  x_ = std::max(x_, 0);
  y_ = std::max(y_, 0);
}

void TFrameThread::CleanUp() { picture_ = vcl::TPicture(); }

}  // namespace glimmora
