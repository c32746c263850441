// The game as the build-mode cursor tools see it (see buildtools/buildtoolworld.h).
#include "buildtools/buildtoolworld.h"

#include "lot/floors.h"
#include "lot/lotlevel.h"
#include "lot/walls.h"
#include "registry/gameoptions.h"
#include "simulator/core/messagelistener.h"
#include "simulator/objects/objectdata.h"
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
constexpr s32 kWallTestField = 34;
constexpr s32 kKeepsWallsOffField = 62;

BuildToolWorld* gInstalledBuildWorld = nullptr;

} // namespace

// The one way the tools reach the game. An installed world takes the place of the default one,
// which is a static made on the first call and kept until the program ends.
BuildToolWorld& BuildToolWorld::Get()
{
    static BuildToolWorld game;
    return gInstalledBuildWorld ? *gInstalledBuildWorld : game;
}

// Only the pointer is stored, so the installed world must outlive its use; null brings the default
// back.
void BuildToolWorld::Install(BuildToolWorld* world) { gInstalledBuildWorld = world; }

RoomManager* BuildToolWorld::Rooms() { return gRoomManager; }

bool BuildToolWorld::RoomTiles(u16 room, std::vector<TileLocation>* out)
{
    RoomScorer* scorer = RoomScorer::GetActive();
    // Room 0 is never looked up. On failure the list is left as the caller passed it.
    const Room* found = scorer && room != 0 ? scorer->FindRoom(room) : nullptr;
    if (!found)
        return false;
    *out = found->GetTiles();
    return true;
}

u32 BuildToolWorld::FloorPatternCount()
{
    const RoomManagerHooks& hooks = RoomManager::Hooks();
    // The hook may be unset, and the count is then 0.
    return hooks.entryCount ? hooks.entryCount(BuildSet::kFloor) : 0;
}

bool BuildToolWorld::IsFloorRemovable(u32 pattern)
{
    const RoomManagerHooks& hooks = RoomManager::Hooks();
    BuildSetEntry entry;
    // The removable flag is read only after the hook has filled the entry; an unset hook or a
    // failed lookup means not removable.
    return hooks.entry && hooks.entry(BuildSet::kFloor, pattern, &entry) && entry.removable;
}

// One object on the tile with the flag bit clear is enough to refuse the floor. A field value of 3
// has bit 1 set and accepts, while 2 refuses. Without an object module there is nothing to object.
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

void BuildToolWorld::RebuildRooms()
{
    if (gRoomManager)
        gRoomManager->BuildRooms(TileLocation::kGroundLevel);
}

// The rooms are rebuilt first, so the lot rebuild and the house worth that follow work on the new
// layout.
void BuildToolWorld::AfterBuildChange()
{
    RebuildRooms();
    if (gGameRegistry)
        gGameRegistry->RebuildLot();
    if (gWorldManager)
        gWorldManager->UpdateHouseWorth();
}

void BuildToolWorld::ObjectsOnTile(const TileLocation& tile, std::vector<WallTileObject>* out)
{
    // Cleared before the early return, so the caller doesn't see the objects of an earlier tile.
    out->clear();
    if (!gObjectModule)
        return;
    for (WorldObjectImpl* object = gObjectModule->GetFirstObject(); object; object = object->GetNextObject()) {
        TileLocation at;
        object->GetTileLocation(&at);
        if (!at.SameTile(tile) || at.GetLevel() != tile.GetLevel())
            continue;
        WallTileObject seen;
        seen.person = object->IsPerson();
        seen.category = object->GetCategory();
        seen.sides = u16(object->GetDataField13());
        seen.field34 = object->GetObjectData(kWallTestField);
        seen.field62 = object->GetObjectData(kKeepsWallsOffField);
        // The mask keeps the direction within 0 to 7; a stored 9 becomes 1.
        seen.direction = object->GetObjectData(ObjectData::kFieldDirection) & 7;
        out->push_back(seen);
    }
}

bool BuildToolWorld::AcceptsWalls(bool fences)
{
    if (gLotLevel)
        return gLotLevel->AcceptsWalls(fences ? 1 : 0);
    // Without a lot level, a fresh local wall set answers instead.
    WallSet counting;
    return counting.CanBuild(fences ? 1 : 0) != 0;
}

void BuildToolWorld::RemoveWallSegment(const TileLocation& tile, TileWalls& walls, u32 edge)
{
    WallSet::RemoveWallEdge(tile, walls, edge);
}

bool BuildToolWorld::RemoveWallRun(u32 edge, const TileLocation& first, const TileLocation& last)
{
    // Without a lot level nothing is removed and the result is false.
    return gLotLevel && gLotLevel->RemoveWallRun(edge, first, last);
}

// The wall pieces keep no highlight of their own: the tool's list of lit edges is what shows them.
void BuildToolWorld::HighlightWall(const TileLocation&, u32, bool) {}

// Both counts are 0 without an active scorer. Rooms without tiles are skipped, and outdoor rooms
// count in the first number only, so indoor never exceeds rooms.
void BuildToolWorld::CountRooms(s32* rooms, s32* indoor)
{
    *rooms = 0;
    *indoor = 0;
    RoomScorer* scorer = RoomScorer::GetActive();
    if (!scorer)
        return;
    scorer->ForEachRoom([&](Room& room) {
        if (room.GetTiles().empty())
            return;
        ++*rooms;
        if (!room.IsOutdoors())
            ++*indoor;
    });
}

bool BuildToolWorld::FreeItems() { return gGameOptions && gGameOptions->enable_free_items != 0; }

void BuildToolWorld::AfterWallCommit(bool)
{
    // The flag passed in plays no part; the footprints are rebuilt after either kind of commit.
    if (gObjectModule)
        gObjectModule->RebuildFootprints();
}

void BuildToolWorld::Broadcast(u32 message, u32 argument) { MessageListener::Broadcast(message, argument); }

u32 BuildToolWorld::CountRoomWalls(u16 room) { return gLotLevel ? gLotLevel->CountRoomWalls(room) : 0; }

bool BuildToolWorld::SplitTileRooms(const TileLocation& tile, u16* first, u16* second, u32* firstHalf,
                                    u32* secondHalf)
{
    const RoomScorer* scorer = RoomScorer::GetActive();
    // Without a scorer the result is false and the four outputs are not written, so callers must
    // test it before reading them.
    return scorer && scorer->GetSplitTileRooms(tile, first, second, firstHalf, secondHalf);
}

// The dirty rooms are rescored before AfterBuildChange rebuilds the rooms. That call also updates
// the house worth again, after the rebuild.
void BuildToolWorld::AfterPaintChange()
{
    if (gWorldManager)
        gWorldManager->UpdateHouseWorth();
    if (RoomScorer* scorer = RoomScorer::GetActive())
        scorer->RescoreDirtyRooms();
    AfterBuildChange();
}

void BuildToolWorld::PlaySound(u32 id) { UIPlaySound(id); }
