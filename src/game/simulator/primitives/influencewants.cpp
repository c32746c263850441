// Passive influences, wants and fears: kPassiveInfluence (opcode 65), kSetMotiveDelta (29), kAnimateNew
// (44), kWantsAndFearsNotify (66) and kChangeWantFearTree (67) of the generic object (see worldobjectimpl.h).
// The first three feed the passive-influence source set that the simulation globals hand out
// (simulator/navigation/influencesources.h); a person has its own kSetMotiveDelta and kAnimateNew, so those
// two serve objects that are not persons. The last two reach the neighbours' wants and fears.
//
// Operand bytes: bytes 0 and 1 are the high and low bytes of word 0, 2 and 3 of word 1, 4 and 5 of word 2,
// 6 and 7 of word 3.
// - kPassiveInfluence: the object (value word 0, scope byte 2), the reaction or listened class (byte 3,
//   signed), the shape (byte 4; 5 removes the object's emitter and listener), the radius (short operand in
//   byte 5, at most 32) and the flags (byte 6: 0x04 a listener, 0x01 and 0x02 the emitter's holder rules).
// - kSetMotiveDelta: flags byte 3 (0x01 clear, 0x02 the owner is me, 0x04 the stack object), motive byte 2
//   (4 to 9, 14 or 15), the rate (value word 2, scope byte 0; stored / 60 / 30, so 1800 is 1.0 a step) and
//   the limit (value word 3, scope byte 1).
// - kAnimateNew: target byte 3 (4 me, 5 the stack object), the animation reference: index word 0, table
//   byte 4 (0 the target's own, 1 to 3 the shared ones), byte 5 flag 0x04 the frame argument holding the
//   index.
// - kWantsAndFearsNotify: event id word 0 (a want/fear category), its two arguments the short operands in
//   bytes 2 and 3 (the target only for a category with a placeholder type, the value always); the
//   receivers are named by the frame's stack object id: -1 every neighbour, -2 the neighbours of the people
//   on the lot, -3 those of the lot's two families, else that neighbour. Temp 7 gets the best answer.
// - kChangeWantFearTree: the tree (a want id of the want/fear database) word 0, the neighbour id value word
//   1, scope byte 4.
#include "simulator/objects/worldobjectimpl.h"

#include <algorithm>

#include "simulator/navigation/influencesources.h"
#include "simulator/objectdata/idtables.h"
#include "simulator/world/neighbor.h"
#include "simulator/world/neighborhood.h"
#include "simulator/people/wantfeardatabase.h"
#include "simulator/world/wantsfears.h"
#include "simulator/world/worldglobals.h"

namespace {

constexpr s16 kErrorNoWantFearEvent = 89;   // kWantsAndFearsNotify: no want/fear category of that id

constexpr s32 kMaxRadius = 32;

constexpr u8 kClearDeltas = 0x01;
constexpr u8 kOwnerIsMe = 0x02;
constexpr u8 kOwnerIsStackObject = 0x04;

constexpr u8 kWantTargetMe = 4;
constexpr u8 kWantTargetStackObject = 5;

enum Receivers : s16 { kEveryNeighbor = -1, kNeighborsOnLot = -2, kLotFamilies = -3, kNoReceiver = 0 };
constexpr u32 kWantFearAnswerTemp = 7;
constexpr u32 kAllowFulfilment = 1;

bool IsDriftingMotive(u8 motive) { return (motive >= 4 && motive <= 9) || motive == 14 || motive == 15; }

// A short operand code is a signed byte: its literals run below zero too.
u32 ShortCode(u8 byte) { return u32(s32(s8(byte))); }

// The source set the simulation globals hand out; null without globals.
InfluenceSources* SourcesOf(WorldObjectImpl* object)
{
    WorldGlobals* globals = object->GetWorldGlobals();
    return globals ? globals->GetAuxObject() : nullptr;
}

} // namespace

s64 WorldObjectImpl::PrimPassiveInfluence(StackFrame* frame, const s16 operands[4])
{
    s16 id = 0;
    if (GetOperand(High(operands[1]), operands[0], nullptr, nullptr, &id) != kResultTrue) {
        frame->SetStackObject(0);
        return kResultError;
    }
    WorldObjectImpl* object = FindObjectById(id);
    InfluenceSources* sources = SourcesOf(this);
    const s8 shape = s8(High(operands[2]));
    if (shape == InfluenceSources::kShapeRemove) {
        if (sources && object)
            sources->RemoveSources(object);
        return kResultTrue;
    }
    s16 scope = 0, value = 0, radius = 0;
    DecodeShortOperand(ShortCode(Low(operands[2])), &scope, &value);
    if (GetOperand(scope, value, nullptr, nullptr, &radius) != kResultTrue)
        return kResultError;
    // Clamped below too: a radius under -128 would otherwise wrap to a large positive byte and cover a wide
    // area where a negative radius means none.
    const s8 byteRadius = s8(std::clamp<s32>(radius, 0, kMaxRadius));
    if (sources)
        sources->AddSource(object, s8(Low(operands[1])), shape, byteRadius, s8(High(operands[3])));
    return kResultTrue;
}

