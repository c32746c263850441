// Effect emitters: particle sprays made from one "effectsEmitters" resource each (smoke, sparkles,
// splashes), stepped once a frame by the particle manager and drawn as camera-facing textured quads.
//
// The resource's block is big-endian: its first 144 bytes describe how particles look over their life
// (EEmitterAppearance), the parameter record after them how the emitter spawns them (EEmitterParams). Set-up
// reads both field by field into native copies; the only byte ever written back to the block is the raised
// alpha-test threshold. A payload too short to hold the whole record (340 bytes) makes no emitter.
//
// Particles are born in bursts into a ring over 16-particle packets (e_particlepacket.h), age, and retire
// from the oldest end. Their positions are not integrated: Draw computes each from its birth state and age.
//
// Application thread only; nothing here locks.
#pragma once

#include "base/e_types.h"
#include "math/e_matrix.h"

class ERenderDevice;
struct EMaterialState;
class EResource;
class EShaderPass;
class REffectsEmitter;
struct EParticlePacket;
struct EParticleRecord;

struct EEmitterAppearance {
    static constexpr u32 kBytes = 144;

    f32 drift[3];
    f32 phaseScale;
    f32 colourRate[4];    // r, g, b per second; the fourth the base alpha rate
    f32 colourMin[4];
    f32 colourMax[4];
    f32 colourStart[4];
    f32 pivotX, pivotY;
    f32 spinTime, spinDamping;
    f32 dragRate, maxSize, growth, dragScale;
    f32 uRate, vRate;
    f32 fadeSlope, fadeStart;
    f32 uFrames, vFrames, uFrameWidth, vFrameWidth;

    void Read(const u8* bytes);   // 36 big-endian floats
};

struct EEmitterParams {
    static constexpr u32 kBytes = 0xC4;              // up to and with the texture id
    static constexpr u32 kAlphaThresholdOffset = 0xAE;

    f32 particleLife, spinRate, startSize, sizeRange, burstInterval, emitterLife, speed, speedRange;
    f32 radius, radiusRange, elevation, elevationRange, angle1, angle2, angle3, angle1Rate, angle2Rate;
    s16 budget, maxParticles;
    u32 spawnFlags, behaviourFlags;
    f32 volumeX, volumeY, volumeZ, killTime;
    s16 burstCount, burstRange;
    f32 alphaRateRange, startAngle;
    f32 offset[3];
    f32 azimuthRange;
    f32 colourA[3];
    f32 startAngleRange;
    f32 colourB[3];
    f32 intervalBase, inheritVelocity;
    u8  mirror, alphaThreshold;
    f32 lifePeriod, lifeFrequency, radiusRate, radiusRateTime;
    u32 textureId;

    void Read(const u8* bytes);   // big-endian, at the record's offsets
};

// Spawn flags of the record.
namespace EmitterSpawn {
constexpr u32 kRandomAngle = 0x1, kRandomSpin = 0x2, kRandomSize = 0x4, kRandomSpeed = 0x8;
constexpr u32 kEvenDisc = 0x10, kRandomRadius = 0x20, kRandomElevation = 0x40;
constexpr u32 kBlendAdd = 0x80, kBlendOther = 0x100, kVolume = 0x200, kSphere = 0x400, kSolidSphere = 0x800;
constexpr u32 kBornOnce = 0x1000, kNoLocalTranslation = 0x2000, kVelocityAligned = 0x4000;
constexpr u32 kNoKeepRotation = 0x8000, kSequenced = 0x20000, kRandomInterval = 0x40000;
constexpr u32 kPrewarm = 0x100000, kRandomAlphaRate = 0x200000, kSpinFraction = 0x400000;
constexpr u32 kEmitterTint = 0x800000, kRandomTintPerChannel = 0x1000000, kAngleAroundStart = 0x4000000;
constexpr u32 kRandomTint = 0x8000000, kPassFlag16 = 0x10000000, kPhase = 0x20000000, kWorldSpace = 0x40000000;
} // namespace EmitterSpawn

// Behaviour flags of the record.
namespace EmitterBehaviour {
constexpr u32 kPassFlags4 = 0x1, kQuantisedLife = 0x2, kBirthAgeZero = 0x4, kRecomputeAtDraw = 0x18;
constexpr u32 kSequencedAzimuth = 0x2000, kSequencedElevation = 0x4000, kEvenBand = 0x8000;
constexpr u32 kHollow = 0x10000, kInheritVelocity = 0x40000000, kRotating = 0x80000000u;
} // namespace EmitterBehaviour

// Control flags, written by the owner and the emitter.
namespace EmitterControl {
constexpr u32 kFinished = 0x1, kEndless = 0x2, kKeepRotation = 0x4, kNoEmission = 0x10;
constexpr u32 kKeepLocalTranslation = 0x100, kStopped = 0x200, kUpdated = 0x400, kDrawn = 0x800;
constexpr u32 kDestroyWhenFinished = 0x1000, kDestroyRequest = 0x2000;
constexpr u32 kInitial = 0xD04;
} // namespace EmitterControl

