// Object iteration and functional search of the generic object (see worldobjectimpl.h, "Object iteration and
// functional search"): kSetToNext (opcode 31) steps a stored id on to the next item of a kind, so that a tree
// can loop over a set by running it until it answers false; kFindFunctionalObject (14) makes the object that
// best offers a numbered function, its rating less its distance, the frame's stack object.
//
// Neither keeps state between runs: kSetToNext finds its place again from the stored id each time, which is why
// most kinds answer false (rather than starting over) when that id names nothing any more.
#include "simulator/objects/worldobjectimpl.h"

#include <algorithm>
#include <vector>

#include "simulator/interpreter/treeerrors.h"
#include "simulator/interpreter/treerunner.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/objectfunctiontable.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/objects/multitileworldobject.h"
#include "simulator/world/careermanager.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/objectmodule.h"
#include "simulator/navigation/roommanager.h"

namespace {

// kSetToNext: word 2 high byte.
constexpr u8 kKindMask = 0x0F;
constexpr u8 kWholeObjectsOnly = 0x40;
constexpr u8 kExplicitTarget = 0x80;
enum NextKind : u8 {
    kNextObject = 0, kNextPerson = 1, kNextNonPerson = 2, kNextPart = 3, kNextOfType = 4, kNextNeighbor = 5,
    kNextMatchingArgument = 6, kNextNeighborOfType = 7, kNextOnTile = 8, kNextBeside = 9, kNextCareer = 10,
    kNextListEntry = 11, kNextOnLot = 12,
};
constexpr s32 kFieldMatched = 59;            // kind 6 compares it with the frame's argument 0
constexpr s16 kErrorBadKind = 30;

// kFindFunctionalObject.
constexpr s32 kFieldRating = 66;             // of the searching object: the rating the guard may change
constexpr s32 kFixedRatingField = -1;
constexpr s16 kFixedRating = 50;
constexpr f32 kDistanceWeight = 3.0f;        // rating points per tile
constexpr f32 kMinimumScore = 1.0f;
// The candidate's rating field by function number; 0 for a function that is not searched.
constexpr s32 kRatingFields[] = {31, 32, 33, 36, 0, 0, 37, 38, kFixedRatingField, 0, 61, 39, 64, 65, 15};
constexpr s32 kRatingFieldCount = s32(sizeof(kRatingFields) / sizeof(kRatingFields[0]));

// The outcome of one kSetToNext step, before the target is written.
struct Next {
    enum Outcome : u8 { kFound, kEnd, kEndCleared, kError } outcome;
    s16 value;   // kFound: the id to store (0 answers false); kError: the tree error code

