// Effect emitter and sequencer resources ("effectsEmitters" and "effectsSequencers" sets).
//
// `REffectsEmitter` keeps one emitter description exactly as stored, for the particle manager to turn into
// running emitters, and holds the texture the description names (one reference, from reading until it is
// destroyed: its set does not cache unused emitters). `REffectsSequencer` carries no data: reading one
// checks its header and records its size.
//
// Stored forms, behind a resource header:
//   "EEMT" version 1: the payload block; its first 144 bytes are not the resource's, the description starts
//   at byte 144, and the description's big-endian u32 at its offset 192 (block offset 336) is the id of a
//   texture of the "textures" set, 0 for none.
//   "ESEQ" version 1: the payload is not read.
#pragma once

#include "resource/e_resource.h"

class ERTexture;

class REffectsEmitter : public EResource {
    E_STORABLE_DECLARE(REffectsEmitter)

public:
    static constexpr u32 kDescriptionOffset = 144;
    static constexpr u32 kTextureIdOffset = 336;   // in the block

    REffectsEmitter();
    ~REffectsEmitter() override;

    static void InstallReaders();                  // the emitter and sequencer sets' readers

    bool ReadPayload(EStream* stream);             // false: no header, no block, or a short payload
    void FreeData();
    u32  GetTextureId() const;                     // 0 without a description or a payload too short to hold one

    void Reload(EStream* stream) override;
    void ReleaseDependencies() override;
    void AcquireDependencies() override;
    bool TryAcquireDependencies() override;

    const u8*  GetDescription() const { return mDescription; }
    const u8*  GetBlock() const { return mBlock; }
    EResource* GetTexture() const { return mTexture; }
    u32        WasReloaded() const { return mReloaded; }

private:
    u8*        mDescription;   // mBlock + 144
    u8*        mBlock;         // MainHeap, 64-byte aligned
    EResource* mTexture;       // one reference held
    u32        mReloaded;
};

class REffectsSequencer : public EResource {
    E_STORABLE_DECLARE(REffectsSequencer)

public:
    bool ReadPayload(EStream* stream);             // false: no "ESEQ" version 1 header
    void Reload(EStream* stream) override;
};
