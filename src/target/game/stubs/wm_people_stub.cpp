// Stand-in room scorer and the room manager's arrays and architecture value (see stubs/wm_people_stub.h and
// stubs/objm_people_stub.h).
#include "stubs/wm_people_stub.h"

#include <string>

#include "stubs/objm_people_stub.h"
#include "stubs/wm_trace_stub.h"

RoomScorer* gRoomScorer = nullptr;

RoomScorer::RoomScorer() { WorldStandIns::Record("RoomScorer new"); }

RoomScorer::~RoomScorer() { WorldStandIns::Record("RoomScorer delete"); }

void RoomScorer::MarkRoomDirty(s32 roomId)
{
    // Duplicates are kept: marking room 12 twice gives two entries, both gone at the next
    // rescoring.
    dirtyRooms.push_back(roomId);
    WorldStandIns::Record("RoomScorer MarkRoomDirty " + std::to_string(roomId));
}

void RoomScorer::RescoreDirtyRooms()
{
    dirtyRooms.clear();
    WorldStandIns::Record("RoomScorer RescoreDirtyRooms");
}

void RoomScorer::Update() { WorldStandIns::Record("RoomScorer Update"); }

void RoomScorer::UpdateRoom(s32 roomId) { WorldStandIns::Record("RoomScorer UpdateRoom " + std::to_string(roomId)); }

void RoomScorer::PeriodStep() { WorldStandIns::Record("RoomScorer PeriodStep"); }

void RoomScorer::PrepareRooms() { WorldStandIns::Record("RoomScorer PrepareRooms"); }

void RoomScorer::PrepareScores() { WorldStandIns::Record("RoomScorer PrepareScores"); }

Room* RoomScorer::FindRoom(s32 roomId)
{
    if (roomId < 0 || roomId > kLastRoomId)
        return nullptr;
    // Uses find rather than operator[], which would insert a default room for an unknown id.
    auto found = rooms.find(roomId);
    return found == rooms.end() ? nullptr : &found->second;
}

RoomManager::RoomManager() { WorldStandIns::Record("RoomManager new"); }

RoomManager::~RoomManager() { WorldStandIns::Record("RoomManager delete"); }
