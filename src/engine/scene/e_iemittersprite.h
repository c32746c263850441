// The sprite records an emitter instance writes for its particles into the render device's sprite batch:
// sixteen 32-bit words a sprite, written straight into the batch memory.
//
//   words 0-2   position x, y, z (f32)
//   word 3      angle (f32), brought into -pi/2 .. pi/2
//   words 4, 5  half width and half height: size x the look's width (height) x 0.5 (f32)
//   word 6      flip: 1 when the angle was turned by pi
//   word 7      not written
//   words 8-10  red, green, blue: int(140 x component) & 0xFF
//   word 11     alpha: int(116 x alpha) & 0xFF
//   words 12-15 texture rectangle uMin, vMin, uMax, vMax (f32)
//
// The colour and alpha factors 140 and 116 are the effect code's fixed scales. Angles, sizes and colours
// come from the particle update: an angle that is not finite is written as 0 (reducing it would never end),
// and a colour value that is not finite as 0; a cell of width or height 0 or less (or not finite) uses the
// whole texture, and a frame time of 0 or less gives frame 0.
#pragma once

#include "base/e_types.h"

struct EParticle;

// What an emitter's description says about the look of its particles. The stored description record places
// only the flags and the frame count (taken at set-up); the sprite width and height, the cell size, the
// frame time and the model scales have no place in it, so they keep these defaults until the owner sets
// them (EIEmitterInstance::SetSpriteLook).
struct EEmitterSpriteLook {
    static constexpr u32 kTrailOne     = 0x10;       // a second record at the previous position
    static constexpr u32 kTrailTwo     = 0x20;       // a third at the position before that
    static constexpr u32 kFrameByAge   = 0x1000;     // the frame follows the particle's age
    static constexpr u32 kCells        = 0x1800;     // the texture is a sheet of cells
    static constexpr u32 kTrails       = 0x40000;    // the trail records are written

    u32 flags = 0;
    f32 width = 1.0f;
    f32 height = 1.0f;
    f32 cellWidth = 0.0f;
    f32 cellHeight = 0.0f;
    f32 frameTime = 0.0f;
    u32 frameCount = 0;
    // The model kinds' scale of each axis of a particle's model (times the particle's size). The stored
    // description does not say where these lie, so they start at 1 (the model at its own scale times the
    // particle's size) and the owner sets them (SetSpriteLook), as it sets the cell size and frame time.
    f32 modelScale[3] = {1.0f, 1.0f, 1.0f};
};

class EEmitterSprites {
public:
    static constexpr u32 kRecordWords = 16;
    static constexpr u32 kMaxRecords  = 3;           // a particle with both trails
    static constexpr f32 kColourScale = 140.0f;
    static constexpr f32 kAlphaScale  = 116.0f;
    static constexpr f32 kTrailFade   = 0.95f;
    static constexpr u32 kLocalSpace  = 0x2000;      // the emitter flag of particles kept relative to it

    // The records of one live particle into `out` (room for kMaxRecords records): its frame (with
    // kFrameByAge) and texture cell, its position moved by the emitter's with kLocalSpace (the particle's
    // previous positions too), then the sprite and its trails. Answers the number of records written.
    static u32 Write(const EEmitterSpriteLook& look, EParticle& particle, u32 emitterFlags, const f32* emitterPosition,
                     const f32* position, const f32* colour, f32 angle, f32 size, u32* out);

    // The pieces of a record.
    static f32  ReduceAngle(f32 angle, u32* flip);                       // flip toggled when turned by pi
    static void CellRectangle(const EEmitterSpriteLook& look, u32 frame, f32* rectangle);   // uMin, vMin, uMax, vMax
    static u32  ColourWord(f32 value, f32 scale);
    static u32  FrameOf(const EEmitterSpriteLook& look, f32 age);
};
