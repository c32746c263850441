// Object creation primitives of the generic object (see worldobjectimpl.h, "Object creation and fire"):
// kCreateObject (opcode 42), kPreloadObject (51) and kDropOnto (43).
//
// kCreateObject works in three steps: it chooses a position, level, container and room rule by the placement
// mode, tests the target tile, and only then asks the object module for the object, so that a refused tile
// makes nothing. Once the object exists every refusal deletes it again: no half-placed object stays on the
// lot. The new object becomes the running frame's stack object.
//
// Operands of kCreateObject: words 0 and 1 the 32-bit type id (word 0 the high half); word 2 high byte the
// placement mode, low byte the flags; word 3 high byte a signed local index (modes 8 and 9).
//   Modes: 0 one tile ahead of me; 1, 2 at my position, inside me; 3 one tile ahead of the stack object, in
//   its room; 4 at the stack object's position, inside it, in its room; 5 at my position; 6 off the lot,
//   unplaced; 7 at the object argument 0 names; 8 at the object a local names; 9 one tile from me in my
//   direction turned by a local (odd sums stay on my tile), facing back towards me. Other modes: false.
//   Flags: 0x01 refuse a tile with an object of the type; 0x02 the new object's first frame gets argument 0 =
//   my id and my frame's stack object; 0x04 the type is the person type of the neighbour whose id is the
//   stack object, and a created visitor runs its "init visitor" tree at once; 0x08 refuse a tile with any
//   object; 0x10 the new object's first frame gets argument 0 = my temp 0 (error 55 with 0x02); 0x20 turn
//   the new object towards the stack object's direction (four turns at most).
// Operands of kPreloadObject: words 0 and 1 a type id; word 2 bit 0 releases the unused type data instead.
// Operands of kDropOnto: word 0 nonzero: word 1 is the index of the argument that holds the source slot
// number, else the number itself; words 2 and 3 the same for the stack object's target slot.
//
// Immediate trees run while an object is created and placed (its reset, the event trees of placing, the
// visitor's set-up), and a tree run on this object may move its frame arena: the running frame is refetched
// by its index afterwards.
#include "simulator/primitives/objectcreation.h"

#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/objects/multitileworldobject.h"
#include "simulator/world/neighborhood.h"
#include "simulator/navigation/roommanager.h"

namespace {

using namespace ObjectCreation;

constexpr s16 kErrorBothArgumentFlags = 55;   // kCreateObject: flags 0x02 and 0x10 together

constexpr u8  kTileFlagNoCreation = 0x10;   // persons may not stand here and created objects are refused
constexpr s32 kTurnsToFace = 4;
// The slot named when no particular slot is asked for, as every placement on the floor names it: inside a
// container (modes 1, 2 and 4) it is the container's first slot.
constexpr s32 kDefaultSlot = 0;

enum PlacementMode : s8 {
    kAheadOfMe = 0, kInsideMe = 1, kInsideMeToo = 2, kAheadOfStackObject = 3, kInsideStackObject = 4,
    kAtMe = 5, kOffLot = 6, kAtArgumentObject = 7, kAtLocalObject = 8, kBesideMe = 9,
};

constexpr u8 kFlagNoSameType = 0x01;
constexpr u8 kFlagPassCaller = 0x02;
constexpr u8 kFlagNeighborPerson = 0x04;
constexpr u8 kFlagNoObject = 0x08;
constexpr u8 kFlagPassTemp = 0x10;
constexpr u8 kFlagFaceStackObject = 0x20;

constexpr u16 kReleaseUnused = 0x0001;

// The tiles a person who cannot stand on its spot tries instead, in this order.
constexpr s32 kNearbyTiles[8][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}, {-1, -1}, {1, 1}, {1, -1}, {-1, 1}};

const char kInitVisitorTree[] = "init visitor";

// Sets an object's facing, the whole group's for a part of a multi-tile object.
void Face(WorldObjectImpl* object, s32 direction)
{
    if (MultiTileWorldObject* part = MultiTileFacetOf(object)) {
        MultiTileWorldObject* lead = part->GetLeadPart();
        lead->SetDataOnAllParts(ObjectData::kFieldDirection,
                                s16((lead->GetObjectData(ObjectData::kFieldDirection) & ~7) | direction));
        lead->UpdatePartOffsets();
        return;
    }
    object->SetObjectData(ObjectData::kFieldDirection,
                          s16((object->GetObjectData(ObjectData::kFieldDirection) & ~7) | direction));
}

