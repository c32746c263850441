// Stand-in for the balloon record of the lot presentation: one balloon shown over an object.
//
// A balloon is an entry of the game registry's display list and of a simulation object's balloon list; the
// object advances each of its balloons by one simulation tick after its tree yielded. The real record (its
// priority, kind, scale, icons, timers and drawing) comes with the lot presentation; until then a balloon
// keeps its id and counts its ticks. Application thread only.
#pragma once

#include "base/e_types.h"

class Balloon {
public:
    explicit Balloon(u32 id = 0) : id(id) {}
    void    Tick() { ++ticks; }

    u32 id;
    u32 ticks = 0;   // stand-in: the ticks run
    // ---- person: what a money balloon sets ----
    bool showing = false;
    s32  priority = 0;
    s32  kind = 0;
    f32  scale = 1.0f;
    s16  icon = 0;
    bool animated = false;
    u32  state[3] = {0, 0, 0};
    s32  duration = 0;   // ticks
    // ---- end person ----
};
