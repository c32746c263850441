// Stand-in for the characters subsystem as the game registry uses it: the selected state of a person's
// drawn model, and (declared with the person's character services, whose classes these are) the shared
// resources of the drawn characters.
//
// The real classes come with the characters work. Until then each records what it is asked: the selected
// state of each model and the shared resources taken and given back. Application thread only.
#pragma once

#include "base/e_types.h"

// A person's drawn model, told when a player selects or deselects the person.
class KinModel {
public:
    static void SetSelected(KinModel* model, u32 on);
    u32     selected = 0;
    u32     changes = 0;
    // The model's placement row (its translation and w); (0, 0, 0, 1) until the model has been placed.
    f32     placement[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

// The shared state of the character instances (two shaders of the shared set, taken at game start when
// missing and given back at shutdown). Stand-in: records whether they are taken and how often they were.
struct KinSharedResources {
    static void Load();
    static void Release();
    static u32  sTaken;   // 1 while taken
    static u32  sLoads;
};

// The six shared character-animation records: cleared, their weights 1.0 (the arrival's finish resets
// them). Stand-in: counted.
struct KinAnimTables {
    static void Reset() { ++sResets; }
    static inline u32 sResets = 0;
};
