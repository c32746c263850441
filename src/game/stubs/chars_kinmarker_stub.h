// Stand-in for a person's drawn body: until the characters' bodies are drawn, a person's drawn character (the
// character instance) draws a plain marker where the person stands and the way it faces, read from the simulation at every draw.
//
// Where: the person's fine position (sixteenths of a tile; first the row, tile y, second the column, tile x)
// in the level's axes, whose x runs along tile y and y along tile x (the lot level's exchange):
//     x = (first - 8) / 16 + origin y,  y = (second - 8) / 16 + origin x,  z = (floor level - 1) x 3
// with the lot level's origin (y, x), which the lot presentation hands the character when it joins the level. The facing is the step of the person's direction (the
// low three bits of its data field 1) in the same axes: direction 0 faces -x, 2 +y, 4 +x, 6 -y, the odd ones
// the diagonals between, made unit length.
//
// What: one upright prism, its foot on the floor at the point, kHeight high. Its outline, in the marker's own
// axes (u along the facing, v a quarter turn to the left of it), is the convex pentagon
//     (-kHalf, -kHalf)  (kShoulder, -kHalf)  (kNose, 0)  (kShoulder, kHalf)  (-kHalf, kHalf)
// a square with a point (the nose) on the side it faces. Each face is one flat colour, drawn unlit (vertex
// colours, opaque, depth tested and written): the top kTopColour, the two faces that meet at the nose
// kNoseColour, the back and the two flanks kSideColour. There is no bottom face. The box it is culled by is
// the pentagon's square of kNose about the point, from the floor to kHeight.
//
// Application thread only.
#pragma once

#include "base/e_types.h"

class WorldObjectImpl;
struct ERenderVertex;
class ERenderDevice;

namespace KinMarker {

constexpr f32 kHalf = 0.25f;        // half the square's side
constexpr f32 kShoulder = 0.15f;    // where the nose's faces leave the flanks
constexpr f32 kNose = 0.45f;        // the nose's point, from the centre
constexpr f32 kHeight = 1.5f;
constexpr f32 kFloorHeight = 3.0f;  // one floor level
constexpr u8  kTopColour[3] = {90, 200, 230};
constexpr u8  kSideColour[3] = {40, 110, 150};
constexpr u8  kNoseColour[3] = {240, 200, 60};

// The strips the marker draws: the top (5 corners: (-kHalf, kHalf), (-kHalf, -kHalf), (kShoulder, kHalf),
// (kShoulder, -kHalf), nose), then the five sides (4 corners each, foot and head of one outline edge and of
// the next), 25 records in all.
constexpr u32 kTopCorners = 5;
constexpr u32 kSides = 5;
constexpr u32 kVertices = kTopCorners + 4 * kSides;

// The person's place in the level (see above) for the lot level's origin (y, x); false for an object that
// is not on the lot.
bool StandPoint(const WorldObjectImpl* person, f32 originY, f32 originX, f32 out[3]);
// The unit facing (x, y) of a direction (taken mod 8).
void Facing(s32 direction, f32 out[2]);
// The marker's records standing at `base` and facing `facing` (unit, level axes).
void Build(const f32 base[3], const f32 facing[2], ERenderVertex out[kVertices]);
// Draws those records on the device with the identity matrix and the marker's unlit pass.
void Draw(ERenderDevice* device, const f32 base[3], const f32 facing[2]);

} // namespace KinMarker
