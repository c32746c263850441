// Stand-in for create-a-character's progress family: a family whose 'FAMI' chunk id is its number with bit
// 0x4000 set, so that a load tells it from a plain family.
//
// Create-a-character sits above the world; until it is built, this one adds no progress of its own: its
// four progress queries answer 0 like a plain family's. Application thread only.
#pragma once

#include "simulator/world/family.h"

class CakProgress : public Family {
public:
    s32 GetChunkId(s32 number) const override { return number | kProgressChunkBit; }
};