    static Next Found(s16 id) { return {kFound, id}; }
    static Next End() { return {kEnd, 0}; }
    static Next Cleared() { return {kEndCleared, 0}; }
    static Next Error(s16 code) { return {kError, code}; }
};

// Kinds 0, 2, 6 and 12: the first object of the list after the current one (from the first for id 0) that
// passes the test; the end keeps the target. A current id that names no object ends the walk.
template <class Test> Next WalkList(WorldObjectImpl* self, s16 current, Test test)
{
    WorldObjectImpl* at = self->GetFirstObject();
    if (current != 0) {
        WorldObjectImpl* object = self->FindObjectById(current);
        if (!object)
            return Next::End();
        at = object->GetNextObject();
    }
    for (; at; at = at->GetNextObject())
        if (test(at))
            return Next::Found(at->GetObjectId());
    return Next::End();
}

// Kinds 3 and 8 go round a ring that holds the current object (`step` gives the object after the last one it
// gave): the next object, or with the filter the next whole object; back at the current one, `end`.
template <class Step> Next GoRound(WorldObjectImpl* current, bool wholeOnly, Next end, Step step)
{
    for (;;) {
        WorldObjectImpl* at = step();
        if (!wholeOnly)
            return Next::Found(at->GetObjectId());
        if (at == current)
            return end;
        if (at->IsWholeObjectOnLot())
            return Next::Found(at->GetObjectId());
    }
}

// Kind 3: the part after the current one in its group's chain, the lead after the last.
Next NextPart(WorldObjectImpl* self, s16 current, bool wholeOnly)
{
    WorldObjectImpl* object = self->FindObjectById(current);
    MultiTileWorldObject* part = object && object->IsMultiTile() ? MultiTileFacetOf(object) : nullptr;
    if (!part)
        return Next::Cleared();
    MultiTileWorldObject* at = part;
    return GoRound(object, wholeOnly, Next::Cleared(), [&at]() -> WorldObjectImpl* {
        at = at->GetNextPart() ? at->GetNextPart() : at->GetLeadPart();
        return at;
    });
}

// Kind 4: the next object of the type in id order, over the module's table.
Next NextOfType(WorldObjectImpl* self, s16 current, u32 typeId, bool wholeOnly)
{
    ObjectModuleImpl* module = self->GetOwnerModule();
    ObjectType* type = gObjectDatabase ? gObjectDatabase->FindTypeById(typeId) : nullptr;
    if (!module || !type)
        return Next::Cleared();
    const s32 size = module->Count();
    // Table index i holds id i + 1, so the object after the current one is at index = the current id.
    for (s32 index = current > 0 && current <= size ? current : 0; index < size; ++index) {
        WorldObjectImpl* object = module->GetObjectBySlot(index);
        if (object && object->GetObjectType() == type && (!wholeOnly || object->IsWholeObjectOnLot()))
            return Next::Found(object->GetObjectId());
    }
    return Next::Cleared();
}

// Kinds 5 and 7: the next neighbour id (of a neighbour whose person type has the id, when one is given).
Next NextNeighbor(s16 current, const u32* typeId)
{
    s32 id = current;
    for (;;) {
        id = gNeighborhood ? gNeighborhood->NextNeighborId(id) : 0;
        if (id == 0)
            return Next::Cleared();
        if (!typeId)
            return Next::Found(s16(id));
        const ObjectType* type = gNeighborhood->GetNeighborType(id);
        if (type && type->GetTypeId() == *typeId)
            return Next::Found(s16(id));
    }
}

// Kind 8: the object after the current one in the walk of its tile, the tile's first after the last.
Next NextOnTile(WorldObjectImpl* self, s16 current, bool wholeOnly)
{
    WorldObjectImpl* object = current != 0 ? self->FindObjectById(current) : nullptr;
    if (!object || !object->IsOnLot())
        return Next::End();
    TileLocation tile;
    object->GetTileLocation(&tile);
    ObjectIterator walk;
    WorldObjectImpl* at = walk.Begin(tile, 0);
    while (at && at != object)
        at = walk.Next();
    if (!at)
        return Next::End();
    return GoRound(object, wholeOnly, Next::End(), [&walk, &tile]() {
        WorldObjectImpl* next = walk.Next();
        return next ? next : walk.Begin(tile, 0);
    });
}

// Kind 9: the offsets beside the centre are visited (+1, 0), (0, +1), (-1, 0), (0, -1); false after the last.
// Any other offset steps as the side of the centre it lies on.
bool StepBeside(s32* x, s32* y)
{
    if (*x >= 1) {
        *x = 0;
        *y = 1;
    } else if (*x < 0) {
        *x = 0;
        *y = -1;
    } else if (*y >= 1) {
        *x = -1;
        *y = 0;
    } else {
        return false;
    }
    return true;
}

Next NextBeside(WorldObjectImpl* self, s16 current, WorldObjectImpl* centre, bool wholeOnly)
{
    ObjectModuleImpl* module = self->GetOwnerModule();
    TileLocation middle;
    centre->GetTileLocation(&middle);
    s32 x = 1, y = 0;
    if (WorldObjectImpl* object = self->FindObjectById(current)) {
        TileLocation tile;
        object->GetTileLocation(&tile);
        x = tile.GetX() - middle.GetX();
        y = tile.GetY() - middle.GetY();
        if (!StepBeside(&x, &y))
            return Next::End();
    }
    do {
        const TileLocation tile(middle.GetX() + x, middle.GetY() + y, middle.GetLevel());
        if (module && !(gRoomManager && gRoomManager->IsOffGrid(tile))) {
            WorldObjectImpl* object = self->FindObjectById(module->GetTileObjectId(tile));
            if (object && object->GetRoomId() == centre->GetRoomId() && (!wholeOnly || object->IsWholeObjectOnLot()))
                return Next::Found(object->GetObjectId());
        }
    } while (StepBeside(&x, &y));
    return Next::End();
}

// Kind 10: the career after the one of the current id in table order, the first when the id names none.
Next NextCareer(s16 current)
{
    CareerManager* careers = gCareerManager;
    if (!careers)
        return Next::End();
    const u8* career = careers->FindCareer(u32(s32(current)));
    const s32 index = career ? careers->GetCareerIndex(career) + 1 : 0;
    const u8* next = index < s32(careers->GetCareerCount()) ? careers->GetCareerByIndex(index) : nullptr;
    // The stored id is the low half of the career's id word.
    return next ? Next::Found(s16(careers->GetCareerId(next))) : Next::End();
}

// Kind 11: the entry after the current id in the neighbourhood's id list, the first after the last.
Next NextListEntry(s16 current)
{
    const s32 count = gNeighborhood ? gNeighborhood->GetOtherLotCount() : 0;
    if (count == 0)
        return Next::End();
    if (current == 0)
        return Next::Found(s16(gNeighborhood->GetOtherLot(0)));
    for (s32 i = 0; i < count; ++i)
        if (s16(gNeighborhood->GetOtherLot(i)) == current)
            return Next::Found(s16(gNeighborhood->GetOtherLot((i + 1) % count)));
    return Next::End();
}

// The live object under an ordinary or a special id (`FindObjectById` knows only the ordinary ones).
WorldObjectImpl* LiveObject(const WorldObjectImpl* self, s16 id)
{
    const ObjectModuleImpl* module = self->GetOwnerModule();
    if (!module)
        return nullptr;
    return id >= ObjectModuleImpl::kSpecialIdFirst ? module->GetObjectBySlot(id) : module->GetObjectById(id);
}

// The guard tree of a type's function-table entry (the entry's second tree), 0 when it has none.
s16 GuardTreeOf(const WorldObjectImpl* object, s32 entry)
{
    ObjectType* type = object->GetObjectType();
    const ObjectFunctionTable* table = type ? type->GetFunctionTable() : nullptr;
    return table ? table->GetSecondTree(u32(entry)) : 0;
}

} // namespace

