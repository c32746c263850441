// The game as the build-mode cursor tools see it (see buildtools/buildtoolworld.h).
#include "buildtools/buildtoolworld.h"

#include "lot/floors.h"
#include "registry/gameregistry.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/navigation/roomscorer.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/world/objectmodule.h"
#include "simulator/world/worldmanager.h"
#include "ui/base/uiframework.h"

namespace {

constexpr s32 kFloorFlagField = 42;   // bit value 1: a floor may be laid under the object
constexpr s16 kFloorUnderObject = 1;

BuildToolWorld* gInstalledBuildWorld = nullptr;

} // namespace

BuildToolWorld& BuildToolWorld::Get()
{
    static BuildToolWorld game;
    return gInstalledBuildWorld ? *gInstalledBuildWorld : game;
}

void BuildToolWorld::Install(BuildToolWorld* world) { gInstalledBuildWorld = world; }

RoomManager* BuildToolWorld::Rooms() { return gRoomManager; }

bool BuildToolWorld::RoomTiles(u16 room, std::vector<TileLocation>* out)
{
    RoomScorer* scorer = RoomScorer::GetActive();
    const Room* found = scorer && room != 0 ? scorer->FindRoom(room) : nullptr;
    if (!found)
        return false;
    *out = found->GetTiles();
    return true;
}

u32 BuildToolWorld::FloorPatternCount()
{
    const RoomManagerHooks& hooks = RoomManager::Hooks();
    return hooks.entryCount ? hooks.entryCount(BuildSet::kFloor) : 0;
}

bool BuildToolWorld::IsFloorRemovable(u32 pattern)
{
    const RoomManagerHooks& hooks = RoomManager::Hooks();
    BuildSetEntry entry;
    return hooks.entry && hooks.entry(BuildSet::kFloor, pattern, &entry) && entry.removable;
}

bool BuildToolWorld::ObjectsAcceptFloor(const TileLocation& tile)
{
    if (!gObjectModule)
        return true;
    for (WorldObjectImpl* object = gObjectModule->GetFirstObject(); object; object = object->GetNextObject()) {
        TileLocation at;
        object->GetTileLocation(&at);
        if (at.GetX() == tile.GetX() && at.GetY() == tile.GetY() && at.GetLevel() == tile.GetLevel() &&
            (object->GetObjectData(kFloorFlagField) & kFloorUnderObject) == 0)
            return false;
    }
    return true;
}

bool BuildToolWorld::CanBuildFloors() { return EIFloor::CanBuildFloors(); }

void BuildToolWorld::AfterFloorChange()
{
    if (gRoomManager)
        gRoomManager->BuildRooms(TileLocation::kGroundLevel);
    if (gGameRegistry)
        gGameRegistry->RebuildLot();
    if (gWorldManager)
        gWorldManager->UpdateHouseWorth();
}

void BuildToolWorld::PlaySound(u32 id) { UIPlaySound(id); }