// A slot number from an operand pair: literal, or the argument of that index (false when there is none).
bool SlotNumber(const StackFrame* frame, s16 fromArgument, s16 value, s32* out)
{
    if (fromArgument == 0) {
        *out = value;
        return true;
    }
    if (value < 0 || value >= frame->GetArgumentCount())
        return false;
    *out = frame->GetArguments()[value];
    return true;
}

} // namespace

bool WorldObjectImpl::PlaceNearby(WorldObjectImpl* object, FinePoint* position, s32 level, WorldObject* container,
                                  s32 slot)
{
    if (!object || !position || !gRoomManager)
        return false;
    const s32 x = FineToTile(position->second), y = FineToTile(position->first);
    for (const auto& offset : kNearbyTiles) {
        const s32 tx = x + offset[0], ty = y + offset[1];
        if (gRoomManager->IsOnBorder(TileLocation(tx, ty, level)))
            continue;
        const FinePoint corner = {ty * kTileSize, tx * kTileSize};
        if (object->CanPlaceAt(corner, level, container, slot)) {
            *position = corner;
            return true;
        }
    }
    return false;
}

s64 WorldObjectImpl::PrimCreateObject(StackFrame* frame, const s16 operands[4])
{
    const s8 mode = s8(High(operands[2]));
    const u8 flags = Low(operands[2]);
    const s16 stackId = frame->GetStackObject();
    const s16 frameIndex = s16(IndexOf(frame));   // a tree run may move the frame arena

    ObjectType* type = nullptr;
    if (flags & kFlagNeighborPerson)
        type = gNeighborhood ? gNeighborhood->GetNeighborType(stackId) : nullptr;
    else if (gObjectDatabase)
        type = gObjectDatabase->FindTypeById(u32(u16(operands[0])) << 16 | u16(operands[1]));
    if (!type)
        return kResultFalse;

    // Where the object goes.
    WorldObjectImpl* stackObject = FindObjectById(stackId);
    FinePoint position = mPosition;
    s32 level = mLevel;
    WorldObject* container = nullptr;
    bool roomRule = false;
    u16 requiredRoom = 0;
    s32 facing = -1;   // mode 9's facing for the new object
    switch (mode) {
    case kAheadOfMe:
        position = StepTowards(mPosition, DirectionOf(this));
        break;
    case kInsideMe:
    case kInsideMeToo:
        container = this;
        break;
    case kAheadOfStackObject:
    case kInsideStackObject:
        if (!stackObject)
            return kResultFalse;
        position = mode == kAheadOfStackObject ? StepTowards(*stackObject->GetPosition(), DirectionOf(stackObject))
                                               : *stackObject->GetPosition();
        level = stackObject->GetLevel();
        if (mode == kInsideStackObject)
            container = stackObject;
        roomRule = true;
        requiredRoom = stackObject->GetRoomId();
        break;
    case kAtMe:
        break;
    case kOffLot:
        position = {kParkedFineCoordinate, kParkedFineCoordinate};
        level = 1;
        break;
    case kAtArgumentObject:
    case kAtLocalObject: {
        s16 id = 0;
        if (mode == kAtArgumentObject) {
            if (frame->GetArgumentCount() < 1) {
                RaiseError(kErrorIndex);
                return kResultError;
            }
            id = frame->GetArguments()[0];
        } else {
            const s8 local = s8(High(operands[3]));
            if (local < 0 || local >= frame->GetLocalCount()) {
                RaiseError(kErrorIndex);
                return kResultError;
            }
            id = frame->GetLocals()[local];
        }
        WorldObjectImpl* at = FindObjectById(id);
        if (!at)
            return kResultFalse;
        position = *at->GetPosition();
        level = at->GetLevel();
        break;
    }
    case kBesideMe: {
        s16 turn = 0;
        if (GetOperand(kScopeLocal, s8(High(operands[3])), nullptr, nullptr, &turn) != kResultTrue)
            return kResultError;
        const s32 direction = (DirectionOf(this) + turn) & 7;
        if ((direction & 1) == 0)
            position = StepTowards(mPosition, direction);
        facing = (direction + 4) & 7;
        break;
    }
    default:
        return kResultFalse;
    }

    // The target tile.
    const TileLocation tile = TileOf(position, level);
    if ((flags & kFlagNoSameType) && AnyObjectOnTile(tile, [type](WorldObjectImpl* at) { return at->GetObjectType() == type; }))
        return kResultFalse;
    if ((flags & kFlagNoObject) && AnyObjectOnTile(tile, [](WorldObjectImpl*) { return true; }))
        return kResultFalse;
    if (mode != kOffLot) {
        if (!gRoomManager || gRoomManager->IsOnBorder(tile))
            return kResultFalse;
        if (gRoomManager->GetTileFlags(tile) & kTileFlagNoCreation)
            return kResultFalse;
        if (roomRule && gRoomManager->GetRoomId(tile) != requiredRoom)
            return kResultFalse;
        if (facing >= 0 && (GetTileBlockMask(tile, 0) & (1u << facing)) != 0)
            return kResultFalse;
    }

    ObjectModuleImpl* module = GetOwnerModule();
    const s16 id = module ? module->NewObject(type, nullptr) : 0;
    WorldObjectImpl* made = id != 0 ? module->GetObjectById(id) : nullptr;
    if (!made)
        return kResultFalse;
    // Making the object ran its set-up and told the world: the stack object is looked up again.
    stackObject = FindObjectById(stackId);
    if (mode == kInsideStackObject)
        container = stackObject;
    if (mode == kInsideStackObject && !container) {
        module->KillObject(id);
        return kResultFalse;
    }
    if (facing >= 0)
        Face(made, facing);
    if ((flags & kFlagFaceStackObject) && stackObject)
        for (s32 turn = 0; turn < kTurnsToFace && DirectionOf(made) != DirectionOf(stackObject); ++turn)
            made->Rotate(1);

    if (mode != kOffLot) {
        MultiTileWorldObject* group = MultiTileFacetOf(made);
        const bool centred = group && group->WantsCentredPlacement();
        if (centred)
            position = TileCentreOf(position);
        if (!made->CanPlaceAt(position, level, container, kDefaultSlot) &&
            !(made->IsPerson() && PlaceNearby(made, &position, level, container, kDefaultSlot))) {
            module->KillObject(id);
            return kResultFalse;
        }
        made->PlaceAt(position, level, container, kDefaultSlot);
        if (centred)
            group->EndCentredPlacement();
    }

    if ((flags & kFlagNeighborPerson) && made->IsVisitor())
        made->RunTreeFromSource(made->GetTypeTreeSource(), id, kInitVisitorTree, nullptr);

    // The running frame again: a tree run on this object while the new one was placed may have moved it.
    StackFrame* running = frameIndex >= 0 ? GetFrameAt(frameIndex) : frame;
    if (flags & kFlagPassCaller) {
        if (flags & kFlagPassTemp) {
            RaiseError(kErrorBothArgumentFlags);
            return kResultError;
        }
        // A first frame without arguments has no argument 0 to take the id: only its stack object is set.
        if (StackFrame* first = made->GetFrameAt(0)) {
            if (first->GetArgumentCount() > 0)
                first->GetArguments()[0] = GetObjectId();
            first->SetStackObject(running ? running->GetStackObject() : stackId);
        }
    } else if (flags & kFlagPassTemp) {
        StackFrame* first = made->GetFrameAt(0);
        if (first && first->GetArgumentCount() > 0)
            first->GetArguments()[0] = GetDefaultArgument(0);
    }
    if (running)
        running->SetStackObject(id);
    return kResultTrue;
}

