// The object module as far as the simulation clock uses it (stand-in until the object module is built).
//
// The module owns every live object of the lot under a signed 16-bit id: ordinary ids 1, 2, 3 ... index an
// id table that only grows. Beside each ordinary id it keeps a 32-bit state word: the low 16 bits are a
// signed sleep counter (-1 when an object takes the id), the high 16 bits the id flags, addressed by masks
// shifted left by 16 (mask 1: scheduled; mask 2: runs while the scheduler is restricted; mask 4: a tree
// assertion is pending). The scheduler of the simulation globals walks the ids from 1 to `Count`, looks each
// up, reads and writes its state word, and after each tick tells the module whether the pass is unfinished
// (`Tick`); the clock runs `DailyUpdate` when the day changes.
//
// This stand-in keeps only ordinary ids (the special slots come with the module itself) and counts the
// per-tick and per-day calls so that tests see them. One module, published through `gObjectModule`.
// Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"

class WorldObjectImpl;

class ObjectModuleImpl {
public:
    s16     AddObject(WorldObjectImpl* object, s16 id, u32 append);   // the id, or 0 when it is taken or below 1
    WorldObjectImpl* GetObjectById(s32 id) const;                     // null for an unknown id
    s32     Count() const;                                            // size of the id table

    void    SetSleepTicks(s32 id, s16 value);
    s16     GetSleepTicks(s32 id) const;
    void    SetIdFlags(s32 id, u32 mask, u32 on);                     // clears mask << 16, then sets it when on
    u32     TestIdFlags(s32 id, u32 mask) const;                      // any bit of mask << 16 set

    void    Tick(u32 passUnfinished);                                 // after the scheduler's pass of a tick
    void    DailyUpdate();                                            // when the simulated day changes

    // Stand-in only: what the module was told.
    std::vector<u32> tickFlags;                                       // the flag of every Tick
    u32     dailyUpdates = 0;

private:
    u32*    StateWord(s32 id);

    std::vector<WorldObjectImpl*> mObjects;   // entry id - 1
    std::vector<u32> mStates;                 // entry id - 1
};

extern ObjectModuleImpl* gObjectModule;
