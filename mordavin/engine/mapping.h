// Small geometric helpers shared by the designs.
#pragma once

// (r, t) at radius r and angle t half turns becomes the point at angle t*pi + pi/4.
void rotate45(float& r, float& t);
float sign(float x);
// Divides u and v by w + 2 unless that is 0.
void normalise2(float& u, float& v, float w);
