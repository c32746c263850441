// The relationship tuning and the random personality of the behaviour layer, as far as neighbour records use
// them.
//
// `LoadRelationshipTuning` gives the lowest and highest daily relationship value of classes 0 to 9 and the
// two level thresholds that make class 9 and class 8, read on first use from behaviour constants 306 of the
// global source (`Neighbor::LoadRelationshipRanges`); without those constants they keep their starting
// values. `RandomizePersonality` writes random values 0..1000 into the personality fields 2..7 of a record's
// person data from the game's random numbers. Application thread only.
#pragma once

#include "base/e_types.h"

struct RelationshipTuning {
    s32 low[10];           // lowest daily value of each class, inclusive
    s32 high[10];          // highest daily value of each class, inclusive
    s32 threshold[2];      // level 5 for class 9, level 6 for class 8
};

const RelationshipTuning& LoadRelationshipTuning();   // loaded on first use
void RandomizePersonality(s16* personData);

// Back to the starting values, to be loaded again at the next use (a new global source).
void ResetRelationshipTuning();
