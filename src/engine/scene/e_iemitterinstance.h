// An emitter instance: one local emitter of the engine's particle systems placed in a level as an instance.
//
// The instance owns its emitter (taken from the particle system's emitter pool), attaches it to a particle
// system for simulation and gives it the callbacks that turn its particles into draws. Its set-up routines
// choose the kind: camera-facing sprites (Init), rain that follows the camera (InitRain), splashes on the
// ground under it (InitRainSplash), and one model or a model chosen by frame per particle
// (InitModelParticles, InitModelSetParticles). The emitter's nine callback words are, in order: the
// per-particle callback, draw-begin, draw-end, a reserved word, their argument (the emitter), the release
// callback and its argument, a second callback and its argument.
//
// Sprites are written straight into the render device's sprite batch (scene/e_iemittersprite.h): draw-begin
// tests the emitter's box against the current view camera (a culled emitter writes nothing that frame),
// counts the sprites (with trails) and opens the batch, the per-particle callback writes each particle's
// records, draw-end closes the batch with the count written. The batch is opened and closed through
// sSpriteBatch, which the graphics code installs; without it no sprite is written. The callbacks' argument
// is the instance.
//
// Setting the emitter flag kReleased (SetEmitterFlags) hands the emitter to the particle system's own release
// path: the instance leaves its level and lets go of the emitter (GetEmitter answers none afterwards), whose
// draw callbacks it clears (they take the instance as their argument). The flag is also the particle
// system's "finished", which an emitter reaches by itself when its emission duration passes: the system
// destroys a finished emitter once its particles are gone, so the instance lets go of an emitter the first
// time it finds the flag (at its next draw or operation), and a record the system has destroyed or handed
// to another owner since (the record's owner no longer the instance) is only forgotten, never touched.
// Without an emitter (a failed creation) every operation does nothing. The level never culls the instance
// (IsCulled answers 0): the draw callbacks cull.
//
// Application thread only.
#pragma once

#include "base/e_types.h"
#include "effects/e_particlesystem.h"
#include "graphics/e_renderdevice.h"
#include "scene/e_iemittersprite.h"
#include "scene/e_instance.h"
#include "scene/e_ordertable.h"

class EIEmitterInstance : public EInstance {
public:
    static constexpr u32 kReleased     = 0x4000;      // emitter flag: the particle system releases it
    static constexpr u32 kNoBoxCull    = 0x1000000;   // description flag: no box test at draw-begin
    static constexpr u32 kBatchKind2   = 0x100000;
    static constexpr u32 kTrailFlags   = 0x30;
    static constexpr u32 kModelFlag    = 0x200000;
    static constexpr u32 kModelSet     = 0x2000000 | 0x800;
    static constexpr u32 kUnchanged    = 0xFFFF;      // SetEmitterCallbacks: keep that word
    static constexpr f32 kRainHeight   = 8.0f;        // above the eye
    static constexpr f32 kSplashHeight = 0.06f;       // on the ground under the eye
    static constexpr s32 kTypeKind     = 5;
    static constexpr u32 kSortedList   = 0x8000000;   // emitter flag: the level's key-sorted list
    static constexpr u32 kAtEmitter    = 0x2200000;   // emitter flags: distance measured at the emitter
    static constexpr u32 kSortedKey    = 16384;

    // The render device's sprite batch: open answers room for `count` records of the batch kind (0, 1 or 2)
    // or null; close is told how many were written.
    struct SpriteBatch {
        u32* (*open)(u32 count, u32 kind, u32 flags) = nullptr;
        void (*close)(u32 written) = nullptr;
    };
    static SpriteBatch sSpriteBatch;                 // the render device's batch (DeviceBatch) unless replaced
    // The batch of the device that draws the current order record.
    static SpriteBatch DeviceBatch();
    // The device of the order record being drawn (set around the particle system's draw by OrderDraw);
    // the draw callbacks set the device up through it. None outside an order-record draw.
    static ERenderDevice* sDevice;

    // Facing modes of the sprite corners.
    static constexpr u32 kFaceCamera        = 1;     // the current camera's matrix
    static constexpr u32 kFaceEmitterRows   = 2;     // description flag 0x80: the emitter's first two rows
    static constexpr u32 kFaceCameraTurned  = 4;     // description flag 0x400
    static constexpr u32 kFaceFixed         = 8;     // description flag 0x40: the identity
    // The texture-coordinate matrix a facing mode loads for the given matrix. Mode 1 takes the camera's
    // matrix (identity without a camera); mode 4 the given matrix without its translation carried into the
    // camera's plane (that matrix times the camera's, without translation); mode 8 the given matrix; any
    // other mode the first two rows of the given matrix without translation.
    static void FacingMatrix(u32 mode, const EMatrix4& given, const EViewCamera* camera, EMatrix4* out);
    // The facing mode the description's flags choose (0x80, then 0x40, then 0x400; else mode 1).
    static u32  FacingMode(u32 descriptionFlags);
    // The device's particle parameter block for this emitter.
    static void FillParticleSetup(const ELocalEmitter& emitter, const EEmitterSpriteLook& look,
                                  ERenderDevice::ParticleSetup* block);

    EIEmitterInstance();
    ~EIEmitterInstance() override;                     // destroys the emitter unless it carries kReleased

    // Creates the emitter from the name and the description (callers pass no second description), the
    // view alphas 1, fadeMode, cutaway and cullTest 0, the reference point zero. 0, or -1 without an emitter.
    s32 CreateEmitter(const char* name, const RParticleData* second, const RParticleData& description,
                      EParticleCallback perParticle);
    // The set-up routines: 0, or -1 when no emitter could be made. The sprite kinds take the look of their
    // sprites from the description (its flags and frame count; the owner may set the rest, SetSpriteLook).
    s32 Init(const char* name, const RParticleData* second, const RParticleData& description);
    s32 InitRain(const char* name, const RParticleData* second, const RParticleData& description);
    s32 InitRainSplash(const char* name, const RParticleData* second, const RParticleData& description);
    s32 InitModelParticles(const char* name, const RParticleData* second, const RParticleData& description);
    s32 InitModelSetParticles(const char* name, const RParticleData* second, const RParticleData& description);

