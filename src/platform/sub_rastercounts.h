// A diagnostic count of what the pixel pipeline's triangles cost: with the environment variable
// ENGINE_RASTER_COUNTS naming a file, every triangle takes the general row drawer (the same bytes as the
// specialised ones), which counts its fragments: those inside a triangle, those the depth test rejects before
// any other work, those shaded (the texture environment run), those the alpha compare then rejects, and, for
// the four-pixel groups the specialised drawers work, the groups the depth test rejects in part (their rejected
// lanes are worked and then dropped), and for runs of opaque draws (those whose written pixel is the last
// fragment's alone, whatever was there), the fragments shaded in a run and the ones of them a later fragment of
// the same run replaced, whose shading bought nothing. Draws skipped as changing nothing are counted apart,
// with their primitives, on a line of their own. Each texture environment's figures are kept apart under a short text of
// its program. At each retrace of the video interface the file is written again with the totals so far, so that
// the counts between two frames are the difference of two runs stopped at them. Off, nothing is counted.
#pragma once

#include <string>

#include "sub_rastertev.h"

// The figures of one draw's rows (or of a run so far).
struct SubFragmentCounts {
    u64 covered = 0;         // fragments inside the triangles and the scissor
    u64 depthRejected = 0;   // rejected by the depth test before anything else was worked out
    u64 shaded = 0;          // passed the depth test (or had none): the texture environment ran
    u64 alphaRejected = 0;   // shaded, then rejected by the alpha compare
    u64 groups = 0;          // four-pixel groups a specialised drawer would work (the rest: single pixels)
    u64 groupsPartial = 0;   // groups the depth test rejects in part
    u64 lanesWasted = 0;     // rejected fragments inside those groups, worked and dropped by such a drawer
    u64 runShaded = 0;       // shaded in a run of opaque draws (SubRasterOpaqueRun)
    u64 runOverwritten = 0;  // of those, the fragments a later one of the same run replaced

    void Add(const SubFragmentCounts& o);
};

// Whether the counting is on (ENGINE_RASTER_COUNTS, read once).
bool SubRasterCounting();

// Counts into the file `path` from now on, from zero, in place of ENGINE_RASTER_COUNTS's (null: off): for tests.
// Set it while no draw is queued (after GXDrawDone or a copy). While counting, queued draws are drawn only when
// something takes the EFB, never beside the drawing thread.
void SubRasterCountInto(const char* path);

// Writes the file now with the totals so far; false when it cannot be written (or the counting is off).
bool SubRasterCountsWrite();

// A draw's place in a run of opaque draws for the count: 0 when it is in none (or nothing is counted), else
// the run's number, the same for consecutive draws of one run. Called on the drawing thread once a draw, in
// the draws' order; a run ends at a draw that cannot join it and at SubRasterCountRunEnd.
u32 SubRasterOpaqueRun(bool opaque, u32 mask);
void SubRasterCountRunEnd();

// The counting's record of the run that last shaded each pixel of an EFB of `pixels` pixels, made ready on the
// drawing thread before the draws (any thread then marks the pixels of its own rows).
u32* SubRasterCountRunMarks(size_t pixels);

// Adds one draw's rows' figures under its program (any thread).
void SubRasterCountRows(const SubTevProgram& program, const SubFragmentCounts& counts);

// Counts a draw skipped because it changes nothing in the EFB (SubRasterSkipsUnchanged), with its primitives
// (triangles, lines or points): its fragments are not counted, since none is drawn, and it ends a run of opaque
// draws as any other draw that is not one. Called on the drawing thread.
void SubRasterCountSkipped(u64 primitives);

// Called at each draw before the EFB is taken: writes the file when a retrace has passed since it was last
// written. The caller must not hold the GX lock.
void SubRasterCountsAtDraw();

// The short text a program's figures are kept under: its stage count, then each stage's map (or "-"), colour
// and alpha inputs and its path through the drawers. Also what a test reads.
std::string SubTevDescribe(const SubTevProgram& program);
