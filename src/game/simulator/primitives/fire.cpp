// The fire primitive of the generic object (see worldobjectimpl.h, "Object creation and fire"): kBurn
// (opcode 9), and `SpawnFireAt`, which the interactors use too.
//
// kBurn spreads fire to the stack object's tile (word 0 high byte other than 1) or to the tile in front of
// it (high byte 1): on an empty tile it makes a fire object; a flammable object there (data field 40 flag
// 0x20; the last one found) is set alight by a fire on each of its tiles. Nothing burns on a tile that holds
// a fire object or a fire-proof object (data field 8 flag 0x800), beyond a wall (unless the wall's pattern
// lets fire through) or a diagonal wall, or off the lot; and the lot holds at most 30 fire objects. A
// flammable object burns when it is ready (data field 8 flag 0x20 clear, data field 62 below 1) or when bit 0
// of word 0's low byte says to ignore readiness. A burning person is restarted where it stands and put back
// at its tile's centre. Errors: 21 no stack object; 69 the fire type is not loaded when a fire is to be made
// on an empty tile.
//
// The fire type is looked up in the object database by its type id: objects hold no resource holder of
// their own that could answer it.
#include "simulator/primitives/objectcreation.h"

#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/objects/multitileworldobject.h"
#include "simulator/people/person.h"
#include "simulator/navigation/roommanager.h"
#include "characters/kinanimcontrollerbase.h"
#include "simulator/people/personkin.h"

namespace {

using namespace ObjectCreation;

constexpr s16 kErrorFireUnavailable = 69;

constexpr u8  kFrontTile = 1;             // word 0 high byte
constexpr u8  kIgnoreReadiness = 0x01;    // word 0 low byte
constexpr s32 kFireLimit = 31;            // fires on the lot, with the new ones, stay below this
constexpr u32 kBackEdge = 0x8;            // the front tile's edge towards the stack object when it faces 0
constexpr u32 kDiagonals = 0x30;
constexpr u16 kPassablePatterns[] = {3, 5, 6, 15, 23};
constexpr u16 kStateBusy = 0x20;

bool IsFire(const WorldObjectImpl* object)
{
    const ObjectType* type = object->GetObjectType();
    return type && type->GetTypeId() == WorldObjectImpl::kFireTypeId;
}

s32 CountFires(ObjectModuleImpl* module)
{
    s32 count = 0;
    for (WorldObjectImpl* at = module ? module->GetFirstObject() : nullptr; at; at = at->GetNextObject())
        if (IsFire(at))
            ++count;
    return count;
}

bool IsPassable(u16 pattern)
{
    for (u16 passable : kPassablePatterns)
        if (pattern == passable)
            return true;
    return false;
}

// Whether fire can pass into the tile in front of an object facing a direction: no wall on the edge back
// towards the object unless fire passes its pattern, and no diagonal wall.
bool FireReachesFront(const TileLocation& tile, s32 direction)
{
    const TileWalls walls = gRoomManager->GetTileWalls(tile);
    const u32 edge = TileWalls::RotateMask(kBackEdge, u32(direction / 2));
    if (walls.HasEdges(edge) && !IsPassable(walls.GetEdgePattern(edge)))
        return false;
    return (walls.edges & kDiagonals) == 0;
}

bool IsReadyToBurn(const WorldObjectImpl* object)
{
    return (u16(object->GetObjectData(ObjectData::kFieldState)) & kStateBusy) == 0 &&
           object->GetObjectData(ObjectData::kFieldInUse) < 1;
}

// A new fire object at the point and level; a fire that cannot be placed there is deleted again.
bool MakeFireAt(ObjectModuleImpl* module, ObjectType* fireType, const FinePoint& point, s32 level)
{
    const s16 id = module ? module->NewObject(fireType, nullptr) : 0;
    WorldObjectImpl* fire = id != 0 ? module->GetObjectById(id) : nullptr;
    if (!fire)
        return false;
    if (!fire->CanPlaceAt(point, level, nullptr, 0)) {
        module->KillObject(id);
        return false;
    }
    fire->PlaceAt(point, level, nullptr, 0);
    return true;
}

// Restarts a person on the spot and stands it at its tile's centre. The animation controller's reset clears
// the word that belongs to the burning, so it is kept across the restart.
void RestartBurningPerson(WorldObjectImpl* object)
{
    Person* person = PersonFacetOf(object);
    KinAnimControllerBase* controller = person ? person->GetAnimController() : nullptr;
    const u32 kept = controller ? controller->burnWord : 0;
    object->Restart(0);
    if (controller)
        controller->burnWord = kept;
    object->PlaceAt(TileCentreOf(*object->GetPosition()), object->GetLevel(), nullptr, 0);
    object->OnPositionChanged();
}

} // namespace