    void AttachToSystem(EParticleSystem* system, bool addToLevel, ERLevel* level);
    void DetachFromSystem(EParticleSystem* system, bool removeFromLevel);
    void SetEmitterMatrix(const f32* matrix);          // 16 floats
    void SetEmitterFlags(u32 bits, bool set);          // setting kReleased also takes the instance out of its level
    ELocalEmitter* GetEmitter() const;             // none once finished, handed over or gone
    // The nine callback words in order; an argument of kUnchanged keeps its word.
    void SetEmitterCallbacks(uintptr_t perParticle, uintptr_t drawBegin, uintptr_t drawEnd, uintptr_t reserved,
                             uintptr_t argument, uintptr_t release, uintptr_t releaseArgument, uintptr_t second,
                             uintptr_t secondArgument);
    // The release callback and its argument; the second pair is cleared.
    void SetCallbackData(EEmitterWordCallback release, uintptr_t argument);
    void SetSecondCallback(EEmitterWordCallback callback, uintptr_t argument);
    void SetReferencePoint(const f32* point);
    void SetEmitterScale(f32 scale);
    void KillParticles();
    void DestroyEmitter();

    s32         IsCulled(const EViewCamera* camera) override { (void)camera; return 0; }
    // Queues the instance's order record: in the level's key-sorted list with emitter flag kSortedList,
    // else in its order table; the record draws the emitter through the particle system (OrderDraw).
    void        Draw(ERenderContext* context) override;
    const char* GetTypeName(s32* kind) const override;  // kind 5; "Unnamed Emitter" without an attachment

    // The rain kinds' draw-end moves: rain to the eye raised by kRainHeight, splashes to the eye's x and y
    // on the ground.
    static void FollowEyeAsRain(ELocalEmitter* emitter, const f32* eye);
    static void FollowEyeAsSplash(ELocalEmitter* emitter, const f32* eye);

    // The instance a callback's argument names.
    static EIEmitterInstance* FromWord(uintptr_t instance) { return reinterpret_cast<EIEmitterInstance*>(instance); }

    // The sprite callbacks (argument: the instance).
    static void SpriteDrawBegin(uintptr_t instance);
    static void SpriteParticle(EParticle* particle, const f32* position, const f32* colour, uintptr_t instance,
                               f32 angle, f32 size);
    static void SpriteDrawEnd(uintptr_t instance);
    static void RainDrawEnd(uintptr_t instance);
    static void OrderDraw(ERenderContext* context, EOrderRecord* record);
    static void SplashDrawEnd(uintptr_t instance);

    // The model callbacks (argument: the instance). The writer draws the attached model at each particle
    // that the current view camera's sphere test keeps: the model's scale matrix, its axes scaled by the
    // particle's size times the look's model scales, turned by the particle's angle about x, y and z and
    // by half a turn more about z (applied to the model before the matrix), with description flag 0x80
    // carried by the emitter's turn (its matrix without translation), placed at the particle's position,
    // at the particle's alpha. The model-set writer draws the model of the description's list that the
    // particle's frame picks (frame modulo the list's length). Draw-begin hands the instance's level's
    // outdoor light (ambient, directional colour and direction) to the device; draw-end sets the device
    // alpha back to 1.
    static void ModelDrawBegin(uintptr_t instance);
    static void ModelParticle(EParticle* particle, const f32* position, const f32* colour, uintptr_t instance,
                              f32 angle, f32 size);
    static void ModelSetParticle(EParticle* particle, const f32* position, const f32* colour, uintptr_t instance,
                                 f32 angle, f32 size);
    static void ModelDrawEnd(uintptr_t instance);
    // The matrix the model writers load for a particle: `model` is the model's scale matrix.
    static void ParticleModelMatrix(const EMatrix4& model, const EEmitterSpriteLook& look, const f32* emitterMatrix,
                                    const f32* position, f32 angle, f32 size, EMatrix4* out);

    const EOrderRecord&       GetRecord() const { return mRecord; }
    const EEmitterSpriteLook& GetSpriteLook() const { return mLook; }
    void                      SetSpriteLook(const EEmitterSpriteLook& look) { mLook = look; }
    const f32*                GetReferencePoint() const { return mReferencePoint; }

private:
    s32  InitSprites(const char* name, const RParticleData* second, const RParticleData& description);
    // The emitter, its writer and draw callbacks (argument: the instance), its matrix from the description,
    // the look's flags and frame count.
    s32  InitKind(const char* name, const RParticleData* second, const RParticleData& description,
                  EParticleCallback writer, EEmitterWordCallback begin, EEmitterWordCallback end);
    void LetGo();
    // Whether the emitter is still the instance's to use; lets go of a finished one and forgets a record
    // the particle system has destroyed or handed to another owner.
    bool Holds();

    ELocalEmitter*     mEmitter = nullptr;
    f32                mReferencePoint[3] = {0.0f, 0.0f, 0.0f};
    EOrderRecord       mRecord;
    EEmitterSpriteLook mLook;
    f32                mBox[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};   // around the emitter's position
    u32*               mBatch = nullptr;               // between draw-begin and draw-end
    u32                mBatchRoom = 0;
    u32                mBatchWritten = 0;

public:
    // The box tested at draw-begin, relative to the emitter's position (minimum x, y, z, maximum x, y, z).
    void SetCullBox(const f32* box);
};