s64 WorldObjectImpl::PrimSetMotiveDelta(StackFrame* frame, const s16 operands[4])
{
    const u8 flags = Low(operands[1]);
    WorldObjectImpl* owner = nullptr;
    if (flags & kOwnerIsMe)
        owner = this;
    else if (flags & kOwnerIsStackObject)
        owner = FindObjectById(frame->GetStackObject());
    else
        return kResultError;   // no owner named: the tree stops without a code
    InfluenceSources* sources = SourcesOf(this);
    if (flags & kClearDeltas) {
        if (sources)
            sources->ClearMotiveDeltas(owner);
        return kResultTrue;
    }
    const u8 motive = High(operands[1]);
    if (!IsDriftingMotive(motive)) {
        RaiseError(kErrorMotive);
        return kResultError;
    }
    s16 rate = 0, limit = 0;
    if (GetOperand(High(operands[0]), operands[2], nullptr, nullptr, &rate) != kResultTrue ||
        GetOperand(Low(operands[0]), operands[3], nullptr, nullptr, &limit) != kResultTrue)
        return kResultError;
    if (sources)
        sources->AddMotiveDelta(owner, motive, limit, f32(rate) / kTicksPerSecond / kStepsPerSecond);
    return kResultTrue;
}

s64 WorldObjectImpl::PrimAnimateNew(StackFrame* frame, const s16 operands[4])
{
    WorldObjectImpl* target = nullptr;
    switch (Low(operands[1])) {
    case kWantTargetMe: target = this; break;
    case kWantTargetStackObject: target = FindObjectById(frame->GetStackObject()); break;
    default:
        RaiseError(kErrorOpcode);
        return kResultError;
    }
    AnimationReference reference{operands[0], High(operands[2]), Low(operands[2])};
    u32 animation = 0;
    if (AnimationIdTable::FindByReference(target, frame->GetArguments(), frame->GetArgumentCount(), reference,
                                          &animation) != 1)
        return kResultError;   // an unresolved reference stops the tree without a code
    InfluenceSources* sources = SourcesOf(this);
    if (target && sources)
        sources->SetReactionAnimation(target, animation);
    return kResultTrue;
}

s64 WorldObjectImpl::PrimWantsAndFearsNotify(StackFrame* frame, const s16 operands[4])
{
    const u16 eventId = u16(operands[0]);
    // An event is named by the want/fear category it reports on. Its first argument is the target, which
    // only a category with a placeholder has; the second is the value the definitions compare.
    const u8* category = gWantFearDatabase ? gWantFearDatabase->FindCategory(eventId) : nullptr;
    if (!category) {
        RaiseError(kErrorNoWantFearEvent);
        return kResultError;
    }
    s16 arguments[2] = {0, 0};
    const bool taken[2] = {WantFearFields::CategoryPlaceholder(category) != WantFear::kPlaceholderNone, true};
    const u8 codes[2] = {High(operands[1]), Low(operands[1])};
    for (u32 i = 0; i < 2; ++i) {
        if (!taken[i])
            continue;
        s16 scope = 0, value = 0;
        DecodeShortOperand(ShortCode(codes[i]), &scope, &value);
        if (GetOperand(scope, value, nullptr, nullptr, &arguments[i]) != kResultTrue)
            return kResultError;
    }
    const WantFearEvent event{eventId, u16(arguments[0]), u16(arguments[1])};

    const s16 receivers = frame->GetStackObject();
    s32 best = 0;
    switch (receivers) {
    case kEveryNeighbor: best = gNeighborhood ? gNeighborhood->PassWantFearEvent(event, nullptr) : 0; break;
    case kNeighborsOnLot: best = gNeighborhood ? gNeighborhood->PassWantFearEventOnLot(event, nullptr) : 0; break;
    case kLotFamilies: best = gNeighborhood ? gNeighborhood->PassWantFearEventToHousehold(event, nullptr) : 0; break;
    default: {
        Neighbor* neighbor = receivers != kNoReceiver && gNeighborhood ? gNeighborhood->GetNeighborById(receivers) : nullptr;
        if (!neighbor) {
            RaiseError(kErrorNeighbor);
            return kResultError;
        }
        best = neighbor->SatisfyWantFear(event, kAllowFulfilment);
        break;
    }
    }
    SetDefaultArgument(kWantFearAnswerTemp, s16(best));
    return kResultTrue;
}

s64 WorldObjectImpl::PrimChangeWantFearTree(StackFrame*, const s16 operands[4])
{
    s16 id = 0;
    if (GetOperand(High(operands[2]), operands[1], nullptr, nullptr, &id) != kResultTrue)
        return kResultError;
    Neighbor* neighbor = gNeighborhood ? gNeighborhood->GetNeighborById(id) : nullptr;
    if (!neighbor) {
        RaiseError(kErrorNeighbor);
        return kResultError;
    }
    return neighbor->ChangeWantFearTree(operands[0]) != 0 ? kResultTrue : kResultFalse;
}
