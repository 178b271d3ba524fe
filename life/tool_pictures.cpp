// The pictures of the settings form's toolbar buttons.
#include "tool_pictures.h"

#include <cstring>

#include "winapi.h"

namespace life {
namespace {

// One picture as text. The array fixes the number of rows at 16, and a map written with fewer
// would end in null pointers that ToolPicture dereferences. The width is not fixed by the type: a
// row shorter than 16 letters compiles, but the drawing loop would run past its terminating zero.
// The test checks the widths.
struct Art {
  // Keys are compared whole and with case. The search stops at the first match, so a second entry
  // with the same key would stay hidden.
  const char* key;
  // Indexed as rows[y][x], with y counted from the top and x from the left.
  const char* rows[16];
};

// clang-format off
const Art kArt[] = {
    {"middle", {
        "................",
        ".kkkkkkkkkkkkkk.",
        ".knnnnnnnnnnnnk.",
        ".knnnnnnnnnnnnk.",
        ".knnnnnnnnnnnnk.",
        ".knnnnrrrrnnnnk.",
        ".knnnnrrrrnnnnk.",
        ".knnnnrrrrnnnnk.",
        ".knnnnrrrrnnnnk.",
        ".knnnnnnnnnnnnk.",
        ".knnnnnnnnnnnnk.",
        ".knnnnnnnnnnnnk.",
        ".knnnnnnnnnnnnk.",
        ".kkkkkkkkkkkkkk.",
        "................",
        "................",
    }},
    {"outer", {
        "................",
        ".kkkkkkkkkkkkkk.",
        ".krrrrrrrrrrrrk.",
        ".krrrrrrrrrrrrk.",
        ".krrnnnnnnnnrrk.",
        ".krrnnnnnnnnrrk.",
        ".krrnnnnnnnnrrk.",
        ".krrnnnnnnnnrrk.",
        ".krrnnnnnnnnrrk.",
        ".krrnnnnnnnnrrk.",
        ".krrnnnnnnnnrrk.",
        ".krrrrrrrrrrrrk.",
        ".krrrrrrrrrrrrk.",
        ".kkkkkkkkkkkkkk.",
        "................",
        "................",
    }},
    {"cross", {
        "................",
        ".kkkkkkkkkkkkkk.",
        ".knnnnnrrnnnnnk.",
        ".knnnnnrrnnnnnk.",
        ".knnnnnrrnnnnnk.",
        ".knnnnnrrnnnnnk.",
        ".knnnnnrrnnnnnk.",
        ".krrrrrrrrrrrrk.",
        ".krrrrrrrrrrrrk.",
        ".knnnnnrrnnnnnk.",
        ".knnnnnrrnnnnnk.",
        ".knnnnnrrnnnnnk.",
        ".knnnnnrrnnnnnk.",
        ".kkkkkkkkkkkkkk.",
        "................",
        "................",
    }},
    {"crossd", {
        "................",
        ".kkkkkkkkkkkkkk.",
        ".krrnnnnnnnnrrk.",
        ".knrrnnnnnnrrnk.",
        ".knnrrnnnnrrnnk.",
        ".knnnrrnnrrnnnk.",
        ".knnnnrrrrnnnnk.",
        ".knnnnnrrnnnnnk.",
        ".knnnnrrrrnnnnk.",
        ".knnnrrnnrrnnnk.",
        ".knnrrnnnnrrnnk.",
        ".knrrnnnnnnrrnk.",
        ".krrnnnnnnnnrrk.",
        ".kkkkkkkkkkkkkk.",
        "................",
        "................",
    }},
    {"random", {
        "................",
        ".kkkkkkkkkkkkkk.",
        ".knnrnnnnnnnnnk.",
        ".knnnnnnrnnnnnk.",
        ".knnnnnnnnnnrnk.",
        ".krnnnnnnnnnnnk.",
        ".knnnnrnnnnnnnk.",
        ".knnnnnnnnrnnnk.",
        ".knnnnnnnnnnnnk.",
        ".knnrnnnnnnnnnk.",
        ".knnnnnnnrnnrnk.",
        ".knnnnnrnnnnnnk.",
        ".krnnnnnnnnnnnk.",
        ".kkkkkkkkkkkkkk.",
        "................",
        "................",
    }},
    {"choose", {
        "................",
        ".....kkkkkk.....",
        "....kkkkkkkk....",
        "...kkk....kkk...",
        "...kkk....kkk...",
        "..........kkk...",
        ".........kkk....",
        "........kkk.....",
        ".......kkk......",
        ".......kkk......",
        ".......kkk......",
        "................",
        ".......kkk......",
        ".......kkk......",
        "................",
        "................",
    }},
    {"point", {
        "................",
        "...........kk...",
        "..........kyyk..",
        ".........kyyyk..",
        "........kyyyk...",
        ".......kyyyk....",
        "......kyyyk.....",
        ".....kyyyk......",
        "....kyyyk.......",
        "...kwyyk........",
        "...kwwk.........",
        "..kkkk..........",
        "..kk............",
        "................",
        "..bb............",
        "..bb............",
    }},
    {"fill", {
        "................",
        "......k.........",
        ".....kwk........",
        "....kwwwk.......",
        "...kwwwwwk......",
        "..kwwwwwwwk.....",
        ".kwwwwwwwwwkb...",
        "..kwwwwwwwkbbb..",
        "...kwwwwwkbbbbb.",
        "....kwwwk..bbbb.",
        ".....kwk....bbb.",
        "......k......b..",
        "................",
        "..bbbbbbbbbbbb..",
        "..bbbbbbbbbbbb..",
        "................",
    }},
    {"line", {
        "................",
        "..............kk",
        ".............kk.",
        "............kk..",
        "...........kk...",
        "..........kk....",
        ".........kk.....",
        "........kk......",
        ".......kk.......",
        "......kk........",
        ".....kk.........",
        "....kk..........",
        "...kk...........",
        "..kk............",
        ".kk.............",
        "kk..............",
    }},
    {"new", {
        "................",
        "..kkkkkkkk......",
        "..kwwwwwwkk.....",
        "..kwwwwwwkwk....",
        "..kwwwwwwkkkk...",
        "..kwwwwwwwwwk...",
        "..kwwwwwwwwwk...",
        "..kwwwwwwwwwk...",
        "..kwwwwwwwwwk...",
        "..kwwwwwwwwwk...",
        "..kwwwwwwwwwk...",
        "..kwwwwwwwwwk...",
        "..kwwwwwwwwwk...",
        "..kkkkkkkkkkk...",
        "................",
        "................",
    }},
    {"retrieve", {
        "................",
        "..........rr....",
        ".........rrrr...",
        "........rrrrrr..",
        "..........rr....",
        "..........rr....",
        "..kkkkkkkkrrkk..",
        "..kggggggggggk..",
        "..kgwwwwwwwwgk..",
        "..kgwggggggwgk..",
        "..kgwwwwwwwwgk..",
        "..kgwggggggwgk..",
        "..kgwwwwwwwwgk..",
        "..kkkkkkkkkkkk..",
        "................",
        "................",
    }},
    {"sync", {
        "................",
        "....bbbbbbb.....",
        "...bb.....bb....",
        "..bb.......bb...",
        "..bb......bbbbb.",
        "..bb.......bbb..",
        "............b...",
        "................",
        "...r............",
        "..rrr.......rr..",
        ".rrrrr......rr..",
        "...rr.......rr..",
        "....rr.....rr...",
        ".....rrrrrrr....",
        "................",
        "................",
    }},
    {"open", {
        "................",
        "................",
        "..kkkk..........",
        ".kyyyyk.........",
        ".kyyyyykkkkkk...",
        ".kyyyyyyyyyyk...",
        ".kyykkkkkkkkkkk.",
        ".kyykyyyyyyyyyk.",
        ".kykyyyyyyyyyk..",
        ".kykyyyyyyyyyk..",
        ".kkyyyyyyyyyk...",
        ".kkyyyyyyyyyk...",
        ".kkkkkkkkkkkk...",
        "................",
        "................",
        "................",
    }},
    {"animate", {
        "................",
        "....k...........",
        "....kk..........",
        "....knk.........",
        "....knnk........",
        "....knnnk.......",
        "....knnnnk......",
        "....knnnnnk.....",
        "....knnnnnk.....",
        "....knnnnk......",
        "....knnnk.......",
        "....knnk........",
        "....knk.........",
        "....kk..........",
        "....k...........",
        "................",
    }},
    {"showlast", {
        "................",
        "................",
        ".kkk............",
        ".kbk............",
        ".kkk............",
        "..k.............",
        "...k.....kkkkk..",
        "....k...krrrrrk.",
        ".....k..krrrrrk.",
        "......kkkrrrrrk.",
        "........krrrrrk.",
        "........krrrrrk.",
        ".........kkkkk..",
        "................",
        "................",
        "................",
    }},
};
// clang-format on

COLORREF colour_of(char c) {
  // Turns one letter of a map into its pixel colour. Row 5 of "middle", ".knnnnrrrrnnnnk.", gives
  // the face grey at x = 0, black at x = 1, green at x = 2 to 5 and red at x = 6 to 9.
  switch (c) {
    case 'k': return RGB(0, 0, 0);
    case 'w': return RGB(255, 255, 255);
    case 'g': return RGB(128, 128, 128);
    case 'r': return RGB(192, 0, 0);
    case 'b': return RGB(0, 0, 192);
    case 'y': return RGB(255, 255, 0);
    case 'n': return RGB(0, 160, 0);
    // The '.' has no case of its own and lands here. So does a mistyped or upper-case letter,
    // which shows as a hole in the picture and not as an error. The grey is a fixed value, so it
    // does not follow the system's button colour.
    default: return RGB(192, 192, 192);
  }
}

}  // namespace

// Hands out a pointer into the static table, which stays valid for the whole run and must not be
// freed. No length comes with it: callers count on 16 rows of 16 letters.
const char* const* ToolArt(const std::string& key) {
  // The element must be taken by reference: a.rows is returned as a pointer into it, and with a
  // copy that pointer would dangle. The comparison covers the whole text, so "cross" does not find
  // "crossd".
  for (const Art& a : kArt)
    if (key == a.key) return a.rows;
  // Null keeps a missing picture distinct from a blank one; ToolPicture accepts it and draws the
  // plain face.
  return nullptr;
}

// Draws the map into a new bitmap on each call, without a cache, so callers that need a picture
// repeatedly should keep the result.
forms::Picture ToolPicture(const std::string& key) {
  const char* const* rows = ToolArt(key);
  // The screen's device context is borrowed just as a model for the colour format; nothing is
  // drawn on it.
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // Made from the screen's context and not from dc: a new memory context holds a monochrome
  // bitmap, and a bitmap compatible with that would lose the colours.
  HBITMAP bmp = CreateCompatibleBitmap(screen, 16, 16);
  // A context from GetDC goes back through ReleaseDC, while the one created above needs DeleteDC.
  // The screen is not needed once the bitmap exists.
  ReleaseDC(nullptr, screen);
  // SetPixel draws into whichever bitmap is selected, so this must come before the loop. The
  // previous one is kept to be put back.
  HGDIOBJ old = SelectObject(dc, bmp);
  // All 256 pixels are written, so the bitmap's initial contents don't matter. With null rows
  // every pixel takes the '.' colour.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) SetPixel(dc, x, y, colour_of(rows ? rows[y][x] : '.'));
  // The bitmap has to leave the context before it is handed on, because GDI lets a bitmap be
  // selected into one context at a time and does not delete one that is still selected.
  SelectObject(dc, old);
  DeleteDC(dc);
  // The bitmap is not deleted here, since its handle is what the picture is made from.
  return forms::Picture::FromBitmap(bmp);
}

}  // namespace life
