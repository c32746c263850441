// Grabbing, dropping, snapping and killing objects: kGrab (opcode 4), kDrop (5), kSnap (46) and kKillObject
// (18) of the generic object, with the snap itself (`SnapTo`) (see worldobjectimpl.h).
//
// Every move goes through the placement test and the placement of the object (`CanPlaceAt`, `PlaceAt`): a
// place the test refuses is no error, the primitive answers false and the placement result keeps the reason.
// Placing runs event trees at once, which may move the running object's frame arena, so nothing here uses
// the frame after a placement without fetching it again.
//
// Routing-slot offsets are (x, y) pairs in fine units in the owner's frame, x along the second coordinate
// and y along the first, so that an owner facing direction 2 turns (x, y) into (-y, x) as it does for its
// container-slot offsets.
#include "characters/kininstance.h"
#include "foundation/tilemath.h"
#include "simulator/action.h"
#include "simulator/objects/placement.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/people/person.h"
#include "simulator/primitives/objectcreation.h"
#include "simulator/world/objectmodule.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/navigation/tilescans.h"
#include "simulator/objects/worldobjectimpl.h"
#include "characters/kinanimcontrollerbase.h"
#include "simulator/people/personkin.h"

namespace {

using namespace ObjectCreation;

constexpr s32 kHands = 0;                     // the container slot that holds what an object carries
constexpr u8  kGrabRaised = 1;                // kGrab word 0 high byte: the grabbed instance is drawn raised
constexpr u32 kDisplayRaised = 0x100;

enum SnapMode : s16 { kSnapArgumentSlot = 0, kSnapInside = 1, kSnapInFront = 2, kSnapSlot = 3, kSnapGlobalSlot = 4 };
constexpr u16 kSnapAskToStepAside = 0x02;
constexpr u16 kSnapCheckFootprint = 0x04;

constexpr u32 kSlotDirections = 0x7F;         // routing-slot flags: the direction bits a snap turns by
constexpr u32 kSlotSkipApproach = 0x800;
constexpr u32 kSlotTurnWithOwner = 0x1000;
constexpr u32 kContainerKeepsAnimation = 0x02;   // container-slot flags: a person keeps animation and facing

constexpr s32 kFieldSnapOutcome = 52;         // 0 snapped or refused, 1 a person steps aside, 2 unusable place
constexpr s32 kFieldSnapBlocker = 54;
constexpr s16 kOutcomeStepAside = 1;
constexpr s16 kOutcomeUnusable = 2;
constexpr s32 kPlacementOffLot = 1;
constexpr s32 kPlacementOccupied = 11;

constexpr u8  kKillGoOn = 0x01;               // kKillObject word 1 high byte
constexpr u8  kKillKeepFlag = 0x02;
enum KillTarget : u16 { kKillMe = 0, kKillStackObject = 1, kKillNobody = 2 };
constexpr u32 kKilledMyself = 1;              // the frame's primitive state once I have killed myself

// A person's drawn character, or null for an object that is no person or a person without one.
PersonKin* CharacterOf(WorldObjectImpl* object)
{
    Person* person = object && object->IsPerson() ? PersonFacetOf(object) : nullptr;
    return person ? person->GetKin() : nullptr;
}

// The number of the lowest direction bit of a routing slot's flags, 0 when none is set.
s32 LowestDirection(u32 flags)
{
    const u32 directions = flags & kSlotDirections;
    for (s32 d = 0; d < 7; ++d)
        if (directions & (1u << d))
            return d;
    return 0;
}

// The floor place of a routing slot: its offset turned with the owner, from the owner's position. The sum is
// made in world units and rounded back to fine units half away from zero, so that an odd direction turns the
// offset as exactly as the even ones.
FinePoint FloorPlaceOf(WorldObjectImpl* owner, const RoutingSlot& slot)
{
    const EVector3 offset = TileMath::TileToWorld(slot.offsetX, slot.offsetY, 0.0f);
    EMatrix4 turn;
    TileMath::DirectionToRotation(turn, DirectionOf(owner));
    EVector3 turned;
    EMatrix4::TransformDirection(turned, offset, turn);
    const FinePoint& from = *owner->GetPosition();
    EVector3 world = TileMath::TileCoordToWorld(from.first, from.second, owner->GetLevel());
    world.x += turned.x;
    world.z += turned.z;
    return TileMath::WorldToTile(world);
}

// Whether a snap may not end on the tile (x, y): it lies off the lot or on the lot's outermost ring of tiles,
// where a person would stand against the lot's edge. Plain integers, so that a place far off the lot never
// wraps into the tile record's bytes.
bool OnLotBorderOrOff(s32 x, s32 y)
{
    return !gRoomManager || x <= 1 || y <= 1 || x >= gRoomManager->GetWidth() - 2 || y >= gRoomManager->GetHeight() - 2;
}

} // namespace

