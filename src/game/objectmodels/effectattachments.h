// Effect attachments: the particle effects an object model carries (steam over a pot, sparks from a broken
// appliance, bubbles in a fish tank).
//
// A graphic state names an "effectsAttachments" resource (effects/e_reffectsattachment.h): a list of
// 8-byte records, each naming one emitter and where it sits:
//   byte 0   bit 7 a flag kept and not used further; bits 0-6 the kind: 0 an emitter description of the
//            "emitters" set, shown by an emitter instance in the level; 1 an effect emitter of the
//            "effectsEmitters" set, run by the particle manager. Records of another kind are skipped.
//   byte 1   the bone the emitter follows (signed); negative: the model's own origin
//   bytes 2-3 a value kept and not used further
//   bytes 4-7 the emitter's resource id; 0: the record is skipped
// The record count comes from the resource's payload size (the reader guards it).
//
// `ObjectEffectAttachmentSet` loads one such resource and owns one `ObjectEffectAttachment` per listed
// emitter. Each attachment keeps the bone of its own record from construction: skipped records make no
// attachment, so the i-th attachment is not the i-th record.
//
// Emitters are made lazily: an attachment whose description or effect is not resident yet makes it in a later
// frame. Each frame, after the model's groups are drawn, the set places every emitter at its bone (once the
// model's skeleton is posed) or at the model, hands it the model's bounding sphere, and shows it only while
// the model's view alpha reaches 0.005 (an effect emitter takes the alpha as its opacity).
//
// Ending: an emitter instance is handed to the particle system, which lets its particles run out and then
// gives the description back to "emitters"; an effect emitter is stopped and asked to delete itself once
// finished. Every reference an attachment takes is given back.
//
// Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"
#include "effects/e_reffectsattachment.h"
#include "math/e_matrix.h"
#include "objectmodels/objectmodel.h"

class EAnimPlayer;
class EIEmitterInstance;
class RParticleData;
class EParticleEmitter;
class EResource;
class ERLevel;

class ObjectEffectAttachment {
public:
    static constexpr u8  kKindMask = 0x7F;
    static constexpr u8  kRecordFlag = 0x80;
    static constexpr u32 kKindDescription = 0;          // "emitters": an emitter instance
    static constexpr u32 kKindEffect = 1;               // "effectsEmitters": a particle-manager emitter
    // Emitter flags of an emitter instance.
    static constexpr u32 kEmitterActive = 0x2;
    static constexpr u32 kEmitterVisible = 0x4;
    static constexpr u32 kEmitterStopped = 0x8;
    static constexpr u32 kEmitterReleased = 0x4000;
    // Description flags.
    static constexpr u32 kSecondKind = 0x2000000;       // a model chosen per particle
    static constexpr u32 kFirstKind = 0x200000;         // one model per particle
    static constexpr u32 kTurnsWithModel = 0x10000;     // else the emitter stays upright
    static constexpr u32 kKeepsOffset = 0x8000;         // else the description's translation is dropped
    static constexpr f32 kVisibleAlpha = 0.005f;

    static void* operator new(std::size_t size) noexcept;   // main heap, 16-byte aligned; null when full
    static void  operator delete(void* block);

    // Copies the matrix and the record, takes the emitter's resource (waiting for it) and tries to make the
    // emitter; an emitter instance joins `level`.
    ObjectEffectAttachment(const EMatrix4& matrix, const REffectsAttachment::Record& record, u32 recordIndex,
                           ERLevel* level);
    ~ObjectEffectAttachment();
    ObjectEffectAttachment(const ObjectEffectAttachment&) = delete;
    ObjectEffectAttachment& operator=(const ObjectEffectAttachment&) = delete;

    // 1 when the emitter exists, was just made, or its description could not be set up (nothing more is
    // tried); 0 while its resource is not resident or the particle manager makes no emitter.
    s32  EnsureCreated();
    // An emitter instance: active, bounded by the sphere, at the description's matrix times `matrix` (see
    // the flags above). An effect emitter: updated and drawn at `matrix`.
    void SetTransform(const EMatrix4& matrix, const f32* sphere);
    void SetIntensity(f32 alpha);
    // Where an emitter instance of the description stands at `matrix`: the description's local matrix (its
    // translation only with kKeepsOffset) times the matrix (its turn only with kTurnsWithModel). The
    // characters' attached effects place theirs the same way.
    static void PlaceDescription(const RParticleData& description, const EMatrix4& matrix, EMatrix4* out);

    u32                GetKind() const { return mKind; }
    s32                GetBone() const { return mBone; }
    u32                GetRecordIndex() const { return mRecordIndex; }
    u32                GetId() const { return mId; }
    u16                GetValue() const { return mValue; }
    u8                 GetFlag() const { return mFlag; }
    const EMatrix4&    GetMatrix() const { return mMatrix; }
    EIEmitterInstance* GetInstance() const { return mInstance; }
    EParticleEmitter*  GetEmitter() const { return mEmitter; }

private:
    s32  CreateInstance();
    s32  CreateEffectEmitter();

    EMatrix4           mMatrix;
    u16                mValue = 0;
    u8                 mFlag = 0;
    s32                mBone = -1;
    u32                mRecordIndex = 0;
    EIEmitterInstance* mInstance = nullptr;
    EParticleEmitter*  mEmitter = nullptr;
    u32                mId = 0;
    u32                mKind = 0;
    EResource*         mResource = nullptr;   // one reference, until the emitter instance's end takes it
    bool               mFound = false;        // the description was looked at (made or not)
    ERLevel*           mLevel = nullptr;
};

class ObjectEffectAttachmentSet : public ObjectEffectSet {
public:
    explicit ObjectEffectAttachmentSet(ERLevel* level) : mLevel(level) {}
    ~ObjectEffectAttachmentSet() override;   // destroys every attachment, gives the resource back

    // Destroys what the set held, then takes the resource (without waiting) and makes an attachment for each
    // record of kind 0 or 1 with an emitter id. False when the id is 0, the resource is not resident, or no
    // attachment was made (the resource is then given back).
    bool Load(const EMatrix4& matrix, u32 effectsId);
    // Each frame after the model's draw: every attachment that has its emitter is placed and faded.
    void Update(const EAnimPlayer& player, const EMatrix4& matrix, const f32* sphere, f32 alpha) override;

    // The model's builder: a loaded set in the model's level, or null.
    static ObjectEffectSet* Build(u32 effectsId, const EMatrix4& matrix, ERLevel* level);

    u32                     GetCount() const { return u32(mAttachments.size()); }
    ObjectEffectAttachment* GetAttachment(u32 i) const { return i < mAttachments.size() ? mAttachments[i] : nullptr; }
    REffectsAttachment*     GetResource() const { return mResource; }

private:
    void Clear();

    ERLevel*                             mLevel;
    REffectsAttachment*                  mResource = nullptr;   // one reference
    std::vector<ObjectEffectAttachment*> mAttachments;
};