s64 WorldObjectImpl::PrimSetToNext(StackFrame* frame, const s16 operands[4])
{
    const u8 control = High(operands[2]);
    const bool wholeOnly = (control & kWholeObjectsOnly) != 0;
    s32 scope = kScopeStackObjectId;
    s32 value = 0;
    if (control & kExplicitTarget) {
        scope = Low(operands[2]);
        value = Low(operands[3]);
    }
    s16* cell = nullptr;
    s16 current = 0;
    if (ResolveOperand(scope, value, &cell, nullptr, &current, nullptr) != kResultTrue)
        return kResultError;
    if (!cell) {
        RaiseError(TreeErrors::kErrorNotWritable);
        return kResultError;
    }

    const u32 typeId = u32(u16(operands[0])) << 16 | u16(operands[1]);
    auto whole = [wholeOnly](WorldObjectImpl* object) { return !wholeOnly || object->IsWholeObjectOnLot(); };
    Next next = Next::End();
    switch (control & kKindMask) {
    case kNextObject:
        next = WalkList(this, current, whole);
        break;
    case kNextPerson: {
        ObjectModuleImpl* module = GetOwnerModule();
        WorldObjectImpl* person = module ? module->NextPerson(current) : nullptr;
        next = person ? Next::Found(person->GetObjectId()) : Next::Cleared();
        break;
    }
    case kNextNonPerson:
        next = WalkList(this, current, [&](WorldObjectImpl* at) { return !at->IsPerson() && whole(at); });
        break;
    case kNextPart:
        next = NextPart(this, current, wholeOnly);
        break;
    case kNextOfType:
        next = NextOfType(this, current, typeId, wholeOnly);
        break;
    case kNextNeighbor:
        next = NextNeighbor(current, nullptr);
        break;
    case kNextMatchingArgument: {
        // A frame without arguments has no argument 0 to read (the bytes after its header are the next frame's).
        if (frame->GetArgumentCount() == 0) {
            next = Next::Error(kErrorIndex);
            break;
        }
        const s16 wanted = frame->GetArguments()[0];
        next = WalkList(this, current, [&](WorldObjectImpl* at) { return at->GetObjectData(kFieldMatched) == wanted && whole(at); });
        break;
    }
    case kNextNeighborOfType:
        next = NextNeighbor(current, &typeId);
        break;
    case kNextOnTile:
        next = NextOnTile(this, current, wholeOnly);
        break;
    case kNextBeside: {
        const u8 local = High(operands[3]);
        if (local >= frame->GetLocalCount()) {
            next = Next::Error(kErrorIndex);
            break;
        }
        WorldObjectImpl* centre = FindObjectById(frame->GetLocals()[local]);
        next = centre ? NextBeside(this, current, centre, wholeOnly) : Next::Error(kErrorStackObject);
        break;
    }
    case kNextCareer:
        next = NextCareer(current);
        break;
    case kNextListEntry:
        next = NextListEntry(current);
        break;
    case kNextOnLot:
        next = WalkList(this, current, [](WorldObjectImpl* at) { return at->IsOnLot(); });
        break;
    default:
        // Kinds 13 to 15 are refused once the list walk's start is found: a current id that names nothing
        // answers false first.
        next = current != 0 && !FindObjectById(current) ? Next::End() : Next::Error(kErrorBadKind);
        break;
    }

    switch (next.outcome) {
    case Next::kFound:
        if (WriteOperand(scope, value, &cell, next.value) != kResultTrue)
            return kResultError;
        return next.value != 0 ? kResultTrue : kResultFalse;
    case Next::kEndCleared:
        return WriteOperand(scope, value, &cell, 0) == kResultTrue ? kResultFalse : kResultError;
    case Next::kError:
        RaiseError(next.value);
        return kResultError;
    case Next::kEnd:
    default:
        return kResultFalse;
    }
}

