// The player family record (see cakprogress.h).
#include "simulator/world/cakprogress.h"

#include <cstring>

#include "simulator/core/recon.h"
#include "simulator/core/reconlimits.h"

// The values, flag word and aspiration points start at 0 through their member initializers.
CakProgress::CakProgress(s32 familyNumber)
{
    SetNumber(familyNumber);
    mInventory.Clear();
    mTable.Clear();
}

CakProgress::~CakProgress() = default;

// Leaves the family number, goal lists and aspiration points untouched by its own steps.
void CakProgress::Reset()
{
    ResetValues();
    mTable.Clear();
    mInventory.Clear();
    mUnlockFlags.Reset();
    std::memset(mValues, 0, sizeof mValues);
    mFlagWord = 0;
}

s32 CakProgress::GetValue(s32 index) const { return index >= 0 && index < kValueCount ? mValues[index] : 0; }

// `out` may be null when only the range matters. Index 24 is the last valid one; 25 gives false
// and a null pointer.
bool CakProgress::GetValuePointer(s32 index, s16** out)
{
    const bool inside = index >= 0 && index < kValueCount;
    if (out)
        *out = inside ? &mValues[index] : nullptr;
    return inside;
}

// One routine loads and saves, so the order of the calls is the record's layout and must not
// change.
void CakProgress::Stream(Recon& recon, u32 version)
{
    Family::Stream(recon, version);
    if (recon.GetError() != 0)
        return;
    const bool load = recon.GetMode() == Recon::kLoad;
    // The inventory stops at a damaged entry: the rest of the record cannot be found, so the record fails.
    if (!mInventory.Stream(recon, version)) {
        // Reports the failure only when the inventory has not already left an error in the stream.
        if (load && recon.GetError() == 0)
            ReconLimits::FailShort(recon);
        return;
    }
    mTable.Stream(recon, version);
    mUnlockFlags.Stream(recon, version);
    recon.StreamShorts(mValues, kValueCount);
    if (version >= kFirstFlagWordVersion)
        recon.StreamWords(&mFlagWord, 1);
    else if (load)
        mFlagWord = 0;
}
