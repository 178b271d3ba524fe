// The pictures of the settings form's toolbar buttons, drawn as 16 x 16 pixel maps.
#pragma once
#include <string>

#include "frameworks/forms/forms.h"

namespace life {

// The map of a button's key, 16 rows of 16 letters (". " the button face, k black,
// w white, g grey, r red, b blue, y yellow, n green); null for a key without a picture.
const char* const* ToolArt(const std::string& key);
// The picture of the key, on the button face; a plain face for a key without a map.
forms::Picture ToolPicture(const std::string& key);

}  // namespace life
