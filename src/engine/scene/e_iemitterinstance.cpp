// Emitter instances (see scene/e_iemitterinstance.h).
#include "scene/e_iemitterinstance.h"

#include <cstring>

#include "graphics/e_camera.h"
#include "material/e_rtexture.h"
#include "sdk_memory.h"
#include "threads/e_frameclock.h"
#include "scene/e_level.h"

ERenderDevice* EIEmitterInstance::sDevice = nullptr;
// The two functions read sDevice when they are called, so this table can be filled at start-up,
// before there is a device.
EIEmitterInstance::SpriteBatch EIEmitterInstance::sSpriteBatch = EIEmitterInstance::DeviceBatch();

namespace {

// The translation is elements 12 to 14 of the 4 x 4 matrix. The pointer leads into the emitter's
// own matrix, so what it shows changes when the matrix is set again.
const f32* EmitterPosition(const ELocalEmitter* emitter) { return emitter->matrix + 12; }

// Wraps the three floats so that EyeOf can return them by value; a bare array cannot be returned.
struct Point {
    f32 v[3];
};

Point EyeOf(const EViewCamera& camera)
{
    const EVector3& eye = camera.GetEyePosition();
    return Point{{eye.x, eye.y, eye.z}};
}

// The texture resource an emitter carries (its attachment is the resource's console address).
const ERTexture* AttachedTexture(const ELocalEmitter* emitter)
{
    // An address of 0 means nothing is attached, and callers must check for the null this gives.
    return emitter->drawResource ? FromAddr32As<const ERTexture>(emitter->drawResource) : nullptr;
}

constexpr u32 kSortKeyBits = 0x3E00;    // the texture's flag bits that key the sorted list
constexpr u32 kBatchKind1  = 0x80000;   // description flag: sprite batch of kind 1
constexpr u32 kFaceFlagEmitterRows = 0x80, kFaceFlagFixed = 0x40, kFaceFlagCameraTurned = 0x400;

u32* OpenDeviceBatch(u32 count, u32 kind, u32 flags)
{
    // Null without a device. SpriteDrawBegin then records a room of 0 and SpriteParticle writes
    // nothing, so an emitter updated outside OrderDraw produces no sprites.
    return EIEmitterInstance::sDevice ? EIEmitterInstance::sDevice->OpenSpriteBatch(count, kind, flags) : nullptr;
}

void CloseDeviceBatch(u32 written)
{
    if (EIEmitterInstance::sDevice)
        EIEmitterInstance::sDevice->CloseSpriteBatch(written);
}

} // namespace

EIEmitterInstance::SpriteBatch EIEmitterInstance::DeviceBatch()
{
    SpriteBatch batch;
    batch.open = &OpenDeviceBatch;
    batch.close = &CloseDeviceBatch;
    return batch;
}

EIEmitterInstance::EIEmitterInstance() {}

EIEmitterInstance::~EIEmitterInstance()
{
    // A finished emitter is the particle system's to destroy (Holds lets go of it).
    if (Holds())
        DestroyEmitter();
}

// Cuts both links between emitter and instance. The callbacks are cleared only while their
// argument is still this instance: SetEmitterCallbacks may have given them another argument, and
// then they do not depend on it. The owner is tested separately for the same reason, since the
// record may already belong to someone else. onEnd and onStop keep their values, so the release
// path can still call them.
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
    if (mEmitter && mEmitter->owner == this)
        mEmitter->owner = nullptr;
    mEmitter = nullptr;
}

