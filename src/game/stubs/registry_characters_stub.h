// Stand-in for the characters subsystem as the game registry uses it: the selected state of a person's
// drawn model and the point over a person's head.
//
// The real classes come with the characters work. Until then the model records the selected state it is
// given. Application thread only.
#pragma once

#include "base/e_types.h"

// A person's drawn model, told when a player selects or deselects the person.
class KinModel {
public:
    static void SetSelected(KinModel* model, u32 on);
    u32     selected = 0;
    u32     changes = 0;
};