s64 WorldObjectImpl::PrimGrab(StackFrame* frame, const s16 operands[4])
{
    WorldObjectImpl* grabbed = FindObjectById(frame->GetStackObject());
    if (!grabbed || !grabbed->CanPlaceAt(mPosition, mLevel, this, kHands))
        return kResultFalse;
    grabbed->PlaceAt(mPosition, mLevel, this, kHands);
    // Placing drew the object set down; held by an object the lot shows, it is drawn lifted instead.
    if (GetRegisteredPresentation()) {
        if (IKinInstance* instance = grabbed->GetPresentationInstance()) {
            u32 lift = IKinInstance::kDisplayLifted | IKinInstance::kDisplayLiftedHigh;
            if (High(operands[0]) == kGrabRaised)
                lift |= kDisplayRaised;
            const u32 flags = instance->GetCursorFlags() | lift;
            instance->SetCursorFlags(flags);
            instance->NotifyMoved();
            ShareDisplayFlagsWithStack(grabbed, flags);
        }
    }
    return kResultTrue;
}

s64 WorldObjectImpl::PrimDrop(StackFrame*, const s16*)
{
    WorldObjectImpl* held = GetContainerSlotOccupant(kHands);
    if (!held)
        return kResultFalse;
    const FinePoint target = StepTowards(mPosition, DirectionOf(this));
    if (!held->CanPlaceAt(target, mLevel, nullptr, 0))
        return kResultFalse;
    held->PlaceAt(target, mLevel, nullptr, 0);
    return kResultTrue;
}

s64 WorldObjectImpl::PrimSnap(StackFrame* frame, const s16 operands[4])
{
    WorldObjectImpl* owner = FindObjectById(frame->GetStackObject());
    if (!owner) {
        RaiseError(kErrorNoStackObject);
        return kResultError;
    }

    // The slot record of the slot modes.
    const RoutingSlot* record = nullptr;
    auto ownSlot = [owner](s32 number) {
        return number >= 0 && number < owner->GetUserSlotCount() ? owner->GetUserSlot(number) : nullptr;
    };
    const s16 mode = operands[1];
    switch (mode) {
    case kSnapArgumentSlot: {
        const s16 index = operands[0];
        if (index < 0 || index >= frame->GetArgumentCount()) {
            RaiseError(kErrorIndex);
            return kResultError;
        }
        record = ownSlot(frame->GetArguments()[index]);
        break;
    }
    case kSnapSlot:
        record = ownSlot(operands[0]);
        break;
    case kSnapGlobalSlot:
        record = mOwner ? mOwner->GetGlobalRoutingSlot(operands[0]) : nullptr;
        break;
    case kSnapInside:
    case kSnapInFront:
        break;
    default:
        RaiseError(kErrorSnapMode);
        return kResultError;
    }
    if (!record && (mode == kSnapArgumentSlot || mode == kSnapSlot || mode == kSnapGlobalSlot)) {
        RaiseError(kErrorSlot);
        return kResultError;
    }

    // The place.
    FinePoint point = *owner->GetPosition();
    const s32 level = owner->GetLevel();
    WorldObjectImpl* container = nullptr;
    s32 slot = 0;
    s32 direction = DirectionOf(this);
    bool skipApproach = false;
    if (mode == kSnapInFront) {
        point = StepTowards(point, DirectionOf(owner));
    } else if (mode == kSnapInside) {
        container = owner;
    } else {
        if (record->flags & kSlotTurnWithOwner)
            direction = (DirectionOf(owner) + LowestDirection(record->flags)) & 7;
        if (record->slotValue < 0) {
            point = FloorPlaceOf(owner, *record);
        } else {
            if (!owner->GetContainerSlot(record->slotValue)) {
                RaiseError(kErrorNoContainerSlot);
                return kResultError;
            }
            container = owner;
            slot = record->slotValue;
        }
        skipApproach = (record->flags & kSlotSkipApproach) != 0;
    }

    // A snap that keeps the drawn place (flag 0x01) needs nothing of the character: where it is drawn follows
    // its animation controller's position and facing, not the simulation's tile.
    const u16 flags = u16(operands[2]);

    gPlacementResult.Clear();
    const s64 snapped = SnapTo(point, level, container, slot, skipApproach, direction, (flags & kSnapCheckFootprint) != 0);
    SetObjectData(kFieldSnapOutcome, 0);
    if (snapped == kResultError)
        return kResultError;
    if (snapped == kResultTrue)
        return kResultTrue;
    const PersonKin* character = CharacterOf(this);

    // A person in the way is asked to make room, as urgently as what I am doing. Its step aside places an
    // object of its own, which writes the placement result: the refusal is read first.
    const s32 refusal = gPlacementResult.code;
    WorldObjectImpl* blocker = gPlacementResult.blocker ? gPlacementResult.blocker->GetImpl() : nullptr;
    if (character && (flags & kSnapAskToStepAside) && refusal == kPlacementOccupied &&
        CharacterOf(blocker)) {
        // A person running nothing answers the shared empty action; a generic object has no action at all.
        const Action* running = GetCurrentAction();
        if (PersonFacetOf(blocker)->StepAside(running ? running->priority : 0))
            SetObjectData(kFieldSnapOutcome, kOutcomeStepAside);
    }
    if (GetObjectData(kFieldSnapOutcome) == 0 && refusal == kPlacementOffLot)
        SetObjectData(kFieldSnapOutcome, kOutcomeUnusable);
    SetObjectData(kFieldSnapBlocker, blocker ? blocker->GetObjectId() : 0);
    return kResultFalse;
}

