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
// Host seconds the pixel pipeline has taken since the program started: rasterising draws (while on) and the
// EFB copies (display and texture copies, which run whether or not it is on), as the CPU time of the thread
// that drew plus the time it waited for the pipeline's other host threads. For the record of frame costs and
// the benchmarks.
f64  SubRasterSeconds();
// The part of SubRasterSeconds the drawing thread spent waiting for the pipeline's other host threads.
f64  SubRasterWaitSeconds();
// The host threads that draw a large draw's pixels together (the calling thread counted): 1 draws on the
// calling thread alone; 0 (the default) takes the processors the process may run on, at most
// kSubRasterMaxThreads. Pixels come out the same, byte for byte, whatever the count. Set it before drawing,
// from one thread.
constexpr u32 kSubRasterMaxThreads = 8;
void SubRasterSetThreads(u32 threads);
u32  SubRasterThreads();   // the count in force (the default resolved)
// Triangle draws waiting to be drawn together (more than one host thread): they are drawn before anything
// reads or writes the EFB by another way, and at the draw-done and sync calls. For tests.
u32  SubRasterQueuedDraws();
// The most texel bytes the waiting draws keep: a draw that would take the queue past it draws the queue first.
constexpr u64 kSubRasterQueueTexelBytes = u64(16) << 20;
// The texel bytes the waiting draws keep: the copies the queue took and the blocks of decoded texels it holds,
// each once however many draws sample it. For tests.
u64  SubRasterQueuedTexelBytes();
