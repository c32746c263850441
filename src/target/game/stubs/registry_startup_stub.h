// Stand-ins for what the game registry's start runs that later work builds: the interpreter's primitive
// profiling state and its block of object records, and the default male character description.
//
// Until they come, each records its call in the stand-in trace ("ResetPrimitiveProfiling", ...) and does no
// more. Application thread only.
#pragma once

#include "base/e_types.h"

struct KinDescription;

// The interpreter's primitive profiling state, reset at every start.
void ResetPrimitiveProfiling();

// The interpreter's block of four object records with a 256-unit text buffer and a character description,
// made once per program run.
struct ObjectRecordBlock {
    static constexpr u32 kRecords = 4;
    static constexpr u32 kTextUnits = 256;
    u32             records[kRecords][4];
    char16_t        text[kTextUnits];
    KinDescription* description;
};
ObjectRecordBlock* CreateObjectRecordBlock();

// The default description of a gender (create-a-character); the stand-in marks the description's first byte
// with 1 for male and 2 for female.
void InitKinDescriptionForGender(KinDescription* description, u32 male);
