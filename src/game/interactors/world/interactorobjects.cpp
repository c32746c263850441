// The cursor tools' object helpers (see interactors/world/interactorobjects.h).
#include "interactors/world/interactorobjects.h"

#include <algorithm>

#include "balloons/slotobjects.h"
#include "characters/kininstance.h"
#include "interactors/world/interactorworld.h"
#include "lot/lotlevel.h"
#include "objectmodels/objectmanager.h"
#include "registry/gameregistry.h"
#include "simulator/core/tilelocation.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objects/multitileworldobject.h"
#include "simulator/objects/placement.h"
#include "simulator/world/objectcomponents.h"
#include "simulator/world/objectmodule.h"
#include "simulator/world/worldmanager.h"

namespace {

// Creates, turns, places, deletes and marks lot objects for the cursor tools. A put-down lifts the
// object first, because `CanPlace` refuses one still on the lot, then tries the bare tile and, for
// a single-tile object on a taken tile, the container slots there. The reason for a refusal is
// kept in the shared `gPlacementResult`, and the chosen slot travels in a `SlotPlacement` record.
// After a successful put-down the models lose their invalid look and the rooms, and for some
// objects the walls, are rebuilt.
constexpr s32 kMaxTurnSteps = 8;
constexpr s32 kNoContainerSlot = -1;
constexpr s32 kLotModelRecord = 11;        // component kind: the object's lot-model record (doors, windows)
constexpr s32 kDropLevel = 1;
constexpr s32 kInterfaceWords = 10;       // component kind: the object's interface words
constexpr u32 kInvalidPlacementLook = 0x4;   // display bit of a model that may not be placed where it is

// The tile one step from a container in a direction 0..7, (x, y).
constexpr s8 kBesideContainer[8][2] = {{-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}};

// Fine coordinates have 16 steps a tile: 53 drops to 48 and becomes 56, the middle of tile 3.
s32 TileCentreFine(s32 fine) { return (fine & ~15) | 8; }

bool HoldsInSlotZero(WorldObjectImpl* object) { return object->GetContainerSlotOccupant(0) != nullptr; }

bool AnyObjectOn(const TileLocation& tile)
{
    ObjectIterator objects;
    return objects.Begin(tile, 0) != nullptr;
}

// The direction an object in a multi-tile container faces: the container's own, else the first of its
// quarter turns whose tile beside the container is empty; `keep` when all four are taken.
s32 DirectionBeside(WorldObjectImpl* container, s32 keep)
{
    const s32 direction = container->GetObjectData(InteractorUtil::kFieldDirection);
    if (!container->IsMultiTile())
        return direction;
    TileLocation at;
    container->GetTileLocation(&at);
    for (s32 quarter = 0; quarter < 4; ++quarter) {
        // Directions are eighths of a turn, so adding 2 is a quarter and the mask wraps: from 6
        // the order is 6, 0, 2, 4.
        const s32 d = (direction + 2 * quarter) & 7;
        const TileLocation beside(at.GetX() + kBesideContainer[d][0], at.GetY() + kBesideContainer[d][1],
                                  at.GetLevel());
        if (!AnyObjectOn(beside))
            return d;
    }
    return keep;
}

// The first slot of an object on the tile that the object fits and may go into; fills the record.
bool FindSlotOnTile(WorldObjectImpl* object, FinePoint* position, s32 level, InteractorUtil::SlotPlacement* record)
{
    // Bit kind - 1 stands for a slot kind, so kind 4 is bit value 8. The cast to 16 bits keeps a
    // negative data word from also matching kinds 17 to 32.
    const u32 mask = u32(u16(object->GetObjectData(InteractorUtil::kFieldSlotKinds)));
    TileLocation tile;
    tile.SetFromFineCoords(*position, level);
    ObjectIterator objects;
    for (WorldObjectImpl* container = objects.Begin(tile, 0); container; container = objects.Next()) {
        if (container == object)
            continue;
        for (s32 i = 0; i < container->GetContainerSlotCount(); ++i) {
            const BalloonRecordC* slot = container->GetContainerSlot(i);
            if (!slot || slot->kind < 1 || slot->kind > 32 || (mask & (1u << (slot->kind - 1))) == 0)
                continue;
            if (!object->CanPlaceOnTile(*position, level, container, i))
                continue;
            record->container = u16(container->GetObjectId());
            record->slot = s16(i);
            record->found = 1;
            const s32 own = object->GetObjectData(InteractorUtil::kFieldDirection);
            // The search turns the object itself when the record asks for it. The difference is
            // divided into the object's own turn steps: from 2 to 6 with step 2 is `Rotate(2)`. If
            // no side of a multi-tile container is free, `own` comes back and nothing turns.
            const s32 facing = DirectionBeside(container, own);
            const s32 step = object->GetObjectData(InteractorUtil::kFieldTurnStep);
            if (record->turn != 0 && step != 0)
                object->Rotate((facing - own) / step);
            return true;
        }
    }
    return false;
}

}  // namespace

