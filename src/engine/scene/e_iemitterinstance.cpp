// Emitter instances (see scene/e_iemitterinstance.h).
#include "scene/e_iemitterinstance.h"

#include <cstring>

#include "graphics/e_camera.h"
#include "threads/e_frameclock.h"
#include "scene/e_level.h"

EIEmitterInstance::SpriteBatch EIEmitterInstance::sSpriteBatch;

namespace {

const f32* EmitterPosition(const ELocalEmitter* emitter) { return emitter->matrix + 12; }

EIEmitterInstance* InstanceOf(uintptr_t word) { return reinterpret_cast<EIEmitterInstance*>(word); }

struct Point {
    f32 v[3];
};

Point EyeOf(const EViewCamera& camera)
{
    const EVector3& eye = camera.GetEyePosition();
    return Point{{eye.x, eye.y, eye.z}};
}

} // namespace

EIEmitterInstance::EIEmitterInstance() {}

EIEmitterInstance::~EIEmitterInstance()
{
    if (mEmitter && !(mEmitter->flags & kReleased))
        DestroyEmitter();
    else
        LetGo();
}

void EIEmitterInstance::LetGo()
{
    // The draw callbacks take the instance as their argument: an emitter that lives on without it draws
    // nothing more (its release callback stays).
    if (mEmitter && mEmitter->userWord == uintptr_t(this)) {
        mEmitter->onParticle = nullptr;
        mEmitter->onBeforeUpdate = nullptr;
        mEmitter->onAfterUpdate = nullptr;
        mEmitter->userWord = 0;
    }
    mEmitter = nullptr;
}

s32 EIEmitterInstance::CreateEmitter(const char* name, const RParticleData* second, const RParticleData& description,
                                     EParticleCallback perParticle)
{
    (void)second;    // no caller passes one
    if (EParticleSystem::CreateLocalEmitter(&mEmitter, name, nullptr, description, perParticle, nullptr, nullptr,
                                            uintptr_t(this)) != 0) {
        mEmitter = nullptr;
        return -1;
    }
    viewAlpha[0] = viewAlpha[1] = 1.0f;
    fadeMode = 0;
    cutaway = 0;
    cullTest = 0;
    std::memset(mReferencePoint, 0, sizeof mReferencePoint);
    return 0;
}

s32 EIEmitterInstance::InitSprites(const char* name, const RParticleData* second, const RParticleData& description)
{
    if (CreateEmitter(name, second, description, &SpriteParticle) != 0)
        return -1;
    SetEmitterCallbacks(uintptr_t(&SpriteParticle), uintptr_t(&SpriteDrawBegin), uintptr_t(&SpriteDrawEnd), 0,
                        uintptr_t(this), 0, 0, 0, 0);
    mEmitter->drawResource = description.DrawResourceAddress();
    f32 matrix[16];
    for (u32 i = 0; i < 16; ++i)
        matrix[i] = description.Transform(i);
    if (description.IsValid())
        mEmitter->SetMatrix(matrix);
    mLook.flags = description.Flags();
    mLook.frameCount = description.FrameCount();
    return 0;
}

s32 EIEmitterInstance::Init(const char* name, const RParticleData* second, const RParticleData& description)
{
    return InitSprites(name, second, description);
}

s32 EIEmitterInstance::InitRain(const char* name, const RParticleData* second, const RParticleData& description)
{
    if (InitSprites(name, second, description) != 0)
        return -1;
    mEmitter->onAfterUpdate = &RainDrawEnd;
    mLook.flags = (mLook.flags | kNoBoxCull | kBatchKind2) & ~kTrailFlags;
    mEmitter->flags &= ~EEmitterSprites::kLocalSpace;
    return 0;
}

s32 EIEmitterInstance::InitRainSplash(const char* name, const RParticleData* second, const RParticleData& description)
{
    if (InitRain(name, second, description) != 0)
        return -1;
    mEmitter->onAfterUpdate = &SplashDrawEnd;
    return 0;
}

s32 EIEmitterInstance::InitModelParticles(const char* name, const RParticleData* second,
                                          const RParticleData& description)
{
    // The model writer is the model-drawing kinds' own; until it is built their particles draw nothing.
    if (CreateEmitter(name, second, description, nullptr) != 0)
        return -1;
    mEmitter->drawResource = description.DrawResourceAddress();
    mLook.flags = description.Flags() | kModelFlag;
    return 0;
}

s32 EIEmitterInstance::InitModelSetParticles(const char* name, const RParticleData* second,
                                             const RParticleData& description)
{
    if (InitModelParticles(name, second, description) != 0)
        return -1;
    mLook.flags = (mLook.flags & ~kModelFlag) | kModelSet;
    mLook.frameCount = description.EntryCount();
    return 0;
}

void EIEmitterInstance::AttachToSystem(EParticleSystem* system, bool addToLevel, ERLevel* to)
{
    if (!mEmitter)
        return;
    EParticleSystem::AttachEmitter(system, mEmitter);
    if (addToLevel && to)
        to->AddInstance(this);
}

