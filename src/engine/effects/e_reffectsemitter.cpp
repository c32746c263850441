/*
 * Loads stored emitter blocks, holds the texture each one names, and checks sequencer headers.
 * Reading goes through ReadPayload, which drops the old state, checks header and length, fills one
 * heap block and then takes the texture whose id lies in that block. ReleaseDependencies gives
 * back only the texture, so either acquire method can later take it again by rereading the id.
 * That lookup relies on the block and on the recorded size, so both must be in place first.
 */
#include "effects/e_reffectsemitter.h"

#include "base/e_endian.h"
#include "io/e_payloadreader.h"
#include "io/e_resourceheader.h"
#include "memory/e_heap.h"
#include "resource/e_resourcesets.h"

E_STORABLE_DEFINE(REffectsEmitter, EResource, 1)
E_STORABLE_DEFINE(REffectsSequencer, EResource, 1)

// ---- REffectsEmitter -----------------------------------------------------------------------------------

REffectsEmitter::REffectsEmitter() : mDescription(nullptr), mBlock(nullptr), mTexture(nullptr), mReloaded(0) {}

REffectsEmitter::~REffectsEmitter() { FreeData(); }

void REffectsEmitter::InstallReaders()
{
    gEffectsEmitterSet.SetReader(&EReadPayloadKind<REffectsEmitter>);
    gEffectsSequencerSet.SetReader(&EReadPayloadKind<REffectsSequencer>);
}

// The size must reach 340 (336 + 4): a 339-byte payload answers 0, which the acquire methods treat
// as having no texture.
u32 REffectsEmitter::GetTextureId() const
{
    // A payload too short to hold the id has none (reading it would run past the block).
    if (!mBlock || GetSize() < kTextureIdOffset + 4)
        return 0;
    return EBE::Read32(mBlock + kTextureIdOffset);
}

void REffectsEmitter::FreeData()
{
    ReleaseDependencies();
    if (mBlock) {
        EHeap::GetMainHeap()->Free(mBlock);
        mBlock = nullptr;
        mDescription = nullptr;
    }
}

void REffectsEmitter::ReleaseDependencies()
{
    if (mTexture) {
        mTexture->Release();
        mTexture = nullptr;
    }
}

// Clears the pointer without releasing it, so a texture still held must be released first;
// ReadPayload does so through FreeData.
void REffectsEmitter::AcquireDependencies()
{
    mTexture = nullptr;
    if (const u32 id = GetTextureId())
        mTexture = gTextureSet.GetAndWait(id);
}

bool REffectsEmitter::TryAcquireDependencies()
{
    const u32 id = GetTextureId();
    if (id == 0)
        return true;
    // Looked up into a local, so a failed lookup leaves mTexture as it was.
    EResource* texture = nullptr;
    if (!gTextureSet.LookupAndRef(id, &texture))
        return false;
    mTexture = texture;
    return true;
}

void REffectsEmitter::Reload(EStream* stream)
{
    if (!stream)
        return;
    FreeData();
    ReadPayload(stream);
    mReloaded = 1;
}

bool REffectsEmitter::ReadPayload(EStream* stream)
{
    FreeData();
    if (!stream)
        return false;
    EResourceHeader header;
    if (!header.Read(*stream, ESignature("EEMT"), 1, 1))
        return false;
    const u32 size = header.mPayloadSize;
    SetSize(size);
    EPayloadReader in(*stream, size);
    // Compared before allocating, so a stored size larger than the remaining data never reaches
    // the heap.
    if (size > in.Left())
        return false;
    mBlock = static_cast<u8*>(EHeap::GetMainHeap()->AllocAligned(size ? size : 1, 64));
    if (!mBlock)
        return false;   // nothing is read into a block that could not be had
    // A payload that ends before the description has none (a pointer past the block would be handed out).
    mDescription = size > kDescriptionOffset ? mBlock + kDescriptionOffset : nullptr;
    if (!in.Bytes(mBlock, size)) {
        // Also clears mDescription, which already points into the block.
        FreeData();
        return false;
    }
    AcquireDependencies();
    return true;
}

// ---- REffectsSequencer ---------------------------------------------------------------------------------

bool REffectsSequencer::ReadPayload(EStream* stream)
{
    if (!stream)
        return false;
    EResourceHeader header;
    if (!header.Read(*stream, ESignature("ESEQ"), 1, 1))
        return false;
    SetSize(header.mPayloadSize);
    return true;
}

void REffectsSequencer::Reload(EStream* stream)
{
    if (stream)
        ReadPayload(stream);
}
