/*
 * Runs one particle emitter from its effects resource: set-up decodes the record, takes a texture,
 * a ring of pooled packets and a shader pass, and may fill the ring in advance. Each Update then
 * ages and retires particles, refreshes the matrices, and lets EmitBurst, Spawn and InitParticle
 * fill the slots after the newest particle once the spawn timer runs out. Ageing, emission and
 * prewarming share the ring through oldest, liveCount and capacity. Setup has to come first, since
 * particles need its parameters and packets, and a SetTransform takes effect when the combined
 * matrix is next rebuilt. The end of an effect is reported in the control and state flags; nothing
 * here deletes the emitter.
 */
#include "effects/e_particleemitter.h"

#include <cmath>
#include <cstring>

#include "base/e_endian.h"
#include "effects/e_particlepacket.h"
#include "effects/e_particles.h"
#include "effects/e_reffectsemitter.h"
#include "graphics/e_camera.h"
#include "graphics/e_renderer.h"
#include "graphics/e_shaderpass.h"
#include "material/e_rtexture.h"
#include "memory/e_heap.h"
#include "resource/e_resourcesets.h"
#include "text/e_crc.h"
#include "math/e_angles.h"

namespace {
using EMath::kTwoPi;

// The smallest normal float, used as a floor so that a divisor cannot be zero.
constexpr f32 kTinyFloat = 1.1754944e-38f;

f32 Float(const u8* bytes, u32 offset) { return EBE::ReadF32(bytes + offset); }
s16 Short(const u8* bytes, u32 offset) { return s16(u16(bytes[offset] << 8 | bytes[offset + 1])); }

// Needs bits between 1 and 31, because a shift by 32 is undefined for a 32-bit word.
u32 Rotate(u32 word, u32 bits) { return word << bits | word >> (32 - bits); }

} // namespace

// ---- The stored blocks -----------------------------------------------------------------------------------

void EEmitterAppearance::Read(const u8* b)
{
    // The table's order is the block's layout: entry i is read from byte 4 * i, so pivotX, entry
    // 20, comes from byte 80. Moving an entry changes which stored value it receives.
    f32* const fields[] = {&drift[0], &drift[1], &drift[2], &phaseScale,
                           &colourRate[0], &colourRate[1], &colourRate[2], &colourRate[3],
                           &colourMin[0], &colourMin[1], &colourMin[2], &colourMin[3],
                           &colourMax[0], &colourMax[1], &colourMax[2], &colourMax[3],
                           &colourStart[0], &colourStart[1], &colourStart[2], &colourStart[3],
                           &pivotX, &pivotY, &spinTime, &spinDamping, &dragRate, &maxSize, &growth, &dragScale,
                           &uRate, &vRate, &fadeSlope, &fadeStart, &uFrames, &vFrames, &uFrameWidth, &vFrameWidth};
    // Catches a missing or extra entry, but not two entries in the wrong order.
    static_assert(sizeof fields / sizeof fields[0] * 4 == kBytes, "36 floats");
    for (u32 i = 0; i < 36; ++i)
        *fields[i] = Float(b, 4 * i);
}

// Offsets count from the start of the record, not of the block. The gaps at 0x5C, 0xA0, 0xA8 to
// 0xAC and 0xAF are left unread.
void EEmitterParams::Read(const u8* b)
{
    particleLife = Float(b, 0x00);
    spinRate = Float(b, 0x04);
    startSize = Float(b, 0x08);
    sizeRange = Float(b, 0x0C);
    burstInterval = Float(b, 0x10);
    emitterLife = Float(b, 0x14);
    speed = Float(b, 0x18);
    speedRange = Float(b, 0x1C);
    radius = Float(b, 0x20);
    radiusRange = Float(b, 0x24);
    elevation = Float(b, 0x28);
    elevationRange = Float(b, 0x2C);
    angle1 = Float(b, 0x30);
    angle2 = Float(b, 0x34);
    angle3 = Float(b, 0x38);
    angle1Rate = Float(b, 0x3C);
    angle2Rate = Float(b, 0x40);
    budget = Short(b, 0x44);
    maxParticles = Short(b, 0x46);
    spawnFlags = EBE::Read32(b + 0x48);
    behaviourFlags = EBE::Read32(b + 0x4C);
    volumeX = Float(b, 0x50);
    volumeY = Float(b, 0x54);
    volumeZ = Float(b, 0x58);
    killTime = Float(b, 0x60);
    burstCount = Short(b, 0x64);
    burstRange = Short(b, 0x66);
    alphaRateRange = Float(b, 0x68);
    startAngle = Float(b, 0x6C);
    // Three vectors stored 16 bytes apart, each followed by an unrelated float: offset fills 0x70
    // to 0x78 and azimuthRange sits at 0x7C, with startAngleRange and intervalBase in the same
    // place after the two colours.
    for (u32 i = 0; i < 3; ++i) {
        offset[i] = Float(b, 0x70 + 4 * i);
        colourA[i] = Float(b, 0x80 + 4 * i);
        colourB[i] = Float(b, 0x90 + 4 * i);
    }
    azimuthRange = Float(b, 0x7C);
    startAngleRange = Float(b, 0x8C);
    intervalBase = Float(b, 0x9C);
    inheritVelocity = Float(b, 0xA4);
    mirror = b[0xAD];
    alphaThreshold = b[0xAE];
    lifePeriod = Float(b, 0xB0);
    lifeFrequency = Float(b, 0xB4);
    radiusRate = Float(b, 0xB8);
    radiusRateTime = Float(b, 0xBC);
    textureId = EBE::Read32(b + 0xC0);
}

