// The design the shell builds for its next picture.
#pragma once
class Saver;

// tindrel: always the fractal; veruvi: a drifting figure (1) for the first picture,
// afterwards 1 or 2.
Saver* make_design(int picture_count);
