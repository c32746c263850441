// Stand-in for the room scorer of the people and navigation services, as far as the world manager and the
// operand access of the behaviour trees use it: marking a room dirty, rescoring the dirty rooms, the update,
// the update of one room, the time-of-day period step, the two preparation steps, and finding a room by id
// with what a room answers (its effective light, the outdoor test, its area in tiles, its score) and the
// scorer's outdoor score.
//
// The real scorer comes with the people subsystem; until then each world-manager call is written to the
// stand-ins' trace ("RoomScorer MarkRoomDirty 12", "RoomScorer Update", ...) and the dirty rooms are kept in
// a list that rescoring empties; the rooms are the ones a test puts in `rooms`, answering the plain values it
// sets. The world manager makes and deletes it and publishes it through `gRoomScorer` (null: none).
// Application thread only.
#pragma once

#include <map>
#include <vector>

#include "base/e_types.h"

// One room as the scorer keeps it (stand-in: plain values).
class Room {
public:
    f32     GetEffectiveLight() const { return effectiveLight; }   // 0.0 to 1.0
    bool    IsOutdoors() const { return outdoors; }
    s32     GetAreaInTiles() const { return areaInTiles; }
    f32     GetScore() const { return score; }

    f32     effectiveLight = 0.0f;
    bool    outdoors = false;
    s32     areaInTiles = 0;
    f32     score = 0.0f;
};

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
    Room*   FindRoom(s32 roomId);    // null for an id that names no room (every id above 65530)
    f32     GetOutdoorScore() const { return outdoorScore; }

    static constexpr s32 kLastRoomId = 65530;

    std::vector<s32> dirtyRooms;     // stand-in: marked and not yet rescored, in order
    std::map<s32, Room> rooms;       // stand-in: the rooms by id
    f32     outdoorScore = 0.0f;     // stand-in: the score of the outdoors
};

extern RoomScorer* gRoomScorer;