// ---- Construction ----------------------------------------------------------------------------------------

EParticleEmitterBase::EParticleEmitterBase() : placementWords{0, 0, 0, 0}, tint{1, 1, 1, 1},
    referencePosition{0, 0, 0}, previousPosition{0, 0, 0, 0}, controlFlags(EmitterControl::kInitial)
{
    // kInitial, 0xD04, starts the emitter with kDrawn, kUpdated, kKeepLocalTranslation and
    // kKeepRotation set; Init may clear the last two.
    EMatrix4::SetIdentity(transform);
    EMatrix4::SetIdentity(localMatrix);
    EMatrix4::SetIdentity(combinedMatrix);
    EMatrix4::SetIdentity(worldMatrix);
}

// The placement's transform is only stored. worldMatrix stays the identity until SetTransform is
// called.
EParticleEmitterBase::EParticleEmitterBase(const EEmitterPlacement& placement) : EParticleEmitterBase()
{
    transform = placement.transform;
    for (u32 i = 0; i < 4; ++i)
        placementWords[i] = placement.words[i];
}

EParticleEmitter::EParticleEmitter() = default;
EParticleEmitter::EParticleEmitter(const EEmitterPlacement& placement) : EParticleEmitterBase(placement) {}

EParticleEmitter::~EParticleEmitter()
{
    // The texture and the resource are counted references, while the packets go back to their
    // pool. The shader pass can be destroyed only while the renderer still exists.
    if (texture)
        gTextureSet.Release(texture, true);
    ReleasePackets();
    if (resource)
        resource->Release();
    if (shaderPass && gRenderer)
        gRenderer->DestroyShaderPass(shaderPass);
}

// Being noexcept, a null result makes the new expression yield null without running the
// constructor, so callers must test the pointer.
void* EParticleEmitter::operator new(std::size_t size) noexcept
{
    return EHeap::GetMainHeap()->AllocAligned(u32(size), 16);
}

void EParticleEmitter::operator delete(void* block) { EHeap::GetMainHeap()->Free(block); }

// A null visitor gives 1, so the walk goes on.
int EParticleEmitter::Accept(EEmitterVisitor* visitor) { return visitor ? visitor->Visit(this) : 1; }

// ---- Randoms -----------------------------------------------------------------------------------------

u32 EParticleEmitter::RandomWord() { return EParticleManager::Get()->GetRandom().NextWord(); }
// Draws come from the manager's shared generator, so adding, removing or reordering one shifts the
// values that later draws receive.
f32 EParticleEmitter::Random() { return EParticleRandom::ToUniform(RandomWord()); }

// ---- Set-up ----------------------------------------------------------------------------------------------

int EParticleEmitter::Setup(REffectsEmitter* res)
{
    if (!res)
        return 0;
    // Setting up again with the same resource keeps the reference already held instead of taking a
    // second one.
    if (resource != res) {
        if (resource)
            resource->Release();
        res->AddRef();
        resource = res;
    }
    // Runs before the payload test, so a refused resource still leaves matrices and state flags
    // reset, and its reference stays held until the next change or destruction.
    Reset();
    // The whole record, texture id included, must be there: a shorter payload makes no emitter.
    if (!res->GetBlock() || res->GetSize() < kMinimumPayload)
        return 0;
    appearance.Read(res->GetBlock());
    params.Read(res->GetBlock() + REffectsEmitter::kDescriptionOffset);
    // Has to precede Init, which builds the shader pass from the resolved texture.
    ResolveTexture();
    return Init();
}

// worldMatrix is kept, so after the last call the combined matrix equals the most recent
// placement. Clearing stateFlags also lets Update capture the reference position again.
void EParticleEmitter::Reset()
{
    EMatrix4::SetIdentity(localMatrix);
    EMatrix4::SetIdentity(combinedMatrix);
    stateFlags = 0;
    opacity = 1.0f;
    UpdateCombinedMatrix();
}

void EParticleEmitter::ResolveTexture()
{
    if (texture) {
        gTextureSet.Release(texture, true);
        texture = nullptr;
    }
    // An id of 0 selects the fallback texture. If the lookup fails as well, texture stays null and
    // DescribePass writes a null stage texture.
    const u32 id = params.textureId ? params.textureId : ECrc32::OfIdentifier("MISSINGSHADER");
    EResource* found = nullptr;
    if (gTextureSet.LookupAndRef(id, &found))
        texture = found;
}

