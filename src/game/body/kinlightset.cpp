// A character's light set (see body/kinlightset.h).
#include "body/kinlightset.h"

#include <cmath>
#include <cstring>

#include "graphics/e_rendercommand.h"
#include "math/e_matrix.h"
#include "scene/e_lightgrid.h"
#include "sdk_mtx.h"

namespace {

// The device's light block: the ambient colour, four directional lights of colour and direction, four point
// lights of position, range and colour; the counts follow.
constexpr u32 kBlockDirectional = 16, kDirectionalBytes = 24;
constexpr u32 kBlockPoints = 112, kPointBytes = 32;
// Four directional lights of 24 bytes starting at 16 end at 16 + 4 * 24 = 112, exactly where the
// point lights begin. Changing a stride or the light limit without moving the next offset stops
// the build here.
static_assert(kBlockDirectional + KinLightSet::kMaxLights * kDirectionalBytes == kBlockPoints,
              "the point lights follow the four directional lights");
// A point light fills 28 of its 32 bytes: position at 0, range at 12, colour at 16. The last 4
// keep the zero from the block's reset.
static_assert(kBlockPoints + KinLightSet::kMaxLights * kPointBytes <= sizeof(ELightBlock::lights),
              "four point lights fit the block");

// The offset is in bytes but the count is in floats. There is no bounds check here; the asserts
// above keep the light slots inside the block.
void Put(u8* block, u32 offset, const f32* v, u32 count) { std::memcpy(block + offset, v, count * sizeof(f32)); }

} // namespace

// The grid gives at most one directional light, which goes to slot 0. Without one the count stays
// 0, so a later AddKeyLight takes that slot.
KinLightSet KinLightSet::Gathered(const ELightSet& lights)
{
    KinLightSet out;
    std::memcpy(out.ambient, lights.ambient, sizeof out.ambient);
    if (lights.hasDirectional) {
        std::memcpy(out.directional[0].colour, lights.directionalColour, sizeof out.directional[0].colour);
        std::memcpy(out.directional[0].direction, lights.direction, sizeof out.directional[0].direction);
        out.directionalCount = 1;
    }
    out.pointCount = lights.pointCount < kMaxLights ? lights.pointCount : kMaxLights;
    for (u32 i = 0; i < out.pointCount; ++i) {
        std::memcpy(out.points[i].position, lights.points[i].position, sizeof out.points[i].position);
        out.points[i].range = lights.points[i].range;
        std::memcpy(out.points[i].colour, lights.points[i].colour, sizeof out.points[i].colour);
    }
    return out;
}

KinLightSet KinLightSet::Flat()
{
    KinLightSet out;
    out.ambient[0] = 0.8f;
    out.ambient[1] = 1.8f;   // green 1.8: the shared flat colour is so
    out.ambient[2] = 0.65f;
    return out;
}

// The whole block is reset first, so slots past the counts hold zeros. Both counts are clamped
// again because the fields are public and a caller may have set them above four.
void KinLightSet::ToLightBlock(ELightBlock* out) const
{
    *out = ELightBlock{};
    Put(out->lights, 0, ambient, 3);
    const u32 directionals = directionalCount < kMaxLights ? directionalCount : kMaxLights;
    for (u32 i = 0; i < directionals; ++i) {
        Put(out->lights, kBlockDirectional + kDirectionalBytes * i, directional[i].colour, 3);
        Put(out->lights, kBlockDirectional + kDirectionalBytes * i + 12, directional[i].direction, 3);
    }
    const u32 pointLights = pointCount < kMaxLights ? pointCount : kMaxLights;
    for (u32 i = 0; i < pointLights; ++i) {
        const u32 base = kBlockPoints + kPointBytes * i;
        Put(out->lights, base, points[i].position, 3);
        Put(out->lights, base + 12, &points[i].range, 1);
        Put(out->lights, base + 16, points[i].colour, 3);
    }
    out->count = s32(directionals);
    out->secondCount = s32(pointLights);
}

// The angle is in radians. At 0 the direction is the camera's third row negated, at a quarter turn
// its first row negated. Only the upper 3 x 3 is read, so the camera's position has no effect.
void KinLightSet::AddKeyLight(f32 angle, f32 intensity, const EMatrix4& camera)
{
    // (0, 0, -1) turned about y (m00 = cos, m02 = -sin, m20 = sin, m22 = cos), rows times matrix.
    const f32 local[3] = {-std::sin(angle), 0.0f, -std::cos(angle)};
    Vec world = {0.0f, 0.0f, 0.0f};
    f32* w[3] = {&world.x, &world.y, &world.z};
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            *w[c] += local[r] * camera.At(r, c);
    // A zero vector has no direction to normalise, so it is stored as it is.
    if (world.x != 0.0f || world.y != 0.0f || world.z != 0.0f)
        PSVECNormalize(&world, &world);
    // With four lights already set, the new one replaces the last and the count stays 4.
    const u32 slot = directionalCount < kMaxLights ? directionalCount++ : kMaxLights - 1;
    Directional& key = directional[slot];
    key.colour[0] = key.colour[1] = key.colour[2] = intensity;
    key.direction[0] = world.x;
    key.direction[1] = world.y;
    key.direction[2] = world.z;
}