namespace InteractorUtil {

// The earlier value is kept and put back at the end of the scope, so nested scopes do not lift the
// suppression too early.
MovingByTool::MovingByTool() : mWas(gSuppressWallWrites) { gSuppressWallWrites = 1; }

MovingByTool::~MovingByTool() { gSuppressWallWrites = mWas; }

WorldObjectImpl* CreateObjectFromType(ObjectType* type)
{
    if (!type || !gObjectModule)
        return nullptr;
    const s16 id = gObjectModule->NewObject(type, nullptr);
    // Id 0 means that nothing was made. The lead part is returned here, whereas
    // `CreateObjectOfType` returns the very object the id names.
    return id != 0 ? GetLeadObject(gObjectModule->GetObjectById(id)) : nullptr;
}

WorldObjectImpl* CreateObjectOfType(u32 typeId)
{
    ObjectType* type = gObjectDatabase ? gObjectDatabase->FindTypeById(typeId) : nullptr;
    if (!type || !gObjectModule)
        return nullptr;
    const s16 id = gObjectModule->NewObject(type, nullptr);
    return id != 0 ? gObjectModule->GetObjectById(id) : nullptr;
}

void* GetObjectComponentById(s16 id)
{
    WorldObjectImpl* object = gObjectModule ? gObjectModule->GetObjectById(id) : nullptr;
    return object ? ObjectComponents::Get(*object, kInterfaceWords) : nullptr;
}

bool CanMoveObject(WorldObjectImpl* object)
{
    if (!object || (object->GetObjectData(kFieldMoveFlags) & kMayMove) == 0)
        return false;
    // One part with an occupied slot 0 holds back the whole group, so the walk starts at the lead
    // whichever part was given.
    if (MultiTileWorldObject* part = object->IsMultiTile() ? MultiTileFacetOf(object) : nullptr) {
        for (MultiTileWorldObject* at = part->GetLeadPart(); at; at = at->GetNextPart())
            if (HoldsInSlotZero(at))
                return false;
        return true;
    }
    return !HoldsInSlotZero(object);
}

bool DeleteObject(WorldObjectImpl* object)
{
    if (!CanMoveObject(object) || !gObjectModule)
        return false;
    // The house worth is updated after the removal, so that it is worked out without the object.
    gObjectModule->KillObject(object->GetObjectId());
    if (gWorldManager)
        gWorldManager->UpdateHouseWorth();
    return true;
}

WorldObjectImpl* GetLeadObject(WorldObjectImpl* object)
{
    if (!object)
        return nullptr;
    if (MultiTileWorldObject* part = object->IsMultiTile() ? MultiTileFacetOf(object) : nullptr)
        if (MultiTileWorldObject* lead = part->GetLeadPart())
            return lead;
    return object;
}

void TurnObjectTo(s32 direction, WorldObjectImpl* object)
{
    if (!object || object->GetObjectData(kFieldDirection) == direction)
        return;
    // Position and level are copied before the lift, since they are needed to put the object back.
    const FinePoint position = *object->GetPosition();
    const s32 level = object->GetLevel();
    const bool lifted = object->IsOnLot();
    if (lifted) {
        MovingByTool moving;
        object->RemoveFromWorld();
    }
    // The limit ends the loop for a direction the object's turn step never reaches, such as 3 from
    // 0 in steps of 2.
    for (s32 step = 0; step < kMaxTurnSteps && object->GetObjectData(kFieldDirection) != direction; ++step)
        object->Rotate(1);
    // The turned object goes back only if it fits at the old spot; otherwise it stays lifted,
    // facing the new way.
    if (lifted && object->CanPlaceAt(position, level, nullptr, kNoContainerSlot)) {
        MovingByTool moving;
        object->PlaceAt(position, level, nullptr, kNoContainerSlot);
    }
}

bool CanPlaceAtTile(WorldObjectImpl* object, FinePoint* position, s32* level)
{
    // The caller's position is moved to the tile centre even when the answer is no.
    position->first = TileCentreFine(position->first);
    position->second = TileCentreFine(position->second);
    *level = object->GetLevel();
    return object->CanPlaceAt(*position, *level, nullptr, kNoContainerSlot) &&
           object->CanPlaceOnTile(*position, *level, nullptr, kNoContainerSlot);
}

bool CanPlaceGroup(WorldObjectImpl* object, FinePoint* position)
{
    s32 level = 0;
    WorldObjectImpl* lead = GetLeadObject(object);
    return lead && CanPlaceAtTile(lead, position, &level);
}

bool CanPlaceSingle(WorldObjectImpl* object, FinePoint* position, SlotPlacement* record)
{
    s32 level = 0;
    if (CanPlaceAtTile(object, position, &level))
        return true;
    if (gPlacementResult.code != kPlaceTileTaken || object->IsMultiTile())
        return false;
    // The slot search runs further placement tests, which may overwrite the shared result, so the
    // first reason is saved and restored.
    const s32 code = gPlacementResult.code;
    if (FindSlotOnTile(object, position, level, record))
        return true;
    gPlacementResult.code = code;
    const u32 mask = u32(u16(object->GetObjectData(kFieldSlotKinds)));
    // True only for a mask of exactly 8, an object that accepts slot kind 4 and no other; its
    // refusal is then reported as a missing slot instead of a taken tile.
    if (mask != 0 && (mask & ~8u) == 0)
        gPlacementResult.code = kPlaceNoSlot;
    return false;
}

bool CanPlace(WorldObjectImpl* object, FinePoint* position, SlotPlacement* record)
{
    if (!object || object->IsOnLot())
        return false;
    return object->IsMultiTile() ? CanPlaceGroup(object, position) : CanPlaceSingle(object, position, record);
}

bool PutDownInPlace(WorldObjectImpl* object)
{
    if (!object)
        return false;
    FinePoint position = *object->GetPosition();
    // Asked while the object still stands in the world, before the lift below.
    const bool inside = IsTileInLot(object);
    if (object->IsOnLot()) {
        MovingByTool moving;
        object->RemoveFromWorld();
    }
    position.first = TileCentreFine(position.first);
    position.second = TileCentreFine(position.second);
    SlotPlacement record;
    // A refusal leaves the object lifted, so the caller still has to find a place for it.
    if (!CanPlace(object, &position, &record) || !inside)
        return false;
    // A slot found by the search wins; without one the object goes on the bare tile.
    WorldObjectImpl* container = record.found ? gObjectModule->GetObjectById(record.container) : nullptr;
    object->PlaceAt(position, kDropLevel, container, container ? record.slot : kNoContainerSlot);
    SetObjectModelsState(GetLeadObject(object), true);
    RefreshAfterObjectChange(object);
    return true;
}

void CollectObjectModels(WorldObjectImpl* object, std::vector<IKinInstance*>* list)
{
    auto add = [list](WorldObjectImpl* at) {
        IKinInstance* model = at->GetPresentationInstance();
        // The list is added to, not cleared, and a model already in it is skipped, so several
        // objects can be collected into one list.
        if (model && std::find(list->begin(), list->end(), model) == list->end())
            list->push_back(model);
    };
    if (!object)
        return;
    if (MultiTileWorldObject* part = object->IsMultiTile() ? MultiTileFacetOf(object) : nullptr) {
        for (MultiTileWorldObject* at = part->GetLeadPart(); at; at = at->GetNextPart())
            add(at);
        return;
    }
    add(object);
}

void CollectFlaggedObjectIds(std::vector<s16>* ids, s32 which)
{
    ids->clear();
    if (!gLotObjectManager)
        return;
    std::vector<EInstance*> models;
    gLotObjectManager->CollectHighlighted(which != 0 ? 1 : 0, models);
    for (EInstance* instance : models)
        if (const IKinInstance* model = dynamic_cast<const IKinInstance*>(instance); model && model->GetOwnerObject())
            ids->push_back(model->GetOwnerObject()->GetObjectId());
}

void SetObjectModelsState(WorldObjectImpl* object, bool on)
{
    if (!object)
        return;
    std::vector<IKinInstance*> models;
    CollectObjectModels(object, &models);
    if (!object->IsMultiTile()) {
        // The stack on its first container slot; a chain read from a saved record may loop back on itself.
        s32 guard = gObjectModule ? gObjectModule->Count() : 0;
        // A chain without a loop cannot be longer than the number of objects, so that count bounds
        // the walk. Without an object module it is 0 and held objects are left out.
        for (WorldObjectImpl* held = object->GetContainerSlotOccupant(0); held && guard-- > 0;
             held = held->GetContainerSlotOccupant(0))
            if (IKinInstance* model = held->GetPresentationInstance())
                models.push_back(model);
    }
    for (IKinInstance* model : models) {
        const u32 flags = model->GetCursorFlags();
        // Only the one bit changes: with flags 0x6, on gives 0x2, and off turns 0x2 back into 0x6.
        model->SetCursorFlags(on ? flags & ~kInvalidPlacementLook : flags | kInvalidPlacementLook);
        model->NotifyMoved();
    }
}

void RefreshAfterObjectChange(WorldObjectImpl* object)
{
    // The rooms are rebuilt even for a null object, but the walls are not.
    if (gRoomManager)
        gRoomManager->BuildRooms(0);
    if (!object || !gLotLevel)
        return;
    if (ObjectComponents::Get(*object, kLotModelRecord) || object->GetObjectData(kFieldStructural) == 1 ||
        GameRegistry::IsObjectFlagged(object))
        gLotLevel->RebuildWallsAndFloors();
}

void RefreshWallsIfStructural(WorldObjectImpl* object)
{
    // Here a null object does rebuild the walls, unlike in `RefreshAfterObjectChange`.
    if (gLotLevel && (!object || object->GetObjectData(kFieldStructural) == 1))
        gLotLevel->RebuildWallsAndFloors();
}

}  // namespace InteractorUtil
