// Particle description resources ("emitters" set): one fixed-size record of particle parameters that the
// particle renderer interprets, and the model or shader resources the particles are drawn with.
//
// The record (1420 bytes, big-endian as stored, kept in the set's heap) names its dependencies by decimal
// text; reading resolves them: each dependency word of the record then holds the console address (EAddr32)
// of the resource, which the particle renderer reads. While the particle resource is cached unused the
// words hold the numeric ids instead, and taking it again turns them back into addresses.
//
// Record fields the resource reads: 220 the single dependency's id as text (then its address); 264 flags:
// bit 21 one model, else bit 25 several models, neither one shader; 360 the model count (at most 8); slot i
// at 364 + 132 i (i < 8): the model id as text, then the word that holds its address or id.
//
// The "emitters" set (gEmitterSet) keeps unused effects (KeepUnused answers 1 for every one) and makes
// them with this kind's reader, installed at start-up; an effect whose memory the set's heap cannot give is
// not made (the reader answers null and the loader reports the failure).
//
// Stored forms: a resource header "PART" version 14 and at most 1420 bytes of record; or, without a header,
// 16 bytes not interpreted, a u32 total size t, then t bytes: a NUL-terminated name and the record.
#pragma once

#include "resource/e_resource.h"

class RParticle : public EResource {
    E_STORABLE_DECLARE(RParticle)

public:
    static constexpr u32 kRecordSize = 1420;
    static constexpr u32 kSlots = 8;
    static constexpr u32 kSingleIdOffset = 220;
    static constexpr u32 kFlagsOffset = 264;
    static constexpr u32 kCountOffset = 360;
    static constexpr u32 kSlotOffset = 364;
    static constexpr u32 kSlotBytes = 132;
    static constexpr u32 kOneModel = 0x00200000;
    static constexpr u32 kSeveralModels = 0x02000000;

    // Particle resources live in the emitters set's heap, 8-byte aligned; null when it has no room.
    static void* operator new(size_t size) noexcept;
    static void  operator delete(void* block) noexcept;
    static void* operator new(size_t, void* place) noexcept { return place; }   // construct in place

    RParticle();
    ~RParticle() override;

    static void InstallReader();

    bool ReadPayload(EStream* stream, u32 size);   // false: no record, or the stored form does not fit
    void FreeData();

    void Reload(EStream* stream) override;
    void ReleaseDependencies() override;
    void AcquireDependencies() override;
    bool TryAcquireDependencies() override;

    const u8*  GetRecord() const { return mRecord; }
    s32        GetCount() const { return mCount; }
    EResource* GetDependency(u32 i) const { return i < kSlots ? mDependencies[i] : nullptr; }

private:
    bool ReadRecord(EStream& stream, u32 size);    // either stored form, into the existing record
    EResourceSet& DependencySet() const;           // by the flags: models or shaders
    void SetWord(u32 offset, u32 value);

    u8*        mRecord;                            // the set's heap, 16-byte aligned
    s32        mCount;                             // dependency slots in use, 0 to 8
    EResource* mDependencies[kSlots];              // one reference each
};

// Gives one reference to a particle effect back to the emitters set, which keeps every effect loaded when
// its last reference goes: the effect waits on the set's purge list and the next request for its id takes
// it again. Its word form is an emitter's end callback with the effect as the end word (0: nothing).
void ReleaseEmitterResource(uintptr_t effect);
