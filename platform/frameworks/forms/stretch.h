// A picture stretched to a given size, as an image control with Stretch on shows it:
// a bitmap of width × height pixels with the picture scaled into it (an icon drawn on
// `back` first). An empty picture gives a bitmap filled with `back`, so the control
// still covers its place and takes clicks.
#pragma once
#include "forms.h"

namespace forms {

Picture StretchPicture(const Picture& p, int width, int height, COLORREF back);

}  // namespace forms