int EParticleEmitter::Init()
{
    using namespace EmitterSpawn;
    // The record can withdraw these two control bits but not grant them.
    if (params.spawnFlags & kNoKeepRotation)
        controlFlags &= ~EmitterControl::kKeepRotation;
    if (params.spawnFlags & kNoLocalTranslation)
        controlFlags &= ~EmitterControl::kKeepLocalTranslation;
    angle1 = params.angle1;
    angle2 = params.angle2;
    interval = params.burstInterval;
    emissionScale = 1.0f;
    radius = params.radius;
    radiusRate = params.radiusRate;
    capacity = params.maxParticles;
    // The interval of 1 also replaces a negative one, which keeps this case out of the single-shot
    // branch below.
    if (controlFlags & EmitterControl::kNoEmission) {
        interval = 1.0f;
        stateFlags |= EmitterState::kEmissionOver;
    }
    // A negative interval with mortal particles means one burst. With particleLife at 0 or below
    // the interval stays negative, and EmitBurst does the limiting through kHasEmitted.
    if (interval < 0.0f && params.particleLife > 0.0f) {
        interval = 0.0f;
        stateFlags |= EmitterState::kSingleShot;
    } else if (!(params.budget >= 1 || params.emitterLife > 0.0f)) {
        // Neither a particle budget nor an emitter lifetime will end this emitter, so it runs
        // until Stop clears the bit.
        controlFlags |= EmitterControl::kEndless;
    }
    age = 0.0f;
    // Without rotation this call also clears the translation column, so the record's offset has to
    // be added after it.
    UpdateLocalRotation(0.0f);
    for (u32 i = 0; i < 3; ++i)
        localMatrix.m[12 + i] += params.offset[i];
    UpdateCombinedMatrix();
    // Starting from the current position makes the first movement zero. Otherwise newborn
    // particles could inherit a jump from an old place.
    std::memcpy(previousPosition, GetPosition(), 3 * sizeof(f32));
    previousPosition[3] = 1.0f;
    emitted = retired = 0;
    lastStep = spawnTimer = 0.0f;
    for (f32& t : tint)
        t = 1.0f;
    stateFlags |= EmitterState::kDone;

    // Old packets must go back before new ones are taken, because AcquirePackets frees the table
    // without returning what it lists.
    ReleasePackets();
    // Rounds up to whole packets: a maximum of 20 takes 2 packets, 32 slots, while EmitBurst still
    // holds the live count to 20.
    if (params.maxParticles < 1 || !AcquirePackets((params.maxParticles + 15) / 16))
        return 0;
    if ((params.spawnFlags & kPrewarm) && !(controlFlags & EmitterControl::kNoEmission))
        Prewarm();

    // The alpha-test threshold is raised to at least 5, and the raised byte goes back into the record.
    if (params.alphaThreshold < 5) {
        params.alphaThreshold = 5;
        if (resource && resource->GetBlock())
            const_cast<u8*>(resource->GetBlock())[REffectsEmitter::kDescriptionOffset +
                                                  EEmitterParams::kAlphaThresholdOffset] = 5;
    }
    // Comes after the threshold is raised, since the pass copies that value.
    BuildShaderPass();
    return 1;
}

void EParticleEmitter::DescribePass(EMaterialState& desc) const
{
    desc.TextureCount = 1;
    desc.MaterialFlags = 0;
    EShaderStage& stage = desc.Stages[0];
    ERTexture* tex = static_cast<ERTexture*>(texture);
    stage.Texture = tex ? tex->GetPlatformTexture() : nullptr;
    // Turns the byte into a fraction of 255; the minimum of 5 becomes about 0.0196.
    stage.AlphaTestThreshold = f32(params.alphaThreshold) / 255.0f;
    static constexpr u8 kAdd[4] = {0, 2, 0, 1}, kOther[4] = {1, 0, 0, 2}, kPlain[4] = {0, 1, 0, 1};
    // kBlendAdd wins when both blend flags are set.
    const u8* blend = (params.spawnFlags & EmitterSpawn::kBlendAdd) ? kAdd
                    : (params.spawnFlags & EmitterSpawn::kBlendOther) ? kOther : kPlain;
    std::memcpy(stage.BlendEquation, blend, 4);
    stage.BlendFlags = EShaderStage::kBlend | 8;
    // 12 is 4 with bit 8 added, so kPassFlags4 drops that one bit.
    stage.StateFlags = (params.behaviourFlags & EmitterBehaviour::kPassFlags4) ? 4u : 12u;
    if (params.spawnFlags & EmitterSpawn::kPassFlag16)
        stage.StateFlags |= 16;
}

// With no renderer nothing is built and an existing pass is left alone; otherwise the old pass is
// destroyed before its replacement is made.
void EParticleEmitter::BuildShaderPass()
{
    EMaterialState desc;
    DescribePass(desc);
    if (!gRenderer)
        return;
    if (shaderPass)
        gRenderer->DestroyShaderPass(shaderPass);
    shaderPass = gRenderer->CreateShaderPass(&desc);
}

// ---- Packets -------------------------------------------------------------------------------------------

void EParticleEmitter::FreePacketTable()
{
    // Frees only the array of pointers; the packets themselves belong to the pool.
    if (packets)
        EHeap::GetMainHeap()->Free(packets);
    packets = nullptr;
}

// Call ReleasePackets first if packets are held. When the pool runs short the emitter works with
// what it got, so success means at least one packet, and capacity tells how many slots there
// really are.
int EParticleEmitter::AcquirePackets(s32 n)
{
    FreePacketTable();
    packetCount = 0;
    if (n >= 1 && EParticlePackets::GetPool())
        packets = static_cast<EParticlePacket**>(EHeap::GetMainHeap()->AllocAligned(u32(n) * sizeof(void*), 16));
    s32 taken = 0;
    while (packets && taken < n) {
        EParticlePacket* packet = EParticlePackets::Take();
        if (!packet)
            break;
        // Marks the slots as unused, so that Spawn can tell a first birth from a reused slot.
        if (params.spawnFlags & EmitterSpawn::kBornOnce)
            for (EParticleRecord& p : packet->particles)
                p.angle = EParticlePacket::kUnbornAngle;
        packets[taken++] = packet;
    }
    packetCount = s16(taken);
    capacity = s16(16 * taken);
    liveCount = 0;
    oldest = 0;
    if (taken == 0) {
        FreePacketTable();
        return 0;
    }
    return 1;
}

