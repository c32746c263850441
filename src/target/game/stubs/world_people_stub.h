// Stand-in for the calendar and the auxiliary simulation object of the people and autonomy services, as far
// as the simulation clock uses them.
//
// The game calendar has 30 days in every month. `WorldGlobalsAux` is the object the simulation globals
// create and tick; the first one made registers itself in a process-wide pointer. The real object holds
// three lists of passive-influence sources (`InfluenceSources`); until it comes, this one counts what it is
// told so that tests see it.
#pragma once

#include <vector>

#include "base/e_types.h"

s32 DaysInMonth(s32 year, s32 month);     // 30 for every month of every year
// The days from the first date to the second (negative when the second is earlier), by the calendar above.
s32 DaysBetween(s32 year, s32 month, s32 day, s32 year2, s32 month2, s32 day2);

class WorldObject;

class WorldGlobalsAux {
public:
    WorldGlobalsAux();
    ~WorldGlobalsAux();

    WorldGlobalsAux(const WorldGlobalsAux&) = delete;
    WorldGlobalsAux& operator=(const WorldGlobalsAux&) = delete;

    void    Tick();                           // once per simulation tick
    void    OnGlobalsStreamed(u32 version);   // after a 'SIMI' read or write of a version above 91; does nothing
    // The passive-influence sources of an object: dropped when it is reset or destroyed, rebuilt when it
    // moves. The stand-in has no sources and records the owners it is told about.
    void    RemoveSources(WorldObject* owner) { removedSources.push_back(owner); }
    void    RebuildSourcesForObject(WorldObject* owner) { rebuiltSources.push_back(owner); }

    static WorldGlobalsAux* sInstance;        // the first one made, until it goes

    // Stand-in only: what the object was told.
    u32     tickCount = 0;
    u32     streamedCount = 0;
    u32     lastStreamedVersion = 0;
    std::vector<WorldObject*> removedSources;
    std::vector<WorldObject*> rebuiltSources;
};

// The simulation's passive-influence source set: the object the simulation globals make and tick.
using InfluenceSources = WorldGlobalsAux;