s64 WorldObjectImpl::PrimPreloadObject(StackFrame*, const s16 operands[4])
{
    if (!gObjectDatabase)
        return kResultFalse;
    if (u16(operands[2]) & kReleaseUnused) {
        gObjectDatabase->FreeUnusedData();
        return kResultTrue;
    }
    const u32 typeId = u32(u16(operands[0])) << 16 | u16(operands[1]);
    ObjectType* type = typeId != 0 ? gObjectDatabase->FindTypeById(typeId) : nullptr;
    if (!type)
        return kResultFalse;
    return gObjectDatabase->LoadTypeGroup(type, 0) != 0 ? kResultTrue : kResultYield;
}

s64 WorldObjectImpl::PrimDropOnto(StackFrame* frame, const s16 operands[4])
{
    s32 source = 0;
    s32 target = 0;
    if (!SlotNumber(frame, operands[0], operands[1], &source) || !SlotNumber(frame, operands[2], operands[3], &target)) {
        RaiseError(kErrorIndex);
        return kResultError;
    }
    const BalloonRecordC* slot = GetContainerSlot(source);
    if (!slot) {
        RaiseError(kErrorSlot);
        return kResultError;
    }
    WorldObjectImpl* stackObject = FindObjectById(frame->GetStackObject());
    if (!stackObject) {
        RaiseError(kErrorNoStackObject);
        return kResultError;
    }
    WorldObjectImpl* held = slot->occupant != 0 ? FindObjectById(slot->occupant) : nullptr;
    const FinePoint parked = {kParkedFineCoordinate, kParkedFineCoordinate};
    if (!held || !held->CanPlaceAt(parked, 1, stackObject, target))
        return kResultFalse;
    held->PlaceAt(parked, 1, stackObject, target);
    return kResultTrue;
}
