// What the simulation's placement asks of the game registry: the free-placement flag, the reference point a
// search for a free tile starts from when it has no point of its own, and the closing of the interaction
// menus of an object parked off the lot; beside them, the build-set tables the room manager reads.
//
// The placement code sits below the registry, so it asks through the hooks installed here (at Init and again
// at Start). The flag and the reference point are the published registry's (`gGameRegistry`): before Start
// there is no free placement and no reference point, and a search starts at the lot's centre tile.
#include "registry/gameregistry.h"

#include "footprints/footprintgeometry.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/objects/placement.h"
#include "simulator/primitives/locationsearch.h"
#include "ui/base/hudlink.h"

namespace {

u32 HookFreePlacementMode() { return gGameRegistry ? gGameRegistry->GetFreePlacementFlag() : 0; }

bool HookReferencePoint(FinePoint* out)
{
    if (!gGameRegistry)
        return false;
    gGameRegistry->GetReferencePoint(out);
    return true;
}

// An object parked off the lot takes its open interaction menus with it.
void HookCloseMenusOwnedBy(WorldObject* object)
{
    if (gHUDLink)
        gHUDLink->CloseMenusOwnedBy(object);
}

// ---- location search: a person taken out of the world closes its player's action menu ----
void HookCloseActionMenu(s32 player)
{
    if (gHUDLink)
        gHUDLink->CloseActionMenu(player);
}
// ---- end of location search ----

u32 HookBuildSetCount(BuildSet set) { return gGameRegistry ? gGameRegistry->BuildSetCount(set) : 0; }

bool HookBuildSetEntry(BuildSet set, u32 index, BuildSetEntry* out)
{
    return gGameRegistry && gGameRegistry->ReadBuildSetEntry(set, index, out);
}

} // namespace

void GameRegistry::InstallRoomManagerHooks()
{
    RoomManagerHooks hooks;
    hooks.entryCount = &HookBuildSetCount;
    hooks.entry = &HookBuildSetEntry;
    RoomManager::SetHooks(hooks);
    RoomManager::SetFootprintMaker(&FootprintGeometry::Make);
}

void GameRegistry::GetReferencePoint(FinePoint* out) const
{
    s16 fine[2];   // x, y
    GetCursorFineCoords(fine);
    out->first = fine[1];
    out->second = fine[0];
}

void GameRegistry::InstallPlacementHooks()
{
    PlacementHooks hooks;
    hooks.freePlacementMode = &HookFreePlacementMode;
    hooks.referencePoint = &HookReferencePoint;
    hooks.closeMenusOwnedBy = &HookCloseMenusOwnedBy;
    Placement::SetHooks(hooks);
    LocationSearch::SetCloseActionMenuHook(&HookCloseActionMenu);   // location search
}
