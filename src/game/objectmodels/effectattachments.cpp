// Effect attachments of object models (see effectattachments.h).
#include "objectmodels/effectattachments.h"

#include <cstdio>

#include "anim/e_animplayer.h"
#include "effects/e_particleemitter.h"
#include "effects/e_particles.h"
#include "effects/e_reffectsemitter.h"
#include "effects/e_rparticle.h"
#include "memory/e_heap.h"
#include "resource/e_resourcesets.h"
#include "scene/e_iemitterinstance.h"

namespace {

EResourceSet& SetOfKind(u32 kind)
{
    return kind == ObjectEffectAttachment::kKindDescription ? static_cast<EResourceSet&>(gEmitterSet)
                                                            : static_cast<EResourceSet&>(gEffectsEmitterSet);
}

// The upper 3 x 3 of a matrix made the identity (its translation kept).
void DropTurn(EMatrix4& m)
{
    for (u32 row = 0; row < 3; ++row)
        for (u32 column = 0; column < 3; ++column)
            m.m[row * 4 + column] = row == column ? 1.0f : 0.0f;
}

} // namespace

// ---- One attachment ---------------------------------------------------------------------------------------

void* ObjectEffectAttachment::operator new(std::size_t size) noexcept
{
    return EHeap::GetMainHeap()->AllocAligned(u32(size), 16);
}

void ObjectEffectAttachment::operator delete(void* block) { EHeap::GetMainHeap()->Free(block); }

ObjectEffectAttachment::ObjectEffectAttachment(const EMatrix4& matrix, const REffectsAttachment::Record& record,
                                               u32 recordIndex, ERLevel* level)
    : mMatrix(matrix), mValue(record.reserved), mFlag(u8(record.a & kRecordFlag)), mBone(s8(record.b)),
      mRecordIndex(recordIndex), mId(record.value), mKind(record.a & kKindMask), mLevel(level)
{
    // A blocking request: resident afterwards unless the set has no such emitter.
    mResource = SetOfKind(mKind).GetAndWait(mId);
    EnsureCreated();
}

ObjectEffectAttachment::~ObjectEffectAttachment()
{
    if (mInstance) {
        // The particle system takes the emitter over: it stops emitting, leaves the level, and once its last
        // particle is gone its end gives the description back.
        mInstance->SetEmitterFlags(kEmitterReleased | kEmitterStopped, true);
        delete mInstance;
        mInstance = nullptr;
        mResource = nullptr;
    }
    if (mEmitter) {
        // Stopped, still stepped by the manager, and deleted by it once its particles have run out.
        mEmitter->controlFlags |= EmitterControl::kDestroyWhenFinished | EmitterControl::kUpdated;
        mEmitter->Stop();
        mEmitter = nullptr;
    }
    // The reference of the request (an effect emitter holds one of its own).
    if (mResource)
        SetOfKind(mKind).Release(mResource, true);
    mResource = nullptr;
    mId = 0;
}

s32 ObjectEffectAttachment::EnsureCreated()
{
    if (mKind == kKindDescription)
        return CreateInstance();
    return CreateEffectEmitter();
}

s32 ObjectEffectAttachment::CreateInstance()
{
    if (mFound)
        return 1;
    // A description loaded by someone else since the request: this attachment takes its own reference.
    if (!mResource && !gEmitterSet.LookupAndRef(mId, &mResource))
        return 0;
    mFound = true;
    RParticle* particle = EStorableCast<RParticle>(mResource);
    if (!particle || !particle->GetRecord())
        return 1;
    const RParticleData description(particle->GetRecord());
    char name[16];
    std::snprintf(name, sizeof name, "0x%x", unsigned(mId));

    EIEmitterInstance* instance = new EIEmitterInstance();
    if (!instance)
        return 1;
    const u32 flags = description.Flags();
    const bool effectKind = (flags & (kSecondKind | kFirstKind)) != 0;
    s32 made;
    if (flags & kSecondKind)
        made = instance->InitModelSetParticles(name, nullptr, description);
    else if (flags & kFirstKind)
        made = instance->InitModelParticles(name, nullptr, description);
    else
        made = instance->Init(name, nullptr, description);
    if (made == -1) {
        delete instance;
        return 1;
    }
    mInstance = instance;
    instance->AttachToSystem(effectKind ? modelspsys : globalpsys, true, mLevel);
    // The instance's end gives the description back: the reference is the end's from now on.
    instance->SetCallbackData(&ReleaseEmitterResource, uintptr_t(mResource));
    // Not stepped until the first transform places it.
    instance->SetEmitterFlags(kEmitterActive, false);
    return 1;
}

s32 ObjectEffectAttachment::CreateEffectEmitter()
{
    if (mEmitter)
        return 1;
    if (!mResource && !gEffectsEmitterSet.LookupAndRef(mId, &mResource))
        return 0;
    REffectsEmitter* effect = EStorableCast<REffectsEmitter>(mResource);
    if (!effect)
        return 0;
    // The emitter starts at the attachment's matrix; its placement words stay 0 (no sort priority, drawn at
    // its own position, in the order table).
    EEmitterPlacement placement{};
    placement.transform = mMatrix;
    mEmitter = EParticleManager::Get()->CreateEmitter(effect, &placement);
    if (!mEmitter)
        return 0;
    // Neither stepped nor drawn until the first transform places it.
    mEmitter->controlFlags &= ~(EmitterControl::kUpdated | EmitterControl::kDrawn);
    return 1;
}

