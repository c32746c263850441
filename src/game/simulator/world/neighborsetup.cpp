// Set-up of neighbour values: the random person values of a new neighbour and the relationship ranges read
// from the global source's behaviour constants (see neighbor.h).
#include "simulator/world/neighbor.h"

#include "foundation/random.h"
#include "simulator/objectdata/behaviorconstants.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/typemapset.h"
#include "simulator/world/relationshiptuning.h"

namespace {

constexpr s32 kRandomFields[] = {46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 76, 77, 78, 79};
constexpr s32 kRandomFieldCount = s32(sizeof kRandomFields / sizeof kRandomFields[0]);

// Upper limits of the four bands, each band starting one above the previous limit, and the values per band.
constexpr s32 kBandLimits[] = {299, 499, 799, 1000};
constexpr s32 kBandCounts[] = {3, 3, 5, 3};

constexpr u16 kRelationshipConstants = 306;
constexpr u32 kRelationshipConstantCount = 20;

} // namespace

void Neighbor::RandomizePersonValues(s16* personData)
{
    if (!personData)
        return;
    s32 values[kRandomFieldCount];
    s32 drawn = 0;
    s32 low = 0;
    for (s32 band = 0; band < 4; ++band) {
        const u32 width = u32(kBandLimits[band] - low + 1);
        for (s32 n = 0; n < kBandCounts[band]; ++n)
            values[drawn++] = s32(Random::Next() % width) + low;
        low = kBandLimits[band] + 1;
    }
    // Deal the values in drawn order to the remaining fields picked at random.
    s32 remaining[kRandomFieldCount];
    for (s32 i = 0; i < kRandomFieldCount; ++i)
        remaining[i] = kRandomFields[i];
    for (s32 k = kRandomFieldCount, next = 0; k > 0; --k, ++next) {
        const s32 r = s32(Random::Next() % u32(k));
        personData[remaining[r]] = s16(values[next]);
        remaining[r] = remaining[k - 1];
    }
}

bool Neighbor::LoadRelationshipRanges(RelationshipTuning& out)
{
    const s32 global = GetGlobalResFileIndex();
    TypeMapSet* cache = gObjectDatabase && global >= 0 ? gObjectDatabase->GetResFileCache(global) : nullptr;
    QdBcon* constants = cache ? cache->GetConstants(kRelationshipConstants) : nullptr;
    if (!constants || constants->GetCount() < kRelationshipConstantCount)
        return false;
    for (u32 k = 1; k <= 9; ++k) {
        // Pairs 7 and 8 are stored the other way round.
        const u32 pair = k == 7 ? 8 : k == 8 ? 7 : k;
        out.low[pair] = constants->GetValue(2 * k - 2);
        out.high[pair] = constants->GetValue(2 * k - 1);
    }
    out.threshold[0] = constants->GetValue(19);   // with pair 9
    out.threshold[1] = constants->GetValue(18);   // with pair 8
    return true;
}
