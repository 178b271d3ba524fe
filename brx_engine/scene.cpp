// Scene objects: sprites composed over a background in an off-screen 8-bit section,
// redrawn and copied to the window through dirty rectangles.
#include <cstdlib>
#include <cstring>

#include "objects.h"

namespace brx {

namespace {

// Slots have the indices 0 to 99. The test n + 1 < kSlots in update keeps n at 99 or less.
constexpr int kSlots = 100;

// Rectangles that merely touch at an edge do not overlap, so neighbours stay in separate slots.
bool overlap(const RECT& a, const RECT& b) {
  RECT r;
  return rect_intersect(a, b, &r);
}

}  // namespace

// Frees what setup made. The sprites in the list belong to their creators and live on.
Scene::~Scene() {
  std::free(sectionHeader);
  remove_object(work, Kind::Dib);
  remove_object(background, Kind::Dib);
  if (sectionBitmap) DeleteObject(sectionBitmap);
  remove_object(palette, Kind::Pal);
}

// Works in a fixed order: reorder, step the sprites, merge rectangles, erase, draw, copy. n is the
// index of the last slot in range, not a count. Slots are not cleared at the start, so when no
// sprite changes, slot 0 still holds its last rectangle and is painted again.
void Scene::update(bool full) {
  Dib* bg = find<Dib>(background);
  Dib* w = find<Dib>(work);
  Pal* pal = find<Pal>(palette);
  if (!bg || !w || !pal) return;  // never set up
  int n = 0;
  if (!list.empty()) {
    // One swap per sprite whose z changed: with the first sprite of greater z.
    if (sortOnUpdate) {
      // The walk goes on after a swap and j starts at 0, so the list need not end up sorted. With
      // z values 0, 0, 5, 7 and the third changed to -1, the third trades places with the first:
      // -1, 0, 0, 7.
      for (std::size_t i = 0; i < list.size(); ++i) {
        Anim* a = find<Anim>(list[i]);
        if (!a || !a->zChanged) continue;
        for (std::size_t j = 0; j < list.size(); ++j) {
          Anim* b = find<Anim>(list[j]);
          if (b && b->z > a->z) {
            std::swap(list[i], list[j]);
            break;
          }
        }
      }
    }
    for (KNHANDLE h : list) {
      Anim* a = find<Anim>(h);
      if (!a || a->state == KN_AnimHidden) continue;  // a deleted sprite is skipped
      // A sprite asked to hide takes part once more, marked dirty so that its area is erased. From
      // the next update on it is skipped above.
      if (a->state == KN_AnimHiding) {
        a->dirty = 1;
        a->state = KN_AnimHidden;
      }
      const RECT old = a->bounds();
      if (!a->step()) continue;
      // Covers both the place to erase and the place to draw: a 4-wide sprite going from x 2 to 3
      // gives 2 to 7.
      const RECT u = rect_union(old, a->bounds());
      if (n == 0) {
        dirtyRects[0] = u;
        n = 1;
        continue;
      }
      bool merged = false;
      for (int i = 0; i <= n; ++i) {
        if (overlap(dirtyRects[i], u)) {
          dirtyRects[i] = rect_union(dirtyRects[i], u);
          merged = true;
        }
      }
      if (merged) continue;
      if (n + 1 < kSlots) {
        dirtyRects[++n] = u;
      } else {
        // Out of slots: the last one takes in the rest.
        RECT& last = dirtyRects[kSlots - 1];
        // For example, 1 x 1 sprites side by side from x 0 to 21 on row 28 end up here as (0, 28,
        // 22, 29).
        last = rect_unused(last) ? u : rect_union(last, u);
      }
    }
  }
  // Merge overlapping slots.
  for (int i = 0; i <= n; ++i) {
    if (rect_unused(dirtyRects[i])) continue;
    for (int j = 0; j <= n; ++j) {
      if (j == i || rect_unused(dirtyRects[j])) continue;
      if (overlap(dirtyRects[i], dirtyRects[j])) {
        dirtyRects[i] = rect_union(dirtyRects[i], dirtyRects[j]);
        // Emptied so that the same area is not painted twice.
        dirtyRects[j] = RECT{};
      }
    }
  }
  // Erase: clip to the scene and restore the background there.
  for (int i = 0; i <= n; ++i) {
    RECT& r = dirtyRects[i];
    if (rect_unused(r)) continue;
    // Clipped in place, so the draw and copy passes see the result too. A new sprite comes from
    // (-9000, -9000), and its huge union shrinks here to the part inside the scene.
    rect_intersect(r, bounds, &r);
    if (rect_unused(r)) continue;
    transfer(*bg, *w, r.left, r.top, r.right - r.left, r.bottom - r.top, r.left, r.top, false);
  }
  // Draw every sprite into every slot it touches, in list order.
  for (KNHANDLE h : list) {
    Anim* a = find<Anim>(h);
    if (!a) continue;
    for (int i = 0; i <= n; ++i) {
      RECT clip;
      if (rect_unused(dirtyRects[i])) continue;
      // Unchanged sprites are drawn too, because the erase wiped them as well. The clip keeps a
      // low sprite from painting over higher ones outside the slot.
      if (rect_intersect(dirtyRects[i], a->bounds(), &clip)) a->draw(&clip);
    }
  }
  // Copy to the window.
  HDC dc = GetDC(window);
  if (!dc) return;
  HPALETTE old_pal = SelectPalette(dc, pal->handle, FALSE);
  RealizePalette(dc);
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old_bmp = SelectObject(mem, sectionBitmap);
  if (full) {
    // right and bottom serve as width and height because setup puts the bounds at (0, 0).
    BitBlt(dc, location.x, location.y, bounds.right, bounds.bottom, mem, 0, 0, SRCCOPY);
  } else {
    for (int i = 0; i <= n; ++i) {
      const RECT& r = dirtyRects[i];
      if (rect_unused(r)) continue;
      BitBlt(dc, location.x + r.left, location.y + r.top, r.right - r.left, r.bottom - r.top, mem,
             r.left, r.top, SRCCOPY);
    }
  }
  // A bitmap can be selected into one DC at a time, and not deleted while selected.
  SelectObject(mem, old_bmp);
  DeleteDC(mem);
  if (old_pal) SelectPalette(dc, old_pal, FALSE);
  ReleaseDC(window, dc);
  // Sprites are drawn straight into the section's memory, so pending GDI calls must finish first.
  GdiFlush();
}

}  // namespace brx