// State flags, the emitter's own.
namespace EmitterState {
constexpr u32 kSingleShot = 0x4, kDone = 0x8, kHasEmitted = 0x10, kEmissionOver = 0x800, kFinishedMark = 0x8000;
constexpr u32 kReferenceCaptured = 0x10000;
} // namespace EmitterState

class EParticleEmitter;

// What the level's draw pass hands the manager's emitter walk.
class EEmitterVisitor {
public:
    virtual ~EEmitterVisitor() = default;
    virtual int Visit(EParticleEmitter* emitter) = 0;   // 0 stops the walk
};

// A placement: the transform and the four placement words an emitter is constructed from.
struct EEmitterPlacement {
    EMatrix4 transform;
    u32      words[4];
};

class EParticleEmitterBase {
public:
    EParticleEmitterBase();
    explicit EParticleEmitterBase(const EEmitterPlacement& placement);
    virtual ~EParticleEmitterBase() = default;

    virtual void Update(f32 dt) = 0;
    virtual void Draw(ERenderDevice* device) = 0;
    virtual void Stop() = 0;
    virtual int  Accept(EEmitterVisitor* visitor) = 0;

    EMatrix4 transform;
    // Read by the level's emitter pass: sort priority (upper half), position source, sorted-list request,
    // own-position flag. The emitter does not read them.
    uintptr_t placementWords[4];
    EMatrix4 localMatrix;
    EMatrix4 combinedMatrix;   // localMatrix x worldMatrix; its translation is the emitter's position
    f32      tint[4];
    f32      referencePosition[3];
    f32      previousPosition[4];
    EMatrix4 worldMatrix;
    u32      controlFlags;
};

class EParticleEmitter : public EParticleEmitterBase {
public:
    static constexpr u32 kMinimumPayload = 340;   // the appearance block and the record with its texture id

    EParticleEmitter();
    explicit EParticleEmitter(const EEmitterPlacement& placement);
    ~EParticleEmitter() override;
    EParticleEmitter(const EParticleEmitter&) = delete;
    EParticleEmitter& operator=(const EParticleEmitter&) = delete;

    static void* operator new(std::size_t size) noexcept;   // MainHeap, 16-byte aligned; null when full
    static void  operator delete(void* block);

    void Update(f32 dt) override;
    void Draw(ERenderDevice* device) override;
    void Stop() override;
    int  Accept(EEmitterVisitor* visitor) override;

    int  Setup(REffectsEmitter* resource);           // 1 on success
    void Reset();
    int  Init();
    void SetTransform(const EMatrix4& m);
    int  SetCapacity(s16 count);
    int  Prewarm();
    u32  MeasurePeakCount();
    f32  EmitBurst(f32 birthAge, u16 live, s32* count);
    s32  Spawn(s32 n, f32 birthAge);
    void InitParticle(EParticleRecord& particle, f32 fraction, f32 step);
    f32  ParticleLifetime(const EParticleRecord& particle) const;
    void UpdateLocalRotation(f32 dt);
    void UpdateCombinedMatrix();
    void ResolveTexture();
    // The emitter's shader pass: one stage of its texture, its alpha-test threshold, blend terms and flags.
    void DescribePass(EMaterialState& desc) const;
    int  AcquirePackets(s32 n);
    void ReleasePackets();
    void DrawParticleQuad(u32 counter, const f32* position, f32 size, f32 angle, f32 r, f32 g, f32 b, f32 alpha,
                          f32 uStart, f32 uEnd, f32 vStart, f32 vEnd);

    // The emitter's position: the translation of the combined matrix.
    const f32* GetPosition() const { return &combinedMatrix.m[12]; }
    EParticlePacket* PacketOf(u32 ringIndex) const { return packets[ringIndex / 16]; }

    u32   stateFlags = 0;
    f32   opacity = 1.0f;
    f32   lastStep = 0.0f;
    f32   spawnTimer = 0.0f;
    f32   age = 0.0f;
    s32   emitted = 0;
    s32   retired = 0;
    s16   packetCount = 0;
    s16   capacity = 0;
    f32   angle1 = 0.0f, angle2 = 0.0f;
    f32   interval = 0.0f;
    f32   emissionScale = 1.0f;
    f32   radius = 0.0f;
    f32   radiusRate = 0.0f;
    EEmitterParams     params{};
    EEmitterAppearance appearance{};
    EResource*         texture = nullptr;       // one reference held, from the "textures" set
    u16   liveCount = 0;
    u16   oldest = 0;
    EParticlePacket**  packets = nullptr;
    REffectsEmitter*   resource = nullptr;     // one reference held
    EShaderPass*       shaderPass = nullptr;

private:
    bool HasRecord() const { return resource != nullptr; }
    void BuildShaderPass();
    f32  Random();
    u32  RandomWord();
    void FreePacketTable();
};
