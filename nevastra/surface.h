// The drawing surface of the star flight (a window device context with one cached
// pen, a background colour to erase in, and an off switch) and the scanner bar.
#pragma once
#include "winapi.h"

class DrawSurface {
 public:
  // Opens the window's device context; `colour` is the background.
  void Init(HWND window, COLORREF colour);
  // The same over a device context the caller owns (a memory DC) of the given size.
  void Attach(HDC dc, int width, int height, COLORREF colour);
  void Release();

  void Clear();
  void SetEnabled(int flag);
  int Enabled() const { return enabled; }

  void Point(int x, int y, COLORREF colour, int width);
  void ErasePoint(int x, int y, int width) { Point(x, y, background, width); }
  void Line(int x1, int y1, int x2, int y2, COLORREF colour);
  void EraseLine(int x1, int y1, int x2, int y2) { Line(x1, y1, x2, y2, background); }
  void FillBox(int left, int top, int right, int bottom, COLORREF colour);
  void Text(int x, int y, const char* text, COLORREF colour);

  int Width() const { return width; }
  int Height() const { return height; }
  HDC Dc() const { return dc; }

 private:
  static bool InRange(int v) { return v >= 0 && v < 65536; }
  void UsePen(COLORREF colour, int width);
  void Open(COLORREF colour);

  int enabled = 0;
  HWND window = nullptr;
  HDC dc = nullptr;
  int width = 0, height = 0;
  int centreX = 0, centreY = 0;
  RECT client{};
  HBRUSH backgroundBrush = nullptr;
  HPEN pen = nullptr;
  HGDIOBJ previousPen = nullptr;
  int penWidth = 1;
  COLORREF penColour = 0;
  COLORREF background = 0;
};

// A red block running to and fro near the bottom of the screen.
struct ScannerBar {
  int span = 0;
  int bandHeight = 0;
  int minX = 0;
  int maxX = 0;
  int bottom = 0;
  int top = 0;
  double pos = 0;
  int drawX = 0;
  int barWidth = 10;
  double stepPerUnit = 5;
  int litWidth = 10;
  int mirrorBase = 0;
  int mode = 0;

  int Layout(int width, int height);
  void Step(double dt);
  void Draw(DrawSurface& surface, double dt);
};

inline constexpr COLORREF kScannerColour = 200;  // red 200