// Can be called with nothing held: the loop is skipped and the counts are just zeroed.
void EParticleEmitter::ReleasePackets()
{
    for (s32 i = 0; packets && i < packetCount; ++i)
        EParticlePackets::Give(packets[i]);
    FreePacketTable();
    packetCount = 0;
    capacity = 0;
    liveCount = 0;
}

// Compares with the rounded capacity, so asking for 20 when 32 slots are held rebuilds the ring. A
// rebuild drops the live particles, and a count below 1 leaves no ring at all.
int EParticleEmitter::SetCapacity(s16 count)
{
    if (count == capacity)
        return 1;
    ReleasePackets();
    if (count < 1 || !AcquirePackets((count + 15) / 16))
        return 0;
    if ((params.spawnFlags & EmitterSpawn::kPrewarm) && !(controlFlags & EmitterControl::kNoEmission))
        Prewarm();
    return 1;
}

// ---- Matrices ------------------------------------------------------------------------------------------

void EParticleEmitter::SetTransform(const EMatrix4& m)
{
    worldMatrix = m;
    // Without kKeepRotation only the translation of the placement survives; its rotation and scale
    // are replaced by the identity.
    if (!(controlFlags & EmitterControl::kKeepRotation))
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                worldMatrix.At(r, c) = r == c ? 1.0f : 0.0f;
}

// Angles 1 and 2 build up over time while angle 3 stays as recorded. Init passes 0 to get the
// starting rotation without advancing it.
void EParticleEmitter::UpdateLocalRotation(f32 dt)
{
    if (params.behaviourFlags & EmitterBehaviour::kRotating) {
        angle1 += params.angle1Rate * dt;
        angle2 += params.angle2Rate * dt;
        EMatrixFromAngles(localMatrix, -params.angle3, angle2, angle1);
        return;
    }
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            localMatrix.At(r, c) = r == c ? 1.0f : 0.0f;
}

void EParticleEmitter::UpdateCombinedMatrix()
{
    // Works on a copy, so dropping the translation here does not lose the offset stored in
    // localMatrix.
    EMatrix4 local = localMatrix;
    local.m[15] = 1.0f;
    if (!(controlFlags & EmitterControl::kKeepLocalTranslation))
        local.m[12] = local.m[13] = local.m[14] = 0.0f;
    EMatrix4::Multiply(combinedMatrix, local, worldMatrix);
}

// ---- Update ----------------------------------------------------------------------------------------------

f32 EParticleEmitter::ParticleLifetime(const EParticleRecord& particle) const
{
    // Rounds the life up to the end of a period. With period 0.5, frequency 2 and particleLife
    // 1.2, trunc(2.4) + 1 = 3 periods, so 1.5. A phase of 0.7 lies 0.2 into its period, which
    // shortens the life to 1.3.
    const f32 period = params.lifePeriod;
    const f32 frequency = params.lifeFrequency;
    f32 life = period * (std::trunc(params.particleLife * frequency) + 1.0f);
    if (params.spawnFlags & EmitterSpawn::kPhase) {
        const f32 p = f32(EParticlePhaseBits(particle)) / 4095.0f;
        life -= p - period * std::trunc(p * frequency);
    }
    // Update takes a negative lifetime as immortal, so a negative result has to become 0.
    return life > 0.0f ? life : 0.0f;
}

