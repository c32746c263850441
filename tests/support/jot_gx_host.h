// A drawing host for the player's picture tests: each shape the walk hands to RenderGeometry is drawn as the
// solid triangles of its ".geo" entry (jot_geometry.h) through the GX substitute, their corners mapped by the
// last SetViewTransform into pixels and each channel of their colour c (A, R, G, B) taken as
// clamp(c / 255 x multiplier + offset) x 255, rounded, with the last SetRenderState's colour transform.
// Shapes drawn into or out of a mask (operations 1 and -1) are not drawn. A geometry handle is the shape's
// character number.
//
// The GX state (pixel space, vertex format of position and colour, blending) is the caller's.
#pragma once

#include <cstring>
#include <vector>

#include "Jot.h"
#include "JotRenderContext.h"
#include "jot_geometry.h"
#include "sdk_gx.h"

namespace jotgx {

struct State {
    std::vector<u8> geometry;                 // the movie's ".geo" file
    float           view[6] = {1, 0, 0, 1, 0, 0};
    float           colour[8] = {1, 1, 1, 1, 0, 0, 0, 0};
    u32             triangles = 0;            // drawn
    u32             unreadable = 0;           // shapes whose entry could not be read whole
};

inline State& TheState()
{
    static State state;
    return state;
}

inline u32 GetShapeGeometry(u32, int character) { return u32(character); }
inline void SetViewTransform(const float* m) { std::memcpy(TheState().view, m, sizeof TheState().view); }
inline void SetRenderState(const JotRenderingContext* context)
{
    std::memcpy(TheState().colour, context->Colour(), sizeof TheState().colour);
}

inline void RenderGeometry(u32 geometry, int mode)
{
    State& s = TheState();
    if (mode != 0)
        return;
    std::vector<jotgeo::Triangle> triangles;
    if (!jotgeo::SolidTriangles(s.geometry.data(), u32(s.geometry.size()), geometry, &triangles))
        ++s.unreadable;
    const float* m = s.view;
    const float* k = s.colour;
    for (const jotgeo::Triangle& t : triangles) {
        const u8 a = JotTransformChannel(t.colour >> 24, k[0], k[4]);
        const u8 r = JotTransformChannel(t.colour >> 16, k[1], k[5]);
        const u8 g = JotTransformChannel(t.colour >> 8, k[2], k[6]);
        const u8 b = JotTransformChannel(t.colour, k[3], k[7]);
        GXBegin(GX_TRIANGLES, GX_VTXFMT0, 3);
        for (u32 c = 0; c < 3; ++c) {
            float x = 0, y = 0;
            JotTransformPoint(m, t.x[c], t.y[c], &x, &y);
            GXPosition3f32(x, y, 0.5f);
            GXColor4u8(r, g, b, a);
        }
        GXEnd();
        ++s.triangles;
    }
}

// The drawing callbacks over the movie's geometry file (the rest of the table stays).
inline void Install(const std::vector<u8>& geometry)
{
    TheState() = State();
    TheState().geometry = geometry;
    gJotCallbacks.GetShapeGeometry = GetShapeGeometry;
    gJotCallbacks.SetViewTransform = SetViewTransform;
    gJotCallbacks.SetRenderState = SetRenderState;
    gJotCallbacks.RenderGeometry = RenderGeometry;
}

}   // namespace jotgx
