// The censor boxes of a person: pixelated screen rectangles over parts of the body, drawn after the scene
// while the person is naked or the simulation asks for them (person data field 30).
//
// Field 30's bits 0x1, 0x2, 0x4, 0x8 and 0x10 each select a region; 0x80 turns censoring on without one.
// While censoring is on and the person's outfit (data field 8) is 1, naked, region 0x1 is added, and 0x2 for
// a woman. The regions are placed from four points of the posed skeleton (bones 14, 3, 43 and 51, each
// moved a little along its own axes) projected through the current view camera; their size follows the
// depth of the hips, in units of 1.1 x the camera's projection scale / that depth. The skeleton must hold
// bone 51, so a skeleton of fewer than 52 bones is never censored. A point that does not project (behind
// the eye) draws no box at all.
//
// The controller's side (`UpdateCensor`, `DrawCensor`) is in kin/kincensor.cpp; the placing is here, apart
// from any instance, so that it can be computed for a skeleton and a camera alone.
#pragma once

#include "base/e_types.h"
#include "math/e_matrix.h"

class EScreenBoxList;
class EViewCamera;

namespace kincensor {

constexpr u32 kRegionGroin = 0x1;
constexpr u32 kRegionChest = 0x2;
constexpr u32 kRegionWide = 0x4;
constexpr u32 kRegionBoneC = 0x8;
constexpr u32 kRegionBoneD = 0x10;
constexpr u32 kRegionBits = 0x1F;
constexpr u32 kCensorOn = 0x80;
constexpr u32 kActiveBits = kRegionBits | kCensorOn;
constexpr u32 kRegionCount = 5;
constexpr u32 kMinBones = 52;                   // bone 51 is read
constexpr s32 kBoneA = 14, kBoneB = 3, kBoneC = 43, kBoneD = 51;
constexpr f32 kUnitFactor = 1.1f;

struct Box {
    u32 bit;
    f32 centre[2];
    f32 half[2];                                  // half-width, half-height
};

// The regions drawn for a censor field: its region bits, plus the naked person's.
u32 RegionBits(u32 field, bool naked, bool female);
// The boxes' mode flag: 1 while the simulation globals' value 4 (the time of day) is 2, night.
u32 ModeFlag();
// |1.1 x projection scale / depth|; 0 for a depth of 0.
f32 SizeUnit(f32 projectionScale, f32 depth);
// The boxes of `bits`, in bit order, from the screen points A, B, C and D and the size unit; the count.
u32 LayOutBoxes(u32 bits, const f32* a, const f32* b, const f32* c, const f32* d, f32 unit, Box* out);
// The camera's projection scale: logical units across the screen per unit of x / depth.
f32 ProjectionScale(const EViewCamera& camera);
// The four body points (world) of a posed skeleton: A, B, C, D; false with fewer than kMinBones bones.
bool BodyPoints(const EMatrix4* bones, u32 boneCount, f32 out[4][3]);
// Adds the boxes of `bits` for the skeleton, seen by the camera, to the list with the mode flag; the number
// added (0 when a point does not project or the skeleton is too short).
u32 AddBoxes(const EMatrix4* bones, u32 boneCount, const EViewCamera& camera, u32 bits, u32 mode,
             EScreenBoxList& list);

} // namespace kincensor