// Takes an emitter from the particle system with this instance as its callback argument, and puts
// the instance's view settings back to their defaults. On failure mEmitter is null, which makes
// the operations guarded by Holds do nothing.
s32 EIEmitterInstance::CreateEmitter(const char* name, const RParticleData* second, const RParticleData& description,
                                     EParticleCallback perParticle)
{
    (void)second;    // no caller passes one
    if (EParticleSystem::CreateLocalEmitter(&mEmitter, name, nullptr, description, perParticle, nullptr, nullptr,
                                            uintptr_t(this)) != 0) {
        mEmitter = nullptr;
        return -1;
    }
    // Must be set before any call that goes through Holds, such as SetEmitterCallbacks in
    // InitKind: Holds forgets a record whose owner is not this instance.
    mEmitter->owner = this;
    // These resets and the zeroed reference point below mean that callers have to set their own
    // values after the set-up routine, not before it.
    viewAlpha[0] = viewAlpha[1] = 1.0f;
    fadeMode = 0;
    cutaway = 0;
    cullTest = 0;
    std::memset(mReferencePoint, 0, sizeof mReferencePoint);
    return 0;
}

s32 EIEmitterInstance::InitSprites(const char* name, const RParticleData* second, const RParticleData& description)
{
    if (InitKind(name, second, description, &SpriteParticle, &SpriteDrawBegin, &SpriteDrawEnd) != 0)
        return -1;
    // Stored as a 32-bit address; AttachedTexture turns it back into a pointer for sorting and
    // binding.
    mEmitter->drawResource = description.DrawResourceAddress();
    return 0;
}

s32 EIEmitterInstance::Init(const char* name, const RParticleData* second, const RParticleData& description)
{
    return InitSprites(name, second, description);
}

// Builds ordinary sprites and then changes what differs for rain: the draw-end, the look's flags
// and the emitter's space. The changes have to follow InitSprites, which writes the callbacks and
// the flags from the description.
s32 EIEmitterInstance::InitRain(const char* name, const RParticleData* second, const RParticleData& description)
{
    if (InitSprites(name, second, description) != 0)
        return -1;
    mEmitter->onAfterUpdate = &RainDrawEnd;
    // The emitter is moved to the eye at each draw-end, so the box test is turned off. The trail
    // bits are cleared, which keeps the batch count at one sprite per particle. A description that
    // also carries kBatchKind1 still opens kind 1, because SpriteDrawBegin tests that bit first.
    mLook.flags = (mLook.flags | kNoBoxCull | kBatchKind2) & ~kTrailFlags;
    // Without this flag FillParticleSetup leaves the offset at zero, so moving the emitter after
    // the eye does not shift the drops through it.
    mEmitter->flags &= ~EEmitterSprites::kLocalSpace;
    return 0;
}

s32 EIEmitterInstance::InitRainSplash(const char* name, const RParticleData* second, const RParticleData& description)
{
    if (InitRain(name, second, description) != 0)
        return -1;
    // Replaces the RainDrawEnd that InitRain has just set; the rest of the rain set-up is kept.
    mEmitter->onAfterUpdate = &SplashDrawEnd;
    return 0;
}

s32 EIEmitterInstance::InitModelParticles(const char* name, const RParticleData* second,
                                          const RParticleData& description)
{
    if (InitKind(name, second, description, &ModelParticle, &ModelDrawBegin, &ModelDrawEnd) != 0)
        return -1;
    mEmitter->drawResource = description.DrawResourceAddress();
    mLook.flags |= kModelFlag;
    return 0;
}

s32 EIEmitterInstance::InitModelSetParticles(const char* name, const RParticleData* second,
                                             const RParticleData& description)
{
    if (InitKind(name, second, description, &ModelSetParticle, &ModelDrawBegin, &ModelDrawEnd) != 0)
        return -1;
    // The list is the description's entries; the attachment names its first model.
    mEmitter->drawResource = description.EntryAddress(0);
    // Two bits, 0x2000800, added to the flags that InitKind copied from the description.
    mLook.flags |= kModelSet;
    // Replaces the frame count that InitKind took from the description, so this has to come after
    // it. A particle's frame picks its model modulo this count.
    mLook.frameCount = description.EntryCount();
    return 0;
}