void EParticleEmitter::Update(f32 dt)
{
    using namespace EmitterState;
    if (controlFlags & EmitterControl::kNoEmission)
        stateFlags |= kEmissionOver;
    age += dt;
    // Age is pinned to emitterLife for this step, and kEmissionOver keeps the branch from running
    // twice. Stop ends the births, while particles already alive go on ageing.
    if (params.emitterLife > 0.0f && !(stateFlags & (kSingleShot | kEmissionOver)) && age >= params.emitterLife) {
        stateFlags |= kEmissionOver;
        age = params.emitterLife;
        Stop();
    }
    // A killTime of 0 or less turns this off. Once reached, it retires even particles whose
    // lifetime is negative.
    const bool killAll = params.killTime > 0.0f && params.killTime <= age;

    if (radiusRate != 0.0f) {
        // The growth rate falls in a straight line to zero over radiusRateTime: rate 2, time 4 and
        // a step of 0.5 give 2 - 0.125 * 2 = 1.75. With no time set the rate stays constant.
        if (params.radiusRateTime > kTinyFloat) {
            radiusRate -= dt / params.radiusRateTime * params.radiusRate;
            // The recorded sign tells which side of zero means overshoot, so that a shrinking
            // radius does not turn to growing, or the reverse.
            if (params.radiusRate > 0.0f ? radiusRate <= 0.0f : radiusRate >= 0.0f)
                radiusRate = 0.0f;
        }
        radius += radiusRate * dt;
    }
    if ((params.spawnFlags & EmitterSpawn::kEmitterTint) && !(stateFlags & kReferenceCaptured)) {
        std::memcpy(referencePosition, GetPosition(), 3 * sizeof(f32));
        for (f32& t : tint)
            t = 1.0f;
        stateFlags |= kReferenceCaptured;
    }

    // Ageing: the retired ones are counted and taken off the oldest end.
    u32 retiredNow = 0;
    const bool quantised = (params.behaviourFlags & EmitterBehaviour::kQuantisedLife) != 0;
    // The capacity test also keeps the modulo from dividing by zero when no ring is held.
    for (u32 i = 0, index = oldest; i < liveCount && capacity > 0; ++i, index = (index + 1) % u32(capacity)) {
        EParticlePacket* packet = PacketOf(index);
        const u32 slot = index % 16;
        const f32 newAge = packet->age[slot] + dt;
        const f32 lifetime = quantised ? ParticleLifetime(packet->particles[slot]) : params.particleLife;
        // A particle whose age exactly equals its lifetime lives one more step.
        if ((lifetime >= 0.0f && lifetime < newAge) || killAll) {
            packet->age[slot] = lifetime;
            ++retiredNow;
        } else {
            packet->age[slot] = newAge;
        }
    }
    if (retiredNow) {
        // Wraps round the ring: with capacity 32 and oldest at 30, three retirements move it to 33
        // % 32 = 1.
        oldest = u16((oldest + retiredNow) % u32(capacity));
        liveCount = u16(liveCount - retiredNow);
        retired += s32(retiredNow);
    }

    if (params.behaviourFlags & EmitterBehaviour::kRotating)
        UpdateLocalRotation(dt);
    // For kWorldSpace the previous Update left the identity here, so the matrix must be rebuilt
    // before emission and before GetPosition is used.
    if ((controlFlags & EmitterControl::kKeepRotation) || (params.spawnFlags & EmitterSpawn::kWorldSpace))
        UpdateCombinedMatrix();

    // Overshoot carries over: a timer at -0.01 plus an interval of 0.1 gives 0.09, which keeps the
    // average rate steady.
    spawnTimer -= dt;
    if (dt != 0.0f && !(controlFlags & EmitterControl::kStopped)) {
        // Steps longer than 1/15 second may emit twice to catch up. Time still owed stays in
        // spawnTimer for later steps.
        const int bursts = dt > 0.06666667f ? 2 : 1;
        for (int b = 0; b < bursts && spawnTimer <= 0.0f; ++b) {
            s32 count = 0;
            if (EmitBurst(0.0f, liveCount, &count) <= 0.0f)
                break;
        }
    }

    // With a budget of 0 or more, births end when the budget is used; with a negative one, when
    // kEndless is clear. The emitter is done once that holds, no particle is live, and it has
    // emitted or been stopped.
    const bool bounded = params.budget >= 0 ? emitted >= params.budget : !(controlFlags & EmitterControl::kEndless);
    const bool done = liveCount == 0 && ((stateFlags & kHasEmitted) || (controlFlags & EmitterControl::kStopped)) &&
                      bounded;
    if (done)
        stateFlags |= kDone;
    else
        stateFlags &= ~kDone;
    if ((stateFlags & kSingleShot) && (stateFlags & kHasEmitted))
        stateFlags |= kEmissionOver;
    if ((stateFlags & kDone) && ((params.emitterLife > 0.0f && age >= params.emitterLife) ||
                                 (params.emitterLife <= 0.0f && (stateFlags & kHasEmitted))))
        controlFlags |= EmitterControl::kFinished;

    // Has to come before the identity reset below, as GetPosition reads the combined matrix.
    std::memcpy(previousPosition, GetPosition(), 3 * sizeof(f32));
    lastStep = dt;
    // These particles were moved into world space at birth, so they must not be transformed a
    // second time.
    if (params.spawnFlags & EmitterSpawn::kWorldSpace)
        EMatrix4::SetIdentity(combinedMatrix);
    if (done) {
        stateFlags |= kFinishedMark;
        controlFlags |= EmitterControl::kFinished;
        // Only raises a request; the object stays valid until its owner acts on it.
        if (controlFlags & EmitterControl::kDestroyWhenFinished)
            controlFlags |= EmitterControl::kDestroyRequest;
    }
}

// Clearing kEndless and filling the budget make the bounded test in Update hold, so the emitter is
// done when its last particle retires.
void EParticleEmitter::Stop()
{
    controlFlags &= ~EmitterControl::kEndless;
    controlFlags |= EmitterControl::kStopped;
    stateFlags |= EmitterState::kEmissionOver | EmitterState::kSingleShot;
    if (params.budget >= 0)
        emitted = params.budget;
    // Immortal particles, or ones living over a minute, would hold up the ending, so the emitter
    // counts as finished at once.
    if (params.particleLife <= 0.0f || params.particleLife > 60.0f)
        controlFlags |= EmitterControl::kFinished;
}

// ---- Emission --------------------------------------------------------------------------------------------

f32 EParticleEmitter::EmitBurst(f32 birthAge, u16 live, s32* count)
{
    *count = 0;
    if (interval < 0.0f && (stateFlags & EmitterState::kHasEmitted))
        return 0.0f;
    f32 step = interval;
    if (params.spawnFlags & EmitterSpawn::kRandomInterval)
        step *= params.intervalBase + Random();
    // The fraction is cut off: a count of 4, a range of 3, a draw of 0.5 and a scale of 1 give
    // 5.5, so 5 particles.
    s32 n = s32(emissionScale * (Random() * f32(params.burstRange) + f32(params.burstCount)));
    // Charged before the room and budget tests, so a full ring does not pile up owed bursts.
    spawnTimer += step;
    const s32 room = s32(params.maxParticles) - s32(live);
    if (n > room)
        n = room;
    // A negative budget means no limit, and 0 lets nothing out. The returned 0 tells the loops in
    // Update and Prewarm to stop.
    if (n <= 0 || (params.budget >= 0 && emitted >= params.budget))
        return 0.0f;
    // After emission is over the interval is still returned, but count stays 0.
    if (!(stateFlags & EmitterState::kEmissionOver))
        *count = Spawn(n, birthAge);
    return step;
}

