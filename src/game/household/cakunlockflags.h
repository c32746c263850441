// The unlock flags of the body-parts catalogue: per gender, one flag byte for every catalogue part and every
// tattoo, saying whether the item is locked and whether it was unlocked lately (so the pickers can mark it).
//
// Parts are indexed by gender (0 female, 1 male), part category (0..31; 26..31 hold no parts) and part index
// 0..39; tattoos by gender, body region (0..7; 0..2 used) and item 0..29. A flag byte is 0x02 while locked,
// 0x04 while newly unlocked, 0x00 for an available item that is not new. An index above 39 (tattoos: 29)
// has no flag: it reads 0 and a clear is ignored. A gender, category or region outside the dimensions above
// reads 0 and changes nothing as well, rather than reaching past the arrays.
//
// `Reset` locks everything, then opens what carries unlock id 0 (available from the start). `UnlockItem`
// opens every part and tattoo of both genders whose unlock id in the catalogue is the one given; a goal
// completed in live mode does that with the new mark. The flags are stored with the player's family record
// (`Stream`): from family version 16 on, the 2560 part bytes then the 480 tattoo bytes, each in index order;
// an older record holds none, and a load of it resets the flags. Application thread only.
#pragma once

#include "base/e_types.h"

class Recon;

class CakUnlockFlags {
public:
    static constexpr u32 kGenders = 2;
    static constexpr u32 kCategories = 32;
    static constexpr u32 kPartsPerCategory = 40;
    static constexpr u32 kRegions = 8;
    static constexpr u32 kUsedRegions = 3;
    static constexpr u32 kTattoosPerRegion = 30;
    static constexpr u32 kUsedCategories = 26;       // the categories a catalogue holds
    static constexpr u32 kPartBytes = kGenders * kCategories * kPartsPerCategory;      // 2560
    static constexpr u32 kTattooBytes = kGenders * kRegions * kTattoosPerRegion;       // 480
    static constexpr u32 kFirstStoredVersion = 16;   // family records before it hold no flags
    static constexpr u8  kLocked = 0x02;
    static constexpr u8  kNew = 0x04;

    CakUnlockFlags() { Reset(); }

    void Reset();
    void UnlockItem(u32 unlockId, bool markNew);
    u8   GetPartFlags(u32 gender, u32 category, u32 index) const;
    u8   GetTattooFlags(u32 gender, u32 region, u32 item) const;
    void ClearPartNew(u32 gender, u32 category, u32 index);
    void ClearTattooNew(u32 gender, u32 region, u32 item);
    void Stream(Recon& recon, u32 version);

private:
    static void Open(u8& flags, bool markNew);
    u8*         PartAt(u32 gender, u32 category, u32 index);     // null outside the arrays
    u8*         TattooAt(u32 gender, u32 region, u32 item);

    u8 mParts[kGenders][kCategories][kPartsPerCategory];
    u8 mTattoos[kGenders][kRegions][kTattoosPerRegion];
};
static_assert(CakUnlockFlags::kPartBytes == 2560 && CakUnlockFlags::kTattooBytes == 480, "the stored flag blocks");