// The set-up shared by all kinds. Creation hands over the per-particle writer alone; draw-begin
// and draw-end are added afterwards through SetEmitterCallbacks. Of the look, the flags and the
// frame count are overwritten, while fields set earlier through SetSpriteLook keep their values.
s32 EIEmitterInstance::InitKind(const char* name, const RParticleData* second, const RParticleData& description,
                                EParticleCallback writer, EEmitterWordCallback begin, EEmitterWordCallback end)
{
    if (CreateEmitter(name, second, description, writer) != 0)
        return -1;
    // The zeros clear the reserved, release and second words; kUnchanged would have kept them.
    // Release callbacks therefore have to be set after the set-up routine.
    SetEmitterCallbacks(uintptr_t(writer), uintptr_t(begin), uintptr_t(end), 0, uintptr_t(this), 0, 0, 0, 0);
    f32 matrix[16];
    for (u32 i = 0; i < 16; ++i)
        matrix[i] = description.Transform(i);
    // With an invalid description the emitter keeps the matrix it was created with.
    if (description.IsValid())
        mEmitter->SetMatrix(matrix);
    mLook.flags = description.Flags();
    mLook.frameCount = description.FrameCount();
    return 0;
}

// The emitter joins the particle system in either case; the instance enters a level only when it
// is asked for and a level is given.
void EIEmitterInstance::AttachToSystem(EParticleSystem* system, bool addToLevel, ERLevel* to)
{
    if (!Holds())
        return;
    EParticleSystem::AttachEmitter(system, mEmitter);
    if (addToLevel && to)
        to->AddInstance(this);
}

void EIEmitterInstance::DetachFromSystem(EParticleSystem* system, bool removeFromLevel)
{
    if (!Holds())
        return;
    EParticleSystem::DetachEmitter(system, mEmitter);
    if (removeFromLevel && level)
        level->RemoveInstance(this);
}

void EIEmitterInstance::SetEmitterMatrix(const f32* matrix)
{
    if (matrix && Holds())
        mEmitter->SetMatrix(matrix);
}

void EIEmitterInstance::SetEmitterFlags(u32 bits, bool set)
{
    // Read before Holds, which clears mEmitter when the emitter has finished. It tells an emitter
    // that ended by itself, whose instance may still be in a level, from one that was never there.
    const bool had = mEmitter != nullptr;
    if (!Holds()) {
        // Finished already: the hand-over still takes the instance out of its level.
        if (had && set && (bits & kReleased) && level)
            level->RemoveInstance(this);
        return;
    }
    // The flag is set while the pointer is still held, because LetGo below drops it. Once
    // kReleased is set it cannot be cleared through this method: the next Holds lets go first.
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
    if (!Holds())
        return;
    // The callback words have different function types, so the cast takes its target from the word
    // itself. Passing 0 stores null, and kUnchanged leaves the word alone.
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
    // The draw callbacks cast this word to an EIEmitterInstance, so a different argument needs
    // different callbacks as well. LetGo also compares it with the instance to decide whether to
    // clear them.
    putWord(mEmitter->userWord, argument);
    put(mEmitter->onEnd, release);
    putWord(mEmitter->endWord, releaseArgument);
    put(mEmitter->onStop, second);
    putWord(mEmitter->stopWord, secondArgument);
}

void EIEmitterInstance::SetCallbackData(EEmitterWordCallback release, uintptr_t argument)
{
    if (!Holds())
        return;
    mEmitter->onEnd = release;
    mEmitter->endWord = argument;
    // Clearing the second pair fixes the order of calls: SetSecondCallback has to come after
    // SetCallbackData, or its callback is lost.
    mEmitter->onStop = nullptr;
    mEmitter->stopWord = 0;
}

void EIEmitterInstance::SetSecondCallback(EEmitterWordCallback callback, uintptr_t argument)
{
    if (!Holds())
        return;
    mEmitter->onStop = callback;
    mEmitter->stopWord = argument;
}

