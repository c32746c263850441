#include "graphics/e_quaddebugdraw.h"

#include <cmath>
#include <cstring>

#include "graphics/e_renderdevice.h"

namespace {

constexpr u32 kVertexBytes = ERenderDevice::kPrimitiveVertexBytes;

// One vertex: position (x, y, z, 1), the normal as four words (nx, ny, nz, 0), four zero floats, the colour
// as four words (R, G, B, A); the last 16 bytes are left as they are.
void WriteVertex(u8* out, const EVector3& p, const s32* normal, const u32* rgba)
{
    const f32 position[4] = {p.x, p.y, p.z, 1.0f};
    const s32 normalWords[4] = {normal[0], normal[1], normal[2], 0};
    const f32 zeros[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    std::memcpy(out, position, 16);
    std::memcpy(out + 16, normalWords, 16);
    std::memcpy(out + 32, zeros, 16);
    std::memcpy(out + 48, rgba, 16);
}

} // namespace

void QuadDebugDraw(const EVector3* quad, ERenderDevice* device, u32 colour)
{
    if (!device)
        return;
    // The scratch allocator can be used up; a debug quad is then simply not drawn.
    u8* vertices = static_cast<u8*>(device->AllocScratch(4 * kVertexBytes, 32));
    if (!vertices)
        return;

    const u32 rgba[4] = {(colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF, colour >> 24};
    const f32 ax = quad[3].x - quad[0].x, ay = quad[3].y - quad[0].y, az = quad[3].z - quad[0].z;
    const f32 bx = quad[1].x - quad[0].x, by = quad[1].y - quad[0].y, bz = quad[1].z - quad[0].z;
    f32 n[3] = {ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx};
    const f32 length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (length != 0.0f)
        for (f32& c : n)
            c /= length;
    const s32 normal[3] = {s32(n[0] * 127.0f), s32(n[1] * 127.0f), s32(n[2] * 127.0f)};

    const int order[4] = {1, 0, 2, 3};
    for (int i = 0; i < 4; ++i)
        WriteVertex(vertices + i * kVertexBytes, quad[order[i]], normal, rgba);

    device->SetTexture(nullptr, 0);
    device->SetIdentityMatrix();
    device->DisableStates2(8, 0);
    device->SetBlendEquation(2, 2, 2, 0, 0, 0.0f);
    device->SetStageOption(0, 0);
    device->DrawVertexStrip(vertices, 4);
}