void ObjectEffectAttachment::SetTransform(const EMatrix4& matrix, const f32* sphere)
{
    if (mKind == kKindDescription && mInstance) {
        mInstance->SetEmitterFlags(kEmitterActive, true);
        if (sphere) {
            const f32 box[6] = {sphere[0] - sphere[3], sphere[1] - sphere[3], sphere[2] - sphere[3],
                                sphere[0] + sphere[3], sphere[1] + sphere[3], sphere[2] + sphere[3]};
            mInstance->SetBounds(box);
        }
        RParticle* particle = EStorableCast<RParticle>(mResource);
        const RParticleData description(particle ? particle->GetRecord() : nullptr);
        EMatrix4 emitter;
        PlaceDescription(description, matrix, &emitter);
        mInstance->SetEmitterMatrix(emitter.m);
    } else if (mKind == kKindEffect && mEmitter) {
        mEmitter->controlFlags |= EmitterControl::kUpdated | EmitterControl::kDrawn;
        mEmitter->SetTransform(matrix);
    }
}

void ObjectEffectAttachment::PlaceDescription(const RParticleData& description, const EMatrix4& matrix, EMatrix4* out)
{
    const u32 flags = description.Flags();
    EMatrix4 local;
    for (u32 i = 0; i < 16; ++i)
        local.m[i] = description.Transform(i);
    if (!(flags & kKeepsOffset))
        local.m[12] = local.m[13] = local.m[14] = 0.0f;
    EMatrix4 placed = matrix;
    if (!(flags & kTurnsWithModel))
        DropTurn(placed);
    EMatrix4::Multiply(*out, local, placed);
}

void ObjectEffectAttachment::SetIntensity(f32 alpha)
{
    if (mKind == kKindDescription && mInstance)
        mInstance->SetEmitterFlags(kEmitterVisible, !(alpha < kVisibleAlpha));
    else if (mKind == kKindEffect && mEmitter)
        mEmitter->opacity = alpha;
}

// ---- The set ----------------------------------------------------------------------------------------------

ObjectEffectAttachmentSet::~ObjectEffectAttachmentSet() { Clear(); }

void ObjectEffectAttachmentSet::Clear()
{
    for (ObjectEffectAttachment* attachment : mAttachments)
        delete attachment;
    mAttachments.clear();
    if (mResource)
        gEffectsAttachmentSet.Release(mResource, true);
    mResource = nullptr;
}

bool ObjectEffectAttachmentSet::Load(const EMatrix4& matrix, u32 effectsId)
{
    Clear();
    if (effectsId == 0)
        return false;
    // Without waiting: a resource still to be loaded fails this set, and the model builds it again later.
    EResource* resource = gEffectsAttachmentSet.Get(effectsId);
    mResource = EStorableCast<REffectsAttachment>(resource);
    if (!mResource) {
        if (resource)
            gEffectsAttachmentSet.Release(resource, true);
        return false;
    }
    const EVector<REffectsAttachment::Record>& records = mResource->records;
    for (u32 i = 0; i < records.Count(); ++i) {
        const REffectsAttachment::Record& record = records[i];
        if (record.value == 0 || (record.a & ObjectEffectAttachment::kKindMask) > ObjectEffectAttachment::kKindEffect)
            continue;
        if (ObjectEffectAttachment* attachment = new ObjectEffectAttachment(matrix, record, i, mLevel))
            mAttachments.push_back(attachment);
    }
    if (mAttachments.empty()) {
        Clear();
        return false;
    }
    return true;
}

void ObjectEffectAttachmentSet::Update(const EAnimPlayer& player, const EMatrix4& matrix, const f32* sphere, f32 alpha)
{
    for (ObjectEffectAttachment* attachment : mAttachments) {
        if (!attachment->EnsureCreated())
            continue;
        const s32 bone = attachment->GetBone();
        EMatrix4 transform;
        if (bone < 0) {
            transform = matrix;
        } else if (player.GetCharacter() && u32(bone) < player.GetBoneCount() && player.GetBoneMatrices()) {
            // The posed bone carries the model's matrix already.
            player.GetBoneMatrix(bone, transform);
        } else {
            continue;   // no skeleton, or a bone past it: left where it is
        }
        attachment->SetTransform(transform, sphere);
        attachment->SetIntensity(alpha);
    }
}

ObjectEffectSet* ObjectEffectAttachmentSet::Build(u32 effectsId, const EMatrix4& matrix, ERLevel* level)
{
    ObjectEffectAttachmentSet* set = new ObjectEffectAttachmentSet(level);
    if (set && !set->Load(matrix, effectsId)) {
        delete set;
        return nullptr;
    }
    return set;
}
