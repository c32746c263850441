#include "effects/e_rparticle.h"

#include <cstring>

#include "base/e_endian.h"
#include "io/e_payloadreader.h"
#include "io/e_resourceheader.h"
#include "memory/e_heap.h"
#include "resource/e_resourcesets.h"
#include "sdk_memory.h"
#include "text/e_scan.h"

E_STORABLE_DEFINE(RParticle, EResource, 0)

namespace {

constexpr u32 kOldPrefixBytes = 20;
constexpr u32 kSingleIdBytes = RParticle::kFlagsOffset - RParticle::kSingleIdOffset;

// A decimal id stored as text in a field of the record; the field need not hold its own NUL.
u32 IdFromText(const u8* field, u32 fieldBytes)
{
    char text[RParticle::kSlotBytes + 1] = {};
    std::memcpy(text, field, fieldBytes < RParticle::kSlotBytes ? fieldBytes : RParticle::kSlotBytes);
    return u32(EAtoi(text));
}

u32 AddressOf(const EResource* resource) { return resource ? ToAddr32(resource) : 0; }

} // namespace

void* RParticle::operator new(size_t size) noexcept { return gEmitterSet.Alloc(u32(size), 8); }

void RParticle::operator delete(void* block) noexcept { gEmitterSet.Free(block); }

RParticle::RParticle() : mRecord(nullptr), mCount(0), mDependencies{} {}

RParticle::~RParticle() { FreeData(); }

void RParticle::InstallReader() { gEmitterSet.SetReader(&EReadPayloadKind<RParticle>); }

void RParticle::SetWord(u32 offset, u32 value) { EBE::Write32(mRecord + offset, value); }

EResourceSet& RParticle::DependencySet() const
{
    const u32 flags = EBE::Read32(mRecord + kFlagsOffset);
    if (flags & (kOneModel | kSeveralModels))
        return gModelSet;
    return gShaderSet;
}

void RParticle::FreeData()
{
    ReleaseDependencies();
    gEmitterSet.Free(mRecord);
    mRecord = nullptr;
}

void RParticle::ReleaseDependencies()
{
    if (!mRecord)
        return;
    for (s32 i = 0; i < mCount; ++i) {
        if (EResource* dependency = mDependencies[i]) {
            SetWord(kSlotOffset + kSlotBytes * u32(i), dependency->GetId());
            dependency->Release();
            mDependencies[i] = nullptr;
        }
    }
}

void RParticle::AcquireDependencies()
{
    if (!mRecord)
        return;
    EResourceSet& set = DependencySet();
    for (s32 i = 0; i < mCount; ++i) {
        const u32 word = kSlotOffset + kSlotBytes * u32(i);
        mDependencies[i] = set.GetAndWait(EBE::Read32(mRecord + word));
        SetWord(word, AddressOf(mDependencies[i]));
    }
}

bool RParticle::TryAcquireDependencies()
{
    if (!mRecord)
        return true;
    EResourceSet& set = DependencySet();
    EResource* taken[kSlots] = {};
    for (s32 i = 0; i < mCount; ++i) {
        const u32 id = EBE::Read32(mRecord + kSlotOffset + kSlotBytes * u32(i));
        // A slot without a dependency (id 0) has nothing to take; it stays null, as a load leaves it.
        if (id != 0 && !set.LookupAndRef(id, &taken[i])) {
            // What was taken so far goes back, last first.
            for (s32 k = i - 1; k >= 0; --k)
                if (taken[k])
                    taken[k]->Release();
            return false;
        }
    }
    for (s32 i = 0; i < mCount; ++i) {
        mDependencies[i] = taken[i];
        SetWord(kSlotOffset + kSlotBytes * u32(i), AddressOf(taken[i]));
    }
    return true;
}

bool RParticle::ReadRecord(EStream& stream, u32 size)
{
    EResourceHeader header;
    if (header.Read(stream, ESignature("PART"), 14, 14)) {
        EPayloadReader in(stream, header.mPayloadSize);
        if (header.mPayloadSize > in.Left())
            return false;
        // The record has room for 1420 bytes; anything stored beyond that is passed over.
        const u32 length = header.mPayloadSize < kRecordSize ? header.mPayloadSize : kRecordSize;
        SetSize(header.mPayloadSize);
        return in.Bytes(mRecord, length) && in.Skip(header.mPayloadSize - length);
    }
    // Without a header: 16 bytes, the total size t, then a NUL-terminated name and the record.
    EPayloadReader in(stream, size ? size : stream.Remaining());
    u8 prefix[kOldPrefixBytes];
    if (!in.Bytes(prefix, kOldPrefixBytes))
        return false;
    const u32 total = EBE::Read32(prefix + kOldPrefixBytes - 4);
    if (total > in.Left())
        return false;
    u8* block = static_cast<u8*>(EHeap::GetMainHeap()->Alloc(total ? total : 1));
    if (!block)
        return false;
    bool read = false;
    if (in.Bytes(block, total)) {
        if (const void* nul = std::memchr(block, 0, total)) {
            const u32 nameBytes = u32(static_cast<const u8*>(nul) - block) + 1;
            const u32 length = total - nameBytes;
            std::memcpy(mRecord, block + nameBytes, length < kRecordSize ? length : kRecordSize);
            SetSize(length);
            read = true;
        }
    }
    EHeap::GetMainHeap()->Free(block);
    return read;
}

bool RParticle::ReadPayload(EStream* stream, u32 size)
{
    FreeData();
    mCount = 0;
    if (!stream)
        return false;
    mRecord = static_cast<u8*>(gEmitterSet.Alloc(kRecordSize, 16));
    if (!mRecord)
        return false;   // the resource then has no record
    std::memset(mRecord, 0, kRecordSize);
    if (!ReadRecord(*stream, size))
        return false;

    const u32 flags = EBE::Read32(mRecord + kFlagsOffset);
    if (flags & kSeveralModels && !(flags & kOneModel)) {
        // Eight slots: a larger stored count (or a negative one) is held to what exists.
        const s32 stored = EBE::ReadS32(mRecord + kCountOffset);
        mCount = stored < 0 ? 0 : stored > s32(kSlots) ? s32(kSlots) : stored;
        for (s32 i = 0; i < mCount; ++i) {
            const u32 slot = kSlotOffset + kSlotBytes * u32(i);
            const u32 id = IdFromText(mRecord + slot, kSlotBytes);
            mDependencies[i] = id ? gModelSet.GetAndWait(id) : nullptr;
            SetWord(slot, AddressOf(mDependencies[i]));
        }
    } else {
        mCount = 1;
        EResourceSet& set = (flags & kOneModel) ? static_cast<EResourceSet&>(gModelSet) : gShaderSet;
        const u32 id = IdFromText(mRecord + kSingleIdOffset, kSingleIdBytes);
        mDependencies[0] = id ? set.GetAndWait(id) : nullptr;
        SetWord(kSingleIdOffset, AddressOf(mDependencies[0]));
        SetWord(kSlotOffset, AddressOf(mDependencies[0]));
    }
    return true;
}

void RParticle::Reload(EStream* stream)
{
    if (!stream || !mRecord)
        return;
    // The record is read over as it is; the ids are not parsed again, the dependencies held are written
    // back into their words.
    ReadRecord(*stream, stream->Remaining());
    for (s32 i = 0; i < mCount; ++i)
        SetWord(kSlotOffset + kSlotBytes * u32(i), AddressOf(mDependencies[i]));
}

void ReleaseEmitterResource(uintptr_t effect)
{
    if (effect)
        gEmitterSet.Release(reinterpret_cast<EResource*>(effect), true);
}