void EIEmitterInstance::DetachFromSystem(EParticleSystem* system, bool removeFromLevel)
{
    if (!mEmitter)
        return;
    EParticleSystem::DetachEmitter(system, mEmitter);
    if (removeFromLevel && level)
        level->RemoveInstance(this);
}

void EIEmitterInstance::SetEmitterMatrix(const f32* matrix)
{
    if (mEmitter && matrix)
        mEmitter->SetMatrix(matrix);
}

void EIEmitterInstance::SetEmitterFlags(u32 bits, bool set)
{
    if (!mEmitter)
        return;
    mEmitter->SetFlags(bits, set);
    if (set && (bits & kReleased)) {
        // Handed to the particle system's release path, which may destroy it at its next update: the
        // instance lets go of it.
        if (level)
            level->RemoveInstance(this);
        LetGo();
    }
}

void EIEmitterInstance::SetEmitterCallbacks(uintptr_t perParticle, uintptr_t drawBegin, uintptr_t drawEnd,
                                            uintptr_t reserved, uintptr_t argument, uintptr_t release,
                                            uintptr_t releaseArgument, uintptr_t second, uintptr_t secondArgument)
{
    if (!mEmitter)
        return;
    auto put = [](auto& word, uintptr_t value) {
        if (value != kUnchanged)
            word = reinterpret_cast<std::remove_reference_t<decltype(word)>>(value);
    };
    auto putWord = [](uintptr_t& word, uintptr_t value) {
        if (value != kUnchanged)
            word = value;
    };
    put(mEmitter->onParticle, perParticle);
    put(mEmitter->onBeforeUpdate, drawBegin);
    put(mEmitter->onAfterUpdate, drawEnd);
    put(mEmitter->onShape, reserved);
    putWord(mEmitter->userWord, argument);
    put(mEmitter->onEnd, release);
    putWord(mEmitter->endWord, releaseArgument);
    put(mEmitter->onStop, second);
    putWord(mEmitter->stopWord, secondArgument);
}

void EIEmitterInstance::SetCallbackData(EEmitterWordCallback release, uintptr_t argument)
{
    if (!mEmitter)
        return;
    mEmitter->onEnd = release;
    mEmitter->endWord = argument;
    mEmitter->onStop = nullptr;
    mEmitter->stopWord = 0;
}

void EIEmitterInstance::SetSecondCallback(EEmitterWordCallback callback, uintptr_t argument)
{
    if (!mEmitter)
        return;
    mEmitter->onStop = callback;
    mEmitter->stopWord = argument;
}

void EIEmitterInstance::SetReferencePoint(const f32* point)
{
    if (point)
        std::memcpy(mReferencePoint, point, sizeof mReferencePoint);
}

void EIEmitterInstance::SetEmitterScale(f32 scale)
{
    if (mEmitter)
        mEmitter->scale = scale;
}

void EIEmitterInstance::SetCullBox(const f32* box)
{
    if (box)
        std::memcpy(mBox, box, sizeof mBox);
}

void EIEmitterInstance::KillParticles()
{
    if (mEmitter)
        EParticleSystem::KillParticles(mEmitter);
}

void EIEmitterInstance::DestroyEmitter()
{
    if (mEmitter)
        EParticleSystem::DestroyEmitter(&mEmitter);
    mEmitter = nullptr;
}

const char* EIEmitterInstance::GetTypeName(s32* kind) const
{
    if (kind)
        *kind = kTypeKind;
    return mEmitter && mEmitter->drawResource ? "N/A" : "Unnamed Emitter";
}

void EIEmitterInstance::Draw(ERenderContext* context)
{
    (void)context;
    if (!mEmitter || (mEmitter->flags & kReleased))
        return;
    mRecord = EOrderRecord();
    mRecord.instance = this;
    mRecord.callback = &OrderDraw;
    mRecord.object = this;
    // The texture's sort bits and draw priority come with the texture resource's binding; until then the
    // distance is the emitter's own, or the reference point the owner set.
    mRecord.point = EmitterPosition(mEmitter);
    if (mEmitter->flags & kSortedList) {
        mRecord.sortKey = kSortedKey;
        if (level)
            level->InsertOrderTableEntry(mRecord);
        return;
    }
    AddToOrderTable(mRecord);
}

void EIEmitterInstance::OrderDraw(ERenderContext* context, EOrderRecord* record)
{
    EIEmitterInstance* self = record ? static_cast<EIEmitterInstance*>(record->instance) : nullptr;
    // A released emitter is the particle system's to finish (and to destroy).
    if (!self || !self->mEmitter || (self->mEmitter->flags & kReleased))
        return;
    // The particle system runs draw-begin, the per-particle callback and draw-end.
    EParticleSystem::UpdateEmitterParticles(self->mEmitter, EFrameClock::sFrameTime);
    if (context)
        context->ResetCache();
}

