// Drawing an emitter's particles: each live particle's state at its age in closed form, then one
// camera-facing quad, written into a batch of 256 vertices that goes to the device every 64 quads.
#include <cmath>

#include "base/e_endian.h"
#include "effects/e_particlebatch.h"
#include "effects/e_particleemitter.h"
#include "effects/e_particlepacket.h"
#include "graphics/e_camera.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_shaderpass.h"
#include "material/e_rtexture.h"
#include "math/e_angles.h"

namespace {
using EMath::kPi;
using EMath::kTwoPi;


EParticleBatch sBatch;

f32 Clamp(f32 v, f32 low, f32 high) { return v < low ? low : (v > high ? high : v); }

// A colour channel as a byte, held in 0..255.
u32 ColourByte(f32 v)
{
    // Written as a negated comparison so that NaN also ends up as 0 and never reaches the integer
    // conversion.
    if (!(v > 0.0f))
        return 0;
    return v >= 255.0f ? 255u : u32(v);
}

} // namespace

EParticleBatch& EParticleBatch::Get() { return sBatch; }

void EParticleBatch::Flush(u32 vertices)
{
    // The counters move even without a device, so a batch can be observed with nothing drawn.
    ++flushes;
    lastFlushVertices = vertices;
    if (device)
        device->DrawQuads(vertices, positions, uvs, colours, nullptr, 0);
}