bool WorldObjectImpl::SpawnFireAt(WorldObjectImpl* object, ObjectType* fireType)
{
    if (!object || !fireType)
        return false;
    const FinePoint& position = *object->GetPosition();
    if (AnyObjectOnTile(TileOf(position, object->GetLevel()), IsFire))
        return false;
    return MakeFireAt(object->GetOwnerModule(), fireType, TileCentreOf(position), object->GetLevel());
}

s64 WorldObjectImpl::PrimBurn(StackFrame* frame, const s16 operands[4])
{
    WorldObjectImpl* stackObject = FindObjectById(frame->GetStackObject());
    if (!stackObject) {
        RaiseError(kErrorNoStackObject);
        return kResultError;
    }
    if (!stackObject->IsOnLot())
        return kResultFalse;

    const bool front = High(operands[0]) == kFrontTile;
    const s32 direction = DirectionOf(stackObject);
    const s32 level = stackObject->GetLevel();
    const FinePoint target = front ? StepTowards(*stackObject->GetPosition(), direction) : *stackObject->GetPosition();
    const TileLocation tile = TileOf(target, level);
    if (!gRoomManager || gRoomManager->IsOnBorder(tile))
        return kResultFalse;
    if (front && !FireReachesFront(tile, direction))
        return kResultFalse;

    WorldObjectImpl* flammable = nullptr;
    ObjectIterator walk;
    for (WorldObjectImpl* at = walk.Begin(tile, 0); at; at = walk.Next()) {
        if (IsFire(at) || at->IsDataField8Bit11Set())
            return kResultFalse;
        if (at->IsDataField40Bit5Set())
            flammable = at;
    }
    const s32 fires = CountFires(GetOwnerModule());
    if (fires + 1 >= kFireLimit)
        return kResultFalse;

    ObjectType* fireType = gObjectDatabase ? gObjectDatabase->FindTypeById(kFireTypeId) : nullptr;
    if (!flammable) {
        if (!fireType || !fireType->IsLoaded()) {
            RaiseError(kErrorFireUnavailable);
            return kResultError;
        }
        return MakeFireAt(GetOwnerModule(), fireType, target, level) ? kResultTrue : kResultFalse;
    }

    if ((Low(operands[0]) & kIgnoreReadiness) == 0 && !IsReadyToBurn(flammable))
        return kResultFalse;
    if (!flammable->IsMultiTile()) {
        if (flammable->GetCategory() == kCategoryPerson)
            RestartBurningPerson(flammable);
        return SpawnFireAt(flammable, fireType) ? kResultTrue : kResultFalse;
    }
    MultiTileWorldObject* part = MultiTileFacetOf(flammable);
    MultiTileWorldObject* lead = part ? part->GetLeadPart() : nullptr;
    if (!lead || lead->WantsCentredPlacement())
        return kResultFalse;
    s32 parts = 0;
    for (MultiTileWorldObject* at = lead; at; at = at->GetNextPart())
        ++parts;
    if (parts + fires >= kFireLimit)
        return kResultFalse;
    bool lit = false;
    for (MultiTileWorldObject* at = lead; at; at = at->GetNextPart())
        lit = SpawnFireAt(at, fireType) || lit;
    return lit ? kResultTrue : kResultFalse;
}
