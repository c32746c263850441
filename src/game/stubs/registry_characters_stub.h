// Stand-in for the characters subsystem as the game registry uses it: the selected state of a person's
// drawn model and the point over a person's head.
//
// The real classes come with the characters work. Until then the model records the selected state it is
// given. Application thread only.
#pragma once

#include "base/e_types.h"

class WorldObjectImpl;

// A person's drawn model, told when a player selects or deselects the person.
class KinModel {
public:
    static void SetSelected(KinModel* model, u32 on);
    u32     selected = 0;
    u32     changes = 0;
    // The model's placement row (its translation and w); (0, 0, 0, 1) until the model has been placed.
    f32     placement[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

// The point over a person's head to which the character drives its player's selection marker (its
// tracked head point). Stand-in: where the person's marker stands (`KinMarker::StandPoint`, with the lot
// level's origin) raised to kKinHeadHeight. False for an object off the lot.
inline constexpr f32 kKinHeadHeight = 1.7f;
bool KinHeadPoint(const WorldObjectImpl* person, f32 out[3]);
