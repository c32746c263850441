// Field reads of a particle description record.
#include "effects/e_particledata.h"

#include "base/e_endian.h"

f32 RParticleData::F32(u32 offset) const { return mRecord ? EBE::ReadF32(mRecord + offset) : 0.0f; }

u32 RParticleData::U32(u32 offset) const { return mRecord ? EBE::Read32(mRecord + offset) : 0; }

// The stored count is the resource's word: anything past the entries the record holds would read beyond it.
u32 RParticleData::EntryCount() const
{
    const s32 stored = StoredEntryCount();
    return stored <= 0 ? 0 : stored > s32(kMaxEntries) ? kMaxEntries : u32(stored);
}

u32 RParticleData::EntryAddress(u32 i) const { return i < EntryCount() ? U32(kEntryOffset + kEntryBytes * i) : 0; }

f32 RParticleData::EntryWeight(u32 i) const
{
    return i < EntryCount() ? F32(kEntryOffset + kEntryBytes * i + 32) : 0.0f;
}