void EIEmitterInstance::SetReferencePoint(const f32* point)
{
    if (point)
        std::memcpy(mReferencePoint, point, sizeof mReferencePoint);
}

// The scale takes effect at the next draw, where it multiplies the size stops in FillParticleSetup
// and the size passed to each sprite.
void EIEmitterInstance::SetEmitterScale(f32 scale)
{
    if (Holds())
        mEmitter->scale = scale;
}

// Until a box is set it is all zeros, so the cull test sees just the point at the emitter's
// position. Large effects need a box of their own, or they vanish as soon as that point leaves the
// view. Creating an emitter does not reset it.
void EIEmitterInstance::SetCullBox(const f32* box)
{
    if (box)
        std::memcpy(mBox, box, sizeof mBox);
}

void EIEmitterInstance::KillParticles()
{
    if (Holds())
        EParticleSystem::KillParticles(mEmitter);
}

void EIEmitterInstance::DestroyEmitter()
{
    if (Holds())
        EParticleSystem::DestroyEmitter(&mEmitter);
    mEmitter = nullptr;
}

// The gate that operations pass before they touch the emitter. It is not a plain query: it can
// clear mEmitter, so anything that depends on the old pointer has to be read first. The owner is
// tested before the flags, because the flags of a record handed out again describe someone else's
// emitter.
bool EIEmitterInstance::Holds()
{
    if (!mEmitter)
        return false;
    // A record the particle system has destroyed since (its owner cleared) or handed out again (another
    // owner) is no longer this instance's: forgotten without a touch.
    if (mEmitter->owner != this) {
        mEmitter = nullptr;
        return false;
    }
    // Finished (handed over, or past its own emission duration): the system releases it once its particles
    // are gone, so the instance lets go now, while the record is still the emitter.
    if (mEmitter->flags & kReleased) {
        LetGo();
        return false;
    }
    return true;
}

// Makes the same three tests as Holds but changes nothing, so a finished emitter stays in mEmitter
// until the next operation calls Holds.
ELocalEmitter* EIEmitterInstance::GetEmitter() const
{
    const bool held = mEmitter && mEmitter->owner == this && !(mEmitter->flags & kReleased);
    return held ? mEmitter : nullptr;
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
    if (!Holds())
        return;
    mRecord = EOrderRecord();
    mRecord.instance = this;
    mRecord.callback = &OrderDraw;
    mRecord.object = this;
    mRecord.point = EmitterPosition(mEmitter);
    // The mask has two bits, and either of them is enough to skip the texture's sort key.
    if (!(mEmitter->flags & kAtEmitter)) {
        // The texture's sort bits key the sorted list. Textures carry no draw priority of their own, so
        // the record's priority stays 0 and the distance is measured at the emitter (the reference point
        // serves a texture with a priority).
        const ERTexture* texture = AttachedTexture(mEmitter);
        const ETexture*  platform = texture ? texture->GetPlatformTexture() : nullptr;
        // Without a texture, or without its platform texture, the key is 0.
        mRecord.sortKey = platform ? platform->GetFlags() & kSortKeyBits : 0;
    }
    if (mEmitter->flags & kSortedList) {
        // 16384 is 0x4000, just above the largest key that the 0x3E00 mask allows (15872), so it
        // cannot equal a texture's key. It replaces the key computed above. An instance with this
        // flag but no level queues nothing.
        mRecord.sortKey = kSortedKey;
        if (level)
            level->InsertOrderTableEntry(mRecord);
        return;
    }
    AddToOrderTable(mRecord);
}

