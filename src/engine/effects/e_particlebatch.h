// The particle quad batch: fixed arrays for 256 vertices (64 quads) that every emitter's draw fills in turn
// and hands to the device's quad operation when 64 quads are written and once more after its last quad.
//
// Positions are 4 floats a vertex (x, y, z, 1), texture coordinates 2 floats, colours one word a vertex
// stored red byte first (red, green, blue, alpha), as the device's colour stream reads them.
//
// Application thread only: one batch, so emitters draw one after another.
#pragma once

#include "base/e_types.h"

class ERenderDevice;

struct EParticleBatch {
    static constexpr u32 kVertices = 256;
    static constexpr u32 kQuads = kVertices / 4;
    static constexpr u32 kLastQuad = kVertices - 4;   // the cursor of the quad that completes a batch

    static EParticleBatch& Get();
    // The pair (c, s) that stands for (cos, sin) of an angle in the quad's corners: the angle quantised to
    // 1024 steps a turn and a parabola over each quarter.
    static void QuadCorners(f32 angle, f32* c, f32* s);

    void Flush(u32 vertices);                          // to the device in hand (none: only counted)

    alignas(32) f32 positions[kVertices][4];
    alignas(32) f32 uvs[kVertices][2];
    alignas(32) u32 colours[kVertices];
    u32 cursor = 0;                                     // first vertex of the last quad written
    ERenderDevice* device = nullptr;                   // while an emitter draws
    // What went to the device, for those who watch the batch.
    u32 flushes = 0;
    u32 lastFlushVertices = 0;
};
