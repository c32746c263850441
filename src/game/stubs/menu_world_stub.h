// Stand-in for the simulation objects, the people and the characters as the interaction menu uses them
// beyond the object and person stand-ins: whether a person can run a route query to a fine point, whether an
// object accepts standing at one; the drawn model instance and its owner object are the characters' instance
// base (characters/kininstance.h).
//
// The real answers come with the interpreter's objects, the people's routing and the characters. Until then
// the two placement questions answer `sCanQuery` and `sAccepts` and record every point they were asked about.
// Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"
#include "base/e_ring.h"
#include "characters/kininstance.h"   // the drawn model instance and its owner

class WorldObjectImpl;

struct PlacementQuestion {
    WorldObjectImpl* object;
    s16              fineX;
    s16              fineY;
    s32              level;
};

namespace PersonRouting {
// Whether the person can place a route query at the fine point.
bool CanQueryAt(WorldObjectImpl* person, s16 fineX, s16 fineY, s32 level);
extern bool sCanQuery;
extern ERing<PlacementQuestion> sQueries;
} // namespace PersonRouting

namespace ObjectPlacement {
// Whether the object accepts standing at the fine point.
bool Accepts(WorldObjectImpl* object, s16 fineX, s16 fineY, s32 level);
extern bool sAccepts;
extern ERing<PlacementQuestion> sQuestions;
} // namespace ObjectPlacement