s64 WorldObjectImpl::PrimFindFunctionalObject(StackFrame* frame, const s16 operands[4])
{
    const s16 function = operands[0];
    if (function < 0 || function >= kRatingFieldCount || kRatingFields[function] == 0)
        return kResultFalse;
    const s32 entry = FunctionTreeEntry(function);
    const s32 ratingField = kRatingFields[function];

    // Guard trees run on this object's stack, which may move the frame: it is found again by its index.
    const s16 frameIndex = s16(IndexOf(frame));

    // A guard tree may kill objects (a kill in an immediate run is done at once), so the walk goes over the ids
    // the list held when it began, each looked up again when its turn comes, and never follows a pointer into an
    // object a guard may have destroyed.
    std::vector<s16> candidates;
    for (WorldObjectImpl* object = GetFirstObject(); object; object = object->GetNextObject())
        candidates.push_back(object->GetObjectId());

    s16 best = 0;
    f32 bestScore = 0.0f;
    for (const s16 id : candidates) {
        WorldObjectImpl* candidate = LiveObject(this, id);
        if (!candidate || candidate->GetObjectData(ObjectData::kFieldCountdown) > 0 ||
            candidate->IsDataField8Bit9Set() || candidate->GetTypeAttribute(entry) == 0)
            continue;
        const s16 rating = ratingField == kFixedRatingField ? kFixedRating : candidate->GetObjectData(ratingField);
        SetObjectData(kFieldRating, rating);
        if (rating == 0)
            continue;
        if (const s16 guard = GuardTreeOf(candidate, entry)) {
            // A guard run that fails does not come back to this frame: one that stops on an error restarts this
            // object (its frames go and the code is cleared), one that yields keeps its frames above this one
            // with error 1103. Any error raised while the guard runs therefore ends the search and the tick;
            // the program-wide flag, cleared for the run, tells it, and is raised again if it was before.
            const u32 errorBefore = TreeErrorFlag;
            TreeErrorFlag = 0;
            s16 arguments[TreeRunner::kDefaultArgumentCount] = {0, 0, 0, 0};
            const bool passed = RunTreeImmediate(candidate->GetTypeTreeSource(), id, guard, arguments);
            const bool failed = TreeErrorFlag != 0;
            TreeErrorFlag |= errorBefore;
            if (failed)
                return kResultError;
            candidate = LiveObject(this, id);
            if (!passed || !candidate || GetObjectData(kFieldRating) == 0)
                continue;
        }
        const f32 score = std::max(f32(GetObjectData(kFieldRating)) - kDistanceWeight * GetDistanceTo(candidate), kMinimumScore);
        if (best == 0 || score > bestScore) {
            best = id;
            bestScore = score;
        }
    }
    if (best == 0)
        return kResultFalse;
    if (StackFrame* caller = GetFrameAt(frameIndex))
        caller->SetStackObject(best);
    return kResultTrue;
}
