// The memory primitive of the generic object, kMemory (opcode 63; see worldobjectimpl.h, "Memory").
//
// A memory is one of eight values 0 to 7 that the neighbourhood keeps for an ordered pair of neighbours (A's
// view of B). The pair is named either by two person objects, whose person converts them to neighbour ids,
// or directly by two neighbour ids that the tree holds, so that a tree can work on the memories of people
// who are not on the lot.
#include "simulator/objects/worldobjectimpl.h"

#include "simulator/interpreter/treeerrors.h"
#include "simulator/people/person.h"
#include "simulator/world/objectmodule.h"

namespace {

// Tree error codes of the primitive besides the operands' own.
constexpr s16 kErrorOutOfRange = 20;      // index 8 or more, a set above 7, or a pair outside 0 to 3

enum Operation : u8 { kRead = 0, kSet = 1, kRaise = 2, kLower = 3, kFindFull = 4 };
enum PairChoice : u8 { kMeAndStack = 0, kStackAndMe = 1, kStackAndLocal = 2, kLocalAndStack = 3 };

constexpr u8 kIndexFromTemp = 0x01;
constexpr u8 kByNeighborId = 0x02;
constexpr s32 kMemoryCount = 8;
constexpr s32 kFull = 7;

// The pair (A, B): two persons, or two neighbour ids.
struct MemoryPair {
    bool    byNeighborId = false;
    Person* a = nullptr;
    Person* b = nullptr;
    s32     idA = 0;
    s32     idB = 0;

    s32 Get(s32 index) const
    {
        if (!byNeighborId)
            return a->GetMemory(b, index);
        return gObjectModule ? gObjectModule->GetRelationshipMemory(idA, idB, index) : 0;
    }
    void Set(s32 index, s32 value) const
    {
        if (!byNeighborId)
            a->SetMemory(b, index, value);
        else if (gObjectModule)
            gObjectModule->SetRelationshipMemory(idA, idB, index, value);
    }
    s32 FindAtLeast(s32 minimum) const
    {
        if (!byNeighborId)
            return a->FindMemoryAtLeast(b, minimum);
        return gObjectModule ? gObjectModule->FindRelationshipMemory(idA, idB, minimum) : -1;
    }
};

s32 Limited(s32 value) { return value < 0 ? 0 : value > kFull ? kFull : value; }

} // namespace

s64 WorldObjectImpl::PrimMemory(StackFrame* frame, const s16 operands[4])
{
    const u8 operation = High(operands[0]);
    const u8 choice = Low(operands[0]);
    const u8 indexByte = High(operands[1]);
    const u8 flags = Low(operands[1]);
    const u8 local = High(operands[2]);
    const s32 valueScope = Low(operands[2]);
    const s16 valueWord = operands[3];

    // 1. The pair. Choices above 3 name no pair; they are refused rather than run on nothing.
    if (choice > kLocalAndStack) {
        RaiseError(kErrorOutOfRange);
        return kResultError;
    }
    const bool withLocal = choice == kStackAndLocal || choice == kLocalAndStack;
    if (withLocal && local >= frame->GetLocalCount()) {
        RaiseError(kErrorLocalIndex);
        return kResultError;
    }
    const s16 stackId = frame->GetStackObject();
    const s16 localValue = withLocal ? frame->GetLocals()[local] : 0;
    MemoryPair pair;
    pair.byNeighborId = (flags & kByNeighborId) != 0;
    if (pair.byNeighborId) {
        s32 mine = 0;
        if (choice == kMeAndStack || choice == kStackAndMe) {
            Person* me = PersonFacetOf(this);
            if (!me) {
                RaiseError(kErrorNotPerson);
                return kResultError;
            }
            mine = me->GetPersonNeighborId();
        }
        const s32 other = withLocal ? localValue : mine;
        const bool stackFirst = choice == kStackAndMe || choice == kStackAndLocal;
        pair.idA = stackFirst ? stackId : other;
        pair.idB = stackFirst ? other : stackId;
    } else {
        WorldObjectImpl* stackObject = FindObjectById(stackId);
        WorldObjectImpl* other = withLocal ? FindObjectById(localValue) : this;
        if (!stackObject || !other) {
            RaiseError(kErrorNoStackObject);
            return kResultError;
        }
        Person* stackPerson = PersonFacetOf(stackObject);
        Person* otherPerson = PersonFacetOf(other);
        if (!stackPerson || !otherPerson) {
            RaiseError(kErrorNotPerson);
            return kResultError;
        }
        const bool stackFirst = choice == kStackAndMe || choice == kStackAndLocal;
        pair.a = stackFirst ? stackPerson : otherPerson;
        pair.b = stackFirst ? otherPerson : stackPerson;
    }

    // 2. The value operand; a read writes its answer there, so it needs a cell.
    s16* cell = nullptr;
    s16 value = 0;
    if (GetOperand(valueScope, valueWord, &cell, nullptr, &value) != kResultTrue)
        return kResultError;
    const bool reads = operation == kRead || operation == kFindFull;
    if (reads && !cell) {
        RaiseError(TreeErrors::kErrorNotWritable);
        return kResultError;
    }

    // 3. The memory index, from the node or from a temp.
    s32 index = indexByte;
    if ((flags & kIndexFromTemp) != 0) {
        if (indexByte >= kTempCount) {
            RaiseError(kErrorTemp);
            return kResultError;
        }
        index = GetDefaultArgument(indexByte);
    }
    if (operation != kFindFull && u32(index) >= u32(kMemoryCount)) {
        RaiseError(kErrorOutOfRange);
        return kResultError;
    }

    // 4. The operation.
    s32 answer = 0;
    switch (operation) {
    case kRead:
        answer = pair.Get(index);
        break;
    case kSet:
        if (u16(value) > kFull) {   // a negative value too
            RaiseError(kErrorOutOfRange);
            return kResultError;
        }
        pair.Set(index, value);
        break;
    case kRaise:
        pair.Set(index, Limited(pair.Get(index) + value));
        break;
    case kLower:
        pair.Set(index, Limited(pair.Get(index) - value));
        break;
    case kFindFull:
        answer = pair.FindAtLeast(kFull);
        break;
    default:
        break;
    }

    // 5. A read hands its answer back through the value operand.
    if (reads && WriteOperand(valueScope, valueWord, &cell, s16(answer)) != kResultTrue)
        return kResultError;
    return kResultTrue;
}
