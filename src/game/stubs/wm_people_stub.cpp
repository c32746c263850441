// Stand-in room manager's making and deleting, which the world manager does (the class is declared in
// stubs/objm_people_stub.h): each is written to the stand-ins' trace.
#include "stubs/objm_people_stub.h"
#include "stubs/wm_trace_stub.h"

RoomManager::RoomManager() : mInfluenceMap(std::make_unique<InfluenceMap>(width, height))
{
    WorldStandIns::Record("RoomManager new");
}

RoomManager::~RoomManager() { WorldStandIns::Record("RoomManager delete"); }
