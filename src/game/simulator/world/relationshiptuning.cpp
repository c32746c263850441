// Relationship tuning and random personality (see simulator/world/relationshiptuning.h).
#include "simulator/world/relationshiptuning.h"

#include "foundation/random.h"
#include "simulator/world/neighbor.h"

namespace {

// Enemy, disliked, neutral, (unused 5), friend, good friend, best friend, in love; classes 0, 1 and 5 are
// never chosen by the classification but keep bounds of their own.
constexpr RelationshipTuning kStartingTuning = {
    {-100, -100, -100, -50, -10, 0, 20, 50, 70, 70},
    {-100, -100, -51, -11, 19, 0, 49, 100, 100, 100},
    {3, 3}};

bool sLoaded = false;
RelationshipTuning sRelationshipTuning = kStartingTuning;

} // namespace

const RelationshipTuning& LoadRelationshipTuning()
{
    if (!sLoaded) {
        sLoaded = true;
        Neighbor::LoadRelationshipRanges(sRelationshipTuning);   // keeps the values below without constants
    }
    return sRelationshipTuning;
}

void RandomizePersonality(s16* personData)
{
    for (s32 field = 2; field <= 7; ++field)
        personData[field] = s16(Random::Next() % 1001);
}

void ResetRelationshipTuning()
{
    sRelationshipTuning = kStartingTuning;
    sLoaded = false;
}