// ---- The draw callbacks ---------------------------------------------------------------------------------

void EIEmitterInstance::FollowEyeAsRain(ELocalEmitter* emitter, const f32* eye)
{
    f32* position = emitter->matrix + 12;
    position[0] = eye[0];
    position[1] = eye[1];
    position[2] = eye[2] + kRainHeight;
}

void EIEmitterInstance::FollowEyeAsSplash(ELocalEmitter* emitter, const f32* eye)
{
    f32* position = emitter->matrix + 12;
    position[0] = eye[0];
    position[1] = eye[1];
    position[2] = kSplashHeight;
}

void EIEmitterInstance::SpriteDrawBegin(uintptr_t word)
{
    EIEmitterInstance* self = InstanceOf(word);
    ELocalEmitter* emitter = self->mEmitter;
    self->mBatch = nullptr;
    self->mBatchRoom = 0;
    self->mBatchWritten = 0;
    if (!emitter)
        return;
    emitter->culled = 0;
    if (!(self->mLook.flags & kNoBoxCull)) {
        const EViewCamera* camera = ECamera::GetCurrentView();
        f32 box[6];
        for (u32 i = 0; i < 6; ++i)
            box[i] = self->mBox[i] + EmitterPosition(emitter)[i % 3];
        if (camera && (camera->IsBoxCulled(box) & EViewCamera::kCulled)) {
            emitter->culled = 1;
            return;
        }
    }
    const s32 particles = emitter->GetParticleCount();
    if (particles <= 0 || !sSpriteBatch.open)
        return;
    u32 sprites = u32(particles);
    if (self->mLook.flags & EEmitterSpriteLook::kTrails) {
        if (self->mLook.flags & EEmitterSpriteLook::kTrailOne)
            sprites += u32(particles);
        if (self->mLook.flags & EEmitterSpriteLook::kTrailTwo)
            sprites += u32(particles);
    }
    const u32 kind = self->mLook.flags & 0x80000 ? 1 : self->mLook.flags & kBatchKind2 ? 2 : 0;
    self->mBatch = sSpriteBatch.open(sprites, kind, self->mLook.flags);
    self->mBatchRoom = self->mBatch ? sprites : 0;
}

void EIEmitterInstance::SpriteParticle(EParticle* particle, const f32* position, const f32* colour, uintptr_t word,
                                       f32 angle, f32 size)
{
    EIEmitterInstance* self = InstanceOf(word);
    ELocalEmitter* emitter = self->mEmitter;
    if (!emitter || emitter->culled || !self->mBatch || !particle)
        return;
    // Room is counted at draw-begin; a particle born since then is not written.
    if (self->mBatchRoom - self->mBatchWritten < EEmitterSprites::kMaxRecords) {
        u32 spare[EEmitterSprites::kRecordWords * EEmitterSprites::kMaxRecords];
        const u32 n = EEmitterSprites::Write(self->mLook, *particle, emitter->flags, EmitterPosition(emitter), position,
                                             colour, angle, size * emitter->scale, spare);
        const u32 fit = n < self->mBatchRoom - self->mBatchWritten ? n : self->mBatchRoom - self->mBatchWritten;
        std::memcpy(self->mBatch + EEmitterSprites::kRecordWords * self->mBatchWritten, spare,
                    fit * EEmitterSprites::kRecordWords * sizeof(u32));
        self->mBatchWritten += fit;
        return;
    }
    self->mBatchWritten += EEmitterSprites::Write(self->mLook, *particle, emitter->flags, EmitterPosition(emitter),
                                                  position, colour, angle, size * emitter->scale,
                                                  self->mBatch + EEmitterSprites::kRecordWords * self->mBatchWritten);
}

void EIEmitterInstance::SpriteDrawEnd(uintptr_t word)
{
    EIEmitterInstance* self = InstanceOf(word);
    if (self->mEmitter && !self->mEmitter->culled && self->mBatch && sSpriteBatch.close)
        sSpriteBatch.close(self->mBatchWritten);
    self->mBatch = nullptr;
    self->mBatchRoom = 0;
}

namespace {

// The rain kinds' draw-end: the emitter moves after the current view camera's eye, then the sprite end.
void EndFollowingEye(uintptr_t word, void (*follow)(ELocalEmitter* emitter, const f32* eye))
{
    EIEmitterInstance* self = InstanceOf(word);
    if (self->GetEmitter())
        if (const EViewCamera* camera = ECamera::GetCurrentView())
            follow(self->GetEmitter(), EyeOf(*camera).v);
    EIEmitterInstance::SpriteDrawEnd(word);
}

} // namespace

void EIEmitterInstance::RainDrawEnd(uintptr_t word) { EndFollowingEye(word, &FollowEyeAsRain); }

void EIEmitterInstance::SplashDrawEnd(uintptr_t word) { EndFollowingEye(word, &FollowEyeAsSplash); }
