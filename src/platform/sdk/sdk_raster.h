// The substitute's pixel pipeline. Off by default: draws are checked and traced only (the fast tier). When
// on, every draw is also fetched, transformed, lit and rasterised into the EFB, so the display copy shows
// what was drawn. The host option --raster (and --dump-frames) turns it on; tests call SubRasterEnable.
//
// Conventions the rasteriser keeps:
//  - pixel centres lie at (x + 0.5, y + 0.5); the origin is top left with y growing down;
//  - top-left fill rule: a pixel whose centre lies exactly on a top or left edge is drawn, one on a bottom or
//    right edge is not, so triangles sharing an edge never both draw a pixel;
//  - front faces are wound clockwise on screen;
//  - while Z compare is off, depth is neither tested nor written;
//  - lines are one pixel wide.
#pragma once

#include "sdk_types.h"

void SubRasterEnable(bool on);
bool SubRasterEnabled();
// EFB colour precision: exact 8 bits a channel (the default), or quantised to the pixel format (RGBA6,
// RGB565) on every write, as peeks of the real buffer would answer.
void SubRasterSetQuantise(bool on);
bool SubRasterQuantise();
// Host CPU seconds the pixel pipeline has used since the program started: rasterising draws (while on) and
// the EFB copies (display and texture copies, which run whether or not it is on). For the record of frame
// costs and the benchmarks.
f64  SubRasterSeconds();