void EParticleEmitter::Draw(ERenderDevice* device)
{
    if (params.behaviourFlags & EmitterBehaviour::kRecomputeAtDraw)
        UpdateCombinedMatrix();
    if (opacity <= 0.005f)
        return;
    EParticleBatch& batch = EParticleBatch::Get();
    batch.cursor = 0;
    batch.device = device;
    // Nothing shows while the texture is not loaded.
    if (!texture || !static_cast<ERTexture*>(texture)->GetPlatformTexture()) {
        batch.device = nullptr;
        return;
    }
    // The pass remembers the platform texture it was built with. When the resource now reports
    // another one, the pass is rebuilt before it is bound.
    if (shaderPass && shaderPass->Stages[0].Texture != static_cast<ERTexture*>(texture)->GetPlatformTexture())
        shaderPass = nullptr, BuildShaderPass();
    if (device) {
        device->SetIdentityMatrix();
        if (shaderPass)
            shaderPass->BindAndApply(device, 0);
    }

    const EEmitterAppearance& a = appearance;
    const bool tinted = (params.spawnFlags & (EmitterSpawn::kSequenced | EmitterSpawn::kEmitterTint |
                                              EmitterSpawn::kRandomTintPerChannel | EmitterSpawn::kRandomTint)) != 0;
    u32 counter = 0;
    // Live particles form a ring that starts at the oldest: with capacity 48, oldest 46 and three
    // alive, the walk visits 46, 47 and 0. The capacity test comes before the body, so the modulo
    // never divides by zero.
    for (u32 i = 0, index = oldest; i < liveCount && capacity > 0; ++i, index = (index + 1) % u32(capacity)) {
        const EParticlePacket* packet = PacketOf(index);
        // A packet holds 16 particles in parallel arrays; index 37 is slot 5 of its packet.
        const u32 slot = index % 16;
        const EParticleRecord& particle = packet->particles[slot];
        const f32 age = packet->age[slot];
        f32 size = packet->birthSize[slot] + a.growth * age;
        if (size > a.maxSize)
            size = a.maxSize;
        if (size <= 0.005f)
            continue;
        f32 colour[4];
        for (u32 c = 0; c < 3; ++c)
            colour[c] = a.colourStart[c] + a.colourRate[c] * age;
        // Alpha is the lower of two lines over age: the particle's own ramp and the fade line
        // shared by the emitter.
        colour[3] = a.colourStart[3] + packet->alphaRate[slot] * age;
        const f32 fade = a.fadeStart + a.fadeSlope * age;
        if (colour[3] > fade)
            colour[3] = fade;
        bool mirror = false;
        if (tinted) {
            // Three 5-bit factors, where 16 leaves a channel unchanged, 0 blacks it out and 31
            // multiplies it by 1.9375. The mirror bit is read from the same word, so an untinted
            // emitter never mirrors.
            const u16 t = packet->tint[slot];
            colour[0] *= f32(t & 31) / 16.0f;
            colour[1] *= f32(t >> 5 & 31) / 16.0f;
            colour[2] *= f32(t >> 10 & 31) / 16.0f;
            mirror = (t & kParticleMirrorBit) != 0;
        }
        // Clamping follows the tint, so a tint cannot push a channel past the emitter's limits.
        // Opacity comes afterwards and may take alpha below its minimum.
        for (u32 c = 0; c < 4; ++c)
            colour[c] = Clamp(colour[c], a.colourMin[c], a.colourMax[c]);
        if (opacity < 0.99f)
            colour[3] *= opacity;
        // Alpha is doubled when it is packed into the vertex colour, so this drops quads whose
        // alpha byte would be below 10.
        if (2.0f * colour[3] < 10.0f)
            continue;

        // Drift grows with age, while the velocity in excess of it is damped. At age 0 ease is 1
        // and drag is 0, giving the birth position; at ease 2 drag is 0.9375 of dragScale.
        const f32 ease = 1.0f + a.dragRate * age;
        const f32 drag = a.dragScale * (1.0f - 1.0f / (ease * ease * ease * ease));
        f32 p[3];
        for (u32 c = 0; c < 3; ++c)
            p[c] = particle.position[c] + age * a.drift[c] + (particle.velocity[c] - a.drift[c]) * drag;
        // Past spinTime the angle stays frozen; without the limit the quadratic below would go on
        // changing it.
        const f32 spinAge = age < a.spinTime ? age : a.spinTime;
        const f32 angle = kPi - particle.angle + particle.spin * (1.0f - a.spinDamping * spinAge) * spinAge;
        const f32 phase = (params.spawnFlags & EmitterSpawn::kPhase) ? a.phaseScale * EParticlePhaseMantissa(particle)
                                                                     : 0.0f;
        f32 uStart = 0.0f, uEnd = 1.0f, vStart = 0.0f, vEnd = 1.0f;
        if (a.uFrames > 1.0f) {
            // Only the fraction of the cycle counts: with 4 frames and g = 2.6, 0.6 * 4 is cut to
            // frame 2, and u runs from 2 to 3 frame widths.
            const f32 g = (age + phase) * a.uRate;
            const f32 frame = std::trunc((g - std::trunc(g)) * a.uFrames);
            uStart = frame * a.uFrameWidth;
            uEnd = (frame + 1.0f) * a.uFrameWidth;
        }
        if (a.vFrames > 1.0f) {
            const f32 g = (age + phase) * a.vRate;
            const f32 frame = std::trunc((g - std::trunc(g)) * a.vFrames);
            vStart = frame * a.vFrameWidth;
            vEnd = (frame + 1.0f) * a.vFrameWidth;
        }
        if (mirror) {
            // Negating both ends turns 0..1 into 0..-1, which is the flipped image where the
            // texture repeats.
            uStart = -uStart;
            uEnd = -uEnd;
        }
        DrawParticleQuad(counter, p, size, angle, colour[0], colour[1], colour[2], colour[3], uStart, uEnd, vStart,
                         vEnd);
        // Skipped particles do not advance the counter, so the batch has no holes.
        ++counter;
    }
    // A cursor on the last quad means DrawParticleQuad has already flushed. After 70 quads the
    // cursor is 20, and the remaining 24 vertices go out here.
    if (counter != 0 && batch.cursor != EParticleBatch::kLastQuad && ECamera::GetCurrentView())
        batch.Flush(batch.cursor + 4);
    batch.device = nullptr;
}

void EParticleBatch::QuadCorners(f32 angle, f32* c, f32* s)
{
    // 1024 steps a turn; only the step within the turn counts, so the turn count is dropped first.
    f32 steps = std::fmod(angle / kTwoPi, 1.0f) * 1024.0f;
    // An infinite or NaN angle makes fmod return NaN, which must not be converted to an integer.
    if (!std::isfinite(steps))
        steps = 0.0f;
    const s32 n = s32(steps);
    // The shift and mask also suit negative angles: a quarter turn backwards is -256 steps, which
    // lands in quadrant 3.
    const u32 quadrant = u32(n) >> 8 & 3;
    const f32 f = f32(n & 0xFF) / 256.0f;
    f32 e = f - 0.5f;
    // The parabola is 0.5 at both ends of a quarter and peaks at about 0.7126 in the middle. At
    // angle 0, e is -0.5 and g is 0.5, giving the pair (1, 0).
    const f32 g = 0.71256757f - 0.8502703f * e * e;
    switch (quadrant) {
    case 0: *c = g - e; *s = g + e; break;
    case 1:
        e = 0.5f - f;
        *c = e - g;
        *s = e + g;
        break;
    case 2: {
        const f32 g2 = 0.8502703f * e * e - 0.71256757f;
        *c = g2 + e;
        *s = g2 - e;
        break;
    }
    default: *c = e + g; *s = e - g; break;
    }
}