using namespace brx;

namespace {

// Drops what an earlier setup made.
void clear_setup(Scene& s) {
  std::free(s.sectionHeader);
  s.sectionHeader = nullptr;
  remove_object(s.work, Kind::Dib);
  remove_object(s.background, Kind::Dib);
  remove_object(s.palette, Kind::Pal);
  s.work = s.background = s.palette = 0;
  if (s.sectionBitmap) DeleteObject(s.sectionBitmap);
  s.sectionBitmap = nullptr;
  s.sectionBits = nullptr;
}

}  // namespace

extern "C" {

KNHANDLE KN_CreateSceneObject(void) { return add(std::make_unique<Scene>()); }

void KN_DeleteSceneObject(KNHANDLE scene) { remove_object(scene, Kind::Scene); }

void KN_SetupScene(KNHANDLE scene, HWND window, KNHANDLE background, const void* palette_data) {
  Scene* s = find<Scene>(scene);
  Dib* bg = find<Dib>(background);
  const auto* data = static_cast<const std::uint8_t*>(palette_data);
  // Checked before clear_setup, so refused input leaves an earlier setup intact.
  if (!s || !bg || !palette_image_ok(data)) return;
  clear_setup(*s);
  s->window = window;
  HDC dc = GetDC(window);
  if (!dc) return;
  auto pal = std::make_unique<Pal>();
  load_palette(*pal, dc, data);
  HPALETTE old_pal = SelectPalette(dc, pal->handle, FALSE);
  RealizePalette(dc);
  // Taken before the move, which leaves pal empty.
  Pal* p = pal.get();
  s->palette = add(std::move(pal));

  // The caller's background is remapped to the scene palette in place.
  Dib wrapper;
  wrapper.borrowed = 1;
  wrapper.header = bg->header;
  wrapper.colorTable = bg->colorTable;
  wrapper.bits = bg->bits;
  wrapper.stride = bg->stride;
  bind_to_palette(wrapper, p);
  s->bounds = {0, 0, bg->width(), bg->height()};

  auto* header = static_cast<std::uint8_t*>(std::malloc(kPackedHeader));
  if (header) {
    std::memcpy(header, bg->header, 40);
    std::memcpy(header + 40, bg->colorTable, 1024);
    // 0 means the full 256 colours of an 8-bit bitmap, matching the 1024 bytes copied above.
    reinterpret_cast<BITMAPINFOHEADER*>(header)->biClrUsed = 0;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(dc, reinterpret_cast<const BITMAPINFO*>(header),
                                       DIB_RGB_COLORS, &bits, nullptr, 0);
    if (section && bits) {
      std::memcpy(bits, bg->bits, bg->image_bytes());
      s->sectionHeader = header;
      s->sectionBits = bits;
      s->sectionBitmap = section;
      auto work = std::make_unique<Dib>();
      work->borrowed = 1;
      point_at(*work, header);
      work->bits = static_cast<std::uint8_t*>(bits);
      work->palette = p->handle;
      auto copy = make_blank_dib(bg->width(), bg->height());
      if (copy) {
        // Bound while still blank: the pixels copied next are already remapped and must not be
        // remapped again.
        bind_to_palette(*copy, p);
        std::memcpy(copy->bits, bits, copy->image_bytes());
        s->background = add(std::move(copy));
      }
      s->work = add(std::move(work));
    } else {
      if (section) DeleteObject(section);
      std::free(header);
    }
  }
  if (old_pal) SelectPalette(dc, old_pal, FALSE);
  ReleaseDC(window, dc);
}

// Takes effect at the next update. A full one is needed to show the whole scene at the new place.
void KN_SetSceneLocation(KNHANDLE scene, POINT location) {
  if (Scene* s = find<Scene>(scene)) s->location = location;
}

void KN_SortScene(KNHANDLE scene, int on) {
  if (Scene* s = find<Scene>(scene)) s->sortOnUpdate = on;
}

int KN_UpdateSceneFull(KNHANDLE scene) {
  Scene* s = find<Scene>(scene);
  if (!s) return 0;
  s->update(true);
  return 1;
}

int KN_UpdateScene(KNHANDLE scene) {
  Scene* s = find<Scene>(scene);
  if (!s) return 0;
  s->update(false);
  return 1;
}

int KN_AttachAnimObjectToScene(KNHANDLE scene, KNHANDLE anim) {
  Scene* s = find<Scene>(scene);
  Anim* a = find<Anim>(anim);
  if (!s || !a) return 0;
  // Sprites draw into the work bitmap, so the scene has to be set up before they are attached.
  a->target = s->work;
  auto at = s->list.begin();
  for (; at != s->list.end(); ++at) {
    Anim* b = find<Anim>(*at);
    // Strictly greater, so sprites of equal z keep their attach order.
    if (b && b->z > a->z) break;
  }
  s->list.insert(at, anim);
  return 1;
}

KNHANDLE KN_GetScenePalette(KNHANDLE scene) {
  Scene* s = find<Scene>(scene);
  return s ? s->palette : 0;
}

KNHANDLE KN_GetSceneAnimObjectFromPoint(KNHANDLE scene, POINT point) {
  Scene* s = find<Scene>(scene);
  if (!s) return 0;
  KNHANDLE best = 0;
  int best_z = 0;
  for (KNHANDLE h : s->list) {
    Anim* a = find<Anim>(h);
    if (!a) continue;
    const RECT r = a->bounds();
    if (point.x < r.left || point.x >= r.right || point.y < r.top || point.y >= r.bottom) continue;
    // The test on best lets the first hit count even when its z is negative. On equal z the
    // earlier sprite in the list stays.
    if (!best || a->z > best_z) {
      best = h;
      best_z = a->z;
    }
  }
  return best;
}

int KN_SceneAnimCollide(KNHANDLE, KNHANDLE a, KNHANDLE b) {
  Anim* x = find<Anim>(a);
  Anim* y = find<Anim>(b);
  if (!x || !y) return 0;
  RECT r;
  return rect_intersect(x->bounds(), y->bounds(), &r) ? 1 : 0;
}

// Compares bounding rectangles, not pixels. A sprite spanning 5 to 9 misses a rectangle that
// starts at 9 and hits one that starts at 8.
int KN_SceneAnimRectCollide(KNHANDLE, KNHANDLE a, RECT rect) {
  Anim* x = find<Anim>(a);
  if (!x) return 0;
  RECT r;
  return rect_intersect(x->bounds(), rect, &r) ? 1 : 0;
}

}  // extern "C"