// Runs when the queued record is drawn. The emitter may have been released since Draw queued it,
// so Holds is asked again. One call then both advances the particles by the frame time and draws
// them.
void EIEmitterInstance::OrderDraw(ERenderContext* context, EOrderRecord* record)
{
    EIEmitterInstance* self = record ? static_cast<EIEmitterInstance*>(record->instance) : nullptr;
    // A released emitter is the particle system's to finish (and to destroy).
    if (!self || !self->Holds())
        return;
    // The particle system runs draw-begin, the per-particle callback and draw-end, which draw on the
    // context's device.
    ERenderDevice* outer = sDevice;
    // The previous device is kept and put back, so a draw nested inside another leaves the outer
    // one its device.
    sDevice = context ? context->device : nullptr;
    EParticleSystem::UpdateEmitterParticles(self->mEmitter, EFrameClock::sFrameTime);
    sDevice = outer;
    // The callbacks set matrices, texture and blend state on the device directly and not through
    // the context, so the context's cache is reset afterwards.
    if (context)
        context->ResetCache();
}

// ---- The draw callbacks ---------------------------------------------------------------------------------

void EIEmitterInstance::FollowEyeAsRain(ELocalEmitter* emitter, const f32* eye)
{
    f32* position = emitter->matrix + 12;
    position[0] = eye[0];
    position[1] = eye[1];
    // Height is z here: an eye at (5, 3, 12) puts the rain emitter at (5, 3, 20).
    position[2] = eye[2] + kRainHeight;
}

void EIEmitterInstance::FollowEyeAsSplash(ELocalEmitter* emitter, const f32* eye)
{
    f32* position = emitter->matrix + 12;
    position[0] = eye[0];
    position[1] = eye[1];
    // An absolute height that ignores the eye's own: an eye at (5, 3, 12) gives (5, 3, 0.06).
    position[2] = kSplashHeight;
}

// The first matching flag wins, so 0x440 gives kFaceFixed although the camera-turned bit is set
// too. The mode values are not the flag bits and must not be mixed with them.
u32 EIEmitterInstance::FacingMode(u32 descriptionFlags)
{
    if (descriptionFlags & kFaceFlagEmitterRows)
        return kFaceEmitterRows;
    if (descriptionFlags & kFaceFlagFixed)
        return kFaceFixed;
    if (descriptionFlags & kFaceFlagCameraTurned)
        return kFaceCameraTurned;
    return kFaceCamera;
}

void EIEmitterInstance::FacingMatrix(u32 mode, const EMatrix4& given, const EViewCamera* camera, EMatrix4* out)
{
    EMatrix4 turn = given;
    turn.m[12] = turn.m[13] = turn.m[14] = 0.0f;
    switch (mode) {
    // Here the camera matrix is passed on whole, with its translation, unlike in the camera-turned
    // mode.
    case kFaceCamera:
        if (camera)
            *out = camera->GetCameraMatrix();
        else
            EMatrix4::SetIdentity(*out);
        return;
    case kFaceCameraTurned:
        if (camera)
            EMatrix4::Multiply(*out, turn, camera->GetCameraMatrix());
        else
            *out = turn;
        out->m[12] = out->m[13] = out->m[14] = 0.0f;   // a turn alone: the camera's eye is no offset
        return;
    case kFaceFixed:
        *out = given;
        return;
    default:
        // The first two rows alone, as a 2 x 3 matrix.
        std::memset(out->m, 0, sizeof out->m);
        // Copies elements 0 to 2 and 4 to 6. The rest stay zero, element 15 included, so the
        // result is not a usable 4 x 4 transform.
        for (u32 i = 0; i < 3; ++i) {
            out->m[i] = given.m[i];
            out->m[4 + i] = given.m[4 + i];
        }
        return;
    }
}

