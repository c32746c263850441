// Stand-in for the balloon record of the lot presentation: one balloon shown over an object.
//
// A balloon is an entry of the game registry's display list and of a simulation object's balloon list (the
// first one is the one used); the object advances each of its balloons by one simulation tick after its tree
// yielded. A balloon made from an object's routing-slot set takes its priority, kind code (bit 0x20 marks it
// to hide), scale, effect id, secondary icon id and flag word from the set's record and belongs to that
// object; it is not showing and its three state words are 0. The real record (timers, icons and drawing)
// comes with the lot presentation; until then a balloon keeps its id and counts its ticks. Application
// thread only.
#pragma once

#include "base/e_types.h"

class WorldObjectImpl;

class Balloon {
public:
    explicit Balloon(u32 id = 0) : id(id) {}
    void    Tick() { ++ticks; }

    u32 id;
    u32 ticks = 0;   // stand-in: the ticks run

    WorldObjectImpl* owner = nullptr;   // the object whose list holds the balloon
    s32 priority = 0;
    s32 kindCode = 0;
    f32 scale = 1.0f;
    u32 effectId = 0;
    u32 secondaryIconId = 0;
    u32 flags = 0;
    u32 showing = 0;
    u32 state[3] = {0, 0, 0};
};