s32 EParticleEmitter::Spawn(s32 n, f32 birthAge)
{
    using namespace EmitterSpawn;
    if (n < 1 || capacity < 1)
        return 0;
    if (params.behaviourFlags & EmitterBehaviour::kBirthAgeZero)
        birthAge = 0.0f;
    stateFlags |= EmitterState::kHasEmitted;
    stateFlags &= ~EmitterState::kDone;
    // Taken from the number asked for, before the room limit. Asking for 8 with room for 4 gives
    // fractions 0, 0.125, 0.25 and 0.375, the first half of the sequence.
    const f32 step = 1.0f / f32(n);
    const s32 room = s32(capacity) - s32(liveCount);
    if (n > room)
        n = room;
    if (n <= 0)
        return 0;
    const u32 flags = params.spawnFlags;
    f32 fraction = 0.0f;
    // The first free slot, just after the newest particle.
    u32 index = (u32(oldest) + liveCount) % u32(capacity);
    for (s32 k = 0; k < n; ++k, fraction += step, index = (index + 1) % u32(capacity)) {
        EParticlePacket* packet = PacketOf(index);
        const u32 slot = index % 16;
        EParticleRecord& particle = packet->particles[slot];
        packet->age[slot] = birthAge;
        // A slot used before keeps its old particle and tint; just its age restarts. It still
        // counts towards liveCount and emitted.
        if ((flags & kBornOnce) && particle.angle != EParticlePacket::kUnbornAngle)
            continue;
        InitParticle(particle, fraction, step);
        if (flags & kPhase)
            ESetParticlePhaseBits(particle, RandomWord());
        if (flags & kVelocityAligned) {
            const f32* v = particle.velocity;
            const f32 length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            EViewCamera* camera = ECamera::GetCurrentView();
            if (length > 0.01f && camera) {
                const EMatrix4& view = camera->GetViewMatrix();
                const f32 n0 = v[0] / length, n1 = v[1] / length, n2 = v[2] / length;
                const f32 x = n0 * view.At(0, 0) + n1 * view.At(0, 1) + n2 * view.At(0, 2);
                const f32 y = n0 * view.At(1, 0) + n1 * view.At(1, 1) + n2 * view.At(1, 2);
                // Turns the quad to the direction of travel as seen by the camera: straight up the
                // view (x 0, y 1) adds nothing to startAngle, and straight right (x 1, y 0)
                // subtracts a quarter turn.
                particle.angle = -std::atan2(x, y) + params.startAngle;
                // Scaled by the sideways part of the motion, so particles going left and right
                // spin in opposite directions.
                particle.spin = (flags & kRandomSpin) ? -params.spinRate : -params.spinRate * x;
            }
        } else {
            if (flags & kRandomAngle) {
                const f32 r = Random();
                particle.angle = (flags & kAngleAroundStart) ? params.startAngle + (0.5f - r) * 2.0f * params.startAngleRange
                                                             : kTwoPi * r;
            } else {
                particle.angle = params.startAngle;
            }
            if (flags & kRandomSpin) {
                const f32 r = Random();
                // With kSpinFraction the spin keeps the sign of spinRate; otherwise it is spread
                // over both directions.
                particle.spin = (flags & kSpinFraction) ? params.spinRate * r : params.spinRate * (1.0f - 2.0f * r);
            } else {
                particle.spin = params.spinRate;
            }
        }
        f32 size = params.startSize;
        // Random size takes precedence. In sequence, a burst of 4 from startSize 1 towards maxSize
        // 3 gets 1, 1.5, 2 and 2.5, stopping one step short of the maximum.
        if (flags & kRandomSize)
            size += Random() * params.sizeRange;
        else if (flags & kSequenced)
            size += (appearance.maxSize - params.startSize) * fraction;
        packet->birthSize[slot] = size;
        f32 alphaRate = appearance.colourRate[3];
        if (flags & kRandomAlphaRate)
            alphaRate += params.alphaRateRange * (1.0f - 2.0f * Random());
        packet->alphaRate[slot] = alphaRate;

        const bool mirror = params.mirror == 1;
        f32 c[3];
        // The first matching flag decides the colour, so kSequenced overrides the tint flags below
        // it.
        if (flags & kSequenced) {
            for (u32 i = 0; i < 3; ++i)
                c[i] = params.colourA[i] + (params.colourB[i] - params.colourA[i]) * fraction;
        } else if (flags & kEmitterTint) {
            for (u32 i = 0; i < 3; ++i)
                c[i] = params.colourA[i] + params.colourB[i] * tint[i];
        } else if (flags & kRandomTint) {
            const f32 r = Random();
            for (u32 i = 0; i < 3; ++i)
                c[i] = params.colourA[i] + params.colourB[i] * r;
        } else if (flags & kRandomTintPerChannel) {
            const u32 word = RandomWord();
            // Cuts three channel values out of one random word, which costs a single draw.
            const f32 r[3] = {EParticleRandom::ToUniform(word), EParticleRandom::ToUniform(Rotate(word, 8)),
                              EParticleRandom::ToUniform((word & 0x7F) << 16 | word >> 16)};
            for (u32 i = 0; i < 3; ++i)
                c[i] = params.colourA[i] + params.colourB[i] * r[i];
        } else {
            packet->tint[slot] = u16(kDefaultParticleTint | (mirror ? kParticleMirrorBit : 0));
            continue;
        }
        packet->tint[slot] = EPackParticleTint(c[0], c[1], c[2], mirror);
    }
    liveCount = u16(liveCount + n);
    emitted += n;
    return n;
}