void EIEmitterInstance::FillParticleSetup(const ELocalEmitter& emitter, const EEmitterSpriteLook& look,
                                          ERenderDevice::ParticleSetup* block)
{
    *block = ERenderDevice::ParticleSetup{};
    const RParticleData& d = emitter.desc;
    const f32* gravity = EParticleSystem::GetGravity();
    // The sign is turned round: gravity of -9.8 along z with a scale of 0.5 is stored as 4.9.
    // Missing gravity or an invalid description gives zero.
    for (u32 i = 0; i < 3; ++i)
        block->gravity[i] = -(gravity ? gravity[i] : 0.0f) * (d.IsValid() ? d.GravityScale() : 0.0f);
    block->frame[0] = look.frameTime;
    block->frame[1] = f32(look.frameCount);
    block->frame[2] = look.cellWidth;
    block->frame[3] = look.cellHeight;
    // The emitter's scale is already included: a size stop of 2 at scale 1.5 is stored as 3.
    for (u32 i = 0; i < 3; ++i)
        block->size[i] = (d.IsValid() ? d.SizeStop(i) : 0.0f) * emitter.scale;
    for (u32 i = 0; i < 4; ++i)
        block->colour[i] = d.IsValid() ? d.ColourStop(0, i) : 0.0f;
    // Only a local-space emitter adds its position; for the others the first three offsets stay
    // zero.
    if (emitter.flags & EEmitterSprites::kLocalSpace) {
        for (u32 i = 0; i < 3; ++i)
            block->offset[i] = EmitterPosition(&emitter)[i];
    }
    block->offset[3] = 1.0f;
    block->half = 0.5f;
}

// Prepares one draw in this order: clear the batch, test the box, count the sprites, set up the
// device, open the batch. Each early return leaves mBatch null, which is what makes SpriteParticle
// skip its particles.
void EIEmitterInstance::SpriteDrawBegin(uintptr_t word)
{
    EIEmitterInstance* self = FromWord(word);
    ELocalEmitter* emitter = self->mEmitter;
    self->mBatch = nullptr;
    self->mBatchRoom = 0;
    self->mBatchWritten = 0;
    if (!emitter)
        return;
    // Cleared for each draw, because SpriteParticle and SpriteDrawEnd read it and a value from an
    // earlier cull would hide the emitter for good.
    emitter->culled = 0;
    const EViewCamera* camera = ECamera::GetCurrentView();
    if (!(self->mLook.flags & kNoBoxCull)) {
        f32 box[6];
        // The minimum and the maximum corner both move by the same x, y, z, hence i % 3: with the
        // emitter at x = 10, a maximum x of 2 at index 3 becomes 12.
        for (u32 i = 0; i < 6; ++i)
            box[i] = self->mBox[i] + EmitterPosition(emitter)[i % 3];
        // Without a current camera nothing is culled.
        if (camera && (camera->IsBoxCulled(box) & EViewCamera::kCulled)) {
            emitter->culled = 1;
            return;
        }
    }
    const s32 particles = emitter->GetParticleCount();
    u32 sprites = particles > 0 ? u32(particles) : 0;
    // One sprite per particle plus one for each trail bit: 10 particles with both trail bits ask
    // for 30 records. The trail bits count only when kTrails is set.
    if (self->mLook.flags & EEmitterSpriteLook::kTrails) {
        if (self->mLook.flags & EEmitterSpriteLook::kTrailOne)
            sprites += u32(particles);
        if (self->mLook.flags & EEmitterSpriteLook::kTrailTwo)
            sprites += u32(particles);
    }
    if (ERenderDevice* device = sDevice) {
        const u32 mode = FacingMode(self->mLook.flags);
        EMatrix4 given, facing;
        // The fixed and camera modes get the identity, so kFaceFixed loads an identity matrix
        // whatever the emitter's turn is.
        if (mode == kFaceEmitterRows || mode == kFaceCameraTurned)
            std::memcpy(given.m, emitter->matrix, sizeof given.m);
        else
            EMatrix4::SetIdentity(given);
        FacingMatrix(mode, given, camera, &facing);
        device->LoadTextureMatrix(&facing, 1);
        if (camera)
            device->SetViewMatrix(&camera->GetViewMatrix());
        ERenderDevice::ParticleSetup block;
        FillParticleSetup(*emitter, self->mLook, &block);
        EMatrix4 emitterMatrix;
        std::memcpy(emitterMatrix.m, emitter->matrix, sizeof emitterMatrix.m);
        device->SetupParticles(&block, &emitterMatrix, self->mLook.flags, emitter->flags);
        if (const ERTexture* texture = AttachedTexture(emitter))
            texture->Bind(device, 0);
        device->SetBlendState(1, 2, 1, 0);
    }
    // The device is already set up by now, even with no sprites to draw; SpriteDrawEnd sets the
    // blend state again in that case too.
    if (sprites == 0 || !sSpriteBatch.open)
        return;
    const u32 kind = self->mLook.flags & kBatchKind1 ? 1 : self->mLook.flags & kBatchKind2 ? 2 : 0;
    self->mBatch = sSpriteBatch.open(sprites, kind, self->mLook.flags);
    self->mBatchRoom = self->mBatch ? sprites : 0;
}

