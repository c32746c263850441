// Drawing only the frames a dump keeps (--dump-only): the dump still counts every frame shown but writes only
// the listed ones, and the pixel pipeline draws only the frames that can reach a listed frame, skipping every
// other draw at its call (no transform, no set-up, nothing queued).
//
// It is exact or it fails loudly. The EFB's pixels are "known" while everything in them derives from draws
// that were drawn: a skipped draw makes the pixels it could touch (its scissor box) unknown, colour and depth;
// a clear over them (all the colour's bits, or the depth) or GXInit makes them known again. The unknown pixels
// are kept as one rectangle for the colour and one for the depth, which grow to hold each new part and shrink
// only by a clear that takes a whole side off. (A program's clears may cover only the rows its copies read while
// its draws touch a few rows more: a clear of the whole EFB might never come.) Memory a copy wrote from unknown
// pixels is "undrawn" (a copy from known pixels makes its destination drawn again); a drawn draw that samples
// an undrawn texture makes its pixels unknown. A listed frame whose shown frame buffer is undrawn is not
// written, nor is one after the run was tainted (the processor read the EFB or an undrawn copy while they held
// what skipped draws left): the run says which frame and why on stderr, once, and ends with status 1.
//
// The hooks run on the thread that holds the emulated CPU (the GX calls and the retrace), apart from the data-
// cache calls, which a host thread may make too; the state is kept under its own lock, which takes no other.
// Without a list every hook returns at once and nothing changes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "sdk_types.h"

struct SubGxRegisterModel;

// A run of listed frames, both ends counted, numbered as the dump counts the frames shown.
struct SubFrameRange {
    u32 first = 0, last = 0;
};

// Reads a list of frames, numbers and ranges between commas ("1230", "560-563,622,636"): "" with the ranges
// (sorted, overlapping ones joined), or what is wrong with it.
std::string SubParseFrameList(const char* text, std::vector<SubFrameRange>* ranges);

// At a display copy the dump has counted c frames shown, and the frame drawn next is shown as frame c + 1 at
// the earliest; a program that flips its frame buffers a retrace after the copy (as the game does) shows it as
// c + 2. So the pipeline draws the frames after a copy while a listed frame lies in c + 1 .. c + 1 +
// kSubDrawLead: one frame more, the least that draws every listed frame of such a program. A listed frame that
// needs an earlier frame's pixels fails with what to list.
constexpr u32 kSubDrawLead = 1;

// Sets the listed frames and starts skipping (the first frames are drawn when a listed frame lies within the
// lead of frame 0). An empty list turns skipping off: every frame is drawn and written.
void SubDrawSkipStart(const std::vector<SubFrameRange>& listed);
bool SubDrawSkipOn();

// ---- Hooks in the graphics processor's paths ------------------------------------------------------------
// A rectangle of the EFB's pixels: columns left..right - 1, rows top..bottom - 1.
struct SubEfbArea {
    u32 left = 0, top = 0, right = 0, bottom = 0;
};
// Whether the pixel pipeline draws the draw about to be made: false while the frame is skipped (the pixels the
// draw could touch, its scissor box, are then no longer known).
bool SubRasterTakesDraw();
// The pipeline draws a draw under `regs`: its pixels are unknown where they sample undrawn memory (a map of
// the texture stages) or where the depth they are tested against is unknown.
void SubDrawSkipDrawn(const SubGxRegisterModel& regs);
// The EFB's colour (every bit of it) or depth was set to known values over `area`: a clear, GXInit.
void SubDrawSkipSet(const SubEfbArea& area, bool colour, bool depth);
// A copy wrote bytes [dest, dest + bytes) from the EFB's colour in `read`. (Even one whose area a pending
// clear covers reads unknown pixels there when a draw was skipped since: it would have drawn over the clear.)
void SubDrawSkipCopied(const void* dest, size_t bytes, const SubEfbArea& read);
// A display copy ended a frame: decides whether the frames drawn next are drawn.
void SubDrawSkipFrameCopied();
// The processor read the EFB's colour or depth at (x, y) (a peek).
void SubDrawSkipPeeked(u32 x, u32 y, bool depth);
// The processor is about to read memory [begin, begin + bytes) that a pending copy was converted into.
void SubDrawSkipCpuRead(const void* begin, size_t bytes);

// ---- The dump's side ----------------------------------------------------------------------------------------
// What the dump does with the frame it shows as number `frame` (the frame buffer `xfb` of `bytes` bytes, or
// black): write it, pass it by, or stop (it cannot be written truly; the reason was said on stderr and the
// run asked to end with status 1).
enum class SubDumpChoice { kWrite, kPass, kFail };
SubDumpChoice SubDrawSkipShown(u32 frame, const void* xfb, size_t bytes, bool black);