void EParticleEmitter::InitParticle(EParticleRecord& particle, f32 f, f32 step)
{
    using namespace EmitterSpawn;
    const u32 flags = params.spawnFlags;
    const u32 behaviour = params.behaviourFlags;
    f32 speed = params.speed;
    if (flags & kRandomSpeed)
        speed += Random() * params.speedRange;
    // Starts from the radius that Update animates, not the recorded one.
    f32 rb = radius;
    if (flags & kRandomRadius) {
        f32 r = Random();
        // The square root evens out the density by area: with no base radius, a quarter of the
        // draws fall within half the range, which covers a quarter of the disc.
        if (flags & kEvenDisc)
            r = std::sqrt(r);
        rb += params.radiusRange * r;
    } else if (flags & kSequenced) {
        rb += params.radiusRange * f;
    }
    // In sequence, a full-turn range and a burst of 4 give 0, 90, 180 and 270 degrees.
    f32 azimuth = (behaviour & EmitterBehaviour::kSequencedAzimuth) ? params.azimuthRange * f
                                                                   : params.azimuthRange * Random();
    f32 elevation = params.elevation;
    if (flags & kRandomElevation)
        elevation += params.elevationRange * Random();
    else if (behaviour & EmitterBehaviour::kSequencedElevation)
        elevation += params.elevationRange * f;
    if (behaviour & EmitterBehaviour::kEvenBand) {
        const f32 e0 = params.elevation, e1 = e0 + params.elevationRange;
        const f32 d = std::sin(e1) - std::sin(e0);
        // The band's area on a unit sphere divided among the particles asked for: azimuth range
        // times the difference of the sines, times step. A band with no area would divide by
        // nearly zero, so both angles become 0.
        const f32 m = std::fabs(step * params.azimuthRange * d);
        if (m <= 1e-12f) {
            azimuth = elevation = 0.0f;
        } else {
            const f32 k = 1.0f / std::sqrt(m + kTinyFloat);
            const f32 t = f * d * k;
            azimuth = (t - std::trunc(t)) * params.azimuthRange;
            const f32 u = f * params.azimuthRange * k;
            // Interpolates the sine rather than the angle, because equal steps of sine cut equal
            // areas from a sphere. The clamp below keeps rounding errors out of asin's undefined
            // range.
            f32 s = (u - std::trunc(u)) * d + std::sin(e0);
            s = s < -1.0f ? -1.0f : (s > 1.0f ? 1.0f : s);
            elevation = std::asin(s);
        }
    }
    f32 sA, cA, sE, cE;
    EFastSinCos(azimuth, &sA, &cA);
    EFastSinCos(elevation, &sE, &cE);
    // Elevation is measured from the xy plane towards +z, and a positive azimuth turns towards -y.
    // Position and velocity share this direction, so a negative speed sends particles inwards.
    const f32 dir[3] = {cE * cA, -cE * sA, sE};
    for (u32 i = 0; i < 3; ++i) {
        particle.position[i] = rb * dir[i];
        particle.velocity[i] = speed * dir[i];
    }

    if (flags & kVolume) {
        f32 a, b, c;
        const u32 word = RandomWord();
        if (!(flags & kSphere)) {
            a = EParticleRandom::ToUniform(word);
            b = EParticleRandom::ToUniform(Rotate(word, 8));
            c = EParticleRandom::ToUniform((word & 0x7F) << 16 | word >> 16);
            if ((behaviour & EmitterBehaviour::kHollow) && params.volumeZ != 0.0f &&
                params.radiusRange < params.volumeZ) {
                // Keeps the middle of the box empty. With radiusRange 1 and volumeZ 4, inner is
                // 0.25; a point with three coordinates below that has one pushed out, for example
                // 0.1 to 0.25 + 0.75 * 0.1 = 0.325.
                const f32 inner = params.radiusRange / params.volumeZ;
                if (a < inner && b < inner && c < inner) {
                    f32* axes[3] = {&a, &b, &c};
                    f32& pick = *axes[(word >> 30) % 3];
                    pick = inner + (1.0f - inner) * pick;
                }
            }
            // The coordinates so far cover one octant; three random signs spread them over the
            // whole box.
            const u32 signs = RandomWord();
            if (signs & 1)
                a = -a;
            if (signs & 2)
                b = -b;
            if (signs & 4)
                c = -c;
            // Overrides the random height and its sign: a burst of 4 gets -1, -0.5, 0 and 0.5.
            if (flags & kSequenced)
                c = 2.0f * f - 1.0f;
        } else {
            const f32 theta = kTwoPi * EParticleRandom::ToUniform(word);
            const f32 phi = kTwoPi * EParticleRandom::ToUniform(Rotate(word, 8));
            f32 st, ct, sp, cp;
            EFastSinCos(theta, &st, &ct);
            EFastSinCos(phi, &sp, &cp);
            if (!(flags & kSolidSphere)) {
                // A volume with no depth gives a ring in the xy plane instead of a sphere's
                // surface.
                if (params.volumeZ == 0.0f) {
                    a = ct;
                    b = st;
                    c = 0.0f;
                } else {
                    a = sp * ct;
                    b = sp * st;
                    c = cp;
                }
            } else {
                f32 t = Random();
                if ((behaviour & EmitterBehaviour::kHollow) && params.volumeZ != 0.0f &&
                    params.radiusRange < params.volumeZ) {
                    const f32 inner = params.radiusRange / params.volumeZ;
                    if (t < inner)
                        t = inner + (1.0f - inner) * t;
                }
                a = t * sp * ct;
                b = t * sp * st;
                c = t * cp;
            }
        }
        // Velocity now follows the point chosen in the volume. With kRandomElevation the direction
        // from azimuth and elevation stays in force.
        if (!(flags & kRandomElevation)) {
            particle.velocity[0] = speed * a;
            particle.velocity[1] = -speed * b;
            particle.velocity[2] = speed * c;
        }
        // The volume offset is added to the radius offset, not put in its place.
        particle.position[0] += params.volumeX * a;
        particle.position[1] -= params.volumeY * b;
        particle.position[2] += params.volumeZ * c;
    }

    // Depends on Update or Prewarm having rebuilt the combined matrix. Velocity is transformed as
    // a direction, so the emitter's translation does not leak into it.
    if (flags & kWorldSpace) {
        EVector3 p{particle.position[0], particle.position[1], particle.position[2]};
        EVector3 v{particle.velocity[0], particle.velocity[1], particle.velocity[2]};
        EVector3 pw, vw;
        EMatrix4::TransformPoint(pw, p, combinedMatrix);
        EMatrix4::TransformDirection(vw, v, combinedMatrix);
        particle.position[0] = pw.x, particle.position[1] = pw.y, particle.position[2] = pw.z;
        particle.velocity[0] = vw.x, particle.velocity[1] = vw.y, particle.velocity[2] = vw.z;
    }
    // Init and Prewarm leave lastStep at 0, which skips the motion terms while there is no earlier
    // step to divide by.
    if (lastStep > 1e-5f) {
        const f32* now = GetPosition();
        if (flags & kWorldSpace) {
            // One draw serves the three axes, so the particle lands on the line the emitter just
            // travelled: after a move of 10 and a draw of 0.3 it sits 3 back. This spreads births
            // along the path instead of clumping them at its end.
            const f32 r = Random();
            for (u32 i = 0; i < 3; ++i)
                particle.position[i] -= r * (now[i] - previousPosition[i]);
        }
        if (behaviour & EmitterBehaviour::kInheritVelocity) {
            // Distance over time gives the emitter's velocity: a share of 0.5, a move of 0.2 and a
            // lastStep of 0.1 add 1 to the particle.
            const f32 share = params.inheritVelocity / lastStep;
            for (u32 i = 0; i < 3; ++i)
                particle.velocity[i] += share * (now[i] - previousPosition[i]);
        }
    }
}

