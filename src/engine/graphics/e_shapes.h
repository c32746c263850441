// Shape builders: simple shapes made of vertex records (ERenderVertex) and handed to a render device, so
// they draw into the frame being built or into a list being recorded.
//
// A colour argument is four floats in 0..1, each made 0..255 by x 128 (128 is full intensity), clamped and
// truncated; builders without one use (128, 128, 128, 128). Unit normals become -127..127 the same way by
// x 127. A sphere argument is centre x, y, z and radius; a box is minimum x, y, z then maximum x, y, z.
// Positions have w = 1; texture coordinates and normals not named are 0.
//
// Triangle shapes go out as vertex strips, wireframes as line strips (DrawVertexListA) and point pairs
// (DrawVertexLines); a device that draws no line strips shows only the pairs. Records come from the device
// list's scratch memory, or a temporary MainHeap block freed once the device has copied them; the small
// fixed shapes are built on the stack. A segment, ring, side, row or column count below 1 draws nothing, as
// does an arrow of length 0. Application thread.
#pragma once

#include "base/e_types.h"

class ERenderDevice;
struct ERenderVertex;

namespace EShapes {

void DrawCenteredRect(ERenderDevice* device, f32 width, f32 height);          // one strip of 4, z = 0
// The plane z = 0, x from -w/2 to w/2 and y from h/2 down to -h/2; one strip of 2 (columns + 1) a row.
void DrawGrid(ERenderDevice* device, s32 columns, s32 rows, s32 uRepeat, s32 vRepeat, f32 width, f32 height);
void DrawCube(ERenderDevice* device, f32 halfSize);                            // six strips of 4
// The z axis through the poles; one strip of 2 (segments + 1) for each of `segments` bands, the last two
// records of each repeating the first two's positions so that the seam closes.
void DrawSphere(ERenderDevice* device, const f32* sphere, s32 segments, f32 uRepeat, f32 vRepeat,
                const f32* colour);
// The same bands through DrawStrip from position, texture-coordinate and colour streams; answers the first
// band's records (scratch memory of the device's list), null when nothing was drawn.
ERenderVertex* DrawSphereStreams(ERenderDevice* device, const f32* sphere, s32 segments, f32 uRepeat, f32 vRepeat,
                                 const f32* colour);
// A ring about z of radius `major` whose tube has radius `minor`; one strip of 2 (rings + 1) a side.
void DrawTorus(ERenderDevice* device, s32 rings, s32 sides, f32 major, f32 minor, f32 uRepeat, f32 vRepeat);
void DrawWireRect(ERenderDevice* device, const f32* colour, f32 width, f32 height);   // a line strip of 5
void DrawWireBox(ERenderDevice* device, const f32* box, const f32* colour);  // strip of 10, then 3 lines
// A closed outline through `count` points (x, y, z each): a line strip of count + 1, the last repeating
// the first; fewer than 2 points draw nothing.
void DrawWireLoop(ERenderDevice* device, const f32* points, s32 count, const f32* colour);
// A circle about axis 0, 1 or 2: of the other two components the lower-numbered is centre + R sin, the
// higher centre + R cos. A line strip of segments + 1, the last repeating the first.
void DrawWireCircle(ERenderDevice* device, u32 axis, const f32* colour, s32 segments, const f32* centre,
                    f32 radius);
// `rings` circles about each axis, strictly inside the sphere's extent.
void DrawWireSphere(ERenderDevice* device, const f32* sphere, const f32* colour, s32 segments, s32 rings);
void DrawAxes(ERenderDevice* device, f32 length);                              // 3 lines: x red, y green, z blue
void DrawArrow(ERenderDevice* device, const f32* from, const f32* to, const f32* colour);   // strips of 2, 3, 7

// The conversions every builder uses.
u32 ColourByte(f32 value);    // x 128, clamped to 0..255, truncated
s32 NormalWord(f32 value);    // x 127, clamped to -127..127, truncated

} // namespace EShapes
