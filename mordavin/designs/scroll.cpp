/*
 * Each draw picks a random step count and calls scroll() once per step for as long as step()
 * allows, then ends the section whatever happened.
 */
#include "designs/scroll.h"

#include "designs/design_util.h"

ScrollSaver::ScrollSaver() {
  outline = false;
  dla = trunc_i32(10 * u());
}

void ScrollSaver::draw() {
  steps = trunc_i32(32 * u());
  for (int i = 0; i < steps && step(); ++i) scroll(static_cast<float>(steps));
  end_section();
}

void ScrollSaver::draw_spread8() { design::refuse(*this); }
void ScrollSaver::draw_spread10() { design::refuse(*this); }
void ScrollSaver::draw_spread9() { design::refuse(*this); }
void ScrollSaver::draw_spread12() { design::refuse(*this); }
