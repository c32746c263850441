// The unlock flags of the body-parts catalogue (see cakunlockflags.h).
#include "household/cakunlockflags.h"

#include <cstring>

#include "description/kinparts.h"
#include "simulator/core/recon.h"

void CakUnlockFlags::Reset()
{
    // The fill also covers categories 26..31 and regions 3..7, which UnlockItem does not visit, so
    // they stay locked. It must come before the unlock, which would otherwise be wiped out.
    std::memset(mParts, kLocked, sizeof mParts);
    std::memset(mTattoos, kLocked, sizeof mTattoos);
    UnlockItem(0, false);
}

// Without markNew an existing new mark is kept, not cleared: 0x02 opened with the mark becomes
// 0x04, and opening it again without the mark leaves 0x04.
void CakUnlockFlags::Open(u8& flags, bool markNew)
{
    flags = u8(flags & ~kLocked);
    if (markNew)
        flags = u8(flags | kNew);
}

// Every index is asked, not only those below a list's count: an index past a catalogue list answers unlock
// id 0, so unlocking id 0 opens the unused flags too, as they were stored.
void CakUnlockFlags::UnlockItem(u32 unlockId, bool markNew)
{
    // Several items can carry the same unlock id, so the search runs through the whole catalogue
    // of each gender instead of stopping at a match.
    for (u32 gender = 0; gender < kGenders; ++gender) {
        KinParts catalogue;
        catalogue.Load(gender);
        for (u32 category = 0; category < kUsedCategories; ++category)
            for (u32 index = 0; index < kPartsPerCategory; ++index)
                if (catalogue.GetUnlockId(category, s32(index)) == unlockId)
                    Open(mParts[gender][category][index], markNew);
        for (u32 region = 0; region < kUsedRegions; ++region)
            for (u32 item = 0; item < kTattoosPerRegion; ++item)
                if (catalogue.GetTattooUnlockId(s32(region), s32(item)) == unlockId)
                    Open(mTattoos[gender][region][item], markNew);
    }
}

// Bounds are the array's dimensions, not the used categories, so 26..31 still give a valid
// pointer. A negative index converted to u32 becomes huge and fails the check.
u8* CakUnlockFlags::PartAt(u32 gender, u32 category, u32 index)
{
    return gender < kGenders && category < kCategories && index < kPartsPerCategory ? &mParts[gender][category][index]
                                                                                      : nullptr;
}

u8* CakUnlockFlags::TattooAt(u32 gender, u32 region, u32 item)
{
    return gender < kGenders && region < kRegions && item < kTattoosPerRegion ? &mTattoos[gender][region][item]
                                                                                : nullptr;
}

u8 CakUnlockFlags::GetPartFlags(u32 gender, u32 category, u32 index) const
{
    const u8* flags = const_cast<CakUnlockFlags*>(this)->PartAt(gender, category, index);
    // The 0 for an outside index equals the value of an available item that is not new, so callers
    // cannot tell them apart.
    return flags ? *flags : 0;
}

u8 CakUnlockFlags::GetTattooFlags(u32 gender, u32 region, u32 item) const
{
    const u8* flags = const_cast<CakUnlockFlags*>(this)->TattooAt(gender, region, item);
    return flags ? *flags : 0;
}

void CakUnlockFlags::ClearPartNew(u32 gender, u32 category, u32 index)
{
    if (u8* flags = PartAt(gender, category, index))
        *flags = u8(*flags & ~kNew);
}

void CakUnlockFlags::ClearTattooNew(u32 gender, u32 region, u32 item)
{
    if (u8* flags = TattooAt(gender, region, item))
        *flags = u8(*flags & ~kNew);
}

void CakUnlockFlags::Stream(Recon& recon, u32 version)
{
    // Returning before any bytes are streamed leaves the stream position alone, since older
    // records have no flag block to skip. Only a load resets the flags; other modes leave them as
    // they are.
    if (version < kFirstStoredVersion) {
        if (recon.GetMode() == Recon::kLoad)
            Reset();
        return;
    }
    // Each array is streamed as one contiguous block with the last index running fastest, so
    // gender 1, category 0, part 0 is byte 1280. Changing a dimension or the order of these two
    // calls changes the stored layout.
    recon.StreamBytes(&mParts[0][0][0], kPartBytes);
    recon.StreamBytes(&mTattoos[0][0][0], kTattooBytes);
}