void EParticleEmitter::DrawParticleQuad(u32 counter, const f32* position, f32 size, f32 angle, f32 r, f32 g, f32 b,
                                        f32 alpha, f32 uStart, f32 uEnd, f32 vStart, f32 vEnd)
{
    EParticleBatch& batch = EParticleBatch::Get();
    batch.cursor = (counter % EParticleBatch::kQuads) * 4;
    const u32 colour = ColourByte(r) << 24 | ColourByte(g) << 16 | ColourByte(b) << 8 | ColourByte(2.0f * alpha);
    for (u32 v = 0; v < 4; ++v)
        EBE::Write32(&batch.colours[batch.cursor + v], colour);   // red first, as the console's stream holds it

    f32 c, s;
    EParticleBatch::QuadCorners(angle, &c, &s);
    // Half the edge length. At angle 0 both A and B equal h, so d1 points to the upper right
    // corner and d2 to the upper left.
    const f32 h = size * 0.99999994f * 0.5f;
    const f32 A = h * (c - s), B = h * (s + c);
    // A pivot of (1, 1) centres the quad on the particle. A pivotX of 2 shifts it by half its size
    // along its own right side, and the shift turns with the quad.
    const f32 px = appearance.pivotX - 1.0f, py = appearance.pivotY - 1.0f;
    const f32 m = (py - px) / 2.0f, n = (px + py) / 2.0f;

    EViewCamera* camera = ECamera::GetCurrentView();
    // Without a view there are no axes to face, so the positions stay unwritten and nothing is
    // flushed; Draw tests for the view again before its final flush.
    if (!camera)
        return;
    EVector3 local{position[0], position[1], position[2]}, P;
    EMatrix4::TransformPoint(P, local, combinedMatrix);
    const EMatrix4& view = camera->GetViewMatrix();
    // With row vectors, the first two columns of the view's rotation are the camera's right and up
    // directions in world space.
    const f32 R[3] = {view.At(0, 0), view.At(1, 0), view.At(2, 0)};
    const f32 U[3] = {view.At(0, 1), view.At(1, 1), view.At(2, 1)};
    const f32 right = n * A - m * B, up = n * B + m * A;
    f32 C[3], d1[3], d2[3];
    const f32 p[3] = {P.x, P.y, P.z};
    for (u32 k = 0; k < 3; ++k) {
        C[k] = p[k] + right * R[k] + up * U[k];
        d1[k] = A * R[k] + B * U[k];
        d2[k] = -B * R[k] + A * U[k];
    }
    const f32 corner[4][3] = {{C[0] + d1[0], C[1] + d1[1], C[2] + d1[2]},
                              {C[0] - d2[0], C[1] - d2[1], C[2] - d2[2]},
                              {C[0] - d1[0], C[1] - d1[1], C[2] - d1[2]},
                              {C[0] + d2[0], C[1] + d2[1], C[2] + d2[2]}};
    const f32 uv[4][2] = {{uStart, vEnd}, {uStart, vStart}, {uEnd, vStart}, {uEnd, vEnd}};
    for (u32 v = 0; v < 4; ++v) {
        f32* out = batch.positions[batch.cursor + v];
        out[0] = corner[v][0];
        out[1] = corner[v][1];
        out[2] = corner[v][2];
        out[3] = 1.0f;
        batch.uvs[batch.cursor + v][0] = uv[v][0];
        batch.uvs[batch.cursor + v][1] = uv[v][1];
    }
    // Flushing the full batch here lets the next quad start again at vertex 0.
    if (batch.cursor == EParticleBatch::kLastQuad)
        batch.Flush(EParticleBatch::kVertices);
}
