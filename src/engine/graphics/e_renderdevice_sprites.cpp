// The render device's sprite batches, particle set-up and texture-coordinate matrix (see
// graphics/e_renderdevice.h).
#include <bit>
#include <cmath>
#include <utility>

#include "graphics/e_renderdevice.h"

namespace {

// Expands sprites, written by a caller as fixed-size word records, into quads for DrawQuads.
// OpenSpriteBatch lends scratch memory for the records, the caller fills it, and CloseSpriteBatch
// turns each record into four corners and ends the batch. The axes the corners lie along come from
// the texture matrix, so LoadTextureMatrix has to run before the close. Blend and particle
// settings are kept in the device as copies.
constexpr u32 kStates2Blend = 64;   // the second state word's blending bit

f32 FloatOf(u32 word) { return std::bit_cast<f32>(word); }

} // namespace

void ERenderDevice::LoadTextureMatrix(const EMatrix4* matrix, u32 slot)
{
    // Only slot 1 is kept; a matrix for another slot is ignored without notice.
    if (slot != 1)
        return;
    if (matrix)
        mTextureMatrix = *matrix;
    else
        EMatrix4::SetIdentity(mTextureMatrix);
}

void ERenderDevice::SetBlendState(u32 source, u32 destination, u32 blending, u32 extra)
{
    mBlendState[0] = source;
    mBlendState[1] = destination;
    mBlendState[2] = blending;
    mBlendState[3] = extra;
    // All four values are stored, but only whether blending is non-zero reaches the command list,
    // as one bit switched on or off.
    if (blending)
        EnableStates2(kStates2Blend, 0);
    else
        DisableStates2(kStates2Blend, 0);
}

void ERenderDevice::SetupParticles(const ParticleSetup* block, const EMatrix4* emitterMatrix, u32 descriptionFlags,
                                   u32 emitterFlags)
{
    // The block is copied, so the caller's may go away afterwards. A null block gives a default
    // one, and a null matrix the identity, so nothing is left over from the previous emitter.
    mParticleSetup = block ? *block : ParticleSetup{};
    if (emitterMatrix)
        mParticleMatrix = *emitterMatrix;
    else
        EMatrix4::SetIdentity(mParticleMatrix);
    mParticleDescriptionFlags = descriptionFlags;
    mParticleEmitterFlags = emitterFlags;
}

u32* ERenderDevice::OpenSpriteBatch(u32 count, u32 kind, u32 flags)
{
    (void)flags;   // the kind already says what the description's flags ask of the batch
    // The old batch is cleared before the checks, so that after a failed open CloseSpriteBatch
    // finds none and draws nothing.
    mSpriteBatch = nullptr;
    mSpriteRoom = 0;
    mSpriteKind = kind;
    if (count == 0)
        return nullptr;
    if (count > kMaxSprites) {
        Drop();
        return nullptr;
    }
    void* memory = AllocScratch(count * kSpriteWords * 4, 32);
    if (!memory) {
        Drop();
        return nullptr;
    }
    mSpriteBatch = static_cast<u32*>(memory);
    mSpriteRoom = count;
    return mSpriteBatch;
}

// Words 0 to 2 of a record are the centre, 3 the angle, 4 and 5 the half sizes, 6 the flags, 8 to
// 11 the colour and 12 to 15 the uv rectangle. Each colour word keeps only its low byte.
void ERenderDevice::SpriteCorners(const u32* sprite, const f32* axisX, const f32* axisY, f32* positions, f32* uvs,
                                  u8* colours)
{
    const f32 angle = FloatOf(sprite[3]), halfWidth = FloatOf(sprite[4]), halfHeight = FloatOf(sprite[5]);
    f32 uMin = FloatOf(sprite[12]), vMin = FloatOf(sprite[13]), uMax = FloatOf(sprite[14]), vMax = FloatOf(sprite[15]);
    if (sprite[6] & 1) {
        // The writer turned the angle by pi: the rectangle turns the half turn back.
        std::swap(uMin, uMax);
        std::swap(vMin, vMax);
    }
    const f32 c = std::cos(angle), s = std::sin(angle);
    // Around from the corner that shows (uMin, vMin): local +y is the rectangle's top.
    const f32 corner[4][2] = {{-halfWidth, halfHeight}, {halfWidth, halfHeight}, {halfWidth, -halfHeight},
                              {-halfWidth, -halfHeight}};
    const f32 uv[4][2] = {{uMin, vMin}, {uMax, vMin}, {uMax, vMax}, {uMin, vMax}};
    for (u32 k = 0; k < 4; ++k) {
        // Rotates the corner in the sprite's own plane; the axes then place it in space. With
        // angle 0 and half sizes 2 and 1, the first corner is the centre minus 2 axisX plus 1
        // axisY.
        const f32 x = corner[k][0] * c - corner[k][1] * s, y = corner[k][0] * s + corner[k][1] * c;
        for (u32 i = 0; i < 3; ++i)
            positions[4 * k + i] = FloatOf(sprite[i]) + x * axisX[i] + y * axisY[i];
        positions[4 * k + 3] = 1.0f;
        uvs[2 * k] = uv[k][0];
        uvs[2 * k + 1] = uv[k][1];
        for (u32 i = 0; i < 4; ++i)
            colours[4 * k + i] = u8(sprite[8 + i]);
    }
}

void ERenderDevice::CloseSpriteBatch(u32 written)
{
    const u32* batch = mSpriteBatch;
    // The writer's count is limited to the room that was opened, so the loop cannot read past the
    // batch.
    const u32  count = written < mSpriteRoom ? written : mSpriteRoom;
    mSpriteBatch = nullptr;
    mSpriteRoom = 0;
    if (!batch || count == 0)
        return;
    // Four corners per sprite, with 16 bytes of position, 8 of uv and 4 of colour: ten sprites
    // need 640, 320 and 160 bytes.
    f32* positions = static_cast<f32*>(AllocScratch(count * 4 * 16, 32));
    f32* uvs = static_cast<f32*>(AllocScratch(count * 4 * 8, 32));
    u8*  colours = static_cast<u8*>(AllocScratch(count * 4 * 4, 32));
    if (!positions || !uvs || !colours) {
        Drop();
        return;
    }
    // The axes are the first three floats of the matrix's first two groups of four; the fourth
    // float of each is not used.
    const f32* axisX = mTextureMatrix.m;
    const f32* axisY = mTextureMatrix.m + 4;
    for (u32 i = 0; i < count; ++i)
        SpriteCorners(batch + kSpriteWords * i, axisX, axisY, positions + 16 * i, uvs + 8 * i, colours + 16 * i);
    // The corners already include centre, rotation and axes, so they are drawn with the identity
    // matrix.
    SetIdentityMatrix();
    DrawQuads(4 * count, positions, uvs, colours, nullptr, 0);
}
