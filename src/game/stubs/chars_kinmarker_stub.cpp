// Stand-in drawn body: the plain marker a person's drawn character draws (see stubs/chars_kinmarker_stub.h).
#include "stubs/chars_kinmarker_stub.h"

#include <cmath>

#include "graphics/e_camera.h"
#include "graphics/e_rendercommand.h"
#include "graphics/e_rendercontext.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_shaderpass.h"
#include "scene/e_level.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/people/person.h"
#include "simulator/primitives/objectcreation.h"

namespace KinMarker {
namespace {

constexpr f32 kFineUnit = 16.0f;
constexpr f32 kFineCentre = 8.0f;

// The outline in the marker's axes (u along the facing, v to its left), counter-clockwise from above.
constexpr f32 kOutline[kSides][2] = {
    {-kHalf, -kHalf}, {kShoulder, -kHalf}, {kNose, 0.0f}, {kShoulder, kHalf}, {-kHalf, kHalf}};
// The top's strip as corners of the outline.
constexpr u32 kTopOrder[kTopCorners] = {4, 0, 3, 1, 2};
// The faces that meet at the nose: the outline edges from corner 1 and from corner 2.
constexpr bool IsNoseEdge(u32 edge) { return edge == 1 || edge == 2; }

void Put(ERenderVertex& v, const f32 base[3], const f32 facing[2], const f32* corner, f32 z, const u8* colour)
{
    v = ERenderVertex{};
    const f32 u = corner[0], w = corner[1];
    v.position[0] = base[0] + u * facing[0] - w * facing[1];
    v.position[1] = base[1] + u * facing[1] + w * facing[0];
    v.position[2] = base[2] + z;
    v.position[3] = 1.0f;
    for (u32 c = 0; c < 3; ++c)
        v.colour[c] = colour[c];
    v.colour[3] = 255;
}

// Unlit, untextured, opaque, depth tested and written.
EShaderPass& MarkerPass()
{
    static EShaderPass pass;
    static bool made = false;
    if (!made) {
        pass.TextureCount = 0;
        // Unlit: the vertex colours pass through (a pass is lit unless told otherwise).
        pass.MaterialFlags &= ~EMaterialState::kLit;
        pass.Stages[0].StateFlags = EShaderStage::kDepthTest | EShaderStage::kDepthWrite;
        made = true;
    }
    return pass;
}

} // namespace

bool StandPoint(const WorldObjectImpl* person, f32 originY, f32 originX, f32 out[3])
{
    if (!person || !person->IsOnLot())
        return false;
    FinePoint at{};
    person->GetPositionCopy(&at);
    out[0] = (f32(at.first) - kFineCentre) / kFineUnit + originY;
    out[1] = (f32(at.second) - kFineCentre) / kFineUnit + originX;
    out[2] = f32(person->GetLevel() - 1) * kFloorHeight;
    return true;
}

void Facing(s32 direction, f32 out[2])
{
    const FinePoint step = ObjectCreation::StepTowards(FinePoint{0, 0}, direction);
    const f32 x = f32(step.first), y = f32(step.second);
    const f32 length = std::sqrt(x * x + y * y);
    out[0] = x / length;
    out[1] = y / length;
}

void Build(const f32 base[3], const f32 facing[2], ERenderVertex out[kVertices])
{
    for (u32 i = 0; i < kTopCorners; ++i)
        Put(out[i], base, facing, kOutline[kTopOrder[i]], kHeight, kTopColour);
    for (u32 edge = 0; edge < kSides; ++edge) {
        const f32* from = kOutline[edge];
        const f32* to = kOutline[(edge + 1) % kSides];
        const u8*  colour = IsNoseEdge(edge) ? kNoseColour : kSideColour;
        ERenderVertex* side = out + kTopCorners + 4 * edge;
        Put(side[0], base, facing, from, 0.0f, colour);
        Put(side[1], base, facing, from, kHeight, colour);
        Put(side[2], base, facing, to, 0.0f, colour);
        Put(side[3], base, facing, to, kHeight, colour);
    }
}

void Draw(ERenderDevice* device, const f32 base[3], const f32 facing[2])
{
    // The device copies the records as it takes them.
    ERenderVertex vertices[kVertices];
    Build(base, facing, vertices);
    device->SetIdentityMatrix();
    device->SetPassState(&MarkerPass(), 0);
    device->DrawVertexStrip(vertices, kTopCorners);
    for (u32 side = 0; side < kSides; ++side)
        device->DrawVertexStrip(vertices + kTopCorners + 4 * side, 4);
}

} // namespace KinMarker
