// The program-wide scratch interaction of autonomy and the switch that points the trees at it.
//
// `ScratchInteraction` is one editable interaction entry, made at program start with the entry's defaults.
// While `DynamicAdvertCapture` is 1 (autonomy sets it only around the availability test of an interaction
// whose advertisements are written by its own check tree), the advertisement operand scopes of the behaviour
// trees address the motive advertisements of this entry, so that the check tree can leave the values it
// wants to be scored with. At any other time the flag is 0. Application thread only.
#pragma once

#include "base/e_types.h"
#include "simulator/objectdata/interactiontable.h"

extern u32 DynamicAdvertCapture;
extern Permanent<InteractionRecord> ScratchInteraction;