// ---- Prewarm and peak count ----------------------------------------------------------------------------

int EParticleEmitter::Prewarm()
{
    // Empties the ring without touching emitted, so prewarmed particles count against the budget.
    liveCount = 0;
    oldest = 0;
    UpdateCombinedMatrix();
    bool remained = false;
    s32 count = 0;
    if (interval <= 0.0f) {
        EmitBurst(0.0f, liveCount, &count);
    } else if (params.particleLife > 0.0f) {
        // Plays one particle lifetime back from its start: life 2 and interval 0.5 give bursts
        // aged 2, 1.5, 1 and 0.5. The oldest go in first, which is the order the ring expects. The
        // 1000 limit bounds the work for tiny intervals.
        f32 left = params.particleLife;
        for (int i = 0; i < 1000 && left > 0.001f; ++i) {
            const f32 step = EmitBurst(left, liveCount, &count);
            spawnTimer = 0.0f;
            // The burst was refused for lack of room or budget, so part of the plan is left over.
            if (step <= 0.0f) {
                remained = true;
                break;
            }
            left -= step;
        }
    } else if (params.budget >= 1) {
        const s32 n = s32(emissionScale * (Random() * f32(params.burstRange) + f32(params.burstCount)));
        // Rounds up: a budget of 10 and bursts of 4 need 13 / 4 = 3. EmitBurst draws its own count
        // again, so this is an estimate.
        const s32 bursts = n > 0 ? (params.budget + n - 1) / n : 0;
        for (s32 i = 0; i < bursts; ++i) {
            const f32 step = EmitBurst(0.0f, liveCount, &count);
            spawnTimer = 0.0f;
            if (step <= 0.0f) {
                remained = i + 1 < bursts;
                break;
            }
        }
    }
    // A zero timer lets the first Update with a nonzero step emit straight away.
    spawnTimer = 0.0f;
    lastStep = 0.0f;
    return remained ? 1 : 0;
}

// Not a plain query: it refills the ring up to ten times, replaces the live particles and adds to
// emitted. Several runs are needed because burst sizes and intervals may be random.
u32 EParticleEmitter::MeasurePeakCount()
{
    // Rounds up to whole packets, so 17 becomes 32.
    auto roundUp = [](u32 v) { return (v + 15) & ~15u; };
    u32 peak = roundUp(liveCount);
    for (int run = 0; run < 10; ++run) {
        if (Prewarm() == 0)
            return 0xFFFFFFFFu;   // the run's plan was used up
        const u32 live = roundUp(liveCount);
        if (live > peak)
            peak = live;
    }
    const u32 most = params.maxParticles > 0 ? u32(params.maxParticles) : 0;
    // The maximum is returned just when the peak exceeds its rounded value; with a maximum of 20,
    // a peak of 32 is returned as it is.
    return roundUp(most) < peak ? most : peak;
}