s64 WorldObjectImpl::SnapTo(const FinePoint& point, s32 level, WorldObject* container, s32 slot, bool skipApproach,
                            s32 direction, bool footprintCheck)
{
    WorldObjectImpl* holder = container ? container->GetImpl() : nullptr;
    // The slot record is looked up before anything moves: a snap that ends in an error leaves me where I was
    // (the record used to be read only after the move, so a missing one stopped the tree with me moved).
    bool keepsAnimation = false;
    if (slot != 0) {
        const BalloonRecordC* record = holder ? holder->GetContainerSlot(slot) : nullptr;
        if (!record) {
            RaiseError(kErrorNoContainerSlot);
            return kResultError;
        }
        keepsAnimation = (record->flags & kContainerKeepsAnimation) != 0;
    }

    if (!skipApproach) {
        if (OnLotBorderOrOff(FineToTile(point.second), FineToTile(point.first))) {
            gPlacementResult.Fail(kPlacementOffLot);
            return kResultFalse;
        }
        const TileLocation target = TileOf(point, level);
        // A step within my room may not pass through a wall or an object that closes the side of either tile.
        const TileLocation mine = TileOf(mPosition, mLevel);
        const bool moves = point.first != mPosition.first || point.second != mPosition.second;
        if (moves && GetRoomAtFinePoint(point, level) == GetRoomId() && !gRoomManager->IsOnBorder(mine)) {
            const s32 d = DirectionOfStep(s64(point.first) - mPosition.first, s64(point.second) - mPosition.second);
            if ((GetTileBlockMask(mine, 0) & (1u << d)) != 0 || (GetTileBlockMask(target, 0) & (1u << ((d + 4) & 7))) != 0)
                return kResultFalse;
        }
    }

    if (!CanPlaceAt(point, level, container, slot))
        return kResultFalse;

    if (holder && footprintCheck) {
        // My footprint as it will be, turned to the new direction, around the container.
        const s16 oldDirection = GetObjectData(ObjectData::kFieldDirection);
        SetObjectData(ObjectData::kFieldDirection, s16(direction));
        FineRect footprint;
        ComputeFootprint(*holder->GetPosition(), &footprint);
        const bool crosses = FootprintCrossesWall(footprint, holder->GetLevel());
        SetObjectData(ObjectData::kFieldDirection, oldDirection);
        if (crosses) {
            SetObjectData(kFieldSnapBlocker, 0);
            return kResultFalse;
        }
    }

    PlaceAt(point, level, container, slot);
    SetObjectData(ObjectData::kFieldDirection, s16(direction));

    if (IsPerson() && !keepsAnimation) {
        Person* person = PersonFacetOf(this);
        if (KinAnimControllerBase* controller = person ? person->GetAnimController() : nullptr) {
            controller->Reset();
            controller->SetFacingAngle(KinAnimControllerBase::GetFacingAngle(direction));
        }
    }
    return kResultTrue;
}

s64 WorldObjectImpl::PrimKillObject(StackFrame* frame, const s16 operands[4])
{
    if (frame->GetPrimitiveState() == kKilledMyself)
        return kResultTrue;
    s16 id = 0;
    switch (u16(operands[0])) {
    case kKillMe:
        id = GetObjectId();
        break;
    case kKillStackObject:
        id = frame->GetStackObject();
        break;
    case kKillNobody:
        break;
    default:
        RaiseError(kErrorKillTarget);
        return kResultError;
    }
    WorldObjectImpl* target = FindObjectById(id);
    if (!target)
        return kResultFalse;

    const u8 flags = High(operands[1]);
    const s16 frameIndex = s16(IndexOf(frame));
    // Taking the object out of the world runs its removal tree at once; the object itself stays until the
    // module deletes it after the object pass.
    target->QueueKill((flags & kKillKeepFlag) == 0);
    if (target != this || TreeYieldAllowed == 0 || (flags & kKillGoOn) != 0)
        return kResultTrue;
    // My tree ends here: the node yields once and answers true if it ever runs again.
    if (StackFrame* running = frameIndex >= 0 ? GetFrameAt(frameIndex) : nullptr)
        running->SetPrimitiveState(kKilledMyself);
    return kResultYield;
}
