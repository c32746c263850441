// Stand-in for the room scorer of the people and navigation services, as far as the world manager uses it:
// marking a room dirty, rescoring the dirty rooms, the update, the update of one room, the time-of-day
// period step and the two preparation steps.
//
// The real scorer comes with the people subsystem; until then each call is written to the stand-ins' trace
// ("RoomScorer MarkRoomDirty 12", "RoomScorer Update", ...) and the dirty rooms are kept in a list that
// rescoring empties. The world manager makes and deletes it and publishes it through `gRoomScorer` (null:
// none). Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"

class RoomScorer {
public:
    RoomScorer();
    ~RoomScorer();
    RoomScorer(const RoomScorer&) = delete;
    RoomScorer& operator=(const RoomScorer&) = delete;

    void    MarkRoomDirty(s32 roomId);
    void    RescoreDirtyRooms();
    void    Update();
    void    UpdateRoom(s32 roomId);
    void    PeriodStep();
    void    PrepareRooms();          // the first preparation step
    void    PrepareScores();         // the second

    std::vector<s32> dirtyRooms;     // stand-in: marked and not yet rescored, in order
};

extern RoomScorer* gRoomScorer;