void EIEmitterInstance::SpriteParticle(EParticle* particle, const f32* position, const f32* colour, uintptr_t word,
                                       f32 angle, f32 size)
{
    EIEmitterInstance* self = FromWord(word);
    ELocalEmitter* emitter = self->mEmitter;
    // A null batch covers a failed open, a missing device and an emitter without sprites.
    if (!emitter || emitter->culled || !self->mBatch || !particle)
        return;
    // Room is counted at draw-begin; a particle born since then is not written.
    if (self->mBatchRoom - self->mBatchWritten < EEmitterSprites::kMaxRecords) {
        u32 spare[EEmitterSprites::kRecordWords * EEmitterSprites::kMaxRecords];
        const u32 n = EEmitterSprites::Write(self->mLook, *particle, emitter->flags, EmitterPosition(emitter), position,
                                             colour, angle, size * emitter->scale, spare);
        const u32 fit = n < self->mBatchRoom - self->mBatchWritten ? n : self->mBatchRoom - self->mBatchWritten;
        // The batch is addressed in u32 words, kRecordWords to a record, while memcpy counts
        // bytes.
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
    EIEmitterInstance* self = FromWord(word);
    // A culled emitter returned from draw-begin before it opened a batch or touched the device, so
    // there is nothing to close or set back.
    if (self->mEmitter && !self->mEmitter->culled) {
        // The count written may be smaller than the count the batch was opened for.
        if (self->mBatch && sSpriteBatch.close)
            sSpriteBatch.close(self->mBatchWritten);
        if (ERenderDevice* device = sDevice) {
            device->SetBlendState(1, 2, 0, 0);
            if (const EViewCamera* camera = ECamera::GetCurrentView())
                device->SetViewMatrix(&camera->GetViewMatrix());
        }
    }
    self->mBatch = nullptr;
    self->mBatchRoom = 0;
}

namespace {

// The rain kinds' draw-end: the emitter moves after the current view camera's eye, then the sprite end.
void EndFollowingEye(uintptr_t word, void (*follow)(ELocalEmitter* emitter, const f32* eye))
{
    // The sprites of this draw are already written, so the move does not change their records.
    // SpriteDrawEnd runs even when there is no emitter or camera to follow, because the batch
    // pointer still has to be cleared. The point from EyeOf is a temporary that lives until the
    // follow call returns, so a follow function must not keep it.
    EIEmitterInstance* self = EIEmitterInstance::FromWord(word);
    if (self->GetEmitter())
        if (const EViewCamera* camera = ECamera::GetCurrentView())
            follow(self->GetEmitter(), EyeOf(*camera).v);
    EIEmitterInstance::SpriteDrawEnd(word);
}

} // namespace

void EIEmitterInstance::RainDrawEnd(uintptr_t word) { EndFollowingEye(word, &FollowEyeAsRain); }

void EIEmitterInstance::SplashDrawEnd(uintptr_t word) { EndFollowingEye(word, &FollowEyeAsSplash); }
