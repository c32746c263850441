// Internal interface of the pixel pipeline: what the vertex path hands it for each primitive, and the stages
// between its files (fetch/transform/lighting in sub_raster.cpp, triangles, lines and pixels in
// sub_rasterpixel.cpp).
#pragma once

#include "sdk_gxregs.h"
#include "sdk_gxvertex.h"

// How one attribute is read from the vertex stream or its array.
struct SubRasterAttrFormat {
    u32 count = 0, type = GX_F32;
    u8  fraction = 0;
};
struct SubRasterArray {
    const void* base = nullptr;
    u8          stride = 0;
    u32         elements = 0;   // 0: not known
};
// The vertex formats and arrays in force when a primitive was drawn.
struct SubRasterSource {
    SubRasterAttrFormat format[GX_VA_COUNT];
    SubRasterArray      arrays[GX_VA_COUNT];
};

// Library calls the vertex path and the triangle set-up would make a vertex or a triangle, in inline forms that
// give the same results bit for bit: fmax(0, v) and fmin(1, v) as the C library works them (v itself when the two
// are equal, so a zero keeps its sign; the constant when v is not a number), and lround(v) for a v that is a
// number and fits in s64 (v less its whole part is exact in float, so a half goes away from zero as the library
// takes it).
inline f32 SubAtLeastZero(f32 v) { return v >= 0.0f ? v : 0.0f; }
inline f32 SubAtMostOne(f32 v) { return v <= 1.0f ? v : 1.0f; }
inline s64 SubRoundHalfAway(f32 v)
{
    const s64 whole = s64(v);
    const f32 rest = v - f32(whole);
    return whole + s64(rest >= 0.5f) - s64(rest <= -0.5f);
}

// Rasterises one closed primitive into the EFB (does nothing while the pipeline is off).
void SubRasterDraw(const SubGxPrimitive& primitive, const SubRasterSource& source);

// A vertex after transform and lighting: clip-space position, colour 0 (0..255 a channel) and the
// generated texture coordinates (s, t, q; the pixel divides s and t by q).
struct SubRasterVertex {
    f32 clip[4];
    f32 colour[4];
    f32 tex[GX_MAX_TEXCOORD][3];
};

// Triangles (three indices each), lines (two each) or points (one each) of `vertices` (`vertexCount` of them)
// in clip space, into the EFB under the register model's pixel state: `count` indices, each below vertexCount.
enum class SubRasterShape { kTriangles, kLines, kPoints };
void SubRasterPixels(SubRasterShape shape, const SubRasterVertex* vertices, u32 vertexCount, const u32* indices,
                     u32 count, const SubGxRegisterModel& regs);

// The row drawers specialised for the states drawn most (sub_rasterrows.cpp): on by default and at the start of
// each test case. Off, every triangle takes the general drawer, which the specialised ones are tested against:
// the EFB comes out the same byte for byte either way.
void SubRasterSetSpecialised(bool on);
bool SubRasterSpecialised();

// Draws that would leave every byte of the EFB as it is (each fragment's alpha 0 under a blend that then gives
// the destination back, with no depth written; sub_rasterpixel.cpp says which exactly) are skipped at their call,
// before any set-up: on by default and at the start of each test case. Off, they are drawn, which the skip is
// tested against. SubRasterSkippedDraws counts the draws skipped so far (from 0 at the start of each test case).
void SubRasterSetSkipUnchanged(bool on);
bool SubRasterSkipsUnchanged();
u64  SubRasterSkippedDraws();
void SubRasterNoteSkipped();   // the pipeline's own note of one skipped draw

// CPU nanoseconds the calling host thread has used: the work of the thread alone, whatever else the machine
// runs and however long the thread waits. Cheap enough to read around every draw (sub_threadclock.cpp).
u64 SubThreadCpuNanos();

// Adds the calling thread's CPU time from its making to its end to the pixel pipeline's working time
// (SubRasterSeconds): each entry into the rasteriser, each EFB copy and each drawing of the queued draws holds
// one. A clock made while another runs on the thread adds nothing: the outer one counts the time once.
class SubRasterClock {
public:
    SubRasterClock();
    ~SubRasterClock();
    SubRasterClock(const SubRasterClock&) = delete;
    SubRasterClock& operator=(const SubRasterClock&) = delete;

private:
    u64 mStart;
};
